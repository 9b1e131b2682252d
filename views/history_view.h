// The daily history tab's payload: the picks of one save day, ordered by zone
// and score, with the day's counts and the list of all save days.
#pragma once

#include <string>
#include <vector>

#include "store/pick_store.h"

namespace pelamir {

// The script the tab gets when the store holds no save day.
extern const char* const HISTORY_EMPTY_SCRIPT;

// One pick of the day: store texts, 등락률 without "%".
struct HistoryRow {
    std::string name, close, rate, vol, pts, zone, size, r1, r2, fw;
};

struct HistoryPayload {
    std::string dateLabel;
    std::vector<HistoryRow> rows;
    std::string summary;
    std::vector<std::string> allDates;
    std::string curDate;
};

// A position brought into the range of `count` days (count > 0): one past the
// oldest day is the newest (0), one before the newest is the oldest.
int history_position(int idx, int count);

// The payload for `day` of `days` (newest first, from save_days) over the
// store's rows in store order.
HistoryPayload build_history_payload(const std::vector<PickRow>& rows, const std::vector<std::string>& days,
                                     const std::string& day);

// The day's count line: "총 3개  |  주력 2개  |  매매 1개", then the wins and
// losses with the win rate when any pick is decided, then the pending count.
std::string history_summary(const std::vector<const PickRow*>& picks);

// Picks in display order: 주력 zones, then 매매, then the rest, each by
// falling 총점; equal keys keep their order.
std::vector<const PickRow*> history_order(const std::vector<const PickRow*>& picks);

// The payload as JSON (members in the order above, non-ASCII kept,
// U+2028/U+2029 escaped for page script).
std::string history_payload_json(const HistoryPayload& payload);

// "updateHistory(JSON.stringify(" + JSON + "))".
std::string history_script(const HistoryPayload& payload);

}  // namespace pelamir
