// The main window's intake of the feed server's saved picks.
#include <QTimer>

#include "app/guard.h"
#include "app/print.h"
#include "feed/picks/pick_intake.h"
#include "shell/dirozivuv.h"

namespace pelamir {

// Profit, statistics and today are redrawn a moment after the store changed.
void DiroziVuv::_schedule_pick_views() {
    _later(300, "DiroziVuv::refresh_profit_table", &DiroziVuv::refresh_profit_table);
    _later(400, "DiroziVuv::refresh_stats_table", &DiroziVuv::refresh_stats_table);
    _later(500, "DiroziVuv::refresh_today_tab", &DiroziVuv::refresh_today_tab);
}

void DiroziVuv::_ws_today_cb() {
    const Json msg = _ws_today_buf.get_or(Json::object());
    if (!msg.is_object()) return;
    const std::string date = json_member_text(msg, "date");
    auto it = msg.find("stocks");
    const Json stocks = it == msg.end() ? Json::array() : *it;
    if (date.empty() || !json_truthy(stocks)) return;
    try {
        std::vector<PickRow> rows = load_csv();
        const int added = intake_today(date, stocks, rows);
        if (added == 0) {
            print_line("오늘 종목 - 새로 추가할 데이터 없음");
            return;
        }
        // A store that could not be written has printed why; no success is shown.
        if (!save_csv(rows)) return;
        const std::string text = "오늘 종목 " + std::to_string(added) + "개 자동 수신 완료";
        _status(text);
        _schedule_pick_views();
        print_line("오늘 종목 " + std::to_string(added) + "개 저장 완료");
    } catch (const std::exception& e) {
        print_line(std::string("오늘 종목 저장 오류: ") + e.what());
    }
}

void DiroziVuv::_ws_all_close_cb() {
    const Json msg = _ws_all_close_buf.get_or(Json::object());
    if (!msg.is_object()) return;
    auto it = msg.find("data");
    const Json data = it == msg.end() ? Json::object() : *it;
    if (!json_truthy(data)) return;
    // The listing runs unguarded: a message of the wrong shape goes to the
    // error hook and the store is not touched.
    for (const std::string& line : all_close_listing(data)) print_line(line);
    try {
        std::vector<PickRow> rows = load_csv();
        const AllCloseCounts c = intake_all_close(data, rows);
        if (c.added == 0 && c.updated == 0) {
            print_line("전체 종가 데이터 - 새로 추가할 데이터 없음");
            return;
        }
        if (!save_csv(rows)) return;
        const std::string text = "전체 종목 신규 " + std::to_string(c.added) + "개 / 종가 갱신 " +
                                 std::to_string(c.updated) + "개 완료";
        _status(text);
        _schedule_pick_views();
        print_line("전체 종가 데이터 " + std::to_string(c.added) + "개 저장 완료");
    } catch (const std::exception& e) {
        print_line(std::string("전체 종가 데이터 저장 오류: ") + e.what());
    }
}

}  // namespace pelamir
