// The debug log on the user's desktop and the unhandled-error hook.
#pragma once

#include <exception>
#include <string>

namespace pelamir {

// Full path of the log file: ~/Desktop/Pelamir_디버그.txt when ~/Desktop is a
// folder, else the same name in the home folder.
std::string _get_debug_log_path();

// Appends one entry; never fails towards the caller, safe from any thread and
// during process exit (plain POSIX calls, nothing cached).
void debug_log(const std::string& msg, const std::string& level = "INFO");

// The error's kind, its message and where it was caught; formats the trace,
// writes it at "ERROR" and hands it to standard error.
void _excepthook(const std::string& kind, const std::string& message, const std::string& place);

// Reports the exception currently being handled (call inside a catch block).
void report_current_exception(const std::string& place);

// The user's home folder ($HOME, else the password database).
std::string home_dir();

}  // namespace pelamir
