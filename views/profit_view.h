// The profit tab's payload: every saved pick, newest save day first, under
// summary figures of the whole store, and the script that hands the user's
// override map to the page afterwards.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "store/pick_store.h"

namespace pelamir {

// Summary figures of the whole store, all texts. A pick is judged when its
// 최종승패 is "승" or "패" and done when its 2일차고가 is not empty.
struct ProfitCards {
    std::string total;        // done picks
    std::string total_sub;    // "종목"
    std::string winrate;      // wins / judged, whole percent, halves to even; "-"
    std::string winrate_sub;  // "5승 3패"; "" without judged picks
    std::string avg_ret;      // mean day-1 return of the done picks, 2 decimals; "-"
    std::string best_ret;     // largest day-1 return of the done picks; "-"
    std::string best_name;    // the first done pick with that return; ""
};

// One pick as the tab shows it: store texts, 등락률 without "%".
struct ProfitRow {
    std::string date, name, close, rate, vol, pts, zone, size, h1, r1, w1, h2, r2, fw;
};

struct ProfitPayload {
    ProfitCards cards;
    std::vector<ProfitRow> rows;  // newest save day first
};

// Positions of `rows` ordered by save day, newest first; rows of one day keep
// their store order and rows without a save day come last.
std::vector<size_t> newest_first(const std::vector<PickRow>& rows);

// The cards over `rows` visited in `order` (from newest_first).
ProfitCards profit_cards(const std::vector<PickRow>& rows, const std::vector<size_t>& order);

// The whole payload of the store's rows, given in store order.
ProfitPayload build_profit_payload(const std::vector<PickRow>& rows);

// The payload as JSON: {"cards": {...}, "rows": [{...}, ...]}, members in the
// order of the records above, ", " and ": " separators, non-ASCII characters
// kept and U+2028/U+2029 escaped so the text can go into page script.
std::string profit_payload_json(const ProfitPayload& payload);

// "updateProfit(JSON.stringify(" + payload JSON + "))".
std::string profit_script(const ProfitPayload& payload);

// The script that sets window._myOverrides from the override file at `path`:
// an empty map when the file does not exist or holds only white space,
// otherwise its JSON object. Nothing (no script) when the file cannot be
// read, is not UTF-8 or does not hold a JSON object.
std::optional<std::string> overrides_script(const QString& path);

}  // namespace pelamir
