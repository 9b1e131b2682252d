/*
 * Writes log entries and standard-error text through two bounded outputs that fold repeats into a
 * count and fall silent at a byte cap. debug_log and error_output both lead to add(), which
 * decides under the output's lock whether to count or write. Held counts come out when a later
 * entry finds the window over, when an entry leaves the recent list, or on a flush, which also
 * runs at exit. The helpers that add() and flush() call expect the lock to be held, so they must
 * not log through the public functions themselves.
 */
#include "app/debuglog.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <typeinfo>
#include <vector>

namespace pelamir {

std::string home_dir() {
    const char* h = std::getenv("HOME");
    // An empty HOME counts as unset; the user database comes next, then the root.
    if (h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

static std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

// Worked out again for every write, so a Desktop folder that appears or goes during the run moves
// the later entries.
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

namespace {

std::string timestamp() {
    char ts[32];
    std::time_t now = std::time(nullptr);
    std::tm lt{};
    localtime_r(&now, &lt);
    std::strftime(ts, sizeof ts, "%Y-%m-%d %H:%M:%S", &lt);
    return ts;
}

// A monotonic clock, so that setting the system time neither stretches nor shortens a repeat
// window.
int64_t monotonic_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// One entry's text with every line break as CR LF.
std::string entry_text(const std::string& level, const std::string& msg) {
    const std::string body = "[" + timestamp() + "] [" + level + "] " + msg + "\n";
    std::string entry;
    entry.reserve(body.size() + 8);
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\r') {
            entry += "\r\n";
            // An existing CR LF is one break, so its LF is skipped; a lone CR or LF also becomes
            // one CR LF.
            if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            entry += "\r\n";
        } else {
            entry += c;
        }
    }
    return entry;
}

void append_to_file(const std::string& text) {
    const std::string path = _get_debug_log_path();
    // Opened for each write, so a log deleted during the run is made again; O_APPEND puts each
    // write at the current end.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        // The log has nowhere to report its own failure, so the rest of the text is given up.
        if (w <= 0) break;
        p += w;
        left -= static_cast<size_t>(w);
    }
    ::close(fd);
}

void append_to_stderr(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// One output kept bounded, the debug log or standard error: an entry that
// repeats one written less than the window before is held back and counted,
// and one run writes at most `cap` bytes. Made once and never destroyed, so
// entries written while the process ends still find it.
struct BoundedOutput {
    enum Kind { log, err } kind;
    explicit BoundedOutput(Kind k) : kind(k) {}
    pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
    size_t cap = kDebugLogRunCap;
    int window_ms = kDebugLogRepeatWindowMs;
    size_t written = 0;
    // Once set, nothing more is written until set_cap clears it.
    bool stopped = false;
    struct Recent {
        std::string level, msg;
        // In monotonic milliseconds; a held-back repeat does not move it.
        int64_t since = 0;  // when it was last written
        long repeats = 0;   // held back since then
    };
    std::vector<Recent> recent;  // a few distinct entries, oldest first

    // An entry's text: the log's dated line with CR LF line ends; on
    // standard error the text as it is, on lines of its own.
    std::string form(const std::string& level, const std::string& msg) const {
        if (kind == log) return entry_text(level, msg);
        return msg.empty() || msg.back() != '\n' ? msg + "\n" : msg;
    }
    void put(const std::string& text) const {
        if (kind == log) append_to_file(text);
        else append_to_stderr(text);
    }
    std::string last_line() const {
        const std::string limit = "이번 실행의 한도(" + std::to_string(cap) + " 바이트)에 이르러 이후 항목은 기록하지 않습니다";
        return kind == log ? entry_text("WARN", "디버그 로그가 " + limit) : "표준 오류 출력이 " + limit + "\n";
    }
};
constexpr size_t kRecentEntries = 16;

void flush_all();

BoundedOutput& make_output(BoundedOutput::Kind kind) {
    // A static, so the exit flush is registered once however many outputs are made.
    static const bool flushed_at_exit = [] {
        std::atexit(flush_all);
        return true;
    }();
    (void)flushed_at_exit;
    return *new BoundedOutput(kind);
}

BoundedOutput& log_output() {
    static BoundedOutput* s = &make_output(BoundedOutput::log);
    return *s;
}

BoundedOutput& err_output() {
    static BoundedOutput* s = &make_output(BoundedOutput::err);
    return *s;
}

// Writes under the cap; the entry that would cross it is replaced by the
// last line of the run.
void write_capped(BoundedOutput& s, const std::string& text) {
    if (s.stopped) return;
    // With a cap of 100 and 90 written, 10 more bytes fit exactly, while 20 would make 110 and end
    // the output.
    if (s.written + text.size() > s.cap) {
        s.stopped = true;
        // Put directly, because write_capped returns at once now that `stopped` is set; it is not
        // added to `written`.
        s.put(s.last_line());
        return;
    }
    s.written += text.size();
    s.put(text);
}

// The line that names an entry in its count: the log's first line; on
// standard error the last one, which for a trace is the error itself.
std::string label(const BoundedOutput& s, const std::string& msg) {
    std::string l;
    if (s.kind == BoundedOutput::log) {
        // Without a line break the search gives npos and substr takes the whole message.
        l = msg.substr(0, msg.find_first_of("\r\n"));
    } else {
        // Trailing breaks are passed over first: in "a\nb\n" the last text byte is at 2 and the
        // break before it at 1, so the label is "b". A message of breaks alone gives an empty
        // label.
        const size_t end = msg.find_last_not_of("\r\n");
        if (end != std::string::npos) {
            const size_t nl = msg.find_last_of("\r\n", end);
            const size_t start = nl == std::string::npos ? 0 : nl + 1;
            l = msg.substr(start, end + 1 - start);
        }
    }
    if (l.size() > 120) {
        // Steps back while the byte at the cut continues a UTF-8 character. A three-byte character
        // at bytes 119 to 121 moves the cut to 119 and is left out whole.
        size_t cut = 120;
        while (cut > 0 && (static_cast<unsigned char>(l[cut]) & 0xC0) == 0x80) --cut;  // whole characters
        l = l.substr(0, cut) + "…";
    }
    return l;
}

void write_repeats(BoundedOutput& s, BoundedOutput::Recent& r) {
    if (r.repeats <= 0) return;
    write_capped(s, s.form(r.level, "(같은 항목 " + std::to_string(r.repeats) + "회 반복: " + label(s, r.msg) + ")"));
    // Zeroed so that the next flush or window does not report the same repeats again.
    r.repeats = 0;
}

void flush(BoundedOutput& s) {
    pthread_mutex_lock(&s.m);
    // Caught here because the unlock below is a plain call that an exception would skip, leaving
    // the output locked for good.
    try {
        for (BoundedOutput::Recent& r : s.recent) write_repeats(s, r);
    } catch (...) {
    }
    pthread_mutex_unlock(&s.m);
}

void flush_all() {
    flush(log_output());
    flush(err_output());
}

void add(BoundedOutput& s, const std::string& msg, const std::string& level) {
    pthread_mutex_lock(&s.m);
    try {
        const int64_t now = monotonic_ms();
        // Repeats whose window is over are counted out first, in order.
        for (BoundedOutput::Recent& r : s.recent)
            if (r.repeats > 0 && now - r.since >= s.window_ms) write_repeats(s, r);
        auto it = std::find_if(s.recent.begin(), s.recent.end(),
                               [&](const BoundedOutput::Recent& r) { return r.msg == msg && r.level == level; });
        // The window runs from the last writing, so a steady stream still shows up once per
        // window. With 1000 ms, an entry written at 0 and repeated at 400 and 900 is counted
        // twice; at 1200 the loop above writes the count of 2 and the entry is written anew.
        if (it != s.recent.end() && now - it->since < s.window_ms) {
            ++it->repeats;
        } else {
            if (it != s.recent.end()) {
                // Its count went out in the loop above. Removing it and adding it again at the
                // back keeps the list in order of writing.
                s.recent.erase(it);
            } else if (s.recent.size() >= kRecentEntries) {
                // The list is full, so the entry written longest ago makes room, and its count is
                // written before it is forgotten.
                write_repeats(s, s.recent.front());
                s.recent.erase(s.recent.begin());
            }
            write_capped(s, s.form(level, msg));
            // Remembered even when the cap kept it from being written.
            s.recent.push_back({level, msg, now, 0});
        }
    } catch (...) {
    }
    pthread_mutex_unlock(&s.m);
}

void set_cap(BoundedOutput& s, size_t bytes) {
    pthread_mutex_lock(&s.m);
    s.cap = bytes;
    // The count starts over with the new cap, so an output that had stopped writes again. Recent
    // entries and their held counts stay.
    s.written = 0;
    s.stopped = false;
    pthread_mutex_unlock(&s.m);
}

}  // namespace

void debug_log(const std::string& msg, const std::string& level) {
    try {
        add(log_output(), msg, level);
    } catch (...) {
        // the entry is lost; nothing is reported
    }
}

void error_output(const std::string& text) {
    try {
        // Standard error shows no level, so the empty one leaves repeats to be matched by text
        // alone.
        add(err_output(), text, std::string());
    } catch (...) {
    }
}

void debug_log_flush() { flush_all(); }

size_t debug_log_run_cap() {
    BoundedOutput& s = log_output();
    pthread_mutex_lock(&s.m);
    const size_t c = s.cap;
    pthread_mutex_unlock(&s.m);
    return c;
}

void set_debug_log_repeat_window(int ms) {
    // The locks are taken one after the other, never both at once, so no lock order can arise
    // between the outputs.
    for (BoundedOutput* s : {&log_output(), &err_output()}) {
        pthread_mutex_lock(&s->m);
        s->window_ms = ms;
        pthread_mutex_unlock(&s->m);
    }
}

void set_debug_log_run_cap(size_t bytes) { set_cap(log_output(), bytes); }

void set_error_output_run_cap(size_t bytes) { set_cap(err_output(), bytes); }

static std::string demangle(const char* name) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. If it fails, the
    // raw name is used.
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
            // Frame 0 is this function itself and is left out.
            for (int i = 1; i < n; ++i) trace += std::string("    ") + syms[i] + "\n";
            // The array and its strings are one block, so a single free releases them all.
            std::free(syms);
        }
        trace += kind + ": " + message + "\n";
        debug_log("★ 비정상 종료 (Unhandled Exception)\n" + trace, "ERROR");
    } catch (...) {
    }
    // Outside the try, so standard error gets whatever part of the trace was built even if the
    // steps above threw.
    error_output(trace);
}

// Call only from inside a catch block: with no exception in flight the bare throw below ends the
// program.
void report_current_exception(const std::string& place) {
    std::string kind = "unknown";
    std::string message;
    if (std::type_info* t = abi::__cxa_current_exception_type()) kind = demangle(t->name());
    try {
        // Thrown again only to reach what(). An exception not derived from std::exception keeps an
        // empty message, and its type name still tells what it was.
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    _excepthook(kind, message, place);
}

}  // namespace pelamir
