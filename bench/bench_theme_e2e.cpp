// Theme-rate bursts end to end over loopback: a feed peer on a thread of its
// own sends a ranking of six cards (30 codes), then bursts of 10,000
// "theme_rate_update" frames over 200 codes as fast as it can; the real main
// window takes them through its feed thread and hands them to its page. A
// wrapper around the page's updateThemeRateBatch counts the page calls and
// keeps the newest value it saw per code. Prints, per burst, the page calls
// and entries against the frames, the window's handler runs, the time from
// the first frame sent (and from the last) until the page holds the last
// value of every code, the page's time per call, and whether the last values
// won, in the batches and in the shown cells.
//   QT_QPA_PLATFORM=offscreen bench/bench_theme_e2e [bursts, default 5]

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/application.h"
#include "app/config.h"
#include "app/render_path.h"
#include "bench/window_bench.h"
#include "shell/dirozivuv.h"
#include "tests/peers/feed_peer.h"

using namespace pelamir;
using benchwin::page_eval;
using benchwin::pause_ms;
using benchwin::quantile;
using benchwin::wait_for;

namespace {

const char* kToken = "bench_tok0123456789abcd";
constexpr int kFrames = 10000, kCodes = 200, kShown = 30;

double now_ms() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() / 1000.0;
}

QString code(int i) { return QString::asprintf("C%03d", i); }

// Frame k of burst b: code k mod 200, values that grow with k, so the last
// frame of each code carries the largest.
QString rate_frame(int b, int k) {
    const int v = b * kFrames + k;
    return QStringLiteral(R"({"type": "theme_rate_update", "code": "%1", "rate": %2, "value": %3, "price": %4})")
        .arg(code(k % kCodes))
        .arg(v / 100.0, 0, 'f', 2)
        .arg(v)
        .arg(10000 + v);
}

QString ranking() {
    QJsonArray themes;
    for (int t = 0; t < 6; ++t) {
        QJsonArray stocks;
        for (int s = 0; s < 5; ++s) {
            const int i = t * 5 + s;
            stocks.append(QJsonObject{{"code", code(i)}, {"dp_nm", QStringLiteral("종목%1").arg(i)}, {"drate", 1.0},
                                      {"price", 10000}, {"value", 100}});
        }
        themes.append(QJsonObject{{"themenm", QStringLiteral("테마%1").arg(t + 1)}, {"stocks", stocks}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"type", "theme_ranking"}, {"theme_ranking", themes}})
                                 .toJson(QJsonDocument::Compact));
}

// The feed peer on its own thread and event loop, so its sends never wait
// for the window's thread.
class PeerSide {
public:
    PeerSide() {
        _thread = QThread::create([this] { body(); });
        _thread->start();
        std::unique_lock<std::mutex> l(_m);
        _cv.wait_for(l, std::chrono::seconds(10), [this] { return _ready; });
    }
    ~PeerSide() {
        if (_loop) QMetaObject::invokeMethod(_loop, "quit", Qt::QueuedConnection);
        _thread->wait(10000);
        delete _thread;
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(_port); }
    bool connected() const { return _connected; }
    bool done() const { return _done; }
    double first_sent() const { return _first; }
    double last_sent() const { return _last; }

    // Sends the frames one after the other, as fast as the socket takes them.
    void send(std::vector<QString> frames) {
        _done = false;
        QMetaObject::invokeMethod(
            _ctx,
            [this, frames = std::move(frames)] {
                _first = now_ms();
                for (const QString& f : frames)
                    if (_ws) _ws->sendTextMessage(f);
                _last = now_ms();
                if (_ws) _ws->flush();
                _done = true;
            },
            Qt::QueuedConnection);
    }

private:
    void body() {
        FeedPeer peer;
        QObject ctx;
        QEventLoop loop;
        peer.on_connect = [this](int, QWebSocket* ws) {
            _ws = ws;
            _connected = true;
        };
        {
            std::lock_guard<std::mutex> l(_m);
            _port = peer.port();
            _ctx = &ctx;
            _loop = &loop;
            _ready = true;
        }
        _cv.notify_all();
        loop.exec();
        _ws = nullptr;
    }

    QThread* _thread = nullptr;
    std::mutex _m;
    std::condition_variable _cv;
    bool _ready = false;
    quint16 _port = 0;
    QObject* _ctx = nullptr;
    std::atomic<QEventLoop*> _loop{nullptr};
    QPointer<QWebSocket> _ws;
    std::atomic<bool> _connected{false}, _done{false};
    std::atomic<double> _first{0}, _last{0};
};

}  // namespace

// The real window with its feed thread and page; only what would reach other
// servers is left out. Its theme-rate handler counts its runs.
class BenchWindow : public DiroziVuv {
    Q_OBJECT
public:
    int rate_runs = 0;
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    void show_alert(const QStringList&, const QString&) override {}

public slots:
    void _ws_theme_rate_cb() {
        ++rate_runs;
        DiroziVuv::_ws_theme_rate_cb();
    }
};

