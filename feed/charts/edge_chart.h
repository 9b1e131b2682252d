// The edge chart's request and reply on the data server: the code as the
// server knows it, and the record the page's edge chart draws from.
#pragma once

#include <string>

#include "app/ceilings.h"
#include "app/json.h"

namespace pelamir {

// The code without its market endings: every "_AL" and then every "_NX"
// removed, surrounding white space trimmed.
std::string clean_chart_code(const std::string& code);

// The chart record for a data-server reply object: {candles, prev_h, prev_l,
// prev_c} (a missing or null previous-day figure as 0) when the server found
// a chart with candles, else {candles: []}. Of more than kMaxChartCandles
// candles the first ones are kept (counted into `cuts`, or one WARN line of
// its own).
Json edge_chart_record(const Json& reply, ListCuts* cuts = nullptr);

// The record handed over when the request failed: {candles: []}.
Json edge_chart_empty();

}  // namespace pelamir
