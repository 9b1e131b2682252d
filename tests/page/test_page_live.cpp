// The live tab in QtWebEngine: rows shown, zones from the scores, reuse of
// rows and cells, markup in names, the two buttons.
#include <QApplication>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"

using pagetest::js_str;
using pagetest::PageHarness;

// A row as the program sends it.
static QString row(const QString& name, int rs, int vs, double rate = 5.5, const QString& code = QString()) {
    // js_str() supplies the quotes around code and name, so %1 and %2 stand bare. A null code
    // becomes the name plus "_AL". The zone sent is the same whatever the scores, so a test that
    // sees another zone on the page knows it came from the scores.
    return QStringLiteral("{\"code\": %1, \"name\": %2, \"price\": 12300, \"rate\": %3, \"m_cap\": 45000, "
                          "\"value\": 6200.5, \"r_s\": %4, \"v_s\": %5, \"t_s\": %6, \"zone\": \"주력 영역\"}")
        .arg(js_str(code.isNull() ? name + "_AL" : code), js_str(name))
        .arg(rate)
        .arg(rs)
        .arg(vs)
        .arg(rs + vs);
}
// An empty list gives "[]", which rowsAreReusedAndMoved() uses to clear the table.
static QString rows(const QStringList& r) { return "[" + r.join(", ") + "]"; }

// All tests share one loaded page. init() resets only the table body and two theme values, so the
// header, the observer and other window values live on from test to test.
class TestPageLive : public QObject {
    Q_OBJECT
    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    // The JSON is quoted once more, so updateRealtime() receives a string, not an array.
    void update(const QString& json) { js(QStringLiteral("updateRealtime(%1)").arg(js_str(json))); }
    // DOM changes inside the table body during one update.
    int writesDuring(const QString& json) {
        // The observer is created on the first call and stays on rtB; later calls only set the
        // counter back to 0.
        js("window._mut=0;if(!window._obs){window._obs=new MutationObserver(function(l){window._mut+=l.length;});"
           "window._obs.observe(rtB,{subtree:true,childList:true,attributes:true,characterData:true});}");
        update(json);
        // Records already delivered are in _mut and those still queued come from takeRecords(), so
        // the sum misses none.
        return js("window._obs.takeRecords().length+window._mut").toInt();
    }

private slots:
    void initTestCase() {
        h = new PageHarness;
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
    }
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    void init() { js("rtB.innerHTML='';window._themeZoneMap=undefined;window._lastThemeData=undefined;"); }
    void cleanup() { QVERIFY2(h->page()->errors.isEmpty(), qPrintable(h->page()->errors.join('\n'))); }

    void headerAndEightOfFifteen() {
        QStringList r;
        // Rates fall from 20 to 6, while the second score cycles through 3, 2, 1.
        for (int i = 0; i < 15; ++i) r << row(QString("종목%1").arg(i), 3, 3 - i % 3, 20 - i);
        update(rows(r));
        QCOMPARE(js("rtH.rows.length").toInt(), 1);
        QCOMPARE(js("Array.from(rtH.rows[0].cells).map(function(c){return c.textContent}).join('|')").toString(),
                 QString::fromUtf8("종목명|현재가|등락률|시가총액(억)|거래대금(억)|등락점수|거래점수|총점|조합별 영역|엣지|Z 신호"));
        QCOMPARE(js("rtB.rows.length").toInt(), 8);
        // The kept list is the cut one as well, not the fifteen rows sent.
        QCOMPARE(js("window._lastRtItems.length").toInt(), 8);
        update(rows(r));
        QCOMPARE(js("rtH.rows.length").toInt(), 1);
    }

    void zonesFromTheScores_data() {
        QTest::addColumn<int>("rs");
        QTest::addColumn<int>("vs");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("edge");
        QTest::newRow("3/3 main") << 3 << 3 << "주력 영역" << "rt-rt-major" << true;
        QTest::newRow("2/3 trade, server said main") << 2 << 3 << "매매 영역" << "rt-rt-trade" << true;
        // Watch and none both have an empty row class, so only the zone cell's text tells them
        // apart.
        QTest::newRow("3/1 watch") << 3 << 1 << "관찰 영역" << "" << false;
        QTest::newRow("1/1 none") << 1 << 1 << "비매매 영역" << "" << false;
        QTest::newRow("no scores") << 0 << 0 << "비매매 영역" << "" << false;
    }
    void zonesFromTheScores() {
        QFETCH(int, rs);
        QFETCH(int, vs);
        QFETCH(QString, zone);
        QFETCH(QString, cls);
        QFETCH(bool, edge);
        update(rows({row("가나", rs, vs)}));
        QCOMPARE(js("rtB.rows[0].className").toString(), cls);
        QCOMPARE(js("rtB.rows[0].cells[8].textContent").toString(), zone);
        QCOMPARE(js("!!rtB.rows[0].querySelector('.edge-btn')").toBool(), edge);
        // The star goes with the edge button: both appear for main and trade rows, and neither for
        // the rest.
        QCOMPARE(js("!!rtB.rows[0].querySelector('.major-star')").toBool(), edge);
        QCOMPARE(js("rtB.rows[0].cells[2].textContent").toString(), QString("+5.5%"));
        QCOMPARE(js("rtB.rows[0].cells[5].textContent").toString(), QString::number(rs) + QString::fromUtf8("점"));
        QCOMPARE(js("window._lastRtItems[0].zone").toString(), zone);
        // The map is keyed by name and holds main and trade rows only; a 3/1 row leaves it as {}.
        QCOMPARE(js("JSON.stringify(window._themeZoneMap)").toString(),
                 cls == "rt-rt-major" ? QString("{\"가나\":\"major\"}")
                                      : cls == "rt-rt-trade" ? QString("{\"가나\":\"trade\"}") : QString("{}"));
    }

