// What the benchmarks that drive the real main window share: running a script
// in its page and waiting for the result, waiting on the event loop, the
// quantile of a sample, a loopback server in a process of its own and the
// process's resident memory.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/devpeer/http_server.h"

namespace benchwin {

// Runs a script in the page and waits (bounded) for its result; an invalid
// QVariant when it did not come in time.
inline QVariant page_eval(QWebEnginePage* page, const QString& code, int timeout_ms = 10000) {
    QEventLoop loop;
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QVariant>();
    QPointer<QEventLoop> lp(&loop);
    page->runJavaScript(code, [done, result, lp](const QVariant& v) {
        *done = true;
        *result = v;
        if (lp) lp->quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    if (!*done) loop.exec();
    return *done ? *result : QVariant();
}

// Runs the event loop for `ms` milliseconds.
inline void pause_ms(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `cond` holds, looking every `poll_ms`, for at
// most about `timeout_ms`; what `cond` gives at the end.
inline bool wait_for(const std::function<bool()>& cond, int timeout_ms, int poll_ms = 10) {
    for (int waited = 0; waited < timeout_ms; waited += poll_ms) {
        if (cond()) return true;
        pause_ms(poll_ms);
    }
    return cond();
}

// The q-quantile (0..1) of a sample, NaN for none.
inline double quantile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(std::floor(q * v.size())))];
}

// A loopback HTTP server in a child process, as a real server runs apart from
// the program: on the core after this one when this process is pinned to a
// single core. Start it before the application object exists; it ends with
// this object. State the handler shares with the bench must live in shared
// memory (mmap MAP_SHARED).
class ServerProcess {
public:
    explicit ServerProcess(peer::HttpServer::Handler handler) {
        int fd[2];
        if (pipe(fd) != 0) return;
        const pid_t parent = getpid();
        _pid = fork();
        if (_pid == 0) {
            // Ends with the bench also when the bench is stopped or crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            close(fd[0]);
            cpu_set_t set;
            if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1) {
                int core = 0;
                while (!CPU_ISSET(core, &set)) ++core;
                CPU_ZERO(&set);
                CPU_SET((core + 1) % static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)), &set);
                sched_setaffinity(0, sizeof set, &set);
            }
            int argc = 1;
            char name[] = "bench_server";
            char* argv[] = {name, nullptr};
            QCoreApplication app(argc, argv);
            peer::HttpServer server(handler);
            quint16 port = server.listen() ? server.port() : 0;
            if (write(fd[1], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) _exit(1);
            close(fd[1]);
            _exit(app.exec());
        }
        close(fd[1]);
        if (_pid < 0 || read(fd[0], &_port, sizeof _port) != static_cast<ssize_t>(sizeof _port)) _port = 0;
        close(fd[0]);
    }
    ~ServerProcess() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    quint16 port() const { return _port; }  // 0 when it did not start
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

private:
    pid_t _pid = -1;
    quint16 _port = 0;
};

// The settings of a run against one data server alone: its address and key,
// no feed, no version document, no briefing; the data folder in `appdata`.
// Call before the application object exists.
inline void use_data_server_only(const QString& base, const QByteArray& key, const QString& appdata) {
    qputenv("APPDATA", appdata.toUtf8());
    qputenv("UBUNTU_API_URL", base.toUtf8());
    qputenv("UBUNTU_API_KEY", key);
    qputenv("AUTH_SERVER_URL", "");
    qputenv("KIWOOM_SERVER_URL", "");
    qputenv("BRIEFING_STATUS_URL", "");
}

// The resident memory of this process in MB ("VmRSS"; "VmHWM" for the peak).
inline double resident_mb(const char* field = "VmRSS") {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::stod(line.substr(n + 1)) / 1024.0;
    return NAN;
}

}  // namespace benchwin
