// The statistics tab's list: win counts of the judged picks overall, by zone,
// by size class and by day after the save, as 17 records in a fixed order.
// The page finds the records by their type and label.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/pick_store.h"

namespace pelamir {

// One record of the list: a figure ("header", "sub" or "detail"), a
// separator ("sep") or the section title ("section").
struct StatRecord {
    std::string type;
    std::string label;   // figures and the section title
    int64_t total = 0;   // figures: the picks counted
    int64_t wins = 0;    // figures: those whose result column is "승"
    std::string rate;    // figures: "66.7%", "100.0%", "-" without picks
};

// wins / total × 100 to one decimal (exact ties to the even digit) and "%";
// "-" when total is 0.
std::string stat_rate(int64_t wins, int64_t total);

// The 17 records over the store's rows (store order). Only judged picks
// (최종승패 "승" or "패") count; zones are matched by substring ("주력",
// "매매"), size classes exactly ("중소형", "대형").
std::vector<StatRecord> build_stats_records(const std::vector<PickRow>& rows);

// The list as JSON: figures {"label", "total", "wins", "rate", "type"},
// separators {"type"}, the section {"type", "label"}; ", " and ": "
// separators, non-ASCII kept, U+2028/U+2029 escaped for page script.
std::string stats_json(const std::vector<StatRecord>& records);

// "updateStats(JSON.stringify(" + list JSON + "))".
std::string stats_script(const std::vector<StatRecord>& records);

}  // namespace pelamir
