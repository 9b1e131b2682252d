#include "feed/wire/feed_protocol.h"

#include <simdjson.h>

#include <algorithm>
#include <new>

#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/ceilings.h"
#include "feed/live/data_frame.h"

namespace pelamir {

// ---- client to server -------------------------------------------------------

Json feed_auth(const std::string& token) {
    Json m = Json::object();
    m["type"] = "auth";
    m["token"] = token;
    return m;
}

Json feed_request(const char* type) {
    Json m = Json::object();
    m["type"] = type;
    return m;
}

Json feed_price_request(const std::string& code, const std::string& req_id, const std::string& orig_code) {
    Json m = Json::object();
    m["type"] = "request_price";
    m["code"] = code;
    m["req_id"] = req_id;
    m["orig_code"] = orig_code;
    return m;
}

Json feed_min_chart_request(const std::string& code) {
    Json m = Json::object();
    m["type"] = "request_min_chart";
    m["code"] = code;
    m["req_id"] = "support_line";
    return m;
}

std::string encode_feed_frame(const Json& msg) { return json_dump(msg); }

// ---- server to client -------------------------------------------------------

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// A value of a kind already checked.
template <class T>
T as(element e) {
    T v{};
    if (e.get(v) != simdjson::SUCCESS) return T{};
    return v;
}

// Every array and object of a message keeps at most this many entries when
// it is taken as plain JSON; the rest is not converted, only counted.
struct Ceiling {
    size_t items = static_cast<size_t>(-1);
    size_t dropped = 0;
};
// Members of an object in document order, as plain JSON. A name given twice
// keeps its first place and its last value.
Json to_json(element e, Ceiling& c);
Json to_json(element e) {
    Ceiling none;
    return to_json(e, none);
}

Json object_to_json(object o, Ceiling& c) {
    Json out = Json::object();
    auto& members = static_cast<std::vector<std::pair<const std::string, Json>>&>(out.get_ref<Json::object_t&>());
    const size_t n = o.size();
    if (n <= 16 && n <= c.items) {
        for (auto kv : o) out[std::string(kv.key)] = to_json(kv.value, c);
        return out;
    }
    // Large objects (dates, codes) would make the ordered map's own look-up
    // quadratic; index the names while building.
    members.reserve(std::min(n, c.items));
    std::unordered_map<std::string_view, size_t> at;
    at.reserve(std::min(n, c.items));
    for (auto kv : o) {
        auto it = at.find(kv.key);
        if (it != at.end()) {
            members[it->second].second = to_json(kv.value, c);
        } else if (members.size() >= c.items) {
            ++c.dropped;
        } else {
            at.emplace(kv.key, members.size());
            members.emplace_back(std::string(kv.key), to_json(kv.value, c));
        }
    }
    return out;
}

Json to_json(element e, Ceiling& c) {
    switch (e.type()) {
        case element_type::OBJECT:
            return object_to_json(as<object>(e), c);
        case element_type::ARRAY: {
            Json a = Json::array();
            auto& items = a.get_ref<Json::array_t&>();
            for (element x : as<simdjson::dom::array>(e)) {
                if (items.size() >= c.items) ++c.dropped;
                else items.push_back(to_json(x, c));
            }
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

// The last value of a member, as a JSON object holds it.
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

// Truthiness of a received value: null, false, 0, "", [] and {} are false.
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

enum Field : unsigned { f_code = 1, f_name = 2, f_price = 4, f_rate = 8, f_value = 16, f_m_cap = 32, f_zone = 64 };

bool read_number(element v, FeedNumber* out) {
    switch (v.type()) {
        case element_type::INT64:
            *out = FeedNumber::of_integer(as<int64_t>(v));
            return true;
        case element_type::DOUBLE:
            *out = FeedNumber::of_decimal(as<double>(v));
            return true;
        default:
            return false;  // beyond 64 bits, text, null, ...
    }
}

bool read_text(element v, FeedTexts& texts, std::string_view* out) {
    if (v.type() != element_type::STRING) return false;
    *out = texts.keep(as<std::string_view>(v));
    return true;
}

FeedStock read_stock(element e, FeedTexts& texts) {
    FeedStock s;
    if (e.type() != element_type::OBJECT) {
        s.fault = kNotAnObject;
        s.bad = FeedStock::BAD_ALL;
        return s;
    }
    unsigned bad = 0;
    auto mark = [&bad](Field f, bool ok) { bad = ok ? bad & ~f : bad | f; };
    for (auto kv : as<object>(e)) {
        const std::string_view k = kv.key;
        if (k.empty()) continue;
        switch (k[0]) {
            case 'c':
                if (k == "code") s.has_code = true, mark(f_code, read_text(kv.value, texts, &s.code));
                break;
            case 'n':
                if (k == "name") s.has_name = true, mark(f_name, read_text(kv.value, texts, &s.name));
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
                if (k == "zone") s.has_zone = true, mark(f_zone, read_text(kv.value, texts, &s.zone));
                break;
            default:
                break;
        }
    }
    s.bad = bad;
    if (bad) s.fault = feed_stock_fault(bad);
    return s;
}

// The list's first `max_stocks` entries; the rest are counted into `cuts`
// without being read.
std::shared_ptr<FeedStocks> read_stocks(object msg, size_t max_stocks, ListCuts& cuts) {
    auto out = std::make_shared<FeedStocks>();
    element list;
    if (!member(msg, "stocks", &list)) return out;
    if (list.type() != element_type::ARRAY) {
        out->fault = "\"stocks\" is not a list";
        return out;
    }
    simdjson::dom::array a = as<simdjson::dom::array>(list);
    const size_t n = a.size();
    out->stocks.reserve(std::min(n, max_stocks));
    for (element e : a) {
        if (out->stocks.size() == max_stocks) break;
        out->stocks.push_back(read_stock(e, out->texts));
    }
    if (n > max_stocks) cuts.dropped(n - max_stocks, max_stocks, "stocks");
    return out;
}

// A member as plain JSON, or `fallback` when the message lacks it.
Json member_or(object msg, std::string_view key, Json fallback) {
    element v;
    return member(msg, key, &v) ? to_json(v) : std::move(fallback);
}

// The pending map's key of a theme-rate code: the text itself; any other
// scalar under a form no text can take, so 5 and "5" stay apart.
std::string pending_key(element code) {
    if (code.type() == element_type::STRING) return std::string(as<std::string_view>(code));
    if (code.type() == element_type::ARRAY || code.type() == element_type::OBJECT)
        throw FeedError("theme_rate_update: \"code\" is not a text or number");
    return std::string(1, '\0') + json_dump(to_json(code));
}

// A copy of `text` in which every number that is valid JSON but does not fit
// a 64-bit integer or a double (the parser refuses those) is null instead.
// Nothing else changes, so text that is not JSON stays not JSON.
std::string without_oversized_numbers(const char* data, size_t len) {
    std::string out;
    out.reserve(len);
    simdjson::dom::parser one;
    size_t i = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < len) {
        const char c = data[i];
        if (c == '"') {  // a string, escapes and all
            size_t j = i + 1;
            while (j < len && data[j] != '"') j += data[j] == '\\' ? 2 : 1;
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
        // One number token: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
        size_t j = i;
        if (data[j] == '-') ++j;
        const size_t int_start = j;
        while (j < len && digit(data[j])) ++j;
        const size_t int_digits = j - int_start;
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
        // Only long integers and large exponents can be out of range; ask the
        // parser about those alone.
        const bool suspect = valid && (integer ? int_digits >= 19 : (exp_digits >= 3 || int_digits >= 300));
        if (suspect) {
            simdjson::padded_string tok(data + i, j - i);
            simdjson::dom::element e;
            if (one.parse(tok).get(e) == simdjson::NUMBER_ERROR) {
                out += "null";
                i = j;
                continue;
            }
        }
        out.append(data + i, j - i);
        i = j;
    }
    return out;
}

// The whole message as plain JSON, every list within `items`; what went is
// counted into `cuts`.
Json whole_within(element doc, size_t items, ListCuts& cuts) {
    Ceiling c;
    c.items = items;
    Json whole = to_json(doc, c);
    cuts.dropped(c.dropped, items, "목록");
    return whole;
}

// A message's stock list within a day's stocks.

}  // namespace

struct FeedDispatcher::Impl {
    // The parser keeps the nesting bound of every JSON reader here as it
    // grows; deeper frames fail as text that is not JSON.
    Impl(bool fast, size_t max) : fast_data(fast), max_stocks(max), data_reader(max) {
        if (parser.allocate(size_t(64) << 10, kJsonMaxDepth) != simdjson::SUCCESS) throw std::bad_alloc();
    }
    bool fast_data;
    size_t max_stocks;
    DataFrameReader data_reader;
    simdjson::dom::parser parser;
    std::string sanitized;  // the text actually parsed, when numbers had to go
};

FeedDispatcher::FeedDispatcher(bool fast_data, size_t max_stocks)
    : _impl(std::make_unique<Impl>(fast_data, max_stocks)) {}
FeedDispatcher::~FeedDispatcher() = default;

// Writes the live list and, when they came, the zone counts, then queues
// their handlers, in one hand-over.
static void hand_over_data(FeedTarget& target, FeedStocksPtr stocks, bool has_zone, Json zone) {
    struct Write {
        FeedStocksPtr stocks;
        bool has_zone;
        Json zone;
    } w{std::move(stocks), has_zone, std::move(zone)};
    target.hand_over(
        [&w](const FeedMailboxes& b) {
            b.data->put(std::move(w.stocks));
            if (w.has_zone) b.zone->put(std::move(w.zone));
        },
        has_zone ? FeedHandlers{"_ws_zone_cb", "_ws_data_cb"} : FeedHandlers{"_ws_data_cb"});
}

void FeedDispatcher::dispatch(const char* data, size_t len, FeedTarget& target) {
    if (_impl->fast_data) {
        DataFrame frame;
        if (_impl->data_reader.read(data, len, &frame)) {
            ListCuts cuts("data");
            cuts.dropped(frame.dropped, _impl->max_stocks, "stocks");
            hand_over_data(target, std::move(frame.stocks), frame.has_zone, std::move(frame.zone));
            return;
        }
    }
    element doc;
    auto err = _impl->parser.parse(data, len).get(doc);
    if (err == simdjson::NUMBER_ERROR) {
        _impl->sanitized = without_oversized_numbers(data, len);
        err = _impl->parser.parse(_impl->sanitized).get(doc);
    }
    if (err) throw FeedError(std::string("not JSON: ") + simdjson::error_message(err));
    if (doc.type() != element_type::OBJECT) throw FeedError("not a JSON object");
    const object msg = as<object>(doc);
    element type_el;
    if (!member(msg, "type", &type_el) || type_el.type() != element_type::STRING) return;
    const std::string_view type = as<std::string_view>(type_el);

    // One WARN line for what the ceilings take from this message.
    ListCuts cuts{std::string(type)};
    if (type == "data") {
        std::shared_ptr<FeedStocks> read = read_stocks(msg, _impl->max_stocks, cuts);
        FeedStocksPtr stocks = std::move(read);
        element zone_el;
        const bool has_zone = member(msg, "zone", &zone_el) && truthy(zone_el);
        hand_over_data(target, std::move(stocks), has_zone, has_zone ? to_json(zone_el) : Json());
    } else if (type == "ds_data") {
        // Only a named session with a list (a missing one is empty) is
        // analysed; a session that is no text is handed on to fail there.
        element session_el, stocks_el;
        const bool named = member(msg, "session", &session_el) && truthy(session_el);
        if (!named) return;
        if (member(msg, "stocks", &stocks_el) && stocks_el.type() == element_type::NULL_VALUE) return;
        DsSessionStocks s;
        if (session_el.type() == element_type::STRING) s.session = std::string(as<std::string_view>(session_el));
        else s.fault = "ds_data: \"session\" is not a text";
        std::shared_ptr<FeedStocks> read = read_stocks(msg, _impl->max_stocks, cuts);
        s.stocks = std::move(read);
        // Beyond the bound of other names, such a session is not kept.
        target.hand_over([&](const FeedMailboxes& b) { b.ds->update([&](DsPending& p) { p.put(std::move(s)); }); },
                         {"_ws_ds_data_cb"});
    } else if (type == "price_result") {
        // No list of it is read; a chart's candles are the longest any price message has.
        Json whole = whole_within(doc, kMaxChartCandles, cuts);
        target.hand_over([&](const FeedMailboxes& b) { b.price->put(std::move(whole)); }, {"_ws_price_cb"});
    } else if (type == "min_chart_result") {
        element req;
        const bool support = member(msg, "req_id", &req) && req.type() == element_type::STRING &&
                             as<std::string_view>(req) == "support_line";
        Json whole = whole_within(doc, kMaxChartCandles, cuts);
        if (support)
            target.hand_over([&](const FeedMailboxes& b) { b.support_line->put(std::move(whole)); },
                             {"_ws_support_line_cb"});
        else
            target.hand_over([&](const FeedMailboxes& b) { b.min_chart->put(std::move(whole)); }, {"_ws_min_chart_cb"});
    } else if (type == "today_stocks") {
        Json whole = whole_within(doc, kMaxListedStocks, cuts);
        target.hand_over([&](const FeedMailboxes& b) { b.today->put(std::move(whole)); }, {"_ws_today_cb"});
    } else if (type == "all_close_data") {
        // Every date the server holds: as many as the picks, at most.
        Json whole = whole_within(doc, kMaxPickRows, cuts);
        target.hand_over([&](const FeedMailboxes& b) { b.all_close->put(std::move(whole)); }, {"_ws_all_close_cb"});
    } else if (type == "index_data") {
        Json data = member_or(msg, "data", Json::object());
        if (!data.is_object()) throw FeedError("index_data: \"data\" is not an object");
        Json merged;
        const bool alive = target.hand_over(
            [&](const FeedMailboxes& b) {
                b.index->update([&](Json& idx) {
                    if (!idx.is_object()) idx = Json::object();
                    size_t others = 0;
                    for (auto& [k, v] : idx.items())
                        if (k != "kospi" && k != "kosdaq" && k != "usd") ++others;
                    for (auto& [k, v] : data.items()) {
                        if (k != "kospi" && k != "kosdaq" && k != "usd" && !idx.contains(k)) {
                            if (others >= kIndexMaxOtherKeys) continue;
                            ++others;
                        }
                        idx[k] = std::move(v);
                    }
                    merged = idx;
                });
            },
            {});
        if (!alive) return;
        target.index_merged(merged);
        target.hand_over(nullptr, {"_ws_index_cb"});
    } else if (type == "theme_rate_update") {
        element code;
        if (!member(msg, "code", &code) || !truthy(code)) return;
        std::string key = pending_key(code);
        Json update = Json::object();
        update["code"] = to_json(code);
        update["rate"] = member_or(msg, "rate", Json(0));
        update["value"] = member_or(msg, "value", Json(0));
        update["price"] = member_or(msg, "price", Json(0));
        bool stored = false;
        const bool alive = target.hand_over(
            [&](const FeedMailboxes& b) {
                b.theme_rate_pending->update([&](ThemeRatePending& pending) { stored = pending.put(key, std::move(update)); });
            },
            {});
        if (alive && stored) target.hand_over(nullptr, {"_ws_theme_rate_cb"});
    } else if (type == "theme_ranking") {
        element ranking;
        Json list = member(msg, "theme_ranking", &ranking) ? whole_within(ranking, kMaxThemes, cuts) : Json::array();
        target.hand_over([&](const FeedMailboxes& b) { b.theme->put(std::move(list)); }, {"_ws_theme_cb"});
    } else if (type == "ds_saved") {
        Json whole = whole_within(doc, kMaxListedStocks, cuts);
        if (auto it = whole.find("sessions"); it != whole.end()) cuts.members(*it, kMaxDsSessions, "sessions");
        target.hand_over([&](const FeedMailboxes& b) { b.ds_saved->put(std::move(whole)); }, {"_ws_ds_saved_cb"});
    }
}

}  // namespace pelamir
