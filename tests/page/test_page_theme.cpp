// The theme tab in QtWebEngine: the market-index bar and its colours in both
// looks, the zone counters, the cards (six of them, limit-up rows first, the
// news line, zone badges that follow the live tab), the live cells, text
// from the feed kept as text, and the capture button.
#include <QApplication>
#include <QtTest>

#include "feed/themes/theme_tab.h"
#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"

using pagetest::js_str;
using pagetest::PageHarness;
using pelamir::Json;

// A stock of a card as the feed sends it.
static QString stock(const QString& code, const QString& name, const QString& drate, int price = 12300,
                     const QString& value = "1520.5") {
    // The texts go through js_str, which brings their quotes, while drate and value are pasted in
    // raw. A test can therefore send a number, null or a quoted text such as "\"29.8\"", but a
    // text must bring its own quotes. The name and code must hold no marker like %1, since the
    // later arg calls would fill it.
    return QStringLiteral(R"({"code": %1, "dp_nm": %2, "drate": %3, "price": %4, "value": %5})")
        .arg(js_str(code), js_str(name), drate)
        .arg(price)
        .arg(value);
}
// Joins ready-made stock objects into one theme. `extra` is raw JSON members without a trailing
// comma, because the comma is added here: with "smry": "x" the object reads themenm, smry, drate,
// stocks. All three parts are filled in one arg call, so percent signs inside them are not taken
// for markers.
static QString theme(const QString& name, const QStringList& stocks, const QString& extra = QString()) {
    return QStringLiteral(R"({"themenm": %1, %2"drate": 3.2, "stocks": [%3]})")
        .arg(js_str(name), extra.isEmpty() ? QString() : extra + ", ", stocks.join(", "));
}
// The items are pasted as they are, so a test can mix in entries that are no objects, such as null
// or 5.
static QString list(const QStringList& items) { return "[" + items.join(", ") + "]"; }

// One page is loaded for the whole class and shared by the tests, so init has to put back whatever
// a test may leave behind. A test sends JSON through topbar() or cards(), then reads the resulting
// DOM and computed styles through str(), texts() and color(). Script errors and alerts are not
// checked in the tests themselves but in cleanup, after each of them.
class TestPageTheme : public QObject {
    Q_OBJECT
    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    // js_str turns the JSON into a JavaScript string literal, so the page function receives text
    // and not an object, the same as in cards().
    void topbar(const QString& json) { js(QStringLiteral("updateTopbar(%1)").arg(js_str(json))); }
    void cards(const QString& json) { js(QStringLiteral("updateTheme(%1)").arg(js_str(json))); }
    // The page's argument means dark, the reverse of `light` here.
    void look(bool light) { js(light ? "setTheme(false)" : "setTheme(true)"); }
    // The text of every element matching `sel` inside the grid, joined by "|".
    QString texts(const QString& sel) {
        // `sel` lands inside a single-quoted script string, so it may hold double quotes but no
        // single ones. An empty result means either no match or one element without text; two
        // elements of which the second is empty give "a|".
        return str(QStringLiteral("Array.from(document.querySelectorAll('#thm-grid %1')).map(function(e){"
                                  "return e.textContent}).join('|')")
                       .arg(sel));
    }
    // `expr` becomes the argument list of getComputedStyle, so it can carry a second argument such
    // as '::after' to read a pseudo-element. Despite the name, any camel-case style property can
    // be asked for through `prop`.
    QString color(const QString& expr, const char* prop = "color") {
        return str(QStringLiteral("getComputedStyle(%1)['%2']").arg(expr, prop));
    }

private slots:
    void initTestCase() {
        h = new PageHarness;
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        // The panel has to be showing before styles are measured: a grid's gridTemplateColumns
        // resolves to one pixel length per track only while the grid has a box, and panelLayout
        // counts those lengths.
        js("activateTab(document.querySelector('#tabBar [data-t=\"테마포착\"]'))");
        QVERIFY(js("document.getElementById('p-테마포착').classList.contains('a')").toBool());
    }
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    // Runs before each test and before each data row. It starts in the dark look, so a test that
    // names no look checks dark colours. The zone map and the last card text are dropped as well
    // as the elements, or badges and cards of the previous test could come back with a redraw.
    void init() {
        look(false);
        js("document.getElementById('thm-topbar').textContent='';document.getElementById('thm-grid').textContent='';"
           "window._themeZoneMap=undefined;window._lastThemeData=undefined;");
        h->bridge().clear();
    }
    // A test that feeds markup to the page relies on this: an alert raised by feed text that ran
    // as script shows up here, as does an exception thrown inside a page function.
    void cleanup() {
        QVERIFY2(h->page()->errors.isEmpty(), qPrintable(h->page()->errors.join('\n')));
        QVERIFY2(h->page()->alerts.isEmpty(), qPrintable(h->page()->alerts.join('\n')));
    }

