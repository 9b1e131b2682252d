/*
 * Merges picks sent by the feed server into pick-store rows held in memory. A pick is identified
 * by its save day and code; both intake functions look that key up among the rows and append
 * unknown picks through one shared row builder. Loading and saving are the caller's part, so after
 * an exception midway the vector may be half changed and must not be saved.
 */
#include "feed/picks/pick_intake.h"

#include <map>
#include <set>

namespace pelamir {

std::string server_text(const Json& entry, const char* field, const char* fallback) {
    return json_member_text(entry, field, fallback);
}

PickRow server_pick_row(const std::string& date, const Json& e, bool with_edges) {
    PickRow r;
    // The cells stand in CSV_HEADERS order, and that list may hold at most 19 names. Cells after
    // the twelve given here are empty strings, so a new row starts with those columns blank.
    const std::string cells[19] = {
        date,
        server_text(e, "code", ""),
        server_text(e, "name", ""),
        server_text(e, "close", "0"),
        server_text(e, "rate", "0"),
        server_text(e, "value", "0"),
        server_text(e, "m_cap", "0"),
        server_text(e, "t_s", "0"),
        server_text(e, "zone", ""),
        server_text(e, "size", ""),
        with_edges ? server_text(e, "A107", "") : std::string(),
        with_edges ? server_text(e, "A103", "") : std::string(),
    };
    for (size_t i = 0; i < CSV_HEADERS.size(); ++i) r.set(CSV_HEADERS[i], cells[i]);
    return r;
}

using PickKey = std::pair<std::string, std::string>;

static PickKey row_key(const PickRow& r) { return {r.get("저장일"), r.get("종목코드")}; }

int intake_today(const std::string& date, const Json& stocks, std::vector<PickRow>& rows) {
    if (!stocks.is_array()) throw IntakeError("the picks are not a list");
    std::set<PickKey> known;
    for (const PickRow& r : rows) known.insert(row_key(r));
    int added = 0;
    for (const Json& e : stocks) {
        if (!e.is_object()) throw IntakeError("a pick that is not an object");
        if (known.count({date, server_text(e, "code", "")})) continue;
        rows.push_back(server_pick_row(date, e, true));
        ++added;
    }
    return added;
}

AllCloseCounts intake_all_close(const Json& data, std::vector<PickRow>& rows) {
    // Maps each key to a row position rather than a pointer, because appending can move the rows.
    // If the store holds a key twice, the later row is the one updated.
    std::map<PickKey, size_t> index;
    for (size_t i = 0; i < rows.size(); ++i) index[row_key(rows[i])] = i;
    AllCloseCounts c;
    for (auto d = data.begin(); d != data.end(); ++d) {
        const std::string& date = d.key();
        for (const Json& e : d.value()) {
            if (!e.is_object()) throw IntakeError("a pick that is not an object");
            PickKey key{date, server_text(e, "code", "")};
            auto it = index.find(key);
            if (it != index.end()) {
                // Only these two cells change; whatever else the row has gathered since it was
                // saved stays.
                rows[it->second].set("종가", server_text(e, "close", "0"));
                rows[it->second].set("등락률", server_text(e, "rate", "0"));
                ++c.updated;
            } else {
                rows.push_back(server_pick_row(date, e, false));
                // Lets a repeat of this date and code later in the message update the new row
                // instead of adding another.
                index[key] = rows.size() - 1;
                ++c.added;
            }
        }
    }
    return c;
}

// Doubles as the shape check: it walks the whole message and throws on a wrong shape before the
// caller loads the store.
std::vector<std::string> all_close_listing(const Json& data) {
    if (!data.is_object()) throw IntakeError("the closing data is not an object of dates");
    std::vector<std::string> out;
    const std::string rule(60, '=');
    out.push_back(rule);
    out.push_back("[all_close_data] 서버 수신 종가 확인");
    for (auto d = data.begin(); d != data.end(); ++d) {
        out.push_back("  날짜: " + d.key());
        if (!d.value().is_array()) throw IntakeError("the picks of " + d.key() + " are not a list");
        for (const Json& e : d.value()) {
            if (!e.is_object()) throw IntakeError("a pick that is not an object");
            out.push_back("    [" + server_text(e, "code", "") + "] " + server_text(e, "name", "") +
                          " 종가=" + server_text(e, "close", "0") + " 등락률=" + server_text(e, "rate", "0"));
        }
    }
    out.push_back(rule);
    return out;
}

}  // namespace pelamir
