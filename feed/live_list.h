// The live list: one "data" message's stocks filtered, scored, ordered and
// split into what the window keeps, the alerts it raises and the rows the
// live tab shows.
#pragma once

#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "feed/feed_stock.h"
#include "feed/live_stock.h"

namespace pelamir {

// The 33 words whose presence in a name keeps a stock out of the live list.
extern const std::vector<std::string> forbidden;

// A list the live list cannot read; nothing of the window changes.
class LiveListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LiveAlert {
    std::vector<std::string> names;
    std::string mode;  // "first", "enter" or "leave"
};

struct LiveUpdate {
    std::vector<LiveStock> ordered;  // the whole live list, in order
    std::vector<LiveStock> top;      // the two trading zones, in order
    std::unordered_set<std::string> major_codes;
    std::vector<LiveStock> major_list;
    std::vector<LiveAlert> alerts;   // at most "first", or "enter" then "leave"
    std::string rows_json;           // the first 15 rows, as a JSON array
    std::string status;              // the footer status
};

// Zone colour of a server zone text ("#404040" for any other text).
const char* zone_color(const std::string& zone);
// Sort bucket 0..3 from the two scores.
int live_bucket(int r_s, int v_s);
// True when the name holds a forbidden word (Latin letters compared in upper case).
bool is_forbidden_name(const std::string& name);

// Processes one list against the previous main-zone state. Throws
// LiveListError at the first record it cannot read.
LiveUpdate select_live(const FeedStocks& in, const std::unordered_set<std::string>& prev_major_codes,
                       const std::vector<LiveStock>& prev_major_list, bool alerts_on);

}  // namespace pelamir
