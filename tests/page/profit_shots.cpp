// Grabs the profit tab to PNG files for a look by eye, dark and light, with a
// month of sample picks, the month menu open and the selection mode on.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [profit]

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWebEngineView>

#include <cstdio>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "views/profit_view.h"

using pagetest::PageHarness;
using pagetest::shoot;
using pelamir::ProfitRow;

namespace {

// Feeds fixed picks into the live page and photographs it after scripted clicks. Two scenes share
// the rows built here: they turn them into a payload, hand the script made from it to the page
// through h.js, then alternate page script with shoot. Page state carries over from one step to
// the next, so the order of the steps decides what the pictures show. A static object ties a scene
// to the name that selects it on the command line.
std::vector<ProfitRow> sample() {
    struct S { const char *date, *name, *close, *rate, *vol, *pts, *zone, *size, *h1, *r1, *w1, *h2, *r2, *fw; };
    // The returns follow from the prices: 251000 over 245000 gives 2.45%. For the small class the
    // final verdict rests on day one alone, so 3.87% on day two still ends as a loss, while a
    // large one may win on either day, as with 4.39%. Empty strings stand for days not yet judged,
    // and the dates cover three months across a year's end.
    const S rows[] = {
        {"2025-03-07", "에코프로비엠", "245000", "12.35", "9800", "6", "주력 영역", "대형", "251000", "2.45%", "패", "", "", ""},
        {"2025-03-07", "<b>태그</b>", "8450", "4.1", "1200", "4", "매매 영역", "중소형", "8800", "4.14%", "승", "", "", "승"},
        {"2025-03-06", "한미반도체", "132500", "7.8", "15400", "5", "매매 영역", "중소형", "138000", "4.15%", "승", "139500", "5.28%", "승"},
        {"2025-03-06", "HLB", "95600", "15.01", "8800", "6", "주력 영역", "대형", "96100", "0.52%", "패", "99800", "4.39%", "승"},
        {"2025-03-05", "삼성전자", "71200", "2.2", "20500", "3", "매매 영역", "대형", "71500", "0.42%", "패", "70900", "-0.42%", "패"},
        {"2025-03-04", "알테오젠", "310000", "9.3", "4100", "5", "주력 영역", "중소형", "318500", "2.74%", "패", "322000", "3.87%", "패"},
        {"2025-02-28", "레인보우로보틱스", "184000", "11.2", "3600", "6", "주력 영역", "중소형", "192100", "4.40%", "승", "188000", "2.17%", "승"},
        {"2025-02-27", "리노공업", "201500", "5.5", "900", "4", "매매 영역", "중소형", "203000", "0.74%", "패", "199000", "-1.24%", "패"},
        {"2025-02-18", "셀트리온", "178000", "3.9", "2100", "5", "주력 영역", "대형", "185000", "3.93%", "승", "181000", "1.69%", "승"},
        {"2024-12-30", "카카오", "37250", "4.8", "1900", "4", "매매 영역", "대형", "37600", "0.94%", "패", "38000", "2.01%", "패"},
    };
    std::vector<ProfitRow> out;
    // The values are passed by position, so the order in S must match the order of ProfitRow's
    // fields; two swapped strings would still compile.
    for (const S& s : rows)
        out.push_back(ProfitRow{s.date, s.name, s.close, s.rate, s.vol, s.pts, s.zone, s.size, s.h1, s.r1, s.w1, s.h2,
                                s.r2, s.fw});
    return out;
}

}  // namespace

