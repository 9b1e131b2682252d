// Grabs the today tab and the daily history tab to PNG files for a look by
// eye, dark and light, with sample picks, the panels open and the calendar up.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [day-views]

#include <QApplication>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "views/history_view.h"
#include "views/today_view.h"
#include "views/view_rules.h"

using pagetest::PageHarness;
using pagetest::shoot;
using pelamir::PickRow;

namespace {

// Builds ten picks over four save days, newest first. The 2025-06-04 rows leave the first-day
// return and the final result empty, while the older rows fill both. One row has no stock code and
// carries markup in its name, so the shots show whether the page prints such a name as text.
std::vector<PickRow> sample() {
    struct S { const char *day, *code, *name, *close, *rate, *vol, *pts, *zone, *size, *r1, *fw; };
    const S rows[] = {
        {"2025-06-04", "247540", "에코프로비엠", "245000", "12.35%", "9800", "6", "주력 영역", "대형", "", ""},
        {"2025-06-04", "042700", "한미반도체", "132500", "7.8%", "15400", "5", "매매 영역", "중소형", "", ""},
        {"2025-06-04", "028300", "HLB", "95600", "15.01%", "8800", "6", "주력 영역", "대형", "", ""},
        {"2025-06-04", "", "<b>태그</b>", "8450", "4.1%", "1200", "5", "비매매 영역", "중소형", "", ""},
        {"2025-06-04", "058470", "리노공업", "201500", "5.5%", "900", "4", "매매 영역", "중소형", "", ""},
        {"2025-06-03", "196170", "알테오젠", "310000", "9.3%", "4100", "5", "주력 영역", "중소형", "2.74%", "패"},
        {"2025-06-03", "005930", "삼성전자", "71200", "-0.4%", "20500", "3", "매매 영역", "대형", "4.42%", "승"},
        {"2025-06-02", "277810", "레인보우로보틱스", "184000", "11.2%", "3600", "6", "주력 영역", "중소형", "4.40%", "승"},
        {"2025-06-02", "035720", "카카오", "37250", "4.8%", "1900", "4", "매매 영역", "대형", "-1.24%", "패"},
        {"2025-05-30", "000660", "SK하이닉스", "178500", "3.9%", "2100", "5", "주력 영역", "대형", "3.93%", "승"},
    };
    std::vector<PickRow> out;
    for (const S& s : rows) {
        PickRow r;
        // Every CSV column gets an empty string first, so a column the table above doesn't fill is
        // still set in the row.
        for (const std::string& c : pelamir::CSV_HEADERS) r.set(c, std::string());
        r.set("저장일", s.day);
        r.set("종목코드", s.code);
        r.set("종목명", s.name);
        r.set("종가", s.close);
        r.set("등락률", s.rate);
        r.set("거래대금억", s.vol);
        r.set("총점", s.pts);
        r.set("영역", s.zone);
        r.set("규모", s.size);
        r.set("1차엣지", "9700");
        r.set("2차엣지", "9400");
        r.set("1일차수익률", s.r1);
        r.set("최종승패", s.fw);
        out.push_back(r);
    }
    return out;
}

}  // namespace

// Both tabs get their data once, before the loop, so inside it only the theme, the tab and the
// open panels change between shots. A failed shot clears ok but doesn't stop the later ones.
static bool scene_day_views(PageHarness& h, const QString& out) {
    bool ok = true;
    const std::vector<PickRow> rows = sample();
    h.js(QString::fromStdString(pelamir::today_script(pelamir::build_today_payload(rows))));
    const std::vector<std::string> days = pelamir::save_days(rows);
    // days[1] is read without a size check, so the sample must keep at least two distinct save
    // days.
    h.js(QString::fromStdString(pelamir::history_script(pelamir::build_history_payload(rows, days, days[1]))));

    // Dark runs first and light last. The empty-view shots after the loop set no theme of their
    // own and rely on the light one left here, as their file names say.
    for (const bool dark : {true, false}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        h.js(dark ? QStringLiteral("setTheme(true,true)") : QStringLiteral("setTheme(false,true)"));
        h.js(QStringLiteral("document.querySelector('[data-t=\"오늘의 관심종목\"]').click()"));
        // Takes the open class off directly instead of clicking, so the closed shot doesn't depend
        // on what the header clicks of the dark pass left behind.
        h.js(QStringLiteral("document.querySelectorAll('.td-acc.open').forEach(function(a){a.classList.remove('open');})"));
        ok &= shoot(h, out + QStringLiteral("/today-closed-%1.png").arg(look));
        h.js(QStringLiteral("document.querySelectorAll('.td-head').forEach(function(x){x.click();})"));
        ok &= shoot(h, out + QStringLiteral("/today-open-%1.png").arg(look));
        h.js(QStringLiteral("document.querySelector('[data-t=\"일별 히스토리\"]').click()"));
        h.js(QStringLiteral("hiCalHide()"));
        ok &= shoot(h, out + QStringLiteral("/history-%1.png").arg(look));
        h.js(QStringLiteral("hiCalShow()"));
        ok &= shoot(h, out + QStringLiteral("/history-calendar-%1.png").arg(look));
        // Puts the calendar away again, so it isn't left up for the next pass or for the empty
        // history shot.
        h.js(QStringLiteral("hiCalHide()"));
    }
    // Both tabs are emptied while the history tab is still in front, so its shot comes first and
    // the today tab needs one more click.
    h.js(QString::fromUtf8(pelamir::TODAY_EMPTY_SCRIPT));
    h.js(QString::fromUtf8(pelamir::HISTORY_EMPTY_SCRIPT));
    ok &= shoot(h, out + QStringLiteral("/history-empty-light.png"));
    h.js(QStringLiteral("document.querySelector('[data-t=\"오늘의 관심종목\"]').click()"));
    ok &= shoot(h, out + QStringLiteral("/today-empty-light.png"));
    return ok;
}

// Constructing this static adds the scene to the list before main starts. The string is the name
// the command line selects it by.
static const pagetest::ShotScene registered("day-views", scene_day_views);

