/*
 * Turns the rate and date texts of a pick into values, counts business days between two dates, and
 * sets the win or loss marks of stored picks. parse_rate hands cleaned text to read_float, which
 * has a quick path for short plain decimals and a slower one for exponents, underscores and
 * special words; judge_win_loss compares the results with WIN_THRESHOLD. rejudge_rows applies that
 * to a list in memory, and recalc_all_win_loss puts loading and saving around it. Text that cannot
 * be read gives an empty optional, not an error.
 */
#include "store/scoring.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/text.h"

namespace pelamir {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Only `a` is folded to lower case, so `b` must be given in lower-case ASCII.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// Decides from one edge byte whether the costlier trim is needed. A byte from 0x80 up may be part
// of a multi-byte white space, so it counts along with blanks and control characters.
bool needs_unicode_trim(unsigned char c) { return c >= 0x80 || c <= 0x20; }

// Digits with single underscores between them; at least one digit.
bool read_digits(std::string_view t, size_t& i, std::string& out) {
    if (i >= t.size() || !is_digit(t[i])) return false;
    out += t[i++];
    while (i < t.size()) {
        if (is_digit(t[i])) {
            out += t[i++];
        } else if (t[i] == '_' && i + 1 < t.size() && is_digit(t[i + 1])) {
            // Only the underscore is skipped here; the digit after it is read in the next round.
            // In "1__0" reading stops before the first underscore, and read_float then refuses
            // what is left over.
            ++i;
        } else {
            break;
        }
    }
    return true;
}

// The usual rate form: a sign, digits and at most one point, short enough that
// it cannot overflow. Read straight from the text.
bool plain_decimal(std::string_view t) {
    size_t i = t.empty() || (t[0] != '+' && t[0] != '-') ? 0 : 1;
    if (t.size() - i > 30) return false;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (is_digit(t[i])) digit = true;
        else if (t[i] == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

std::optional<double> read_float(std::string_view t) {
    if (plain_decimal(t)) {
        bool minus = t[0] == '-';
        if (t[0] == '+' || minus) t.remove_prefix(1);
        // Up to 15 digits and 22 decimals, digits / 10^decimals is exact
        // division of two exact doubles, so correctly rounded.
        static const double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        uint64_t digits = 0;
        int count = 0, decimals = -1;
        for (char c : t) {
            if (c == '.') decimals = 0;
            else {
                // Up to 30 digits can wrap this value around, but by then count is above 15 and
                // the value is not used.
                digits = digits * 10 + static_cast<uint64_t>(c - '0');
                // Leading zeros do not count: "0.05" gives digits 5, count 1 and decimals 2, so 5
                // / 100.
                if (digits) ++count;
                if (decimals >= 0) ++decimals;
            }
        }
        double value = 0.0;
        if (count <= 15 && decimals <= 22) value = static_cast<double>(digits) / tens[decimals < 0 ? 0 : decimals];
        else std::from_chars(t.data(), t.data() + t.size(), value);
        return minus ? -value : value;
    }
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    std::string_view word = t.substr(i);
    if (iequals(word, "inf") || iequals(word, "infinity"))
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (iequals(word, "nan")) return std::numeric_limits<double>::quiet_NaN();

    std::string whole, frac, exp;
    bool has_whole = read_digits(t, i, whole);
    bool has_frac = false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        has_frac = read_digits(t, i, frac);
    }
    if (!has_whole && !has_frac) return std::nullopt;
    bool exp_neg = false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) exp_neg = t[i++] == '-';
        if (!read_digits(t, i, exp)) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;

    // Exponents beyond nine digits overflow or underflow either way.
    size_t z = exp.find_first_not_of('0');
    // Leading zeros go first so that the length test below measures the size of the exponent:
    // "0005" becomes "5". The limit of nine digits also lets std::stol read it where long has 32
    // bits.
    exp = z == std::string::npos ? "0" : exp.substr(z);
    if (exp.size() > 9) exp = "999999999";

    // Builds the text again without underscores or a plus sign, which std::from_chars does not
    // accept in front: "+1_000e+3" becomes "1000.0e3".
    std::string text = neg ? "-" : "";
    text += whole.empty() ? "0" : whole;
    text += '.';
    text += frac.empty() ? "0" : frac;
    text += exp_neg ? "e-" : "e";
    text += exp;
    double value = 0.0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: tell which by the position of
        // the first significant digit.
        size_t wz = whole.find_first_not_of('0');
        // "1e400" gives mag 1 and e 400, so infinity; "0.001e-400" gives mag -2 and e -400, so
        // zero.
        long mag = wz != std::string::npos ? static_cast<long>(whole.size() - wz)
                                           : -static_cast<long>(frac.find_first_not_of('0'));
        long e = std::stol(exp) * (exp_neg ? -1 : 1);
        double big = std::numeric_limits<double>::infinity();
        value = mag + e > 0 ? big : 0.0;
        if (neg) value = -value;
    } else if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// One or two digits forming a number in [lo, hi]; a leading zero allowed.
bool small_number(std::string_view t, int lo, int hi, int& out) {
    if (t.empty() || t.size() > 2) return false;
    for (char c : t)
        if (!is_digit(c)) return false;
    out = t.size() == 1 ? t[0] - '0' : (t[0] - '0') * 10 + (t[1] - '0');
    if (t.size() == 2 && t[0] == '0' && t[1] == '0') return false;
    return out >= lo && out <= hi;
}

}  // namespace

