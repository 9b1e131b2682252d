#include "feed/live/data_frame.h"

#include <simdjson.h>

#include <charconv>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelamir {

namespace {

// Zero bytes after the copied text. A zero byte is valid nowhere in JSON, so
// every scan below stops at the end of the text without a bounds check, and
// the string scan may read a whole block past it.
constexpr size_t kPadding = 64;
// How deep a value may nest before the general parse takes the message.
constexpr int kMaxDepth = 32;
// Members of the zone counts copied here; more go to the general parse.
constexpr size_t kMaxZoneMembers = 16;
// Numbers the general parse reads like this reader (nothing out of range
// there): at most this long, integers of at most 18 digits, exponents of at
// most 2 digits. Others go to the general parse.
constexpr size_t kMaxNumberText = 32;

uint64_t load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr std::string_view kZones[] = {"주력 영역", "매매 영역", "관찰 영역", "비매매 영역"};

// A text of 8 to 16 bytes compared with a literal as two words.
template <size_t N>
bool same(std::string_view s, const char (&lit)[N]) {
    static_assert(N - 1 >= 8 && N - 1 <= 16, "8 to 16 bytes");
    return s.size() == N - 1 && load8(s.data()) == load8(lit) && load8(s.data() + N - 9) == load8(lit + N - 9);
}

// A member name in its quotes, as one word (up to 8 bytes) and its mask.
struct QuotedName {
    uint64_t bits = 0, mask = 0;
    size_t size = 0;
};
template <size_t N>
constexpr QuotedName quoted(const char (&name)[N]) {
    static_assert(N - 1 + 2 <= 8, "names of up to 6 bytes");
    QuotedName q;
    q.size = N - 1 + 2;
    q.bits = static_cast<uint64_t>('"');
    for (size_t i = 0; i < N - 1; ++i) q.bits |= static_cast<uint64_t>(static_cast<unsigned char>(name[i])) << (8 * (i + 1));
    q.bits |= static_cast<uint64_t>('"') << (8 * (N - 1 + 1));
    q.mask = q.size == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * q.size)) - 1;
    return q;
}

// A member's start as the server writes it: the name in its quotes, a colon
// and a space (8 or 9 bytes), as a word and the byte after it.
struct MemberStart {
    uint64_t word = 0;
    unsigned char ninth = 0;
    size_t size = 0;
};
template <size_t N>
constexpr MemberStart member_start(const char (&name)[N]) {
    static_assert(N - 1 + 4 >= 8 && N - 1 + 4 <= 9, "names of 4 or 5 bytes");
    char text[9] = {};
    text[0] = '"';
    for (size_t i = 0; i < N - 1; ++i) text[i + 1] = name[i];
    text[N] = '"';
    text[N + 1] = ':';
    text[N + 2] = ' ';
    MemberStart m;
    m.size = N - 1 + 4;
    for (size_t i = 0; i < 8; ++i) m.word |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    m.ninth = static_cast<unsigned char>(text[8]);
    return m;
}

// A zone text the server always sends is not copied: the list points at the
// program's own.
std::string_view zone_text(std::string_view s, FeedTexts& texts) {
    if (same(s, "주력 영역")) return kZones[0];
    if (same(s, "매매 영역")) return kZones[1];
    if (same(s, "관찰 영역")) return kZones[2];
    if (same(s, "비매매 영역")) return kZones[3];
    return texts.keep(s);
}

// The zone texts as a server sends them with every non-ASCII character
// escaped (lowercase digits), in their quotes, each with its zone.
struct EscapedZones {
    struct Form {
        char text[48] = {};
        size_t size = 0;
    } forms[4];
    EscapedZones() {
        for (size_t i = 0; i < 4; ++i) {
            const std::string q = json_quote(std::string(kZones[i]));
            std::memcpy(forms[i].text, q.data(), q.size());
            forms[i].size = q.size();
        }
    }
};
const EscapedZones kEscapedZones;

