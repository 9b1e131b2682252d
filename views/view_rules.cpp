/*
 * Stateless helpers over row and score text: days are gathered in one pass and then sorted, and
 * unusable scores become 0 instead of an error.
 */
#include "views/view_rules.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "store/scoring.h"

namespace pelamir {

std::vector<std::string> save_days(const std::vector<PickRow>& rows) {
    std::vector<std::string> days;
    std::unordered_set<std::string> seen;
    for (const PickRow& r : rows) {
        const std::string& d = r.get("저장일", pick_col::SAVE_DAY);
        // insert's second is true just for a text not seen before.
        if (!d.empty() && seen.insert(d).second) days.push_back(d);
    }
    // Text order equals date order only with zero-padded parts: month "9" would sort above "10".
    std::sort(days.begin(), days.end(), [](const std::string& a, const std::string& b) { return a > b; });
    return days;
}

double read_score(std::string_view text) {
    // parse_rate would also take "6%"; a score has no percent sign.
    if (text.find('%') != std::string_view::npos) return 0.0;
    const std::optional<double> v = parse_rate(text);
    // NaN compares false even with itself, which would upset ordering by score.
    return v && std::isfinite(*v) ? *v : 0.0;
}

std::string without_percent_signs(std::string_view text) {
    std::string t;
    t.reserve(text.size());
    for (char c : text)
        if (c != '%') t += c;
    return t;
}

}  // namespace pelamir
