// Own trades in QtWebEngine: the marks of the profit tab's selection mode and
// what they send to the check file, the my-trades tab (months, cards, the
// page's win/loss rule, the table) and the row editor drawer with what it
// sends to the override file.

#include <QApplication>
#include <QJsonDocument>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"
#include "views/profit_view.h"

using pagetest::js_str;
using pagetest::PageHarness;
using pelamir::ProfitPayload;
using pelamir::ProfitRow;

namespace {

ProfitRow row(const std::string& date, const std::string& name, const std::string& close = "10000",
              const std::string& h1 = "10400", const std::string& h2 = "", const std::string& size = "중소형") {
    ProfitRow r;
    r.date = date;
    r.name = name;
    r.close = close;
    r.rate = "12.5";
    r.vol = "1500";
    r.pts = "5";
    r.zone = "매매 영역";
    r.size = size;
    r.h1 = h1;
    r.r1 = "4.0%";
    r.w1 = "승";
    r.h2 = h2;
    r.r2 = h2.empty() ? "" : "1.0%";
    r.fw = "승";
    return r;
}

std::string key(const ProfitRow& r) { return r.date + "|" + r.name + "|" + r.close; }
QString qkey(const ProfitRow& r) { return QString::fromStdString(key(r)); }

QString script(const std::vector<ProfitRow>& rows) {
    ProfitPayload p;
    p.rows = rows;
    return QString::fromStdString(pelamir::profit_script(p));
}

}  // namespace

class TestPageMy : public QObject {
    Q_OBJECT

    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    QStringList texts(const QString& selector) { return h->texts(selector); }
    void send(const std::vector<ProfitRow>& rows) { js(script(rows)); }
    QStringList calls() {
        if (!h->flushBridge()) qWarning("bridge calls did not arrive");
        QStringList c = h->bridge().calls;
        h->bridge().clear();
        return c;
    }
    void click(const QString& selector) { js(QStringLiteral("document.querySelector(%1).click()").arg(js_str(selector))); }
    void clickTab(const QString& name) { click(QStringLiteral("[data-t=\"%1\"]").arg(name)); }
    // The profit row (in the table shown) of a key.
    QString pfRow(const ProfitRow& r) {
        return QStringLiteral("[].filter.call(pfB.rows,function(t){return t.getAttribute('data-key')===%1})[0]")
            .arg(js_str(qkey(r)));
    }
    QString myRow(const ProfitRow& r) {
        return QStringLiteral("[].filter.call(myB.rows,function(t){return t.getAttribute('data-key')===%1})[0]")
            .arg(js_str(qkey(r)));
    }
    QStringList cards() {
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << str(QStringLiteral("myCv%1.textContent").arg(i)) + " / " + str(QStringLiteral("myCs%1.textContent").arg(i));
        return out;
    }
    void mark(const std::vector<ProfitRow>& rows) {
        QStringList keys;
        for (const ProfitRow& r : rows) keys << js_str(qkey(r)) + ":true";
        js(QStringLiteral("loadMyChecked({%1})").arg(keys.join(',')));
    }
    void overrides(const QString& json) { js(QStringLiteral("window._myOverrides=%1").arg(json)); }

private slots:
    void initTestCase() { h = new PageHarness; }
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    void init() {
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        h->bridge().clear();
        h->bridge().saveSucceeds = true;
        h->bridge().overridesAnswer = QStringLiteral("{}");
        clickTab("수익률 집계");
        calls();
    }
    void cleanup() {
        QCOMPARE(h->page()->errors, QStringList());
        QCOMPARE(h->page()->alerts, QStringList());
    }

    // Marking and unmarking write the whole map in marking order, compact;
    // a click on a check cell toggles once; "선택 초기화" writes {}.
    void marksWriteTheCheckFile() {
        const ProfitRow a = row("2025-03-05", "a"), b = row("2025-03-04", "b"), c = row("2025-03-03", "c");
        send({a, b, c});
        js(pfRow(a) + ".click()");  // selection mode off: nothing
        QCOMPARE(calls(), QStringList());
        QCOMPARE(str("pfB.rows[0].className"), QString());

        click("#btnMyFilter");
        QCOMPARE(str("btnMyFilter.textContent"), QString("내 매매 선택 모드 ON"));
        QCOMPARE(str("btnMyFilter.className"), QString("btn-myfilter btn-myfilter-on"));
        QCOMPARE(str("pfH.rows[0].cells[0].className + pfH.rows[0].cells[0].textContent"), QString("cb-th☑"));
        QCOMPARE(js("pfB.querySelectorAll('tr > td.cb-cell:first-child > .cb-box').length").toInt(), 3);

        js(pfRow(b) + ".click()");
        QCOMPARE(calls(), QStringList{"onSaveMyChecked({\"2025-03-04|b|10000\":true})"});
        QCOMPARE(str(pfRow(b) + ".className"), QString("my-checked-row"));
        QCOMPARE(str(pfRow(b) + ".querySelector('td.nm').className"), QString("nm my-checked-nm"));
        QCOMPARE(str(pfRow(b) + ".querySelector('.cb-box').className"), QString("cb-box on"));

        js(pfRow(a) + ".querySelector('.cb-cell').click()");  // once, not also by the row
        js(pfRow(c) + ".querySelector('.cb-box').click()");
        QCOMPARE(calls(), (QStringList{"onSaveMyChecked({\"2025-03-04|b|10000\":true,\"2025-03-05|a|10000\":true})",
                                       "onSaveMyChecked({\"2025-03-04|b|10000\":true,\"2025-03-05|a|10000\":true,"
                                       "\"2025-03-03|c|10000\":true})"}));
        js(pfRow(b) + ".click()");
        QCOMPARE(calls(), QStringList{"onSaveMyChecked({\"2025-03-05|a|10000\":true,\"2025-03-03|c|10000\":true})"});
        QCOMPARE(str(pfRow(b) + ".className"), QString());
        QCOMPARE(str(pfRow(b) + ".querySelector('td.nm').className"), QString("nm"));
        QCOMPARE(str(pfRow(b) + ".querySelector('.cb-box').className"), QString("cb-box"));
        QCOMPARE(str("selCount.textContent"), QString("2"));

        click("#selClear");
        QCOMPARE(calls(), QStringList{"onSaveMyChecked({})"});
        QCOMPARE(js("pfB.querySelectorAll('.on,.my-checked-row,.my-checked-nm').length").toInt(), 0);

        // A redraw in selection mode brings the check column; switching off removes it.
        js(pfRow(a) + ".click()");
        js("pfSelectWeek(_pfWeekKey)");
        QCOMPARE(str(pfRow(a) + ".querySelector('.cb-box').className"), QString("cb-box on"));
        click("#btnMyFilter");
        QCOMPARE(str("btnMyFilter.textContent"), QString("내 매매 선택 모드"));
        QCOMPARE(js("pfH.querySelectorAll('.cb-th').length + pfB.querySelectorAll('.cb-cell').length").toInt(), 0);
        QCOMPARE(str("pfH.rows[0].cells[0].textContent"), QString("저장일"));
        QCOMPARE(str(pfRow(a) + ".className"), QString("my-checked-row"));  // the mark stays shown
        QCOMPARE(calls(), QStringList{"onSaveMyChecked({\"2025-03-05|a|10000\":true})"});
        // Switched on again, the inserted boxes toggle as well.
        click("#btnMyFilter");
        js(pfRow(a) + ".querySelector('.cb-cell').click()");
        QCOMPARE(calls(), QStringList{"onSaveMyChecked({})"});
    }

