// The hourly timelines in QtWebEngine: the live tab's button, the timeline
// popup (tabs, one hour's list, the overall heat map, opening and closing),
// the history tab's heat map for today and for past days, names as text and
// timelines that cannot be read whole.

#include <QApplication>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"

using pagetest::js_str;
using pagetest::PageHarness;

namespace {

// One timeline entry as an object literal; a member given as "" is left out.
QString E(const QString& name, const QString& zone, const QString& rate = "", const QString& value = "",
          const QString& t_s = "") {
    QStringList m;
    if (!name.isNull()) m << "\"name\": " + js_str(name);
    if (!zone.isEmpty()) m << "\"zone\": " + js_str(zone);
    if (!rate.isEmpty()) m << "\"rate\": " + rate;
    if (!value.isEmpty()) m << "\"value\": " + value;
    if (!t_s.isEmpty()) m << "\"t_s\": " + t_s;
    return "{" + m.join(", ") + "}";
}
const QString MJ = QString::fromUtf8("주력 영역"), TR = QString::fromUtf8("매매 영역"), OBS = QString::fromUtf8("관찰 영역");

// Fixes the page's "now" at a local day; `new Date(...)` with arguments is untouched.
QString fixNow(int y, int m, int d) {
    return QStringLiteral(
               "(function(){var R=window._RealDate||Date;window._RealDate=R;var t=new R(%1,%2,%3,10,0,0).getTime();"
               "function D(){if(arguments.length===0)return new R(t);"
               "return new (Function.prototype.bind.apply(R,[null].concat([].slice.call(arguments))))();}"
               "D.prototype=R.prototype;D.now=function(){return t};D.UTC=R.UTC;D.parse=R.parse;window.Date=D;})()")
        .arg(y)
        .arg(m - 1)
        .arg(d);
}

// The history renderer's payload for one shown day.
QString history(const QString& day) {
    return QStringLiteral("updateHistory(JSON.stringify({dateLabel:%1,rows:[],summary:'',"
                          "allDates:['2025-06-04','2025-06-03','2025-06-02'],curDate:%1}))")
        .arg(js_str(day));
}

// A known day: a stock that moves from the trade zone into the main zone, a
// main-zone stock, a trade-zone stock, a name held by two codes in one hour,
// a watch-zone entry and an empty hour.
const QString KNOWN = "{\"10:00\": [" + E("A", TR) + ", " + E("C", MJ) + ", " + E("B", TR) + "], \"11:00\": [" +
                      E("A", MJ) + ", " + E("E", MJ) + ", " + E("E", TR) + "], \"12:00\": [" + E("D", OBS) +
                      "], \"13:00\": []}";
// Its heat-map rows: name cell, colour, then the six cells as class:text.
const QStringList KNOWN_ROWS = {
    "★ A rgb(248, 113, 113) tr:매매 mj:주력 no: no: no: no:", "★ C rgb(248, 113, 113) mj:주력 no: no: no: no: no:",
    "★ E rgb(248, 113, 113) no: tr:매매 no: no: no: no:", "★ B rgb(129, 140, 248) tr:매매 no: no: no: no: no:",
    "★ D rgb(129, 140, 248) no: no: no: no: no: no:"};

}  // namespace

