// Grabs the support-line popup (two days of candles, with its divider), a
// flat-price chart and the Z tab's loading, failed and empty views to PNG files for
// a look by eye, dark and light.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [charts]

#include <QApplication>
#include <QStringList>
#include <cmath>

#include "page/page.h"
#include "tests/page/page_harness.h"

using pagetest::PageHarness;
using pagetest::shoot;

// The last 30 bars of one day and the first 40 of the next, around 71,000 won.
static QString two_days() {
    QStringList bars;
    double p = 70400;
    for (int d = 0; d < 2; ++d)
        for (int i = d ? 0 : 48; i < (d ? 40 : 78); ++i) {
            const int m = 9 * 60 + 5 * i;
            const double o = p;
            p = std::round(p * (1 + std::sin(i * 0.7 + d) * 0.004 + 0.0006) / 10) * 10;
            bars << QStringLiteral("{\"o\": %1, \"h\": %2, \"l\": %3, \"c\": %4, \"t\": \"2026122%5%6%7\"}")
                        .arg(o).arg(std::max(o, p) + 60).arg(std::min(o, p) - 50).arg(p)
                        .arg(d ? 4 : 3).arg(m / 60, 2, 10, QChar('0')).arg(m % 60, 2, 10, QChar('0'));
        }
    return "[" + bars.join(", ") + "]";
}

static bool scene_charts(PageHarness& h, const QString& out) {
    bool ok = true;
    const QString reply = QStringLiteral("updateSupportLine({\"type\": \"min_chart_result\", \"req_id\": \"support_line\", "
                                         "\"candles\": %1})").arg(two_days());
    h.js(QStringLiteral("updateClock('2026-12-24  10:45:00');openSupportLine('005930','삼성전자','주력 영역','72100','69800');") + reply);
    ok &= shoot(h, out + QStringLiteral("/support-dark.png"));
    h.js(QStringLiteral("closeSupportLine();setTheme(false,true);openSupportLine('005930','삼성전자','매매 영역','72100','69800');") + reply);
    ok &= shoot(h, out + QStringLiteral("/support-light.png"));
    h.js(QStringLiteral("updateSupportLine({candles: []});"));
    ok &= shoot(h, out + QStringLiteral("/support-light-levels-only.png"));
    h.js(QStringLiteral("closeSupportLine();openEdgeChart('1','평평한 종목','주력 영역');"
                        "updateEdgeChart({candles:[{o:100,h:100,l:100,c:100,t:'202612240900'},{o:100,h:100,l:100,c:100,t:'202612240905'}],"
                        "prev_h:100,prev_l:100,prev_c:100});"));
    ok &= shoot(h, out + QStringLiteral("/edge-flat-light.png"));
    h.js(QStringLiteral("closeEdgeChart();setTheme(true,true);openEdgeChart('1','평평한 종목','주력 영역');"));
    ok &= shoot(h, out + QStringLiteral("/edge-loading-dark.png"));
    h.js(QStringLiteral("closeEdgeChart();document.querySelector('.tab[data-t=\"Z분석\"]').click();"));
    ok &= shoot(h, out + QStringLiteral("/z-loading-dark.png"));
    h.js(QStringLiteral("zStatsLoadFailed();"));  // the request brought none
    ok &= shoot(h, out + QStringLiteral("/z-failed-dark.png"));
    h.js(QStringLiteral("setTheme(false,true);"));
    ok &= shoot(h, out + QStringLiteral("/z-failed-light.png"));
    h.js(QStringLiteral("setTheme(true,true);zStatsLoading();window._zStats={'1':{sample:1,wr:1}};window._lastRtItems=[];renderZTab();"));
    ok &= shoot(h, out + QStringLiteral("/z-empty-dark.png"));
    h.js(QStringLiteral("setTheme(false,true);"));
    ok &= shoot(h, out + QStringLiteral("/z-empty-light.png"));
    return ok;
}

static const pagetest::ShotScene registered("charts", scene_charts);

