/*
 * Builds the top bar's record and the JavaScript calls that carry it, the zone counts, the cards
 * and the rate updates to the page. Arguments are written by json_dump_page, and each result
 * depends on the arguments alone. Running the text is left to the caller.
 */
#include "feed/themes/theme_tab.h"

namespace pelamir {

namespace {

Json zero_quote() {
    Json q = Json::object();
    q["price"] = 0;
    q["chg"] = 0;
    q["rate"] = 0;
    return q;
}

}  // namespace

Json topbar_payload(const Json& index, const std::optional<Json>& zone) {
    Json out = Json::object();
    for (const char* k : {"kospi", "kosdaq", "usd"}) {
        auto it = index.is_object() ? index.find(k) : index.end();
        // A member that exists is copied as it stands, even when it is null; an index with only
        // "usd" gives zero quotes for the other two.
        out[k] = it != index.end() ? *it : zero_quote();
    }
    if (zone) {
        out["zone"] = *zone;
    } else {
        Json z = Json::object();
        z["major"] = 0;
        z["trade"] = 0;
        out["zone"] = std::move(z);
    }
    return out;
}

std::string topbar_script(const Json& payload) { return "updateTopbar(JSON.stringify(" + json_dump_page(payload) + "))"; }

std::string topbar_zone_script(const Json& counts) { return "updateTopbarZone(" + json_dump_page(counts) + ")"; }

std::string theme_script(const Json& cards) { return "updateTheme(JSON.stringify(" + json_dump_page(cards) + "))"; }

// Updates a and b give updateThemeRateBatch([a, b]); an empty vector gives a call with an empty
// list.
std::string theme_rate_batch_script(const std::vector<Json>& updates) {
    std::string out = "updateThemeRateBatch([";
    for (size_t i = 0; i < updates.size(); ++i) {
        if (i) out += ", ";
        out += json_dump_page(updates[i]);
    }
    out += "])";
    return out;
}

bool theme_ranking_drawable(const Json& cards) { return cards.is_array() && !cards.empty(); }

}  // namespace pelamir