class TestPageTimeline : public QObject {
    Q_OBJECT

    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    QStringList texts(const QString& selector) { return h->texts(selector); }
    void timeline(const QString& literal) { js("updateTimeline(" + literal + ")"); }
    void open(const QString& literal) { js("updateTimeline(" + literal + ");openTimelinePopup()"); }
    // The popup's tabs as hour:flags ("e" empty, "o" chosen).
    QStringList tabs() {
        return js("[].map.call(document.querySelectorAll('#tlTabs .tl-tab'),function(t){return t.textContent+':'+"
                  "(t.classList.contains('empty')?'e':'')+(t.classList.contains('on')?'o':'')+"
                  "(t.getAttribute('data-hour')===t.textContent?'':'!');})")
            .toStringList();
    }
    // The rows of a heat map (container id, row class, name class, cell class).
    QStringList heatRows(const QString& box, const QString& prefix) {
        return js(QStringLiteral("[].map.call(document.querySelectorAll('#%1 .%2-row'),function(r){"
                                 "var nm=r.querySelector('.%2-nm');return [nm.textContent,nm.style.color].concat("
                                 "[].map.call(r.querySelectorAll('.%2-cell'),function(c){"
                                 "return c.className.replace('%2-cell ','')+':'+c.textContent;})).join(' ');})")
                      .arg(box, prefix))
            .toStringList();
    }
    bool popupShown() {
        return str("var o=document.getElementById('tlOverlay');o?getComputedStyle(o).display:'none'") == "flex";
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
    }
    void cleanup() {
        QCOMPARE(h->page()->errors, QStringList());
        QCOMPARE(h->page()->alerts, QStringList());
    }