    void panelLayout() {
        // Each child is named by its id, or by its class when it has none, which is how the
        // capture row appears in the list.
        QCOMPARE(str("Array.from(document.getElementById('p-테마포착').children).map(function(e){return e.id||e.className}).join()"),
                 QString("thm-topbar,thm-grid,thm-cap-row"));
        // The resolved value is a list like "300px 300px 300px", so splitting it at the spaces
        // gives the number of columns.
        QCOMPARE(str("getComputedStyle(document.getElementById('thm-grid')).gridTemplateColumns.split(' ').length"),
                 QString("3"));
        QCOMPARE(color("document.getElementById('thm-grid')", "columnGap"), QString("14px"));
        QCOMPARE(color("document.getElementById('thm-grid')", "paddingTop"), QString("4px"));
        QCOMPARE(color("document.querySelector('.thm-cap-row')", "marginTop"), QString("18px"));
        QCOMPARE(str("thmCapture.textContent"), QString::fromUtf8("📸 카드 캡처 → 다운로드 폴더 저장"));
    }

    // The program's bar before any quote or zone count: zeros everywhere.
    void zerosBeforeAnyQuote() {
        // The payload comes from the program's own builder, with an empty quote object and no zone
        // counts, so this checks that the builder and the page agree on the shape.
        topbar(QString::fromStdString(pelamir::topbar_payload(Json::object(), std::nullopt).dump()));
        // A selector list returns elements in document order, not in selector order, so each box
        // gives its label followed by its subtitle.
        QCOMPARE(str("Array.from(document.querySelectorAll('#thm-topbar .thm-tb-lbl,#thm-topbar .thm-tb-sub')).map(function(e){return e.textContent}).join()"),
                 QString::fromUtf8("KOSPI,코스피,KOSDAQ,코스닥,USD/KRW,원달러환율"));
        QCOMPARE(str("Array.from(document.querySelectorAll('#thm-topbar .thm-tb-val')).map(function(e){return e.textContent}).join('|')"),
                 QString("0|0|0"));
        QCOMPARE(str("Array.from(document.querySelectorAll('#thm-topbar .thm-tb-chg')).map(function(e){return e.textContent}).join('|')"),
                 QString("0.00 (0.00%)|0.00 (0.00%)|0.00"));
        QCOMPARE(str("document.getElementById('thm-tb-zone').textContent"), QString::fromUtf8("주력0매매0"));
    }

