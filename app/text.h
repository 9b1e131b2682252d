// Text helpers with the program's own rules for white space and case.
#pragma once

#include <QString>
#include <string>

namespace pelamir {

// White space as the stores and documents treat it: Unicode white space plus
// the information separators U+001C..U+001F.
bool is_space(char32_t cp);
QString trim(const QString& s);
std::string trim(const std::string& utf8);
QString lower(const QString& s);
std::string lower(const std::string& utf8);

// Strict UTF-8 check (no overlongs, no surrogates, nothing past U+10FFFF).
bool is_valid_utf8(const char* data, size_t size);
inline bool is_valid_utf8(const std::string& s) { return is_valid_utf8(s.data(), s.size()); }

}  // namespace pelamir
