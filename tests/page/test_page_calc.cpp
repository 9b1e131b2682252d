// The buy and the average-price calculators in QtWebEngine: every worked
// example, inputs that read no number, the fixed values and their save, the
// rows and tabs, and applying an average into a my-trades row's drawer.

#include <QApplication>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"
#include "views/profit_view.h"

using pagetest::js_str;
using pagetest::PageHarness;

// Drives both calculators as a user would and compares everything they show as one joined string.
// The helpers write fields, trigger the calculation and read the results; traffic to the program
// is read from the harness bridge, which also supplies the answers for saving and loading. The
// page is loaded afresh before every test and every data row, while the harness and its bridge
// live for the whole run, so init also resets the bridge's answers. After each run cleanup looks
// for script errors and for numbers that came out as NaN or Infinity.
class TestPageCalc : public QObject {
    Q_OBJECT

    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    QStringList texts(const QString& selector) { return h->texts(selector); }
    // Reading empties the record, so a result holds only the calls made since the last read. A
    // failed flush merely warns here; the comparison in the test then decides.
    QStringList calls() {
        if (!h->flushBridge()) qWarning("bridge calls did not arrive");
        QStringList c = h->bridge().calls;
        h->bridge().clear();
        return c;
    }
    // Joins eight parts in a fixed order. The tags come last, so a calculator without a result
    // yields text ending in a bar and a space.
    QString buyShown() {
        return str("['bcQty','bcQtySub','bcMarginNeed','bcMarginSub','bcTotal','bcTargetPrice','bcTargetSub','bcTags']"
                   ".map(function(id){return document.getElementById(id).textContent}).join(' | ')");
    }
    // Assigning a value from script fires no input event, so the calculation is called directly
    // and the digit grouping of the investment field is not involved.
    void setBuy(const QString& invest, const QString& price, const QString& target, const QString& margin) {
        js(QStringLiteral("bcInvest.value=%1;bcPrice.value=%2;bcTarget.value=%3;bcMargin.value=%4;buyCalcCalc()")
               .arg(js_str(invest), js_str(price), js_str(target), js_str(margin)));
    }
    // Fills a tab's rows (adding rows as needed) and computes.
    void setRows(const QString& side, const QList<QPair<QString, QString>>& rows) {
        const QString box = side == "buy" ? "avgCalcEntries" : "avgCalcSellEntries";
        // Reset leaves two empty rows, which is why the adding loop starts at 2: three pairs need
        // one press of Add.
        js(QStringLiteral("%1Reset.click()").arg(box));
        for (int i = 2; i < rows.size(); ++i) js(QStringLiteral("%1Add.click()").arg(box));
        // Price and quantity are both written before the single input event, so the calculation
        // sees the complete row.
        for (int i = 0; i < rows.size(); ++i)
            js(QStringLiteral("(function(){var r=%1.querySelectorAll('.ac-row')[%2];r.querySelector('.ac-price').value=%3;"
                              "r.querySelector('.ac-qty').value=%4;r.querySelector('.ac-qty').dispatchEvent(new Event('input'));})()")
                   .arg(box)
                   .arg(i)
                   .arg(js_str(rows[i].first), js_str(rows[i].second)));
    }
    // Adds a last part for the apply button, on or off, so every comparison also checks whether
    // the average may be applied.
    QString avgShown(const QString& side) {
        const QString ids = side == "buy" ? "['acAvg','acAmt','acQty','acCnt','acTags']"
                                          : "['acSellAvg','acSellAmt','acSellQty','acSellCnt','acSellTags']";
        const QString apply = side == "buy" ? "acApplyBtn" : "acSellApplyBtn";
        return str(ids + ".map(function(id){return document.getElementById(id).textContent}).join(' | ')") + " | " +
               (js(apply + ".disabled").toBool() ? "off" : "on");
    }
    // A my-trades table of three marked picks.
    void myTable() {
        pelamir::ProfitPayload p;
        for (const char* n : {"에코프로", "한미반도체", "삼성전자"}) {
            pelamir::ProfitRow r;
            r.date = "2025-03-05";
            r.name = n;
            r.close = "100";
            r.h1 = "104";
            r.h2 = "101";
            r.size = "중소형";
            p.rows.push_back(r);
        }
        js(QString::fromStdString(pelamir::profit_script(p)));
        // The keys join date, name and close exactly as in the rows above; a key that differs
        // would leave its pick unmarked.
        js("loadMyChecked({'2025-03-05|에코프로|100':true,'2025-03-05|한미반도체|100':true,'2025-03-05|삼성전자|100':true});"
           "goMyTab()");
        // Throws away the calls made while the table was drawn, such as the request for the
        // overrides, so that tests see only their own.
        calls();
    }

private slots:
    void initTestCase() { h = new PageHarness; }
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    void init() {
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        h->bridge().clear();
        // The bridge outlives the page, so a failure or an answer set by one test would otherwise
        // reach the next.
        h->bridge().saveSucceeds = true;
        h->bridge().buyCalcAnswer = "{}";
    }
    void cleanup() {
        // Runs after every data row too, so a script error fails the case that caused it.
        QCOMPARE(h->page()->errors, QStringList());
        QVERIFY(!str("document.body.innerText").contains("NaN"));
        QVERIFY(!str("document.body.innerText").contains("Infinity"));
    }

