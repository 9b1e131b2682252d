/*
 * Picks the strongly rising stocks out of a feed list, scores and orders them, and merges the
 * result into the stored rows of one day and session. Stocks may come from the feed reader or,
 * through the converter at the end, from plain JSON; both arrive as FeedStocks with per-member
 * fault bits. The analysis decides which of those faults matter and throws only for them. Its
 * scored output then feeds the row merge, which works on a list in memory and writes nothing
 * itself.
 */
#include "feed/strong/ds_analysis.h"

#include <algorithm>
#include <limits>

#include "feed/live/live_json.h"
#include "feed/live/live_list.h"

namespace pelamir {

namespace {

const std::string MAIN = "주력";
const std::string WATCH = "관찰";

// Column positions in the stored rows; the cells built in ds_store_with_session follow the same
// order.
enum Col : size_t {
    DAY = 0, SESSION, TIME, CODE, NAME, PRICE, RATE, VALUE, M_CAP, R_S, V_S, T_S, ZONE, SIZE,
};

std::string number_cell(const FeedNumber& n) {
    std::string s;
    append_feed_number(s, n);
    return s;
}

}  // namespace

const char* ds_size_class(double m_cap) {
    if (m_cap >= 30000) return "대형";
    if (m_cap >= 5000) return "중형";
    return "중소형";
}

int ds_rate_score(double rate) { return rate >= 10.0 ? 3 : rate >= 5.0 ? 2 : 1; }

// The bar depends on the size class: a value of 1000 scores 3 for 중소형 but only 1 for the two
// larger classes, which need 3000 for a 2 and 10000 for a 3.
int ds_value_score(const std::string& size_class, double value) {
    if (size_class == "중소형") return value >= 1000 ? 3 : value >= 500 ? 2 : 1;
    return value >= 10000 ? 3 : value >= 3000 ? 2 : 1;
}

// The rate must have the full score, and a high value cannot make up for it. A 중형 stock with rate
// 12 and value 3000 scores 3 and 2 and is 주력; with rate 9 it is 관찰 at any value.
const char* ds_zone(int r_s, int v_s) { return r_s == 3 && v_s >= 2 ? "주력" : "관찰"; }

// One fault that matters ends the whole analysis, including stocks already accepted, so the caller
// gets a full result or none. A faulty zone is let through, because the zone is worked out here
// from the scores.
std::vector<DsScored> analyse_ds_stocks(const FeedStocks& in) {
    if (!in.fault.empty()) throw DsAnalysisError("stocks: " + in.fault);
    std::vector<DsScored> out;
    // The cap counts stocks examined, not stocks kept: dropped ones use up places too, and a fault
    // beyond the cap goes unnoticed.
    const size_t n = std::min(kDsExamined, in.stocks.size());
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const FeedStock& f = in.stocks[i];
        // The name first: a fund or product name is dropped before its
        // numbers are looked at.
        if (f.bad == FeedStock::BAD_ALL || (f.bad & FeedStock::BAD_NAME)) throw DsAnalysisError(std::string(f.fault));
        if (is_forbidden_name(f.name)) continue;
        if (f.bad & (FeedStock::BAD_PRICE | FeedStock::BAD_RATE | FeedStock::BAD_VALUE | FeedStock::BAD_M_CAP))
            throw DsAnalysisError(std::string(f.fault));
        const double rate = f.has_rate ? f.rate.value() : 0.0;
        // A rate of exactly 3.0 is dropped, and so is a missing rate, which reads as 0. Written as
        // a negation, the test would also drop a NaN.
        if (!(rate > 3.0)) continue;
        // Checked this late so that an unreadable code matters only for a stock that would be
        // kept.
        if (f.bad & FeedStock::BAD_CODE) throw DsAnalysisError(std::string(f.fault));
        DsScored s;
        s.code = f.code;
        s.name = f.name;
        s.price = f.has_price ? f.price : FeedNumber::of_integer(0);
        // Needs no fallback, unlike its neighbours: a stock without a rate has already been
        // skipped.
        s.rate = f.rate;
        s.value = f.has_value ? f.value : FeedNumber::of_integer(0);
        s.m_cap = f.has_m_cap ? f.m_cap : FeedNumber::of_integer(0);
        // The size class has to be set first, since the value score below reads it.
        s.size_class = ds_size_class(s.m_cap.value());
        s.r_s = ds_rate_score(rate);
        s.v_s = ds_value_score(s.size_class, s.value.value());
        s.t_s = s.r_s + s.v_s;
        s.zone = ds_zone(s.r_s, s.v_s);
        out.push_back(std::move(s));
    }
    // 주력 stocks come first, then larger values within each zone. The stable sort leaves equal
    // values in feed order.
    std::stable_sort(out.begin(), out.end(), [](const DsScored& a, const DsScored& b) {
        const int za = a.zone == MAIN ? 0 : 1, zb = b.zone == MAIN ? 0 : 1;
        if (za != zb) return za < zb;
        return a.value.value() > b.value.value();
    });
    return out;
}

