/*
 * Classifies white space, trims and lowercases text, and validates UTF-8. The std::string
 * overloads go through QString and back, so both string types follow the same rules. The UTF-8
 * check works on the raw bytes and needs no conversion.
 */
#include "app/text.h"

#include <QVector>

namespace pelamir {

bool is_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
        case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
        case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

QString trim(const QString& s) {
    // Works on whole code points, as is_space expects. Text of white space alone ends with a == b
    // and gives an empty string.
    QVector<uint> cps = s.toUcs4();
    int a = 0, b = cps.size();
    while (a < b && is_space(cps[a])) ++a;
    while (b > a && is_space(cps[b - 1])) --b;
    if (a == 0 && b == cps.size()) return s;
    return QString::fromUcs4(cps.constData() + a, b - a);
}

std::string trim(const std::string& utf8) { return trim(QString::fromStdString(utf8)).toStdString(); }

QString lower(const QString& s) { return s.toLower(); }
std::string lower(const std::string& utf8) { return QString::fromStdString(utf8).toLower().toStdString(); }

bool is_valid_utf8(const char* data, size_t n) {
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        char32_t cp;
        // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF. A stray
        // continuation byte is refused here as well.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Tested before the continuation bytes are read, so a sequence cut off at the end never
        // reads past `n`.
        if (i + len > n) return false;
        for (size_t j = 1; j < len; ++j) {
            if ((s[i + j] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + j] & 0x3F);
        }
        // E0 80 80 decodes to 0 and is overlong; ED A0 80 decodes to the surrogate U+D800.
        // Two-byte forms need no minimum test, since C2 already starts at U+0080.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

}  // namespace pelamir