    void buyCalculator_data() {
        QTest::addColumn<QString>("invest");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("shown");
        // The text shown when nothing can be computed: dashes, the bare units and no tag at the
        // end.
        const QString dash = "— | 주 | — | 원 | — | — | 원 | ";
        // 999 buys 3 whole shares at 300, costing 900, of which 40% is 360. The target is 309, so
        // the gain is 3 times 9, or 27, and 27 over 360 is 7.5%.
        QTest::newRow("worked example") << "999" << "300" << "3" << "40"
                                        << "3 | 주 · 총 900원 | 360 | 원 (40% 적용) | 900 | 309 | 원 (+3%) | "
                                           "목표가 도달 시 +27원 (증거금 대비 +7.5%)";
        QTest::newRow("target empty counts as 3") << "999" << "300" << "" << "40"
                                                  << "3 | 주 · 총 900원 | 360 | 원 (40% 적용) | 900 | 309 | 원 (+3%) | "
                                                     "목표가 도달 시 +27원 (증거금 대비 +7.5%)";
        QTest::newRow("target 0 counts as 3") << "999" << "300" << "0" << "40"
                                              << "3 | 주 · 총 900원 | 360 | 원 (40% 적용) | 900 | 309 | 원 (+3%) | "
                                                 "목표가 도달 시 +27원 (증거금 대비 +7.5%)";
        // No share can be bought, so gain and margin are both 0; the ratio is shown as 0.0%
        // instead of the NaN a plain division would give.
        QTest::newRow("investment below the price") << "100" << "300" << "3" << "40"
                                                    << "0 | 주 · 총 0원 | 0 | 원 (40% 적용) | 0 | 309 | 원 (+3%) | "
                                                       "목표가 도달 시 +0원 (증거금 대비 +0.0%)";
        // 15750 plus 2.5% is 16143.75, shown as 16,144. The gain is taken from that rounded price:
        // 394 times 1,904 is 750,176.
        QTest::newRow("grouped investment, decimal target")
            << "30,000,000" << "15750" << "2.5" << "40"
            << "1,904 | 주 · 총 29,988,000원 | 11,995,200 | 원 (40% 적용) | 29,988,000 | 16,144 | 원 (+2.5%) | "
               "목표가 도달 시 +750,176원 (증거금 대비 +6.3%)";
        // Unlike the target, an empty margin has no default and blanks the whole result.
        QTest::newRow("margin cleared") << "999" << "300" << "3" << "" << dash;
        QTest::newRow("no price") << "999" << "" << "3" << "40" << dash;
        QTest::newRow("letters") << "abc" << "300" << "3" << "40" << dash;
        QTest::newRow("zero investment") << "0" << "300" << "3" << "40" << dash;
        QTest::newRow("negative price") << "999" << "-300" << "3" << "40" << dash;
        QTest::newRow("negative margin") << "999" << "300" << "3" << "-40" << dash;
        // 1e400 is beyond the range of a double and reads as Infinity, so it counts as no number.
        QTest::newRow("too large to hold") << "1e400" << "300" << "3" << "40" << dash;
        // Both inputs are finite here, but their quotient overflows, so the results need a check
        // of their own.
        QTest::newRow("results too large") << QString(300, '9') << "1e-300" << "3" << "40" << dash;
        // The target 1.03 rounds back to the price of 1, so the gain is 0 even with this many
        // shares.
        QTest::newRow("large but finite") << "100000000000000000000" << "1" << "3" << "100"
                                          << "100,000,000,000,000,000,000 | 주 · 총 100,000,000,000,000,000,000원 | "
                                             "100,000,000,000,000,000,000 | 원 (100% 적용) | 100,000,000,000,000,000,000 | "
                                             "1 | 원 (+3%) | 목표가 도달 시 +0원 (증거금 대비 +0.0%)";
        // A gain of 1 on a margin of 80 is 1.25%, which must show as 1.3 and not 1.2.
        QTest::newRow("half a tenth rounds up") << "100" << "100" << "1" << "80"
                                                << "1 | 주 · 총 100원 | 80 | 원 (80% 적용) | 100 | 101 | 원 (+1%) | "
                                                   "목표가 도달 시 +1원 (증거금 대비 +1.3%)";
    }
    void buyCalculator() {
        QFETCH(QString, invest);
        QFETCH(QString, price);
        QFETCH(QString, target);
        QFETCH(QString, margin);
        QFETCH(QString, shown);
        js("openBuyCalc()");
        setBuy(invest, price, target, margin);
        QCOMPARE(buyShown(), shown);
        // The red tag has to be there exactly when a result is expected, which the end of the
        // expected text tells.
        QCOMPARE(str("bcTags.querySelector('.calc-tag') ? bcTags.querySelector('.calc-tag').className : ''"),
                 shown.endsWith("| ") ? QString() : QString("calc-tag red"));
    }

