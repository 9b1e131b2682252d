#include "app/debuglog.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <typeinfo>

namespace pelamir {

std::string home_dir() {
    const char* h = std::getenv("HOME");
    if (h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

static std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

std::string _get_debug_log_path() {
    static const char* kName = "Pelamir_디버그.txt";
    try {
        std::string home = home_dir();
        std::string desk = join(home, "Desktop");
        struct stat st{};
        std::string folder = (::stat(desk.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? desk : home;
        return join(folder, kName);
    } catch (...) {
        return join(home_dir(), kName);
    }
}

void debug_log(const std::string& msg, const std::string& level) {
    try {
        std::string path = _get_debug_log_path();
        char ts[32];
        std::time_t now = std::time(nullptr);
        std::tm lt{};
        localtime_r(&now, &lt);
        std::strftime(ts, sizeof ts, "%Y-%m-%d %H:%M:%S", &lt);
        std::string body = "[" + std::string(ts) + "] [" + level + "] " + msg + "\n";
        // Every line break of the entry becomes CR LF.
        std::string entry;
        entry.reserve(body.size() + 8);
        for (size_t i = 0; i < body.size(); ++i) {
            char c = body[i];
            if (c == '\r') {
                entry += "\r\n";
                if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
            } else if (c == '\n') {
                entry += "\r\n";
            } else {
                entry += c;
            }
        }
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return;
        const char* p = entry.data();
        size_t left = entry.size();
        while (left > 0) {
            ssize_t w = ::write(fd, p, left);
            if (w <= 0) break;
            p += w;
            left -= static_cast<size_t>(w);
        }
        ::close(fd);
    } catch (...) {
        // the entry is lost; nothing is reported
    }
}

static std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return (status == 0 && d) ? std::string(d.get()) : std::string(name);
}

void _excepthook(const std::string& kind, const std::string& message, const std::string& place) {
    std::string trace = "Traceback (most recent call last):\n";
    try {
        trace += "  caught in " + place + "\n";
        void* frames[24];
        int n = ::backtrace(frames, 24);
        if (char** syms = ::backtrace_symbols(frames, n)) {
            for (int i = 1; i < n; ++i) trace += std::string("    ") + syms[i] + "\n";
            std::free(syms);
        }
        trace += kind + ": " + message + "\n";
        debug_log("★ 비정상 종료 (Unhandled Exception)\n" + trace, "ERROR");
    } catch (...) {
    }
    std::fputs(trace.c_str(), stderr);
    std::fflush(stderr);
}

void report_current_exception(const std::string& place) {
    std::string kind = "unknown";
    std::string message;
    if (std::type_info* t = abi::__cxa_current_exception_type()) kind = demangle(t->name());
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    _excepthook(kind, message, place);
}

}  // namespace pelamir
