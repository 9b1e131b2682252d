/*
 * Turns one received list into the live list the window uses. Records are filtered by name, then
 * by rate and trading value, and the survivors are scored and sorted by bucket and falling rate.
 * The zones, main-zone codes, alerts, first rows and status text are all taken from that sorted
 * list. Alerts come from comparing its main-zone codes with those of the list before, so the
 * caller must pass the last result's codes and stocks back in as a pair.
 */
#include "feed/live_list.h"

#include <algorithm>

#include "app/json.h"
#include "feed/live_json.h"

namespace pelamir {

// Latin letters here must be upper case, since only the name is folded before the comparison. A
// word matches anywhere in a name, so "ACE" also rejects "Space".
const std::vector<std::string> forbidden = {
    "KODEX", "TIGER", "KBSTAR", "ARIRANG", "KOSEF", "HANARO", "ACE", "SOL", "스팩", "ETN", "레버리지",
    "인버스", "블룸버그", "선물", "S&P", "WTI", "N2", "PLUS", "VITA", "BNK", "파워", "마이티",
    "히어로", "타임폴리오", "TIMEFOLIO", "FOCUS", "WOORI", "RISE", "TREX", "KOACT", "TIME", "KB", "KTOP",
};

static const std::string MAIN_ZONE = "주력 영역";
static const std::string TRADE_ZONE = "매매 영역";

const char* zone_color(const std::string& zone) {
    if (zone == MAIN_ZONE) return "#f87171";
    if (zone == TRADE_ZONE) return "#818cf8";
    if (zone == "관찰 영역") return "#606060";
    return "#404040";
}

// A high score does not make up for a 1: rise 3 with value 1 lands in bucket 2, behind rise 2 with
// value 2 in bucket 1.
int live_bucket(int r, int v) {
    if (r == 3 && v == 3) return 0;
    if (r >= 2 && v >= 2) return 1;
    if ((r == 1 && v >= 2) || (r >= 2 && v == 1) || (r == 1 && v == 3) || (r == 3 && v == 1)) return 2;
    return 3;
}

namespace {
// The forbidden words grouped by their first byte, so a name is scanned once
// and only the words that can start at a position are compared there.
struct WordIndex {
    std::vector<const std::string*> by_first[256];
    WordIndex() {
        for (const std::string& w : forbidden) by_first[static_cast<unsigned char>(w[0])].push_back(&w);
    }
};
const WordIndex& word_index() {
    static const WordIndex index;
    return index;
}
// Bytes of multi-byte UTF-8 characters pass through unchanged, so Korean words are compared byte
// for byte.
inline char upper_latin(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool is_forbidden_name(const std::string& name) {
    const WordIndex& idx = word_index();
    const size_t n = name.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& words = idx.by_first[static_cast<unsigned char>(upper_latin(name[i]))];
        for (const std::string* w : words) {
            const size_t len = w->size();
            if (i + len > n) continue;
            size_t k = 1;
            while (k < len && upper_latin(name[i + k]) == (*w)[k]) ++k;
            if (k == len) return true;
        }
    }
    return false;
}

static int rise_score(double rate) { return rate >= 10.0 ? 3 : rate >= 5.0 ? 2 : 1; }

// The same trading value scores lower for a large company: 12000 gives 2 at a market cap of
// 100000, but 3 below it.
static int value_score(double value, double m_cap) {
    if (m_cap >= 100000) return value >= 25000 ? 3 : value >= 10000 ? 2 : 1;
    return value >= 10000 ? 3 : value >= 5000 ? 2 : 1;
}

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
        // The name is read first and the numbers only of names that pass the
        // word filter; the price, code and zone are passed on, never compared.
        if (f.bad == FeedStock::BAD_ALL || (f.bad & FeedStock::BAD_NAME)) throw LiveListError(f.fault);
        // Skipped before the numbers are checked, so an unreadable rate under a forbidden name
        // does not reject the whole list.
        if (is_forbidden_name(f.name)) continue;
        if (f.bad & (FeedStock::BAD_RATE | FeedStock::BAD_VALUE | FeedStock::BAD_M_CAP)) throw LiveListError(f.fault);
        const double rate = f.has_rate ? f.rate.value() : 0.0;
        const double value = f.has_value ? f.value.value() : 0.0;
        const double m_cap = f.has_m_cap ? f.m_cap.value() : 0.0;
        // A missing rate or value counts as 0 and drops out here, so the f.rate and f.value copied
        // below were present. The form !(rate > 0) also drops NaN, which rate <= 0 would let
        // through.
        if (!(rate > 0) || value < 500) continue;
        Entry e;
        LiveStock& s = e.s;
        s.name = f.name;
        s.code = f.code;
        s.price = (f.has_price && !(f.bad & FeedStock::BAD_PRICE)) ? f.price : FeedNumber::of_integer(0);
        s.rate = f.rate;
        s.m_cap = f.has_m_cap ? f.m_cap : FeedNumber::of_integer(0);
        s.value = f.value;
        s.r_s = rise_score(rate);
        s.v_s = value_score(value, m_cap);
        s.t_s = s.r_s + s.v_s;
        s.zone = (f.has_zone && !(f.bad & FeedStock::BAD_ZONE)) ? f.zone : std::string("비매매 영역");
        s.zone_color = zone_color(s.zone);
        s.size_class = m_cap >= 100000 ? "대형" : "중소형";
        e.bucket = live_bucket(s.r_s, s.v_s);
        e.rate = rate;
        list.push_back(std::move(e));
    }
    // Sort small keys, then move each stock once into its place.
    std::vector<std::pair<std::pair<int, double>, size_t>> keys;
    keys.reserve(list.size());
    // The rate is negated so that an ascending sort puts higher rates first: in bucket 1, rates 12
    // and 7.5 become -12 and -7.5. The sort is stable, so equal keys stay in the order received.
    for (size_t i = 0; i < list.size(); ++i) keys.push_back({{list[i].bucket, -list[i].rate}, i});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    u.ordered.reserve(list.size());
    for (const auto& k : keys) u.ordered.push_back(std::move(list[k.second].s));

