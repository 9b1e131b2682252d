// Opening the briefing, press to first drawn slide: the real main window
// against a loopback briefing document (the local peer's) and data server
// ("/data" with the peer's picks). Each round presses "Z뉴스" the way the
// bridge does, and stops the clock when the dialog's page has drawn its
// first slide (two animation frames after its load); then the dialog is
// closed through its page and the next round starts. Prints the first
// (cold) opening and the spread of the rest.
//   QT_QPA_PLATFORM=offscreen bench/bench_briefing_open [rounds, default 20]

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "app/config.h"
#include "bench/program_app.h"
#include "popups/briefing_dialog.h"
#include "shell/dirozivuv.h"
#include "tests/peers/server_thread.h"
#include "tools/devpeer/briefing_doc.h"
#include "tools/devpeer/market.h"

using namespace pelamir;

namespace {

peer::Response serve(const peer::Request& req) {
    static devpeer::BriefingOptions briefing;
    peer::Response r;
    if (req.path == "/briefing_status.json") return devpeer::briefing_response(&briefing, QDateTime::currentDateTime());
    if (req.path == "/data" && req.header("x-api-key") == "bench_key") {
        Json doc = Json::object();
        doc["records"] = devpeer::pick_records(QDate::currentDate(), 40);
        r.body = QByteArray::fromStdString(json_dump_kept(doc));
        return r;
    }
    r.status = 404;
    return r;
}

// The window with the page's first drawn frame timed: the clock runs from the
// press and stops two animation frames after the dialog's page has loaded.
class TimedWindow : public DiroziVuv {
public:
    QElapsedTimer clock;
    std::vector<double> ms;
    bool failed = false;

    std::unique_ptr<BriefingDlg> _make_briefing_dialog(const QString& html) override {
        std::unique_ptr<BriefingDlg> d = DiroziVuv::_make_briefing_dialog(html);
        BriefingDlg* dlg = d.get();
        QWebEnginePage* page = dlg->web()->page();
        QObject::connect(dlg->web(), &QWebEngineView::loadFinished, dlg, [this, page](bool ok) {
            if (!ok) failed = true;
            page->runJavaScript(QStringLiteral(
                "requestAnimationFrame(function(){requestAnimationFrame(function(){document.title='drawn';});});"));
        });
        QObject::connect(page, &QWebEnginePage::titleChanged, dlg, [this, dlg, page](const QString& t) {
            if (t != QLatin1String("drawn")) return;
            ms.push_back(clock.nsecsElapsed() / 1e6);
            // Closed the way the user does, through the page's close mark.
            page->runJavaScript(QStringLiteral("document.getElementById('cb').click()"));
            QTimer::singleShot(3000, dlg, [dlg] { dlg->accept(); });  // the channel never came up
        });
        return d;
    }
};

double pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(2, atoi(argv[1])) : 20;
    QTemporaryDir tmp;
    qputenv("APPDATA", tmp.path().toUtf8());
    qputenv("UBUNTU_API_KEY", "bench_key");
    qputenv("AUTH_SERVER_URL", "");
    qputenv("KIWOOM_SERVER_URL", "");
    const auto app = benchwin::program_application(argc, argv);
    int rc = 0;
    {
        ServerThread server(serve);
        qputenv("BRIEFING_STATUS_URL", (server.base() + "/briefing_status.json").toUtf8());
        qputenv("UBUNTU_API_URL", server.base().toUtf8());
        TimedWindow w;
        w.show();
        // Let the main page load first, as it has when the user can press.
        QElapsedTimer wait;
        wait.start();
        while (!w._web_loaded_once && wait.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QTimer step;
        step.setSingleShot(true);
        int started = 0;
        QObject::connect(&step, &QTimer::timeout, [&] {
            if (w._briefing_popup_open) {
                step.start(5);
                return;
            }
            if (started == rounds || w.failed) {
                QCoreApplication::quit();
                return;
            }
            ++started;
            w.clock.start();
            w._show_briefing_popup();
            step.start(50);
        });
        step.start(2500);  // after the start-up sync and the notice
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        guard.start(rounds * 10000 + 20000);
        rc = app->exec();
        if (w.failed || w.ms.size() != static_cast<size_t>(rounds)) {
            std::fprintf(stderr, "bench_briefing_open: %zu of %d openings drawn\n", w.ms.size(), rounds);
            rc = 1;
        } else {
            std::vector<double> warm(w.ms.begin() + 1, w.ms.end());
            std::printf("briefing open, press to first drawn slide (%d rounds)\n", rounds);
            std::printf("  first (cold)  %8.1f ms\n", w.ms[0]);
            std::printf("  later  min    %8.1f ms\n", pct(warm, 0.0));
            std::printf("         median %8.1f ms\n", pct(warm, 0.5));
            std::printf("         p90    %8.1f ms\n", pct(warm, 0.9));
            std::printf("         max    %8.1f ms\n", pct(warm, 1.0));
            std::fflush(stdout);
        }
    }
    return rc;
}
