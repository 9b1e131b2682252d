// The live path as it stood before it was made fast, copied unchanged apart
// from its namespace and the trimming to the "data" and "ds_data" messages.
#include "tests/feed/live/reference/live_path_ref.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "app/numtext.h"

namespace liveref {

using pelamir::Json;

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// Yields a value-initialised T when the element holds another type, so a mismatch looks like 0,
// false or empty text. Callers check type() first wherever that difference matters.
template <class T>
T as(element e) {
    T v{};
    if (e.get(v) != simdjson::SUCCESS) return T{};
    return v;
}

Json to_json(element e);

// A repeated key keeps the place of its first appearance and takes the value of its last:
// {"a":1,"b":2,"a":3} becomes a=3, b=2. Both branches below keep this rule.
Json object_to_json(object o) {
    Json out = Json::object();
    // Appending to the underlying vector skips the container's own key lookup, so from here on
    // this function alone must keep the keys unique.
    auto& members = static_cast<std::vector<std::pair<const std::string, Json>>&>(out.get_ref<Json::object_t&>());
    const size_t n = o.size();
    if (n <= 16) {
        for (auto kv : o) out[std::string(kv.key)] = to_json(kv.value);
        return out;
    }
    members.reserve(n);
    // Maps each key to its position in members, so a large object needs no linear search per key.
    // The views point into the parsed document, which stays alive during the conversion.
    std::unordered_map<std::string_view, size_t> at;
    at.reserve(n);
    for (auto kv : o) {
        auto it = at.find(kv.key);
        if (it != at.end()) {
            members[it->second].second = to_json(kv.value);
        } else {
            at.emplace(kv.key, members.size());
            members.emplace_back(std::string(kv.key), to_json(kv.value));
        }
    }
    return out;
}

// Recurses through object_to_json for nested objects and through itself for array items. The
// result owns its text, so it outlives the parser's document.
Json to_json(element e) {
    switch (e.type()) {
        case element_type::OBJECT:
            return object_to_json(as<object>(e));
        case element_type::ARRAY: {
            Json a = Json::array();
            for (element x : as<simdjson::dom::array>(e)) a.push_back(to_json(x));
            return a;
        }
        case element_type::STRING:
            return Json(std::string(as<std::string_view>(e)));
        case element_type::INT64:
            return Json(static_cast<Json::number_integer_t>(as<int64_t>(e)));
        case element_type::UINT64:
            return Json(static_cast<Json::number_unsigned_t>(as<uint64_t>(e)));
        case element_type::DOUBLE:
            return Json(as<double>(e));
        case element_type::BOOL:
            return Json(as<bool>(e));
        case element_type::NULL_VALUE:
            return Json(nullptr);
    }
    return Json(nullptr);
}

// Scans to the end instead of stopping at the first hit, so the last of several equal keys wins,
// as in object_to_json. When the key is absent, *out is left untouched and must not be read.
bool member(object o, std::string_view key, element* out) {
    bool found = false;
    for (auto kv : o) {
        if (kv.key == key) {
            *out = kv.value;
            found = true;
        }
    }
    return found;
}

// Null, false, zero, empty text, an empty list and an empty object count as false. The text "0"
// and the list [0] count as true, because only emptiness is tested there.
bool truthy(element e) {
    switch (e.type()) {
        case element_type::NULL_VALUE: return false;
        case element_type::BOOL: return as<bool>(e);
        case element_type::INT64: return as<int64_t>(e) != 0;
        case element_type::UINT64: return as<uint64_t>(e) != 0;
        case element_type::DOUBLE: return as<double>(e) != 0.0;
        case element_type::STRING: return !as<std::string_view>(e).empty();
        case element_type::ARRAY: {
            simdjson::dom::array a = as<simdjson::dom::array>(e);
            return a.begin() != a.end();
        }
        case element_type::OBJECT: return as<object>(e).size() != 0;
    }
    return false;
}

// These bits must equal the FeedStock::BAD_* values: read_stock stores them in bad, and
// select_live tests them under the other names.
enum Field : unsigned { f_code = 1, f_name = 2, f_price = 4, f_rate = 8, f_value = 16, f_m_cap = 32, f_zone = 64 };

// simdjson reports UINT64 only for integers above the int64 range, so 9223372036854775808 is
// refused here, as are numbers written as text, booleans and null. A refusal leaves *out as it
// was.
bool read_number(element v, Number* out) {
    switch (v.type()) {
        case element_type::INT64:
            *out = Number::of_integer(as<int64_t>(v));
            return true;
        case element_type::DOUBLE:
            *out = Number::of_decimal(as<double>(v));
            return true;
        default:
            return false;
    }
}

bool read_text(element v, std::string* out) {
    if (v.type() != element_type::STRING) return false;
    std::string_view sv = as<std::string_view>(v);
    // Copies the bytes, since the view belongs to the parser and ends with its next parse.
    out->assign(sv.data(), sv.size());
    return true;
}

// Never throws over a wrong field: it records the fault and leaves select_live to decide whether
// it matters. A has_ flag means only that the key was there, so it has to be read together with
// the bit in bad.
FeedStock read_stock(element e) {
    FeedStock s;
    if (e.type() != element_type::OBJECT) {
        s.fault = "a stock that is not an object";
        s.bad = FeedStock::BAD_ALL;
        return s;
    }
    unsigned bad = 0;
    // A later duplicate can clear an earlier fault as well as set one. With "price":"x" followed
    // by "price":5 the bit ends cleared; in the reverse order it ends set while price still holds
    // 5.
    auto mark = [&bad](Field f, bool ok) { bad = ok ? bad & ~f : bad | f; };
    for (auto kv : as<object>(e)) {
        const std::string_view k = kv.key;
        // k[0] below needs at least one character, and an empty key matches no known field.
        if (k.empty()) continue;
        switch (k[0]) {
            case 'c':
                if (k == "code") s.has_code = true, mark(f_code, read_text(kv.value, &s.code));
                break;
            case 'n':
                if (k == "name") s.has_name = true, mark(f_name, read_text(kv.value, &s.name));
                break;
            case 'p':
                if (k == "price") s.has_price = true, mark(f_price, read_number(kv.value, &s.price));
                break;
            case 'r':
                if (k == "rate") s.has_rate = true, mark(f_rate, read_number(kv.value, &s.rate));
                break;
            case 'v':
                if (k == "value") s.has_value = true, mark(f_value, read_number(kv.value, &s.value));
                break;
            case 'm':
                if (k == "m_cap") s.has_m_cap = true, mark(f_m_cap, read_number(kv.value, &s.m_cap));
                break;
            case 'z':
                if (k == "zone") s.has_zone = true, mark(f_zone, read_text(kv.value, &s.zone));
                break;
            default:
                break;
        }
    }
    s.bad = bad;
    if (bad) {
        // The table's order decides which fault is reported, not the order in the message. If name
        // and rate are both wrong, bad is 2 + 8 = 10 and the text names "name".
        static const std::pair<Field, const char*> names[] = {
            {f_code, "\"code\" is not a text"},     {f_name, "\"name\" is not a text"},
            {f_price, "\"price\" is not a number"}, {f_rate, "\"rate\" is not a number"},
            {f_value, "\"value\" is not a number"}, {f_m_cap, "\"m_cap\" is not a number"},
            {f_zone, "\"zone\" is not a text"},
        };
        for (const auto& [f, text] : names)
            if (bad & f) {
                s.fault = text;
                break;
            }
    }
    return s;
}

// An absent "stocks" gives an empty list without a fault, while a present value of another type,
// null included, sets the fault that makes select_live throw.
FeedStocks read_stocks(object msg) {
    FeedStocks out;
    element list;
    if (!member(msg, "stocks", &list)) return out;
    if (list.type() != element_type::ARRAY) {
        out.fault = "\"stocks\" is not a list";
        return out;
    }
    simdjson::dom::array a = as<simdjson::dom::array>(list);
    out.stocks.reserve(a.size());
    for (element e : a) out.stocks.push_back(read_stock(e));
    return out;
}

// Copies the raw text and puts null in place of each tested number that simdjson answers with
// NUMBER_ERROR, so that one such figure does not cost the whole message. The rest is copied byte
// for byte, including malformed parts, which the second parse in read_message can still reject.
std::string without_oversized_numbers(const char* data, size_t len) {
    std::string out;
    out.reserve(len);
    simdjson::dom::parser one;
    size_t i = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < len) {
        const char c = data[i];
        // Strings are copied whole so that digits inside them are not taken for numbers. A
        // backslash skips two bytes, which keeps \" from ending the string.
        if (c == '"') {
            size_t j = i + 1;
            while (j < len && data[j] != '"') j += data[j] == '\\' ? 2 : 1;
            // The skip over an escape can run past the end in an unterminated string, so the end
            // is clamped to len before copying.
            j = std::min(len, j + 1);
            out.append(data + i, j - i);
            i = j;
            continue;
        }
        if (c != '-' && !digit(c)) {
            out += c;
            ++i;
            continue;
        }
        size_t j = i;
        if (data[j] == '-') ++j;
        const size_t int_start = j;
        while (j < len && digit(data[j])) ++j;
        const size_t int_digits = j - int_start;
        // A leading zero, as in 007, makes the token invalid. It is then copied unchanged and not
        // turned into null, so the syntax error stays visible to the parser.
        bool valid = int_digits > 0 && !(int_digits > 1 && data[int_start] == '0');
        bool integer = true;
        size_t exp_digits = 0;
        if (valid && j < len && data[j] == '.') {
            integer = false;
            const size_t f = ++j;
            while (j < len && digit(data[j])) ++j;
            valid = j > f;
        }
        if (valid && j < len && (data[j] == 'e' || data[j] == 'E')) {
            integer = false;
            ++j;
            if (j < len && (data[j] == '+' || data[j] == '-')) ++j;
            const size_t e = j;
            while (j < len && digit(data[j])) ++j;
            exp_digits = j - e;
            valid = exp_digits > 0;
        }
        // Only tokens that may be out of range are worth a parse of their own. The largest int64,
        // 9223372036854775807, has 19 digits, so shorter integers always fit. 12.5 passes
        // untested, while 1e400, with three exponent digits, is tested.
        const bool suspect = valid && (integer ? int_digits >= 19 : (exp_digits >= 3 || int_digits >= 300));
        if (suspect) {
            // simdjson reads beyond the end of its input, so the token is copied into a buffer
            // with the required padding.
            simdjson::padded_string tok(data + i, j - i);
            simdjson::dom::element e;
            if (one.parse(tok).get(e) == simdjson::NUMBER_ERROR) {
                out += "null";
                i = j;
                continue;
            }
        }
        // The token starts with a digit or a minus sign, so j is at least i + 1 here and the loop
        // always advances.
        out.append(data + i, j - i);
        i = j;
    }
    return out;
}

}  // namespace

