// The debug log on the user's desktop and the unhandled-error hook.
#pragma once

#include <exception>
#include <string>

namespace pelamir {

// Full path of the log file: ~/Desktop/Pelamir_디버그.txt when ~/Desktop is a
// folder, else the same name in the home folder.
std::string _get_debug_log_path();

// Appends one entry; never fails towards the caller, safe from any thread and
// during process exit (plain POSIX calls; the file is opened per entry).
// The log stays bounded: an entry that repeats one written less than
// kDebugLogRepeatWindowMs before is not written again, and one line with how
// often it came follows once that window is over (with the next entry, or at
// exit); and one run writes at most debug_log_run_cap() bytes, the last line
// saying that the log stops there.
void debug_log(const std::string& msg, const std::string& level = "INFO");

constexpr int kDebugLogRepeatWindowMs = 2000;
constexpr size_t kDebugLogRunCap = size_t(8) << 20;
// Writes the counts of repeats still held back (the process does at exit).
void debug_log_flush();
// The cap of this run and the repeat window of the log and of standard error
// (tests change them: a small cap; no window where a loop runs many times
// faster than it really does).
size_t debug_log_run_cap();
void set_debug_log_run_cap(size_t bytes);
void set_debug_log_repeat_window(int ms);

// Standard error under the log's rule: a text that repeats one written
// less than the repeat window before is held back, and one line with how
// often it came follows ("(같은 항목 N회 반복: ...)", naming its last line);
// one run writes at most kDebugLogRunCap bytes there, the last line saying so.
void error_output(const std::string& text);
void set_error_output_run_cap(size_t bytes);

// The error's kind, its message and where it was caught; formats the trace,
// writes it at "ERROR" and hands it to standard error.
void _excepthook(const std::string& kind, const std::string& message, const std::string& place);

// Reports the exception currently being handled (call inside a catch block).
void report_current_exception(const std::string& place);

// The user's home folder ($HOME, else the password database).
std::string home_dir();

}  // namespace pelamir