    for (const LiveStock& s : u.ordered) {
        if (s.zone == MAIN_ZONE || s.zone == TRADE_ZONE) u.top.push_back(s);
        if (s.zone == MAIN_ZONE) u.major_codes.insert(s.code);
    }

    if (alerts_on) {
        if (prev_codes.empty() && !u.major_codes.empty()) {
            LiveAlert a{{}, "first"};
            for (const LiveStock& s : u.ordered)
                if (u.major_codes.count(s.code)) a.names.push_back(s.name);
            u.alerts.push_back(std::move(a));
        } else {
            // With codes A and B before and B and C now, C enters and A leaves. A stock still
            // listed but moved to another zone has left too.
            LiveAlert enter{{}, "enter"}, leave{{}, "leave"};
            for (const LiveStock& s : u.ordered)
                if (s.zone == MAIN_ZONE && u.major_codes.count(s.code) && !prev_codes.count(s.code))
                    enter.names.push_back(s.name);
            // Names of stocks that left come from the previous list, as the new one may no longer
            // hold them.
            for (const LiveStock& s : prev_list)
                if (prev_codes.count(s.code) && !u.major_codes.count(s.code)) leave.names.push_back(s.name);
            bool any_new = false, any_left = false;
            for (const std::string& c : u.major_codes) any_new = any_new || !prev_codes.count(c);
            for (const std::string& c : prev_codes) any_left = any_left || !u.major_codes.count(c);
            if (any_new) u.alerts.push_back(std::move(enter));
            if (any_left) u.alerts.push_back(std::move(leave));
        }
    }
    // Filled even with alerts off, like major_codes, so alerts switched on later compare against
    // the latest list.
    for (const LiveStock& s : u.ordered)
        if (u.major_codes.count(s.code)) u.major_list.push_back(s);

    // With fewer than 15 stocks all are shown, and an empty list gives "[]".
    const size_t shown = std::min<size_t>(15, u.ordered.size());
    u.rows_json.reserve(shown * 200 + 2);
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

}  // namespace pelamir
