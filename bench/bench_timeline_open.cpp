// Opening the timeline popup, press to drawn: the real main window against a
// loopback data server whose "/timeline" holds the given number of entries
// over the six hours, every entry a stock of its own (the heat map's worst
// case), each entry as the program captures it, and every round's reply a
// text of its own (see mark_round). The server runs in a process
// of its own, on another core than the program when the program is pinned to
// one, as a real server does. Each round calls what the page's timeline
// button reaches through the bridge, and stops the clock two animation frames
// after the page has run the script that opens the popup; the popup is then
// closed through its own button. Prints the first (cold) opening and the
// spread of the rest for each size.
//   QT_QPA_PLATFORM=offscreen taskset -c N bench/bench_timeline_open [rounds, default 10] [entries...]
//   (default sizes: 1,000 and 10,000 entries)

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "app/config.h"
#include "bench/timeline_sample.h"
#include "bench/program_app.h"
#include "bench/spread.h"
#include "bench/window_bench.h"
#include "shell/dirozivuv.h"

using namespace pelamir;

namespace {

// The size the server answers with, shared with its process.
std::atomic<int>* g_entries = nullptr;

peer::Response serve(const peer::Request& req) {
    peer::Response r;
    if (req.path == "/timeline" && req.header("x-api-key") == "bench_key") {
        static int made_for = -1;
        static QByteArray body;
        const int n = g_entries->load();
        static int round = 0;
        if (made_for != n) {  // one request at a time: the bench waits for each opening
            body = benchtl::timeline_reply_marked(n, true);
            made_for = n;
        }
        benchtl::mark_round(body, ++round);  // a script of its own each round, as in a real day
        r.body = body;
        return r;
    }
    r.status = 404;
    return r;
}

// The window with the popup's opening timed: the clock runs from the press
// and stops two animation frames after the opening script has run.
class TimedWindow : public DiroziVuv {
public:
    QElapsedTimer clock;
    std::vector<double> ms;
    int rounds_done = 0;

    void _run_js_now(const QString& code) override {
        DiroziVuv::_run_js_now(code);
        if (!code.endsWith(QLatin1String("openTimelinePopup()"))) return;
        const int round = ++rounds_done;
        web->page()->runJavaScript(QStringLiteral("requestAnimationFrame(function(){requestAnimationFrame(function(){"
                                                  "document.title='drawn%1';});});")
                                       .arg(round));
    }
};

}  // namespace

int main(int argc, char** argv) {
    void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return 1;
    g_entries = new (shared) std::atomic<int>(0);
    benchwin::ServerProcess server(serve);
    if (!server.port()) {
        std::fprintf(stderr, "bench_timeline_open: no server\n");
        return 1;
    }
    const int rounds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::max(0, atoi(argv[i])));
    if (sizes.empty()) sizes = {1000, 10000};
    QTemporaryDir tmp;
    benchwin::use_data_server_only(server.base(), "bench_key", tmp.path());
    const auto app = benchwin::program_application(argc, argv);
    int rc = 0;
    {
        TimedWindow w;
        w.show();
        if (!benchwin::wait_for([&] { return w._web_loaded_once; }, 20000)) {
            std::fprintf(stderr, "bench_timeline_open: the page did not load\n");
            return 1;
        }
        benchwin::pause_ms(2500);  // after the start-up sync and its views
        QWebEnginePage* page = w.web->page();
        std::printf("timeline popup, press to drawn (%d rounds a size)\n", rounds);
        std::printf("%8s %10s %10s %10s %10s %10s\n", "entries", "cold_ms", "min_ms", "median_ms", "p90_ms", "max_ms");
        for (int n : sizes) {
            g_entries->store(n);
            w.ms.clear();
            for (int r = 0; r < rounds; ++r) {
                const QString mark = QStringLiteral("drawn%1").arg(w.rounds_done + 1);
                bool drawn = false;
                auto c = QObject::connect(page, &QWebEnginePage::titleChanged, [&](const QString& t) {
                    if (t == mark && !drawn) {
                        drawn = true;
                        w.ms.push_back(w.clock.nsecsElapsed() / 1e6);
                    }
                });
                w.clock.start();
                w.open_timeline();
                const bool ok = benchwin::wait_for([&] { return drawn; }, 120000, 1);
                QObject::disconnect(c);
                if (!ok) {
                    std::fprintf(stderr, "bench_timeline_open: %d entries, round %d not drawn\n", n, r + 1);
                    return 1;
                }
                benchwin::page_eval(page, QStringLiteral("document.querySelector('.tl-close').click()"));
                benchwin::pause_ms(200);
            }
            const double cold = w.ms.front();
            const bench::Spread s = bench::spread(std::vector<double>(w.ms.begin() + 1, w.ms.end()));
            std::printf("%8d %10.1f %10.1f %10.1f %10.1f %10.1f\n", n, cold, s.min, s.median, s.p90, s.max);
            std::fflush(stdout);
        }
        std::printf("From the call the timeline button reaches (a worker asks the data server, the page script\n"
                    "is built and run) until two animation frames after the popup's opening script has run.\n");
    }
    return rc;
}
