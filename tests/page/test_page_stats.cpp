// The statistics tab in QtWebEngine, fed by the program's own list: the cards
// with the page's rounding, each advice cell and its explanation with their
// thresholds, the refresh button's loading view, the detail views, the
// simulator and the weekday view, and the redraw after a theme change.

#include <QApplication>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"
#include "views/stats_view.h"

using pagetest::js_str;
using pagetest::PageHarness;
using pelamir::CSV_HEADERS;
using pelamir::PickRow;

namespace {

using Rows = std::vector<PickRow>;

// Builds one CSV row as the program stores it. The overall result, zone and size must be given,
// while the day 1 and day 2 results default to blank, so a plain pick adds nothing to either day's
// figures.
PickRow pick(const std::string& fw, const std::string& zone, const std::string& size, const std::string& w1 = "",
             const std::string& w2 = "") {
    PickRow r;
    // Fills every CSV column with an empty string first, so the row has the full set of columns
    // and only the five set below carry a value.
    for (const std::string& c : CSV_HEADERS) r.set(c, std::string());
    r.set("최종승패", fw);
    r.set("영역", zone);
    r.set("규모", size);
    r.set("1일차승패", w1);
    r.set("2일차승패", w2);
    return r;
}

// `wins` and `losses` judged picks of one zone and size class.
Rows judged(const std::string& zone, const std::string& size, int wins, int losses) {
    // The wins come first and the losses after them, so judged(zone, size, 3, 2) gives 승, 승, 승, 패,
    // 패. detailViews() relies on this order when it marks single picks by index.
    Rows out;
    for (int i = 0; i < wins + losses; ++i) out.push_back(pick(i < wins ? "승" : "패", zone, size));
    return out;
}

// Judged picks outside both zones that count only in one day figure of a size.
Rows day(int d, const std::string& size, int wins, int losses) {
    // These rows still count in the overall figure, and there as wins whatever the day result is:
    // day(2, "대형", 1, 2) adds one win and two losses to day 2 but three wins to the overall rate.
    // Expected overall totals have to include them.
    Rows out;
    for (int i = 0; i < wins + losses; ++i) {
        const std::string m = i < wins ? "승" : "패";
        // The overall result is fixed at 승 and the day result goes into the one matching column.
        // Any d other than 1 or 2 would leave both day columns blank.
        out.push_back(pick("승", "관찰 영역", size, d == 1 ? m : "", d == 2 ? m : ""));
    }
    return out;
}

// Takes the left side by value and appends to that copy, so calls can be chained and neither
// operand changes. The order of the rows is kept: those of a first, then those of b.
Rows operator+(Rows a, const Rows& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Takes the picks through the program's own counting and its script builder, so the tests cover
// the way from stored rows to the drawn page and not just the page's drawing. The result is
// JavaScript text that has no effect until send() runs it.
QString list_script(const Rows& rows) {
    return QString::fromStdString(pelamir::stats_script(pelamir::build_stats_records(rows)));
}

}  // namespace

// Lets a whole list of picks be a column of the data tables and be read back with QFETCH. The
// macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Rows)

class TestPageStats : public QObject {
    Q_OBJECT

    PageHarness* h = nullptr;

    // Runs code in the loaded page and hands back its value. It needs the harness, so it may be
    // called only between initTestCase() and cleanupTestCase().
    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    QStringList texts(const QString& selector) { return h->texts(selector); }
    // Besides the cards and advice cells, a new list redraws the simulator and the weekday view.
    // Tests that set rows with pfRows() therefore call send({}) afterwards just to get them drawn.
    void send(const Rows& rows) { js(list_script(rows)); }
    // The profit tab's rows the simulator and the weekday view read.
    void pfRows(const QString& json) { js(QStringLiteral("_pfRows=%1;").arg(json)); }

    // One advice cell: tag | first line | second line | chip.
    QString cell(int i) {
        // The index follows the grid: 0 where to focus, 1 when to sell, 2 caution, 3 amount of
        // data. Joining the parts with " | " lets a test drop the tag and the chip with section("
        // | ", 1, 2).
        return str(QStringLiteral("(function(){var c=document.querySelectorAll('#st-insight-grid .st-ic')[%1];"
                                  "return [].map.call(c.children,function(e){return e.textContent;}).join(' | ');})()")
                       .arg(i));
    }
    // Reads the inline style and not the computed one, so an empty string means that the page set
    // no colour of its own. Colours set this way are read back in rgb() form.
    QString cellColor(int i, const char* part) {
        return str(QStringLiteral("document.querySelectorAll('#st-insight-grid .st-ic')[%1].querySelector('.%2').style.color")
                       .arg(i)
                       .arg(part));
    }
    // The open explanation: badge | title | value, then "question → answer" per item.
    QStringList explanation(const QString& type) {
        // Opening is a side effect that stays: the grid is hidden afterwards until the page goes
        // back to it. The texts of the cells can still be read meanwhile, because textContent does
        // not depend on visibility.
        js(QStringLiteral("stInsightShowDetail(%1)").arg(js_str(type)));
        QStringList out;
        out << str("(function(){var d=document.getElementById('st-insight-detail');"
                   "return [d.querySelector('.st-ex-badge').textContent,d.querySelector('.st-ex-title').textContent,"
                   "d.querySelector('.st-ex-val').textContent].join(' | ');})()");
        out << js("[].map.call(document.querySelectorAll('#st-insight-detail .st-ex-q'),function(q){"
                  "return q.querySelector('.st-ex-qt').textContent+' → '+q.querySelector('.st-ex-a').textContent;})")
                   .toStringList();
        // Index 0 is the heading, the questions start at 1 and the last entry is the final
        // question. The tests pick their items by these positions.
        return out;
    }
    // Rows of a table body: name | total | wins | losses | rate cell.
    QStringList tableRows(const QString& body) {
        // Texts inside one cell run together without a gap. In the simulator the last cell holds
        // the rate and its change, so it reads "75%기준" or "50%-25%".
        return js(QStringLiteral("[].map.call(document.querySelectorAll('#%1 tr'),function(tr){"
                                 "return [].map.call(tr.cells,function(c){return c.textContent;}).join(' | ');})")
                      .arg(body))
            .toStringList();
    }
    // Asks for the computed display, so it sees hiding by the stylesheet as well as by inline
    // style. For a visible element it tells which layout is used: block, grid or flex.
    QString shown(const QString& id) { return str(QStringLiteral("getComputedStyle(document.getElementById('%1')).display").arg(id)); }

private slots:
    // One harness serves the whole run; a fresh state for each test comes from the page load in
    // init(), not from a new harness.
    void initTestCase() { h = new PageHarness; }
    // The harness goes while the application is still running, and the pointer is cleared so that
    // a late use fails plainly.
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    // Runs before each test function and before each data row, so lists, an open detail view,
    // replaced timers or a changed theme cannot leak into the next one. The tab is opened by a
    // click on its button, as a user would.
    void init() {
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        js("document.querySelector('[data-t=\"통계\"]').click()");
    }
    // Also runs after each data row. A script error collected by the page fails the test even when
    // its own comparisons passed, which covers code that throws without a visible trace.
    void cleanup() {
        QCOMPARE(h->page()->errors, QStringList());
        // Whatever was drawn, no figure reads as a failed computation.
        const QString all = str("document.getElementById('p-통계').textContent");
        // textContent includes hidden parts, so the detail views, explanations and tables are
        // searched too, not only what is on screen at the end.
        QVERIFY2(!all.contains("NaN") && !all.contains("undefined") && !all.contains("Infinity") && !all.contains("null"),
                 qPrintable(all));
    }