    void buyCalculatorLooks() {
        js("openBuyCalc()");
        QCOMPARE(str("buyCalcOverlay.className"), QString("avg-calc-overlay bc open"));
        QCOMPARE(texts("#buyCalcOverlay .calc-title, #buyCalcOverlay .calc-badge"), (QStringList{"매수 계산기", "종가베팅"}));
        QCOMPARE(str("document.querySelector('#buyCalcOverlay .calc-note').textContent"),
                 QString("현재가와 증거금률을 입력하면 매수 수량과 실제 증거금을 계산합니다"));
        QCOMPARE(texts("#buyCalcOverlay .calc-label"), (QStringList{"투자 금액 (원)", "현재가 (원)", "목표 수익률 (%)", "증거금률 (%)"}));
        // The investment is a text field because it shows grouped digits; a number field would
        // reject the commas.
        QCOMPARE(js("['bcInvest','bcPrice','bcTarget','bcMargin'].map(function(id){var f=document.getElementById(id);"
                    "return f.type+' '+f.placeholder})").toStringList(),
                 (QStringList{"text 예) 30,000,000", "number 예) 15,750", "number 예) 3", "number 예) 40"}));
        QCOMPARE(texts("#buyCalcOverlay .calc-card-l"), (QStringList{"매수 가능 수량", "실제 증거금", "총 매수금액", "목표가"}));
        QCOMPARE(texts("#buyCalcOverlay .calc-card-v"), (QStringList{"—", "—", "—", "—"}));
        QCOMPARE(texts("#buyCalcOverlay .calc-actions button"), (QStringList{"새로고침", "고정값 저장", "닫기"}));
        // The same two colours are read again after the theme switch, so both looks are covered
        // without reopening the popup.
        QCOMPARE(str("getComputedStyle(bcTargetPrice).color"), QString("rgb(16, 185, 129)"));
        QCOMPARE(str("getComputedStyle(document.querySelector('#buyCalcOverlay .calc-popup')).backgroundColor"),
                 QString("rgb(12, 15, 26)"));
        QCOMPARE(str("getComputedStyle(bcInvest).height"), QString("34px"));
        js("setTheme(false,true)");
        QCOMPARE(str("getComputedStyle(bcTargetPrice).color"), QString("rgb(4, 108, 78)"));
        QCOMPARE(str("getComputedStyle(document.querySelector('#buyCalcOverlay .calc-popup')).backgroundColor"),
                 QString("rgb(255, 255, 255)"));
        js("buyCalcOverlay.click()");  // the backdrop does not close it
        QCOMPARE(str("buyCalcOverlay.className"), QString("avg-calc-overlay bc open"));
        js("bcClose2.click()");
        QCOMPARE(str("buyCalcOverlay.className"), QString("avg-calc-overlay bc"));
        // The popup has two close buttons, so it is reopened to try the second one.
        js("openBuyCalc();bcClose.click()");
        QCOMPARE(str("buyCalcOverlay.className"), QString("avg-calc-overlay bc"));
    }