// Tries the text as it came and rewrites it only after NUMBER_ERROR; any other error, or a failed
// second parse, throws FeedError. A figure turned into null then reaches read_number, which
// refuses it, so the fault stays with that field of that stock.
Message read_message(const char* data, size_t len) {
    // Elements refer to memory held by this parser, and the next call on the same thread
    // overwrites it. Everything placed in the Message must therefore be an owned copy.
    static thread_local simdjson::dom::parser parser;
    std::string sanitized;
    element doc;
    auto err = parser.parse(data, len).get(doc);
    if (err == simdjson::NUMBER_ERROR) {
        sanitized = without_oversized_numbers(data, len);
        err = parser.parse(sanitized).get(doc);
    }
    if (err) throw FeedError(std::string("not JSON: ") + simdjson::error_message(err));
    if (doc.type() != element_type::OBJECT) throw FeedError("not a JSON object");
    const object msg = as<object>(doc);
    Message m;
    element type_el;
    // Without a text "type" the message stays ignored, which differs from other, the kind given to
    // a type that is text but not handled here.
    if (!member(msg, "type", &type_el) || type_el.type() != element_type::STRING) return m;
    const std::string_view type = as<std::string_view>(type_el);
    if (type == "data") {
        m.kind = Message::data;
        m.stocks = read_stocks(msg);
        element zone_el;
        // The && order matters: zone_el is set only when member() finds the key.
        m.has_zone = member(msg, "zone", &zone_el) && truthy(zone_el);
        if (m.has_zone) m.zone = to_json(zone_el);
    } else if (type == "ds_data") {
        element session_el, stocks_el;
        const bool named = member(msg, "session", &session_el) && truthy(session_el);
        // Set before the checks so that both early returns report ds_skipped: a missing or falsy
        // session, and a "stocks" that is explicitly null. A missing "stocks" key is not skipped
        // and gives ds_data with an empty list.
        m.kind = Message::ds_skipped;
        if (!named) return m;
        if (member(msg, "stocks", &stocks_el) && stocks_el.type() == element_type::NULL_VALUE) return m;
        m.kind = Message::ds_data;
        // A truthy session of another type, such as 5, does not stop the reading: the fault is
        // noted and the stocks are still read.
        if (session_el.type() == element_type::STRING) m.session = std::string(as<std::string_view>(session_el));
        else m.session_fault = "ds_data: \"session\" is not a text";
        m.stocks = read_stocks(msg);
    } else {
        m.kind = Message::other;
    }
    return m;
}