    // An empty store: every figure at 0 picks, the no-data texts everywhere.
    void emptyStore() {
        // Nothing has been sent yet, so this reads what the template itself shows. The first list
        // with no picks must leave the same dashes.
        QCOMPARE(texts("#stMain .st-rate"), (QStringList{"-", "-", "-", "-", "-"}));
        QCOMPARE(str("stSimVal.textContent"), QString("3.0%"));
        send({});
        QCOMPARE(texts("#stMain .st-rate"), (QStringList{"-", "-", "-", "-", "-"}));
        QCOMPARE(texts("#stMain .st-wins"),
                 (QStringList{"0건 · 0승 0패", "0건 · 0승 0패", "0건 · 0승 0패", "0건 · 0승 0패", "0건 · 0승 0패"}));
        QCOMPARE(str("document.getElementById('st-bar-overall').style.width"), QString("0%"));
        // The four parts are separate elements, and textContent joins them without a separator,
        // hence "-매매" in the expected text.
        QCOMPARE(str("document.getElementById('st-det-overall').textContent"), QString("주력 -매매 -1일차 -2일차 -"));
        QCOMPARE(cell(0), QString("집중하세요! | 데이터 축적 중이에요 | 매매가 조금 더 쌓이면 분석이 가능해요! | 탭하면 분석 근거 보기"));
        QCOMPARE(cell(1), QString("매도는 이렇게 해보세요 | 일차별 데이터가 부족해요 | 매매가 더 쌓이면 청산 전략을 제안해드려요! | "
                                  "탭하면 분석 근거 보기"));
        // With no picks there is nothing to warn about, so this cell reads as all clear while the
        // other three say that data is lacking.
        QCOMPARE(cell(2), QString("주의하세요! | ✓ 현재 주의구간은 없습니다! | 전 구간이 안정적이에요! | 탭하면 분석 근거 보기"));
        QCOMPARE(cell(3), QString("데이터 현황 | 총 0건이 집계되었어요 | 데이터가 부족해요! 매매가 더 쌓여야 정확도가 올라가요! | "
                                  "탭하면 분석 근거 보기"));
        QCOMPARE(texts(".st-wd-rate"), (QStringList{"-", "-", "-", "-", "-"}));
        QCOMPARE(texts(".st-wd-cnt"), (QStringList{"데이터 없음", "데이터 없음", "데이터 없음", "데이터 없음", "데이터 없음"}));
        QCOMPARE(js("document.querySelectorAll('.st-wd-best,.st-wd-bar').length").toInt(), 0);
        // The table counts with 0% where the cards show a dash. The 기준 after it marks a rate equal
        // to the one at the 3% baseline target.
        QCOMPARE(tableRows("stSimBody").first(), QString("전체 | 0 | 0 | 0 | 0%기준"));

        // The explanations of nothing: whole percents of 0.
        QCOMPARE(explanation("zone").first(), QString("집중하세요! | 주력 영역 집중 추천 | 0%"));
        // With both days at 0 the comparison is a tie, and a tie names day 1.
        QCOMPARE(explanation("day").first(), QString("매도는 이렇게 해보세요 | 1일차 청산 참고 | 0%"));
        QCOMPARE(explanation("data").first(), QString("데이터 현황 | 총 0건 집계되었어요 | 신뢰도 부족"));
        // Index 2 is the item after the definition of a caution zone. A single all-clear item
        // stands there when no zone and size class is warned about.
        QCOMPARE(explanation("warn").at(2), QString("✓ 현재 주의구간은 없습니다! → 모든 구간 승률이 70% 이상이에요! 특별히 "
                                                    "피해야 할 구간이 없어요. 이 승률이 유지된다면 매매가 누적될수록 고정 "
                                                    "수익 가능성이 높아집니다!"));
        js("stBackInsight()");
        for (const char* key : {"overall", "major", "trade", "day1", "day2"}) {
            js(QStringLiteral("stShowDetail('%1')").arg(key));
            // The three cards of each detail view are joined into one string, so this checks both
            // their number and that each reads 0% and not a dash.
            QVERIFY(texts("#stDetailCards .st-dcard-val").join("") == "0%0%0%");
        }

        // A list without any record the page looks for shows the same.
        js("stGoBack();updateStats('[]')");
        QCOMPARE(texts("#stMain .st-rate"), (QStringList{"-", "-", "-", "-", "-"}));
        QCOMPARE(cell(3).section(" | ", 1, 1), QString("총 0건이 집계되었어요"));
    }

    // The program's rates stand as sent (66.7%, 100.0%); the page's own day
    // figures round halves up to one decimal at most (100%).
    void cardsAndRounding() {
        // Main zone 2 of 3, day 1 3 of 3 and day 2 1 of 3. Overall there are 3 + 3 + 3 = 9 picks
        // with 2 + 3 + 3 = 8 wins, since the day picks are overall wins: 88.9%.
        send(judged("주력 영역", "중소형", 2, 1) + day(1, "중소형", 3, 0) + day(2, "대형", 1, 2));
        // The day picks are all wins overall: 8 wins of 9.
        QCOMPARE(str("document.getElementById('st-rate-major').textContent"), QString("66.7%"));
        QCOMPARE(str("document.getElementById('st-rate-day1').textContent"), QString("100%"));
        // The rates of the two sizes are shown as sent, with their fixed decimal, while the day's
        // total above is worked out by the page and drops it. A size without picks gives a dash.
        QCOMPARE(str("document.getElementById('st-det-day1').textContent"), QString("중소형 100.0%대형 -"));
        QCOMPARE(str("document.getElementById('st-rate-day2').textContent"), QString("33.3%"));
        QCOMPARE(str("document.getElementById('st-rate-overall').textContent"), QString("88.9%"));
        QCOMPARE(str("document.getElementById('st-wins-overall').textContent"), QString("9건 · 8승 1패"));
        QCOMPARE(str("document.getElementById('st-bar-major').style.width"), QString("66.7%"));
        QCOMPARE(str("document.getElementById('st-det-overall').textContent"), QString("주력 66.7%매매 -1일차 100%2일차 33.3%"));
        // These four colours stand for the main zone, the trade zone, day 1 and day 2, and the
        // advice cells and detail views use the same ones. A change to one of them has to be made
        // in the other tests as well.
        QCOMPARE(js("[].map.call(document.querySelectorAll('#st-det-overall b'),function(b){return b.style.color})")
                     .toStringList(),
                 (QStringList{"rgb(248, 113, 113)", "rgb(129, 140, 248)", "rgb(6, 182, 212)", "rgb(16, 185, 129)"}));
        // The day total is the page's own record, kept beside those from the program and in the
        // same shape, so the detail view can show it as a table row.
        QCOMPARE(str("JSON.stringify(window._stData.d1)"),
                 QString("{\"label\":\"1일차 전체\",\"total\":3,\"wins\":3,\"rate\":\"100%\"}"));
        // The list is also kept as the text that arrived, with the overall record first. The label
        // has two blanks inside 전 체  승 률, which must match exactly.
        QVERIFY(str("window._lastStatsData").startsWith("[{\"label\":\"전 체  승 률\",\"total\":9,"));

        // 1 of 8 is 12.5 on the page too; 1 of 3 rounds 33.33 down, 2 of 3 66.67 up.
        send(day(1, "중소형", 1, 7) + day(2, "대형", 2, 1));
        // 1 of 8 is exactly 12.5 and keeps its decimal, so the page rounds to one decimal and not
        // to whole percents here.
        QCOMPARE(str("document.getElementById('st-rate-day1').textContent"), QString("12.5%"));
        QCOMPARE(str("document.getElementById('st-rate-day2').textContent"), QString("66.7%"));
    }

