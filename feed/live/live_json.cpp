#include "feed/live/live_json.h"

#include "app/json.h"
#include "app/numtext.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace pelamir {

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
constexpr uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The plain form of a decimal with at most 15 digits and 7 after the point,
// as the number text writes it (the shortest fixed text that reads back,
// ".0" when whole), found without the general shortest-text search: the
// fewest digits after the point whose rounded value, divided back, gives the
// number again. Such a text of at most 15 digits is the only one that
// short, so it is the text the general search finds. False for any other
// number.
// Writes the digits m / 10^f with f after the point (".0" when f is 0).
char* put_fixed(char* p, bool negative, uint64_t m, int f) {
    if (negative) *p++ = '-';
    p = std::to_chars(p, p + 24, m / kPow10Int[f]).ptr;
    *p++ = '.';
    if (f == 0) {
        *p++ = '0';
        return p;
    }
    uint64_t frac = m % kPow10Int[f];
    for (int i = f - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    return p + f;
}

bool short_plain_text(double x, char* b, size_t* len) {
    const double mag = std::fabs(x);
    if (!(mag >= 1e-4 && mag < 1e15)) return false;
    for (int f = 0; f <= 7; ++f) {
        const double scaled = mag * kPow10[f];
        if (scaled >= 1e15) return false;
        // Rounded to a whole number by the addition of 2^52 (any rounding
        // would do: the result is checked).
        const double r = (scaled + 0x1p52) - 0x1p52;
        if (r / kPow10[f] != mag) continue;
        *len = static_cast<size_t>(put_fixed(b, x < 0, static_cast<uint64_t>(r), f) - b);
        return true;
    }
    return false;
}

// A number written in place (at most 40 bytes); false for a decimal the
// number text writes in its exponent form, or one that is not finite.
// The plain form of a decimal read from `places` digits after the point and
// at most 14 in all: those digits without the zeros that end them, which is
// the shortest text that reads back (no other text of 15 digits or fewer
// reads back as the same double). False when the number text writes it in
// its exponent form.
bool text_from_places(const FeedNumber& n, char* b, size_t* len) {
    const double mag = std::fabs(n.decimal);
    if (!(mag >= 1e-4 && mag < 1e15) || n.places > 7) return false;
    int f = n.places;
    uint64_t m = static_cast<uint64_t>((mag * kPow10[f] + 0x1p52) - 0x1p52);
    while (f > 0 && m % 10 == 0) {
        m /= 10;
        --f;
    }
    *len = static_cast<size_t>(put_fixed(b, n.decimal < 0, m, f) - b);
    return true;
}

bool put_number(char*& p, const FeedNumber& n) {
    if (n.is_integer) {
        p = std::to_chars(p, p + 24, n.integer).ptr;
        return true;
    }
    size_t len;
    if (n.places >= 0 && text_from_places(n, p, &len)) {
        p += len;
        return true;
    }
    if (short_plain_text(n.decimal, p, &len)) {
        p += len;
        return true;
    }
    const double mag = std::fabs(n.decimal);
    if (!(mag >= 1e-4 && mag < 1e16)) return false;
    char* start = p;
    p = std::to_chars(p, p + 40, n.decimal, std::chars_format::fixed).ptr;
    if (std::string_view(start, static_cast<size_t>(p - start)).find('.') == std::string_view::npos) {
        *p++ = '.';
        *p++ = '0';
    }
    return true;
}

// True when no byte of `text` needs an escape in page script: none below
// 0x20, no quote, no backslash, and no 0xE2 (which leads U+2028 and U+2029),
// eight bytes at a time.
inline bool plain_word(uint64_t w) {
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto zero_byte = [](uint64_t x) { return (x - ones) & ~x & highs; };
    return !(((w - 0x2020202020202020ull) & ~w & highs) | zero_byte(w ^ (ones * '"')) |
             zero_byte(w ^ (ones * '\\')) | zero_byte(w ^ (ones * 0xE2)));
}

bool plain_text(std::string_view text) {
    const char* p = text.data();
    const size_t n = text.size();
    uint64_t w;
    if (n >= 8) {
        // Whole words, the last one overlapping the one before.
        for (size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&w, p + i, 8);
            if (!plain_word(w)) return false;
        }
        std::memcpy(&w, p + n - 8, 8);
        return plain_word(w);
    }
    if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        return plain_word(static_cast<uint64_t>(a) | static_cast<uint64_t>(b) << 32);
    }
    // Fewer than 4 bytes, in a word of spaces (plain).
    w = 0x2020202020202020ull;
    for (size_t i = 0; i < n; ++i)
        w = (w & ~(uint64_t(0xFF) << (8 * i))) | uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return plain_word(w);
}

template <size_t N>
inline void put(char*& p, const char (&s)[N]) {
    std::memcpy(p, s, N - 1);
    p += N - 1;
}
inline void put(char*& p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
}
inline void put_small(char*& p, int v) {
    if (v >= 0 && v < 10) *p++ = static_cast<char>('0' + v);
    else p = std::to_chars(p, p + 12, v).ptr;
}

}  // namespace

