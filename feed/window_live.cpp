// The main window's live list and hourly timeline.
#include <QString>
#include <cstdio>

#include "app/print.h"
#include "shell/dirozivuv.h"

namespace pelamir {

void DiroziVuv::_ws_data_cb() {}  // the live list comes with the feed's data messages

void DiroziVuv::_capture_timeline(int hour) {
    try {
        char key[16];
        std::snprintf(key, sizeof key, "%02d:00", hour);
        std::vector<LiveStock> stocks;
        for (const LiveStock& s : current_top_stocks)
            if (s.zone == "주력 영역" || s.zone == "매매 영역") stocks.push_back(s);
        if (stocks.empty()) return;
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
