// Live stocks written as JSON text for the page and the timeline, straight
// into a string (the live list is written on every feed message).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/live/live_stock.h"

namespace pelamir {

// A number as it arrived: integer digits, or the decimal's number text.
void append_feed_number(std::string& out, const FeedNumber& n);
// A JSON string literal with non-ASCII characters kept; U+2028/U+2029 escaped
// so the text is safe inside page script.
void append_json_text(std::string& out, std::string_view text);

// {"name", "code", "price", "rate", "m_cap", "value", "r_s", "v_s", "t_s",
// "zone", "zone_color", "size_class"}: every member, in this order.
void append_live_stock(std::string& out, const LiveStock& s);
// The live tab's row: {"code", "name", "price", "rate", "m_cap", "value",
// "r_s", "v_s", "t_s", "zone"}.
void append_realtime_row(std::string& out, const LiveStock& s);
// The same row from its parts.
void append_realtime_row(std::string& out, std::string_view code, std::string_view name, const FeedNumber& price,
                         const FeedNumber& rate, const FeedNumber& m_cap, const FeedNumber& value, int r_s, int v_s,
                         int t_s, std::string_view zone);

// The day's hourly snapshots of the two trading zones, hours in the order
// they were first captured.
struct Timeline {
    std::vector<std::pair<std::string, std::vector<LiveStock>>> hours;
    void set(const std::string& key, std::vector<LiveStock> stocks);
    const std::vector<LiveStock>* find(const std::string& key) const;
    bool empty() const { return hours.empty(); }
};
// {"10:00": [stock, ...], ...}
std::string timeline_json(const Timeline& t);

}  // namespace pelamir
