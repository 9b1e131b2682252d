// The main window's high-price path through the broker control.
#include <QDate>

#include "shell/dirozivuv.h"
#include "store/pick_store.h"
#include "store/scoring.h"

namespace pelamir {

void DiroziVuv::auto_fetch_high_prices() { start_high_price_fetch(false); }

void DiroziVuv::manual_fetch_high_prices() { start_high_price_fetch(true); }

// A store that cannot be read ends the start before any status text.
void DiroziVuv::start_high_price_fetch(bool force) {
    high_price_queue = build_high_price_queue(load_csv(), QDate::currentDate(), force);
    if (high_price_queue.empty()) {
        _status("조회할 고가 데이터가 없습니다.");
        return;
    }
    _status("고가 조회 시작 (" + std::to_string(high_price_queue.size()) + "건)");
    fetch_next_high_price();
}

// The head job stays in the queue: with no control on this platform no reply
// comes to take it off, and the next start builds the queue anew.
void DiroziVuv::fetch_next_high_price() {
    if (high_price_queue.empty()) {
        if (recalc_all_win_loss()) _status("고가 조회 완료");
        if (_web_tab == 2 || _web_tab == 3) refresh_current_tab();
        return;
    }
    const HighPriceJob& job = high_price_queue.front();
    _status("고가 조회 중... " + job.name + " (" + std::to_string(job.day) + "일차, " +
            std::to_string(high_price_queue.size()) + "건)");
    request_daily_high(*kiwoom, job);
}

}  // namespace pelamir