    // The bar shows only in selection mode with at least one mark; it counts
    // every mark, also those not in the table.
    void selectionBar() {
        const ProfitRow a = row("2025-03-05", "a");
        send({a});
        mark({a, row("2024-01-02", "elsewhere"), row("2023-05-06", "gone")});
        QCOMPARE(str("selCount.textContent"), QString("3"));
        QCOMPARE(str("getComputedStyle(selBar).display"), QString("none"));
        click("#btnMyFilter");
        QCOMPARE(str("selBar.className"), QString("sel-bar show"));
        QCOMPARE(str("getComputedStyle(selBar).display"), QString("flex"));
        js(pfRow(a) + ".click()");
        QCOMPARE(str("selCount.textContent"), QString("2"));
        QCOMPARE(str("selBar.className"), QString("sel-bar show"));
        click("#selClear");
        QCOMPARE(str("selBar.className"), QString("sel-bar"));
        QCOMPARE(str("selCount.textContent"), QString("0"));
        js(pfRow(a) + ".click()");
        QCOMPARE(str("selBar.className"), QString("sel-bar show"));
        click("#btnMyFilter");
        QCOMPARE(str("selBar.className"), QString("sel-bar"));
        mark({a});
        clickTab("통계");  // every tab click re-checks the bar
        QCOMPARE(str("selBar.className"), QString("sel-bar"));
        QCOMPARE(str("getComputedStyle(tabMyCount).display"), QString("none"));
    }

    // The bar appearing with the first mark does not move the rows: clicks
    // aimed where the next rows were before it land on those rows.
    void firstMarkKeepsRowsInPlace() {
        const ProfitRow a = row("2025-03-05", "a"), b = row("2025-03-04", "b"), c = row("2025-03-03", "c");
        send({a, b, c});
        click("#btnMyFilter");
        const QString tops = QStringLiteral("[].map.call(pfB.rows,function(t){return Math.round(t.getBoundingClientRect().top);})");
        const QVariantList before = js(tops).toList();
        QCOMPARE(before.size(), 3);
        QVERIFY(before[2].toInt() + 20 < 820);  // all three in sight
        // A click where a point of the page lies, as the pointer would give it.
        auto clickAt = [&](int y) {
            js(QStringLiteral("document.elementFromPoint(300,%1).click()").arg(y + 10));
        };
        clickAt(before[0].toInt());
        QCOMPARE(str("selBar.className"), QString("sel-bar show"));
        QCOMPARE(js(tops).toList(), before);
        clickAt(before[1].toInt());
        clickAt(before[2].toInt());
        QCOMPARE(js("Object.keys(_myChecked)").toStringList(), (QStringList{qkey(a), qkey(b), qkey(c)}));
        // Unmarking all keeps the room while the mode is on; off, the room goes.
        click("#selClear");
        QCOMPARE(str("getComputedStyle(selBar).visibility"), QString("hidden"));
        QCOMPARE(js(tops).toList(), before);
        click("#btnMyFilter");
        QCOMPARE(str("getComputedStyle(selBar).display"), QString("none"));
        QVERIFY(js(tops).toList()[0].toInt() < before[0].toInt());
    }