std::optional<double> parse_rate(std::string_view s) {
    // Most rates are "+3.52%": read them without copying.
    std::string_view v = s;
    while (!v.empty() && v.back() == '%') v.remove_suffix(1);
    // A "%" left inside the text, or an edge byte that may be white space, sends the text to the
    // copying path below, where "3%.5" becomes "3.5".
    if (!v.empty() && v.find('%') == std::string_view::npos && !needs_unicode_trim(static_cast<unsigned char>(v.front())) &&
        !needs_unicode_trim(static_cast<unsigned char>(v.back())))
        return read_float(v);
    std::string t;
    t.reserve(s.size());
    for (char c : s)
        if (c != '%') t += c;
    if (!t.empty() && (needs_unicode_trim(static_cast<unsigned char>(t.front())) ||
                       needs_unicode_trim(static_cast<unsigned char>(t.back()))))
        t = trim(t);
    return read_float(t);
}

std::optional<QDate> parse_save_date(std::string_view s) {
    // The shortest valid form, such as "2024-1-5", has eight characters; the length is tested
    // first so that s[4] exists.
    if (s.size() < 8 || s[4] != '-') return std::nullopt;
    for (int i = 0; i < 4; ++i)
        if (!is_digit(s[static_cast<size_t>(i)])) return std::nullopt;
    int year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
    std::string_view rest = s.substr(5);
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view m = rest.substr(0, dash), d = rest.substr(dash + 1);
    int month = 0, day = 0;
    if (!small_number(m, 1, 12, month)) return std::nullopt;
    // A blank stands for a leading zero only before a single character: " 5" becomes "5", while "
    // 12" is refused.
    if (d.size() == 2 && d[0] == ' ') d = d.substr(1);
    else if (!d.empty() && d[0] == ' ') return std::nullopt;
    if (!small_number(d, 1, 31, day)) return std::nullopt;
    if (year < 1) return std::nullopt;
    QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    return date;
}

int get_biz_days_diff(std::string_view save_date_str, const QDate& today) {
    std::optional<QDate> save = parse_save_date(save_date_str);
    if (!save || !today.isValid()) return 0;
    qint64 days = save->daysTo(today);
    if (days <= 0) return 0;
    // Whole weeks hold five business days each whatever the start day; the loop adds those among
    // the remaining days. From a Friday to the Monday ten days later that is 5 + 1 = 6.
    qint64 count = days / 7 * 5;
    int dow = save->dayOfWeek();  // 1 Monday .. 7 Sunday
    for (qint64 k = 1; k <= days % 7; ++k)
        if ((dow - 1 + k) % 7 + 1 <= 5) ++count;
    return static_cast<int>(count);
}

int get_biz_days_diff(std::string_view save_date_str) {
    return get_biz_days_diff(save_date_str, QDate::currentDate());
}

WinLoss judge_win_loss(const PickRow& row) {
    const std::string& size = row.get("규모", pick_col::SIZE);
    std::optional<double> p1 = parse_rate(row.get("1일차수익률", pick_col::RATE1));
    std::optional<double> p2 = parse_rate(row.get("2일차수익률", pick_col::RATE2));
    auto mark = [](const std::optional<double>& p) {
        if (!p) return std::string();
        return *p >= WIN_THRESHOLD ? MARK_WIN : MARK_LOSS;
    };
    WinLoss r{mark(p1), mark(p2), std::string()};
    if (size == "중소형") {
        r.final = mark(p1);
    } else if (size == "대형" && (p1 || p2)) {
        double best = !p1 ? *p2 : !p2 ? *p1 : (*p2 > *p1 ? *p2 : *p1);
        // With only day 1 known and below the threshold the result stays empty, since day 2 can
        // still win: 2.5 alone is undecided, 2.5 with 1.0 is a loss, 2.5 with 3.1 a win.
        if (best >= WIN_THRESHOLD) r.final = MARK_WIN;
        else if (p2) r.final = MARK_LOSS;
    }
    return r;
}

bool rejudge_rows(std::vector<PickRow>& rows) {
    bool changed = false;
    for (PickRow& row : rows) {
        WinLoss wl = judge_win_loss(row);
        const std::string* w1 = row.find("1일차승패", pick_col::MARK1);
        const std::string* w2 = row.find("2일차승패", pick_col::MARK2);
        const std::string* fin = row.find("최종승패", pick_col::FINAL);
        // A missing column gives a null pointer, and the row then counts as changed. The
        // comparison has to come before the moves below, which take the texts out of wl.
        if (w1 && *w1 == wl.w1 && w2 && *w2 == wl.w2 && fin && *fin == wl.final) continue;
        row.set("1일차승패", std::move(wl.w1), pick_col::MARK1);
        row.set("2일차승패", std::move(wl.w2), pick_col::MARK2);
        row.set("최종승패", std::move(wl.final), pick_col::FINAL);
        changed = true;
    }
    return changed;
}

bool recalc_all_win_loss() {
    std::vector<PickRow> rows = load_csv();
    if (!rejudge_rows(rows)) return true;
    return save_csv(rows);
}

}  // namespace pelamir