    // The change line and the colour class of both lines follow "chg"; the
    // light look colours rises red and falls blue, the dark look does not.
    void changeLines_data() {
        // chg and rate are raw JSON pieces, not numbers, which lets one row send quoted texts. The
        // value and the change line need separate light colours because they differ when flat; the
        // dark colours are the same for all rows and stand in the test itself.
        QTest::addColumn<QString>("chg");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("usdLine");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("lightVal");
        QTest::addColumn<QString>("lightChg");
        QTest::newRow("fall") << "-12.5" << "-0.47" << "-12.50 (-0.47%)" << "-12.50" << "thm-dn" << "rgb(29, 78, 216)"
                              << "rgb(29, 78, 216)";
        QTest::newRow("flat") << "0" << "0" << "0.00 (0.00%)" << "0.00" << "thm-eq" << "rgb(17, 24, 39)"
                              << "rgb(91, 101, 115)";
        // A rise gets a plus sign on both numbers: 3 and 0.12 give "+3.00 (+0.12%)". Zero gets no
        // sign.
        QTest::newRow("rise") << "3" << "0.12" << "+3.00 (+0.12%)" << "+3.00" << "thm-up" << "rgb(185, 28, 28)"
                              << "rgb(185, 28, 28)";
        // Same numbers as the rise row but sent as JSON texts, so the expected results are
        // identical.
        QTest::newRow("texts") << "\"3\"" << "\"0.12\"" << "+3.00 (+0.12%)" << "+3.00" << "thm-up" << "rgb(185, 28, 28)"
                               << "rgb(185, 28, 28)";
    }
    void changeLines() {
        QFETCH(QString, chg);
        QFETCH(QString, rate);
        QFETCH(QString, line);
        QFETCH(QString, usdLine);
        QFETCH(QString, cls);
        QFETCH(QString, lightVal);
        QFETCH(QString, lightChg);
        // One quote object serves all three boxes, since arg replaces each occurrence of %1 in the
        // payload. The dollar is thus sent a rate too, which shows that the page leaves it out and
        // not that it was missing.
        const QString q = QStringLiteral(R"({"price": 2581.43, "chg": %1, "rate": %2})").arg(chg, rate);
        const QString payload =
            QStringLiteral(R"({"kospi": %1, "kosdaq": %1, "usd": %1, "zone": {"major": 1, "trade": 2}})").arg(q);
        const QString val = "document.querySelectorAll('#thm-topbar .thm-tb-val')[%1]";
        const QString chl = "document.querySelectorAll('#thm-topbar .thm-tb-chg')[%1]";
        for (bool light : {false, true}) {
            look(light);
            topbar(payload);
            // Boxes 0 and 1 are kospi and kosdaq; box 2, the dollar, has its own expectations
            // below.
            for (int box : {0, 1}) {
                QCOMPARE(str(chl.arg(box) + ".textContent"), line);
                QCOMPARE(str(val.arg(box) + ".className"), "thm-tb-val " + cls);
                QCOMPARE(str(chl.arg(box) + ".className"), "thm-tb-chg " + cls);
                QCOMPARE(color(val.arg(box)), light ? lightVal : QString("rgb(196, 181, 253)"));
                QCOMPARE(color(chl.arg(box)), light ? lightChg : QString("rgb(167, 139, 250)"));
            }
            // The dollar: no rate, and its value never takes the change's colour.
            QCOMPARE(str(val.arg(2) + ".textContent"), QString("2,581.43"));
            QCOMPARE(str(chl.arg(2) + ".textContent"), usdLine);
            QCOMPARE(str(val.arg(2) + ".className"), QString("thm-tb-val thm-eq"));
            QCOMPARE(str(chl.arg(2) + ".className"), "thm-tb-chg " + cls);
            QCOMPARE(color(val.arg(2)), light ? QString("rgb(17, 24, 39)") : QString("rgb(196, 181, 253)"));
        }
    }