    // What the check file may hold besides a map of true values: a member
    // with another true value is a mark, as the profit table reads one, and
    // keeps its value; anything else means no mark. Nothing is saved until a
    // mark changes.
    void checkFileOfTheWrongKind_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<int>("shown");  // marked rows of the table
        QTest::newRow("list") << "[\"2025-03-05|a|10000\"]" << QStringList() << 0;
        QTest::newRow("null") << "null" << QStringList() << 0;
        QTest::newRow("text") << "\"2025-03-05|a|10000\"" << QStringList() << 0;
        QTest::newRow("nothing") << "undefined" << QStringList() << 0;
        QTest::newRow("number values") << "{\"2025-03-05|a|10000\":1}" << QStringList{"2025-03-05|a|10000"} << 1;
        QTest::newRow("text values") << "{\"2025-03-05|a|10000\":\"true\"}" << QStringList{"2025-03-05|a|10000"} << 1;
        QTest::newRow("false, 0, null and the empty text dropped")
            << "{\"x\":false,\"y\":0,\"z\":null,\"w\":\"\",\"2025-03-05|a|10000\":true}" << QStringList{"2025-03-05|a|10000"}
            << 1;
        QTest::newRow("nested") << "{\"x\":{\"y\":true}}" << QStringList{"x"} << 0;
    }
    void checkFileOfTheWrongKind() {
        QFETCH(QString, data);
        QFETCH(QStringList, marks);
        QFETCH(int, shown);
        send({row("2025-03-05", "a")});
        js(QStringLiteral("loadMyChecked(%1)").arg(data));
        QCOMPARE(js("Object.keys(_myChecked)").toStringList(), marks);
        QCOMPARE(str("selCount.textContent"), QString::number(marks.size()));
        js("pfSelectWeek(_pfWeekKey)");
        QCOMPARE(js("pfB.querySelectorAll('.my-checked-row').length").toInt(), shown);
        QCOMPARE(calls(), QStringList());
    }

    // Marks stored with another true value are written back as they were.
    void otherTrueValuesAreSavedAsTheyCame() {
        const ProfitRow a = row("2025-03-05", "a"), b = row("2025-03-04", "b");
        send({a, b});
        js("loadMyChecked({\"2025-03-05|a|10000\":1,\"old|x|1\":\"yes\"})");
        click("#btnMyFilter");
        js(pfRow(b) + ".click()");
        QCOMPARE(calls(), QStringList{"onSaveMyChecked({\"2025-03-05|a|10000\":1,\"old|x|1\":\"yes\",\"2025-03-04|b|10000\":true})"});
        js(pfRow(a) + ".click()");  // marked: unmarking removes it
        QCOMPARE(calls(), QStringList{"onSaveMyChecked({\"old|x|1\":\"yes\",\"2025-03-04|b|10000\":true})"});
    }

    // A change the program could not write: the selection bar says "저장 실패"
    // (also once no mark is left) until a save works again.
    void failedSaveShowsInTheBar() {
        const ProfitRow a = row("2025-03-05", "a");
        send({a});
        click("#btnMyFilter");
        QCOMPARE(str("selFail.textContent"), QString());
        h->bridge().saveSucceeds = false;
        js(pfRow(a) + ".click()");
        QTRY_COMPARE(str("selFail.textContent"), QString("저장 실패"));
        QCOMPARE(str("getComputedStyle(selFail).color"), QString("rgb(248, 113, 113)"));
        click("#selClear");
        QVERIFY(h->flushBridge());
        PageHarness::pause(50);
        QCOMPARE(str("selCount.textContent"), QString("0"));
        QCOMPARE(str("selBar.className"), QString("sel-bar show"));
        QCOMPARE(str("selFail.textContent"), QString("저장 실패"));
        h->bridge().saveSucceeds = true;
        js(pfRow(a) + ".click()");
        QTRY_COMPARE(str("selFail.textContent"), QString());
        QCOMPARE(str("selBar.className"), QString("sel-bar show"));
        js(pfRow(a) + ".click()");
        QTRY_COMPARE(str("selBar.className"), QString("sel-bar"));
        QCOMPARE(calls().size(), 4);
    }

    // Names with markup, quotes and "|" stay text and keep their keys through
    // the check map, the my-trades table and the drawer.
    void oddNamesStayText() {
        const std::string names[] = {"<img src=x onerror=\"alert('i')\">", "a|b|c", "'\"><script>alert(1)</script>",
                                     "x.y-z"};
        std::vector<ProfitRow> rows;
        for (const std::string& n : names) rows.push_back(row("2025-03-05", n, "5,000"));
        send(rows);
        click("#btnMyFilter");
        for (const ProfitRow& r : rows) js(pfRow(r) + ".click()");
        const QStringList sent = calls();
        QCOMPARE(sent.size(), 4);
        QString last = sent.last();
        QVERIFY(last.startsWith("onSaveMyChecked(") && last.endsWith(")"));
        last = last.mid(16, last.size() - 17);
        const QVariantMap saved = QJsonDocument::fromJson(last.toUtf8()).toVariant().toMap();
        QCOMPARE(saved.size(), 4);
        for (const ProfitRow& r : rows) QVERIFY2(saved.value(qkey(r)).toBool(), key(r).c_str());

        // The saved text handed back at the next start marks the same rows.
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        send(rows);
        js(QStringLiteral("loadMyChecked(%1)").arg(last));
        js("goMyTab()");
        QStringList shown;
        for (const std::string& n : names) shown << QString::fromStdString(n);
        QCOMPARE(texts("#myB td.nm"), shown);
        QCOMPARE(str("myB.rows[1].getAttribute('data-safekey')"), QString("2025_03_05_a_b_c_5,000"));
        QCOMPARE(str("myB.rows[3].getAttribute('data-safekey')"), QString("2025_03_05_x_y_z_5,000"));
        js("myB.rows[0].click()");
        QCOMPARE(str("document.querySelector('.my-drawer-badge').textContent"), shown[0]);
        QCOMPARE(js("document.querySelectorAll('#p-내\\\\ 매매\\\\ 집계 img, #p-내\\\\ 매매\\\\ 집계 script').length").toInt(), 0);
        PageHarness::pause(100);
    }

    // The first drawing picks the newest month, or "전체" when nothing is
    // marked; the choice then stays until a month button is clicked.
    void months() {
        const ProfitRow dec = row("2024-12-30", "dec"), jan = row("2025-01-02", "jan"), jan2 = row("2025-01-31", "jan2");
        send({jan2, jan, dec});
        mark({dec, jan, jan2});
        js("goMyTab()");
        QCOMPARE(texts(".my-month-btn"), (QStringList{"전체", "2025년 1월", "2024년 12월"}));
        QCOMPARE(texts(".my-month-btn.on"), QStringList{"2025년 1월"});
        QCOMPARE(str("_mySelMonth"), QString("2025-01"));
        QCOMPARE(texts("#myB td.nm"), (QStringList{"jan2", "jan"}));
        QCOMPARE(texts("#myB td.dt"), (QStringList{"01-31", "01-02"}));
        click(".my-month-btn[data-m=\"2024-12\"]");
        QCOMPARE(texts("#myB td.nm"), QStringList{"dec"});
        QCOMPARE(texts(".my-month-btn.on"), QStringList{"2024년 12월"});
        click(".my-month-btn[data-m=\"전체\"]");
        QCOMPARE(texts("#myB td.nm"), (QStringList{"jan2", "jan", "dec"}));
        // A newer month later on does not move the choice.
        const ProfitRow feb = row("2025-02-03", "feb");
        send({feb, jan2, jan, dec});
        mark({dec, jan, jan2, feb});
        js("renderMyTab()");
        QCOMPARE(texts(".my-month-btn"), (QStringList{"전체", "2025년 2월", "2025년 1월", "2024년 12월"}));
        QCOMPARE(texts(".my-month-btn.on"), QStringList{"전체"});
        QCOMPARE(cards()[0], QString("4 / 체크한 종목"));

        // Drawn first with nothing marked (by a theme switch while hidden): "전체" sticks.
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        send({jan, dec});
        js("setTheme(false,true)");
        QCOMPARE(str("_mySelMonth"), QString("전체"));
        QCOMPARE(str("myB.textContent"), QString("☑수익률 집계 탭에서종목을 체크하면 여기에 표시됩니다"));
        QCOMPARE(cards(), (QStringList{"- / 체크한 종목", "- / -", "- / 내 매매 기준", "- / -"}));
        mark({jan, dec});
        clickTab("내 매매 집계");
        QCOMPARE(texts(".my-month-btn.on"), QStringList{"전체"});
        QCOMPARE(texts("#myB td.nm"), (QStringList{"jan", "dec"}));
        QCOMPARE(js("myB.rows[0].cells.length").toInt(), 15);
        QCOMPARE(texts("#myH th"), (QStringList{"저장일", "종목명", "종가/평단", "등락률", "거래대금(억)", "총점", "영역", "규모",
                                               "1일차고가", "1일차수익률", "1일차승패", "2일차고가", "2일차수익률",
                                               "최종승패", "내 매매"}));
    }

    // The page's rule: base and day-1 price (the user's where set), day 2 for
    // large caps from the stored high only; 3 percent or more wins.
    void judge_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("h1");
        QTest::addColumn<QString>("h2");
        QTest::addColumn<QString>("ov");
        QTest::addColumn<QString>("result");  // "" for none
        QTest::addColumn<QString>("column");  // the "내 매매" column
        QTest::newRow("small, exactly 3%") << "중소형" << "100" << "103" << "" << "{}" << "승" << "승";
        QTest::newRow("small, 2%") << "중소형" << "100" << "102" << "110" << "{}" << "패" << "패";
        QTest::newRow("small, no day 1") << "중소형" << "100" << "" << "110" << "{}" << "" << "-";
        QTest::newRow("large, 3.5% and no day 2") << "대형" << "1000" << "1035" << "" << "{}" << "승" << "승";
        QTest::newRow("large, 2% and no day 2") << "대형" << "1000" << "1020" << "" << "{}" << "" << "패";
        QTest::newRow("large, 2% then 5%") << "대형" << "1000" << "1020" << "1050" << "{}" << "승" << "패";
        QTest::newRow("large, 2% then 1%") << "대형" << "1000" << "1020" << "1010" << "{}" << "패" << "패";
        QTest::newRow("large, day 2 only") << "대형" << "1000" << "" << "1030" << "{}" << "승" << "-";
        QTest::newRow("large, day 2 only, 1%") << "대형" << "1000" << "" << "1010" << "{}" << "패" << "-";
        QTest::newRow("large, nothing") << "대형" << "1000" << "" << "" << "{}" << "" << "-";
        QTest::newRow("other size") << "소형" << "100" << "103" << "" << "{}" << "" << "승";
        QTest::newRow("no size") << "" << "100" << "101" << "" << "{}" << "" << "패";
        QTest::newRow("own average") << "중소형" << "100" << "103" << "" << "{\"avgPrice\":\"101\"}" << "패" << "패";
        QTest::newRow("own fill") << "중소형" << "100" << "101" << "" << "{\"realH1\":\"103\"}" << "승" << "승";
        QTest::newRow("empty member is not set") << "중소형" << "100" << "103" << "" << "{\"avgPrice\":\"\"}" << "승"
                                                 << "승";
        QTest::newRow("stored realH2 not used") << "대형" << "1000" << "1020" << "1010" << "{\"realH2\":\"1100\"}"
                                                << "패" << "패";
        QTest::newRow("unreadable average") << "중소형" << "100" << "103" << "" << "{\"avgPrice\":\"abc\"}" << ""
                                            << "-";
        QTest::newRow("price with a unit") << "중소형" << "100" << "103원" << "" << "{}" << "승" << "승";
        QTest::newRow("zero base") << "중소형" << "0" << "103" << "" << "{}" << "" << "-";
        QTest::newRow("a number of the wrong kind") << "중소형" << "100" << "101" << "" << "{\"realH1\":103}"
                                                    << "패" << "패";
    }
    void judge() {
        QFETCH(QString, size);
        QFETCH(QString, close);
        QFETCH(QString, h1);
        QFETCH(QString, h2);
        QFETCH(QString, ov);
        QFETCH(QString, result);
        QFETCH(QString, column);
        const QString x = QStringLiteral("{size:%1,close:%2,h1:%3,h2:%4}")
                              .arg(js_str(size), js_str(close), js_str(h1), js_str(h2));
        QCOMPARE(str(QStringLiteral("String(myJudge(%1,%2)||'')").arg(x, ov)), result);
        // The same row in the table.
        ProfitRow r = row("2025-03-05", "x", close.toStdString(), h1.toStdString(), h2.toStdString(), size.toStdString());
        send({r});
        mark({r});
        overrides(QStringLiteral("{%1:%2}").arg(js_str(qkey(r)), ov));
        js("goMyTab()");
        QCOMPARE(str("myB.rows[0].cells[14].textContent"), column);
    }

    // Cards over the shown rows: only judged rows count for the win rate and
    // the returns (the user's own return, else the stored day-1 return).
    void cardFigures() {
        ProfitRow w1 = row("2025-03-07", "w1", "10000", "10500");          // +5.00%
        ProfitRow w2 = row("2025-03-06", "w2", "10000", "10300");          // +3.00%, own avg 9,800: +5.10%
        ProfitRow l1 = row("2025-03-05", "l1", "10000", "9900");           // -1.00%
        ProfitRow big = row("2025-03-04", "big", "10000", "10100", "", "대형");  // not judged
        ProfitRow nums = row("2025-03-03", "noh1", "10000", "");           // no result
        send({w1, w2, l1, big, nums});
        mark({w1, w2, l1, big, nums});
        overrides(QStringLiteral("{%1:{\"avgPrice\":\"9800\"}}").arg(js_str(qkey(w2))));
        js("goMyTab()");
        // 2 of 3 judged: 66.67 rounds to 67%; mean of 5, 5.102..., -1 = 3.034 -> +3.03%.
        QCOMPARE(cards(), (QStringList{"5 / 체크한 종목", "67% / 2승 1패", "+3.03% / 내 매매 기준", "+5.10% / w2"}));
        QCOMPARE(texts("#myC .card-l"), (QStringList{"내 매매 종목", "승률", "평균 수익률", "최고 수익"}));
        QCOMPARE(str("myC.getAttribute('data-built')"), QString("1"));

        // Ties keep the first; a half rounds up; a loss-only set averages negative.
        ProfitRow a = row("2025-02-07", "a", "1000", "1050"), b = row("2025-02-06", "b", "1000", "1050");
        ProfitRow c = row("2025-02-05", "c", "1000", "990"), d = row("2025-02-04", "d", "1000", "990");
        js("window._card0=myC.querySelector('.card');setMyMonth('전체')");
        send({a, b, c, d});
        mark({a, b, c, d});
        overrides("{}");
        js("renderMyTab()");
        QCOMPARE(cards(), (QStringList{"4 / 체크한 종목", "50% / 2승 2패", "+2.00% / 내 매매 기준", "+5.00% / a"}));
        QVERIFY(js("myC.querySelector('.card')===window._card0").toBool());  // updated in place
        send({c, d});
        js("renderMyTab()");
        QCOMPARE(cards(), (QStringList{"2 / 체크한 종목", "0% / 0승 2패", "-1.00% / 내 매매 기준", "-1.00% / c"}));
        // One in eight: 12.5 rounds up to 13%.
        std::vector<ProfitRow> eight;
        for (int i = 0; i < 8; ++i) eight.push_back(row("2025-01-0" + std::to_string(i + 1), "e", "1000", i ? "990" : "1050"));
        send(eight);
        mark(eight);
        js("renderMyTab()");
        QCOMPARE(str("myCv1.textContent"), QString("13%"));
        // A theme change builds the cards anew in the other look.
        js("setTheme(false,true)");
        QVERIFY(!js("myC.querySelector('.card')===window._card0").toBool());
        QCOMPARE(str("myC.querySelector('.card-ring').style.animationName"), QString("borderPulseLight"));
        QCOMPARE(str("var s=myC.querySelectorAll('.card-holo')[3].style;[s.animationName,s.animationDuration,s.animationDelay].join(' ')"),
                 QString("holoShiftLight 6.5s 1.2s"));
        QCOMPARE(str("var s=myC.querySelectorAll('.card-ring')[2].style;[s.animationName,s.animationDuration,s.animationDelay].join(' ')"),
                 QString("borderPulseLight 3.1s 0.8s"));
        QCOMPARE(str("myCv1.textContent"), QString("13%"));
    }

    // The row's cells with the user's prices in place of the stored ones.
    void tableCells() {
        ProfitRow r = row("2025-03-05", "에코프로비엠", "10000", "10400", "10200");
        ProfitRow plain = row("2025-03-05", "두산에너빌리티우", "51000", "", "");
        send({r, plain});
        mark({r, plain});
        overrides(QStringLiteral("{%1:{\"avgPrice\":\"9800\",\"realH1\":\"10100\",\"realH2\":\"9700\"}}").arg(js_str(qkey(r))));
        js("goMyTab()");
        QCOMPARE(texts("#myB tr:first-child td"),
                 (QStringList{"03-05", "에코프로비엠", "10,0009,800", "+12.5%", "1,500", "5", "매매 영역", "중소형",
                              "10,40010,100", "+3.06%", "승", "10,2009,700", "-1.02%", "승", "승"}));
        QCOMPARE(str("myB.rows[0].cells[2].querySelector('.my-struck').textContent"), QString("10,000"));
        QCOMPARE(str("getComputedStyle(myB.rows[0].cells[2].querySelector('.my-struck')).textDecorationLine"),
                 QString("line-through"));
        QCOMPARE(str("myB.rows[0].cells[12].querySelector('.my-rt').style.color"), QString("rgb(248, 113, 113)"));
        QCOMPARE(str("myB.rows[0].cells[9].querySelector('.my-rt').style.color"), QString("rgb(16, 185, 129)"));
        QCOMPARE(str("myB.rows[0].querySelector('.my-modified-dot').title"), QString("수정됨"));
        QCOMPARE(texts("#myB tr:nth-child(2) td"),
                 (QStringList{"03-05", "두산에너빌리티우", "51,000", "+12.5%", "1,500", "5", "매매 영역", "중소형", "",
                              "+4.00%", "승", "", "-", "승", "-"}));
        QCOMPARE(js("myB.rows[1].querySelectorAll('.my-modified-dot').length").toInt(), 0);
        QCOMPARE(str("myB.rows[1].cells[14].firstChild.style.color"), QString("rgb(74, 85, 104)"));
        const QString attrs = QStringLiteral(
            "['data-key','data-safekey','data-idx','data-close','data-h1','data-h2'].map(function(a){"
            "return myB.rows[%1].getAttribute(a)}).join(' ; ')");
        QCOMPARE(str(attrs.arg(0)), QString("2025-03-05|에코프로비엠|10000 ; 2025_03_05_에코프로비엠_10000 ; 0 ; 10000 ; 10400 ; 10200"));
        QCOMPARE(str(attrs.arg(1)), QString("2025-03-05|두산에너빌리티우|51000 ; 2025_03_05_두산에너빌리티우_51000 ; 1 ; 51000 ;  ; "));
        QCOMPARE(str("myB.rows[0].className"), QString("my-trade-row"));
        QCOMPARE(str("myB.rows[0].cells[1].className"), QString("nm my-checked-nm"));
        QCOMPARE(js("window._mySelected.length").toInt(), 2);

        // The name's size by its length in characters.
        const std::pair<const char*, int> sizes[] = {{"가나다라마", 13}, {"가나다라마바", 12}, {"가나다라마바사", 12},
                                                     {"가나다라마바사아", 11}, {"가나다라마바사아자", 11},
                                                     {"가나다라마바사아자차", 10}, {"😀😀😀😀😀😀", 12}};
        std::vector<ProfitRow> named;
        for (const auto& s : sizes) named.push_back(row("2025-03-05", s.first));
        send(named);
        mark(named);
        js("renderMyTab()");
        QVariantList got = js("[].map.call(myB.querySelectorAll('td.nm b'),function(b){return parseInt(b.style.fontSize)})").toList();
        QCOMPARE(got.size(), 7);
        for (int i = 0; i < 7; ++i) QCOMPARE(got[i].toInt(), sizes[i].second);
    }

    // The drawer: one at a time, right below its row, with the row's figures.
    void drawerOpensAndCloses() {
        ProfitRow a = row("2025-03-05", "a", "10000", "10400", "10600"), b = row("2025-03-04", "b");
        send({a, b});
        mark({a, b});
        overrides(QStringLiteral("{%1:{\"realH1\":\"10500\",\"realH2\":\"10900\"}}").arg(js_str(qkey(a))));
        js("goMyTab()");
        js("myB.rows[0].click()");
        QCOMPARE(js("myB.rows.length").toInt(), 3);
        QCOMPARE(str("myB.rows[1].className"), QString("my-drawer-row"));
        QCOMPARE(str("myB.rows[1].cells[0].colSpan"), QString("15"));
        QCOMPARE(str("myB.rows[0].className"), QString("my-trade-row my-active-row"));
        const QString sk = "2025_03_05_a_10000";
        QCOMPARE(str("myB.rows[1].querySelector('.my-drawer').id"), "myDrawer_" + sk);
        QCOMPARE(str("document.querySelector('.my-drawer-title').textContent"), QString("a수익 정보 수정"));
        QCOMPARE(texts(".my-drawer-label"), (QStringList{"종가 (자동)", "내 평단가", "1일차 고가 (자동)", "체결가"}));
        QCOMPARE(texts(".my-drawer-hint"), (QStringList{"자동 수집값", "수익률 계산 기준", "자동 수집값", "미입력 시 자동값 사용"}));
        QCOMPARE(js("[].map.call(document.querySelectorAll('.my-drawer-hint'),function(e){return e.classList.contains('ok')})").toList(),
                 (QVariantList{false, true, false, true}));
        QCOMPARE(js("[].map.call(document.querySelectorAll('.my-drawer-input'),function(e){"
                    "return [e.id,e.value,e.placeholder,e.readOnly,e.classList.contains('modified')].join(' ; ')})").toStringList(),
                 (QStringList{" ; 10,000 ;  ; true ; false", "mdi_avg_" + sk + " ;  ; 직접 입력 ; false ; false",
                              " ; 10,400 ;  ; true ; false", "mdi_h1_" + sk + " ; 10500 ; 미입력 시 자동값 ; false ; true"}));
        // Before: close and the highs; after: the user's fill and the stored realH2.
        QCOMPARE(str("document.getElementById('mdr_" + sk + "').textContent"),
                 QString("수정 전 1일차+4.00%→수정 후 1일차+5.00%수정 전 2일차+6.00%→수정 후 2일차+9.00%"));
        QCOMPARE(texts(".my-drawer button"), (QStringList{"초기화", "✓ 적용"}));

        // Another row's drawer takes its place; a click on the open row closes it.
        js("myB.rows[2].click()");
        QCOMPARE(js("document.querySelectorAll('.my-drawer-row').length").toInt(), 1);
        QCOMPARE(js("myB.rows[1].classList.contains('my-trade-row')").toBool(), true);
        QCOMPARE(str("myB.rows[2].className"), QString("my-drawer-row"));
        QCOMPARE(js("document.querySelectorAll('.my-active-row').length").toInt(), 1);
        QCOMPARE(str("window._myKeyMap['2025_03_04_b_10000']"), QString("2025-03-04|b|10000"));
        js("myB.rows[1].click()");
        QCOMPARE(js("document.querySelectorAll('.my-drawer-row,.my-active-row').length").toInt(), 0);
        // A click inside an open drawer is not a row click.
        js("myB.rows[0].click();document.querySelector('.my-drawer-grid').click()");
        QCOMPARE(js("document.querySelectorAll('.my-drawer-row').length").toInt(), 1);
        js("renderMyTab()");  // a new drawing closes it
        QCOMPARE(js("document.querySelectorAll('.my-drawer-row').length").toInt(), 0);
    }

    // Typing previews the returns; commas go; an average just above the day-1
    // price rounds to zero from below.
    void drawerPreview_data() {
        QTest::addColumn<QString>("avg");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("r1");
        QTest::addColumn<QString>("r2");
        QTest::newRow("nothing typed") << "" << "" << "+4.00%" << "+6.00%";
        QTest::newRow("average with commas") << "9,800" << "" << "+6.12%" << "+8.16%";
        QTest::newRow("just above the high") << "10,400.1" << "" << "-0.00%" << "+1.92%";
        QTest::newRow("fill") << "" << "10,300" << "+3.00%" << "+6.00%";
        QTest::newRow("letters") << "abc" << "" << "-" << "-";
        QTest::newRow("blank average reads no number") << "  " << "" << "-" << "-";
        QTest::newRow("negative") << "-5" << "" << "-" << "-";
        QTest::newRow("zero fill") << "" << "0" << "-" << "+6.00%";
        QTest::newRow("huge") << "1e400" << "" << "-" << "-";
    }
    void drawerPreview() {
        QFETCH(QString, avg);
        QFETCH(QString, fill);
        QFETCH(QString, r1);
        QFETCH(QString, r2);
        ProfitRow a = row("2025-03-05", "a", "10000", "10400", "10600");
        send({a});
        mark({a});
        // A stored realH2 shows in the drawer at first, not in the preview.
        overrides(QStringLiteral("{%1:{\"realH2\":\"10900\"}}").arg(js_str(qkey(a))));
        js("goMyTab();myB.rows[0].click()");
        const QString sk = "2025_03_05_a_10000";
        js(QStringLiteral("(function(){var a=document.getElementById('mdi_avg_%1'),f=document.getElementById('mdi_h1_%1');"
                          "a.value=%2;f.value=%3;a.dispatchEvent(new Event('input'));})()")
               .arg(sk, js_str(avg), js_str(fill)));
        QCOMPARE(str("document.getElementById('mdr_r1_" + sk + "').textContent"), r1);
        QCOMPARE(str("document.getElementById('mdr_r2_" + sk + "').textContent"), r2);
        QCOMPARE(js("document.getElementById('mdi_avg_" + sk + "').classList.contains('modified')").toBool(),
                 !avg.trimmed().isEmpty());
        QCOMPARE(js("document.getElementById('mdi_h1_" + sk + "').classList.contains('modified')").toBool(),
                 !fill.trimmed().isEmpty());
    }

    // Apply and reset change the map, send it, and redraw the row's cells at once.
    void drawerApplyAndReset() {
        ProfitRow a = row("2025-03-05", "a", "10000", "10400", "10600"), b = row("2025-03-04", "b", "500", "520");
        send({a, b});
        mark({a, b});
        const QString ka = js_str(qkey(a)), kb = js_str(qkey(b));
        overrides(QStringLiteral("{%1:{\"avgPrice\":\"480\"},%2:{\"avgPrice\":\"9000\",\"realH1\":\"10500\",\"realH2\":\"10900\"}}")
                      .arg(kb, ka));
        js("goMyTab();myB.rows[0].click()");
        calls();
        const QString sk = "2025_03_05_a_10000";
        const QString avg = "document.getElementById('mdi_avg_" + sk + "')", fill = "document.getElementById('mdi_h1_" + sk + "')";
        // Only the average: the stored fill and realH2 go; commas are stripped.
        js(avg + ".value='10,400.1';" + fill + ".value='';document.querySelector('.my-btn-apply').click()");
        QCOMPARE(calls(), QStringList{"onSaveOverride({\"2025-03-04|b|500\":{\"avgPrice\":\"480\"},"
                                      "\"2025-03-05|a|10000\":{\"avgPrice\":\"10400.1\"}})"});
        QCOMPARE(js("document.querySelectorAll('.my-drawer-row').length").toInt(), 1);  // stays open
        QCOMPARE(str("myB.rows[0].cells[2].innerHTML"), QString("10,000<br><span class=\"my-own-sm\">10,400.1</span>"));
        QCOMPARE(str("myB.rows[0].cells[8].textContent"), QString("10,400"));
        QCOMPARE(str("myB.rows[0].cells[9].textContent"), QString("-0.00%"));
        QCOMPARE(str("myB.rows[0].cells[9].firstChild.style.color"), QString("rgb(239, 68, 68)"));
        QCOMPARE(js("myB.rows[0].querySelectorAll('.my-modified-dot').length").toInt(), 1);
        // The other cells wait for the next drawing.
        QCOMPARE(str("myB.rows[0].cells[11].textContent"), QString("10,60010,900"));
        QCOMPARE(str("myB.rows[0].cells[14].textContent"), QString("승"));
        QCOMPARE(str("myCv2.textContent"), QString("+12.50%"));

        // Fill only, with thousands commas: the average goes.
        js(avg + ".value=' ';" + fill + ".value='10,700';document.querySelector('.my-btn-apply').click()");
        QCOMPARE(calls(), QStringList{"onSaveOverride({\"2025-03-04|b|500\":{\"avgPrice\":\"480\"},"
                                      "\"2025-03-05|a|10000\":{\"realH1\":\"10700\"}})"});
        QCOMPARE(str("myB.rows[0].cells[2].innerHTML"), QString("10,000"));
        QCOMPARE(str("myB.rows[0].cells[8].textContent"), QString("10,40010,700"));
        QCOMPARE(str("myB.rows[0].cells[9].textContent"), QString("+7.00%"));
        QCOMPARE(str("myB.rows[0].cells[9].firstChild.style.color"), QString("rgb(16, 185, 129)"));

        // Both empty acts as a reset.
        js(avg + ".value='';" + fill + ".value='';document.querySelector('.my-btn-apply').click()");
        QCOMPARE(calls(), QStringList{"onResetOverride(2025-03-05|a|10000)"});
        QCOMPARE(str("JSON.stringify(window._myOverrides)"), QString("{\"2025-03-04|b|500\":{\"avgPrice\":\"480\"}}"));
        QCOMPARE(js("myB.rows[0].querySelectorAll('.my-modified-dot').length").toInt(), 0);
        QCOMPARE(str("myB.rows[0].cells[8].textContent"), QString("10,400"));
        QCOMPARE(str("myB.rows[0].cells[9].textContent"), QString("+4.00%"));

        // The reset button empties the inputs and keeps the drawer's figures.
        js(avg + ".value='9,500';" + avg + ".dispatchEvent(new Event('input'));document.querySelector('.my-btn-apply').click()");
        calls();
        QCOMPARE(str("myB.rows[0].cells[9].textContent"), QString("+9.47%"));
        js("document.querySelector('.my-btn-reset').click()");
        QCOMPARE(calls(), QStringList{"onResetOverride(2025-03-05|a|10000)"});
        QCOMPARE(str(avg + ".value + '/' + " + fill + ".value"), QString("/"));
        QCOMPARE(js(avg + ".classList.contains('modified')").toBool(), true);
        QCOMPARE(str("document.getElementById('mdr_r1_" + sk + "').textContent"), QString("+9.47%"));
        QCOMPARE(str("myB.rows[0].cells[2].innerHTML"), QString("10,000"));
        QCOMPARE(str("myB.rows[0].cells[9].textContent"), QString("+4.00%"));
        QCOMPARE(str("JSON.stringify(window._myOverrides)"), QString("{\"2025-03-04|b|500\":{\"avgPrice\":\"480\"}}"));

        // The next drawing shows what was applied everywhere.
        js(avg + ".value='9800';document.querySelector('.my-btn-apply').click()");
        calls();
        js("renderMyTab()");
        QCOMPARE(str("myB.rows[0].cells[2].textContent"), QString("10,0009,800"));
        QCOMPARE(str("myB.rows[0].cells[12].textContent"), QString("+8.16%"));

        // A key the drawer never knew, or inputs that are gone: nothing happens.
        js("myDoApply('nope');myDoReset('nope');myApplyOverride('x','nope');myPreview('nope','1','2','3')");
        QCOMPARE(calls(), QStringList());
    }

    // An own price the program could not write: the button pressed reads
    // "저장 실패" for a moment, then its own text again; the page keeps the
    // change.
    void drawerSaveFailureShows_data() {
        QTest::addColumn<QString>("avgValue");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("call");
        QTest::newRow("apply") << "9,500" << ".my-btn-apply" << "✓ 적용" << "onSaveOverride";
        QTest::newRow("apply of nothing resets") << "" << ".my-btn-apply" << "✓ 적용" << "onResetOverride";
        QTest::newRow("reset") << "9,500" << ".my-btn-reset" << "초기화" << "onResetOverride";
    }
    void drawerSaveFailureShows() {
        QFETCH(QString, avgValue);
        QFETCH(QString, button);
        QFETCH(QString, label);
        QFETCH(QString, call);
        ProfitRow a = row("2025-03-05", "a");
        send({a});
        mark({a});
        js("goMyTab();myB.rows[0].click()");
        calls();
        h->bridge().saveSucceeds = false;
        const QString btn = QStringLiteral("document.querySelector(%1)").arg(js_str(button));
        js(QStringLiteral("document.getElementById('mdi_avg_2025_03_05_a_10000').value=%1;").arg(js_str(avgValue)) + btn +
           ".click()");
        QVERIFY(calls().value(0).startsWith(call + "("));
        QTRY_COMPARE(str(btn + ".textContent"), QString("저장 실패"));
        QCOMPARE(str(btn + ".className").split(' ').last(), QString("fail"));
        QCOMPARE(str("getComputedStyle(" + btn + ").color"), QString("rgb(248, 113, 113)"));
        QTRY_COMPARE(str(btn + ".textContent"), label);
        QVERIFY(!js(btn + ".classList.contains('fail')").toBool());
        // A save that works shows nothing of the kind.
        h->bridge().saveSucceeds = true;
        js(btn + ".click()");
        QVERIFY(h->flushBridge());
        PageHarness::pause(50);
        QCOMPARE(str(btn + ".textContent"), label);
    }

    // Without any override the tab asks the program for its file once it is drawn.
    void asksForTheOverrideFile() {
        ProfitRow a = row("2025-03-05", "a", "10000", "10400");
        send({a});
        mark({a});
        h->bridge().overridesAnswer = QStringLiteral("{%1:{\"avgPrice\":\"9800\"}}").arg(js_str(qkey(a)));
        js("goMyTab()");
        QCOMPARE(calls(), QStringList{"onLoadOverrides()"});
        QTRY_COMPARE(str("JSON.stringify(window._myOverrides)"), QString("{\"2025-03-05|a|10000\":{\"avgPrice\":\"9800\"}}"));
        QTRY_COMPARE(str("myB.rows[0].cells[2].textContent"), QString("10,0009,800"));
        js("renderMyTab()");
        QCOMPARE(calls(), QStringList());  // it has an override now

        // An empty answer is an empty map; an answer that is not a JSON object changes nothing.
        const QString answers[] = {"", "not json", "[1]", "\xEF\xBB\xBF{}"};
        for (const QString& answer : answers) {
            overrides("{}");
            js("window._myOverrides={}");
            h->bridge().overridesAnswer = answer;
            js("renderMyTab()");
            QCOMPARE(calls(), QStringList{"onLoadOverrides()"});
            QCOMPARE(str("JSON.stringify(window._myOverrides)"), QString("{}"));
        }
        QCOMPARE(str("myB.rows[0].cells[2].textContent"), QString("10,000"));
    }

    // The tab is opened from the selection bar and left by its button; only
    // the way back is reported.
    void movingBetweenTheTabs() {
        ProfitRow a = row("2025-03-05", "a");
        send({a});
        click("#btnMyFilter");
        js(pfRow(a) + ".click()");
        calls();
        click("#selGoMy");
        QCOMPARE(str("document.querySelector('.tab.a').getAttribute('data-t')"), QString("내 매매 집계"));
        QCOMPARE(js("document.querySelectorAll('.pnl.a').length").toInt(), 1);
        QCOMPARE(str("document.querySelector('.pnl.a').id"), QString("p-내 매매 집계"));
        QCOMPARE(texts("#myB td.nm"), QStringList{"a"});
        QCOMPARE(calls(), QStringList{"onLoadOverrides()"});
        QCOMPARE(str("document.querySelector('.my-notice').textContent"), QString("수익률 집계 탭에서 체크한 종목만 표시됩니다"));
        QCOMPARE(texts("#p-내\\ 매매\\ 집계 button.btn-myfilter.btn-myfilter-on"),
                 (QStringList{"매수 계산기", "평단가 계산기", "트레이딩 일지", "← 수익률 집계로 돌아가기"}));
        // The calculators and the journal open over the tab; only the journal asks the program.
        click("#myBuyCalcBtn");
        QCOMPARE(str("buyCalcOverlay.className"), QString("avg-calc-overlay bc open"));
        js("closeBuyCalc()");
        click("#myAvgCalcBtn");
        QCOMPARE(str("avgCalcOverlay.className"), QString("avg-calc-overlay ac open"));
        js("closeAvgCalc()");
        click("#myJournalBtn");
        QCOMPARE(str("jnlOverlay.className"), QString("jnl-overlay open"));
        js("closeJournal()");
        QCOMPARE(calls(), QStringList{"onLoadJournal()"});
        click("#myBackBtn");
        QCOMPARE(str("document.querySelector('.tab.a').getAttribute('data-t')"), QString("수익률 집계"));
        QCOMPARE(str("document.querySelector('.pnl.a').id"), QString("p-수익률 집계"));
        QCOMPARE(calls(), QStringList{"onTabChanged(수익률 집계)"});
        clickTab("내 매매 집계");  // the tab bar opens it too, unreported
        QCOMPARE(calls(), QStringList{"onLoadOverrides()"});
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestPageMy, QApplication)
#include "test_page_my.moc"
