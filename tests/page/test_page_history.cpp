// The daily history tab in QtWebEngine: the date line, the pick cards, the
// no-data payload, the date buttons, the hover calendar with its month grid
// and day choice, and the heat-map hook.

#include <QApplication>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"
#include "views/history_view.h"
#include "views/view_rules.h"

using pagetest::js_str;
using pagetest::PageHarness;
using pelamir::PickRow;

namespace {

PickRow pick(const std::string& day, const std::string& name, const std::string& zone = "매매 영역",
             const std::string& pts = "5", const std::string& rate = "4.1%", const std::string& r1 = "+3.5%",
             const std::string& fw = "") {
    PickRow r;
    for (const std::string& c : pelamir::CSV_HEADERS) r.set(c, std::string());
    r.set("저장일", day);
    r.set("종목명", name);
    r.set("종가", "8450");
    r.set("등락률", rate);
    r.set("거래대금억", "1200");
    r.set("총점", pts);
    r.set("영역", zone);
    r.set("규모", "중소형");
    r.set("1일차수익률", r1);
    r.set("최종승패", fw);
    return r;
}

QString script(const std::vector<PickRow>& rows, const std::string& day) {
    return QString::fromStdString(
        pelamir::history_script(pelamir::build_history_payload(rows, pelamir::save_days(rows), day)));
}

// Known days of June 2025 (the 1st is a Sunday): a Monday, the shown Wednesday,
// a Friday and a Saturday; one day of May.
std::vector<PickRow> june() {
    return {pick("2025-06-02", "a"), pick("2025-06-04", "b"), pick("2025-06-06", "c"), pick("2025-06-07", "d"),
            pick("2025-05-30", "e")};
}

}  // namespace

class TestPageHistory : public QObject {
    Q_OBJECT

    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    QStringList texts(const QString& selector) { return h->texts(selector); }
    // The calendar's cells after the weekday heads: "" for a padding cell,
    // else the day number with ":cur", ":has" or ":wkend" when it has the class.
    QStringList grid() {
        return js("[].slice.call(hiCalGrid.children,7).map(function(c){"
                  "var k=['cur','has','wkend'].filter(function(x){return c.classList.contains(x);});"
                  "return c.textContent+(k.length?':'+k.join(','):'');})")
            .toStringList();
    }
    QStringList calls() {
        if (!h->flushBridge()) qWarning("bridge calls did not arrive");
        return h->bridge().calls;
    }

private slots:
    void initTestCase() { h = new PageHarness; }
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    void init() {
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        js("document.querySelector('[data-t=\"일별 히스토리\"]').click()");
        h->bridge().clear();
    }
    void cleanup() {
        QCOMPARE(h->page()->errors, QStringList());
        QCOMPARE(h->page()->alerts, QStringList());
    }

    // The split area's columns: the cards on the left half, the heat map on the right.
    void columns() {
        js("document.querySelector('[data-t=\"일별 히스토리\"]').click()");
        QCOMPARE(str("hiCards.className+'|'+hiHeatmap.className"), QString("hi-cards hi-left|hi-heat hi-right"));
        const QVariantList r = js("[hiCards,hiHeatmap].map(function(e){var b=e.getBoundingClientRect();"
                                  "return [Math.round(b.left),Math.round(b.right)];})").toList();
        const int l0 = r[0].toList()[0].toInt(), r0 = r[0].toList()[1].toInt();
        const int l1 = r[1].toList()[0].toInt(), r1 = r[1].toList()[1].toInt();
        QCOMPARE(r0, l1);
        QVERIFY(qAbs((r0 - l0) - (r1 - l1)) <= 1);
        QCOMPARE(str("getComputedStyle(hiCards).borderRightStyle+'|'+getComputedStyle(hiCards).overflowY"),
                 QString("solid|auto"));
    }