// ---- the live list ----------------------------------------------------------

namespace {

// Words must be non-empty, with Latin letters in upper case: WordIndex reads w[0], and
// is_forbidden_name folds the stock's name but not the word.
const std::vector<std::string> forbidden = {
    "KODEX", "TIGER", "KBSTAR", "ARIRANG", "KOSEF", "HANARO", "ACE", "SOL", "스팩", "ETN", "레버리지",
    "인버스", "블룸버그", "선물", "S&P", "WTI", "N2", "PLUS", "VITA", "BNK", "파워", "마이티",
    "히어로", "타임폴리오", "TIMEFOLIO", "FOCUS", "WOORI", "RISE", "TREX", "KOACT", "TIME", "KB", "KTOP",
};

const std::string MAIN_ZONE = "주력 영역";
const std::string TRADE_ZONE = "매매 영역";

const char* zone_color(const std::string& zone) {
    if (zone == MAIN_ZONE) return "#f87171";
    if (zone == TRADE_ZONE) return "#818cf8";
    if (zone == "관찰 영역") return "#606060";
    return "#404040";
}

// The first matching line wins, and a lower bucket is listed earlier. For scores from 1 to 3,
// (3,3) gives 0, (3,2) gives 1, (3,1) gives 2 and (1,1) gives 3.
int live_bucket(int r, int v) {
    if (r == 3 && v == 3) return 0;
    if (r >= 2 && v >= 2) return 1;
    if ((r == 1 && v >= 2) || (r >= 2 && v == 1) || (r == 1 && v == 3) || (r == 3 && v == 1)) return 2;
    return 3;
}

// Groups the words by first byte, so that each position of a name is compared with just the few
// words that could start there. The pointers refer into forbidden, which must not change
// afterwards.
struct WordIndex {
    std::vector<const std::string*> by_first[256];
    WordIndex() {
        for (const std::string& w : forbidden) by_first[static_cast<unsigned char>(w[0])].push_back(&w);
    }
};
const WordIndex& word_index() {
    // Built on the first call and kept for the rest of the run.
    static const WordIndex index;
    return index;
}
// Touches ASCII letters only. The bytes of multi-byte UTF-8 characters lie outside a to z, so
// Korean text passes through unchanged.
inline char upper_latin(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Finds a word anywhere in the name, not just at its start or as a separate word: "space" contains
// ACE and is refused.
bool is_forbidden_name(const std::string& name) {
    const WordIndex& idx = word_index();
    const size_t n = name.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& words = idx.by_first[static_cast<unsigned char>(upper_latin(name[i]))];
        for (const std::string* w : words) {
            const size_t len = w->size();
            if (i + len > n) continue;
            // Starts at 1 because the choice of by_first already matched the first byte; the
            // length check above keeps name[i + k] in range.
            size_t k = 1;
            while (k < len && upper_latin(name[i + k]) == (*w)[k]) ++k;
            if (k == len) return true;
        }
    }
    return false;
}

int rise_score(double rate) { return rate >= 10.0 ? 3 : rate >= 5.0 ? 2 : 1; }

// Large caps need more traded value for the same score: a value of 10000 scores 3 when m_cap is
// below 100000, but 2 from 100000 upwards.
int value_score(double value, double m_cap) {
    if (m_cap >= 100000) return value >= 25000 ? 3 : value >= 10000 ? 2 : 1;
    return value >= 10000 ? 3 : value >= 5000 ? 2 : 1;
}

// Keeps integers and decimals apart so that an integer is written without passing through a
// double, which would lose digits above 2^53. The longest int64 takes 20 characters, so the buffer
// of 24 is enough.
void append_feed_number(std::string& out, const Number& n) {
    if (n.is_integer) {
        char b[24];
        auto r = std::to_chars(b, b + sizeof b, n.integer);
        out.append(b, static_cast<size_t>(r.ptr - b));
    }
    else if (std::isfinite(n.decimal)) out += pelamir::number_text(n.decimal);
    else out += std::isnan(n.decimal) ? "NaN" : (n.decimal > 0 ? "Infinity" : "-Infinity");
}

// Text that needs no escaping is copied directly; the rest goes through json_quote. 0xE2 is the
// UTF-8 lead byte of U+2000 to U+2FFF, a range that holds the line separators U+2028 and U+2029,
// so other characters from it take the slower way too.
void append_json_text(std::string& out, const std::string& text) {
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
        out += pelamir::json_quote(text, false, true);
    }
}