void append_feed_number(std::string& out, const FeedNumber& n) {
    char b[64];
    if (n.is_integer) {
        auto r = std::to_chars(b, b + sizeof b, n.integer);
        out.append(b, static_cast<size_t>(r.ptr - b));
        return;
    }
    const double x = n.decimal, mag = std::fabs(x);
    size_t len;
    if ((n.places >= 0 && text_from_places(n, b, &len)) || short_plain_text(x, b, &len)) {
        out.append(b, len);
    } else if (mag >= 1e-4 && mag < 1e16) {
        // The number text's plain form, written in place: the shortest fixed
        // text that reads back, with ".0" when it has no fraction.
        auto r = std::to_chars(b, b + sizeof b, x, std::chars_format::fixed);
        const std::string_view t(b, static_cast<size_t>(r.ptr - b));
        out.append(t);
        if (t.find('.') == std::string_view::npos) out.append(".0", 2);
    }
    else if (std::isfinite(x)) out += number_text(x);
    else out += std::isnan(x) ? "NaN" : (x > 0 ? "Infinity" : "-Infinity");
}

void append_json_text(std::string& out, std::string_view text) {
    bool plain = true;
    for (unsigned char c : text)
        if (c < 0x20 || c == '"' || c == '\\' || c == 0xE2) {
            plain = false;
            break;
        }
    if (plain) {
        out += '"';
        out.append(text);
        out += '"';
    } else {
        out += json_quote(std::string(text), false, true);
    }
}

// Appends a string literal without measuring it at run time.
template <size_t N>
static inline void lit(std::string& out, const char (&s)[N]) {
    out.append(s, N - 1);
}

static inline void int_text(std::string& out, int v) {
    char b[16];
    auto r = std::to_chars(b, b + sizeof b, v);
    out.append(b, static_cast<size_t>(r.ptr - b));
}

// The members both forms share, from "price" to "zone", in order.
static void append_figures_and_zone(std::string& out, const FeedNumber& price, const FeedNumber& rate,
                                    const FeedNumber& m_cap, const FeedNumber& value, int r_s, int v_s, int t_s,
                                    std::string_view zone) {
    lit(out, ", \"price\": ");
    append_feed_number(out, price);
    lit(out, ", \"rate\": ");
    append_feed_number(out, rate);
    lit(out, ", \"m_cap\": ");
    append_feed_number(out, m_cap);
    lit(out, ", \"value\": ");
    append_feed_number(out, value);
    lit(out, ", \"r_s\": ");
    int_text(out, r_s);
    lit(out, ", \"v_s\": ");
    int_text(out, v_s);
    lit(out, ", \"t_s\": ");
    int_text(out, t_s);
    lit(out, ", \"zone\": ");
    append_json_text(out, zone);
}

void append_live_stock(std::string& out, const LiveStock& s) {
    lit(out, "{\"name\": ");
    append_json_text(out, s.name);
    lit(out, ", \"code\": ");
    append_json_text(out, s.code);
    append_figures_and_zone(out, s.price, s.rate, s.m_cap, s.value, s.r_s, s.v_s, s.t_s, s.zone);
    lit(out, ", \"zone_color\": ");
    append_json_text(out, s.zone_color);
    lit(out, ", \"size_class\": ");
    append_json_text(out, s.size_class);
    out += '}';
}

void append_realtime_row(std::string& out, const LiveStock& s) {
    append_realtime_row(out, s.code, s.name, s.price, s.rate, s.m_cap, s.value, s.r_s, s.v_s, s.t_s, s.zone);
}

void append_realtime_row(std::string& out, std::string_view code, std::string_view name, const FeedNumber& price,
                         const FeedNumber& rate, const FeedNumber& m_cap, const FeedNumber& value, int r_s, int v_s,
                         int t_s, std::string_view zone) {
    // A row whose texts need no escapes is put together in place.
    constexpr size_t kTexts = 256;
    if (code.size() + name.size() + zone.size() <= kTexts && plain_text(code) && plain_text(name) &&
        plain_text(zone)) {
        char b[kTexts + 320];
        char* p = b;
        put(p, "{\"code\": \"");
        put(p, code);
        put(p, "\", \"name\": \"");
        put(p, name);
        put(p, "\", \"price\": ");
        bool ok = put_number(p, price);
        put(p, ", \"rate\": ");
        ok = ok && put_number(p, rate);
        put(p, ", \"m_cap\": ");
        ok = ok && put_number(p, m_cap);
        put(p, ", \"value\": ");
        ok = ok && put_number(p, value);
        if (ok) {
            put(p, ", \"r_s\": ");
            put_small(p, r_s);
            put(p, ", \"v_s\": ");
            put_small(p, v_s);
            put(p, ", \"t_s\": ");
            put_small(p, t_s);
            put(p, ", \"zone\": \"");
            put(p, zone);
            put(p, "\"}");
            out.append(b, static_cast<size_t>(p - b));
            return;
        }
    }
    lit(out, "{\"code\": ");
    append_json_text(out, code);
    lit(out, ", \"name\": ");
    append_json_text(out, name);
    append_figures_and_zone(out, price, rate, m_cap, value, r_s, v_s, t_s, zone);
    out += '}';
}

void Timeline::set(const std::string& k, std::vector<LiveStock> stocks) {
    for (auto& h : hours)
        if (h.first == k) {
            h.second = std::move(stocks);
            return;
        }
    hours.emplace_back(k, std::move(stocks));
}

const std::vector<LiveStock>* Timeline::find(const std::string& k) const {
    for (const auto& h : hours)
        if (h.first == k) return &h.second;
    return nullptr;
}

std::string timeline_json(const Timeline& t) {
    std::string out = "{";
    bool first = true;
    for (const auto& h : t.hours) {
        if (!first) out += ", ";
        first = false;
        append_json_text(out, h.first);
        out += ": [";
        for (size_t i = 0; i < h.second.size(); ++i) {
            if (i) out += ", ";
            append_live_stock(out, h.second[i]);
        }
        out += ']';
    }
    out += '}';
    return out;
}

}  // namespace pelamir
