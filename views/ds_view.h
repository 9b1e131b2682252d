// The strong-stock tab's payload: today's rows of the strong-stock store, one
// session at a time, with the session bar's state and a summary line; and
// the store kept to today's rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/ds_store.h"

namespace pelamir {

// The script the tab gets when the store holds no row of today.
extern const char* const DS_EMPTY_SCRIPT;
// The session buttons, in order.
extern const std::vector<std::string> DS_SESSION_LIST;

// One strong stock as the tab shows it: store texts, 등락률 without "%".
struct DsViewRow {
    std::string name, price, rate, mcap, vol, rs, vs, pts, zone;
};

struct DsPayload {
    std::string dateLabel;
    std::vector<std::string> sessions;   // always DS_SESSION_LIST
    std::vector<std::string> available;  // today's session names, in order of first appearance
    std::string activeSession;
    std::vector<DsViewRow> rows;
    std::string summary;
};

struct DsView {
    // Rows of another day (or of none) were read: the store is to be
    // rewritten with `today_rows` alone.
    bool prune = false;
    std::vector<DsRow> today_rows;
    // None when no row is of today; the shown session then stays as it was.
    std::optional<DsPayload> payload;
    std::string session;  // the shown session after the fallback
};

// The view of the store's rows (store order) on `today` ("YYYY-MM-DD") with
// `session` chosen; a chosen session without rows today falls back to the
// first one that has some.
DsView build_ds_view(const std::vector<DsRow>& rows, const std::string& today, const std::string& session);

// The payload as JSON, members in the order above, non-ASCII kept,
// U+2028/U+2029 escaped for page script.
std::string ds_payload_json(const DsPayload& payload);

// "updateDs(JSON.stringify(" + JSON + "))", or DS_EMPTY_SCRIPT for none.
std::string ds_script(const std::optional<DsPayload>& payload);

}  // namespace pelamir