void int_text(std::string& out, int v) {
    char b[16];
    auto r = std::to_chars(b, b + sizeof b, v);
    out.append(b, static_cast<size_t>(r.ptr - b));
}

// Starts with a comma, so the caller must already have written a member. Both row writers share
// this part and differ in whether code or name comes first.
void append_figures_and_zone(std::string& out, const LiveStock& s) {
    out += ", \"price\": ";
    append_feed_number(out, s.price);
    out += ", \"rate\": ";
    append_feed_number(out, s.rate);
    out += ", \"m_cap\": ";
    append_feed_number(out, s.m_cap);
    out += ", \"value\": ";
    append_feed_number(out, s.value);
    out += ", \"r_s\": ";
    int_text(out, s.r_s);
    out += ", \"v_s\": ";
    int_text(out, s.v_s);
    out += ", \"t_s\": ";
    int_text(out, s.t_s);
    out += ", \"zone\": ";
    append_json_text(out, s.zone);
}

void append_realtime_row(std::string& out, const LiveStock& s) {
    out += "{\"code\": ";
    append_json_text(out, s.code);
    out += ", \"name\": ";
    append_json_text(out, s.name);
    append_figures_and_zone(out, s);
    out += '}';
}

}  // namespace

void append_live_stock(std::string& out, const LiveStock& s) {
    out += "{\"name\": ";
    append_json_text(out, s.name);
    out += ", \"code\": ";
    append_json_text(out, s.code);
    append_figures_and_zone(out, s);
    out += ", \"zone_color\": ";
    append_json_text(out, s.zone_color);
    out += ", \"size_class\": ";
    append_json_text(out, s.size_class);
    out += '}';
}

