// The main window's live list and hourly timeline.
#include <QString>
#include <cstdio>

#include "app/print.h"
#include "feed/live_list.h"
#include "shell/dirozivuv.h"

namespace pelamir {

void DiroziVuv::_ws_data_cb() {
    if (!_ws_display) return;
    // Static, so the reference passed on below has an object to bind to. No list yet is handled
    // like an empty list, so the page and the status are still updated.
    static const FeedStocks empty;
    const FeedStocksPtr list = _ws_data_buf.get_or(nullptr);
    _process_ws_data(list ? *list : empty);
}

// One live list: everything is worked out first, so a list that cannot be
// read changes nothing; then the window's state, the alerts and the page.
void DiroziVuv::_process_ws_data(const FeedStocks& stocks) {
    // Takes the previous run's codes and list, so those two members must not be replaced before
    // this call.
    LiveUpdate u = select_live(stocks, prev_major_codes, prev_major_list, alert_cb_state);
    current_top_stocks = QVector<LiveStock>(u.top.begin(), u.top.end());
    for (const LiveAlert& a : u.alerts) {
        QStringList names;
        for (const std::string& n : a.names) names << QString::fromStdString(n);
        show_alert(names, QString::fromStdString(a.mode));
    }
    prev_major_codes = std::move(u.major_codes);
    prev_major_list = std::move(u.major_list);
    run_js(QStringLiteral("updateRealtime(JSON.stringify(") + QString::fromStdString(u.rows_json) + QStringLiteral("))"));
    _status(u.status);
}

void DiroziVuv::_capture_timeline(int hour) {
    try {
        char key[16];
        // Two digits keep the keys the same width: hour 9 gives "09:00".
        std::snprintf(key, sizeof key, "%02d:00", hour);
        std::vector<LiveStock> stocks;
        for (const LiveStock& s : current_top_stocks)
            if (s.zone == "주력 영역" || s.zone == "매매 영역") stocks.push_back(s);
        // An hour without a stock in either zone adds no entry and leaves the page's timeline
        // alone.
        if (stocks.empty()) return;
        // Counted here because the vector is moved into the timeline before the log line needs its
        // size.
        const size_t n = stocks.size();
        std::string json;
        // Setting and serialising happen in one update, so the text matches the timeline as this
        // capture left it; the page call waits until the update is over.
        timeline_data.update([&](Timeline& t) {
            t.set(key, std::move(stocks));
            json = timeline_json(t);
        });
        run_js(QStringLiteral("updateTimeline(") + QString::fromStdString(json) + QStringLiteral(")"));
        print_line("[Timeline] " + std::string(key) + " 캡쳐 완료 - " + std::to_string(n) + "개");
    } catch (const std::exception& e) {
        print_line(std::string("[Timeline] 캡쳐 오류: ") + e.what());
    }
}

}  // namespace pelamir
