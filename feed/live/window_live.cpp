// The main window's live list and hourly timeline.
#include <QString>
#include <QTimer>
#include <cstdio>

#include "app/ceilings.h"
#include "app/guard.h"
#include "app/json.h"
#include "app/print.h"
#include "feed/live/live_list.h"
#include "shell/dirozivuv.h"

namespace pelamir {

void DiroziVuv::_ws_data_cb() {
    if (!_ws_display) return;
    _process_ws_data(_ws_data_buf.get_or(nullptr));  // none yet: an empty list
}

// One live list: everything is worked out first, so a list that cannot be
// read changes nothing; then the window's state, the alerts and the page.
// What the window keeps is swapped with the results, so the next list is
// written into the room the last but one left.
void DiroziVuv::_process_ws_data(const FeedStocksPtr& stocks) {
    LiveUpdate& u = _live_update;
    select_live(stocks, prev_major_codes, prev_major_list, alert_cb_state, u);
    std::swap(current_top_stocks, u.top);
    for (const LiveAlert& a : u.alerts) {
        QStringList names;
        for (const std::string& n : a.names) names << QString::fromStdString(n);
        show_alert(names, QString::fromStdString(a.mode));
    }
    std::swap(prev_major_codes, u.major_codes);
    std::swap(prev_major_list, u.major_list);
    _draw_live(QStringLiteral("updateRealtime(JSON.stringify(") + QString::fromStdString(u.rows_json) + QStringLiteral("))"),
               QStringLiteral("updateStatus(") + QString::fromStdString(json_quote(u.status)) + QStringLiteral(")"));
}

// A fast feed must not queue lists in the page faster than it draws them:
// while one update is in the page the newest list waits, and goes when the
// page is done (older waiting lists are never drawn).
void DiroziVuv::_draw_live(QString rows_script, QString status_script) {
    if (_rt_in_flight) {
        _rt_next.emplace(std::move(rows_script), std::move(status_script));
        return;
    }
    _rt_in_flight = true;
    const unsigned seq = ++_rt_seq;
    run_js(rows_script);
    run_js(status_script);
    if (!_rt_guard) {
        _rt_guard = new QTimer(this);
        _rt_guard->setSingleShot(true);
        connect(_rt_guard, &QTimer::timeout, this,
                [this] { guarded("DiroziVuv::_live_drawn", [&] { _live_drawn(_rt_seq); }); });
    }
    _rt_guard->start(_rt_guard_ms);
    _page_ack([this, seq] { _live_drawn(seq); });
}

void DiroziVuv::_live_drawn(unsigned seq) {
    // A late answer for an update the guard gave up on is not this one's.
    if (!_rt_in_flight || seq != _rt_seq) return;
    _rt_in_flight = false;
    if (_rt_guard) _rt_guard->stop();
    if (!_rt_next) return;
    auto next = std::move(*_rt_next);
    _rt_next.reset();
    _draw_live(std::move(next.first), std::move(next.second));
}

void DiroziVuv::_capture_timeline(int hour) {
    try {
        char key[16];
        std::snprintf(key, sizeof key, "%02d:00", hour);
        std::vector<LiveStock> stocks;
        for (LiveStock& s : current_top_stocks.stocks())
            if (s.zone == "주력 영역" || s.zone == "매매 영역") stocks.push_back(std::move(s));
        if (stocks.empty()) return;
        ListCuts("시간대 캡쳐 " + std::string(key)).vector(stocks, kMaxZoneStocks, std::string(key) + " 목록");
        const size_t n = stocks.size();
        std::string json;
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