// The zone whose escaped form, in its quotes, begins at `p` (in the padded
// message), or -1.
int escaped_zone_at(const char* p) {
    for (int i = 0; i < 4; ++i) {
        const EscapedZones::Form& f = kEscapedZones.forms[i];
        if (load8(p) != load8(f.text)) continue;
        size_t k = 8;
        while (k + 8 < f.size && load8(p + k) == load8(f.text + k)) k += 8;
        if (k + 8 >= f.size && load8(p + f.size - 8) == load8(f.text + f.size - 8)) return i;
    }
    return -1;
}

// Exact powers of ten a double holds.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kPow10Int[] = {1ull,          10ull,          100ull,          1000ull,          10000ull,
                                  100000ull,     1000000ull,     10000000ull,     100000000ull,     1000000000ull,
                                  10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
                                  100000000000000ull, 1000000000000000ull};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word reads take the first byte as the lowest");

// How many of the 8 bytes at `p` lead as decimal digits, eight at a time
// (the first byte in the lowest place). A byte is no digit when it differs
// from '0'..'9' in its high nibble or is above 9 in its low one; a carry
// from a byte can only mark bytes after the first that is no digit.
inline size_t digits_in_word(uint64_t v) {
    const uint64_t x = v ^ 0x3030303030303030ull;
    const uint64_t no_digit = (x | (x + 0x7676767676767676ull)) & 0x8080808080808080ull;
    return no_digit ? static_cast<size_t>(__builtin_ctzll(no_digit)) / 8 : 8;
}

size_t digit_run(const char* p) {
    size_t n = 0;
    for (;;) {
        const size_t k = digits_in_word(load8(p + n));
        n += k;
        if (k < 8) return n;
    }
}