namespace {

// Counts the page's batch calls and keeps the newest entry per code, with the
// time each call took.
const char* kWrap = R"JS(
(function () {
  if (window._bkOrig) return true;
  window._bkOrig = window.updateThemeRateBatch;
  window._bkReset = function () { window._bk = {calls: 0, entries: 0, last: {}, ms: []}; };
  window._bkReset();
  window.updateThemeRateBatch = function (list) {
    var t0 = performance.now();
    var r = window._bkOrig(list);
    window._bk.ms.push(performance.now() - t0);
    window._bk.calls++;
    (list || []).forEach(function (u) { window._bk.entries++; window._bk.last[u.code] = u; });
    return r;
  };
  return true;
})()
)JS";

}  // namespace

int main(int argc, char** argv) {
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const int bursts = argc > 1 ? std::max(1, std::min(50, std::atoi(argv[1]))) : 5;
    Application app(argc, argv);
    choose_render_path();  // drawn the way the program draws on this display
    QTemporaryDir appdata;
    PeerSide peer;
    qputenv("APPDATA", appdata.path().toUtf8());
    qputenv("KIWOOM_SERVER_URL", peer.url().toUtf8());
    qputenv("KIWOOM_SERVER_TOKEN", kToken);
    init_paths();
    int rc = 0;
    {
        BenchWindow w;
        w.show();
        if (!wait_for([&] { return w._web_loaded_once; }, 30000) || !wait_for([&] { return peer.connected(); }, 15000)) {
            std::fprintf(stderr, "the window did not load its page or connect to the peer\n");
            return 1;
        }
        QWebEnginePage* page = w.web->page();
        peer.send({ranking()});
        if (!wait_for([&] { return page_eval(page, "document.querySelectorAll('#thm-grid [data-code]').length").toInt() == kShown; },
                      10000) ||
            !page_eval(page, QString::fromUtf8(kWrap)).toBool()) {
            std::fprintf(stderr, "the cards were not drawn\n");
            return 1;
        }
        std::printf("%d bursts of %d theme_rate_update frames over %d codes (%d shown in the cards)\n\n", bursts, kFrames,
                    kCodes, kShown);
        std::printf("%5s %6s %7s %8s %9s | %9s %9s %9s | %9s %9s | %s\n", "burst", "frames", "calls", "entries",
                    "handler", "send ms", "drain ms", "after ms", "call p50", "call max", "last values");
        for (int b = 0; b < bursts; ++b) {
            page_eval(page, "window._bkReset();true");
            const int runs0 = w.rate_runs;
            std::vector<QString> frames;
            frames.reserve(kFrames);
            for (int k = 0; k < kFrames; ++k) frames.push_back(rate_frame(b, k));
            // The newest frame of each code: k = 9800 + i.
            const QString check = QStringLiteral(
                "(function(){var n=0;for(var i=0;i<%1;i++){var c='C'+('00'+i).slice(-3);var u=window._bk.last[c];"
                "if(u&&u.value===%2+i)n++;}return n;})()")
                                      .arg(kCodes)
                                      .arg(b * kFrames + kFrames - kCodes);
            peer.send(std::move(frames));
            double done_at = 0;
            const bool drained = wait_for(
                [&] {
                    if (!peer.done()) return false;
                    if (page_eval(page, check).toInt() != kCodes) return false;
                    done_at = now_ms();
                    return true;
                },
                30000, 1);
            pause_ms(300);  // calls queued after the last values (there should be none)
            const QJsonObject bk =
                QJsonDocument::fromJson(page_eval(page, "JSON.stringify(window._bk)").toString().toUtf8()).object();
            std::vector<double> ms;
            for (const QJsonValue& v : bk.value("ms").toArray()) ms.push_back(v.toDouble());
            // The shown cells hold the newest values too.
            const QString cells = QStringLiteral(
                "(function(){var n=0;for(var i=0;i<%1;i++){var c='C'+('00'+i).slice(-3);"
                "var v=(%2+i)/100;if(document.querySelector('#thm-grid [data-code=\"'+c+'\"]').textContent==='+'+v.toFixed(2)+'%')n++;}"
                "return n;})()")
                                      .arg(kShown)
                                      .arg(b * kFrames + kFrames - kCodes);
            const int cells_ok = page_eval(page, cells).toInt();
            const int last_ok = page_eval(page, check).toInt();
            const bool won = drained && last_ok == kCodes && cells_ok == kShown;
            if (!won) rc = 1;
            std::printf("%5d %6d %7d %8d %9d | %9.1f %9.1f %9.1f | %9.2f %9.2f | %s (%d/%d codes, %d/%d cells)\n", b + 1,
                        kFrames, bk.value("calls").toInt(), bk.value("entries").toInt(), w.rate_runs - runs0,
                        peer.last_sent() - peer.first_sent(), drained ? done_at - peer.first_sent() : NAN,
                        drained ? done_at - peer.last_sent() : NAN, quantile(ms, 0.5), quantile(ms, 1.0),
                        won ? "won" : "LOST", last_ok, kCodes, cells_ok, kShown);
        }
        std::printf("\nframes: sent by the peer; calls: updateThemeRateBatch runs in the page; entries: updates in them\n"
                    "(at most one per code per call); handler: runs of the window's theme-rate handler.\n"
                    "send ms: the peer's time to send the burst; drain ms: from the first frame sent until the page\n"
                    "held the last value of every code; after ms: the same from the last frame sent.\n"
                    "call p50/max: the page's time per updateThemeRateBatch call.\n");
        std::fflush(stdout);
    }
    return rc;
}

#include "bench_theme_e2e.moc"