    void sameListTwiceWritesNothing() {
        QStringList r = {row("a", 3, 3, 12), row("b", 2, 2, 8), row("c", 1, 1, 2)};
        update(rows(r));
        // Setting an attribute to the value it already has would count as a write too, so
        // unchanged cells must not be touched at all.
        QCOMPARE(writesDuring(rows(r)), 0);
        // One changed value rewrites one cell only.
        QStringList r2 = r;
        r2[1] = row("b", 2, 2, 8.5);
        int writes = writesDuring(rows(r2));
        // The lower bound also proves that the observer sees changes, without which the zero above
        // would mean nothing.
        QVERIFY2(writes > 0 && writes <= 3, qPrintable(QString::number(writes)));
    }

    // A number that changes is rewritten in its own text node; formatter
    // output with markup is still built as elements.
    void changedNumbersRewriteTheirText() {
        QStringList r = {row("a", 3, 3, 12), row("b", 2, 2, 8)};
        update(rows(r));
        js("window._px=rtB.rows[1].cells[1].firstChild;window._sc=rtB.rows[1].cells[7].firstChild;");
        r[1].replace("\"price\": 12300", "\"price\": 1234567");
        // Only t_s changes while r_s and v_s stay at 2, so the 6 expected below is the total as
        // sent, not 2 + 2.
        r[1].replace("\"t_s\": 4", "\"t_s\": 6");
        update(rows(r));
        QCOMPARE(js("rtB.rows[1].cells[1].firstChild===window._px").toBool(), true);
        QCOMPARE(js("rtB.rows[1].cells[1].textContent").toString(), QString("1,234,567"));
        QCOMPARE(js("rtB.rows[1].cells[1].childNodes.length").toInt(), 1);
        // The score badge changed class and text: a new element in place of the old.
        QCOMPARE(js("rtB.rows[1].cells[7].firstChild===window._sc").toBool(), false);
        QCOMPARE(js("rtB.rows[1].cells[7].innerHTML").toString(), QString("<span class=\"sc sc-h\">6</span>"));
        // A cell that held markup and now holds a plain number keeps no element.
        js("rtB.rows[1].cells[1].innerHTML='<b>x</b>';rtB.rows[1].cells[1].removeAttribute('data-sig');");
        // The list is the same as before, but with data-sig removed the cell no longer passes for
        // unchanged and is written again.
        update(rows(r));
        QCOMPARE(js("rtB.rows[1].cells[1].innerHTML").toString(), QString("1,234,567"));
    }

    void rowsAreReusedAndMoved() {
        update(rows({row("a", 3, 3, 12), row("b", 2, 2, 8), row("c", 1, 1, 2)}));
        js("window._rowB=rtB.rows[1];");
        // b moves from second to first with new values, c drops out and d is new; the saved
        // element must follow b.
        update(rows({row("b", 3, 3, 15), row("a", 3, 3, 12), row("d", 1, 1, 1)}));
        QCOMPARE(js("rtB.rows[0]===window._rowB").toBool(), true);
        QCOMPARE(js("Array.from(rtB.rows).map(function(r){return r.getAttribute('data-nm')}).join()").toString(),
                 QString("b,a,d"));
        update(rows({}));
        QCOMPARE(js("rtB.rows.length").toInt(), 0);
        // The previous list had put a and b in the map as 3/3 rows, so an empty list has to clear
        // it too.
        QCOMPARE(js("JSON.stringify(window._themeZoneMap)").toString(), QString("{}"));
    }

    void markupInNamesStaysText() {
        const QString evil = "<img src=x onerror=\"alert('x')\"><b>굵게</b>";
        update(rows({row(evil, 3, 3)}));
        // The leading star belongs to the 3/3 row, not to the name.
        QCOMPARE(js("rtB.rows[0].cells[0].textContent").toString(), QString::fromUtf8("★") + evil);
        QCOMPARE(js("rtB.querySelectorAll('img,b').length").toInt(), 0);
        QCOMPARE(js("rtB.rows[0].getAttribute('data-nm')").toString(), evil);
        // An image's onerror fires only after its load fails, so an alert could come after
        // update() has returned.
        h->pause(100);
        QVERIFY(h->page()->alerts.isEmpty());
    }

    void zoneMapChangeRedrawsThemeCards() {
        // The stub counts redraws. init() left _lastThemeData undefined, so the test supplies an
        // empty list as the theme data.
        js("window._themeCalls=0;window._realUpdateTheme=window.updateTheme;"
           "window.updateTheme=function(){window._themeCalls++;};window._lastThemeData='[]';");
        update(rows({row("a", 3, 3)}));
        update(rows({row("a", 3, 3)}));
        // The first update takes the map from undefined to one entry and redraws; the identical
        // second one adds no call.
        QCOMPARE(js("window._themeCalls").toInt(), 1);
        update(rows({row("a", 2, 2)}));
        QCOMPARE(js("window._themeCalls").toInt(), 2);
        // Later tests run in the same page, so the real function is put back.
        js("window.updateTheme=window._realUpdateTheme;");
    }

    void buttonsReachTheBridge() {
        // The timeline button keeps 14 px to its right.
        QCOMPARE(h->str("getComputedStyle(btnTimeline).marginRight"), QString("14px"));
        // Calls recorded earlier would break the exact comparison below, which also checks their
        // order.
        h->bridge().clear();
        js("btnLive.click();btnTimeline.click();");
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, QStringList({"onToggleTimer()", "onOpenTimeline()"}));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestPageLive, QApplication)
#include "test_page_live.moc"
