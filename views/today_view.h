// The today tab's payload: the day's watch list from the two newest save days
// of the pick store, in three sections, with its summary line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/pick_store.h"

namespace pelamir {

// The script the tab gets when the store holds no save day.
extern const char* const TODAY_EMPTY_SCRIPT;

// Section labels, in the order the sections are sent.
extern const char* const TODAY_RISE_LABEL;      // "상승 기대"
extern const char* const TODAY_DAY2_LABEL;      // "2일차 고가 매도 (2일전 종목)"
extern const char* const TODAY_CLOSEBET_LABEL;  // "종가베팅 결과체크"

// One entry of the list: a section's header, a separator, or a pick.
struct TodayEntry {
    enum class Kind { Section, Sep, Row };
    Kind kind = Kind::Row;
    std::string label;  // Section only
    // Row only: store texts, 등락률 without "%".
    std::string strategy, name, close, rate, pts, zone, size;
    bool check = false;  // a close-bet check row: it also carries the three below
    std::string code, a107, a103;
};

struct TodayPayload {
    std::vector<TodayEntry> rows;
    std::string summary;
};

// The payload of the store's rows (store order); none when no row has a save day.
std::optional<TodayPayload> build_today_payload(const std::vector<PickRow>& rows);

// The payload as JSON ({"rows": [...], "summary": ...}, members in the order
// above, non-ASCII kept, U+2028/U+2029 escaped for page script).
std::string today_payload_json(const TodayPayload& payload);

// "updateToday(JSON.stringify(" + JSON + "))", or TODAY_EMPTY_SCRIPT for none.
std::string today_script(const std::optional<TodayPayload>& payload);

}  // namespace pelamir
