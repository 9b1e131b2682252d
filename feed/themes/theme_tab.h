// The theme tab's payloads and page calls: the market-index bar over the
// cards, the theme cards and their live rate cells.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/json.h"

namespace pelamir {

// The bar's record: {"kospi", "kosdaq", "usd", "zone"} in this order. Each
// index is the map's member of that name, or {"price": 0, "chg": 0, "rate": 0};
// the zone is the newest zone counts, or {"major": 0, "trade": 0} while none
// came.
Json topbar_payload(const Json& index, const std::optional<Json>& zone);

// The page calls, every value written as JSON with non-ASCII kept and
// U+2028/U+2029 escaped.
// updateTopbar(JSON.stringify(payload))
std::string topbar_script(const Json& payload);
// updateTopbarZone(counts)
std::string topbar_zone_script(const Json& counts);
// updateTheme(JSON.stringify(cards))
std::string theme_script(const Json& cards);
// updateThemeRateBatch([update, ...])
std::string theme_rate_batch_script(const std::vector<Json>& updates);

// A ranking worth drawing: a list with at least one theme. Anything else
// leaves the cards as they are.
bool theme_ranking_drawable(const Json& cards);

}  // namespace pelamir