// Replaces rather than adds: rows of the same day and session go first, so a repeated run leaves
// no doubles. Other rows keep their order and the new ones follow at the end. An empty scored list
// therefore just clears that session.
std::vector<DsRow> ds_store_with_session(std::vector<DsRow> rows, const std::string& day, const std::string& session,
                                         const std::string& time, const std::vector<DsScored>& scored) {
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const DsRow& r) {
                                  return r.get(DS_CSV_HEADERS[DAY], DAY) == day &&
                                         r.get(DS_CSV_HEADERS[SESSION], SESSION) == session;
                              }),
               rows.end());
    rows.reserve(rows.size() + scored.size());
    for (const DsScored& s : scored) {
        DsRow r;
        const std::string cells[] = {
            day, session, time, s.code, s.name, number_cell(s.price), number_cell(s.rate), number_cell(s.value),
            number_cell(s.m_cap), std::to_string(s.r_s), std::to_string(s.v_s), std::to_string(s.t_s), s.zone,
            s.size_class,
        };
        // The loop is bounded by the headers, so cells must have an entry for each of them; a new
        // column needs its cell added above at the same position.
        for (size_t c = 0; c < DS_CSV_HEADERS.size(); ++c) r.set(DS_CSV_HEADERS[c], cells[c], c);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::string ds_done_status(const std::string& session, size_t count) {
    return "당일강세 분석 완료 (" + session + ", " + std::to_string(count) + "개)";
}

// ---- plain JSON lists ---------------------------------------------------------

namespace {

bool json_number(const Json& v, FeedNumber* out) {
    // The library counts unsigned values as integers too, so they are left to the next branch,
    // which can check their range.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        *out = FeedNumber::of_integer(v.get<int64_t>());
        return true;
    }
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        // A value above 9223372036854775807 would turn negative in the cast, so it is refused and
        // the member gets marked as faulty.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        *out = FeedNumber::of_integer(static_cast<int64_t>(u));
        return true;
    }
    if (v.is_number_float()) {
        *out = FeedNumber::of_decimal(v.get<double>());
        return true;
    }
    return false;
}

// The view refers to text held by texts, so a stock must not be used after that store is gone;
// FeedStocks carries both together.
bool json_text(const Json& v, FeedTexts& texts, std::string_view* out) {
    if (!v.is_string()) return false;
    *out = texts.keep(v.get_ref<const std::string&>());
    return true;
}

// Does not throw: faults are recorded in the stock and left for its reader to judge. A missing
// member leaves its flag and bit unset, while a present one of the wrong type, null included, sets
// both.
FeedStock stock_from_json(const Json& e, FeedTexts& store) {
    FeedStock s;
    if (!e.is_object()) {
        s.fault = kNotAnObject;
        s.bad = FeedStock::BAD_ALL;
        return s;
    }
    struct Member {
        const char* key;
        unsigned bit;
        bool* has;
    };
    const Member text_members[] = {
        {"code", FeedStock::BAD_CODE, &s.has_code},
        {"name", FeedStock::BAD_NAME, &s.has_name},
        {"zone", FeedStock::BAD_ZONE, &s.has_zone},
    };
    // Paired by index with text_members, as numbers is with number_members; the orders must match
    // or a value lands in the wrong field.
    std::string_view* texts[] = {&s.code, &s.name, &s.zone};
    const Member number_members[] = {
        {"price", FeedStock::BAD_PRICE, &s.has_price},
        {"rate", FeedStock::BAD_RATE, &s.has_rate},
        {"value", FeedStock::BAD_VALUE, &s.has_value},
        {"m_cap", FeedStock::BAD_M_CAP, &s.has_m_cap},
    };
    FeedNumber* numbers[] = {&s.price, &s.rate, &s.value, &s.m_cap};
    for (size_t i = 0; i < 3; ++i) {
        auto it = e.find(text_members[i].key);
        if (it == e.end()) continue;
        *text_members[i].has = true;
        if (!json_text(*it, store, texts[i])) s.bad |= text_members[i].bit;
    }
    for (size_t i = 0; i < 4; ++i) {
        auto it = e.find(number_members[i].key);
        if (it == e.end()) continue;
        *number_members[i].has = true;
        if (!json_number(*it, numbers[i])) s.bad |= number_members[i].bit;
    }
    // The first faulty member in the feed reader's order.
    if (s.bad) s.fault = feed_stock_fault(s.bad);
    return s;
}

}  // namespace

// A value that is not a list gives an empty result with its fault set, which analyse_ds_stocks
// turns into an exception. Unreadable entries still take a place, so positions match the JSON list
// and count toward the examined cap.
FeedStocks feed_stocks_from_json(const Json& list) {
    FeedStocks out;
    if (!list.is_array()) {
        out.fault = "\"stocks\" is not a list";
        return out;
    }
    out.stocks.reserve(list.size());
    for (const Json& e : list) out.stocks.push_back(stock_from_json(e, out.texts));
    return out;
}

}  // namespace pelamir