    // Cell 1 chooses by rate × ln(total + 1) and needs more than 3 picks in
    // both zones; its explanation chooses by whole percent.
    void focusCell_data() {
        // The text column holds the two middle lines of the cell. An empty colour stands for the
        // waiting text, which is left in the default colour.
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("explained");  // badge | title | value
        // Three picks are not enough because the cell asks for more than 3. The explanation has no
        // such minimum and compares 100% with 67%.
        QTest::newRow("both zones at 3 or fewer")
            << judged("주력 영역", "중소형", 3, 0) + judged("매매 영역", "중소형", 2, 1)
            << "데이터 축적 중이에요 | 매매가 조금 더 쌓이면 분석이 가능해요!" << "" << "집중하세요! | 주력 영역 집중 추천 | 100%";
        // The main zone has the better rate, 3 of 3, but too few picks, so the cell names the
        // trade zone with 3 of 4 and says how many picks the main zone has.
        QTest::newRow("main 3 picks, trade 4")
            << judged("주력 영역", "중소형", 3, 0) + judged("매매 영역", "중소형", 3, 1)
            << "매매 영역은 승률이 75%예요! | 주력 영역 데이터가 아직 부족해요 (3건). 매매가 더 쌓이면 정확도가 올라가요!"
            << "rgb(129, 140, 248)" << "집중하세요! | 주력 영역 집중 추천 | 100%";
        // The zone with enough picks is named even at a poor rate, 1 of 4, as it has no rival. The
        // explanation prefers the 100% of the other zone.
        QTest::newRow("trade 3 picks, main 4")
            << judged("주력 영역", "대형", 1, 3) + judged("매매 영역", "대형", 3, 0)
            << "주력 영역은 승률이 25%예요! | 매매 영역 데이터가 아직 부족해요 (3건). 매매가 더 쌓이면 정확도가 올라가요!"
            << "rgb(248, 113, 113)" << "집중하세요! | 매매 영역 집중 추천 | 100%";
        // A zone that does not occur at all is treated like one with too few picks, with 0 as its
        // count.
        QTest::newRow("only the main zone")
            << judged("주력 영역", "대형", 4, 1)
            << "주력 영역은 승률이 80%예요! | 매매 영역 데이터가 아직 부족해요 (0건). 매매가 더 쌓이면 정확도가 올라가요!"
            << "rgb(248, 113, 113)" << "집중하세요! | 주력 영역 집중 추천 | 80%";
        // Main: 3 of 5 is 60%, and 60 × ln 6 is about 107.5. Trade: 11 of 20 is 55%, and 55 × ln
        // 21 is about 167.4, so the cell names the trade zone. The explanation looks at 60%
        // against 55% and names the main zone.
        QTest::newRow("score favours the zone with more picks")
            << judged("주력 영역", "중소형", 3, 2) + judged("매매 영역", "중소형", 11, 9)
            << "매매 영역은 승률이 55%예요! | 통계 데이터도 쌓여 신뢰도가 높습니다! 이 영역에 비중을 높이세요!"
            << "rgb(129, 140, 248)" << "집중하세요! | 주력 영역 집중 추천 | 60%";
        // Both zones have 2 of 4, so both the scores, 50 × ln 5, and the whole percents are equal.
        // Cell and explanation agree on the main zone.
        QTest::newRow("a tie goes to the main zone")
            << judged("주력 영역", "중소형", 2, 2) + judged("매매 영역", "대형", 2, 2)
            << "주력 영역은 승률이 50%예요! | 통계 데이터도 쌓여 신뢰도가 높습니다! 이 영역에 비중을 높이세요!"
            << "rgb(248, 113, 113)" << "집중하세요! | 주력 영역 집중 추천 | 50%";
    }
    void focusCell() {
        QFETCH(Rows, rows);
        QFETCH(QString, text);
        QFETCH(QString, color);
        QFETCH(QString, explained);
        send(rows);
        // Parts 1 and 2 are the two advice lines; the tag before them and the chip after them are
        // the same in each row and are checked in emptyStore().
        QCOMPARE(cell(0).section(" | ", 1, 2), text);
        QCOMPARE(cellColor(0, "st-ic-l1"), color);
        QCOMPARE(explanation("zone").first(), explained);
    }

    void focusExplanation() {
        // The same picks as in the row where the score favours the trade zone, so the explanation
        // argues for the main zone here: 60 - 55 gives the 5% in its first answer.
        send(judged("주력 영역", "중소형", 3, 2) + judged("매매 영역", "중소형", 11, 9));
        QCOMPARE(explanation("zone"),
                 (QStringList{"집중하세요! | 주력 영역 집중 추천 | 60%",
                              "Q. 왜 주력 영역을 추천하나요? → 주력 영역 승률이 매매 영역보다 5% 더 높아요! 통계적으로 주력 영역이 "
                              "승률 우세인 상황입니다!",
                              "Q. 매매 영역은요? → 매매 영역 승률은 55%예요. 주력 영역보다는 낮지만 매매 영역도 충분히 높은 "
                              "승률을 유지중입니다!",
                              "Q. 어떻게 활용하나요? → 승률이 더 높은 주력 영역에 시드의 70%, 매매 영역에 30% 비중을 태우는 "
                              "전략이 좋아보입니다! 물론 개별 종목 판단도 함께 고려하세요!"}));
        // The value takes the colour of the recommended zone, here that of the main zone.
        QCOMPARE(str("document.querySelector('#st-insight-detail .st-ex-val').style.color"), QString("rgb(248, 113, 113)"));
        // Grid and explanation take turns in the same panel: showing one has to hide the other.
        QCOMPARE(shown("st-insight-grid"), QString("none"));
        QCOMPARE(shown("st-insight-detail"), QString("block"));

        // The other zone with fewer than 5 picks; "← 돌아가기" shows the grid again.
        send(judged("주력 영역", "중소형", 3, 0) + judged("매매 영역", "중소형", 3, 1));
        // The trade zone has 4 picks, so its answer gives the count and asks for more data in
        // place of quoting the 75%.
        QCOMPARE(explanation("zone").at(2),
                 QString("Q. 매매 영역은요? → 매매 영역 데이터가 아직 부족해요 (4건). 10건 이상 쌓이면 정확한 비교가 가능해요!"));
        js("document.querySelector('.st-back-ins').click()");
        // The grid has to come back as a grid. Restoring it with display block would lose the two
        // columns.
        QCOMPARE(shown("st-insight-grid"), QString("grid"));
        QCOMPARE(shown("st-insight-detail"), QString("none"));
        // A click on a cell opens its explanation.
        js("document.querySelectorAll('#st-insight-grid .st-ic')[3].click()");
        // The fourth cell is the one on the amount of data, so its click must open the explanation
        // of type "data".
        QCOMPARE(str("document.querySelector('#st-insight-detail .st-ex-badge').textContent"), QString("데이터 현황"));
    }

    void sellCell_data() {
        // Each row mixes sizes freely, because the cell compares the totals of the two days and
        // not their sizes.
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        // Two picks on each day make four together, but the minimum of 3 is asked of a single day,
        // so this still counts as too little.
        QTest::newRow("both days below 3 picks")
            << day(1, "중소형", 2, 0) + day(2, "대형", 0, 2)
            << "일차별 데이터가 부족해요 | 매매가 더 쌓이면 청산 전략을 제안해드려요!" << "";
        // Day 2 has no picks and enters the comparison as 0%, which makes the difference 100 - 0.
        QTest::newRow("one day with 3 picks is enough")
            << day(1, "대형", 3, 0) << "1일차에 매도하는게 수익낼 확률이 높아요! | 차이 100% · 통계적으로 유의미한 신호예요!"
            << "rgb(6, 182, 212)";
        // 9 of 20 is 45% and 10 of 20 is 50%. A difference of 5 is too small for advice, so no day
        // is named and no day colour is set.
        QTest::newRow("difference below 10")
            << day(1, "중소형", 9, 11) + day(2, "중소형", 10, 10)
            << "1일차·2일차 차이가 미미해요 | 종목별로 개별 판단을 권장해요" << "";
        // 16 of 20 against 13 of 20. A difference of 15 gets the cautious wording, and the colour
        // is that of the day named.
        QTest::newRow("80% against 65%")
            << day(1, "중소형", 16, 4) + day(2, "대형", 13, 7)
            << "1일차에 매도하는게 다소 유리해요! | 차이 15% · 참고 수준이에요" << "rgb(6, 182, 212)";
        // 2 of 10 against 7 of 10. The difference of 50 gets the strong wording, and the roles of
        // the days are swapped to show that both can win.
        QTest::newRow("day 2 far ahead")
            << day(1, "중소형", 2, 8) + day(2, "중소형", 7, 3)
            << "2일차에 매도하는게 수익낼 확률이 높아요! | 차이 50% · 통계적으로 유의미한 신호예요!" << "rgb(16, 185, 129)";
        // 2 of 3 is 66.7% and 1 of 2 is 50%, so the difference of about 16.7 is shown as 17. Day 2
        // has fewer than 3 picks but is still compared, since day 1 alone meets the minimum.
        QTest::newRow("difference rounded half up")
            << day(1, "중소형", 2, 1) + day(2, "대형", 1, 1)
            << "1일차에 매도하는게 다소 유리해요! | 차이 17% · 참고 수준이에요" << "rgb(6, 182, 212)";
    }
    void sellCell() {
        QFETCH(Rows, rows);
        QFETCH(QString, text);
        QFETCH(QString, color);
        send(rows);
        QCOMPARE(cell(1).section(" | ", 1, 2), text);
        // Day 1 and day 2 each have their own colour, so the colour shows that the page chose the
        // right day and not just the right wording.
        QCOMPARE(cellColor(1, "st-ic-l1"), color);
    }

