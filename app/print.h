// A printed message: one UTF-8 line on standard output, flushed at once.
#pragma once

#include <QString>
#include <string>

namespace pelamir {
void print_line(const std::string& utf8);
inline void print_line(const char* utf8) { print_line(std::string(utf8)); }
inline void print_line(const QString& s) { print_line(s.toStdString()); }

// A write that failed: the line, which carries the system's reason, printed
// and written to the debug log at ERROR.
void print_failure(const std::string& utf8);
}  // namespace pelamir