// Filters, scores and sorts the stocks, then compares the main-zone codes with prev_codes for the
// alerts. A fault it cannot pass over throws LiveListError, and no partial update is returned.
LiveUpdate select_live(const FeedStocks& in, const std::unordered_set<std::string>& prev_codes,
                       const std::vector<LiveStock>& prev_list, bool alerts_on) {
    if (!in.fault.empty()) throw LiveListError("stocks: " + in.fault);
    LiveUpdate u;
    struct Entry {
        LiveStock s;
        int bucket;
        double rate;
    };
    std::vector<Entry> list;
    list.reserve(in.stocks.size());
    for (const FeedStock& f : in.stocks) {
        // The name is checked first because the forbidden-word test depends on it.
        if (f.bad == FeedStock::BAD_ALL || (f.bad & FeedStock::BAD_NAME)) throw LiveListError(f.fault);
        // Comes before the check of the figures, so a forbidden stock with an unreadable rate is
        // dropped quietly and does not fail the whole list.
        if (is_forbidden_name(f.name)) continue;
        if (f.bad & (FeedStock::BAD_RATE | FeedStock::BAD_VALUE | FeedStock::BAD_M_CAP)) throw LiveListError(f.fault);
        const double rate = f.has_rate ? f.rate.value() : 0.0;
        const double value = f.has_value ? f.value.value() : 0.0;
        const double m_cap = f.has_m_cap ? f.m_cap.value() : 0.0;
        // Written as !(rate > 0) so that a NaN would be dropped too. A missing rate or value
        // counts as 0 and ends here, which is why both can be copied below without a default; a
        // value of exactly 500 stays.
        if (!(rate > 0) || value < 500) continue;
        Entry e;
        LiveStock& s = e.s;
        s.name = f.name;
        s.code = f.code;
        // A missing or unreadable price becomes 0 and does not throw, unlike a fault in rate,
        // value or m_cap.
        s.price = (f.has_price && !(f.bad & FeedStock::BAD_PRICE)) ? f.price : Number::of_integer(0);
        s.rate = f.rate;
        s.m_cap = f.has_m_cap ? f.m_cap : Number::of_integer(0);
        s.value = f.value;
        s.r_s = rise_score(rate);
        s.v_s = value_score(value, m_cap);
        s.t_s = s.r_s + s.v_s;
        s.zone = (f.has_zone && !(f.bad & FeedStock::BAD_ZONE)) ? f.zone : std::string("비매매 영역");
        s.zone_color = zone_color(s.zone);
        s.size_class = m_cap >= 100000 ? "대형" : "중소형";
        e.bucket = live_bucket(s.r_s, s.v_s);
        // A plain double for sorting; s.rate keeps the integer or decimal form in which the feed
        // sent it.
        e.rate = rate;
        list.push_back(std::move(e));
    }
    std::vector<std::pair<std::pair<int, double>, size_t>> keys;
    keys.reserve(list.size());
    // Negating the rate lets one ascending comparison put lower buckets first and higher rates
    // first within a bucket: (0, -12.0) comes before (1, -29.9), and (1, -29.9) before (1, -8.0).
    for (size_t i = 0; i < list.size(); ++i) keys.push_back({{list[i].bucket, -list[i].rate}, i});
    // Stability keeps stocks with equal bucket and rate in the order of the feed.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    u.ordered.reserve(list.size());
    // Each index occurs once in keys, so no record is moved twice; list must not be read after
    // this loop.
    for (const auto& k : keys) u.ordered.push_back(std::move(list[k.second].s));

    for (const LiveStock& s : u.ordered) {
        if (s.zone == MAIN_ZONE || s.zone == TRADE_ZONE) u.top.push_back(s);
        if (s.zone == MAIN_ZONE) u.major_codes.insert(s.code);
    }

    if (alerts_on) {
        // With no earlier codes, the present ones are announced together as "first". If both sets
        // are empty, the other branch runs and produces no alert.
        if (prev_codes.empty() && !u.major_codes.empty()) {
            LiveAlert a{{}, "first"};
            for (const LiveStock& s : u.ordered)
                if (u.major_codes.count(s.code)) a.names.push_back(s.name);
            u.alerts.push_back(std::move(a));
        } else {
            // With prev_codes {A, B} and current codes {B, C}, enter names C and leave names A.
            // The names of those that left come from prev_list, since they may be gone from the
            // current message.
            LiveAlert enter{{}, "enter"}, leave{{}, "leave"};
            for (const LiveStock& s : u.ordered)
                if (s.zone == MAIN_ZONE && u.major_codes.count(s.code) && !prev_codes.count(s.code))
                    enter.names.push_back(s.name);
            for (const LiveStock& s : prev_list)
                if (prev_codes.count(s.code) && !u.major_codes.count(s.code)) leave.names.push_back(s.name);
            // Whether an alert is sent depends on the code sets, not on the names collected. A
            // code missing from prev_list therefore still raises "leave", without a name for it.
            bool any_new = false, any_left = false;
            for (const std::string& c : u.major_codes) any_new = any_new || !prev_codes.count(c);
            for (const std::string& c : prev_codes) any_left = any_left || !u.major_codes.count(c);
            if (any_new) u.alerts.push_back(std::move(enter));
            if (any_left) u.alerts.push_back(std::move(leave));
        }
    }
    // Selects by code and not by zone, so if a code occurs twice and one entry is in the main
    // zone, both entries are listed. The limit of 15 below does not apply here.
    for (const LiveStock& s : u.ordered)
        if (u.major_codes.count(s.code)) u.major_list.push_back(s);

    // Limits only the rows and the shown count in the status. With 40 stocks, 15 rows are written
    // while ordered keeps all 40; with none, rows_json is "[]".
    const size_t shown = std::min<size_t>(15, u.ordered.size());
    u.rows_json += '[';
    for (size_t i = 0; i < shown; ++i) {
        if (i) u.rows_json += ", ";
        append_realtime_row(u.rows_json, u.ordered[i]);
    }
    u.rows_json += ']';
    u.status = "조회 완료 (" + std::to_string(u.ordered.size()) + "개 중 상위 " + std::to_string(shown) +
               "개 | 주력/매매 " + std::to_string(u.top.size()) + "개)";
    return u;
}

}  // namespace liveref