    // Lit for any key, even an empty list or an hour outside the six; a
    // value that is no timeline leaves the page as it was.
    void button_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("cls");
        QTest::newRow("no argument") << "updateTimeline()" << "rt-live";
        QTest::newRow("null") << "updateTimeline(null)" << "rt-live";
        QTest::newRow("empty") << "updateTimeline({})" << "rt-live";
        QTest::newRow("an empty list") << "updateTimeline({\"13:00\": []})" << "rt-live on";
        QTest::newRow("09:00 only") << "updateTimeline({\"09:00\": [" + E("a", MJ) + "]})" << "rt-live on";
        QTest::newRow("lit, then a list") << "updateTimeline({\"10:00\": []});updateTimeline([1])" << "rt-live on";
        QTest::newRow("lit, then a text") << "updateTimeline({\"10:00\": []});updateTimeline('x')" << "rt-live on";
        QTest::newRow("lit, then empty") << "updateTimeline({\"10:00\": []});updateTimeline({})" << "rt-live";
    }
    void button() {
        QFETCH(QString, call);
        QFETCH(QString, cls);
        QCOMPARE(str("btnTimeline.className"), QString("rt-live"));
        js(call);
        QCOMPARE(str("btnTimeline.className"), cls);
        // Nothing opens by itself; the click only asks the program.
        QVERIFY(js("document.getElementById('tlOverlay')===null").toBool());
        js("btnTimeline.click()");
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, QStringList{"onOpenTimeline()"});
        QVERIFY(js("document.getElementById('tlOverlay')===null").toBool());
        if (cls == "rt-live on") QCOMPARE(str("getComputedStyle(btnTimeline).color"), QString("rgb(167, 139, 250)"));
    }

    // No hour with data: six dimmed tabs, none chosen, the two-line text, an
    // empty heat-map strip; the same with keys whose lists are empty.
    void emptyPopup_data() {
        QTest::addColumn<QString>("literal");
        QTest::newRow("nothing") << "{}";
        QTest::newRow("empty lists") << "{\"10:00\": [], \"14:00\": [], \"09:00\": [" + E("a", MJ) + "]}";
    }
    void emptyPopup() {
        QFETCH(QString, literal);
        open(literal);
        QVERIFY(popupShown());
        QCOMPARE(tabs(), (QStringList{"10:00:e", "11:00:e", "12:00:e", "13:00:e", "14:00:e", "15:00:e"}));
        QCOMPARE(texts("#tlBody > *"), QStringList{"아직 캡쳐된 데이터가 없습니다매 정각(10:00~15:00)에 자동 캡쳐됩니다"});
        QCOMPARE(texts("#tlBody .tl-empty > div"),
                 (QStringList{"아직 캡쳐된 데이터가 없습니다", "매 정각(10:00~15:00)에 자동 캡쳐됩니다"}));
        QCOMPARE(js("tlHeatmap.childNodes.length").toInt(), 0);
        QCOMPARE(js("_tlActiveTab").toString(), QString());
        QCOMPARE(texts(".tl-hdr > *"), (QStringList{"실시간 타임라인TODAY", "✕"}));
    }

    // Data at 11:00 and 13:00: the popup opens on 13:00; empty tabs are
    // dimmed and ignore clicks; a chosen hour is forgotten on reopening.
    void latestHourWithData() {
        open("{\"11:00\": [" + E("a", MJ) + "], \"13:00\": [" + E("b", TR) + "]}");
        QCOMPARE(tabs(), (QStringList{"10:00:e", "11:00:", "12:00:e", "13:00:o", "14:00:e", "15:00:e"}));
        QCOMPARE(texts("#tlBody .tl-nm"), QStringList{"b"});
        QCOMPARE(str("getComputedStyle(document.querySelector('.tl-tab.empty')).opacity"), QString("0.3"));
        js("document.querySelector('[data-hour=\"10:00\"]').click();document.querySelector('[data-hour=\"15:00\"]').click()");
        QCOMPARE(tabs()[3], QString("13:00:o"));
        QCOMPARE(texts("#tlBody .tl-nm"), QStringList{"b"});
        js("document.querySelector('[data-hour=\"11:00\"]').click()");
        QCOMPARE(tabs()[1], QString("11:00:o"));
        QCOMPARE(tabs()[3], QString("13:00:"));
        QCOMPARE(texts("#tlBody .tl-nm"), QStringList{"a"});
        js("document.querySelector('.tl-close').click()");
        QVERIFY(!popupShown());
        js("openTimelinePopup()");
        QCOMPARE(tabs()[3], QString("13:00:o"));
        QCOMPARE(js("document.querySelectorAll('#tlOverlay').length").toInt(), 1);
    }

    // Only the close button closes: not the backdrop, not the keyboard.
    void closeOnlyThroughTheButton() {
        open("{}");
        js("tlOverlay.click();tlOverlay.dispatchEvent(new MouseEvent('mousedown',{bubbles:true}));"
           "document.dispatchEvent(new KeyboardEvent('keydown',{key:'Escape',bubbles:true}))");
        QVERIFY(popupShown());
        js("document.querySelector('.tl-close').click()");
        QVERIFY(!popupShown());
        QVERIFY(js("document.body.lastElementChild===tlOverlay").toBool());
        QCOMPARE(str("getComputedStyle(tlOverlay).zIndex"), QString("9000"));
    }

    // One hour's list: in the order given, the slot header counting only the
    // two zones, rates, values, zone badges and scores in their forms.
    void hourList() {
        open("{\"10:00\": [" + E("마이너스", TR, "-1.5", "1234.6", "6") + ", " + E("영", MJ, "0", "0", "5") + ", " +
             E("관찰", OBS, "2.5", "", "") + ", " + E(QString(), MJ, "", "999.4", "4") + ", " +
             E("큰값", TR, "12.346", "1234567", "3") + "]}");
        QCOMPARE(texts("#tlBody .tl-slot-hdr > *"), (QStringList{"10:00", "", "주력 2 · 매매 2"}));
        QCOMPARE(js("[].map.call(document.querySelectorAll('#tlBody .tl-row'),function(r){return r.className+' '+"
                    "[].map.call(r.children,function(c){return c.classList.contains('tl-item')?"
                    "c.firstChild.textContent+'='+c.lastChild.textContent:c.textContent;}).join('|');})")
                     .toStringList(),
                 (QStringList{
                     "tl-row trade ★|마이너스||등락률=-1.50%||거래대금=1,235억||영역=매매||총점=6",
                     "tl-row major ★|영||등락률=+0.00%||거래대금=—||영역=주력||총점=5",
                     "tl-row trade ★|관찰||등락률=+2.50%||거래대금=—||영역=매매||총점=0",
                     "tl-row major ★|||등락률=+0.00%||거래대금=999억||영역=주력||총점=4",
                     "tl-row trade ★|큰값||등락률=+12.35%||거래대금=1,234,567억||영역=매매||총점=3",
                 }));
        QCOMPARE(js("[].map.call(document.querySelectorAll('#tlBody .tl-item-val.rate-major, #tlBody .tl-item-val.rate-trade'),"
                    "function(v){return v.className;})")
                     .toStringList()
                     .mid(0, 2),
                 (QStringList{"tl-item-val rate-trade", "tl-item-val rate-major"}));
        QCOMPARE(str("document.querySelectorAll('#tlBody .tl-row')[0].querySelector('.sc').className"),
                 QString("sc sc-h"));
        QCOMPARE(str("document.querySelectorAll('#tlBody .tl-zone')[1].className"), QString("tl-zone major"));
        QCOMPARE(js("document.querySelectorAll('#tlBody .tl-sep').length").toInt(), 5 * 4);
    }

    // The heat map of a known timeline: main-zone names first, each group in
    // order of first appearance; the later of two entries of one name in an
    // hour gives the cell; a watch-zone entry has a row but an empty cell.
    void heatMapOrderAndCells() {
        open(KNOWN);
        QCOMPARE(texts("#tlHeatmap .tl-hm-title"), QStringList{"전체 흐름"});
        QCOMPARE(texts("#tlHeatmap .tl-hm-hdr .tl-hm-hdr-cell"),
                 (QStringList{"", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00"}));
        QCOMPARE(heatRows("tlHeatmap", "tl-hm"), KNOWN_ROWS);
        QVERIFY(str("getComputedStyle(document.querySelector('.tl-hm-row')).gridTemplateColumns").startsWith("80px "));
        // The popup opened on 12:00, the last hour with an entry; 11:00 shows both E rows.
        QCOMPARE(tabs()[2], QString("12:00:o"));
        QCOMPARE(texts("#tlBody .tl-nm"), QStringList{"D"});
        QCOMPARE(texts("#tlBody .tl-slot-cnt"), QStringList{"주력 0 · 매매 0"});
        js("document.querySelector('[data-hour=\"11:00\"]').click()");
        QCOMPARE(texts("#tlBody .tl-nm"), (QStringList{"A", "E", "E"}));
        QCOMPARE(str("getComputedStyle(document.querySelector('.tl-hm-cell.mj')).backgroundColor"),
                 QString("rgba(248, 113, 113, 0.12)"));
        js("setTheme(false)");
        QCOMPARE(str("getComputedStyle(document.querySelector('.tl-hm-cell.mj')).backgroundColor"),
                 QString("rgba(239, 68, 68, 0.08)"));
        QCOMPARE(heatRows("tlHeatmap", "tl-hm")[0], KNOWN_ROWS[0]);  // name colours stay
        QCOMPARE(str("getComputedStyle(document.querySelector('.tl-tab.on')).color"), QString("rgb(29, 78, 216)"));
        QCOMPARE(str("getComputedStyle(document.querySelector('.tl-popup')).backgroundColor"), QString("rgb(255, 255, 255)"));
        QCOMPARE(str("getComputedStyle(tlOverlay).backgroundColor"), QString("rgba(0, 0, 0, 0.3)"));
        js("setTheme(true)");
        QCOMPARE(str("getComputedStyle(document.querySelector('.tl-tab.on')).color"), QString("rgb(167, 139, 250)"));
        QCOMPARE(str("getComputedStyle(document.querySelector('.tl-hdr .tl-title')).fontSize"), QString("14px"));
    }

    // While the popup is open a new timeline redraws the heat map only; a
    // tab whose hour lost its data then shows the empty hour.
    // A long hour shows at least eight of its rows at once; the rest of the
    // list and the heat map below it scroll into view together.
    void longHourShowsEightRows() {
        QStringList list;
        for (int i = 0; i < 14; ++i) list << E(QStringLiteral("종목%1").arg(i), i % 3 ? TR : MJ, "5.5", "1200", "5");
        open("{\"10:00\": [" + list.join(", ") + "]}");
        const QVariantMap m = js(
            "(function(){var s=document.querySelector('.tl-scroll'),b=s.getBoundingClientRect(),n=0;"
            "document.querySelectorAll('#tlBody .tl-row').forEach(function(r){var q=r.getBoundingClientRect();"
            "if(q.top>=b.top&&q.bottom<=b.bottom)n++;});"
            "var inner=s.scrollHeight>s.clientHeight;s.scrollTop=s.scrollHeight;"
            "var hm=tlHeatmap.getBoundingClientRect(),last=tlHeatmap.querySelector('.tl-hm-row:last-child').getBoundingClientRect();"
            "var p=document.querySelector('.tl-popup').getBoundingClientRect();"
            "var r={shown:n,scrolls:inner,heatInView:last.bottom<=s.getBoundingClientRect().bottom+0.5,"
            "bodyInScroll:tlBody.parentNode===s&&tlHeatmap.parentNode===s,popupInWindow:p.top>=0&&p.bottom<=innerHeight};"
            "s.scrollTop=0;return r;})()").toMap();
        QVERIFY2(m["shown"].toInt() >= 8, qPrintable(m["shown"].toString()));
        QVERIFY(m["scrolls"].toBool());
        QVERIFY(m["heatInView"].toBool());
        QVERIFY(m["bodyInScroll"].toBool());
        QVERIFY(m["popupInWindow"].toBool());
        js("closeTimelinePopup()");
    }

    void newTimelineWhileOpen() {
        timeline("{\"10:00\": [" + E("a", MJ) + "]}");
        QVERIFY(js("document.getElementById('tlOverlay')===null").toBool());  // nothing drawn before the first opening
        open("{\"11:00\": [" + E("a", MJ) + "]}");
        timeline("{\"12:00\": [" + E("b", TR) + "]}");
        QCOMPARE(heatRows("tlHeatmap", "tl-hm"), QStringList{"★ b rgb(129, 140, 248) no: no: tr:매매 no: no: no:"});
        QCOMPARE(tabs(), (QStringList{"10:00:e", "11:00:o", "12:00:e", "13:00:e", "14:00:e", "15:00:e"}));
        QCOMPARE(texts("#tlBody .tl-nm"), QStringList{"a"});
        js("document.querySelector('[data-hour=\"11:00\"]').click()");
        QCOMPARE(texts("#tlBody > *"), (QStringList{"11:00주력 0 · 매매 0", "해당 시간 데이터 없음"}));
        // Closed, it still follows; emptied, the strip holds nothing.
        js("document.querySelector('.tl-close').click()");
        timeline("{}");
        QCOMPARE(js("tlHeatmap.childNodes.length").toInt(), 0);
    }

    // Names with markup are text everywhere; nothing of them runs.
    void namesAsText() {
        const QString evil = "<img src=x onerror=\"window._x=1\"><b>굵게</b>";
        const QString tl = "{\"10:00\": [" + E(evil, MJ, "1", "100", "6") + "]}";
        js(fixNow(2025, 6, 4));
        open(tl);
        js(history("2025-06-04"));
        js("_hiRenderHeatmapFromData(" + tl + ", '2025-06-04')");
        PageHarness::pause(200);
        QCOMPARE(texts("#tlBody .tl-nm"), QStringList{evil});
        QCOMPARE(texts("#tlHeatmap .tl-hm-nm"), QStringList{"★ " + evil});
        QCOMPARE(texts("#hiHeatmap .hi-hm-nm"), QStringList{"★ " + evil});
        QCOMPARE(js("document.querySelectorAll('#tlOverlay img, #tlOverlay b, #hiHeatmap img, #hiHeatmap b').length").toInt(), 0);
        QVERIFY(js("window._x===undefined").toBool());
    }

    // Hours that are not lists, entries that are not records: what can be
    // read is drawn.
    void partlyReadable() {
        open("{\"10:00\": \"x\", \"11:00\": {\"0\": " + E("obj", MJ) + "}, \"12:00\": [null, 5, \"s\", [1], " +
             E("ok", MJ, "\"2.5\"", "\"1500\"", "\"<i>7</i>\"") + "], \"13:00\": [null]}");
        QCOMPARE(tabs(), (QStringList{"10:00:e", "11:00:e", "12:00:o", "13:00:e", "14:00:e", "15:00:e"}));
        QCOMPARE(texts("#tlBody .tl-nm"), QStringList{"ok"});
        QCOMPARE(texts("#tlBody .tl-item-val"), (QStringList{"+2.50%", "1,500억", "주력", "<i>7</i>"}));
        QCOMPARE(heatRows("tlHeatmap", "tl-hm"), QStringList{"★ ok rgb(248, 113, 113) no: no: mj:주력 no: no: no:"});
        QCOMPARE(js("document.querySelectorAll('#tlBody i').length").toInt(), 0);
    }

    // The history heat map: the page's own timeline only under today's date;
    // a past day shows the empty form until its own timeline comes; a reply
    // for a day no longer shown, or one that is no timeline, is dropped.
    void historyHeatMap() {
        js(fixNow(2025, 6, 4));
        js(history("2025-06-04"));  // no timeline yet: the empty form
        QCOMPARE(texts("#hiHeatmap > *"), (QStringList{"시간대별 흐름", "타임라인 데이터 없음"}));
        QCOMPARE(str("var e=document.querySelector('#hiHeatmap .hi-empty'),s=getComputedStyle(e);"
                     "[s.fontSize,s.color,s.paddingTop,s.textAlign].join(' ')"),
                 QString("11px rgb(51, 65, 85) 24px center"));
        timeline(KNOWN);
        QCOMPARE(texts("#hiHeatmap > *"), (QStringList{"시간대별 흐름", "타임라인 데이터 없음"}));  // not redrawn
        js(history("2025-06-04"));
        QCOMPARE(texts("#hiHeatmap .hi-hm-hdr-c"), (QStringList{"", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00"}));
        QCOMPARE(heatRows("hiHeatmap", "hi-hm"), KNOWN_ROWS);
        QVERIFY(str("getComputedStyle(document.querySelector('.hi-hm-row')).gridTemplateColumns").startsWith("72px "));
        QCOMPARE(str("getComputedStyle(document.querySelector('.hi-hm-nm')).paddingRight"), QString("4px"));

        // A past day: not today's timeline, the empty form, then its own.
        js(history("2025-06-03"));
        QCOMPARE(texts("#hiHeatmap > *"), (QStringList{"시간대별 흐름", "타임라인 데이터 없음"}));
        const QString day3 = "{\"15:00\": [" + E("삼", TR) + "]}";
        js("_hiRenderHeatmapFromData(" + day3 + ",\"2025-06-03\")");
        QCOMPARE(heatRows("hiHeatmap", "hi-hm"), QStringList{"★ 삼 rgb(129, 140, 248) no: no: no: no: no: tr:매매"});
        // Late replies for other days, and replies that are no timeline.
        js("_hiRenderHeatmapFromData(" + KNOWN + ",\"2025-06-04\");_hiRenderHeatmapFromData(" + KNOWN + ",\"2025-06-02\");"
           "_hiRenderHeatmapFromData([1],\"2025-06-03\");_hiRenderHeatmapFromData(null,\"2025-06-03\");"
           "_hiRenderHeatmapFromData(" + KNOWN + ")");
        QCOMPARE(heatRows("hiHeatmap", "hi-hm"), QStringList{"★ 삼 rgb(129, 140, 248) no: no: no: no: no: tr:매매"});
        // The day's own reply, all hours empty: the empty form.
        js("_hiRenderHeatmapFromData({\"10:00\": []},\"2025-06-03\")");
        QCOMPARE(texts("#hiHeatmap > *"), (QStringList{"시간대별 흐름", "타임라인 데이터 없음"}));
        // Today's own reply draws over the page's timeline.
        js(history("2025-06-04"));
        js("_hiRenderHeatmapFromData(" + day3 + ",\"2025-06-04\")");
        QCOMPARE(heatRows("hiHeatmap", "hi-hm").size(), 1);
        // The empty history: no day, no reply drawn.
        js("updateHistory(JSON.stringify({dateLabel:'저장된 데이터 없음',rows:[],summary:''}))");
        QCOMPARE(texts("#hiHeatmap > *"), (QStringList{"시간대별 흐름", "타임라인 데이터 없음"}));
        js("_hiRenderHeatmapFromData(" + day3 + ",\"2025-06-04\")");
        QCOMPARE(texts("#hiHeatmap > *"), (QStringList{"시간대별 흐름", "타임라인 데이터 없음"}));
    }

    // A long hour list and long heat maps are drawn a window at a time: what
    // shows and about a screen on either side, between spacers that keep the
    // whole list's height; the window follows the scrolling, a list up to 60
    // rows is drawn whole, and the counts are those of the whole list.
    void longLists() {
        auto hour = [](int n) {
            QStringList entries;
            for (int i = 0; i < n; ++i) entries << E(QString("n%1").arg(i), i % 4 ? TR : MJ);
            return "[" + entries.join(", ") + "]";
        };
        // Drawn row names of a box, and whether they run on without a gap.
        auto drawn = [this](const QString& box, const QString& nm) {
            return js(QStringLiteral("[].map.call(document.querySelectorAll('#%1 .%2'),function(e){"
                                     "return e.textContent.replace('★ ','');})").arg(box, nm))
                .toStringList();
        };
        auto runs_on = [](const QStringList& names, const QStringList& order) {
            const int at = order.indexOf(names.value(0));
            return at >= 0 && order.mid(at, names.size()) == names;
        };
        auto scroll_to = [this](const QString& box, const QString& where) {
            js(QStringLiteral("var b=document.getElementById('%1');b.scrollTop=%2;b.dispatchEvent(new Event('scroll'))")
                   .arg(box, where));
        };
        // The popup's hour and heat map scroll together: `at` is a point of the
        // hour's list (0 its top, 1 its end) brought to the middle of the view,
        // or the view's end for the heat map.
        auto scroll_popup = [this](const QString& where) {
            js(QStringLiteral("var sc=document.querySelector('.tl-scroll'),r=tlBody.getBoundingClientRect();"
                              "sc.scrollTop=%1;sc.dispatchEvent(new Event('scroll'))")
                   .arg(where));
        };
        const QString bodyAt = QStringLiteral("r.top+(r.bottom-r.top)*%1-sc.getBoundingClientRect().top+sc.scrollTop-sc.clientHeight/2");

        // Errors the engine reports to the page only (a resize loop among them).
        js("window._pageErrors=[];window.addEventListener('error',function(e){_pageErrors.push(String(e.message))})");
        open("{\"10:00\": " + hour(60) + ", \"11:00\": " + hour(1000) + "}");
        QStringList order;
        for (int i = 0; i < 1000; ++i) order << QString("n%1").arg(i);
        QStringList rows = drawn("tlBody", "tl-nm");
        QVERIFY2(rows.size() > 2 && rows.size() < 200, qPrintable(QString::number(rows.size())));
        QCOMPARE(rows.first(), QString("n0"));
        QVERIFY(runs_on(rows, order));
        QCOMPARE(texts("#tlBody .tl-slot-cnt"), QStringList{"주력 250 · 매매 750"});
        const double pitch = js("var r=document.querySelectorAll('#tlBody .tl-row');"
                                "r[1].getBoundingClientRect().top-r[0].getBoundingClientRect().top").toDouble();
        QVERIFY(pitch > 20);
        QVERIFY(js("tlBody.scrollHeight").toDouble() >= 1000 * pitch);
        scroll_popup(bodyAt.arg(1));
        rows = drawn("tlBody", "tl-nm");
        QCOMPARE(rows.last(), QString("n999"));
        QVERIFY(runs_on(rows, order));
        QVERIFY(rows.size() < 200);
        // The last row stands where the whole list would put it.
        QVERIFY(qAbs(js("var r=document.querySelectorAll('#tlBody .tl-row'),l=r[r.length-1];"
                        "l.getBoundingClientRect().top-r[0].getBoundingClientRect().top").toDouble() -
                     (rows.size() - 1) * pitch) < 1);
        scroll_popup(bodyAt.arg(0.5));
        rows = drawn("tlBody", "tl-nm");
        QVERIFY(rows.contains("n500") && runs_on(rows, order));
        // 60 rows: all of them.
        js("document.querySelector('[data-hour=\"10:00\"]').click()");
        QCOMPARE(drawn("tlBody", "tl-nm"), order.mid(0, 60));

        // The heat map: main-zone names first, in their order, a window of them.
        QStringList heat;
        for (int i = 0; i < 1000; i += 4) heat << QString("n%1").arg(i);
        for (int i = 0; i < 1000; ++i)
            if (i % 4) heat << QString("n%1").arg(i);
        rows = drawn("tlHeatmap", "tl-hm-nm");
        QVERIFY(rows.size() < 200 && rows.first() == "n0" && runs_on(rows, heat));
        scroll_popup("sc.scrollHeight");
        rows = drawn("tlHeatmap", "tl-hm-nm");
        QVERIFY(rows.last() == "n999" && runs_on(rows, heat));
        QCOMPARE(heatRows("tlHeatmap", "tl-hm").last(), QString("★ n999 rgb(129, 140, 248) no: tr:매매 no: no: no: no:"));

        // The history heat map, drawn while its tab is hidden, gets its window
        // once the tab shows.
        js(fixNow(2025, 6, 4));
        js(history("2025-06-04"));
        QCOMPARE(str("getComputedStyle(document.getElementById('p-일별 히스토리')).display"), QString("none"));
        QVERIFY(!drawn("hiHeatmap", "hi-hm-nm").isEmpty());
        js("document.querySelector('[data-t=\"일별 히스토리\"]').click()");
        PageHarness::pause(300);
        scroll_to("hiHeatmap", "hiHeatmap.scrollHeight");
        rows = drawn("hiHeatmap", "hi-hm-nm");
        QVERIFY(rows.size() < 400 && rows.last() == "n999" && runs_on(rows, heat));
        PageHarness::pause(300);
        QCOMPARE(js("_pageErrors").toStringList(), QStringList());
    }

    // A short hour chosen after a long one at the top of the popup: the view
    // does not scroll, yet the heat map moves up into it and must show its
    // rows there, not an empty spacer.
    void shortHourAfterALongOneShowsTheHeatMap() {
        QStringList longHour, shortHour;
        for (int i = 0; i < 2000; ++i) longHour << E(QString("n%1").arg(i), TR);
        for (int i = 0; i < 5; ++i) shortHour << E(QString("s%1").arg(i), MJ);
        open("{\"10:00\": [" + shortHour.join(", ") + "], \"11:00\": [" + longHour.join(", ") + "]}");
        QCOMPARE(js("document.querySelector('.tl-scroll').scrollTop").toDouble(), 0.0);
        js("document.querySelector('[data-hour=\"10:00\"]').click()");
        // Heat-map names standing inside the scroll area's view.
        const int shown = js("var sc=document.querySelector('.tl-scroll').getBoundingClientRect();"
                             "[].filter.call(document.querySelectorAll('#tlHeatmap .tl-hm-nm'),function(e){"
                             "var r=e.getBoundingClientRect();return r.bottom>sc.top&&r.top<sc.bottom;}).length")
                              .toInt();
        QVERIFY2(shown > 5, qPrintable(QString::number(shown)));
    }

    // Today written loosely ("2025-6-4") is still today.
    void looseToday() {
        js(fixNow(2025, 6, 4));
        timeline("{\"10:00\": [" + E("a", MJ) + "]}");
        js("updateHistory(JSON.stringify({dateLabel:'x',rows:[],summary:'',allDates:['2025-6-4'],curDate:'2025-6-4'}))");
        QCOMPARE(heatRows("hiHeatmap", "hi-hm").size(), 1);
        js("updateHistory(JSON.stringify({dateLabel:'x',rows:[],summary:'',allDates:['2025/06/04'],curDate:'2025/06/04'}))");
        QCOMPARE(heatRows("hiHeatmap", "hi-hm").size(), 0);
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestPageTimeline, QApplication)
#include "test_page_timeline.moc"