    void sellExplanation() {
        // The last answer differs only in the recommended day, so it is a template. arg() returns
        // a new string and leaves the template as it is, which allows its use for both days.
        const QString use = "Q. 어떻게 활용하나요? → 종가베팅 진입 후 %1 목표가 도달 시 즉시 청산을 우선 고려하세요! 익일로 넘기지 "
                            "않는 전략이 장기적으로 수익률에 유리합니다! 리스크 최소화 관점에서 당일 청산이 정답이에요!";
        send(day(1, "중소형", 16, 4) + day(2, "대형", 13, 7));
        // A difference of 15 gives the milder title 참고 and the reference-level wording in the
        // second answer.
        QCOMPARE(explanation("day"),
                 (QStringList{"매도는 이렇게 해보세요 | 1일차 청산 참고 | 80%",
                              "Q. 왜 1일차 청산인가요? → 1일차 승률이 80%로 2일차 (65%)보다 15% 더 높아요! 2일차까지 가는 경우 "
                              "승률이 현저히 떨어집니다! 1일차에 상승이 나오지 않으면 손절도 고려하는게 좋아요!",
                              "Q. 2일차는요? → 2일차 승률은 65%예요. 1일차보다 낮은 승률이에요. 차이가 15%로 참고 수준이에요. "
                              "종목 상황에 따라 유연하게 판단하세요.",
                              use.arg("1일차")}));
        send(day(1, "중소형", 2, 8) + day(2, "중소형", 7, 3));
        // With the days swapped, every mention of a day must swap too. The difference of 50 turns
        // the title into 강력 권장 and the second answer into the strong form.
        QCOMPARE(explanation("day"),
                 (QStringList{"매도는 이렇게 해보세요 | 2일차 청산 강력 권장 | 70%",
                              "Q. 왜 2일차 청산인가요? → 2일차 승률이 70%로 1일차 (20%)보다 50% 더 높아요! 1일차까지 가는 경우 "
                              "승률이 현저히 떨어집니다! 2일차에 상승이 나오지 않으면 손절도 고려하는게 좋아요!",
                              "Q. 1일차는요? → 1일차 승률은 20%예요. 2일차보다 낮은 승률이에요. 차이가 50%로 통계적으로 매우 "
                              "유의미한 신호예요! 2일차 청산을 강력히 권장합니다!",
                              use.arg("2일차")}));
        QCOMPARE(str("document.querySelector('#st-insight-detail .st-ex-badge').style.color"), QString("rgb(16, 185, 129)"));
    }

    // Cell 3 tests the program's rate numbers; its explanation the whole percents.
    void cautionCell_data() {
        // A candidate is one zone with one size class. The cell names a single one, while the
        // explanation lists all those it warns about, so the two have separate columns.
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("warned");  // the explanation's warning items
        const QString none = "✓ 현재 주의구간은 없습니다! | 전 구간이 안정적이에요!";
        // 7 of 10 is exactly 70%, which does not warn: the limit itself counts as good.
        QTest::newRow("all at 70% or more")
            << judged("매매 영역", "중소형", 3, 0) + judged("주력 영역", "대형", 7, 3) << none << QStringList{};
        // 0 of 2 would be the worst possible rate, but with fewer than 3 picks it is ignored by
        // the cell and by the explanation.
        QTest::newRow("fewer than 3 picks are passed over")
            << judged("매매 영역", "대형", 0, 2) + judged("주력 영역", "중소형", 5, 0) << none << QStringList{};
        // 16 of 23 is 69.57%. The program sends 69.6, which is below 70 and makes the cell warn,
        // though it prints 70%. The explanation tests the rounded 70 and finds nothing.
        QTest::newRow("69.6% warns in the grid only")
            << judged("매매 영역", "중소형", 16, 7)
            << "매매 중소형 승률이 70%예요 | 70% 미만이에요. 선별적으로 진입을 권장해요" << QStringList{};
        // The rates are 60%, 25% and 50%. The cell skips the earlier 60% because a rate below 50
        // is more urgent, and 50% itself is not below 50. The explanation keeps the candidate
        // order and lists all three.
        QTest::newRow("below 50 comes before an earlier below 70")
            << judged("매매 영역", "중소형", 6, 4) + judged("주력 영역", "중소형", 1, 3) + judged("주력 영역", "대형", 2, 2)
            << "⚠ 주력 중소형 승률이 25%예요! | 50% 미만이에요! 이 구간 진입은 자제하세요!"
            << QStringList{"⚠ 매매 중소형 주의! (60%)", "⚠ 주력 중소형 주의! (25%)", "⚠ 주력 대형 주의! (50%)"};
        // The main zone's picks are added first, yet the trade zone is named: the order comes from
        // the page's candidates and not from the picks. The higher 65% wins over 60% because the
        // cell takes the first match, not the lowest.
        QTest::newRow("the first below 70 in candidate order")
            << judged("주력 영역", "중소형", 6, 4) + judged("매매 영역", "대형", 13, 7)
            << "매매 대형 승률이 65%예요 | 70% 미만이에요. 선별적으로 진입을 권장해요"
            << QStringList{"⚠ 매매 대형 주의! (65%)", "⚠ 주력 중소형 주의! (60%)"};
    }
    void cautionCell() {
        QFETCH(Rows, rows);
        QFETCH(QString, text);
        QFETCH(QStringList, warned);
        send(rows);
        QCOMPARE(cell(2).section(" | ", 1, 2), text);
        const QStringList ex = explanation("warn");
        QCOMPARE(ex.first(), QString("주의하세요! | 구간별 위험도 분석 | 현황 확인"));
        // This item and the last one are fixed texts around the warnings, so they are checked for
        // each row whatever the rates are.
        QCOMPARE(ex.at(1), QString("Q. 주의 구간이란? → 매매/주력 영역 중 승률이 50% 미만이거나 70% 미만인 구간을 위험 신호로 "
                                   "분류해요. 이 구간은 진입 전 한 번 더 신중하게 확인하세요!"));
        QCOMPARE(ex.last(), QString("Q. 어떻게 활용하나요? → 주의 구간 종목은 진입 전 한 번 더 확인하세요. 전 구간 안정적일 때는 "
                                    "전략대로 진행해도 좋아요! 승률이 70% 이상인 구간에서만 집중 매매하는게 장기적으로 유리합니다!"));
        QStringList items;
        // Leaves out the heading, the first question and the last one, so 3 entries are subtracted
        // from the size. With three warnings the list has 6 entries, and mid(2, 3) gives just the
        // warnings.
        for (const QString& q : ex.mid(2, ex.size() - 3)) items << q.section(" → ", 0, 0);
        if (warned.isEmpty()) {
            // An empty list of warnings must give exactly one all-clear item, not an empty
            // section.
            QCOMPARE(items, QStringList{"✓ 현재 주의구간은 없습니다!"});
        } else {
            QCOMPARE(items, warned);
            // Takes the percent back out of the first warning: "⚠ 매매 중소형 주의! (60%)" is cut after
            // the bracket to "60%)" and then loses its last character, which leaves the 60% the
            // answer must quote.
            QCOMPARE(ex.at(2).section(" → ", 1), QString("현재 승률이 %1로 70% 미만이에요! 이 구간 진입은 신중하게 결정하세요!")
                                                     .arg(warned.first().section('(', 1).chopped(1)));
        }
    }

    void cautionColors() {
        // 1 of 4 is 25%, below 50: the first line is red and the second a lighter red of its own.
        send(judged("매매 영역", "중소형", 1, 3));
        QCOMPARE(cellColor(2, "st-ic-l1"), QString("rgb(239, 68, 68)"));
        QCOMPARE(cellColor(2, "st-ic-l2"), QString("rgb(248, 113, 113)"));
        // 6 of 10 lies between the two limits and gives amber.
        send(judged("매매 영역", "중소형", 6, 4));
        QCOMPARE(cellColor(2, "st-ic-l1"), QString("rgb(251, 191, 36)"));
        // Sending an empty list after a warning also shows that the warning colour is replaced by
        // green and does not stay behind.
        send({});
        QCOMPARE(cellColor(2, "st-ic-l1"), QString("rgb(16, 185, 129)"));
    }

