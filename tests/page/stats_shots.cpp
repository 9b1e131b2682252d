// Grabs the statistics tab to PNG files for a look by eye, dark and light:
// empty, filled from a sample store, a card's detail view, an explanation,
// the loading view and the simulator at another target.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [stats]

#include <QApplication>
#include <QDate>
#include <QWebEngineView>

#include "app/numtext.h"
#include "page/page.h"
#include "tests/page/page_harness.h"
#include "views/profit_view.h"
#include "views/stats_view.h"

using pagetest::PageHarness;
using pagetest::shoot;
using pelamir::PickRow;

namespace {

// 120 picks over the weeks before 2025-03-07, both zones and size classes,
// most of them judged.
std::vector<PickRow> sample() {
    static const char* const names[] = {"에코프로비엠", "한미반도체", "삼성전자", "HLB", "알테오젠", "리노공업"};
    std::vector<PickRow> rows;
    QDate day(2025, 3, 7);
    for (int i = 0; i < 120; ++i) {
        // Every fourth pick moves back to the previous weekday: the body runs at least once, then
        // repeats over Sunday and Saturday. The first four therefore fall on Thursday 2025-03-06,
        // and the 120 picks fill 30 weekdays.
        if (i % 4 == 0) do day = day.addDays(-1); while (day.dayOfWeek() > 5);
        PickRow r;
        // All columns are created empty first, so a pick that is not judged has blank cells rather
        // than absent ones.
        for (const std::string& c : pelamir::CSV_HEADERS) r.set(c, std::string());
        const bool big = i % 3 == 0;
        // Integer remainders scatter the returns repeatably, from -2.5 to 6.4 on day one and from
        // -4.5 to 6.4 on day two. For i = 10, 370 % 90 is 10, which gives -1.5.
        const double r1 = ((i * 37) % 90 - 25) / 10.0, r2 = ((i * 53) % 110 - 45) / 10.0;
        r.set("저장일", day.toString(Qt::ISODate).toStdString());
        r.set("종목명", std::string(names[i % 6]) + std::to_string(i));
        r.set("종가", std::to_string(10000 + i * 130));
        r.set("영역", i % 5 < 3 ? "주력 영역" : "매매 영역");
        r.set("규모", big ? "대형" : "중소형");
        // The newest day's four picks stay without a result.
        if (i >= 4) {
            r.set("2일차고가", std::to_string(10100 + i * 130));
            r.set("1일차수익률", pelamir::number_text(r1) + "%");
            r.set("2일차수익률", pelamir::number_text(r2) + "%");
            r.set("1일차승패", r1 >= 3 ? "승" : "패");
            r.set("2일차승패", r2 >= 3 ? "승" : "패");
            // A large pick is judged by its better day, a small one by day one only: i = 6 is
            // large with 1.7 and 5.3 and wins, i = 10 is small with -1.5 and 4.5 and loses.
            r.set("최종승패", (big ? std::max(r1, r2) : r1) >= 3 ? "승" : "패");
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace

static bool scene_stats(PageHarness& h, const QString& out) {
    bool ok = true;
    h.view()->resize(1420, 1900);
    h.js(QStringLiteral("document.querySelector('[data-t=\"통계\"]').click()"));
    h.js(QString::fromStdString(pelamir::stats_script(pelamir::build_stats_records({}))));
    ok &= shoot(h, out + QStringLiteral("/stats-empty-dark.png"));
    const std::vector<PickRow> rows = sample();
    h.js(QString::fromStdString(pelamir::profit_script(pelamir::build_profit_payload(rows))));
    h.js(QString::fromStdString(pelamir::stats_script(pelamir::build_stats_records(rows))));
    ok &= shoot(h, out + QStringLiteral("/stats-dark.png"));
    h.js(QStringLiteral("setTheme(false,true)"));
    ok &= shoot(h, out + QStringLiteral("/stats-light.png"));
    // Setting a slider's value from script fires no input event, so the simulator is updated by
    // hand.
    h.js(QStringLiteral("stSimSlider.value='6.5';stSimUpdate();stInsightShowDetail('zone')"));
    ok &= shoot(h, out + QStringLiteral("/stats-light-explain.png"));
    h.js(QStringLiteral("setTheme(true,true);stBackInsight();stInsightShowDetail('warn')"));
    ok &= shoot(h, out + QStringLiteral("/stats-dark-explain.png"));
    h.js(QStringLiteral("stRefreshInsight()"));
    ok &= shoot(h, out + QStringLiteral("/stats-dark-loading.png"));
    // The detail pictures use a lower window than the long tab views.
    h.view()->resize(1420, 820);
    h.js(QStringLiteral("stShowDetail('overall')"));
    ok &= shoot(h, out + QStringLiteral("/stats-dark-detail.png"));
    h.js(QStringLiteral("setTheme(false,true);stShowDetail('day1')"));
    ok &= shoot(h, out + QStringLiteral("/stats-light-detail.png"));
    return ok;
}

static const pagetest::ShotScene registered("stats", scene_stats);