// The value of the `k` (1 to 8) digits that lead the word. Moved to its top,
// the bytes below are leading zeros; a borrow from the bytes after the
// digits is shifted out with them.
inline uint64_t word_value(uint64_t w, size_t k) {
    uint64_t x = (w - 0x3030303030303030ull) << (8 * (8 - k));
    x = (x * 10) + (x >> 8);
    return (((x & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((x >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
}

// The value of `n` decimal digits at `p` (n up to 19), eight at a time.
uint64_t digits_value(const char* p, size_t n) {
    uint64_t v = 0;
    while (n) {
        const size_t k = n < 8 ? n : 8;
        v = v * kPow10Int[k] + word_value(load8(p), k);
        p += k;
        n -= k;
    }
    return v;
}

enum class Num { integer, decimal };

constexpr unsigned char u8(char c) { return static_cast<unsigned char>(c); }

// The byte each one-letter escape stands for, by its letter; 0 for a letter
// that makes no escape.
struct EscapeTable {
    unsigned char byte[256] = {};
    constexpr EscapeTable() {
        byte[u8('"')] = '"', byte[u8('\\')] = '\\', byte[u8('/')] = '/', byte[u8('b')] = '\b';
        byte[u8('f')] = '\f', byte[u8('n')] = '\n', byte[u8('r')] = '\r', byte[u8('t')] = '\t';
    }
};
constexpr EscapeTable kEscape;

// The value of each hex digit, by its byte; all bits set for any other byte,
// so that four of them shifted into place and joined exceed 0xFFFF when one
// is no digit.
struct HexTable {
    uint32_t value[256] = {};
    constexpr HexTable() {
        for (int c = 0; c < 256; ++c) value[c] = 0xFFFFFFFFu;
        for (int c = 0; c < 10; ++c) value['0' + c] = static_cast<uint32_t>(c);
        for (int c = 0; c < 6; ++c) value['a' + c] = value['A' + c] = static_cast<uint32_t>(10 + c);
    }
};
constexpr HexTable kHex;

// The code unit of the four hex digits at `p`; above 0xFFFF when they are not.
inline uint32_t hex4(const char* p) {
    return kHex.value[u8(p[0])] << 12 | kHex.value[u8(p[1])] << 8 | kHex.value[u8(p[2])] << 4 | kHex.value[u8(p[3])];
}

// Reads a text straight from the message. What this reader takes is valid
// JSON read as the general parse reads it; anything else (or anything it
// does not take, such as a lone surrogate) makes it give up, and the general
// parse decides.
class Scanner {
public:
    // `scratch` holds the decoded text of a string with escapes: as many
    // bytes as the message and the padding.
    Scanner(const char* p, char* scratch) : _p(p), _scratch(scratch) {}
    const char* at() const { return _p; }

    void space() {
        // Mostly no space or one, as the server writes its frames.
        if (*_p == ' ') ++_p;
        if (static_cast<unsigned char>(*_p) > ' ') return;
        while (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t') ++_p;
    }
    bool take(char c) {
        space();
        if (*_p != c) return false;
        ++_p;
        return true;
    }
    bool peek(char c) {
        space();
        return *_p == c;
    }

    // A text; `_p` is at its opening quote. Without escapes it is a view into
    // the message; with them, its decoded bytes in the scratch, valid until
    // the next text.
    bool text(std::string_view* out) {
        if (*_p != '"') return false;
        const char* start = ++_p;
        const char* q = stop(start);
        if (*q == '\\') return escaped_text(start, out);
        if (*q != '"') return false;  // a control character or the end
        *out = std::string_view(start, static_cast<size_t>(q - start));
        _p = q + 1;
        return true;
    }

    // A number token, checked against the JSON grammar. The feed's own
    // numbers (up to 7 digits, then maybe a point and up to 7 more) are read
    // from two words; any other goes the long way.
    __attribute__((always_inline)) bool number(Num* kind, FeedNumber* out) {
        const char* q = _p;
        const bool negative = *q == '-';
        q += negative;
        const uint64_t w = load8(q);
        const size_t n = digits_in_word(w);
        if (n == 0 || n == 8 || (n > 1 && *q == '0')) return number_any(kind, out);
        const uint64_t whole = word_value(w, n);
        q += n;
        if (*q == 'e' || *q == 'E') return number_any(kind, out);
        if (*q != '.') {
            const int64_t v = static_cast<int64_t>(whole);
            *kind = Num::integer;
            *out = FeedNumber::of_integer(negative ? -v : v);
            _p = q;
            return true;
        }
        const uint64_t fw = load8(q + 1);
        const size_t f = digits_in_word(fw);
        if (f == 0 || f == 8 || q[1 + f] == 'e' || q[1 + f] == 'E') return number_any(kind, out);
        // At most 14 digits: exact in a double, and divided once by an
        // exact power of ten, the nearest double, as every exact reader gives.
        const double v = static_cast<double>(whole * kPow10Int[f] + word_value(fw, f)) / kPow10[f];
        *kind = Num::decimal;
        *out = FeedNumber::of_decimal(negative ? -v : v);
        out->places = static_cast<int8_t>(f);
        _p = q + 1 + f;
        return true;
    }

    bool number_any(Num* kind, FeedNumber* out) {
        const char* start = _p;
        const char* q = _p;
        const bool negative = *q == '-';
        if (negative) ++q;
        const char* int_start = q;
        const size_t int_digits = digit_run(q);
        if (int_digits == 0 || (int_digits > 1 && *q == '0')) return false;
        q += int_digits;
        size_t frac_digits = 0;
        const char* frac = nullptr;
        bool decimal = false;
        if (*q == '.') {
            decimal = true;
            frac = ++q;
            frac_digits = digit_run(q);
            if (frac_digits == 0) return false;
            q += frac_digits;
        }
        int exp = 0;
        if (*q == 'e' || *q == 'E') {
            decimal = true;
            ++q;
            bool exp_negative = false;
            if (*q == '+' || *q == '-') exp_negative = *q++ == '-';
            const size_t exp_digits = digit_run(q);
            if (exp_digits == 0 || exp_digits > 2) return false;
            exp = static_cast<int>(digits_value(q, exp_digits));
            q += exp_digits;
            if (exp_negative) exp = -exp;
        }
        if (static_cast<size_t>(q - start) > kMaxNumberText) return false;
        _p = q;
        if (!decimal) {
            if (int_digits > 18) return false;
            const int64_t v = static_cast<int64_t>(digits_value(int_start, int_digits));
            *kind = Num::integer;
            *out = FeedNumber::of_integer(negative ? -v : v);
            return true;
        }
        *kind = Num::decimal;
        // Up to 15 digits and a power of ten up to 22 make an exact division
        // or product, rounded once: the nearest double, as every exact reader
        // gives. Others go to the library's exact reader.
        const int e10 = exp - static_cast<int>(frac_digits);
        double v;
        if (int_digits + frac_digits <= 15 && e10 >= -22 && e10 <= 22) {
            const uint64_t m = digits_value(int_start, int_digits) * kPow10Int[frac_digits] +
                               (frac ? digits_value(frac, frac_digits) : 0);
            v = static_cast<double>(m);
            v = e10 < 0 ? v / kPow10[-e10] : v * kPow10[e10];
        } else {
            auto r = std::from_chars(int_start, q, v);
            if (r.ec != std::errc() || r.ptr != q) return false;
        }
        *out = FeedNumber::of_decimal(negative ? -v : v);
        return true;
    }

    // The start of a member exactly as the server writes it.
    bool starts(const MemberStart& m) {
        if (load8(_p) != m.word || (m.size == 9 && static_cast<unsigned char>(_p[8]) != m.ninth)) return false;
        _p += m.size;
        return true;
    }
    // ", " between members, as the server writes it.
    bool comma_space() {
        if (_p[0] != ',' || _p[1] != ' ') return false;
        _p += 2;
        return true;
    }

    // A member name that is exactly `n` (no escapes, as the server writes it).
    bool name(const QuotedName& n) {
        if ((load8(_p) & n.mask) != n.bits) return false;
        _p += n.size;
        return true;
    }

    // Past `n` bytes already checked.
    void skip_bytes(size_t n) { _p += n; }

    bool word(const char* w, size_t n) {
        if (std::memcmp(_p, w, n) != 0) return false;
        _p += n;
        return true;
    }

private:
#if defined(__SSE2__)
    // Where a block of 16 bytes holds a quote, a backslash or a byte below 0x20.
    static int stops_in(__m128i v) {
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                         _mm_cmpeq_epi8(_mm_min_epu8(v, control), v));
        return _mm_movemask_epi8(hit);
    }
#endif
    // The first byte at or after `p` that is a quote, a backslash or below 0x20.
    static const char* stop(const char* p) {
#if defined(__SSE2__)
        for (;; p += 16) {
            const int mask = stops_in(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
#else
        while (*p != '"' && *p != '\\' && u8(*p) >= 0x20) ++p;
        return p;
#endif
    }
    // The same, copying the bytes before it to `*d` (which may be written up
    // to 16 bytes beyond them) and advancing both.
    static void copy_to_stop(const char*& p, char*& d) {
#if defined(__SSE2__)
        for (;; p += 16, d += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
            const int mask = stops_in(v);
            if (mask) {
                const int k = __builtin_ctz(static_cast<unsigned>(mask));
                p += k, d += k;
                return;
            }
        }
#else
        while (*p != '"' && *p != '\\' && u8(*p) >= 0x20) *d++ = *p++;
#endif
    }

    // A text from `start` that holds an escape, decoded into the scratch. Every escape JSON has is taken, a surrogate pair as the one
    // character it makes; a lone surrogate, an escape JSON does not have, a
    // control character or the end of the message is left to the general
    // parse. The decoded text is never longer than the escaped one.
    __attribute__((noinline)) bool escaped_text(const char* start, std::string_view* out) {
        const char* p = start;
        char* d = _scratch;
        copy_to_stop(p, d);
        for (;;) {
            // `p` is at a backslash.
            if (p[1] == 'u') {
                uint32_t c = hex4(p + 2);
                p += 6;
                if (c < 0x80) {
                    *d++ = static_cast<char>(c);
                } else if (c < 0x800) {
                    d[0] = static_cast<char>(0xC0 | c >> 6);
                    d[1] = static_cast<char>(0x80 | (c & 0x3F));
                    d += 2;
                } else if (c < 0xD800 || (c >= 0xE000 && c <= 0xFFFF)) {
                    d[0] = static_cast<char>(0xE0 | c >> 12);
                    d[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
                    d[2] = static_cast<char>(0x80 | (c & 0x3F));
                    d += 3;
                } else if (c < 0xDC00) {
                    // A high surrogate: a low one must follow as the next escape.
                    if (p[0] != '\\' || p[1] != 'u') return false;
                    const uint32_t low = hex4(p + 2) - 0xDC00;
                    if (low >= 0x400) return false;
                    p += 6;
                    c = 0x10000 + ((c - 0xD800) << 10 | low);
                    d[0] = static_cast<char>(0xF0 | c >> 18);
                    d[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
                    d[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
                    d[3] = static_cast<char>(0x80 | (c & 0x3F));
                    d += 4;
                } else {
                    return false;  // a lone low surrogate, or digits that are no hex
                }
            } else {
                const unsigned char b = kEscape.byte[u8(p[1])];
                if (!b) return false;
                *d++ = static_cast<char>(b);
                p += 2;
            }
            if (*p != '\\') {
                copy_to_stop(p, d);
                if (*p == '"') break;
                if (*p != '\\') return false;  // a control character or the end
            }
        }
        *out = std::string_view(_scratch, static_cast<size_t>(d - _scratch));
        _p = p + 1;
        return true;
    }

    const char* _p;
    char* _scratch;
};

// A value this reader does not keep, read to its end.
bool skip(Scanner& s, int depth) {
    if (depth > kMaxDepth) return false;
    s.space();
    switch (*s.at()) {
        case '{': {
            s.take('{');
            if (s.take('}')) return true;
            do {
                std::string_view k;
                s.space();
                if (!s.text(&k) || !s.take(':') || !skip(s, depth + 1)) return false;
            } while (s.take(','));
            return s.take('}');
        }
        case '[': {
            s.take('[');
            if (s.take(']')) return true;
            do {
                if (!skip(s, depth + 1)) return false;
            } while (s.take(','));
            return s.take(']');
        }
        case '"': {
            std::string_view t;
            return s.text(&t);
        }
        case 't': return s.word("true", 4);
        case 'f': return s.word("false", 5);
        case 'n': return s.word("null", 4);
        default: {
            Num kind;
            FeedNumber n;
            return s.number(&kind, &n);
        }
    }
}

// A value as plain JSON, member order and number kinds kept; a name given
// twice keeps its first place and its last value.
bool to_json(Scanner& s, Json* out, int depth) {
    if (depth > kMaxDepth) return false;
    s.space();
    switch (*s.at()) {
        case '{': {
            s.take('{');
            *out = Json::object();
            if (s.take('}')) return true;
            size_t n = 0;
            do {
                std::string_view k;
                s.space();
                if (++n > kMaxZoneMembers || !s.text(&k) || !s.take(':')) return false;
                std::string name(k);  // before the value's own texts take the scratch
                Json v;
                if (!to_json(s, &v, depth + 1)) return false;
                (*out)[name] = std::move(v);
            } while (s.take(','));
            return s.take('}');
        }
        case '[': {
            s.take('[');
            *out = Json::array();
            if (s.take(']')) return true;
            do {
                Json v;
                if (!to_json(s, &v, depth + 1)) return false;
                out->push_back(std::move(v));
            } while (s.take(','));
            return s.take(']');
        }
        case '"': {
            std::string_view t;
            if (!s.text(&t)) return false;
            *out = Json(std::string(t));
            return true;
        }
        case 't':
            *out = Json(true);
            return s.word("true", 4);
        case 'f':
            *out = Json(false);
            return s.word("false", 5);
        case 'n':
            *out = Json(nullptr);
            return s.word("null", 4);
        default: {
            Num kind;
            FeedNumber n;
            if (!s.number(&kind, &n)) return false;
            *out = kind == Num::integer ? Json(static_cast<Json::number_integer_t>(n.integer)) : Json(n.decimal);
            return true;
        }
    }
}

enum class Got { ok, wrong_kind, broken };

__attribute__((always_inline)) inline Got text_member(Scanner& s, bool zone, FeedTexts& texts, std::string_view* out) {
    if (*s.at() != '"') {
        s.space();
        if (*s.at() != '"') return skip(s, 2) ? Got::wrong_kind : Got::broken;
    }
    std::string_view t;
    if (zone && s.at()[1] == '\\') {
        const int known = escaped_zone_at(s.at());
        if (known >= 0) {
            *out = kZones[known];
            s.skip_bytes(kEscapedZones.forms[known].size);
            return Got::ok;
        }
    }
    if (!s.text(&t)) return Got::broken;
    *out = zone ? zone_text(t, texts) : texts.keep_padded(t);
    return Got::ok;
}

__attribute__((always_inline)) inline Got number_member(Scanner& s, FeedNumber* out) {
    char c = *s.at();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        s.space();
        c = *s.at();
    }
    if (c != '-' && !(c >= '0' && c <= '9')) return skip(s, 2) ? Got::wrong_kind : Got::broken;
    Num kind;
    return s.number(&kind, out) ? Got::ok : Got::broken;
}

// One entry of the list. A member given twice keeps its last value; an
// earlier member of the wrong kind is then forgotten.
bool read_record(Scanner& s, FeedStocks& list) {
    static const FeedStock blank;
    list.stocks.push_back(blank);
    FeedStock& r = list.stocks.back();
    if (!s.peek('{')) {
        if (!skip(s, 1)) return false;
        r.fault = kNotAnObject;
        r.bad = FeedStock::BAD_ALL;
        return true;
    }
    s.take('{');
    if (s.take('}')) return true;
    // The members the live list reads, by their names as the server writes
    // them, in the order it writes them (name, colon and space as one
    // pattern); any other name is read as a text and its value skipped.
    enum { CODE, NAME, PRICE, RATE, VALUE, M_CAP, ZONE, MEMBERS };
    static constexpr QuotedName names[MEMBERS] = {quoted("code"),  quoted("name"),  quoted("price"), quoted("rate"),
                                                  quoted("value"), quoted("m_cap"), quoted("zone")};
    static constexpr std::string_view plain_names[MEMBERS] = {"code", "name", "price", "rate", "value", "m_cap", "zone"};
    static constexpr MemberStart starts[MEMBERS] = {
        member_start("code"),  member_start("name"),  member_start("price"), member_start("rate"),
        member_start("value"), member_start("m_cap"), member_start("zone")};
    unsigned bad = 0;
    int expected = CODE;
    for (;;) {
        int which = MEMBERS;
        if (expected < MEMBERS && s.starts(starts[expected])) {
            which = expected;
        } else {
            s.space();
            for (int i = 0; which == MEMBERS && i < MEMBERS; ++i)
                if (s.name(names[i])) which = i;
            if (which == MEMBERS) {
                // Another member, or one of these with an escape in its name.
                std::string_view other;
                if (!s.text(&other) || !s.take(':')) return false;
                for (int i = 0; which == MEMBERS && i < MEMBERS; ++i)
                    if (other == plain_names[i]) which = i;
                if (which == MEMBERS && !skip(s, 2)) return false;
            } else if (!s.take(':')) {
                return false;
            }
        }
        if (which != MEMBERS) {
            expected = which + 1;
            unsigned bit = 0;
            Got got = Got::ok;
            switch (which) {
                case CODE:
                    r.has_code = true, bit = FeedStock::BAD_CODE, got = text_member(s, false, list.texts, &r.code);
                    break;
                case NAME:
                    r.has_name = true, bit = FeedStock::BAD_NAME, got = text_member(s, false, list.texts, &r.name);
                    break;
                case PRICE:
                    r.has_price = true, bit = FeedStock::BAD_PRICE, got = number_member(s, &r.price);
                    break;
                case RATE:
                    r.has_rate = true, bit = FeedStock::BAD_RATE, got = number_member(s, &r.rate);
                    break;
                case VALUE:
                    r.has_value = true, bit = FeedStock::BAD_VALUE, got = number_member(s, &r.value);
                    break;
                case M_CAP:
                    r.has_m_cap = true, bit = FeedStock::BAD_M_CAP, got = number_member(s, &r.m_cap);
                    break;
                default:
                    r.has_zone = true, bit = FeedStock::BAD_ZONE, got = text_member(s, true, list.texts, &r.zone);
                    break;
            }
            if (got == Got::broken) return false;
            bad = (bad & ~bit) | (got == Got::wrong_kind ? bit : 0);
        }
        // ", " before the next member, as the server writes it, or the end.
        if (s.comma_space()) continue;
        if (s.take(',')) continue;
        if (s.take('}')) break;
        return false;
    }
    r.bad = bad;
    if (bad) r.fault = feed_stock_fault(bad);
    return true;
}

bool read_stocks(Scanner& s, FeedStocks& list, size_t max_stocks, size_t* dropped) {
    list.stocks.clear();
    list.fault.clear();
    *dropped = 0;
    if (!s.peek('[')) {
        if (!skip(s, 1)) return false;
        list.fault = "\"stocks\" is not a list";
        return true;
    }
    s.take('[');
    if (s.take(']')) return true;
    do {
        if (list.stocks.size() < max_stocks) {
            if (!read_record(s, list)) return false;
        } else {
            if (!skip(s, 1)) return false;
            ++*dropped;
        }
    } while (s.take(','));
    return s.take(']');
}

bool json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True when the text plainly begins as another message than "data": its
// first member is "type" with another text. Such a message goes straight to
// the general parse.
bool plainly_other(const char* p, size_t len) {
    size_t i = 0;
    auto space = [&] {
        while (i < len && json_space(p[i])) ++i;
    };
    space();
    if (i >= len || p[i] != '{') return false;
    ++i;
    space();
    static constexpr std::string_view type = "\"type\"";
    if (len - i < type.size() || std::string_view(p + i, type.size()) != type) return false;
    i += type.size();
    space();
    if (i >= len || p[i] != ':') return false;
    ++i;
    space();
    if (i >= len || p[i] != '"') return false;
    const size_t start = ++i;
    while (i < len && p[i] != '"') {
        if (p[i] == '\\') return false;
        ++i;
    }
    return i < len && std::string_view(p + start, i - start) != "data";
}

}  // namespace

struct DataFrameReader::Impl {
    std::unique_ptr<char[]> buf;  // the message, then zero bytes
    std::unique_ptr<char[]> scratch;  // a decoded text; as large as `buf`
    size_t cap = 0;
    // The last list's size, for the next one's first allocations.
    size_t last_count = 0, last_text = 0;
    size_t max_stocks = 0;
};

DataFrameReader::DataFrameReader(size_t max_stocks) : _impl(std::make_unique<Impl>()) {
    _impl->max_stocks = max_stocks;
}
DataFrameReader::~DataFrameReader() = default;

bool DataFrameReader::read(const char* data, size_t len, DataFrame* out) {
    if (plainly_other(data, len) || !simdjson::validate_utf8(data, len)) return false;
    Impl& m = *_impl;
    if (m.cap < len + kPadding) {
        m.cap = len + len / 4 + kPadding;
        m.buf.reset(new char[m.cap]);
        m.scratch.reset(new char[m.cap]());
    }
    std::memcpy(m.buf.get(), data, len);
    std::memset(m.buf.get() + len, 0, kPadding);
    const char* end = m.buf.get() + len;

    auto list = std::make_shared<FeedStocks>();
    list->stocks.reserve(m.last_count);
    list->texts.reserve(m.last_text + m.last_text / 8 + 256);
    bool is_data = false, zone_given = false;
    Json zone;
    size_t dropped = 0;
    Scanner s(m.buf.get(), m.scratch.get());
    if (!s.take('{') || s.take('}')) return false;
    do {
        std::string_view k;
        s.space();
        if (!s.text(&k) || !s.take(':')) return false;
        if (k == "type") {
            std::string_view type;
            s.space();
            if (!s.text(&type) || type != "data") return false;
            is_data = true;
        } else if (k == "stocks") {
            if (!read_stocks(s, *list, m.max_stocks, &dropped)) return false;
        } else if (k == "zone") {
            if (!to_json(s, &zone, 1)) return false;
            zone_given = true;
        } else if (!skip(s, 1)) {
            return false;
        }
    } while (s.take(','));
    if (!s.take('}')) return false;
    s.space();
    // Nothing may follow the object.
    if (!is_data || s.at() != end) return false;
    m.last_count = list->stocks.size();
    m.last_text = list->texts.kept();
    out->stocks = std::move(list);
    out->has_zone = zone_given && json_truthy(zone);
    out->zone = out->has_zone ? std::move(zone) : Json();
    out->dropped = dropped;
    return true;
}

}  // namespace pelamir