static bool scene_profit(PageHarness& h, const QString& out) {
    // Results are gathered with &=, which does not short-circuit, so a failed picture does not
    // stop the later ones.
    bool ok = true;
    h.js(QStringLiteral("document.querySelector('[data-t=\"수익률 집계\"]').click()"));
    ok &= shoot(h, out + QStringLiteral("/profit-empty-dark.png"));
    pelamir::ProfitPayload p;
    p.rows = sample();
    h.js(QString::fromStdString(pelamir::profit_script(p)));
    h.js(QStringLiteral("updateStatus('수동 저장 완료 (3개)')"));
    ok &= shoot(h, out + QStringLiteral("/profit-dark.png"));
    h.js(QStringLiteral("setTheme(false,true)"));
    ok &= shoot(h, out + QStringLiteral("/profit-light.png"));
    // The key is date, name and close joined by bars and must equal a sample row exactly, here the
    // HLB one. The mark is set before pfSelectWeek is called with the current week key, and the
    // month button is pressed last.
    h.js(QStringLiteral("window._myChecked={'2025-03-06|HLB|95600':true};btnMyFilter.classList.add('btn-myfilter-on');"
                        "btnMyFilter.textContent='내 매매 선택 모드 ON';selBar.classList.add('show');selCount.textContent='1';"
                        "pfSelectWeek(_pfWeekKey);document.querySelector('.pf-month-btn').click();"));
    ok &= shoot(h, out + QStringLiteral("/profit-light-menu.png"));
    h.js(QStringLiteral("setTheme(true,true);document.querySelector('.pf-month-btn').click();"));
    ok &= shoot(h, out + QStringLiteral("/profit-dark-menu.png"));
    return ok;
}

static const pagetest::ShotScene registered("profit", scene_profit);


// The own trades: marks on the profit rows, the my-trades tab with one row's
// editor open, then the journal and both calculators, in both looks.
static bool scene_own_trades(PageHarness& h, const QString& out) {
    bool ok = true;
    // Sends its own payload, so the scene does not depend on the profit scene having run.
    pelamir::ProfitPayload p;
    p.rows = sample();
    h.js(QString::fromStdString(pelamir::profit_script(p)));
    QStringList marks;
    // Every second row is marked, indexes 0, 2, 4, 6 and 8, so five of the ten picks become own
    // trades, from both March and February.
    for (size_t i = 0; i < p.rows.size(); i += 2)
        marks << pagetest::js_str(QString::fromStdString(p.rows[i].date + "|" + p.rows[i].name + "|" + p.rows[i].close)) +
                     ":true";
    h.js("loadMyChecked({" + marks.join(',') + "});window._myOverrides={};"
         "document.querySelector('[data-t=\"내 매매 집계\"]').click();");
    // The look only names the files. The theme itself changes at the end of the first pass, so the
    // scene counts on a dark page at entry.
    for (const char* look : {"dark", "light"}) {
        const QString l = QString::fromLatin1(look);
        h.js(QStringLiteral("setMyMonth('전체');"));
        ok &= shoot(h, out + "/my-" + l + ".png");
        h.js(QStringLiteral("(function(){var r=document.querySelector('#myB tr');if(r)r.click();})()"));
        ok &= shoot(h, out + "/my-drawer-" + l + ".png");
        // The journal goes in as JSON text inside a script string: the doubled backslash leaves a
        // \n escape for the JSON parser to turn into a line break.
        h.js(QStringLiteral("_jnlPreload(%1);openJournal();")
                 .arg(pagetest::js_str(QStringLiteral("{\"2025-03-06\": {\"memo\": \"<b>익절</b> 반, 나머지는 2일차에\\n🙂\", "
                                                      "\"time\": \"15:40\"}}"))));
        ok &= shoot(h, out + "/journal-" + l + ".png");
        h.js(QStringLiteral("closeJournal();openBuyCalc();"));
        ok &= shoot(h, out + "/buycalc-" + l + ".png");
        h.js(QStringLiteral("closeBuyCalc();openAvgCalc();"));
        ok &= shoot(h, out + "/avgcalc-" + l + ".png");
        h.js(QStringLiteral("closeAvgCalc();setTheme(false,true);"));
    }
    return ok;
}

static const pagetest::ShotScene registered_own_trades("own-trades", scene_own_trades);
