// The my-trades tab's renderMyTab in QtWebEngine with 1,000 marked picks over
// 24 months (one in five with the user's own prices): all months, and one
// month (the first drawing shows the newest). Prints medians of several runs:
// the call alone, and the call with the layout it causes; the tab should
// redraw in under 50 ms. For scale, the same for a plain table of 1,000 rows.
//   xvfb-run -a bench/bench_my_tab     (or QT_QPA_PLATFORM=offscreen)

#include <QApplication>
#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "views/profit_view.h"

using pagetest::js_str;
using pagetest::PageHarness;

namespace {

// Sorts its own copy, so the caller's samples keep their order. With an even count it gives the
// upper of the two middle values, and the list must not be empty, since v[0] is read even then.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// 1,000 picks, about 42 a month from 2023-04 to 2025-03, newest first.
std::vector<pelamir::ProfitRow> sample_rows() {
    // Repeated every ten picks; the index appended to each name below keeps the names, and so the
    // page keys built from them, distinct.
    static const char* const names[] = {"에코프로비엠", "한미반도체", "삼성전자", "HLB", "알테오젠", "레인보우로보틱스",
                                        "리노공업", "셀트리온", "카카오", "두산에너빌리티"};
    std::vector<pelamir::ProfitRow> rows;
    const QDate first(2023, 4, 1);
    // Counting down puts the newest month first. Pick 999 falls in month 999 / 42 = 23 after April
    // 2023, on day 1 + 999 % 28 = 20, so 2025-03-20. The day offset stays under 28, so no date
    // spills into the next month, but within a month the days are not in strict order.
    for (int i = 999; i >= 0; --i) {
        pelamir::ProfitRow r;
        const QDate d = first.addMonths(i / 42).addDays(i % 28);
        const int close = 5000 + (i * 7919) % 300000;
        r.date = d.toString(Qt::ISODate).toStdString();
        r.name = std::string(names[i % 10]) + std::to_string(i);
        r.close = std::to_string(close);
        r.rate = std::to_string(2 + i % 25) + ".5";
        r.vol = std::to_string(500 + i % 20000);
        r.pts = std::to_string(2 + i % 5);
        r.zone = i % 2 ? "주력 영역" : "매매 영역";
        r.size = i % 3 ? "중소형" : "대형";
        // Between 2.5% above the close and 3.5% below it, in whole numbers: for i = 1 the close is
        // 12919, so 12919 + 322 - 129 = 13112.
        r.h1 = std::to_string(close + close / 40 - (i % 7) * close / 100);
        r.h2 = std::to_string(close + close / 50);
        // Spread from -4.0 to 9.9 by the index alone, not worked out from h1; to_string writes six
        // decimals, so i = 1 gives "-0.300000%".
        r.r1 = std::to_string((i * 37) % 140 / 10.0 - 4) + "%";
        r.r2 = std::to_string((i * 53) % 120 / 10.0 - 5) + "%";
        r.w1 = i % 2 ? "승" : "패";
        r.fw = i % 3 ? "승" : "패";
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    pagetest::prepare_environment();
    QApplication app(argc, argv);
    // An odd count, so the median is a real middle sample.
    const int runs = 21;
    int rc = 0;
    {
        PageHarness h(QSize(1420, 820));
        if (!h.load(pelamir::get_html_template())) {
            std::fprintf(stderr, "%s\n", qPrintable(h.error()));
            return 1;
        }
        pelamir::ProfitPayload p;
        p.rows = sample_rows();
        // The picks go into the page before the marks and the user's prices that refer to them by
        // key.
        h.js(QString::fromStdString(pelamir::profit_script(p)));
        QStringList checked, ovs;
        for (size_t i = 0; i < p.rows.size(); ++i) {
            const pelamir::ProfitRow& r = p.rows[i];
            // One key serves both maps, for example 2025-03-20|두산에너빌리티999|116081 for the first
            // row; js_str quotes it for use as an object key.
            const QString key = js_str(QString::fromStdString(r.date + "|" + r.name + "|" + r.close));
            checked << key + ":true";
            if (i % 5 == 0) ovs << key + QStringLiteral(":{avgPrice:'%1',realH1:'%2'}").arg(r.close.c_str(), r.h1.c_str());
        }
        h.js("loadMyChecked({" + checked.join(',') + "});window._myOverrides={" + ovs.join(',') + "};");
        h.js(QStringLiteral("document.querySelector('[data-t=\"내 매매 집계\"]').click()"));
        // One button is taken off as not being a month.
        const int months = h.js(QStringLiteral("document.querySelectorAll('.my-month-btn').length")).toInt() - 1;

        std::printf("%-8s %6s %7s %9s %12s\n", "month", "rows", "months", "call_ms", "with_layout");
        // By the sample's dates these hold 34, 42 and all 1,000 picks. The month is switched
        // outside the timed script, so that redraw is not measured.
        for (const QString& month : {QStringLiteral("2025-03"), QStringLiteral("2024-06"), QStringLiteral("전체")}) {
            h.js("setMyMonth(" + js_str(month) + ")");
            std::vector<double> call, laid;
            for (int i = 0; i < runs; ++i) {
                // Reading offsetHeight forces the pending layout at once. Both figures start at
                // t0, so the second includes the first.
                const QVariantList t = h.js(QStringLiteral(
                    "(function(){var t0=performance.now();renderMyTab();var t1=performance.now();"
                    "void document.body.offsetHeight;var t2=performance.now();return [t1-t0,t2-t0];})()")).toList();
                if (t.size() != 2) {
                    std::fprintf(stderr, "the page did not answer: %s\n", qPrintable(h.error()));
                    rc = 1;
                    break;
                }
                call.push_back(t[0].toDouble());
                laid.push_back(t[1].toDouble());
            }
            // A failure after some good runs still prints a row from those; with none, the
            // remaining months are skipped, as median needs a sample.
            if (call.empty()) break;
            const int n = h.js(QStringLiteral("myB.rows.length")).toInt();
            std::printf("%-8s %6d %7d %9.2f %12.2f\n", qPrintable(month == QStringLiteral("전체") ? "all" : month), n,
                        months, median(call), median(laid));
        }
        // What the engine takes here for any table of that size: 1,000 rows of
        // 15 plain numbers, put in and laid out.
        std::vector<double> plain;
        // The HTML text is built before the clock starts, so only parsing, insertion and layout
        // count. Each run removes its table and lays the page out again, so the next starts from
        // the same page.
        for (int i = 0; i < 5; ++i)
            plain.push_back(h.js(QStringLiteral(
                "(function(){var h='';for(var i=0;i<1000;i++){h+='<tr>';for(var j=0;j<15;j++)h+='<td>'+i*j+'</td>';"
                "h+='</tr>';}var d=document.createElement('div');d.className='tw';var t0=performance.now();"
                "d.innerHTML='<table><tbody>'+h+'</tbody></table>';myTW.parentNode.appendChild(d);void document.body.offsetHeight;"
                "var t=performance.now()-t0;d.remove();void document.body.offsetHeight;return t;})()")).toDouble());
        std::printf("%-8s %6d %7s %9s %12.2f\n", "plain", 1000, "-", "-", median(plain));
        std::printf("call_ms: renderMyTab alone; with_layout: the call and the layout it causes (target: under 50 ms\n"
                    "for the first drawing, the newest month). plain: a table of 1,000 x 15 numbers put in and laid out.\n");
        // Script errors in the page fail the run even when every figure was printed; missing the
        // 50 ms target does not change the exit code.
        if (!h.page()->errors.isEmpty()) {
            std::fprintf(stderr, "page errors:\n%s\n", qPrintable(h.page()->errors.join('\n')));
            rc = 1;
        }
        std::fflush(stdout);
    }
    return rc;
}