    // One card per pick in the order sent: major cards for 주력 zones, trade
    // cards for the rest, every item as text.
    void cards() {
        const std::vector<PickRow> rows = {
            pick("2025-03-05", "매매종목", "매매 영역", "6", "4.1%", "+3.5%", "승"),
            pick("2025-03-05", "<b>주력</b>", "주력 영역", "4", "0", "-1.2%", "패"),
            pick("2025-03-05", "관찰", "관찰 영역", "", "", "", ""),
            pick("2025-03-05", "음수", "비매매 영역", "7", "-2.5%", "abc", "보류"),
        };
        PickRow novol = rows[2];
        novol.set("거래대금억", "");
        js(script({rows[0], rows[1], novol, rows[3]}, "2025-03-05"));
        QCOMPARE(str("hiDate.textContent"), QString("2025-03-05"));
        QCOMPARE(texts("#hiCards .hi-sec-lbl"), QStringList{"종가베팅 종목"});
        QCOMPARE(js("document.querySelectorAll('#hiCards b').length").toInt(), 0);
        QCOMPARE(js("[].map.call(document.querySelectorAll('.hi-card'),function(c){"
                    "return c.className+' '+[].map.call(c.querySelectorAll('.hi-it-l, .hi-nm'),function(e){return e.textContent;}).join('|')"
                    "+' = '+[].map.call(c.querySelectorAll('.hi-it'),function(e){return e.lastChild.textContent;}).join('|');})")
                     .toStringList(),
                 (QStringList{
                     "hi-card hi-card-mj ★<b>주력</b>|등락률|거래대금|영역|총점|1일차|최종승패 = 0%|1,200억|주력|4|-1.20%|패",
                     "hi-card hi-card-tr ★음수|등락률|거래대금|영역|총점|1일차|최종승패 = -2.5%|1,200억|매매|7|—|보류",
                     "hi-card hi-card-tr ★매매종목|등락률|거래대금|영역|총점|1일차|최종승패 = +4.1%|1,200억|매매|6|3.50%|승",
                     "hi-card hi-card-tr ★관찰|등락률|거래대금|영역|총점|1일차|최종승패 = —|—|매매|0|—|—",
                 }));
        // Results in their colours, the rest plain; the card colours per look.
        QCOMPARE(js("[].map.call(document.querySelectorAll('.hi-card'),function(c){"
                    "return getComputedStyle(c.querySelector('.hi-it:last-child .hi-it-v')).color;})")
                     .toStringList(),
                 (QStringList{"rgb(248, 113, 113)", "rgb(203, 213, 225)", "rgb(16, 185, 129)", "rgb(203, 213, 225)"}));
        QCOMPARE(js("[].map.call(document.querySelectorAll('.hi-star'),function(s){return getComputedStyle(s).color;})")
                     .toStringList()
                     .mid(0, 2),
                 (QStringList{"rgb(248, 113, 113)", "rgb(129, 140, 248)"}));
        js("setTheme(false)");
        QCOMPARE(js("[].map.call(document.querySelectorAll('.hi-star'),function(s){return getComputedStyle(s).color;})")
                     .toStringList()
                     .mid(0, 2),
                 (QStringList{"rgb(185, 28, 28)", "rgb(79, 70, 229)"}));
        QCOMPARE(str("getComputedStyle(document.querySelector('.hi-nm-t')).width"), QString("76px"));
        QCOMPARE(str("document.querySelector('.hi-card .sc').className"), QString("sc sc-l"));
    }

    // The no-data payload: "저장된 데이터 없음", "종목 없음", and the
    // calendar keeps the days it had.
    void noData() {
        js(script(june(), "2025-06-04"));
        js(QString::fromUtf8(pelamir::HISTORY_EMPTY_SCRIPT));
        QCOMPARE(str("hiDate.textContent"), QString::fromUtf8("저장된 데이터 없음"));
        QCOMPARE(texts("#hiCards > *"), QStringList{"종목 없음"});
        QCOMPARE(str("getComputedStyle(document.querySelector('.hi-empty')).textAlign"), QString("center"));
        QCOMPARE(js("window._hiAllDates.length").toInt(), 4 + 1);
        QCOMPARE(str("window._hiCurDate"), QString("2025-06-04"));
        QCOMPARE(str("hiCalMonth.textContent"), QString::fromUtf8("2025년 6월"));
        js("updateHistory(JSON.stringify({dateLabel:'',rows:[],summary:''}))");
        QCOMPARE(str("hiDate.textContent"), QString("-"));
    }

    void dateButtons() {
        js("document.getElementById('hiPrevBtn').click();document.getElementById('hiNextBtn').click()");
        QCOMPARE(calls(), (QStringList{"onHistoryDateNav(prev)", "onHistoryDateNav(next)"}));
        QCOMPARE(texts(".hi-nav-btn"), (QStringList{"◀", "▶"}));
        QCOMPARE(str("var r=hiPrevBtn.getBoundingClientRect();r.width+'x'+r.height"), QString("40x36"));
    }

