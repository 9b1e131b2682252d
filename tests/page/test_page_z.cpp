// The Z signal in QtWebEngine: the graded rules on an injected clock, the
// server's figures over the built-in ones, the Z tab and the signal popup.
#include <QApplication>
#include <QtTest>

#include "page/page.h"
#include "sync/z_stats.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"

using pagetest::js_str;
using pagetest::PageHarness;

// Local times of one week: 2026-12-26 is a Saturday.
static QString at(const char* day, int h, int m) {
    // Keys are the weekday names the rows use, values the day of December 2026. A key not in the
    // map, such as "fri", would give 0, which JavaScript reads as the last day of November.
    static const QMap<QString, int> dates = {{"sat", 26}, {"sun", 27}, {"mon", 28}, {"tue", 29},
                                             {"wed", 30}, {"thu", 31}};
    // Returns JavaScript source, not a number: at("mon", 10, 0) becomes new
    // window._RealDate(2026,11,28,10,0).getTime(), with months counted from 0. The page evaluates
    // it in its own time zone, and it works only once initTestCase() has defined _RealDate.
    return QStringLiteral("new window._RealDate(2026,11,%1,%2,%3).getTime()").arg(dates.value(day)).arg(h).arg(m);
}

// A live item as the live tab leaves it for the Z tab.
static QString item(const QString& name, bool major, double rate, double value, double mcap, double wr) {
    // Builds the source of an object literal. The pick inside it, with sample 7 and the given wr,
    // shows up in a check only when no rule matches and the item keeps it. The name goes in first,
    // so it must not contain a percent sign followed by a digit, which a later arg() would fill.
    return QStringLiteral("{x:{name:%1,rate:%2,value:%3,m_cap:%4,t_s:0},zone:%5,isMajor:%6,pick:{grade:0,sample:7,wr:%7,reason:'r'}}")
        .arg(js_str(name))
        .arg(rate)
        .arg(value)
        .arg(mcap)
        .arg(major ? "'주력 영역'" : "'매매 영역'")
        .arg(major ? "true" : "false")
        .arg(wr);
}

// One page is loaded for the whole run, and the slots run in order of declaration, so whatever a
// test leaves on window reaches the next one unless init() resets it. Tests feed the page through
// its globals and functions, then read back values or the drawn elements. A slot ending in _data
// supplies the rows for the slot of the same name.
class TestPageZ : public QObject {
    Q_OBJECT
    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    // A script result of null or undefined becomes an empty string here, so a comparison with
    // QString() cannot tell those from empty text.
    QString str(const QString& code) { return js(code).toString(); }
    // The clock the page reads from here on.
    void setNow(const QString& when) { js(QStringLiteral("window._fixedNow=%1;").arg(when)); }
    // Replaces the live list without drawing anything; a test has to call showZTab() or
    // renderZTab() afterwards to see the items.
    void items(const QStringList& list) { js("window._lastRtItems=[" + list.join(',') + "];"); }
    // Goes through JSON so that "no signal" arrives as the text null and a whole pick can be
    // compared at once. The key order grade, sample, wr, reason is therefore part of the
    // comparison.
    QString pick(const QString& stock) { return str("JSON.stringify(getAiPick(" + stock + "))"); }
    // Clicks the real tab, so the page's own handler does the drawing. Clicking it while it is
    // already open draws it again, which some tests rely on.
    void showZTab() { js("document.querySelector('.tab[data-t=\"Z분석\"]').click();"); }

private slots:
    // Runs once. The replacement Date goes in after the page has loaded: without arguments it
    // gives _fixedNow, with arguments it builds a real date, and called without new it returns
    // text as the real one does. Sharing the real prototype keeps instanceof and the date methods
    // working, and a null _fixedNow lets the real clock through.
    void initTestCase() {
        h = new PageHarness;
        // If loading fails, the slot returns here and Qt Test skips the test functions, so none of
        // them runs against a half-prepared page.
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        // Date with a fixed "now"; every other use of it is the real one.
        js("window._RealDate=Date;window._fixedNow=null;"
           "window.Date=function(){var R=window._RealDate,a=[].slice.call(arguments);"
           "if(!(this instanceof window.Date))return new R(window._fixedNow===null?R.now():window._fixedNow).toString();"
           "if(!a.length)return new R(window._fixedNow===null?R.now():window._fixedNow);"
           "return new (Function.prototype.bind.apply(R,[null].concat(a)))();};"
           "window.Date.now=function(){return window._fixedNow===null?window._RealDate.now():window._fixedNow;};"
           "window.Date.prototype=window._RealDate.prototype;window.Date.UTC=window._RealDate.UTC;"
           "window.Date.parse=window._RealDate.parse;");
    }
    // The harness has no parent object and the class has no destructor, so this is where the view
    // is released, while the application object still exists.
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    // Runs before each test function and also before each data row.
    void init() {
        // Without _zStats the built-in figures apply. The popup element is hidden rather than
        // removed, and may not exist yet, hence the check on o. The theme, the selected tab and
        // the loading or failed state are not reset here, so tests that change the theme or end on
        // a failure put those back themselves.
        js("delete window._zStats;window._lastRtItems=[];var o=document.getElementById('aiPickOverlay');"
           "if(o)o.style.display='none';");
        // Monday at 10:00 is the default because it is past the 09:00 day change and falls under
        // the Monday and Tuesday rules. Tests for other days call setNow() again.
        setNow(at("mon", 10, 0));
    }
    // Turns a script error in the page into a failure of the test that caused it. It also gives
    // meaning to calls that have no check after them, such as the last zToggleMore() in
    // fiveItemsFoldAndOrder().
    void cleanup() { QVERIFY2(h->page()->errors.isEmpty(), qPrintable(h->page()->errors.join('\n'))); }

