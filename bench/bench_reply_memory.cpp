// What one oversized reply of the data server costs the program and what it
// keeps: the real main window against a loopback data server in a process of
// its own, first an edge chart of 1,000,000 candles (about 60 MB, under the
// reply cap), then the timeline popup with 100,000 entries. For each it
// prints the time from the request until the page has the script, the
// program's resident memory before, at its peak during that round and a few
// seconds after, and the page process's resident memory after. The
// program's own timeline request at start gets an empty timeline.
//   QT_QPA_PLATFORM=offscreen taskset -c N bench/bench_reply_memory [candles] [entries]

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "app/config.h"
#include "bench/timeline_sample.h"
#include "bench/program_app.h"
#include "bench/window_bench.h"
#include "shell/dirozivuv.h"

using namespace pelamir;

namespace {

struct Sizes {
    int candles;
    int entries;
    int timeline_round;  // 0 until the timeline's round: the start-up's own request gets an empty timeline
};
Sizes* g_sizes = nullptr;  // shared with the server's process

QByteArray chart_reply(int n) {
    std::string out = "{\"found\": true, \"prev_h\": 105, \"prev_l\": 98, \"prev_c\": 102, \"candles\": [";
    out.reserve(static_cast<size_t>(n) * 64 + 128);
    for (int i = 0; i < n; ++i) {
        if (i) out += ", ";
        const int p = 100 + i % 7;
        out += "{\"o\": " + std::to_string(p) + ", \"h\": " + std::to_string(p + 2) + ", \"l\": " + std::to_string(p - 2) +
               ", \"c\": " + std::to_string(p + 1) + ", \"t\": \"20250604" + std::to_string(1000 + i % 500) + "\"}";
    }
    out += "]}";
    return QByteArray::fromStdString(out);
}

peer::Response serve(const peer::Request& req) {
    peer::Response r;
    if (req.header("x-api-key") != "bench_key") {
        r.status = 403;
    } else if (req.path == "/m/edge_chart") {
        r.body = chart_reply(g_sizes->candles);
    } else if (req.path == "/timeline") {
        r.body = benchtl::timeline_reply(g_sizes->timeline_round ? g_sizes->entries : 0);
    } else {
        r.status = 404;
    }
    return r;
}

// The page process's resident memory in MB: the largest QtWebEngineProcess
// child of this process.
double page_mb() {
    double best = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        std::ifstream st(("/proc/" + pid + "/status").toStdString());
        std::string line, name;
        long ppid = -1;
        double rss = 0;
        while (std::getline(st, line)) {
            if (line.rfind("Name:", 0) == 0) name = line.substr(5);
            else if (line.rfind("PPid:", 0) == 0) ppid = std::stol(line.substr(5));
            else if (line.rfind("VmRSS:", 0) == 0) rss = std::stod(line.substr(6)) / 1024.0;
        }
        if (name.find("QtWebEngine") == std::string::npos) continue;
        // The renderer is a child of the zygote, which is a child of this process.
        std::ifstream pst("/proc/" + std::to_string(ppid) + "/status");
        long grand = -1;
        while (std::getline(pst, line))
            if (line.rfind("PPid:", 0) == 0) grand = std::stol(line.substr(5));
        if (ppid == getpid() || grand == getpid()) best = std::max(best, rss);
    }
    return best;
}

class Window : public DiroziVuv {
public:
    QString wanted;  // the page call the round waits for
    bool seen = false;
    void _run_js_now(const QString& code) override {
        DiroziVuv::_run_js_now(code);
        if (!wanted.isEmpty() && code.startsWith(wanted)) seen = true;
    }
};

// One request through `ask`, until the page has the call that shows it.
void round(Window& w, const char* what, const QString& call, const std::function<void()>& ask) {
    // The peak counts from here: the kernel's high-water mark starts again at
    // what the process holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = benchwin::resident_mb();
    w.wanted = call;
    w.seen = false;
    QElapsedTimer t;
    t.start();
    ask();
    const bool ok = benchwin::wait_for([&] { return w.seen; }, 120000, 5);
    const double ms = t.nsecsElapsed() / 1e6;
    benchwin::pause_ms(3000);
    std::printf("%-34s %9s %10.1f %10.1f %10.1f %10.1f %10.1f\n", what, ok ? "drawn" : "NOT SEEN", ms, before,
                benchwin::resident_mb("VmHWM"), benchwin::resident_mb(), page_mb());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    void* shared = mmap(nullptr, sizeof(Sizes), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return 1;
    g_sizes = new (shared) Sizes{argc > 1 ? atoi(argv[1]) : 1000000, argc > 2 ? atoi(argv[2]) : 100000, 0};
    benchwin::ServerProcess server(serve);
    if (!server.port()) return 1;
    QTemporaryDir tmp;
    benchwin::use_data_server_only(server.base(), "bench_key", tmp.path());
    const auto app = benchwin::program_application(argc, argv);
    {
        Window w;
        w.show();
        if (!benchwin::wait_for([&] { return w._web_loaded_once; }, 20000)) return 1;
        benchwin::pause_ms(3000);
        std::printf("%-34s %9s %10s %10s %10s %10s %10s\n", "", "", "ms", "before_MB", "peak_MB", "after_MB",
                    "page_MB");
        round(w, qPrintable(QStringLiteral("edge chart, %1 candles").arg(g_sizes->candles)),
              QStringLiteral("updateEdgeChart("), [&] {
                  benchwin::page_eval(w.web->page(), QStringLiteral("openEdgeChart('005930','삼성전자','주력 영역')"));
              });
        g_sizes->timeline_round = 1;
        round(w, qPrintable(QStringLiteral("timeline popup, %1 entries").arg(g_sizes->entries)),
              QStringLiteral("updateTimeline("), [&] { w.open_timeline(); });
        std::printf("ms: from the request until the page call was handed to the page; MB: the program's resident\n"
                    "memory before the request, its peak during the round, 3 s after; page_MB: the page\n"
                    "process's, 3 s after.\n");
    }
    return 0;
}