    void dataCell_data() {
        // The rows stand on both sides of each limit: 9 and 10, 49 and 50, 99 and 100. Each limit
        // belongs to the higher level.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("now");
        QTest::newRow("9") << 9 << "데이터가 부족해요! 매매가 더 쌓여야 정확도가 올라가요!" << "rgb(239, 68, 68)" << "부족"
                           << "데이터가 부족해요! 매매가 더 쌓여야 정확도가 올라가요. 설치 초반에는 감안하고 활용하세요!";
        QTest::newRow("10") << 10 << "데이터가 쌓이는 중이에요! 참고용으로 활용하세요" << "rgb(176, 190, 197)" << "쌓이는 중"
                            << "데이터가 쌓이는 중이에요! 아직 참고 단계이며 매매가 더 쌓일수록 정확도가 올라가요!";
        QTest::newRow("49") << 49 << "데이터가 쌓이는 중이에요! 참고용으로 활용하세요" << "rgb(176, 190, 197)" << "쌓이는 중"
                            << "데이터가 쌓이는 중이에요! 아직 참고 단계이며 매매가 더 쌓일수록 정확도가 올라가요!";
        QTest::newRow("50") << 50 << "어느정도 신뢰할 수 있어요! 통계가 의미있는 수준이에요" << "rgb(251, 191, 36)" << "어느정도"
                            << "어느정도 신뢰할 수 있어요! 통계가 의미있는 수준이에요. 조금 더 쌓이면 더 정확해져요!";
        QTest::newRow("99") << 99 << "어느정도 신뢰할 수 있어요! 통계가 의미있는 수준이에요" << "rgb(251, 191, 36)" << "어느정도"
                            << "어느정도 신뢰할 수 있어요! 통계가 의미있는 수준이에요. 조금 더 쌓이면 더 정확해져요!";
        QTest::newRow("100") << 100 << "충분한 데이터가 쌓였어요! 높은 신뢰도로 활용 가능해요!" << "rgb(16, 185, 129)" << "높음"
                             << "충분한 데이터가 쌓였어요! 높은 신뢰도로 분석을 활용하세요!";
    }
    void dataCell() {
        QFETCH(int, n);
        QFETCH(QString, line);
        QFETCH(QString, color);
        QFETCH(QString, level);
        QFETCH(QString, now);
        // Picks outside both zones and without a size count in the overall total alone, so n is
        // the number the cell sees. That they are all wins plays no part in the level.
        send(judged("관찰 영역", "", n, 0));
        QCOMPARE(cell(3).section(" | ", 1, 2), QStringLiteral("총 %1건이 집계되었어요 | ").arg(n) + line);
        // The count has to sit in a bold element of its own. The comparison of the plain text
        // above would not notice if that were lost.
        QCOMPARE(str("document.querySelectorAll('#st-insight-grid .st-ic')[3].querySelector('.st-ic-l1 b').textContent"),
                 QStringLiteral("%1건").arg(n));
        // The level is shown by the colour of the second line here, unlike the other cells, where
        // these tests look mainly at the first.
        QCOMPARE(cellColor(3, "st-ic-l2"), color);
        QCOMPARE(explanation("data"),
                 (QStringList{QStringLiteral("데이터 현황 | 총 %1건 집계되었어요 | 신뢰도 %2").arg(n).arg(level),
                              "Q. 신뢰도 기준이 어떻게 되나요? → 10건 미만: 데이터 부족 / 10~49건: 데이터 쌓이는 중 / "
                              "50~99건: 어느정도 신뢰 가능 / 100건 이상: 높은 신뢰도로 활용 가능해요!",
                              QStringLiteral("Q. 지금 신뢰도는 어느 수준인가요? → 현재 %1건이 집계되었어요. ").arg(n) + now,
                              "Q. 어떻게 활용하나요? → 신뢰도가 낮을수록 보조 참고용으로만 활용하고 개별 종목 분석에 더 비중을 "
                              "두세요. 데이터가 100건 이상 쌓이면 이 분석의 신뢰도가 크게 높아집니다!"}));
    }

    // The refresh button: the loading view for 3 s while the program
    // rebuilds; a list arriving meanwhile does not bring the grid back early.
    void refreshButton() {
        send(judged("주력 영역", "중소형", 3, 0));
        // Opens an explanation beforehand, so the refresh has to close it as well and not just
        // hide the grid.
        js("stInsightShowDetail('data')");
        // Records each callback with its delay in place of starting it, so the test can end the
        // loading view at will and need not wait 3 s. The replacement returns a count from 1 up,
        // as the page may keep it as a timer id.
        js("window._timers=[];window._realSetTimeout=window.setTimeout;"
           "window.setTimeout=function(f,ms){_timers.push([f,ms]);return _timers.length;};");
        // Drops the calls made before this point, so that the comparison below sees just those of
        // the click.
        h->bridge().clear();
        js("stInsightRefreshBtn.click()");
        // Calls from the page reach the program asynchronously, so they have to be flushed before
        // the list of calls is read.
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, QStringList{"onRefreshStats()"});
        QCOMPARE(shown("stInsightLoading"), QString("flex"));
        QCOMPARE(shown("st-insight-grid"), QString("none"));
        QCOMPARE(shown("st-insight-detail"), QString("none"));
        QCOMPARE(str("stInsightRefreshBtn.style.transform"), QString("rotate(360deg)"));
        // The text is spread over several elements with line breaks and indents between them; runs
        // of white space become one blank before the comparison.
        QCOMPARE(str("stInsightLoading.textContent.replace(/\\s+/g,' ').trim()"),
                 QString("ZUzu가 생각 중입니다 통계 데이터를 분석하고 있어요"));
        // The three dots share one duration and start 0.2 s apart, which makes the wave. With
        // equal delays they would blink together.
        QCOMPARE(js("[].map.call(stInsightLoading.querySelectorAll('.st-dots span'),function(s){var a=getComputedStyle(s);"
                    "return a.animationDuration+' '+a.animationDelay;})")
                     .toStringList(),
                 (QStringList{"1.2s 0s", "1.2s 0.2s", "1.2s 0.4s"}));

        send(judged("주력 영역", "중소형", 5, 0));
        QCOMPARE(shown("st-insight-grid"), QString("none"));
        // The new list is taken in at once: the hidden cell already counts 5 picks, though the
        // loading view still covers it.
        QCOMPARE(cell(3).section(" | ", 1, 1), QString("총 5건이 집계되었어요"));

        // One restore, 3000 ms after the click (other page timers may have come by).
        QCOMPARE(js("_timers.filter(function(t){return t[1]===3000;}).length").toInt(), 1);
        // The real function is put back before the callback runs, so that timers started from then
        // on work normally.
        js("setTimeout=_realSetTimeout;_timers.filter(function(t){return t[1]===3000;})[0][0]()");
        QCOMPARE(shown("stInsightLoading"), QString("none"));
        QCOMPARE(shown("st-insight-grid"), QString("grid"));
        // The computed value lists one width per column, so two entries mean that the grid has its
        // two columns again.
        QCOMPARE(str("getComputedStyle(document.getElementById('st-insight-grid')).gridTemplateColumns").split(' ').size(), 2);
        QCOMPARE(str("stInsightRefreshBtn.style.transform"), QString("rotate(0deg)"));

        // Without the bridge the button only plays its loading view.
        js("window._B=B;B=null;stRefreshInsight()");
        // B is the page's handle to the program. Calling a method on null would throw and be
        // caught by cleanup(), so this also shows that the page checks it first.
        QCOMPARE(shown("stInsightLoading"), QString("flex"));
        js("B=window._B");
    }

