/*
 * Turns index quotes, zone counts and theme cards into JavaScript call text for the page.
 * topbar_payload fills a record up with zeros where a quote or the zone counts are absent, and the
 * script functions put values into update calls through page_json. Nothing here keeps state or
 * runs a script, so the caller has to run the returned text.
 */
#include "feed/theme_tab.h"

namespace pelamir {

namespace {

Json zero_quote() {
    Json q = Json::object();
    q["price"] = 0;
    q["chg"] = 0;
    q["rate"] = 0;
    return q;
}

std::string page_json(const Json& v) {
    JsonWriteOptions o;
    o.ascii = false;
    // The text becomes part of JavaScript source instead of going to a JSON reader, so it needs
    // the script-safe form.
    o.script_safe = true;
    return json_dump(v, o);
}

}  // namespace

Json topbar_payload(const Json& index, const std::optional<Json>& zone) {
    Json out = Json::object();
    for (const char* k : {"kospi", "kosdaq", "usd"}) {
        // An index that is not an object takes the end() branch, so null or a list gives three
        // zero quotes.
        auto it = index.is_object() ? index.find(k) : index.end();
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

std::string topbar_script(const Json& payload) { return "updateTopbar(JSON.stringify(" + page_json(payload) + "))"; }

std::string topbar_zone_script(const Json& counts) { return "updateTopbarZone(" + page_json(counts) + ")"; }

std::string theme_script(const Json& cards) { return "updateTheme(JSON.stringify(" + page_json(cards) + "))"; }

std::string theme_rate_batch_script(const std::vector<Json>& updates) {
    std::string out = "updateThemeRateBatch([";
    for (size_t i = 0; i < updates.size(); ++i) {
        if (i) out += ", ";
        out += page_json(updates[i]);
    }
    out += "])";
    return out;
}

bool theme_ranking_drawable(const Json& cards) { return cards.is_array() && !cards.empty(); }

}  // namespace pelamir
