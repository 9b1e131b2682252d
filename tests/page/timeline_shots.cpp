// Grabs the timeline popup (with hours, with a long hour scrolled half-way,
// and with none) and the history tab's
// heat map (a day's own timeline, and the empty form) to PNG files for a look
// by eye, dark and light.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [timeline]

#include <QApplication>

#include "page/page.h"
#include "tests/page/page_harness.h"

using pagetest::PageHarness;
using pagetest::shoot;

namespace {

// A day with hours 10:00 to 13:00: stocks moving between the two zones, a
// watch-zone entry, a long name and one with markup.
const char* kDay = u8R"({
  "10:00": [{"name": "에코프로비엠", "zone": "주력 영역", "rate": 8.12, "value": 6120.4, "t_s": 6},
            {"name": "한미반도체", "zone": "매매 영역", "rate": 5.5, "value": 3900, "t_s": 5},
            {"name": "HLB", "zone": "매매 영역", "rate": 4.05, "value": 2101.7, "t_s": 4}],
  "11:00": [{"name": "에코프로비엠", "zone": "주력 영역", "rate": 10.3, "value": 8233.1, "t_s": 6},
            {"name": "HLB", "zone": "주력 영역", "rate": 7.74, "value": 4410, "t_s": 6},
            {"name": "신한 인버스 2X 천연가스 선물 ETN", "zone": "매매 영역", "rate": 0, "value": 0, "t_s": 4},
            {"name": "<b>태그</b>", "zone": "관찰 영역", "rate": -1.5, "t_s": 3}],
  "12:00": [],
  "13:00": [{"name": "HLB", "zone": "주력 영역", "rate": 12.01, "value": 9120.6, "t_s": 6},
            {"name": "한미반도체", "zone": "매매 영역", "rate": 6.2, "value": 5112, "t_s": 5},
            {"name": "알테오젠", "zone": "매매 영역", "rate": 3.3, "value": 1980.2, "t_s": 4}]
})";

// An hour of 400 stocks, drawn a window at a time.
QString long_day() {
    QStringList entries;
    for (int i = 0; i < 400; ++i)
        entries << QStringLiteral("{\"name\": \"종목%1\", \"zone\": \"%2\", \"rate\": %3, \"value\": %4, \"t_s\": %5}")
                       .arg(i)
                       .arg(i % 3 ? QString::fromUtf8("매매 영역") : QString::fromUtf8("주력 영역"))
                       .arg(i % 30 * 0.5)
                       .arg(500 + i * 7)
                       .arg(2 + i % 5);
    return "{\"14:00\": [" + entries.join(", ") + "]}";
}

}  // namespace

static bool scene_timeline(PageHarness& h, const QString& out) {
    bool ok = true;
    const QString day = QString::fromUtf8(kDay);
    for (bool dark : {true, false}) {
        const QString look = dark ? "dark" : "light";
        h.js(QStringLiteral("setTheme(%1,true)").arg(dark ? "true" : "false"));
        h.js("document.querySelector('[data-t=\"실시간\"]').click()");
        h.js("updateTimeline(" + day + ");openTimelinePopup()");
        ok = shoot(h, out + "/timeline-popup-" + look + ".png") && ok;
        h.js("document.querySelector('[data-hour=\"11:00\"]').click()");
        ok = shoot(h, out + "/timeline-popup-11-" + look + ".png") && ok;
        h.js("updateTimeline(" + long_day() + ");openTimelinePopup()");
        h.js("var sc=document.querySelector('.tl-scroll');sc.scrollTop=tlBody.offsetHeight/2");
        ok = shoot(h, out + "/timeline-popup-long-" + look + ".png") && ok;
        h.js("updateTimeline({});openTimelinePopup()");
        ok = shoot(h, out + "/timeline-popup-empty-" + look + ".png") && ok;
        h.js("closeTimelinePopup()");
        h.js("document.querySelector('[data-t=\"일별 히스토리\"]').click()");
        h.js("updateHistory(JSON.stringify({dateLabel:'2025-06-03',rows:[],summary:'',"
             "allDates:['2025-06-04','2025-06-03'],curDate:'2025-06-03'}))");
        ok = shoot(h, out + "/timeline-history-empty-" + look + ".png") && ok;
        h.js("_hiRenderHeatmapFromData(" + day + ",'2025-06-03')");
        ok = shoot(h, out + "/timeline-history-" + look + ".png") && ok;
    }
    return ok;
}

static const pagetest::ShotScene registered("timeline", scene_timeline);