    // Each stock is the source of an object literal. In value and m_cap, 10000 stands for 1조, so
    // an m_cap of 100000 is the 10조 named in the text of grade 3. Rows keep the other figures low
    // where a single rule is to be tested, so that no other rule can answer in its place.
    void gradesOnTheReferenceWeekday_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<int>("grade");  // 0: no signal
        const QString mon = at("mon", 10, 0), wed = at("wed", 10, 0), thu = at("thu", 10, 0);
        // An m_cap of 50000 would also fit grade 4, so this row shows too that the rate rule is
        // tried first.
        QTest::newRow("rate 15, small, Mon") << mon << "{rate:15,value:0,m_cap:50000,t_s:0}" << 1;
        QTest::newRow("rate 19.99, large, Mon") << mon << "{rate:19.99,value:0,m_cap:200000,t_s:0}" << 2;
        // The upper end of the band is exclusive: 19.99 still counts and 20 does not. The small
        // m_cap keeps grades 3 and 4 from catching the stock.
        QTest::newRow("rate 20, small, Mon") << mon << "{rate:20,value:0,m_cap:5000,t_s:0}" << 0;
        // This row and the next three walk the m_cap limits: 100000 and up is grade 3, 30000 to
        // 99999 is grade 4, and 29999 gets nothing.
        QTest::newRow("m_cap 100000, Mon") << mon << "{rate:5,value:0,m_cap:100000,t_s:0}" << 3;
        QTest::newRow("m_cap 99999, Mon") << mon << "{rate:5,value:0,m_cap:99999,t_s:0}" << 4;
        QTest::newRow("m_cap 30000, Mon") << mon << "{rate:5,value:0,m_cap:30000,t_s:0}" << 4;
        QTest::newRow("m_cap 29999, Mon") << mon << "{rate:5,value:0,m_cap:29999,t_s:0}" << 0;
        QTest::newRow("earlier rule wins: 3 not 5") << mon << "{rate:12,value:5000,m_cap:100000,t_s:0}" << 3;
        QTest::newRow("rate 10 value 5000, Mon") << mon << "{rate:10,value:5000,m_cap:1000,t_s:0}" << 5;
        QTest::newRow("score 5, Mon") << mon << "{rate:5,value:0,m_cap:1000,t_s:5}" << 6;
        QTest::newRow("score 4, Mon") << mon << "{rate:5,value:0,m_cap:1000,t_s:4}" << 0;
        QTest::newRow("rate 25, small, Wed") << wed << "{rate:25,value:0,m_cap:5000,t_s:0}" << 7;
        QTest::newRow("rate 27, large, Wed") << wed << "{rate:27,value:0,m_cap:200000,t_s:0}" << 8;
        // The same stock is grade 9 on Thursday but 11 on Wednesday and, in the Sunday row further
        // down, on Friday.
        QTest::newRow("value 1조 rate 16, Thu") << thu << "{rate:16,value:10000,m_cap:20000,t_s:0}" << 9;
        QTest::newRow("value 1조 rate 16, Wed") << wed << "{rate:16,value:10000,m_cap:20000,t_s:0}" << 11;
        // The m_cap that gives grade 4 on Monday has a grade of its own later in the week.
        QTest::newRow("m_cap 3~10조, Wed") << wed << "{rate:5,value:0,m_cap:50000,t_s:0}" << 12;
        QTest::newRow("score 5 on Wed") << wed << "{rate:5,value:0,m_cap:1000,t_s:5}" << 0;
        // The reference day changes at 09:00, and weekends count as Friday. Monday 08:30 therefore
        // steps back to Sunday and from there to Friday, where a rate of 25 is grade 7.
        QTest::newRow("Mon 08:30 is Friday") << at("mon", 8, 30) << "{rate:25,value:0,m_cap:5000,t_s:0}" << 7;
        QTest::newRow("Mon 08:30 is not Monday") << at("mon", 8, 30) << "{rate:15,value:0,m_cap:5000,t_s:0}" << 0;
        QTest::newRow("Tue 08:59 is Monday") << at("tue", 8, 59) << "{rate:15,value:0,m_cap:5000,t_s:0}" << 1;
        // Paired with the next row: the same stock one minute earlier still belongs to Tuesday and
        // gets grade 1, so 09:00 itself is already the new day.
        QTest::newRow("Wed 09:00 is Wednesday") << at("wed", 9, 0) << "{rate:15,value:0,m_cap:5000,t_s:0}" << 0;
        QTest::newRow("Wed 08:59 is Tuesday") << at("wed", 8, 59) << "{rate:15,value:0,m_cap:5000,t_s:0}" << 1;
        QTest::newRow("Saturday is Friday") << at("sat", 12, 0) << "{rate:25,value:0,m_cap:5000,t_s:0}" << 7;
        QTest::newRow("Sunday is Friday") << at("sun", 23, 59) << "{rate:25,value:0,m_cap:5000,t_s:0}" << 7;
        // Grade 7 alone could not tell Friday from Wednesday or Thursday. This stock would be 9 on
        // Thursday, so 11 rules that day out.
        QTest::newRow("Sunday is not Thursday") << at("sun", 12, 0) << "{rate:16,value:10000,m_cap:20000,t_s:0}" << 11;
        // If the rate text were not converted, the m_cap of 50000 would lead to grade 4 instead of
        // 1.
        QTest::newRow("figures as texts") << mon << "{rate:'16.5',value:'0',m_cap:'50000',t_s:'0'}" << 1;
        // The rate becomes 0, and the missing value and t_s do no harm, so the m_cap still
        // decides.
        QTest::newRow("unreadable figures count as 0") << mon << "{rate:'abc',m_cap:50000}" << 4;
    }
    void gradesOnTheReferenceWeekday() {
        QFETCH(QString, when);
        QFETCH(QString, stock);
        QFETCH(int, grade);
        // Has to come before pick(), because the grade depends on the clock at the moment of the
        // call.
        setNow(when);
        const QString p = pick(stock);
        // No signal is null rather than a pick with grade 0. Reading .grade from null would throw
        // in the page, so this case compares the text.
        if (grade == 0) QCOMPARE(p, QString("null"));
        else QCOMPARE(js("getAiPick(" + stock + ").grade").toInt(), grade);
    }

    // Follows one grade through the possible sources: no server data, a full server entry, then
    // entries lacking a usable figure.
    void builtInAndServerFigures() {
        const QString six = "{rate:5,value:0,m_cap:1000,t_s:5}";
        QCOMPARE(pick(six), QString::fromUtf8("{\"grade\":6,\"sample\":57,\"wr\":87.7,\"reason\":\"월/화 + 5점 이상\"}"));
        setNow(at("wed", 10, 0));
        const QString eight = "{rate:27,value:0,m_cap:200000,t_s:0}";
        // The keys are grade numbers as text. A complete entry replaces sample, wr and reason
        // together.
        js("window._zStats={'8':{sample:30,wr:76.5,reason:'서버 조합'}};");
        QCOMPARE(pick(eight), QString::fromUtf8("{\"grade\":8,\"sample\":30,\"wr\":76.5,\"reason\":\"서버 조합\"}"));
        js("window._zStats={'8':{sample:30,wr:76.5,reason:''}};");
        QCOMPARE(js("getAiPick(" + eight + ").reason").toString(), QString::fromUtf8("등락 25%↑ + 수/목/금"));
        // An entry is used only with both figures present. With wr null the sample of 30 is
        // dropped as well, and the built-in 21 and 90.5 come back as a pair.
        js("window._zStats={'8':{sample:30,wr:null,reason:'x'}};");
        QCOMPARE(pick(eight), QString::fromUtf8("{\"grade\":8,\"sample\":21,\"wr\":90.5,\"reason\":\"등락 25%↑ + 수/목/금\"}"));
        js("window._zStats={'8':{wr:70}};");
        QCOMPARE(js("getAiPick(" + eight + ").sample").toInt(), 21);
        // Only the grades the server sent change.
        js("window._zStats={'1':{sample:3,wr:66.7},'7':{sample:4,wr:75}};");
        // A rate of 25 with a small m_cap is grade 7 on Wednesday, so its sample comes from the
        // server's entry. Grade 8 has no entry in this map and keeps 21.
        QCOMPARE(js("getAiPick({rate:25,m_cap:5000}).sample").toInt(), 4);
        QCOMPARE(js("getAiPick(" + eight + ").sample").toInt(), 21);
    }

    void gradeDescriptions() {
        QCOMPARE(str("zGradeDesc(3)"),
                 QString::fromUtf8("시가총액 <b>10조 이상</b> 종목이 <b>월·화요일</b>에 포착됐을 때 승률이 높았어요."));
        QVERIFY(str("zGradeDesc(10)").contains(QString::fromUtf8("<b>주력 영역</b>")));
        // The three results are joined, so a single undefined would show up as text. '__proto__'
        // is a name that plain objects inherit, and it must not be found as a grade.
        QCOMPARE(str("zGradeDesc(13)+zGradeDesc('__proto__')+zGradeDesc(null)"), QString());
    }

    void loadingAndEmptyTab() {
        showZTab();
        QCOMPARE(str("zTabBody.querySelector('.z-badge').textContent"), QString::fromUtf8("Z 분석"));
        // textContent joins neighbouring elements without a space, which is why the two sentences
        // run together here and in later expectations.
        QVERIFY(str("zTabBody.textContent").contains(QString::fromUtf8("통계 데이터를 불러오는 중이에요...잠시만 기다려 주세요.")));
        // An empty object counts as not loaded yet, the same as no object at all.
        js("window._zStats={};renderZTab();");
        QVERIFY(str("zTabBody.textContent").contains(QString::fromUtf8("통계 데이터를 불러오는 중이에요...")));
        // One entry is enough to leave the loading view, even for a grade that cannot occur on a
        // Monday.
        js("window._zStats={'8':{sample:30,wr:76.5}};renderZTab();");
        const QString t = str("zTabBody.textContent");
        QVERIFY(t.contains(QString::fromUtf8("vu가 오늘 포착한 고승률 종목")));
        QVERIFY(t.contains(QString::fromUtf8("과거 같은 조건의 종목들이 보인 성과를 바탕으로 예상 승률을 계산했어요.")));
        QVERIFY(t.contains(QString::fromUtf8("아직 오늘 포착된 Z신호 종목이 없어요.실시간 분석을 켜면 조건에 맞는 종목이 여기에 표시됩니다.")));
        QCOMPARE(js("zTabBody.querySelectorAll('.z-card').length").toInt(), 0);
    }

    void twoItems() {
        js("window._zStats={'3':{sample:9,wr:95}};");
        // The items carry 80 and 70 of their own, so the 95.0% expected below can only come from
        // the fresh evaluation.
        items({item("가", true, 5, 0, 200000, 80), item("나", false, 5, 0, 200000, 70)});
        showZTab();
        // Monday: both re-evaluate to grade 3 with the server's figures.
        QCOMPARE(js("zTabBody.querySelectorAll('.z-card').length").toInt(), 2);
        QCOMPARE(js("!!document.getElementById('zMoreBtn')").toBool(), false);
        QCOMPARE(str("Array.from(zTabBody.querySelectorAll('.z-box')).map(function(b){return b.textContent}).join('|')"),
                 QString::fromUtf8("오늘 요일월요일|포착 종목2개|주력 / 매매1 / 1|최고 예상승률95.0%"));
        QCOMPARE(str("Array.from(zTabBody.querySelectorAll('.z-bar-part')).map(function(p){return p.textContent+'@'+p.style.width}).join()"),
                 QString::fromUtf8("주력 1@50%,매매 1@50%"));
        // With one item in each zone the note names the trade zone, so a tie goes to that side.
        QCOMPARE(str("zTabBody.querySelector('.z-bar-note').textContent"), QString::fromUtf8("오늘은 매매 영역 비중이 높아요."));
        const QString card = str("zTabBody.querySelector('.z-card').textContent");
        QVERIFY2(card.contains(QString::fromUtf8("+5.00% · 주력 영역예상 승률95.0%")), qPrintable(card));
        QVERIFY(card.contains(QString::fromUtf8("시가총액 10조 이상 종목이 월·화요일에 포착됐을 때 승률이 높았어요. (과거 9건)")));
        // Browsers report an inline colour in rgb() form whichever way it was written. The first
        // card is in the major zone, the second in the trade zone.
        QCOMPARE(str("zTabBody.querySelector('.z-card-nm').style.color"), QString("rgb(248, 113, 113)"));
        QCOMPARE(str("zTabBody.querySelectorAll('.z-card-nm')[1].style.color"), QString("rgb(129, 140, 248)"));
        QCOMPARE(js("zTabBody.querySelector('.z-card').classList.contains('z-hi')").toBool(), true);
        // The picks of the live items were replaced.
        QCOMPARE(js("window._lastRtItems[0].pick.sample").toInt(), 9);
        // The day's best combination: the server's grades of Mon/Tue only.
        QCOMPARE(str("zTabBody.querySelector('.z-key').textContent"),
                 QString::fromUtf8("오늘의 핵심오늘은 월요일로, 시가총액 10조 이상 종목이 월·화요일에 포착됐을 때 승률이 높았어요. (95.0%)"));
        // Grade 7 belongs to Wednesday through Friday, so on a Monday its 99 is no candidate and
        // the key box is left out.
        js("window._zStats={'7':{sample:9,wr:99}};renderZTab();");
        QCOMPARE(js("!!zTabBody.querySelector('.z-key')").toBool(), false);
    }

    void fiveItemsFoldAndOrder() {
        // Wednesday with no rule matching: every item keeps the pick it had.
        setNow(at("wed", 10, 0));
        // Of these, grade 8 has the best rate and supplies the 95.0% checked at the end. The entry
        // for 9 has no wr.
        js("window._zStats={'7':{sample:10,wr:90},'8':{sample:10,wr:95},'9':{sample:3}};");
        // Names tell zone and rate: m80 is major with 80, t100 is trade with 100. The input is
        // deliberately out of order.
        items({item("t100", false, 1, 0, 1000, 100), item("m80", true, 1, 0, 1000, 80), item("t50", false, 1, 0, 1000, 50),
               item("m90", true, 1, 0, 1000, 90), item("m80b", true, 1, 0, 1000, 80)});
        showZTab();
        // Major items come first, then higher rates, and equal ones keep their input order. So
        // t100 follows all the major items despite its 100, and m80 stays ahead of m80b.
        QCOMPARE(str("Array.from(zTabBody.querySelectorAll('.z-card-nm')).map(function(n){return n.textContent}).join()"),
                 QString("m90,m80,m80b,t100,t50"));
        // Two cards stay visible and the other three go into the fold, which is the number on the
        // button.
        QCOMPARE(js("zTabBody.querySelectorAll('.z-cards:not(.z-more) .z-card').length").toInt(), 2);
        QCOMPARE(js("zMoreBox.children.length").toInt(), 3);
        QCOMPARE(str("zMoreBox.style.display"), QString("none"));
        QCOMPARE(str("zMoreBtn.textContent"), QString::fromUtf8("나머지 3개 종목 더 보기 ▾"));
        js("zMoreBtn.click();");
        // Opening clears the inline display value instead of setting one, so the style sheet
        // decides the layout.
        QCOMPARE(str("zMoreBox.style.display"), QString());
        QCOMPARE(str("zMoreBtn.textContent"), QString::fromUtf8("접기 ▴"));
        js("zToggleMore();");
        QCOMPARE(str("zMoreBtn.textContent"), QString::fromUtf8("나머지 3개 종목 더 보기 ▾"));
        QCOMPARE(str("zTabBody.querySelector('.z-bar-note').textContent"), QString::fromUtf8("오늘은 주력 영역 비중이 높아요."));
        // Three of five items are major and two are trade, hence 60% and 40%.
        QCOMPARE(str("Array.from(zTabBody.querySelectorAll('.z-bar-part')).map(function(p){return p.style.width}).join()"),
                 QString("60%,40%"));
        QCOMPARE(str("zTabBody.querySelector('.z-key').textContent").endsWith(QString::fromUtf8("(95.0%)")), true);
        // Missing box or button: nothing happens.
        js("zMoreBox.remove();");
        js("zToggleMore();");
    }

    void onlyTradeZone() {
        // The entry is there just to get past the loading view. The item matches no Monday rule
        // and keeps its own pick.
        js("window._zStats={'1':{sample:1,wr:1}};");
        items({item("a", false, 1, 0, 1000, 60)});
        showZTab();
        // A zone without items gets no bar part at all, rather than one of zero width.
        QCOMPARE(str("Array.from(zTabBody.querySelectorAll('.z-bar-part')).map(function(p){return p.textContent+'@'+p.style.width}).join()"),
                 QString::fromUtf8("매매 1@100%"));
        QCOMPARE(str("zTabBody.querySelector('.z-bar-note').textContent"), QString::fromUtf8("오늘은 모두 매매 영역이에요."));
    }

    // An open tab keeps what it drew until it is shown again.
    void newLiveListWaitsForTheTab() {
        js("window._zStats={'3':{sample:9,wr:95}};");
        items({item("a", true, 5, 0, 200000, 80)});
        showZTab();
        QCOMPARE(js("zTabBody.querySelectorAll('.z-card').length").toInt(), 1);
        // updateRealtime() takes JSON text, so the list is quoted once more as a JavaScript
        // string. Both stocks meet the grade 3 rule on Monday.
        js("updateRealtime(" + js_str("[{\"code\": \"1\", \"name\": \"b\", \"rate\": 5, \"m_cap\": 200000, \"value\": 100, "
                                      "\"r_s\": 3, \"v_s\": 3, \"t_s\": 6}, {\"code\": \"2\", \"name\": \"c\", \"rate\": 5, "
                                      "\"m_cap\": 200000, \"value\": 100, \"r_s\": 2, \"v_s\": 2, \"t_s\": 4}]") + ")");
        QCOMPARE(js("zTabBody.querySelectorAll('.z-card').length").toInt(), 1);
        showZTab();
        QCOMPARE(str("Array.from(zTabBody.querySelectorAll('.z-card-nm')).map(function(n){return n.textContent}).join()"),
                 QString("b,c"));
        // The live rows carry the badge; it opens the popup with the pick's figures.
        js("document.querySelector('.tab[data-t=\"실시간\"]').click();");
        QCOMPARE(js("rtB.querySelectorAll('.ai-pick').length").toInt(), 2);
        js("rtB.querySelector('.ai-pick').click();");
        QCOMPARE(str("aiPickOverlay.style.display"), QString("flex"));
        // The popup prints the rate as it was passed, 95, while the cards show it with one
        // decimal.
        QCOMPARE(str("aiPickSample.textContent+'|'+aiPickWr.textContent"), QString::fromUtf8("9건|95%"));
    }

    // sample and wr are JavaScript source, quotes included, so a row can pass either a number or a
    // text.
    void popupWinsAndLosses_data() {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("wr");
        QTest::addColumn<QString>("win");
        QTest::addColumn<QString>("loss");
        QTest::addColumn<QString>("last");
        // Wins are the sample times the rate, rounded: 12 * 0.917 = 11.004 gives 11, and the loss
        // is the remaining 1.
        QTest::newRow("12 at 91.7") << "12" << "91.7" << "11건 수익" << "1건 손실" << "11건 수익 / 1건 손실을 기록한 구조입니다.";
        // 57 * 0.877 = 49.989 gives 50, which shows rounding to the nearest number rather than
        // down.
        QTest::newRow("57 at 87.7") << "57" << "87.7" << "50건 수익" << "7건 손실" << "50건 수익 / 7건 손실을 기록한 구조입니다.";
        // A rate of 100 selects a closing line of its own.
        QTest::newRow("10 at 100") << "10" << "100" << "10건 수익" << "0건 손실" << "단 한 건도 실패 없이 승률 100%를 달성했습니다.";
        QTest::newRow("texts as passed") << "'12'" << "'91.7'" << "11건 수익" << "1건 손실" << "11건 수익 / 1건 손실을 기록한 구조입니다.";
        QTest::newRow("unreadable") << "'x'" << "'y'" << "0건 수익" << "0건 손실" << "0건 수익 / 0건 손실을 기록한 구조입니다.";
    }
    void popupWinsAndLosses() {
        QFETCH(QString, sample);
        QFETCH(QString, wr);
        QFETCH(QString, win);
        QFETCH(QString, loss);
        QFETCH(QString, last);
        js("openAiPickPopup('r'," + sample + "," + wr + ");");
        QCOMPARE(str("aiPickOverlay.style.display"), QString("flex"));
        QCOMPARE(str("aiPickTitle.textContent"), QString::fromUtf8("vu의 탑픽 종목입니다"));
        QCOMPARE(str("aiPickWinLbl.textContent"), win);
        QCOMPARE(str("aiPickLossLbl.textContent"), loss);
        QCOMPARE(str("Array.from(aiPickReason.children).map(function(l){return l.textContent}).pop()"), last);
        // The page itself turns the arguments into text, so the expected figures are what was
        // passed: 'x' stays x even though the counts treat it as 0.
        const QString s = str("String(" + sample + ")"), w = str("String(" + wr + ")");
        QCOMPARE(str("aiPickSample.textContent"), s + QString::fromUtf8("건"));
        QCOMPARE(str("aiPickWr.textContent"), w + "%");
        QCOMPARE(str("Array.from(aiPickReason.children).slice(0,3).map(function(l){return l.textContent}).join('|')"),
                 QString::fromUtf8("AI vu가 통계 데이터로 파악한 탑픽입니다.|동일 조합 %1건 분석 기준 — 승률 %2%.|"
                                   "과거 동일 조합에서 수집한 %1건의 데이터 중").arg(s, w));
        // The popup stays in the page between rows, so opening it again must reuse the element
        // instead of adding a second one.
        QCOMPARE(js("document.querySelectorAll('#aiPickOverlay').length").toInt(), 1);
    }

    void popupCloses() {
        // A click on the card bubbles up to the overlay and must not close the popup; a click on
        // the overlay itself, tested next, does.
        js("openAiPickPopup('r',1,1);aiPickOverlay.querySelector('.aip-card').click();");
        QCOMPARE(str("aiPickOverlay.style.display"), QString("flex"));
        js("aiPickOverlay.click();");
        QCOMPARE(str("aiPickOverlay.style.display"), QString("none"));
        js("openAiPickPopup('r',1,1);aiPickCloseBtn.click();");
        QCOMPARE(str("aiPickOverlay.style.display"), QString("none"));
    }

    void cardClickOpensThePopup() {
        js("window._zStats={'3':{sample:12,wr:91.7}};");
        items({item("a", true, 5, 0, 200000, 80)});
        showZTab();
        js("zTabBody.querySelector('.z-card').click();");
        QCOMPARE(str("aiPickWinLbl.textContent+aiPickLossLbl.textContent"), QString::fromUtf8("11건 수익1건 손실"));
        // Card data missing: label empty, figures "0".
        js("var c=document.createElement('div');zCardClick(c);");
        QCOMPARE(str("aiPickSample.textContent+'|'+aiPickWr.textContent"), QString::fromUtf8("0건|0%"));
    }

    // Server texts (name, reason, sample, wr) are shown as text, never as markup.
    void serverTextStaysText() {
        // Contains a double quote and two kinds of tag. If it were parsed as markup, the broken
        // image would call alert().
        const QString evil = "<img src=x onerror=\"alert(1)\"><b>굵게</b>";
        js("window._zStats={'3':{sample:" + js_str(evil) + ",wr:" + js_str(evil) + ",reason:" + js_str(evil) + "}};");
        items({item(evil, true, 5, 0, 200000, 80)});
        showZTab();
        QCOMPARE(js("zTabBody.querySelectorAll('img').length").toInt(), 0);
        QCOMPARE(str("zTabBody.querySelector('.z-card-nm').textContent"), evil);
        QCOMPARE(str("zTabBody.querySelector('.z-card').getAttribute('data-reason')"), evil);
        QVERIFY(str("zTabBody.querySelector('.z-card-desc').textContent").endsWith("(과거 " + evil + QString::fromUtf8("건)")));
        js("zTabBody.querySelector('.z-card').click();");
        QCOMPARE(js("aiPickOverlay.querySelectorAll('img').length").toInt(), 0);
        QCOMPARE(str("aiPickSample.textContent"), evil + QString::fromUtf8("건"));
        // An image reports its load error asynchronously, so the page gets time to raise an alert
        // before the list is checked.
        h->pause(100);
        QVERIFY(h->page()->alerts.isEmpty());
    }

    // The program's script sets the statistics (Hangul as \u escapes) and
    // redraws the tab only while it is on screen.
    void programScriptSetsTheStatistics() {
        const std::string reply = R"({"status": "ok", "stats": {"3": {"sample": 12, "wr": 91.7, "reason": "대형주 월요일"}}})";
        const auto script = pelamir::z_stats_script(pelamir::Json::parse(reply));
        // Must stay ahead of the dereferences below; on failure the slot returns here.
        QVERIFY(script.has_value());
        QVERIFY(!QString::fromStdString(*script).contains(QString::fromUtf8("대")));
        items({item("a", true, 5, 0, 200000, 80)});
        // Leaves the Z tab and empties its body, so any drawing by the script would leave text
        // behind. The same trick with the tab open proves the opposite case further down.
        js("document.querySelector('.tab[data-t=\"실시간\"]').click();zTabBody.textContent='';");
        js(QString::fromStdString(*script) + pelamir::Z_STATS_REDRAW);
        QCOMPARE(str("zTabBody.textContent"), QString());
        // The escapes arrive as the original Hangul, and the new figures are in use although
        // nothing was drawn.
        QCOMPARE(str("getAiPick({rate:5,m_cap:200000}).reason"), QString::fromUtf8("대형주 월요일"));
        showZTab();
        js("zTabBody.textContent='';");
        js(QString::fromStdString(*script) + pelamir::Z_STATS_REDRAW);
        QCOMPARE(js("zTabBody.querySelectorAll('.z-card').length").toInt(), 1);
    }

    // A request that brings no statistics: the open tab says they could not
    // be loaded; the next request shows the loading view again, and the
    // statistics it brings draw the cards. Statistics loaded once stay in
    // use through a later failure.
    void failedRequestShowsItAndTheNextTriesAgain() {
        const QString loading = pelamir::Z_STATS_LOADING, failed = pelamir::Z_STATS_FAILED;
        // Collects the direct child lines of the empty view and joins them with a bar, so title
        // and hint can be checked separately.
        const QString notice = "[].map.call(zTabBody.querySelectorAll('.z-empty > div'),function(e){return e.textContent;}).join('|')";
        items({item("a", true, 5, 0, 200000, 80)});
        showZTab();
        QCOMPARE(str(notice), QString("통계 데이터를 불러오는 중이에요...|잠시만 기다려 주세요."));
        js(failed);
        QCOMPARE(str(notice), QString("통계 데이터를 불러오지 못했어요.|실시간 분석을 다시 켜면 다시 불러와요."));
        showZTab();  // opened again: still the failure
        QCOMPARE(str(notice), QString("통계 데이터를 불러오지 못했어요.|실시간 분석을 다시 켜면 다시 불러와요."));
        js(loading);
        QCOMPARE(str(notice), QString("통계 데이터를 불러오는 중이에요...|잠시만 기다려 주세요."));
        js(failed);
        js("document.querySelector('.tab[data-t=\"실시간\"]').click();" + loading);  // not on screen: no drawing
        QCOMPARE(str(notice), QString("통계 데이터를 불러오지 못했어요.|실시간 분석을 다시 켜면 다시 불러와요."));
        showZTab();
        // The loading state was remembered while the tab was hidden and appears on the next
        // showing.
        QCOMPARE(str(notice), QString("통계 데이터를 불러오는 중이에요...|잠시만 기다려 주세요."));
        js("window._zStats={'3':{sample:9,wr:95}};" + QString(pelamir::Z_STATS_REDRAW));
        QCOMPARE(js("zTabBody.querySelectorAll('.z-card').length").toInt(), 1);
        // Neither script may push aside statistics that are already there: the card stays, both at
        // once and after the tab is opened again.
        js(loading + failed);
        QCOMPARE(js("zTabBody.querySelectorAll('.z-card').length").toInt(), 1);
        showZTab();
        QCOMPARE(js("zTabBody.querySelectorAll('.z-card').length").toInt(), 1);
        // Takes back the failed state, which init() does not reset, so that later tests do not
        // start with it.
        js(loading);
    }

    void lightLookRedrawsTheOpenTab() {
        js("window._zStats={'3':{sample:9,wr:95}};");
        items({item("a", true, 5, 0, 200000, 80)});
        showZTab();
        // The mark sits on the existing card element. A redraw builds new elements, so its absence
        // together with one card proves that the tab was drawn afresh.
        js("zTabBody.querySelector('.z-card').setAttribute('data-mark','1');setTheme(false);");
        QCOMPARE(js("!!zTabBody.querySelector('.z-card[data-mark]')").toBool(), false);
        QCOMPARE(js("zTabBody.querySelectorAll('.z-card').length").toInt(), 1);
        // Back to the dark look, since the page is shared with whatever test runs next.
        js("setTheme(true);");
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestPageZ, QApplication)
#include "test_page_z.moc"
