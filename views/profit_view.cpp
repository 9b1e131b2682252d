#include "views/profit_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/ceilings.h"
#include "app/json.h"
#include "app/numtext.h"
#include "app/text.h"
#include "app/user_file.h"
#include "store/scoring.h"

namespace pelamir {

namespace {

// A pick's cell by its position in CSV_HEADERS; rows read from the store
// find it there at once.
enum Cell : size_t {
    DAY = 0, NAME = 2, CLOSE = 3, RATE = 4, VALUE = 5, SCORE = 7, ZONE = 8, SIZE = 9, HIGH1 = 12, HIGH2 = 13,
    RET1 = 14, RET2 = 15, MARK1 = 16, FINAL = 18,
};
std::string_view cell(const PickRow& row, Cell c) { return row.get(CSV_HEADERS[c], c); }

bool is_mark(std::string_view s) { return s == MARK_WIN || s == MARK_LOSS; }

// "+2.35%", "-1.2%", "+3.0%". A negative zero keeps its minus: "+-0.0%" would
// be no figure at all.
std::string signed_percent(double x) {
    std::string t = number_text(x);
    return (x >= 0 && !std::signbit(x) ? "+" : "") + t + "%";
}

std::string without_percent(const std::string& s) {
    if (s.find('%') == std::string::npos) return s;
    std::string t;
    t.reserve(s.size());
    for (char c : s)
        if (c != '%') t += c;
    return t;
}

// A JSON string, non-ASCII kept, U+2028/U+2029 escaped; the same text the
// shared writer gives in its kept, script-safe form.
void quote_into(std::string& out, const std::string& s) {
    out += '"';
    const char* p = s.data();
    const size_t n = s.size();
    size_t run = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        const char* esc = nullptr;
        char buf[8];
        switch (c) {
            case '"': esc = "\\\""; break;
            case '\\': esc = "\\\\"; break;
            case '\n': esc = "\\n"; break;
            case '\r': esc = "\\r"; break;
            case '\t': esc = "\\t"; break;
            case '\b': esc = "\\b"; break;
            case '\f': esc = "\\f"; break;
            default:
                if (c < 0x20) {
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    esc = buf;
                } else if (c == 0xE2 && i + 2 < n && static_cast<unsigned char>(p[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(p[i + 2]) == 0xA8 ||
                            static_cast<unsigned char>(p[i + 2]) == 0xA9)) {
                    esc = static_cast<unsigned char>(p[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                }
        }
        if (!esc) continue;
        out.append(p + run, i - run);
        out += esc;
        if (c == 0xE2) i += 2;
        run = i + 1;
    }
    out.append(p + run, n - run);
    out += '"';
}

void member(std::string& out, const char* key, const std::string& value, bool first = false) {
    if (!first) out += ", ";
    out += '"';
    out += key;
    out += "\": ";
    quote_into(out, value);
}

}  // namespace

std::vector<size_t> newest_first(const std::vector<PickRow>& rows) {
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The empty save day sorts below every other text, so it ends up last.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return cell(rows[a], DAY) > cell(rows[b], DAY); });
    return order;
}

ProfitCards profit_cards(const std::vector<PickRow>& rows, const std::vector<size_t>& order) {
    ProfitCards c;
    c.total_sub = "종목";

    int64_t judged = 0, wins = 0;
    for (size_t i : order) {
        const std::string_view fw = cell(rows[i], FINAL);
        if (!is_mark(fw)) continue;
        ++judged;
        if (fw == MARK_WIN) ++wins;
    }
    if (judged > 0) {
        const double pct = static_cast<double>(wins) / static_cast<double>(judged) * 100.0;
        c.winrate = number_text(static_cast<int64_t>(std::nearbyint(pct))) + "%";
        c.winrate_sub = number_text(wins) + "승 " + number_text(judged - wins) + "패";
    } else {
        c.winrate = "-";
    }

    int64_t done = 0;
    double sum = 0.0, best = 0.0;
    size_t readable = 0;
    std::vector<std::pair<size_t, double>> returns;  // (row, day-1 return) of done picks
    for (size_t i : order) {
        const PickRow& row = rows[i];
        if (cell(row, HIGH2).empty()) continue;
        ++done;
        std::optional<double> r = parse_rate(cell(row, RET1));
        if (!r) continue;
        returns.emplace_back(i, *r);
        sum += *r;
        // Keeps the first of equal values (and a leading NaN, which nothing beats).
        if (readable == 0 || *r > best) best = *r;
        ++readable;
    }
    c.total = number_text(done);
    if (readable == 0) {
        c.avg_ret = c.best_ret = "-";
        return c;
    }
    c.avg_ret = signed_percent(round_to(sum / static_cast<double>(readable), 2));
    c.best_ret = signed_percent(best);
    for (const auto& [i, r] : returns) {
        if (r == best) {
            c.best_name = std::string(cell(rows[i], NAME));
            break;
        }
    }
    return c;
}

ProfitPayload build_profit_payload(const std::vector<PickRow>& rows) {
    const std::vector<size_t> order = newest_first(rows);
    ProfitPayload p;
    p.cards = profit_cards(rows, order);
    p.rows.reserve(order.size());
    for (size_t i : order) {
        const PickRow& r = rows[i];
        auto t = [&](Cell c) { return std::string(cell(r, c)); };
        p.rows.push_back(ProfitRow{t(DAY), t(NAME), t(CLOSE), without_percent(t(RATE)), t(VALUE), t(SCORE), t(ZONE),
                                   t(SIZE), t(HIGH1), t(RET1), t(MARK1), t(HIGH2), t(RET2), t(FINAL)});
    }
    return p;
}

namespace {

void payload_into(std::string& out, const ProfitPayload& p) {
    size_t estimate = out.size() + 256;
    for (const ProfitRow& r : p.rows)
        estimate += 200 + r.date.size() + r.name.size() + r.close.size() + r.rate.size() + r.vol.size() +
                    r.pts.size() + r.zone.size() + r.size.size() + r.h1.size() + r.r1.size() + r.w1.size() +
                    r.h2.size() + r.r2.size() + r.fw.size();
    out.reserve(estimate);

    const ProfitCards& c = p.cards;
    out += "{\"cards\": {";
    member(out, "total", c.total, true);
    member(out, "total_sub", c.total_sub);
    member(out, "winrate", c.winrate);
    member(out, "winrate_sub", c.winrate_sub);
    member(out, "avg_ret", c.avg_ret);
    member(out, "best_ret", c.best_ret);
    member(out, "best_name", c.best_name);
    out += "}, \"rows\": [";
    bool first = true;
    for (const ProfitRow& r : p.rows) {
        if (!first) out += ", ";
        first = false;
        out += '{';
        member(out, "date", r.date, true);
        member(out, "name", r.name);
        member(out, "close", r.close);
        member(out, "rate", r.rate);
        member(out, "vol", r.vol);
        member(out, "pts", r.pts);
        member(out, "zone", r.zone);
        member(out, "size", r.size);
        member(out, "h1", r.h1);
        member(out, "r1", r.r1);
        member(out, "w1", r.w1);
        member(out, "h2", r.h2);
        member(out, "r2", r.r2);
        member(out, "fw", r.fw);
        out += '}';
    }
    out += "]}";
}

}  // namespace

std::string profit_payload_json(const ProfitPayload& p) {
    std::string out;
    payload_into(out, p);
    return out;
}

std::string profit_script(const ProfitPayload& p) {
    std::string out = "updateProfit(JSON.stringify(";
    payload_into(out, p);
    out += "))";
    return out;
}

std::optional<std::string> overrides_script(const QString& path) {
    bool exists = false;
    QByteArray bytes;
    std::string ignored;
    if (!read_user_text(path, &exists, &bytes, &ignored)) return std::nullopt;
    std::string text = trim(bytes.toStdString());
    if (text.empty()) text = "{}";
    Json map;
    if (!json_parse(text, &map) || !map.is_object() || !within_file_ceiling(map, kMaxPickRows, path)) return std::nullopt;
    JsonWriteOptions o;
    o.script_safe = true;
    return "window._myOverrides = " + json_dump(map, o) + ";";
}

}  // namespace pelamir