    // A month starting on a Sunday: no padding, Sunday first; weekends are
    // plain whatever their picks, the shown day filled, known days marked; a
    // known day sends itself and closes the popup, the others do nothing.
    void calendarSundayMonth() {
        QVERIFY(grid().isEmpty());  // nothing drawn before any day is known
        js(script(june(), "2025-06-04"));
        QCOMPARE(str("hiCalMonth.textContent"), QString::fromUtf8("2025년 6월"));
        QCOMPARE(js("[].slice.call(hiCalGrid.children,0,7).map(function(c){return c.textContent;})").toStringList(),
                 (QStringList{"일", "월", "화", "수", "목", "금", "토"}));
        QCOMPARE(str("getComputedStyle(hiCalGrid.children[0]).color"), QString("rgb(248, 113, 113)"));
        QCOMPARE(str("getComputedStyle(hiCalGrid.children[6]).color"), QString("rgb(96, 165, 250)"));
        const QStringList g = grid();
        QCOMPARE(g.size(), 30);
        QCOMPARE(g.mid(0, 8), (QStringList{"1:wkend", "2:has", "3", "4:cur", "5", "6:has", "7:wkend", "8:wkend"}));
        QCOMPARE(g.last(), QString("30"));
        QCOMPARE(str("var c=hiCalGrid.querySelector('.cur');getComputedStyle(c).color+' '+getComputedStyle(c).fontWeight"),
                 QString("rgb(255, 255, 255) 700"));

        js("hiCalShow()");
        QVERIFY(js("hiCalPopup.classList.contains('show')").toBool());
        js("['1','3','4','7'].forEach(function(d){hiCalGrid.querySelector('[data-date=\"2025-06-0'+d+'\"]').click();})");
        QCOMPARE(calls(), QStringList{});
        QVERIFY(js("hiCalPopup.classList.contains('show')").toBool());
        js("hiCalGrid.querySelector('[data-date=\"2025-06-02\"]').click()");
        QCOMPARE(calls(), QStringList{"onHistorySelectDate(2025-06-02)"});
        QVERIFY(!js("hiCalPopup.classList.contains('show')").toBool());
        // The grid redrawn under the resting pointer does not bring it back;
        // leaving and entering again does.
        js(script(june(), "2025-06-02"));
        js("hiCalWrap.dispatchEvent(new MouseEvent('mouseenter'))");
        QVERIFY(!js("hiCalPopup.classList.contains('show')").toBool());
        js("hiCalWrap.dispatchEvent(new MouseEvent('mouseleave'));hiCalWrap.dispatchEvent(new MouseEvent('mouseenter'))");
        QVERIFY(js("hiCalPopup.classList.contains('show')").toBool());
    }

    // The month is set once, from the shown day; later days elsewhere do not
    // move it, only the arrows do (to the first of each month).
    void calendarMonths() {
        js("hiCalMove(1)");  // before the first drawing: nothing
        QCOMPARE(str("hiCalMonth.textContent"), QString());
        js(script(june(), "2025-06-04"));
        js(script(june(), "2025-05-30"));
        QCOMPARE(str("hiCalMonth.textContent"), QString::fromUtf8("2025년 6월"));
        QVERIFY(!grid().join(' ').contains(":cur"));
        js("hiCalMove(-1)");
        QCOMPARE(str("hiCalMonth.textContent"), QString::fromUtf8("2025년 5월"));
        const QStringList may = grid();  // May 2025 starts on a Thursday
        QCOMPARE(may.mid(0, 5), (QStringList{"", "", "", "", "1"}));
        QCOMPARE(may.size(), 4 + 31);
        QCOMPARE(may.last(), QString("31:wkend"));
        QCOMPARE(may[4 + 29], QString("30:cur"));
        for (int i = 0; i < 8; ++i) js("hiCalMove(1)");
        QCOMPARE(str("hiCalMonth.textContent"), QString::fromUtf8("2026년 1월"));
        QVERIFY(!grid().join(' ').contains(":has"));
    }

    // Hover shows the popup; leaving hides it 150 ms later unless the pointer
    // comes back first.
    void calendarHover() {
        js(script(june(), "2025-06-04"));
        js("hiCalWrap.dispatchEvent(new MouseEvent('mouseenter'))");
        QVERIFY(js("hiCalPopup.classList.contains('show')").toBool());
        js("hiCalWrap.dispatchEvent(new MouseEvent('mouseleave'))");
        QVERIFY(js("hiCalPopup.classList.contains('show')").toBool());
        js("hiCalWrap.dispatchEvent(new MouseEvent('mouseenter'))");
        PageHarness::pause(300);
        QVERIFY(js("hiCalPopup.classList.contains('show')").toBool());
        js("hiCalWrap.dispatchEvent(new MouseEvent('mouseleave'))");
        PageHarness::pause(300);
        QVERIFY(!js("hiCalPopup.classList.contains('show')").toBool());
        QCOMPARE(str("getComputedStyle(hiCalPopup).width"), QString("236px"));
    }

    // Days in another form than YYYY-MM-DD: shown as text, no calendar cell
    // for unreadable ones, and a day written "2025-6-3" sends itself as stored.
    void looseDates() {
        js("updateHistory(JSON.stringify({dateLabel:'2025/06/09',rows:[],summary:'',allDates:['2025/06/09','2025-6-3'],"
           "curDate:'2025/06/09'}))");
        QCOMPARE(str("hiDate.textContent"), QString("2025/06/09"));
        QCOMPARE(str("hiCalMonth.textContent"), QString::fromUtf8("2025년 6월"));
        js("hiCalGrid.querySelector('.has').click()");
        QCOMPARE(calls(), QStringList{"onHistorySelectDate(2025-6-3)"});
        js("updateHistory(JSON.stringify({dateLabel:'x',rows:[],summary:'',allDates:['x'],curDate:'x'}))");
        QCOMPARE(str("hiDate.textContent"), QString("x"));
    }

    // Each payload redraws the heat map for its day.
    void heatmapHook() {
        js(script(june(), "2025-06-04"));
        js("window._hm=[];window._renderHiHeatmap=function(d){window._hm.push(d);}");
        js(script(june(), "2025-06-06"));
        QCOMPARE(js("window._hm").toStringList(), QStringList{"2025-06-06"});
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestPageHistory, QApplication)
#include "test_page_history.moc"
