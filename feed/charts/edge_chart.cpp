/*
 * Prepares the code sent to the data server and shapes its reply for the page. A reply that cannot
 * be drawn becomes the same empty record as a failed request, so the page handles one case.
 */
#include "feed/charts/edge_chart.h"

#include "app/text.h"

namespace pelamir {

static void erase_all(std::string& s, const std::string& part) {
    // The search resumes where the erased part stood, so an ending formed across the join stays.
    // An empty `part` would loop forever.
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at)) s.erase(at, part.size());
}

std::string clean_chart_code(const std::string& code) {
    std::string c = code;
    erase_all(c, "_AL");
    erase_all(c, "_NX");
    return trim(c);
}

Json edge_chart_empty() {
    Json r = Json::object();
    r["candles"] = Json::array();
    return r;
}

Json edge_chart_record(const Json& reply, ListCuts* cuts) {
    if (!reply.is_object()) return edge_chart_empty();
    auto found = reply.find("found");
    auto candles = reply.find("candles");
    if (found == reply.end() || !json_truthy(*found) || candles == reply.end() || !candles->is_array() ||
        candles->empty())
        return edge_chart_empty();
    Json r = Json::object();
    // Without the caller's `cuts`, a local one takes the count.
    if (candles->size() > kMaxChartCandles) {
        // Only what is kept is copied.
        ListCuts own("/m/edge_chart");
        (cuts ? *cuts : own).dropped(candles->size() - kMaxChartCandles, kMaxChartCandles, "candles");
        r["candles"] = Json(candles->begin(), candles->begin() + static_cast<std::ptrdiff_t>(kMaxChartCandles));
    } else {
        r["candles"] = *candles;
    }
    for (const char* k : {"prev_h", "prev_l", "prev_c"}) {
        // Only a missing or null figure becomes 0; other values pass unchanged.
        auto it = reply.find(k);
        r[k] = it == reply.end() || it->is_null() ? Json(0) : *it;
    }
    return r;
}

}  // namespace pelamir