    // What cannot be read counts as 0; numeric texts count as their numbers.
    void barShowsWhatCanBeRead() {
        // Each field is unreadable or odd in its own way: a numeric text, a non-numeric text,
        // null, a negative price, a huge change and a text where the dollar's object belongs. The
        // counts "12" and 3.7 show as 12 and 3, so a fraction is cut off and not rounded.
        topbar(R"({"kospi": {"price": "2585.5", "chg": "x", "rate": null}, "kosdaq": {"price": -5, "chg": 1e300},
                  "usd": "<b>1400</b>", "zone": {"major": "12", "trade": 3.7}})");
        QCOMPARE(str("Array.from(document.querySelectorAll('#thm-topbar .thm-tb-val')).map(function(e){return e.textContent}).join('|')"),
                 QString("2,585.5|-5|0"));
        QCOMPARE(str("document.querySelectorAll('#thm-topbar .thm-tb-chg')[0].textContent"), QString("0.00 (0.00%)"));
        // For 1e300 just the class is checked: a huge but finite change still counts as a rise.
        QCOMPARE(str("document.querySelectorAll('#thm-topbar .thm-tb-chg')[1].className"), QString("thm-tb-chg thm-up"));
        QCOMPARE(str("document.getElementById('thm-tb-zone').textContent"), QString::fromUtf8("주력12매매3"));
        // The dollar's text held a b tag; finding none in the bar shows that it was not inserted
        // as markup.
        QCOMPARE(js("document.querySelectorAll('#thm-topbar b').length").toInt(), 0);
        // These are valid JSON of the wrong shape. The bar shows real numbers when the first one
        // arrives, so the zeros prove that it was redrawn and not left alone.
        for (const char* bad : {"null", "[1, 2]", "\"text\"", "{\"zone\": \"many\"}"}) {
            topbar(bad);
            QCOMPARE(str("Array.from(document.querySelectorAll('#thm-topbar .thm-tb-val')).map(function(e){return e.textContent}).join('|')"),
                     QString("0|0|0"));
            QCOMPARE(str("document.getElementById('thm-tb-zone').textContent"), QString::fromUtf8("주력0매매0"));
        }
    }

    void zoneCountsPatchTheLastBar() {
        js("updateTopbarZone({major: 5, trade: 2})");  // no bar yet: nothing
        QCOMPARE(js("document.getElementById('thm-tb-zone')===null").toBool(), true);
        QCOMPARE(str("document.getElementById('thm-topbar').innerHTML"), QString());
        topbar(R"({"kospi": {"price": 2500, "chg": 1, "rate": 0.1}, "zone": {"major": 1, "trade": 1}})");
        // The first box is kept in a page variable so that it can be compared by identity
        // afterwards. A rebuilt bar would hold an equal but different element, so the match shows
        // that only the counters were changed.
        js("window._kospiBox=document.querySelector('#thm-topbar .thm-tb-box');updateTopbarZone({major: 5, trade: 2})");
        QCOMPARE(str("document.getElementById('thm-tb-zone').textContent"), QString::fromUtf8("주력5매매2"));
        QCOMPARE(js("document.querySelector('#thm-topbar .thm-tb-box')===window._kospiBox").toBool(), true);
        // A missing zone object sets the counters back to 0 and does not keep 5 and 2.
        js("updateTopbarZone(null)");
        QCOMPARE(str("document.getElementById('thm-tb-zone').textContent"), QString::fromUtf8("주력0매매0"));
        const QString major = "document.querySelector('#thm-tb-zone .thm-zc-major')";
        const QString trade = "document.querySelector('#thm-tb-zone .thm-zc-trade')";
        QCOMPARE(color(major), QString("rgb(248, 113, 113)"));
        QCOMPARE(color(trade), QString("rgb(129, 140, 248)"));
        look(true);
        QCOMPARE(color(major), QString("rgb(185, 28, 28)"));
        QCOMPARE(color(major, "backgroundColor"), QString("rgb(254, 242, 242)"));
        QCOMPARE(color(major, "borderTopColor"), QString("rgb(252, 165, 165)"));
        QCOMPARE(color(trade), QString("rgb(79, 70, 229)"));
        QCOMPARE(color(trade, "backgroundColor"), QString("rgb(238, 242, 255)"));
        QCOMPARE(color(trade, "borderTopColor"), QString("rgb(165, 180, 252)"));
    }

    void eightThemesGiveSixCards() {
        QStringList t;
        // Each theme gets one stock with its own code, so themes 7 and 8 can be told apart from
        // the six that are drawn.
        for (int i = 1; i <= 8; ++i) t << theme(QString::fromUtf8("테마%1").arg(i), {stock(QString("C%1").arg(i), "s", "1")});
        const QString text = list(t);
        cards(text);
        QCOMPARE(js("document.querySelectorAll('#thm-grid .thm-card').length").toInt(), 6);
        QCOMPARE(texts(".thm-chip"), QString("TOP 1|TOP 2|TOP 3|TOP 4|TOP 5|TOP 6"));
        QCOMPARE(texts(".thm-nm"), QString::fromUtf8("테마1|테마2|테마3|테마4|테마5|테마6"));
        // The page keeps the text it was sent, all eight themes included, not the six it drew.
        QCOMPARE(str("window._lastThemeData"), text);
        // Only the first card pulses: violet in the dark look, blue in the light one.
        QCOMPARE(js("document.querySelectorAll('#thm-grid .thm-top1').length").toInt(), 1);
        const QString glow = "document.querySelector('#thm-grid .thm-card'),'::after'";
        QCOMPARE(color(glow, "animationName"), QString("thmGlow"));
        QCOMPARE(color(glow, "animationDuration"), QString("2.5s"));
        QCOMPARE(color(glow, "boxShadow"), QString("rgba(124, 58, 237, 0.35) 0px 0px 22px 2px"));
        look(true);
        QCOMPARE(color(glow, "animationName"), QString("thmGlowLight"));
        QCOMPARE(color(glow, "animationDuration"), QString("2.5s"));
        QCOMPARE(color(glow, "boxShadow"), QString("rgba(59, 130, 246, 0.3) 0px 0px 20px 2px"));
        // An empty list draws no card; what is not a list leaves the cards.
        cards("[]");
        QCOMPARE(js("document.querySelectorAll('#thm-grid .thm-card').length").toInt(), 0);
        // The grid is filled again before the bad payload arrives. With no cards on the page,
        // keeping them and clearing them would look the same.
        cards(text);
        cards("{\"themenm\": \"x\"}");
        QCOMPARE(js("document.querySelectorAll('#thm-grid .thm-card').length").toInt(), 6);
    }

    // Five stocks at most, limit-up ones (29.5 to 30.5 inclusive) first, each
    // group in the server's order.
    void limitUpFirst_data() {
        // The drate at index i belongs to the stock with code C(i+1) and name s(i+1). `limitUp`
        // lists the names expected in limit-up rows, joined by "|" as texts() does.
        QTest::addColumn<QStringList>("drates");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("limitUp");
        // The list is cut to five before the limit-up rows move up. s6 at 29.9 is within the
        // range, but it stands sixth and is dropped; sorting before cutting would give
        // s4|s6|s1|s2|s3.
        QTest::newRow("seven, 4th at 30.0, 6th at 29.9")
            << QStringList{"1", "2", "3", "30.0", "5", "29.9", "7"} << "s4|s1|s2|s3|s5" << "s4";
        // 29.5 and 30.5 are in, 29.4 and 30.6 are out, so s2 and s3 move ahead of s1.
        QTest::newRow("bounds") << QStringList{"29.4", "29.5", "30.5", "30.6", "10"} << "s2|s3|s1|s4|s5" << "s2|s3";
        // A numeric text counts as its number. Null and "abc" are not limit-up, yet their rows are
        // still drawn in their places.
        QTest::newRow("texts and missing") << QStringList{"null", "\"29.8\"", "\"abc\""} << "s2|s1|s3" << "s2";
        // The range is signed: a fall of 30 is no limit-up row.
        QTest::newRow("negative") << QStringList{"-30", "-29.5"} << "s1|s2" << "";
    }
    void limitUpFirst() {
        QFETCH(QStringList, drates);
        QFETCH(QString, order);
        QFETCH(QString, limitUp);
        QStringList s;
        for (int i = 0; i < drates.size(); ++i) s << stock(QString("C%1").arg(i + 1), QString("s%1").arg(i + 1), drates[i]);
        // The live tab marks every code: limit-up rows still carry no badge.
        js("window._themeZoneMap={C1:'major',C2:'major',C3:'trade',C4:'major',C5:'trade'}");
        cards(list({theme("T", s)}));
        QCOMPARE(texts(".thm-st-nm"), order);
        QCOMPARE(texts(".thm-lu .thm-st-nm"), limitUp);
        QCOMPARE(js("document.querySelectorAll('#thm-grid .thm-lu .thm-zb').length").toInt(), 0);
    }

    void limitUpLook() {
        // One row of each kind: limit-up, an ordinary rise and an ordinary fall. They are drawn
        // once and then read in both looks, so the colours have to follow the look without new
        // data.
        cards(list({theme("T", {stock("A", "up", "30"), stock("B", "plain", "2"), stock("C", "down", "-2")})}));
        look(true);
        const QString row = "document.querySelector('#thm-grid .thm-lu')";
        const QString part = "document.querySelector('#thm-grid .thm-lu %1')";
        QCOMPARE(color(row, "backgroundColor"), QString("rgb(253, 242, 248)"));
        QCOMPARE(color(row, "borderTopColor"), QString("rgb(251, 207, 232)"));
        QCOMPARE(color(part.arg(".thm-st-nm")), QString("rgb(190, 18, 60)"));
        QCOMPARE(color(part.arg(".thm-px")), QString("rgb(190, 18, 60)"));
        QCOMPARE(color(part.arg(".thm-rt")), QString("rgb(190, 18, 60)"));
        QCOMPARE(color(part.arg(".thm-vl")), QString("rgb(190, 18, 60)"));
        // The ordinary rows are checked beside the limit-up one to make sure its colours do not
        // spill over to them.
        QCOMPARE(color("document.querySelector('#thm-grid [data-code=\"B\"]')"), QString("rgb(185, 28, 28)"));
        QCOMPARE(color("document.querySelector('#thm-grid [data-code=\"C\"]')"), QString("rgb(29, 78, 216)"));
        look(false);
        QCOMPARE(color(row, "backgroundColor"), QString("rgba(220, 38, 38, 0.22)"));
        QCOMPARE(color(row, "borderTopColor"), QString("rgba(239, 68, 68, 0.5)"));
        QCOMPARE(color(part.arg(".thm-st-nm")), QString("rgb(252, 165, 165)"));
        QCOMPARE(color(part.arg(".thm-st-nm"), "fontWeight"), QString("800"));
        QCOMPARE(color(part.arg(".thm-px")), QString("rgb(254, 226, 226)"));
        QCOMPARE(color(part.arg(".thm-vl")), QString("rgba(252, 165, 165, 0.65)"));
        QCOMPARE(color(part.arg(".thm-rt")), QString("rgb(239, 68, 68)"));
        QCOMPARE(color("document.querySelector('#thm-grid [data-code=\"B\"]')"), QString("rgb(252, 165, 165)"));
        QCOMPARE(color("document.querySelector('#thm-grid [data-code=\"C\"]')"), QString("rgb(96, 165, 250)"));
    }

    void rowCells() {
        // The third stock has nothing but a code; its missing rate, price and value read as 0 and
        // the row is still drawn.
        cards(list({theme("T", {stock("A", "zero", "0", 1234567, "987.5"), stock("B", "down", "-1.234", 0, "0"),
                                "{\"code\": \"C\"}"})}));
        QCOMPARE(texts(".thm-rt"), QString("+0.00%|-1.23%|+0.00%"));
        // A rate of exactly 0 takes the plus sign and the rise class; there is no flat class here,
        // unlike in the bar.
        QCOMPARE(str("document.querySelector('#thm-grid [data-code=\"A\"]').className"), QString("thm-rt thm-rise"));
        QCOMPARE(str("document.querySelector('#thm-grid [data-code=\"B\"]').className"), QString("thm-rt thm-fall"));
        // Prices are grouped by thousands.
        QCOMPARE(texts("[data-price-code]"), QString("1,234,567|0|0"));
        QCOMPARE(texts("[data-value-code]"), QString::fromUtf8("987.5억|0억|0억"));
    }

    void newsLine() {
        // The address holds double and single quotes, an ampersand and angle brackets, so escaping
        // or cutting it anywhere on the way to the bridge would change the recorded call.
        const QString link = R"(https://news.example.com/a?b="x"&c=<i>')";
        // Four cases in card order: no summary, a summary with an empty link, a summary with a
        // link, and a link that is not a web address. The indexes used below depend on this order.
        cards(list({theme("none", {}), theme("plain", {}, "\"smry\": \"요약만\", \"link\": \"\""),
                    theme("linked", {}, QStringLiteral("\"smry\": \"<b>기사</b>\", \"link\": %1").arg(js_str(link))),
                    theme("bad", {}, "\"smry\": \"스크립트\", \"link\": \"javascript:alert(1)\"")}));
        const QString news = "document.querySelectorAll('#thm-grid .thm-card')[%1].querySelector('.thm-news')";
        QCOMPARE(js(news.arg(0) + "===null").toBool(), true);
        QCOMPARE(str(news.arg(1) + ".textContent"), QString::fromUtf8("↗요약만"));
        QCOMPARE(str(news.arg(2) + ".textContent"), QString::fromUtf8("↗<b>기사</b>"));
        QCOMPARE(js("document.querySelectorAll('#thm-grid b').length").toInt(), 0);
        QCOMPARE(color(news.arg(1), "cursor"), QString("auto"));
        QCOMPARE(color(news.arg(2), "cursor"), QString("pointer"));
        js(news.arg(1) + ".click()");
        js(news.arg(2) + ".click()");
        js(news.arg(3) + ".click()");
        // The calls are compared after the flush, so a call wrongly made by the card without a
        // link would be in the list as well.
        QVERIFY(h->flushBridge());
        // The address goes over as a value; the program opens only http and https.
        QCOMPARE(h->bridge().calls, QStringList({"openUrl(" + link + ")", "openUrl(javascript:alert(1))"}));
    }

    void feedTextStaysText() {
        // If this were inserted as markup, the image would fail to load and its onerror would
        // raise an alert.
        const QString evil = "<img src=x onerror=\"alert('x')\">";
        // The null and the 5 still take up a card each, which is why the real theme is the third
        // child. In the same way the stock that is just a text gives a row with an empty name,
        // seen below as the trailing "|".
        cards(list({"null", "5", theme(evil, {stock(evil, evil, "1"), "\"text\""}, QStringLiteral("\"smry\": %1").arg(js_str(evil)))}));
        QCOMPARE(js("document.querySelectorAll('#thm-grid .thm-card').length").toInt(), 3);
        QCOMPARE(texts(".thm-card:nth-child(3) .thm-nm"), evil);
        QCOMPARE(texts(".thm-card:nth-child(3) .thm-st-nm"), evil + "|");
        QCOMPARE(str("document.querySelector('#thm-grid [data-code]').getAttribute('data-code')"), evil);
        QCOMPARE(js("document.querySelectorAll('#thm-grid img').length").toInt(), 0);
        // The code is full of quotes and brackets, so the cell has to be found by comparing the
        // value as it is. The second row keeps its +0.00%, which shows that the patch reached the
        // right cell alone.
        js("updateThemeRateBatch([{code: " + js_str(evil) + ", rate: -2, value: 5, price: 7}])");
        QCOMPARE(texts(".thm-card:nth-child(3) .thm-rt"), QString("-2.00%|+0.00%"));
        // A failed image load fires later, not during the script. The wait gives it time to raise
        // its alert before cleanup looks.
        h->pause(100);
    }

    void liveCells() {
        // A1 stands in both cards on purpose: a patch has to reach each of its cells, not just the
        // first one found.
        cards(list({theme("T1", {stock("A1", "a", "5", 1000, "10"), stock("B1", "b", "1", 2000, "20")}),
                    theme("T2", {stock("A1", "a", "5", 1000, "10")})}));
        const QString before = str("document.getElementById('thm-grid').innerHTML");
        // Codes no card shows, and lists with nothing to apply, change nothing.
        js("updateThemeRateBatch([{code: 'ZZ', rate: 9, value: 9, price: 9}]);updateThemeRateBatch([]);"
           "updateThemeRateBatch(null);updateThemeRateBatch([null, 5, {}]);updateThemeRate('a\"]b', 1, 1, 1)");
        // The code a"]b would end a quoted attribute selector early. The markup must be unchanged,
        // and cleanup fails if the lookup threw.
        QCOMPARE(str("document.getElementById('thm-grid').innerHTML"), before);
        // value 0 and price 0 touch the rate alone, in every card holding the code.
        js("updateThemeRateBatch([{code: 'A1', rate: -1.234, value: 0, price: 0}])");
        QCOMPARE(texts("[data-code=\"A1\"]"), QString("-1.23%|-1.23%"));
        QCOMPARE(str("document.querySelector('#thm-grid [data-code=\"A1\"]').className"), QString("thm-rt thm-fall"));
        QCOMPARE(texts("[data-value-code=\"A1\"]"), QString::fromUtf8("10억|10억"));
        QCOMPARE(texts("[data-price-code=\"A1\"]"), QString("1,000|1,000"));
        // A1 brings all three numbers and B1 a rate alone, so B1's price must stay at 2,000 though
        // it shares the batch.
        js("updateThemeRateBatch([{code: 'A1', rate: 2, value: 1500.5, price: 123456}, {code: 'B1', rate: -3}])");
        QCOMPARE(texts("[data-code=\"A1\"]"), QString("+2.00%|+2.00%"));
        QCOMPARE(str("document.querySelector('#thm-grid [data-code=\"A1\"]').className"), QString("thm-rt thm-rise"));
        QCOMPARE(texts("[data-value-code=\"A1\"]"), QString::fromUtf8("1500.5억|1500.5억"));
        QCOMPARE(texts("[data-price-code=\"A1\"]"), QString("123,456|123,456"));
        QCOMPARE(texts("[data-code=\"B1\"]"), QString("-3.00%"));
        QCOMPARE(texts("[data-price-code=\"B1\"]"), QString("2,000"));
        // A rate that cannot be read leaves the rate; value and price still apply.
        js("updateThemeRate('B1', 'abc', '30.5', -4)");
        QCOMPARE(texts("[data-code=\"B1\"]"), QString("-3.00%"));
        QCOMPARE(texts("[data-value-code=\"B1\"]"), QString::fromUtf8("30.5억"));
        // A price of -4 is passed over just as 0 is; only a positive one replaces the cell.
        QCOMPARE(texts("[data-price-code=\"B1\"]"), QString("2,000"));
        // A code sent as a number patches the cells of that code's text.
        cards(list({theme("T", {"{\"code\": \"5\", \"dp_nm\": \"n\", \"drate\": 1}"})}));
        js("updateThemeRateBatch([{code: 5, rate: 4}])");
        QCOMPARE(texts("[data-code=\"5\"]"), QString("+4.00%"));
    }

    // The live tab's zone map: its change redraws the cards with the badges.
    void zoneMarksFollowTheLiveTab() {
        // The first stock is in both cards, and NAVER at 30 is a limit-up row, so one live update
        // covers repeated, badged and unbadged rows.
        cards(list({theme("T", {stock("005930", "삼성전자", "3"), stock("000660", "SK하이닉스", "2"),
                                stock("035420", "NAVER", "30"), stock("035720", "카카오", "1")}),
                    theme("U", {stock("005930", "삼성전자", "3")})}));
        QCOMPARE(js("document.querySelectorAll('#thm-grid .thm-zb').length").toInt(), 0);
        auto live = [&](const QString& rows) { js(QStringLiteral("updateRealtime(%1)").arg(js_str(rows))); };
        // The zone member is sent empty and t_s is the same in each row, so the r_s and v_s scores
        // are what tells the rows apart: 3 and 3 give the main zone, 2 and 2 the trade zone, 1 and
        // 1 none.
        const QString r = R"({"code": "%1", "name": "%2", "price": 1000, "rate": 5, "m_cap": 1, "value": 1, "r_s": %3, "v_s": %4, "t_s": 6, "zone": ""})";
        // The live code carries an _AL suffix that the card's code lacks, and the two must still
        // match.
        live("[" + r.arg("005930_AL", "삼성전자", "3", "3") + ", " + r.arg("000660", "SK하이닉스", "2", "2") + ", " +
             r.arg("035420", "NAVER", "3", "3") + ", " + r.arg("035720", "카카오", "1", "1") + "]");
        // The badge stands inside the name cell, so its text runs into the name. The stock appears
        // twice because both cards hold it.
        QCOMPARE(texts(".thm-z-major .thm-st"), QString::fromUtf8("주력삼성전자|주력삼성전자"));
        QCOMPARE(texts(".thm-z-trade .thm-st"), QString::fromUtf8("매매SK하이닉스"));
        // NAVER's scores are those of the main zone, but a limit-up row shows no badge.
        QCOMPARE(texts(".thm-lu .thm-st"), QString("NAVER"));
        QCOMPARE(texts(".thm-row:not(.thm-lu):not(.thm-z-major):not(.thm-z-trade) .thm-st"), QString::fromUtf8("카카오"));
        live("[]");
        QCOMPARE(js("document.querySelectorAll('#thm-grid .thm-zb').length").toInt(), 0);
        // init does not reset the live tab, so the rows this test put there are cleared here.
        js("rtB.innerHTML=''");
    }

    // The capture is asked for once the cards are in view: a panel scrolled
    // so far that their top is under the bars is scrolled back first.
    void captureButton() {
        // The grid is stretched so that there is something to scroll. The loop then climbs from it
        // to the nearest ancestor that both allows scrolling and overflows, keeps it in _sp and
        // scrolls it to its end.
        js("document.querySelector('[data-t=\"테마포착\"]').click();"
           "var g=document.getElementById('thm-grid');g.style.minHeight='1400px';"
           "for(var p=g.parentElement;p&&p!==document.body;p=p.parentElement){var o=getComputedStyle(p).overflowY;"
           "if((o==='auto'||o==='scroll')&&p.scrollHeight>p.clientHeight){window._sp=p;break;}}"
           "window._sp.scrollTop=window._sp.scrollHeight;");
        // A positive difference means that the grid's top lies above the scroll area's top, out of
        // view. Without this check the test could pass with nothing to scroll back.
        QVERIFY(js("window._sp.getBoundingClientRect().top-document.getElementById('thm-grid').getBoundingClientRect().top")
                    .toDouble() > 0);
        // The flush comes before the clear, or the call made by the tab click could arrive late
        // and be counted with the capture's.
        QVERIFY(h->flushBridge());
        h->bridge().clear();  // the tab's own call
        js("thmCapture.click()");
        // Polls instead of comparing once, since the request may come some time after the click.
        QTRY_COMPARE(h->bridge().calls, QStringList({"onCaptureTheme()"}));
        QVERIFY(js("window._sp.getBoundingClientRect().top-document.getElementById('thm-grid').getBoundingClientRect().top")
                    .toDouble() <= 0);
        js("document.getElementById('thm-grid').style.minHeight='';document.querySelector('[data-t=\"실시간\"]').click();");
        h->bridge().clear();
        // B is null only during this one script and is put back at its end, so the click must do
        // without it, raise no error and leave no call behind.
        js("window._b=B;B=null;thmCapture.click();B=window._b;");  // before the bridge is there
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, QStringList());
    }
};

// The class is defined in this source file, so the moc output has to be included below for Qt to
// find its slots.
PELAMIR_ENGINE_TEST_MAIN(TestPageTheme, QApplication)
#include "test_page_theme.moc"
