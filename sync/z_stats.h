// The Z statistics from the data server, as the page script that sets them.
#pragma once

#include <optional>
#include <string>

#include "app/json.h"

namespace pelamir {

// "window._zStats=" + the reply's `stats` as JSON (every non-ASCII character
// escaped, members in reply order, numbers as written) + ";"; nothing when
// `status` is not exactly "ok" or `stats` is not a non-empty object.
std::optional<std::string> z_stats_script(const Json& reply);

// Run after the statistics are set: redraws the Z tab when it is on screen.
extern const char* const Z_STATS_REDRAW;

// Run when a request for the statistics starts, and when one brings none:
// the Z tab shows that they could not be loaded until the next request.
extern const char* const Z_STATS_LOADING;
extern const char* const Z_STATS_FAILED;

}  // namespace pelamir
