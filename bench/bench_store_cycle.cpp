// One writer's cycle of the pick store, as the price refresh runs it on the
// GUI thread: load the whole file, fill one pick's day-2 high and re-judge
// every pick, save the whole list; then the four views a change redraws,
// built from one more load each (profit, statistics, history, today). Each
// measurement runs in a child process of its own, so that its peak memory
// above what the process held before is its own. Prints the median and the
// range of several runs per size.
//   bench/bench_store_cycle [runs, default 7]

#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/profit_sample.h"
#include "bench/spread.h"
#include "feed/picks/price_refresh.h"
#include "store/pick_store.h"
#include "store/scoring.h"
#include "views/history_view.h"
#include "views/profit_view.h"
#include "views/stats_view.h"
#include "views/today_view.h"
#include "views/view_rules.h"

using namespace pelamir;

namespace {

// The process's resident or peak resident memory in kB ("VmRSS", "VmHWM").
long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::stol(line.substr(n + 1));
    return -1;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Figures {
    double load_ms = 0, change_ms = 0, save_ms = 0, views_ms = 0;
    double cycle_extra_mb = 0, views_extra_mb = 0;
    bool ok = false;
};

// The cycle and then the views, in this (child) process.
Figures measure(const QString& path, bool views) {
    Figures f;
    const long base_kb = status_kb("VmRSS");
    auto t = std::chrono::steady_clock::now();
    {
        std::vector<PickRow> rows = load_csv(path);
        f.load_ms = ms_since(t);
        t = std::chrono::steady_clock::now();
        PickRow& r = rows[rows.size() / 2];
        RefreshJob job;
        job.save_date = r.get("저장일");
        job.code = r.get("종목코드");
        job.days_diff = 2;
        job.close_price = read_close_price(r.get("종가"));
        apply_price_reply(rows, job, Json(123456));
        rejudge_rows(rows);
        f.change_ms = ms_since(t);
        t = std::chrono::steady_clock::now();
        if (!save_csv(rows, path)) return f;
        f.save_ms = ms_since(t);
    }
    f.cycle_extra_mb = (status_kb("VmHWM") - base_kb) / 1024.0;
    if (views) {
        t = std::chrono::steady_clock::now();
        size_t bytes = profit_script(build_profit_payload(load_csv(path))).size();
        bytes += stats_script(build_stats_records(load_csv(path))).size();
        {
            const std::vector<PickRow> rows = load_csv(path);
            const std::vector<std::string> days = save_days(rows);
            bytes += history_script(build_history_payload(rows, days, days.front())).size();
        }
        bytes += today_script(build_today_payload(load_csv(path))).size();
        f.views_ms = ms_since(t);
        f.views_extra_mb = (status_kb("VmHWM") - base_kb) / 1024.0;
        if (bytes == 0) return f;
    }
    f.ok = true;
    return f;
}

// measure() in a child process; its figures come back through a pipe.
Figures measure_apart(const QString& path, bool views) {
    int fd[2];
    if (pipe(fd) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        const Figures f = measure(path, views);
        if (write(fd[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(2);
        _exit(0);
    }
    close(fd[1]);
    Figures f;
    if (read(fd[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f.ok = false;
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return f;
}


void print_row(const char* what, int rows, const std::vector<double>& ms, const std::vector<double>& mb) {
    const bench::Spread t = bench::spread(ms), m = bench::spread(mb);
    std::printf("%-28s %8d %9.1f %9.1f %9.1f %10.1f %9.1f %9.1f\n", what, rows, t.median, t.min, t.max, m.median, m.min,
                m.max);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::printf("%-28s %8s %9s %9s %9s %10s %9s %9s\n", "", "rows", "ms", "ms_min", "ms_max", "extra_MB", "MB_min",
                "MB_max");
    for (int n : {20000, 100000}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("profit_tracker.csv"));
        // Written by a child too, so this process never holds the rows.
        const pid_t writer = fork();
        if (writer == 0) _exit(save_csv(benchprofit::sample_store(n), path) ? 0 : 1);
        int status = 1;
        waitpid(writer, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "cannot write the store\n");
            return 1;
        }
        std::vector<double> load, change, save, cycle, cycle_mb, views, views_mb;
        for (int i = 0; i < runs; ++i) {
            const Figures f = measure_apart(path, true);
            if (!f.ok) {
                std::fprintf(stderr, "a run failed at %d rows\n", n);
                return 1;
            }
            load.push_back(f.load_ms);
            change.push_back(f.change_ms);
            save.push_back(f.save_ms);
            cycle.push_back(f.load_ms + f.change_ms + f.save_ms);
            cycle_mb.push_back(f.cycle_extra_mb);
            views.push_back(f.views_ms);
            views_mb.push_back(f.views_extra_mb);
        }
        std::printf("%-28s %8d %9.1f\n", "  load", n, bench::spread(load).median);
        std::printf("%-28s %8d %9.1f\n", "  change (one high, re-judge)", n, bench::spread(change).median);
        std::printf("%-28s %8d %9.1f\n", "  save", n, bench::spread(save).median);
        print_row("load + change + save", n, cycle, cycle_mb);
        print_row("then the four views' loads", n, views, views_mb);
    }
    std::printf("ms: wall time of the step on this thread; extra_MB: the child process's peak resident memory\n"
                "above what it held before the cycle (the views' figure counts from the same start).\n"
                "Medians, with the smallest and largest of the runs.\n");
    std::fflush(stdout);
    return 0;
}