    void detailViews_data() {
        // All rows describe the same nine picks, which detailViews() builds, seen from the five
        // cards. The card texts are written with blanks for reading; the comparison removes them.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("head");  // title | badge
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("rows");
        // The table runs from the overall record through each zone with its two sizes. An empty
        // class such as 중소형 in the trade zone keeps its row with zeros.
        QTest::newRow("overall") << "overall" << "전체 승률 상세 | 전체"
                                 << QStringList{"전체 승률 66.7% 승 6패 3", "주력 영역 75% 승 3패 1", "매매 영역 60% 승 3패 2"}
                                 << QStringList{"전 체  승 률 | 9 | 6 | 3 | 66.7%", "주력 영역 전체 | 4 | 3 | 1 | 75%",
                                                "중소형 | 3 | 3 | 0 | 100%", "대형 | 1 | 0 | 1 | 0%",
                                                "매매 영역 전체 | 5 | 3 | 2 | 60%", "중소형 | 0 | 0 | 0 | 0%",
                                                "대형 | 5 | 3 | 2 | 60%"};
        QTest::newRow("major") << "major" << "주력 영역 상세 | 주력"
                               << QStringList{"주력 영역 75% 승 3패 1", "중소형 100% 승 3패 0", "대형 0% 승 0패 1"}
                               << QStringList{"주력 영역 전체 | 4 | 3 | 1 | 75%", "중소형 | 3 | 3 | 0 | 100%",
                                              "대형 | 1 | 0 | 1 | 0%"};
        QTest::newRow("trade") << "trade" << "매매 영역 상세 | 매매"
                               << QStringList{"매매 영역 60% 승 3패 2", "중소형 0% 승 0패 0", "대형 60% 승 3패 2"}
                               << QStringList{"매매 영역 전체 | 5 | 3 | 2 | 60%", "중소형 | 0 | 0 | 0 | 0%",
                                              "대형 | 5 | 3 | 2 | 60%"};
        // The day view has the same shape as a zone view: the total first, then the two sizes. Its
        // figures come from the three picks marked for day 1.
        QTest::newRow("day1") << "day1" << "1일차 승률 상세 | 1일차"
                              << QStringList{"1일차 승률 66.7% 승 2패 1", "중소형 100% 승 2패 0", "대형 0% 승 0패 1"}
                              << QStringList{"1일차 전체 | 3 | 2 | 1 | 66.7%", "중소형 1일차 | 2 | 2 | 0 | 100%",
                                             "대형 1일차 | 1 | 0 | 1 | 0%"};
        // No pick carries a day 2 result, so this row covers a view without data: its cards and
        // table read 0% and not a dash.
        QTest::newRow("day2") << "day2" << "2일차 승률 상세 | 2일차"
                              << QStringList{"2일차 승률 0% 승 0패 0", "중소형 0% 승 0패 0", "대형 0% 승 0패 0"}
                              << QStringList{"2일차 전체 | 0 | 0 | 0 | 0%", "중소형 2일차 | 0 | 0 | 0 | 0%",
                                             "대형 2일차 | 0 | 0 | 0 | 0%"};
    }
    void detailViews() {
        QFETCH(QString, key);
        QFETCH(QString, head);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, rows);
        // The indexes are 0 to 2 for the main zone's small wins, 3 for its large loss, 4 to 6 for
        // the trade zone's large wins and 7 and 8 for its losses: 6 wins of 9 overall.
        Rows picks = judged("주력 영역", "중소형", 3, 0) + judged("주력 영역", "대형", 0, 1) + judged("매매 영역", "대형", 3, 2);
        // Adds day 1 results to existing picks, so that zones and days are filled from the same
        // rows: two small wins and one large loss make 2 of 3, or 66.7%. Changing the order of the
        // picks above would move these marks.
        picks[0].set("1일차승패", "승");
        picks[1].set("1일차승패", "승");
        picks[3].set("1일차승패", "패");
        send(picks);
        js(QStringLiteral("document.querySelector('.st-card[data-key=\"%1\"]').click()").arg(key));
        QCOMPARE(shown("stMain"), QString("none"));
        QCOMPARE(shown("stDetail"), QString("block"));
        // The page remembers which view is open. themeChange() depends on this key, as the open
        // view is drawn again after a change of look.
        QCOMPARE(str("window._stDetailKey"), key);
        QCOMPARE(str("stDetailTitle.textContent") + " | " + str("stDetailBadge.textContent"), head);
        // Blanks are taken out on both sides, so the spacing inside a card does not matter, while
        // the order and the figures do.
        QCOMPARE(js("[].map.call(stDetailCards.children,function(c){return c.textContent.replace(/ /g,'');})")
                     .toStringList()
                     .join("/"),
                 cards.join("/").remove(' '));
        QCOMPARE(tableRows("stDetailBody"), rows);
        QCOMPARE(js("[].map.call(stDetailBody.rows,function(r){return r.className;})").toStringList().first(),
                 QString("st-main-row"));
        QCOMPARE(str("stDetailBadge.style.color"), str("stDetailBadge.style.borderColor"));
        // Losses: blue above 0, a grey 0 otherwise.
        QCOMPARE(js("[].map.call(stDetailBody.rows,function(r){return r.cells[3].className;})").toStringList().join(","),
                 js("[].map.call(stDetailBody.rows,function(r){return r.cells[3].textContent==='0'?'st-num st-zero':"
                    "'st-num st-l';})")
                     .toStringList()
                     .join(","));
        js("document.getElementById('stGoBackBtn').click()");
        QCOMPARE(shown("stMain"), QString("block"));
        QCOMPARE(shown("stDetail"), QString("none"));
        // The key must be cleared on the way back. The comparison is made in the page, because
        // str() could not tell null from an empty string.
        QVERIFY(js("window._stDetailKey === null").toBool());
    }

    void detailColors() {
        send(judged("주력 영역", "중소형", 3, 0));
        js("stShowDetail('overall')");
        // The overall view shows its own colour first, then those of the main and the trade zone.
        QCOMPARE(js("[].map.call(stDetailCards.querySelectorAll('.st-dcard-val'),function(v){return v.style.color;})")
                     .toStringList(),
                 (QStringList{"rgb(167, 139, 250)", "rgb(248, 113, 113)", "rgb(129, 140, 248)"}));
        // The seven rates follow the rows: one overall, three of the main zone and three of the
        // trade zone. The rows of the sizes take the colour of their zone.
        QCOMPARE(js("[].map.call(stDetailBody.querySelectorAll('.st-rt-v'),function(v){return v.style.color;})")
                     .toStringList(),
                 (QStringList{"rgb(167, 139, 250)", "rgb(248, 113, 113)", "rgb(248, 113, 113)", "rgb(248, 113, 113)",
                              "rgb(129, 140, 248)", "rgb(129, 140, 248)", "rgb(129, 140, 248)"}));
        // The card's bar: wins p %, losses the rest to one decimal.
        send(judged("주력 영역", "중소형", 1, 2));
        js("stShowDetail('major')");
        // 1 of 3 gives 33.3%, and the rest is 100 - 33.3 = 66.7. Taking the second part as the
        // rest makes the two fill the bar exactly.
        QCOMPARE(str("stDetailCards.querySelector('.st-dcard-w').style.width") + " " +
                     str("stDetailCards.querySelector('.st-dcard-l').style.width"),
                 QString("33.3% 66.7%"));
        QCOMPARE(str("stDetailBadge.style.color"), QString("rgb(248, 113, 113)"));
    }

    // The detail view and the cells are drawn again in the new look; the open
    // detail view stays open.
    void themeChange() {
        send(judged("주력 영역", "중소형", 3, 1));
        // Keeps the present elements and the slider's track for comparison. A redraw gives the
        // same texts, so only the identity of the elements can show that it took place.
        js("stShowDetail('major');window._oldCard=stDetailCards.firstChild;"
           "window._oldCell=document.querySelector('#st-insight-grid .st-ic');"
           "window._track=getComputedStyle(stSimSlider).backgroundImage;");
        js("setTheme(false,false)");
        QCOMPARE(shown("stDetail"), QString("block"));
        QCOMPARE(str("window._stDetailKey"), QString("major"));
        QVERIFY(!js("stDetailCards.firstChild===window._oldCard").toBool());
        QVERIFY(!js("document.querySelector('#st-insight-grid .st-ic')===window._oldCell").toBool());
        QCOMPARE(texts("#stDetailCards .st-dcard-val").first(), QString("75%"));
        // The track has a theme-dependent part, so its computed background must differ in the new
        // look although the slider has not moved.
        QVERIFY(str("getComputedStyle(stSimSlider).backgroundImage") != str("window._track"));
        // With the detail view closed, a second change of look must not open it again. It also
        // goes back to the first look, so the track can be compared with the stored one.
        js("stGoBack();setTheme(true,false)");
        QCOMPARE(shown("stMain"), QString("block"));
        QCOMPARE(shown("stDetail"), QString("none"));
        QCOMPARE(str("getComputedStyle(stSimSlider).backgroundImage"), str("window._track"));
    }

    void simJudge_data() {
        // The result is 승, 패 or null for a pick that cannot be judged. A small pick is decided by
        // r1 alone. A large one wins if either day reaches the target and loses only once r2 is
        // known and r1 has not reached it.
        QTest::addColumn<QString>("row");  // JSON
        QTest::addColumn<double>("t");
        QTest::addColumn<QString>("result");
        // r2 is well above the target but must not help a small pick without a day 1 return.
        QTest::newRow("small: no day-1 return") << "{\"size\":\"중소형\",\"r1\":\"\",\"r2\":\"9\"}" << 3.0 << "null";
        // Reaching the target exactly is a win, and the percent sign is ignored.
        QTest::newRow("small: at the target") << "{\"size\":\"중소형\",\"r1\":\"3%\"}" << 3.0 << "승";
        QTest::newRow("small: below") << "{\"size\":\"중소형\",\"r1\":\"2.99%\",\"r2\":\"9\"}" << 3.0 << "패";
        QTest::newRow("small: blanks and sign") << "{\"size\":\"중소형\",\"r1\":\" +3.5 % \"}" << 3.5 << "승";
        QTest::newRow("small: not a number") << "{\"size\":\"중소형\",\"r1\":\"abc\"}" << 3.0 << "null";
        // A number at the start is enough: "4.5x" is read as 4.5, while "abc" above gives no
        // number at all.
        QTest::newRow("small: leading number") << "{\"size\":\"중소형\",\"r1\":\"4.5x\"}" << 4.0 << "승";
        // JavaScript would read this text as a number that beats any target, so it has to be
        // rejected explicitly.
        QTest::newRow("small: Infinity is no return") << "{\"size\":\"중소형\",\"r1\":\"Infinity\"}" << 3.0 << "null";
        QTest::newRow("large: neither") << "{\"size\":\"대형\",\"r1\":\"\",\"r2\":\"\"}" << 3.0 << "null";
        // 2 is below the target, but a large pick still has its second day, so it stays open and
        // is not yet a loss.
        QTest::newRow("large: day 1 below waits") << "{\"size\":\"대형\",\"r1\":\"2\",\"r2\":\"\"}" << 3.0 << "null";
        QTest::newRow("large: day 1 reaches") << "{\"size\":\"대형\",\"r1\":\"3.0\"}" << 3.0 << "승";
        QTest::newRow("large: day 2 reaches") << "{\"size\":\"대형\",\"r1\":\"2\",\"r2\":\"4\"}" << 3.0 << "승";
        QTest::newRow("large: both below") << "{\"size\":\"대형\",\"r1\":\"2\",\"r2\":\"-1\"}" << 3.0 << "패";
        // An unreadable day 1 does not block the judgement: 2.5 on day 2 is below 3, so the pick
        // is lost.
        QTest::newRow("large: only day 2") << "{\"size\":\"대형\",\"r1\":\"x\",\"r2\":\"2.5%\"}" << 3.0 << "패";
        QTest::newRow("large: at a higher target") << "{\"size\":\"대형\",\"r1\":\"6\",\"r2\":\"2\"}" << 6.5 << "패";
        QTest::newRow("other size") << "{\"size\":\"\",\"r1\":\"9\",\"r2\":\"9\"}" << 3.0 << "null";
        // The size is compared exactly. One trailing blank makes it an unknown size, and the 9 is
        // not looked at.
        QTest::newRow("size with a blank") << "{\"size\":\"대형 \",\"r1\":\"9\"}" << 3.0 << "null";
    }
    void simJudge() {
        QFETCH(QString, row);
        QFETCH(double, t);
        QFETCH(QString, result);
        // String() turns null into the text "null", which keeps it apart from an empty string. The
        // second arg() also scans the row just put in, so a row must not contain a percent sign
        // directly followed by a digit.
        QCOMPARE(str(QStringLiteral("String(stSimJudge(%1,%2))").arg(row).arg(t)), result);
    }

    // Rows at the baseline read "기준"; elsewhere the change against it.
    void simulator() {
        // At 3% the two small main picks win, the large trade pick wins through 5.5 on day 2 and
        // the small trade pick loses: 3 of 4. The large main pick waits for day 2, and the other
        // rows have no counted zone, an unknown size or no readable return.
        pfRows("[{\"zone\":\"주력 영역\",\"size\":\"중소형\",\"r1\":\"4.0%\"},"
               "{\"zone\":\"주력 영역\",\"size\":\"중소형\",\"r1\":\"6\"},"
               "{\"zone\":\"주력 영역\",\"size\":\"대형\",\"r1\":\"2\",\"r2\":\"\"},"
               "{\"zone\":\"매매 영역\",\"size\":\"대형\",\"r1\":\"2\",\"r2\":\"5.5\"},"
               "{\"zone\":\"매매 영역\",\"size\":\"중소형\",\"r1\":\"1\"},"
               "{\"zone\":\"관찰 영역\",\"size\":\"중소형\",\"r1\":\"9\"},"
               "{\"zone\":\"매매 영역\",\"size\":\"대형 \",\"r1\":\"9\"},"
               "{\"zone\":\"주력\",\"size\":\"중소형\",\"r1\":\"abc\",\"r2\":\"\"},"
               "{\"zone\":\"주력매매\",\"size\":\"중소형\",\"r1\":\"\"}]");
        // Setting the rows draws nothing by itself; the list that follows does.
        send({});
        QCOMPARE(tableRows("stSimBody"),
                 (QStringList{"전체 | 4 | 3 | 1 | 75%기준", "주력 영역 전체 | 2 | 2 | 0 | 100%기준",
                              "└ 중소형 | 2 | 2 | 0 | 100%기준", "└ 대형 | 0 | 0 | 0 | 0%기준",
                              "매매 영역 전체 | 2 | 1 | 1 | 50%기준", "└ 중소형 | 1 | 0 | 1 | 0%기준",
                              "└ 대형 | 1 | 1 | 0 | 100%기준"}));
        QCOMPARE(js("[].map.call(stSimBody.rows,function(r){return r.className;})").toStringList(),
                 (QStringList{"st-main-row", "st-main-row", "st-sub-row", "st-sub-row", "st-main-row", "st-sub-row",
                              "st-sub-row"}));

        // Goes through the input event, as moving the slider does. At 5% the pick with 4.0 becomes
        // a loss, while 6 and 5.5 still win, which leaves 2 of 4.
        js("stSimSlider.value='5';stSimSlider.dispatchEvent(new Event('input'))");
        QCOMPARE(str("stSimVal.textContent"), QString("5.0%"));
        // The change is taken row by row against that row's own rate at 3%: overall 50 - 75 = -25,
        // main zone 50 - 100 = -50. Rows whose rate did not move still read 기준.
        QCOMPARE(tableRows("stSimBody"),
                 (QStringList{"전체 | 4 | 2 | 2 | 50%-25%", "주력 영역 전체 | 2 | 1 | 1 | 50%-50%",
                              "└ 중소형 | 2 | 1 | 1 | 50%-50%", "└ 대형 | 0 | 0 | 0 | 0%기준",
                              "매매 영역 전체 | 2 | 1 | 1 | 50%기준", "└ 중소형 | 1 | 0 | 1 | 0%기준",
                              "└ 대형 | 1 | 1 | 0 | 100%기준"}));
        QCOMPARE(str("stSimBody.rows[0].querySelector('.st-sim-d').className"), QString("st-sim-d st-sim-down"));

        // Below the baseline the waiting large pick is decided.
        js("stSimSlider.value='1.5';stSimUpdate()");
        QCOMPARE(str("stSimVal.textContent"), QString("1.5%"));
        // The large main pick with 2 now wins on day 1, so the total grows from 4 to 5 with 4
        // wins: 80 - 75 = +5. Its own row had no picks and 0% at the baseline, hence +100%.
        QCOMPARE(tableRows("stSimBody").mid(0, 4),
                 (QStringList{"전체 | 5 | 4 | 1 | 80%+5%", "주력 영역 전체 | 3 | 3 | 0 | 100%기준",
                              "└ 중소형 | 2 | 2 | 0 | 100%기준", "└ 대형 | 1 | 1 | 0 | 100%+100%"}));
        QCOMPARE(str("stSimBody.rows[0].querySelector('.st-sim-d').className"), QString("st-sim-d st-sim-up"));
        // The track is filled up to (t - 1) / 9 of its width.
        QVERIFY2(str("stSimSlider.style.background").contains("#a78bfa 5.55556%, var(--st-track) 5.55556%"), qPrintable(str("stSimSlider.style.background")));

        // The slider's range and marks.
        QCOMPARE(str("[stSimSlider.min,stSimSlider.max,stSimSlider.step,stSimSlider.defaultValue].join(' ')"),
                 QString("1 10 0.5 3"));
        QCOMPARE(texts(".st-sim-marks span"), (QStringList{"1%", "3%", "5%", "7%", "10%"}));
    }

    // Rows without a readable return or size count nowhere and show nothing odd.
    void simulatorOddRows() {
        // Covers a null return, a null and an absent zone, a null in place of a row, NaN as text,
        // a number that overflows to infinity, a lone minus sign and an unreadable date. None may
        // throw, as cleanup() would report it.
        pfRows("[{\"zone\":\"주력 영역\",\"size\":\"중소형\",\"r1\":null},{\"zone\":null,\"size\":\"대형\",\"r1\":\"5\"},"
               "{\"size\":\"중소형\",\"r1\":\"5\"},null,{\"zone\":\"매매 영역\",\"size\":\"대형\",\"r1\":\"NaN\",\"r2\":\"1e999\"},"
               "{\"zone\":\"매매 영역\",\"size\":\"중소형\",\"r1\":\"-\",\"fw\":\"승\",\"date\":\"nope\"}]");
        send({});
        QCOMPARE(tableRows("stSimBody").first(), QString("전체 | 0 | 0 | 0 | 0%기준"));
        // The last row is an overall win, but its date cannot be read, so it belongs to no
        // weekday.
        QCOMPARE(texts(".st-wd-rate"), (QStringList{"-", "-", "-", "-", "-"}));
    }

    void weekdays() {
        // Mon and Thu 3 of 4, Tue 1 of 2; the rest left out for their reasons.
        QString rows = "[";
        // Appends one object with a comma after it; the last comma is cut off before the list is
        // sent. The key argument allows the date to stand under another name.
        auto add = [&](const char* date, const char* fw, const char* key = "date") {
            rows += QStringLiteral("{\"%1\":\"%2\",\"fw\":\"%3\"},").arg(key, date, fw);
        };
        // A Monday and a Thursday with two wins and one loss each. The single wins added below
        // bring both to 3 of 4.
        for (const char* d : {"2025-03-03", "2025-03-06"}) {
            add(d, "승");
            add(d, "승");
            add(d, "패");
        }
        add("2025-03-10", "승");                 // Monday
        // The month has one digit here, so this row covers both the other column name and a date
        // without leading zeros.
        add("2025-3-13", "승", "저장일");         // Thursday, under the column name
        add("2025-03-04", "승");
        add("2025-03-04", "패");
        add("2025-03-08", "승");                 // Saturday
        add("2025-03-09", "승");                 // Sunday
        // This and the dotted date below both stand for Wednesday, so counting either would show
        // in the third column, which is expected to be empty.
        add("2025-03-05", "");                   // not judged
        add("2025-02-30", "승");                 // no such day
        add("2025.03.05", "승");                 // 10 characters: read as written, and fails
        add("2025.3.7", "패");                   // Friday once its dots become dashes
        rows.chop(1);
        pfRows(rows + "]");
        send({});
        QCOMPARE(texts(".st-wd-day"), (QStringList{"월", "화", "수", "목", "금"}));
        // Friday has one loss and reads 0%, while Wednesday has no counted pick and reads a dash.
        // The two cases must stay distinct.
        QCOMPARE(texts(".st-wd-rate"), (QStringList{"75%", "50%", "-", "75%", "0%"}));
        QCOMPARE(texts(".st-wd-cnt"), (QStringList{"3/4", "1/2", "데이터 없음", "3/4", "0/1"}));
        // Monday and Thursday tie at 75%, and both are marked: a tie does not go to the earlier
        // day.
        QCOMPARE(js("[].map.call(document.querySelectorAll('.st-wd'),function(c){return c.classList.contains('st-wd-best');})")
                     .toList(),
                 (QVariantList{true, false, false, true, false}));
        QCOMPARE(js("[].map.call(document.querySelectorAll('.st-wd-rate'),function(c){return c.style.color;})").toStringList(),
                 (QStringList{"rgb(251, 113, 133)", "rgb(167, 139, 250)", "var(--t5)", "rgb(251, 113, 133)",
                              "rgb(167, 139, 250)"}));
        // The height of the bar is the rate itself, 1 of 2 for Tuesday.
        QCOMPARE(str("document.querySelectorAll('.st-wd')[1].querySelector('.st-wd-bar').style.height"), QString("50%"));
        // A day without data has no bar at all, rather than one of height 0.
        QCOMPARE(js("document.querySelectorAll('.st-wd')[2].querySelector('.st-wd-bar')===null").toBool(), true);

        // Only losses: no best day.
        pfRows("[{\"date\":\"2025-03-03\",\"fw\":\"패\"},{\"date\":\"2025-03-04\",\"fw\":\"패\"}]");
        send({});
        QCOMPARE(texts(".st-wd-rate"), (QStringList{"0%", "0%", "-", "-", "-"}));
        // The highest rate is 0 here, and all days with data share it. Without a special rule for
        // 0, two losing days would be marked as best.
        QCOMPARE(js("document.querySelectorAll('.st-wd-best').length").toInt(), 0);
    }

    // A profit refresh alone does not redraw the simulator or the weekday view.
    void redrawnOnlyByTheList() {
        // Draws both views once while there are no rows, so that the dashes below are known to be
        // the old drawing.
        send({});
        pfRows("[{\"date\":\"2025-03-03\",\"fw\":\"승\",\"zone\":\"주력 영역\",\"size\":\"중소형\",\"r1\":\"5\"}]");
        QCOMPARE(texts(".st-wd-rate").first(), QString("-"));
        QCOMPARE(tableRows("stSimBody").first(), QString("전체 | 0 | 0 | 0 | 0%기준"));
        // The same empty list as before: what changes the figures is the rows set in between,
        // which are read at this moment. The return of 5 reaches the 3% target, and the Monday
        // pick is a win.
        send({});
        QCOMPARE(texts(".st-wd-rate").first(), QString("100%"));
        QCOMPARE(tableRows("stSimBody").first(), QString("전체 | 1 | 1 | 0 | 100%기준"));
    }

    void panelTexts() {
        // No list is sent in this test, so these are the fixed texts of the template. The titles
        // and badges also fix the order of the five cards, which the lists in emptyStore() rely
        // on.
        QCOMPARE(texts("#stMain .st-card-title"), (QStringList{"전체 승률", "주력 영역", "매매 영역", "1일차 승률", "2일차 승률"}));
        QCOMPARE(texts("#stMain .st-badge"), (QStringList{"전체", "주력", "매매", "1일차", "2일차"}));
        QCOMPARE(texts("#stMain .st-more").size(), 5);
        QCOMPARE(texts("#stMain .st-more").first(), QString("클릭하여 상세 보기 →"));
        QCOMPARE(texts("#stMain .st-box-title"), (QStringList{"요일별 승률 분석", "목표 수익률 시뮬레이터"}));
        QCOMPARE(str("document.querySelector('.st-ins-title').textContent"), QString("ZUzu의 분석 · 현재 통계 기준"));
        QCOMPARE(str("stInsightRefreshBtn.textContent"), QString("↻"));
        QCOMPARE(str("document.querySelector('.st-sim-desc').textContent"),
                 QString("목표 수익률을 조절하면 그 기준으로 1·2일차 승패를 다시 계산합니다"));
        // Two tables share the same five headings, one in the detail view and one in the
        // simulator, so the list appears twice.
        QCOMPARE(texts("#p-통계 thead th"),
                 (QStringList{"구분", "건수", "승", "패", "승률", "구분", "건수", "승", "패", "승률"}));
        QCOMPARE(str("document.getElementById('stGoBackBtn').textContent"), QString("← 뒤로"));
        // The detail view and the loading view have to start hidden, before any script has shown
        // or hidden them.
        QCOMPARE(shown("stDetail"), QString("none"));
        QCOMPARE(shown("stInsightLoading"), QString("none"));
    }
};

// The test class is declared in this source file and not in a header, so the moc file has to be
// included here, after the class.
PELAMIR_ENGINE_TEST_MAIN(TestPageStats, QApplication)
#include "test_page_stats.moc"
