// The start-up cleanup of the pick store and the saving of the current top
// stocks as today's picks.
#pragma once

#include <QDate>
#include <vector>

#include "feed/live/live_stock.h"
#include "store/pick_store.h"

namespace pelamir {

// Clears the day-2 high, return and result of every pick whose save day lies
// exactly one business day before `today` and that already has a day-2 high:
// its second business day has not come yet. Returns whether any row changed.
bool clear_early_day2(std::vector<PickRow>& rows, const QDate& today);

// Runs clear_early_day2 over the pick store; saves and prints
// "잘못된 데이터 정리 완료" only when something changed and the save went
// through. Never throws: any error is printed as "데이터 정리 오류: " with its
// reason. Called once while the main window is being built.
void cleanup_wrong_data(const QDate& today);
void cleanup_wrong_data();  // today from the local clock

// A new pick of `today` from a live-list entry: the entry's figures as number
// texts (integers as digits, decimals always with a point), the high, return
// and result columns empty.
PickRow pick_row_from_live(const LiveStock& stock, const QDate& today);

// Appends a pick of `today` for every entry whose code has no row of today yet
// (the codes saved today are taken once, before the loop). Returns how many
// rows it appended.
int append_top_stocks(std::vector<PickRow>& rows, const std::vector<LiveStock>& stocks, const QDate& today);

struct StocksSaved {
    int added = 0;       // picks appended to the list that was saved
    bool written = false;  // whether the store was written; when false the
                           // reason has been printed and nothing was stored
};

// Loads the pick store, appends today's new picks from `stocks` and saves the
// whole store (always, also when nothing was added). Load errors (CsvError)
// reach the caller before anything is written. A caller shows its success
// text only when `written` is true.
[[nodiscard]] StocksSaved save_stocks_to_csv(const std::vector<LiveStock>& stocks, const QDate& today);
[[nodiscard]] StocksSaved save_stocks_to_csv(const std::vector<LiveStock>& stocks);  // local clock

}  // namespace pelamir
