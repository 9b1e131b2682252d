// The main window's saves of the current top stocks as today's picks.
#include <vector>

#include "app/json.h"
#include "shell/dirozivuv.h"
#include "store/pick_upkeep.h"

namespace pelamir {

// Run by the clock once at 15:32. Load errors reach the clock, which then
// tries again on its next tick; a failed write has been printed by the store
// and is not reported as done. Never refreshes a tab.
void DiroziVuv::auto_save_stocks() {
    const StocksSaved r = save_stocks_to_csv(current_top_stocks.stocks());
    if (!r.written) return;
    _status("⏰ 15:32 자동 저장 완료 (" + std::to_string(r.added) + "개)");
}

// The profit tab's save button. Rebuilds the visible tab when it shows the
// store's picks (profit, own trades, statistics); a store that could not be
// written says so in the status line.
void DiroziVuv::manual_save_stocks() {
    if (current_top_stocks.empty()) {
        _status("저장할 주력/매매 종목이 없습니다.");
        return;
    }
    const StocksSaved r = save_stocks_to_csv(current_top_stocks.stocks());
    if (!r.written) {
        _status("수동 저장 실패");  // the store has printed and logged why
        return;
    }
    _status("수동 저장 완료 (" + std::to_string(r.added) + "개)");
    if (_web_tab == 2 || _web_tab == 3) refresh_current_tab();
}

}  // namespace pelamir