    // Typing in the investment regroups its digits.
    void investmentFormatting_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("seven digits") << "1234567" << "1,234,567";
        QTest::newRow("leading zero") << "0012000" << "12,000";
        // Old commas are dropped before grouping, so a digit typed behind a group shifts them:
        // 1,2345 becomes 12,345.
        QTest::newRow("regrouped") << "1,2345" << "12,345";
        // Without a single digit the text is left as typed; once there is one, the letters are
        // dropped, as in the next row.
        QTest::newRow("letters only stay") << "abc" << "abc";
        QTest::newRow("digits among letters") << "12a34" << "1,234";
        // Thirty nines do not fit a double exactly, so the value rounds up to the next power of
        // ten.
        QTest::newRow("huge") << QString(30, '9') << "1,000,000,000,000,000,000,000,000,000,000";
    }
    void investmentFormatting() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        js("openBuyCalc()");
        // Here the input event is sent on purpose, because the grouping hangs on it.
        js(QStringLiteral("bcInvest.value=%1;bcInvest.dispatchEvent(new Event('input'))").arg(js_str(typed)));
        QCOMPARE(str("bcInvest.value"), shown);
    }

    // The fixed values: saved compact, restored at every opening, and "저장
    // 완료!" only once the program has written them.
    void fixedValues() {
        js("openBuyCalc()");
        // Without an investment the save is refused with a hint, and nothing reaches the bridge.
        js("bcInvest.value='';bcSave.click()");
        QCOMPARE(str("bcTags.textContent"), QString("투자금액을 먼저 입력해주세요"));
        QCOMPARE(str("bcTags.firstChild.className"), QString("calc-tag blue"));
        QCOMPARE(calls(), QStringList());

        setBuy("1,000,000", "15750", "2.5", "40");
        js("bcSave.click()");
        // The commas are stripped before saving, while the target is passed on as typed.
        QCOMPARE(calls(), QStringList{"onSaveBuyCalc({\"invest\":\"1000000\",\"target\":\"2.5\"})"});
        // The label changes only when the bridge's answer is back, so the check retries; the next
        // wait covers the return to the normal label.
        QTRY_COMPARE(str("bcSave.textContent"), QString("저장 완료!"));
        QCOMPARE(str("JSON.stringify(window._bcSaved)"), QString("{\"invest\":\"1000000\",\"target\":\"2.5\"}"));
        QTRY_COMPARE_WITH_TIMEOUT(str("bcSave.textContent"), QString("고정값 저장"), 3000);

        // From here the bridge reports failure, which must show in the label instead of the
        // success text.
        h->bridge().saveSucceeds = false;
        // An empty target is saved as empty; the default of 3 is used for calculating, not for
        // storing.
        js("bcTarget.value='';bcSave.click()");
        QCOMPARE(calls(), QStringList{"onSaveBuyCalc({\"invest\":\"1000000\",\"target\":\"\"})"});
        QTRY_COMPARE(str("bcSave.textContent"), QString("저장 실패"));
        QTRY_COMPARE_WITH_TIMEOUT(str("bcSave.textContent"), QString("고정값 저장"), 3000);

        // Opening fills what was saved; empty saved values leave the fields.
        js("closeBuyCalc();window._bcSaved={invest:'30000000',target:'3'};bcInvest.value='';bcTarget.value='';openBuyCalc()");
        // The saved investment is grouped again for display. The price is not among the saved
        // values and keeps what was typed before.
        QCOMPARE(str("bcInvest.value + ' ' + bcTarget.value + ' ' + bcPrice.value"), QString("30,000,000 3 15750"));
        js("closeBuyCalc();window._bcSaved={invest:'',target:''};bcInvest.value='7';bcTarget.value='9';openBuyCalc()");
        QCOMPARE(str("bcInvest.value + ' ' + bcTarget.value"), QString("7 9"));
        // A saved investment without digits is ignored like an empty one, so the 7 from the step
        // before stays.
        js("closeBuyCalc();window._bcSaved={invest:'abc',target:''};openBuyCalc()");
        QCOMPARE(str("bcInvest.value"), QString("7"));
        // Without the bridge nothing is saved.
        js("window.__B=B;B=null;bcSave.click();B=window.__B;");
        QCOMPARE(calls(), QStringList());
    }

    void reset_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("fields");
        // The third part of the fields is the price, which is expected empty in every row: the
        // reset clears it whatever the answer is.
        QTest::newRow("saved values") << "{\"invest\":\"5000000\",\"target\":\"2\"}" << "5,000,000|2|";
        QTest::newRow("nothing saved") << "{}" << "||";
        QTest::newRow("only the investment") << "{\"invest\":\"500\",\"target\":\"\"}" << "500||";
        // An answer that cannot be parsed leaves investment and target as they were.
        QTest::newRow("not JSON") << "{oops" << "1,234|5|";
        // JSON.parse does not accept a leading byte-order mark, so this otherwise valid answer
        // behaves like a broken one.
        QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "{}" << "1,234|5|";
    }
    void reset() {
        QFETCH(QString, answer);
        QFETCH(QString, fields);
        // Set before the click, because the reset asks the bridge for the saved values at that
        // moment.
        h->bridge().buyCalcAnswer = answer;
        js("openBuyCalc()");
        setBuy("1,234", "300", "5", "40");
        js("bcReset.click()");
        QCOMPARE(calls(), QStringList{"onLoadBuyCalc()"});
        // The answer arrives asynchronously, so the fields are polled; the margin and the blanked
        // result are read only after that.
        QTRY_COMPARE(str("bcInvest.value+'|'+bcTarget.value+'|'+bcPrice.value"), fields);
        QCOMPARE(str("bcMargin.value"), QString("40"));
        QCOMPARE(str("bcQty.textContent"), QString("—"));
    }

    // Every worked example of the average calculator, and inputs that count for nothing.
    void averageCalculator_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QStringList>("rows");  // price,quantity pairs
        QTest::addColumn<QString>("shown");
        // 75 plus 144 is 219, over 3 shares 73; 3% more is 75.19, shown as 75.
        QTest::newRow("buy 75x1 72x2") << "buy" << QStringList{"75", "1", "72", "2"}
                                       << "73원 | 총 219원 | 3주 | 2건 매수 | 목표가 도달 75원 (+3%) | on";
        QTest::newRow("sell 48x3 49x2") << "sell" << QStringList{"48", "3", "49", "2"}
                                        << "48원 | 총 242원 | 5주 | 2건 매도 | 체결가 적용 후 내 매매에서 수익률 확인 | on";
        // The average is 10.33 and shows as 10, but the target comes from the unrounded value:
        // 10.64 shows as 11, whereas 10 plus 3% would show as 10.
        QTest::newRow("buy 11x1 10x2") << "buy" << QStringList{"11", "1", "10", "2"}
                                       << "10원 | 총 31원 | 3주 | 2건 매수 | 목표가 도달 11원 (+3%) | on";
        // A row lacking its price or quantity is skipped and not counted, so one purchase remains.
        QTest::newRow("price without quantity") << "buy" << QStringList{"75", "", "72", "2"}
                                                << "72원 | 총 144원 | 2주 | 1건 매수 | 목표가 도달 74원 (+3%) | on";
        // 90 over 4 is 22.5, and the half rounds up to 23.
        QTest::newRow("three rows") << "sell" << QStringList{"10", "1", "20", "1", "30", "2"}
                                    << "23원 | 총 90원 | 4주 | 3건 매도 | 체결가 적용 후 내 매매에서 수익률 확인 | on";
        QTest::newRow("zero and negative") << "buy" << QStringList{"0", "5", "-3", "2"}
                                           << "— | 총 매수금액 — | — | — 건 매수 |  | off";
        QTest::newRow("letters") << "sell" << QStringList{"abc", "1", "", "x"} << "— | 총 매도금액 — | — | — 건 매도 |  | off";
        // 1e308 times 10 overflows, and that blanks the whole result although the second row alone
        // would be valid.
        QTest::newRow("too large to hold") << "buy" << QStringList{"1e308", "10", "1", "1"}
                                           << "— | 총 매수금액 — | — | — 건 매수 |  | off";
        QTest::newRow("grouped") << "buy" << QStringList{"75000", "100", "72000", "200"}
                                 << "73,000원 | 총 21,900,000원 | 300주 | 2건 매수 | 목표가 도달 75,190원 (+3%) | on";
    }
    void averageCalculator() {
        QFETCH(QString, side);
        QFETCH(QStringList, rows);
        QFETCH(QString, shown);
        js("openAvgCalc()");
        js(QStringLiteral("acSwitchTab(%1)").arg(js_str(side)));
        QList<QPair<QString, QString>> pairs;
        // The flat list is read two at a time; a price left without a partner at the end would be
        // dropped.
        for (int i = 0; i + 1 < rows.size(); i += 2) pairs << qMakePair(rows[i], rows[i + 1]);
        setRows(side, pairs);
        QCOMPARE(avgShown(side), shown);
    }

    void averageRowsAndTabs() {
        js("openAvgCalc()");
        QCOMPARE(str("avgCalcOverlay.className"), QString("avg-calc-overlay ac open"));
        QCOMPARE(str("acBadge.textContent"), QString("분할매수계산"));
        QCOMPARE(texts(".ac-tab"), (QStringList{"매수 계산", "매도 계산"}));
        QCOMPARE(js("[].map.call(avgCalcEntries.querySelectorAll('input'),function(f){return f.placeholder})").toStringList(),
                 (QStringList{"예) 75,000", "예) 100", "예) 72,000", "예) 200"}));
        QCOMPARE(js("[].map.call(avgCalcSellEntries.querySelectorAll('input'),function(f){return f.placeholder})").toStringList(),
                 (QStringList{"예) 48,000", "예) 300", "예) 49,000", "예) 200"}));
        QCOMPARE(avgShown("buy"), QString("— | 총 매수금액 — | — | — 건 매수 |  | off"));
        QCOMPARE(str("getComputedStyle(acApplyBtn).opacity"), QString("0.4"));
        QCOMPARE(str("getComputedStyle(acSellPanel).display"), QString("none"));
        // The first two rows carry example numbers as placeholders, an added row only the plain
        // field names.
        js("avgCalcEntriesAdd.click()");
        QCOMPARE(js("avgCalcEntries.querySelectorAll('.ac-row').length").toInt(), 3);
        QCOMPARE(js("[].map.call(avgCalcEntries.querySelectorAll('.ac-row')[2].querySelectorAll('input'),function(f){"
                    "return f.placeholder})").toStringList(), (QStringList{"매수가", "수량"}));
        // Four presses on three rows: two remove a row, the other two must have no effect.
        for (int i = 0; i < 4; ++i) js("avgCalcEntries.querySelector('.ac-del').click()");
        QCOMPARE(js("avgCalcEntries.querySelectorAll('.ac-row').length").toInt(), 1);  // the last row stays
        setRows("buy", {{"75", "1"}, {"72", "2"}});
        QCOMPARE(str("getComputedStyle(acApplyBtn).opacity"), QString("1"));
        js("avgCalcEntriesReset.click()");
        QCOMPARE(js("avgCalcEntries.querySelectorAll('.ac-row').length").toInt(), 2);
        QCOMPARE(avgShown("buy"), QString("— | 총 매수금액 — | — | — 건 매수 |  | off"));

        // The sell tab has its own rows and badge; the buy calculator's badge stays.
        js("openBuyCalc();closeBuyCalc();acTabSell.click()");
        QCOMPARE(str("getComputedStyle(acBuyPanel).display + ' ' + getComputedStyle(acSellPanel).display"), QString("none block"));
        QCOMPARE(str("acBadge.textContent + ' ' + acBadge.style.color"), QString("분할매도계산 rgb(96, 165, 250)"));
        QCOMPARE(str("document.querySelector('#buyCalcOverlay .calc-badge').textContent"), QString("종가베팅"));
        QCOMPARE(texts(".ac-tab.on"), QStringList{"매도 계산"});
        // Gives the sell tab a result before switching away, so the checks after the switch and
        // after reopening have something to lose.
        setRows("sell", {{"48", "3"}, {"49", "2"}});
        js("acTabBuy.click()");
        QCOMPARE(str("acBadge.textContent + ' ' + acBadge.style.color"), QString("분할매수계산 rgb(248, 113, 113)"));
        QCOMPARE(str("acSellAvg.textContent"), QString("48원"));  // untouched by the other tab
        // Closing keeps what the popup shows.
        js("closeAvgCalc();openAvgCalc()");
        QCOMPARE(str("acSellAvg.textContent"), QString("48원"));
        js("avgCalcOverlay.click()");
        QCOMPARE(str("avgCalcOverlay.className"), QString("avg-calc-overlay ac open"));
        js("avgCalcOverlay.querySelector('.ac-close').click()");
        QCOMPARE(str("avgCalcOverlay.className"), QString("avg-calc-overlay ac"));
    }

    // The average goes into the chosen pick's drawer and is applied there:
    // the buy side as the own average price, the sell side as the fill price.
    void applyIntoTheDrawer() {
        // The table must exist first, since the list of picks offered for applying comes from its
        // marked rows.
        myTable();
        js("openAvgCalc()");
        setRows("buy", {{"11", "1"}, {"10", "2"}});
        js("acApplyBtn.click()");
        QCOMPARE(texts("#acStockDrop .ac-drop-item"), (QStringList{"에코프로", "한미반도체", "삼성전자"}));
        QCOMPARE(str("acStockDrop.className"), QString("ac-drop open"));
        // The safe key is used inside element ids: the hyphens and bars of the pick's key become
        // underscores. The list also carries the closing price.
        QCOMPARE(str("window._acStockList[1].safeKey + ' ' + window._acStockList[1].close"),
                 QString("2025_03_05_한미반도체_100 100"));
        js("document.querySelectorAll('#acStockDrop .ac-drop-item')[1].click()");
        QCOMPARE(str("acStockDrop.className"), QString("ac-drop"));
        QCOMPARE(js("!!document.getElementById('myDrawer_2025_03_05_한미반도체_100')").toBool(), true);
        // Looks at the bridge without emptying it until the save has arrived; only then does
        // calls() read and clear the record.
        QTRY_VERIFY(!h->bridge().calls.isEmpty());
        // The rounded average that is shown, 10, is saved, not 10.33.
        QCOMPARE(calls(), QStringList{"onSaveOverride({\"2025-03-05|한미반도체|100\":{\"avgPrice\":\"10\"}})"});
        QCOMPARE(str("document.getElementById('mdi_avg_2025_03_05_한미반도체_100').value"), QString("10"));
        // The return is measured against the own average instead of the close: a high of 104 over
        // 10 is a gain of 940%.
        QCOMPARE(str("document.getElementById('mdr_r1_2025_03_05_한미반도체_100').textContent"), QString("+940.00%"));

        // The sell side into the open drawer, which stays open.
        js("acSwitchTab('sell')");
        setRows("sell", {{"48", "3"}, {"49", "2"}});
        js("acSellApplyBtn.click()");
        js("document.querySelectorAll('#acSellStockDrop .ac-drop-item')[1].click()");
        QTRY_VERIFY(!h->bridge().calls.isEmpty());
        // The save sends the pick's whole record, so the average price from the first step has to
        // be there beside the new fill price.
        QCOMPARE(calls(), QStringList{"onSaveOverride({\"2025-03-05|한미반도체|100\":{\"avgPrice\":\"10\",\"realH1\":\"48\"}})"});
        // Exactly one drawer row: applying again must neither close the open drawer nor add a
        // second.
        QCOMPARE(js("document.querySelectorAll('.my-drawer-row').length").toInt(), 1);
        QCOMPARE(str("document.getElementById('mdi_h1_2025_03_05_한미반도체_100').value"), QString("48"));

        // A click beside the list closes it (from 100 ms on); the button closes it too.
        js("acSellApplyBtn.click()");
        // Waits past the 100 ms mark, since a click made earlier would not close the list.
        PageHarness::pause(150);
        js("document.querySelector('#avgCalcOverlay .calc-note').click()");
        QCOMPARE(str("acSellStockDrop.className"), QString("ac-drop"));
        js("acSellApplyBtn.click()");
        QCOMPARE(str("acSellStockDrop.className"), QString("ac-drop open"));
        js("acSellApplyBtn.click()");
        QCOMPARE(str("acSellStockDrop.className"), QString("ac-drop"));
    }

    void applyWithoutMarkedPicks() {
        js("openAvgCalc()");
        setRows("buy", {{"75", "1"}, {"72", "2"}});
        js("acApplyBtn.click()");
        // With no marked picks the list still opens, but holds only this message.
        QCOMPARE(str("acStockDrop.textContent"), QString("체크된 종목이 없습니다"));
        PageHarness::pause(150);
        js("document.body.click()");
        QCOMPARE(str("acStockDrop.className"), QString("ac-drop open"));  // stays until the button is clicked again
        js("acApplyBtn.click()");
        QCOMPARE(str("acStockDrop.className"), QString("ac-drop"));
        // A pick whose drawer field is gone by then: nothing is applied.
        myTable();
        // Choosing the pick, redrawing and emptying the table happen in one script, so the fields
        // are gone before any delayed step can fill them.
        js("acApplyBtn.click();document.querySelector('#acStockDrop .ac-drop-item').click();renderMyTab();"
           "myB.textContent=''");
        // The wait gives a delayed save time to show up; checking at once would prove nothing.
        PageHarness::pause(600);
        QCOMPARE(calls(), QStringList{"onLoadOverrides()"});  // the drawing asks for the file; nothing is saved
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output is included below and has to
// come after the class.
PELAMIR_ENGINE_TEST_MAIN(TestPageCalc, QApplication)
#include "test_page_calc.moc"
