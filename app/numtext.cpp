/*
 * Turns numbers into text and rounds doubles by way of that text. Finite doubles take one of two
 * std::to_chars forms, chosen by magnitude; the scientific form is split into sign, digits and
 * exponent and then laid out again. round_to parses what fixed_text prints, so both share one
 * rounding.
 */
#include "app/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace pelamir {

std::string number_text(int64_t x) { return std::to_string(x); }

std::string number_text(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    char buf[64];
    const double mag = std::fabs(x);
    // Zero falls outside this range and is handled on the scientific path.
    if (mag >= 1e-4 && mag < 1e16) {
        // Plain decimal form: the shortest fixed text that reads back, with
        // ".0" added when it has no fraction.
        auto fixed = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
        std::string out(buf, fixed.ptr);
        if (out.find('.') == std::string::npos) out += ".0";
        return out;
    }
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci: [-]d[.ddd]e(+|-)XX
    bool neg = false;
    size_t pos = 0;
    if (sci[0] == '-') {
        neg = true;
        pos = 1;
    }
    // "1.5e+16" splits into the mantissa "1.5" and the exponent 16; atoi accepts the plus sign.
    size_t epos = sci.find('e');
    std::string mant = sci.substr(pos, epos - pos);
    int exp = std::atoi(sci.c_str() + epos + 1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = neg ? "-" : "";
    // The sign is already in place, so negative zero gives "-0.0".
    if (x == 0.0) return out + "0.0";
    // decimal point position relative to start of digits
    int decpt = exp + 1;
    // 1e-05 has decpt -4 and 1.5e+16 has decpt 17, so both take the exponent form.
    if (decpt > 16 || decpt < -3) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        char eb[16];
        std::snprintf(eb, sizeof eb, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        return out + eb;
    }
    if (decpt <= 0) {
        out += "0.";
        out += std::string(static_cast<size_t>(-decpt), '0');
        out += digits;
    } else if (static_cast<size_t>(decpt) >= digits.size()) {
        out += digits;
        out += std::string(static_cast<size_t>(decpt) - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, static_cast<size_t>(decpt));
        out += '.';
        out += digits.substr(static_cast<size_t>(decpt));
    }
    return out;
}

std::string fixed_text(double x, int decimals) {
    // The largest double has 309 digits before the point; with sign, point and terminator, 200
    // decimals still fit.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
    return buf;
}

// 0.125 to two places is an exact tie and gives 0.12. Non-finite values come back unchanged.
double round_to(double x, int decimals) {
    if (!std::isfinite(x)) return x;
    return std::strtod(fixed_text(x, decimals).c_str(), nullptr);
}

// -7 / 2 truncates to -3 with remainder -1; the signs differ, so the result drops to -4. `b` must
// not be 0, and INT64_MIN by -1 overflows.
int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace pelamir
