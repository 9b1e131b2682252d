// The page shell in QtWebEngine: structure, footer updates, cell formatters,
// row folding and overlays, theme switching, the theme lock and the tab bar.

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"

using pagetest::js_str;
using pagetest::PageHarness;

namespace {

// Row order is a contract: startState expects tabs and panels in this order, treats index 2 as the
// tab open at load, and tabsOpenAtTheirOwnScroll picks the profit tab by index 4 and the
// own-trades tab by index 5. Those tests also spell out the count 9, so adding or moving a row
// means changing them too. The first column is the key: the panel's id is "p-" plus it. In the Z
// row the label has a blank that the key lacks.
const char* const kTabs[][3] = {
    // data-t, label, extra class
    {"당일강세", "당일강세", "tab-ds"},
    {"테마포착", "테마포착", "tab-theme"},
    {"실시간", "실시간", ""},
    {"Z분석", "Z 분석", ""},
    {"수익률 집계", "수익률 집계", ""},
    {"내 매매 집계", "내 매매 집계", "tab-my"},
    {"통계", "통계", ""},
    {"일별 히스토리", "일별 히스토리", ""},
    {"오늘의 관심종목", "오늘의 관심종목", ""},
};

// Texts that would run script or add elements if they were taken as markup.
const char* const kHostile[] = {
    "<img src=x onerror=\"alert('img')\">",
    "\"><script>alert('s')</script>",
    "' onmouseover='alert(1)' x='",
    "&lt;b&gt;entity&amp;",
    "<b>bold</b>",
};

}  // namespace

// Most tests share one loaded page, so what a test leaves behind is what the next one starts from.
// init() empties the fixture, lets a pending status hold run out and drops recorded bridge calls,
// but it resets neither the open tab nor the look. A test that changes those must end on the live
// tab and in the dark look. Tests that edit the template, need unvisited tabs or remove elements
// load a page of their own instead, and have to check that page's errors themselves where they
// matter, because cleanup() looks at the shared page.
class TestPageShell : public QObject {
    Q_OBJECT

private:
    // Owned by this class: created in initTestCase(), deleted and set back to null in
    // cleanupTestCase(). The helpers below use it without a null check, so they may be called only
    // between those two.
    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    // A container in the live panel that each test may fill; emptied before every test.
    void fixture(const QString& markup) {
        // The markup goes in as a quoted script string, so quotes and line ends in it cannot end
        // the statement. Assigning innerHTML replaces what was there, which means ids such as fB
        // can be used again by each call.
        js(QStringLiteral("document.getElementById('fx').innerHTML=%1;").arg(js_str(markup)));
    }
    // Renders a formatter's markup in the fixture and describes what it became.
    QVariantMap rendered(const QString& call) {
        // The call is pasted in as an expression, not as a string, so the formatter runs in the
        // page and the HTML parser decides what its result becomes. "elements" counts descendants
        // at any depth, so an element smuggled inside the formatter's own span still raises it.
        // Colours are read from the inline style, not the computed one, which is why var(--t5)
        // comes back unresolved. For an empty result there is no first element and tag, class and
        // colours are empty strings.
        return js(QStringLiteral(
                      "(function(){var fx=document.getElementById('fx');fx.innerHTML=%1;"
                      "var e=fx.firstElementChild;return {html:fx.innerHTML,text:fx.textContent,"
                      "elements:fx.querySelectorAll('*').length,tag:e?e.tagName:'',cls:e?e.className:'',"
                      "color:e?e.style.color:'',bg:e?e.style.backgroundColor:''};})()")
                      .arg(call))
            .toMap();
    }

private slots:
    void initTestCase() {
        h = new PageHarness;
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        // This has to run after the load, since it acts on the loaded page. Later tests move time
        // by adding milliseconds to _clockSkew instead of waiting.
        js(pagetest::skewed_clock_script());
    }
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    void init() {
        // The fixture is made on first use and then kept. It sits in the live panel because that
        // one is displayed at load; in a hidden panel rows would have no size, and the overlay
        // tests compare real rectangles. The 10000 ms step is well past the 3 s a status is held,
        // so the first status of a test shows at once.
        js(QStringLiteral(
            "var fx=document.getElementById('fx');if(!fx){fx=document.createElement('div');fx.id='fx';"
            "document.getElementById('p-실시간').appendChild(fx);}fx.innerHTML='';"
            "_clockSkew+=10000;"));  // no status hold left from the test before
        // Flush before clear: calls still on their way from the previous test, such as the click
        // that returns to the live tab, must arrive first. In the other order they would land in
        // the emptied list and be counted against this test.
        h->flushBridge();
        h->bridge().clear();
    }
    void cleanup() {
        // A script error raised during any test on the shared page fails that test, even when its
        // own comparisons passed.
        QVERIFY2(h->page()->errors.isEmpty(), qPrintable(h->page()->errors.join('\n')));
    }

    // --- the document ---

    void templateHasHeadAndAlertMarker() {
        const QString t = pelamir::get_html_template();
        QVERIFY(t.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(t.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(t.contains(QStringLiteral("<script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script>")));
        // The program rewrites this exact opening when alerts are off.
        QCOMPARE(t.count(QStringLiteral("<button class=\"tb-pill on\" id=\"cbAlert\"")), 1);
        // Matches a dotted host name followed by a slash, with or without a scheme in front. The
        // qrc address of the channel script passes: after its double slash comes either a third
        // slash or "qtwebchannel", which has no dot. An XML namespace written as a web address
        // would match as well, although it loads nothing.
        QVERIFY(!t.contains(QRegularExpression(QStringLiteral("(https?:)?//[a-z0-9.-]+\\.[a-z]{2,}/"),
                                               QRegularExpression::CaseInsensitiveOption)));
        QVERIFY(!t.contains(QStringLiteral("@import")));
    }

    void loadsNothingFromOutside() {
        // Gives requests that start after the load time to be recorded. The check that the list is
        // not empty matters too: without it the loop would pass on a page whose requests were
        // never seen.
        h->pause(300);
        const QStringList urls = h->requests();
        QVERIFY(!urls.isEmpty());
        for (const QString& u : urls) {
            const QString scheme = QUrl(u).scheme();
            QVERIFY2(scheme == QLatin1String("file") || scheme == QLatin1String("qrc") ||
                         scheme == QLatin1String("data"),
                     qPrintable(u));
        }
    }

    // Does the same text replacement as the program and loads the result in a second page. If the
    // button's opening in the template changed by one character, the replacement would find
    // nothing and the class would still be "tb-pill on". The last comparison reads the shared
    // page, which shows that the untouched template starts with alerts on.
    void alertMarkerOffStartsWithoutOn() {
        QString t = pelamir::get_html_template();
        t.replace(QStringLiteral("<button class=\"tb-pill on\" id=\"cbAlert\""),
                  QStringLiteral("<button class=\"tb-pill\" id=\"cbAlert\""));
        PageHarness off;
        QVERIFY2(off.load(t), qPrintable(off.error()));
        QCOMPARE(off.str(QStringLiteral("document.getElementById('cbAlert').className")), QStringLiteral("tb-pill"));
        QCOMPARE(str(QStringLiteral("document.getElementById('cbAlert').className")), QStringLiteral("tb-pill on"));
    }

    void startState() {
        QCOMPARE(str(QStringLiteral("document.body.className")), QString());
        // For the label only the tab's direct text nodes (nodeType 3) are joined, so the text of
        // badge elements inside a tab does not count. "tab" and "a" are left out of the extra
        // classes: the first is common to the tabs, the second marks the open one and is compared
        // separately as t[3]. The last entry tells whether a panel belongs to the key.
        const QVariantList tabs = js(QStringLiteral(
            "Array.from(document.querySelectorAll('#tabBar > .tab')).map(function(t){"
            "var label=Array.from(t.childNodes).filter(function(n){return n.nodeType===3;})"
            ".map(function(n){return n.textContent;}).join('').trim();"
            "var extra=t.className.split(' ').filter(function(c){return c!=='tab'&&c!=='a';}).join(' ');"
            "return [t.getAttribute('data-t'),label,extra,t.classList.contains('a'),"
            "!!document.getElementById('p-'+t.getAttribute('data-t'))];})")).toList();
        QCOMPARE(tabs.size(), 9);
        for (int i = 0; i < 9; ++i) {
            const QVariantList t = tabs[i].toList();
            QCOMPARE(t[0].toString(), QString::fromUtf8(kTabs[i][0]));
            QCOMPARE(t[1].toString(), QString::fromUtf8(kTabs[i][1]));
            QCOMPARE(t[2].toString(), QString::fromUtf8(kTabs[i][2]));
            QCOMPARE(t[3].toBool(), i == 2);
            QVERIFY(t[4].toBool());
        }
        // Panels in tab order, only the live one shown.
        const QVariantList panels = js(QStringLiteral(
            "Array.from(document.querySelectorAll('.cnt > .pnl')).map(function(p){"
            "return [p.id,p.className,getComputedStyle(p).display];})")).toList();
        QCOMPARE(panels.size(), 9);
        for (int i = 0; i < 9; ++i) {
            const QVariantList p = panels[i].toList();
            QCOMPARE(p[0].toString(), QStringLiteral("p-") + QString::fromUtf8(kTabs[i][0]));
            QCOMPARE(p[1].toString(), i == 2 ? QStringLiteral("pnl a") : QStringLiteral("pnl"));
            // The computed display is compared, not just the class, so a style rule that showed a
            // second panel or hid the open one would be noticed.
            QCOMPARE(p[2].toString() != QLatin1String("none"), i == 2);
        }
        // Badges.
        QCOMPARE(str(QStringLiteral("document.getElementById('badgeNew').textContent")), QStringLiteral("NEW"));
        QVERIFY(str(QStringLiteral("getComputedStyle(document.getElementById('badgeNew')).display")) != "none");
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.getElementById('tabMyCount')).display")),
                 QStringLiteral("none"));
        // Footer texts.
        const QStringList ids{"fTime", "fSync", "fStat", "fStatSub", "fVer"};
        // Paired with ids by index, so both lists must keep the same length and order.
        const QStringList want{"-", "동기화", "-", "", ""};
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(str(QStringLiteral("document.getElementById('%1').textContent").arg(ids[i])), want[i]);
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.getElementById('fSync')).color")),
                 QStringLiteral("rgb(16, 185, 129)"));
        // Hidden state carriers of the settings popup.
        QCOMPARE(str(QStringLiteral("document.getElementById('cbPin').className")), QStringLiteral("tb-pill"));
        // Here and in later scripts elements are named directly, such as cbPin or fStat: a browser
        // exposes an element with an id as a global of that name. A script variable of the same
        // name would hide the element.
        QCOMPARE(str(QStringLiteral("[getComputedStyle(cbPin).display,getComputedStyle(cbAlert).display].join()")),
                 QStringLiteral("none,none"));
        // Order of the shell's parts.
        QCOMPARE(str(QStringLiteral("Array.from(document.body.children).slice(0,4).map(function(e){return e.id||e.className;}).join()")),
                 QStringLiteral("titlebar,tabBar,cnt,foot"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.body).overflow")), QStringLiteral("hidden"));
    }

    // --- footer ---

    void footerTexts() {
        // The clock text has two blanks between date and time. textContent returns both, while the
        // drawn text may collapse them, so this checks what was stored and not how it looks.
        js(QStringLiteral("updateClock('2025-03-07  09:05:03');updateVersion('v2.5.0');"));
        QCOMPARE(str(QStringLiteral("fTime.textContent")), QStringLiteral("2025-03-07  09:05:03"));
        QCOMPARE(str(QStringLiteral("fVer.textContent")), QStringLiteral("v2.5.0"));
    }

    // The rows pin the splitting rule. A status is cut at its first opening bracket, but only if
    // it ends with a closing one and has text before the bracket; otherwise the whole of it is the
    // tag. So "고가 (1일차) 조회 (3건)" gives "고가" and "(1일차) 조회 (3건)". The detail normally keeps its
    // brackets. Only the live list form loses them and gets its two counts in bold, and both
    // counts must be digits: with "다섯개" the text falls back to the normal split.
    void statusSplitting_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("bold");
        QTest::newRow("plain") << "키움 서버 연결 완료" << "키움 서버 연결 완료" << "" << "";
        QTest::newRow("live list") << "조회 완료 (200개 중 상위 15개 | 주력/매매 7개)" << "조회 완료"
                                   << "200개 중 상위 15개 | 주력/매매 7개" << "15개|7개";
        QTest::newRow("live list, no blank") << "조회 완료(8개 중 상위 8개 | 주력/매매 0개)" << "조회 완료"
                                             << "8개 중 상위 8개 | 주력/매매 0개" << "8개|0개";
        QTest::newRow("auto save") << "⏰ 15:32 자동 저장 완료 (12개)" << "⏰ 15:32 자동 저장 완료" << "(12개)" << "";
        QTest::newRow("two parts") << "고가 (1일차) 조회 (3건)" << "고가" << "(1일차) 조회 (3건)" << "";
        QTest::newRow("blanks around tag") << "  수동 저장 완료   (3개)" << "수동 저장 완료" << "(3개)" << "";
        QTest::newRow("starts with bracket") << "(점검)" << "(점검)" << "" << "";
        QTest::newRow("no closing bracket") << "오류 (연결 끊김" << "오류 (연결 끊김" << "" << "";
        QTest::newRow("bracket not at end") << "오류 (연결) 끊김" << "오류 (연결) 끊김" << "" << "";
        QTest::newRow("count not decimal") << "조회 완료 (9개 중 상위 다섯개 | 주력/매매 3개)" << "조회 완료"
                                           << "(9개 중 상위 다섯개 | 주력/매매 3개)" << "";
        QTest::newRow("markup stays text") << "오류 (<b>x</b><img src=x onerror=alert(1)>)" << "오류"
                                           << "(<b>x</b><img src=x onerror=alert(1)>)" << "";
        QTest::newRow("markup in counts") << "<i>a</i> (<i>중 상위 1개 | 주력/매매 2개)" << "<i>a</i>"
                                          << "<i>중 상위 1개 | 주력/매매 2개" << "1개|2개";
    }
    void statusSplitting() {
        QFETCH(QString, status);
        QFETCH(QString, tag);
        QFETCH(QString, detail);
        QFETCH(QString, bold);
        // A previous detail with bold parts must not survive.
        js(QStringLiteral("updateStatus('이전 (1개 중 상위 1개 | 주력/매매 1개)')"));
        // The status set just before starts a hold of its own, and the live list rows are of the
        // kind that waits behind a hold. Without the 3000 ms step they would still read the old
        // text here.
        js(QStringLiteral("_clockSkew+=3000;updateStatus(%1)").arg(js_str(status)));  // after its hold
        QCOMPARE(str(QStringLiteral("fStat.textContent")), tag);
        QCOMPARE(str(QStringLiteral("fStatSub.textContent")), detail);
        // Turns the children into text such as "B:15개|B:7개", so one comparison covers the number
        // of bold parts, their order, their tag and their content. A markup status that created an
        // element in the detail would show up as an extra entry.
        QCOMPARE(str(QStringLiteral("Array.from(fStatSub.children).map(function(b){return b.tagName+':'+b.textContent;}).join('|')")),
                 bold.isEmpty() ? QString() : QStringLiteral("B:") + bold.split('|').join(QStringLiteral("|B:")));
        QCOMPARE(js(QStringLiteral("fStat.children.length")).toInt(), 0);
    }

    // A status that an action or the clock sent stays readable for 3 s while
    // frames keep arriving with the live list's routine status; the newest
    // routine status shows when the hold ends, also without another frame.
    void statusHeldAgainstFrames() {
        // One frame as the program sends it: 500 ms pass, the list is drawn, then the routine
        // status follows. The argument goes into the total count, so each frame has its own text
        // and the checks can tell which of them is shown.
        const QString frame = QStringLiteral(
            "_clockSkew+=500;updateRealtime(JSON.stringify([]));"
            "updateStatus('조회 완료 (%1개 중 상위 15개 | 주력/매매 6개)');");
        const QString shown = QStringLiteral("fStat.textContent+' '+fStatSub.textContent");
        js(frame.arg(20));
        QCOMPARE(str(shown), QStringLiteral("조회 완료 20개 중 상위 15개 | 주력/매매 6개"));
        js(QStringLiteral("updateStatus('수동 저장 완료 (1개)')"));
        for (int i = 1; i <= 5; ++i) {  // 0.5 s to 2.5 s after the save
            js(frame.arg(20 + i));
            QCOMPARE(str(shown), QStringLiteral("수동 저장 완료 (1개)"));
        }
        js(QStringLiteral("_clockSkew+=500"));  // 3 s: the waiting frame's text comes by itself
        // No call from here triggers this change; the page has to bring the waiting text up by
        // itself, so the check polls for up to 1500 ms. Frames 21 to 25 arrived during the hold,
        // and 25 shows that the newest one is kept rather than the first or a queue of them.
        QTRY_COMPARE_WITH_TIMEOUT(str(shown), QStringLiteral("조회 완료 25개 중 상위 15개 | 주력/매매 6개"), 1500);
        js(frame.arg(26));
        QCOMPARE(str(shown), QStringLiteral("조회 완료 26개 중 상위 15개 | 주력/매매 6개"));

        // A second status during a hold shows at once and holds anew.
        js(QStringLiteral("updateStatus('고가 조회 중... 삼성전자 (1일차, 372건)')"));
        // Two frames take the first hold to 1 s. The second status comes then, and the next check
        // is 2000 + 500 = 2500 ms later, 3.5 s after the first status. The text staying put
        // therefore proves that the hold was counted from the second one. Frame 30 adds the last
        // 500 ms to reach 3 s.
        js(frame.arg(27) + frame.arg(28));
        js(QStringLiteral("updateStatus('자동갱신 중... (12건)')"));
        QCOMPARE(str(shown), QStringLiteral("자동갱신 중... (12건)"));
        js(QStringLiteral("_clockSkew+=2000;") + frame.arg(29));  // 2.5 s after it
        QCOMPARE(str(shown), QStringLiteral("자동갱신 중... (12건)"));
        js(frame.arg(30));
        QCOMPARE(str(shown), QStringLiteral("조회 완료 30개 중 상위 15개 | 주력/매매 6개"));

        // A clock set back an hour does not lengthen the hold past 3 s.
        js(QStringLiteral("updateStatus('⏰ 15:32 자동 저장 완료 (4개)');_clockSkew-=3600000;") + frame.arg(31));
        QCOMPARE(str(shown), QStringLiteral("⏰ 15:32 자동 저장 완료 (4개)"));
        js(QStringLiteral("_clockSkew+=2500;") + frame.arg(32));
        QCOMPARE(str(shown), QStringLiteral("조회 완료 32개 중 상위 15개 | 주력/매매 6개"));
    }

    void syncButton_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("text");
        // The three computed colours joined by "|". The rows use three looks: amber while syncing,
        // green for exactly 'ok', pink for any other state, including 'OK' in capitals. An empty
        // or missing message falls back to the state's default text, and 'syncing' ignores its
        // message.
        QTest::addColumn<QString>("look");  // colour, background, border
        const QString amber = "rgb(251, 191, 36)|rgba(251, 191, 36, 0.08)|rgba(251, 191, 36, 0.15)";
        const QString green = "rgb(16, 185, 129)|rgba(16, 185, 129, 0.08)|rgba(16, 185, 129, 0.15)";
        const QString pink = "rgb(244, 114, 182)|rgba(244, 114, 182, 0.08)|rgba(244, 114, 182, 0.15)";
        QTest::newRow("syncing") << "'syncing'" << "동기화 중..." << amber;
        QTest::newRow("syncing ignores msg") << "'syncing','3건'" << "동기화 중..." << amber;
        QTest::newRow("ok without msg") << "'ok'" << "동기화 완료" << green;
        QTest::newRow("ok empty msg") << "'ok',''" << "동기화 완료" << green;
        QTest::newRow("ok latest") << "'ok','최신 상태'" << "최신 상태" << green;
        QTest::newRow("fail") << "'fail','연결 실패'" << "연결 실패" << pink;
        QTest::newRow("fail without msg") << "'fail'" << "연결 실패" << pink;
        QTest::newRow("other state") << "'error','서버 오류'" << "서버 오류" << pink;
        QTest::newRow("state is case-sensitive") << "'OK'" << "연결 실패" << pink;
        QTest::newRow("markup msg") << "'ok','<b>3</b>건'" << "<b>3</b>건" << green;
    }
    void syncButton() {
        QFETCH(QString, args);
        QFETCH(QString, text);
        QFETCH(QString, look);
        // The rows run on the same button one after another, so each call has to replace the text
        // and all three colours left by the row before. Having no child elements shows that a
        // message with tags was stored as text.
        js(QStringLiteral("updateSyncBtn(%1)").arg(args));
        QCOMPARE(str(QStringLiteral("fSync.textContent")), text);
        QCOMPARE(js(QStringLiteral("fSync.children.length")).toInt(), 0);
        QCOMPARE(str(QStringLiteral("(function(){var s=getComputedStyle(fSync);"
                                    "return [s.color,s.backgroundColor,s.borderTopColor].join('|');})()")),
                 look);
    }

    void syncTagCallsBridge() {
        js(QStringLiteral("fSync.click()"));
        // Calls over the web channel are asynchronous. Reading the recorded calls without the
        // flush could find the list still empty although the click worked.
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, QStringList{"onManualSync()"});
    }

    void playButton_data() {
        QTest::addColumn<QString>("startClass");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("label");
        QTest::newRow("on") << "rt-live" << "true" << "rt-live on" << "실시간 분석 ON";
        QTest::newRow("off") << "rt-live on" << "false" << "rt-live" << "실시간 분석 OFF";
        QTest::newRow("on again") << "rt-live on" << "true" << "rt-live on" << "실시간 분석 ON";
        QTest::newRow("extra classes dropped") << "rt-live on pulse" << "false" << "rt-live" << "실시간 분석 OFF";
    }
    void playButton() {
        QFETCH(QString, startClass);
        QFETCH(QString, arg);
        QFETCH(QString, cls);
        QFETCH(QString, label);
        // The live tab's own button.
        js(QStringLiteral("btnLive.className='%1'").arg(startClass));
        js(QStringLiteral("updatePlayBtn(%1)").arg(arg));
        QCOMPARE(str(QStringLiteral("btnLive.className")), cls);
        QCOMPARE(str(QStringLiteral("liveText.textContent")), label);
        // The lit look is drawn.
        QCOMPARE(str(QStringLiteral("getComputedStyle(btnLive).color")),
                 cls == QLatin1String("rt-live on") ? QStringLiteral("rgb(167, 139, 250)")
                                                    : QStringLiteral("rgb(148, 163, 184)"));
    }

    // --- cell formatters ---

    void formatAmount_data() {
        // Number 0, empty text, null and undefined give an empty cell, while the text '0' is kept
        // and gives "0". Numbers are grouped by thousands and rounded to at most three decimals:
        // 1234.5678 becomes 1,234.568. Text that is no number gives "NaN", so markup passed in
        // does not reach the cell.
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("out");
        QTest::newRow("number 0") << "0" << "";
        QTest::newRow("empty text") << "''" << "";
        QTest::newRow("null") << "null" << "";
        QTest::newRow("missing") << "undefined" << "";
        QTest::newRow("text 0") << "'0'" << "0";
        QTest::newRow("seven digits") << "1234567" << "1,234,567";
        QTest::newRow("seven digit text") << "'1234567'" << "1,234,567";
        QTest::newRow("small") << "999" << "999";
        QTest::newRow("negative") << "-1500" << "-1,500";
        QTest::newRow("three decimals at most") << "1234.5678" << "1,234.568";
        QTest::newRow("decimal text") << "'52000.5'" << "52,000.5";
        QTest::newRow("not a number") << "'abc'" << "NaN";
        QTest::newRow("markup") << "'<b>1</b>'" << "NaN";
    }
    void formatAmount() {
        QFETCH(QString, arg);
        QFETCH(QString, out);
        QCOMPARE(str(QStringLiteral("F(%1)").arg(arg)), out);
    }

    void formatBadges_data() {
        // The SC rows sit around the limits: 6 is high, 5.5 and 5 are medium, 4.9 and text that is
        // no number are low. Names are compared exactly, so "주력 영역 " with a trailing blank gets
        // the watch class yet keeps its text. For WL, whatever is not "승", "-" or empty counts as
        // a loss.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("cls");  // empty: the empty text; "dash": the dash cell
        QTest::addColumn<QString>("text");
        QTest::newRow("SC 6") << "SC(6)" << "sc sc-h" << "6";
        QTest::newRow("SC text 6") << "SC('6')" << "sc sc-h" << "6";
        QTest::newRow("SC 5.5") << "SC(5.5)" << "sc sc-m" << "5.5";
        QTest::newRow("SC 5") << "SC(5)" << "sc sc-m" << "5";
        QTest::newRow("SC 4.9") << "SC(4.9)" << "sc sc-l" << "4.9";
        QTest::newRow("SC 0") << "SC(0)" << "sc sc-l" << "0";
        QTest::newRow("SC text") << "SC('x')" << "sc sc-l" << "x";
        QTest::newRow("ZN main") << "ZN('주력 영역')" << "zn zn-m" << "주력 영역";
        QTest::newRow("ZN trade") << "ZN('매매 영역')" << "zn zn-t" << "매매 영역";
        QTest::newRow("ZN watch") << "ZN('관찰 영역')" << "zn zn-w" << "관찰 영역";
        QTest::newRow("ZN near miss") << "ZN('주력 영역 ')" << "zn zn-w" << "주력 영역 ";
        QTest::newRow("ZN empty") << "ZN('')" << "" << "";
        QTest::newRow("ZN missing") << "ZN()" << "" << "";
        QTest::newRow("SZ large") << "SZ('대형')" << "sz sz-b" << "대형";
        QTest::newRow("SZ small") << "SZ('중소형')" << "sz sz-s" << "중소형";
        QTest::newRow("SZ empty") << "SZ('')" << "" << "";
        QTest::newRow("WL win") << "WL('승')" << "wl wl-w" << "승";
        QTest::newRow("WL loss") << "WL('패')" << "wl wl-l" << "패";
        QTest::newRow("WL other") << "WL('무')" << "wl wl-l" << "무";
        QTest::newRow("WL dash") << "WL('-')" << "dash" << "-";
        QTest::newRow("WL empty") << "WL('')" << "dash" << "-";
        QTest::newRow("WL null") << "WL(null)" << "dash" << "-";
    }
    void formatBadges() {
        QFETCH(QString, call);
        QFETCH(QString, cls);
        QFETCH(QString, text);
        const QVariantMap r = rendered(call);
        // An empty class stands for "no markup at all", so the HTML must be empty and there is no
        // element left to look at.
        if (cls.isEmpty()) {
            QCOMPARE(r["html"].toString(), QString());
            return;
        }
        QCOMPARE(r["elements"].toInt(), 1);
        QCOMPARE(r["tag"].toString(), QStringLiteral("SPAN"));
        QCOMPARE(r["text"].toString(), text);
        // The dash cell is a span without a class, coloured by its inline style. Its class must be
        // empty, or it would pick up the look of a real badge.
        if (cls == QLatin1String("dash")) {
            QCOMPARE(r["cls"].toString(), QString());
            QCOMPARE(r["color"].toString(), QStringLiteral("var(--t5)"));
        } else {
            QCOMPARE(r["cls"].toString(), cls);
        }
    }

    void formatReturn_data() {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("text");   // "-": the dash cell
        QTest::addColumn<QString>("color");
        // The expected background strength. For gains it is 0.06 plus a hundredth of the
        // percentage, with the growth ending at 10: 5 % gives 0.06 + 0.05 = 0.11, 10 % gives 0.16,
        // and 25.5 % stays at 0.16. Losses have a fixed 0.08. Text '0' counts as a gain of +0.00%,
        // whereas the number 0 gives the dash. Text is read up to the end of its leading number,
        // so '4<img ...' becomes +4.00% and the rest is dropped.
        QTest::addColumn<double>("alpha");
        const QString grn = "var(--grn)", red = "var(--red)";
        QTest::newRow("number 0") << "0" << "-" << "" << 0.0;
        QTest::newRow("empty") << "''" << "-" << "" << 0.0;
        QTest::newRow("null") << "null" << "-" << "" << 0.0;
        QTest::newRow("dash") << "'-'" << "-" << "" << 0.0;
        QTest::newRow("no leading number") << "'abc'" << "-" << "" << 0.0;
        QTest::newRow("percent first") << "'%5'" << "-" << "" << 0.0;
        QTest::newRow("text 0") << "'0'" << "+0.00%" << grn << 0.06;
        QTest::newRow("positive") << "3.456" << "+3.46%" << grn << 0.06 + 0.03456;
        QTest::newRow("signed text with percent") << "'+5%'" << "+5.00%" << grn << 0.11;
        QTest::newRow("at 10") << "10" << "+10.00%" << grn << 0.16;
        QTest::newRow("above 10 stops growing") << "'25.5%'" << "+25.50%" << grn << 0.16;
        QTest::newRow("negative") << "-1.5" << "-1.50%" << red << 0.08;
        QTest::newRow("negative text") << "'-3.2%'" << "-3.20%" << red << 0.08;
        QTest::newRow("markup after number") << "'4<img src=x onerror=alert(1)>'" << "+4.00%" << grn << 0.1;
    }
    void formatReturn() {
        QFETCH(QString, arg);
        QFETCH(QString, text);
        QFETCH(QString, color);
        QFETCH(double, alpha);
        const QVariantMap r = rendered(QStringLiteral("RT(%1)").arg(arg));
        QCOMPARE(r["elements"].toInt(), 1);
        QCOMPARE(r["text"].toString(), text);
        if (text == QLatin1String("-")) {
            QCOMPARE(r["color"].toString(), QStringLiteral("var(--t5)"));
            return;
        }
        QCOMPARE(r["cls"].toString(), QStringLiteral("rt"));
        QCOMPARE(r["color"].toString(), color);
        // The background comes back in the browser's own notation, with blanks after the commas,
        // so it is taken apart instead of being compared as one string. The alpha gets a tolerance
        // of 0.005 because a browser may round it when it is stored; 0.06 + 0.03456 need not come
        // back digit for digit.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^rgba\\((\\d+), (\\d+), (\\d+), ([0-9.]+)\\)$")).match(r["bg"].toString());
        QVERIFY2(m.hasMatch(), qPrintable(r["bg"].toString()));
        const QString rgb = m.captured(1) + ',' + m.captured(2) + ',' + m.captured(3);
        QCOMPARE(rgb, color == QLatin1String("var(--grn)") ? QStringLiteral("16,185,129") : QStringLiteral("244,114,182"));
        QVERIFY2(qAbs(m.captured(4).toDouble() - alpha) < 0.005, qPrintable(m.captured(4)));
    }

    // Server text handed to any formatter is shown as text or not at all.
    void formattersNeverMakeMarkup_data() {
        QTest::addColumn<QString>("fn");
        QTest::addColumn<QString>("input");
        // Six formatters times five texts give 30 rows, each named by its function and input.
        for (const char* f : {"F", "SC", "ZN", "SZ", "RT", "WL"})
            for (const char* x : kHostile) QTest::newRow(qPrintable(QString(f) + ": " + x)) << f << QString::fromUtf8(x);
    }
    void formattersNeverMakeMarkup() {
        QFETCH(QString, fn);
        QFETCH(QString, input);
        // The list of alerts is shared by the tests on this page, so it is emptied first; an entry
        // found at the end then belongs to this row.
        h->page()->alerts.clear();
        const QVariantMap r = rendered(QStringLiteral("%1(%2)").arg(fn, js_str(input)));
        // One element is allowed, the formatter's own span. Since nested elements are counted as
        // well, a single tag that came to life inside the span would make two.
        QVERIFY(r["elements"].toInt() <= 1);
        if (r["elements"].toInt() == 1) QCOMPARE(r["tag"].toString(), QStringLiteral("SPAN"));
        const QString text = r["text"].toString();
        // These four show their input, so it must return character for character. The "&lt;b&gt;"
        // text checks that the ampersand is escaped too, as it would otherwise be shown as "<b>".
        // The other two turn their input into a number first, so their output may differ but must
        // hold neither "<" nor "&".
        if (fn == "SC" || fn == "ZN" || fn == "SZ" || fn == "WL") QCOMPARE(text, input);
        else QVERIFY2(!text.contains('<') && !text.contains('&'), qPrintable(text));
        // An image's onerror handler runs some time after the markup is inserted. Without the
        // pause an alert could come after the check.
        h->pause(50);
        QCOMPARE(h->page()->alerts, QStringList());
    }

    // The footer shows every text it is given as text.
    void footerNeverMakesMarkup_data() {
        QTest::addColumn<QString>("input");
        for (const char* x : kHostile) QTest::newRow(x) << QString::fromUtf8(x);
    }
    void footerNeverMakesMarkup() {
        QFETCH(QString, input);
        const QString lit = js_str(input);
        // QString::arg replaces each "%1" at once, so all four calls get the same text. None of
        // the hostile texts ends with a closing bracket, so the status is not split and appears
        // whole in fStat, which is what the loop below expects.
        js(QStringLiteral("updateClock(%1);updateVersion(%1);updateSyncBtn('fail',%1);updateStatus(%1);").arg(lit));
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('.foot img, .foot script, .foot b, .foot i').length")).toInt(), 0);
        for (const char* id : {"fTime", "fVer", "fSync", "fStat"})
            QCOMPARE(str(QStringLiteral("document.getElementById('%1').textContent").arg(id)), input);
        // With a tag and brackets around it the same text takes the other path, into the detail.
        // There must be no bold parts, because the text has no counts in the live list form.
        js(QStringLiteral("updateStatus('태그 ('+%1+')')").arg(lit));
        QCOMPARE(str(QStringLiteral("fStatSub.textContent")), QStringLiteral("(") + input + ")");
        QCOMPARE(js(QStringLiteral("fStatSub.children.length")).toInt(), 0);
        h->pause(50);
        QCOMPARE(h->page()->alerts, QStringList());
    }

    // --- row folding ---

    void foldTable_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("limit");
        // The button names the hidden rows, rows minus limit: 8 rows with a limit of 5 leave 3, 6
        // rows leave 1. A table of exactly the limit is not folded.
        QTest::addColumn<QString>("foldedText");  // empty: no button shown
        QTest::newRow("exactly the limit") << 5 << 5 << "";
        QTest::newRow("fewer") << 2 << 5 << "";
        QTest::newRow("empty") << 0 << 5 << "";
        QTest::newRow("three more") << 8 << 5 << "▼ 나머지 3개 더보기";
        QTest::newRow("one more") << 6 << 5 << "▼ 나머지 1개 더보기";
    }
    void foldTable() {
        QFETCH(int, rows);
        QFETCH(int, limit);
        QFETCH(QString, foldedText);
        QString body;
        for (int i = 0; i < rows; ++i) body += QStringLiteral("<tr><td>%1</td></tr>").arg(i);
        fixture(QStringLiteral("<div class=\"tw\"><table><tbody id=\"fB\">%1</tbody></table></div>").arg(body));
        const QString call = QStringLiteral("foldTable('fB','fFold',%1)").arg(limit);
        const QString visible = QStringLiteral(
            "Array.from(fB.rows).filter(function(r){return getComputedStyle(r).display!=='none';}).length");
        // Gives an empty string both when the button does not exist and when it is hidden, so a
        // row that never needed a button and one whose button was put away are checked alike.
        const QString shown = QStringLiteral(
            "(function(){var b=document.getElementById('fFold');return b&&getComputedStyle(b).display!=='none'?b.textContent:'';})()");
        js(call);
        QCOMPARE(str(shown), foldedText);
        if (foldedText.isEmpty()) {
            QCOMPARE(js(visible).toInt(), rows);
            return;
        }
        // The button is found by the id passed to foldTable and sits inside the "tw" wrapper. Each
        // click switches between all rows with "접기" and the first rows with the remaining count,
        // so two clicks must lead back to the same state.
        QCOMPARE(js(visible).toInt(), limit);
        QCOMPARE(str(QStringLiteral("fFold.className")), QStringLiteral("fold-btn"));
        QCOMPARE(str(QStringLiteral("fFold.parentElement.className")), QStringLiteral("tw"));
        js(QStringLiteral("fFold.click()"));
        QCOMPARE(str(shown), QStringLiteral("접기"));
        QCOMPARE(js(visible).toInt(), rows);
        js(QStringLiteral("fFold.click()"));
        QCOMPARE(str(shown), foldedText);
        QCOMPARE(js(visible).toInt(), limit);
        // A redraw folds again and keeps one button.
        js(QStringLiteral("fFold.click()"));
        js(call);
        QCOMPARE(str(shown), foldedText);
        QCOMPARE(js(visible).toInt(), limit);
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('#fFold').length")).toInt(), 1);
        // Shrunk to the limit: the button goes away.
        js(QStringLiteral("while(fB.rows.length>%1)fB.deleteRow(-1);").arg(limit) + call);
        QCOMPARE(str(shown), QString());
    }

    void foldTableWithoutWrapperOnlyHides() {
        fixture(QStringLiteral("<table><tbody id=\"fB\"><tr><td>1</td></tr><tr><td>2</td></tr><tr><td>3</td></tr></tbody></table>"));
        // There is no "tw" wrapper here, hence no place for a button. The rows past the limit are
        // still hidden: with three rows and a limit of 1, the first keeps an empty display value
        // and the other two get "none".
        js(QStringLiteral("foldTable('fB','fFold',1)"));
        QCOMPARE(js(QStringLiteral("!!document.getElementById('fFold')")).toBool(), false);
        QCOMPARE(str(QStringLiteral("Array.from(fB.rows).map(function(r){return r.style.display;}).join()")),
                 QStringLiteral(",none,none"));
    }

    // --- highlighted rows ---

    void majorOverlay() {
        // The rows cover the cases of choosing a highlight. A and B have one kind each, C has
        // none, the fourth has a kind but an empty name, and D has two kinds of which rt-major
        // must win. B's name holds a double quote, a single quote and "|", which is also the
        // separator in the overlay key, so its key reads B"'||rt-rt-trade. The wrapper's top
        // margin moves the table away from the start of the fixture.
        fixture(QStringLiteral(
            "<div class=\"tw\" id=\"fW\" style=\"margin-top:40px\"><table><thead><tr><th>종목</th></tr></thead><tbody id=\"fB\">"
            "<tr data-nm=\"A\" class=\"rt-rt-major\"><td class=\"nm\"><span class=\"major-star\">★</span>A</td></tr>"
            "<tr data-nm=\"B&quot;'|\" class=\"rt-rt-trade\"><td class=\"nm\">B</td></tr>"
            "<tr data-nm=\"C\"><td class=\"nm\">C</td></tr>"
            "<tr data-nm=\"\" class=\"rt-major\"><td class=\"nm\">no key</td></tr>"
            "<tr data-nm=\"D\" class=\"rt-rt-trade rt-major\"><td class=\"nm\">D</td></tr>"
            "</tbody></table></div>"));
        // One line per overlay: key, part, classes and the class of its first child. The list is
        // sorted, so the order in which overlays were added does not matter.
        const QString describe = QStringLiteral(
            "Array.from(fW.querySelectorAll('.rt-ov')).map(function(o){return [o.getAttribute('data-ovkey'),"
            "o.getAttribute('data-ovtype'),o.className,o.firstElementChild?o.firstElementChild.className:''].join(' / ');}).sort()");
        // Applied twice in a row, with the first overlay remembered in between. The expected list
        // has a single border and scan pair for each highlighted row, and the remembered element
        // must still be in the wrapper.
        js(QStringLiteral("applyMajorOverlay('fB');window._ov1=fW.querySelector('.rt-ov');applyMajorOverlay('fB');"));
        QStringList want{
            "A|rt-rt-major / border / rt-ov rt-rt-major-border / ",
            "A|rt-rt-major / scan / rt-ov rt-rt-major-scan-wrap / rt-rt-major-scan",
            "B\"'||rt-rt-trade / border / rt-ov rt-rt-trade-border / ",
            "B\"'||rt-rt-trade / scan / rt-ov rt-rt-trade-scan-wrap / rt-rt-trade-scan",
            "D|rt-major / border / rt-ov rt-major-border / ",
            "D|rt-major / scan / rt-ov rt-major-scan-wrap / rt-major-scan",
        };
        QCOMPARE(js(describe).toStringList(), want);
        // Reused, not rebuilt.
        QVERIFY(js(QStringLiteral("fW.contains(window._ov1)")).toBool());

        // Each overlay covers its row exactly, over the table's width, ignoring the pointer.
        const QVariantList fits = js(QStringLiteral(
            "Array.from(fW.querySelectorAll('.rt-ov')).map(function(o){var key=o.getAttribute('data-ovkey');"
            "var row=Array.from(fB.rows).find(function(r){return key.indexOf(r.getAttribute('data-nm')+'|')===0&&r.getAttribute('data-nm');});"
            "var a=o.getBoundingClientRect(),b=row.getBoundingClientRect(),t=fW.querySelector('table').getBoundingClientRect();"
            "var s=getComputedStyle(o);"
            "return Math.abs(a.top-b.top)<0.5&&Math.abs(a.height-b.height)<0.5&&Math.abs(a.left-t.left)<0.5"
            "&&Math.abs(a.width-t.width)<0.5&&s.position==='absolute'&&s.pointerEvents==='none'"
            "&&s.zIndex===(o.getAttribute('data-ovtype')==='border'?'10':'11');})")).toList();
        QCOMPARE(fits.size(), 6);
        for (const QVariant& f : fits) QVERIFY(f.toBool());
        QCOMPARE(str(QStringLiteral("getComputedStyle(fW.querySelector('[data-ovtype=scan]')).overflow")),
                 QStringLiteral("hidden"));

        // A changed kind loses its old overlays; a removed row loses its own.
        js(QStringLiteral("fB.rows[0].className='rt-rt-trade';fB.deleteRow(1);applyMajorOverlay('fB');"));
        want = QStringList{
            "A|rt-rt-trade / border / rt-ov rt-rt-trade-border / ",
            "A|rt-rt-trade / scan / rt-ov rt-rt-trade-scan-wrap / rt-rt-trade-scan",
            "D|rt-major / border / rt-ov rt-major-border / ",
            "D|rt-major / scan / rt-ov rt-major-scan-wrap / rt-major-scan",
        };
        QCOMPARE(js(describe).toStringList(), want);

        // Two rows of one name and kind share one pair.
        js(QStringLiteral("fB.rows[1].setAttribute('data-nm','A');fB.rows[1].className='rt-rt-trade';applyMajorOverlay('fB');"));
        QCOMPARE(js(QStringLiteral("fW.querySelectorAll('.rt-ov[data-ovkey=\"A|rt-rt-trade\"]').length")).toInt(), 2);
        QCOMPARE(js(QStringLiteral("fW.querySelectorAll('.rt-ov').length")).toInt(), 4);

        // The deferred form places them at once; a missing body or wrapper is ignored.
        js(QStringLiteral("fW.querySelectorAll('.rt-ov').forEach(function(o){o.remove();});applyMajorOverlayDeferred('fB');"
                          "applyMajorOverlay('nope');"));
        QCOMPARE(js(QStringLiteral("fW.querySelectorAll('.rt-ov').length")).toInt(), 4);
        fixture(QStringLiteral("<table><tbody id=\"fB\"><tr data-nm=\"A\" class=\"rt-major\"><td>A</td></tr></tbody></table>"));
        js(QStringLiteral("applyMajorOverlay('fB')"));
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('.rt-ov').length")).toInt(), 0);
    }

    // The band enters at the row's left edge and leaves past its right one in
    // 5 s; a new row width restarts it at the same point, an unchanged one leaves it.
    // A table wider than its wrapper scrolls sideways inside it, and the
    // overlays placed while it is scrolled still lie on their rows.
    void wideTableScrollsWithItsOverlays() {
        fixture(QStringLiteral(
            "<div class=\"tw\" id=\"fW\" style=\"width:400px\"><table style=\"width:900px\"><tbody id=\"fB\">"
            "<tr data-nm=\"A\" class=\"rt-rt-major\"><td class=\"nm\">A</td><td>긴 칸</td></tr></tbody></table></div>"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(fW).overflowX")), QStringLiteral("auto"));
        QCOMPARE(js(QStringLiteral("fW.scrollWidth>fW.clientWidth")).toBool(), true);
        // The wrapper is 400 px and the table 900 px wide. The scroll comes before the overlays
        // are placed, so the table's left edge is 300 px left of the wrapper's. An overlay aligned
        // to the wrapper's visible edge would be off by those 300 px.
        js(QStringLiteral("fW.scrollLeft=300;applyMajorOverlay('fB');"));
        QCOMPARE(js(QStringLiteral("fW.scrollLeft")).toInt(), 300);
        QCOMPARE(js(QStringLiteral(
                     "[].map.call(fW.querySelectorAll('.rt-ov'),function(o){var a=o.getBoundingClientRect(),"
                     "t=fW.querySelector('table').getBoundingClientRect();"
                     "return Math.abs(a.left-t.left)<0.5&&Math.abs(a.width-t.width)<0.5;})"))
                     .toList(),
                 (QVariantList{true, true}));
        // The overlays are not placed again here. They must move along with the table when it
        // scrolls back, which works only if they are part of the scrolled content.
        js(QStringLiteral("fW.scrollLeft=0;"));
        QCOMPARE(js(QStringLiteral("Math.abs(fW.querySelector('.rt-ov').getBoundingClientRect().left-"
                                   "fW.querySelector('table').getBoundingClientRect().left)<0.5")).toBool(), true);
    }

    void bandSweepsAcrossTheRow() {
        fixture(QStringLiteral(
            "<div class=\"tw\" id=\"fW\"><table style=\"width:400px\"><tbody id=\"fB\">"
            "<tr data-nm=\"A\" class=\"rt-rt-major\"><td>A</td></tr></tbody></table></div>"));
        js(QStringLiteral("applyMajorOverlay('fB');window._band=fW.querySelector('[data-ovtype=scan] > div');"
                          "window._sw=window._band.getAnimations();"));
        QCOMPARE(js(QStringLiteral("window._sw.length")).toInt(), 1);
        // Pauses the band's animation, moves it to the given time and measures the band's left
        // edge from the table's. Seeking makes the positions exact without waiting for the sweep.
        // The animation stays paused afterwards.
        const QString at = QStringLiteral(
            "(function(ms){var a=window._band.getAnimations()[0];a.pause();a.currentTime=ms;"
            "return Math.round(window._band.getBoundingClientRect().left-fW.querySelector('table').getBoundingClientRect().left);})(%1)");
        // The band starts 80 px left of the table and travels 400 + 80 px in 5000 ms at even
        // speed. Halfway it is at 480 / 2 - 80 = 160. The end is read at 4999 because the
        // animation repeats and 5000 would already be the start of the next round; 480 * 4999 /
        // 5000 - 80 is 399.9, which rounds to 400.
        QCOMPARE(js(at.arg(0)).toInt(), -80);
        QCOMPARE(js(at.arg(2500)).toInt(), (400 + 80) / 2 - 80);
        QCOMPARE(js(at.arg(4999)).toInt(), 400);
        QVERIFY(js(QStringLiteral("window._band.getAnimations()[0].effect.getComputedTiming().iterations===Infinity")).toBool());

        // Placing the overlays again at the same width must leave the very same animation object
        // running its course. A restart on each redraw would make the band jump back whenever a
        // frame arrives.
        js(QStringLiteral("window._band.getAnimations()[0].currentTime=1200;applyMajorOverlay('fB');"));
        QCOMPARE(js(QStringLiteral("window._band.getAnimations()[0]===window._sw[0]")).toBool(), true);
        // At 600 px the path is longer, so the animation has to be replaced. Exactly one must
        // remain, at the 1200 ms the old one stood at, and its end must now be 600.
        js(QStringLiteral("fW.querySelector('table').style.width='600px';applyMajorOverlay('fB');"));
        QCOMPARE(js(QStringLiteral("window._band.getAnimations().length")).toInt(), 1);
        QCOMPARE(js(QStringLiteral("Math.round(window._band.getAnimations()[0].currentTime)")).toInt(), 1200);
        QCOMPARE(js(at.arg(4999)).toInt(), 600);
    }

    // Every endless animation of the page, the live rows', the lit "Z뉴스"
    // badge's and the first theme card's included, changes only transform or
    // opacity, and moves in pixels: those run beside the page's rendering,
    // anything else would lay out or paint it on every frame.
    void runningAnimationsMoveOrFadeOnly() {
        fixture(QStringLiteral(
            "<div class=\"tw\" id=\"fW\"><table><tbody id=\"fB\">"
            "<tr data-nm=\"A\" class=\"rt-rt-major\"><td class=\"nm\"><span class=\"major-star\">★</span>A</td></tr>"
            "<tr data-nm=\"B\" class=\"rt-rt-trade\"><td class=\"nm\">B</td></tr></tbody></table></div>"
            "<div class=\"thm-card thm-top1\">T</div>"));
        js(QStringLiteral("applyMajorOverlay('fB');cbBriefing.classList.add('briefing-new')"));
        for (const bool light : {false, true}) {
            js(QStringLiteral("document.body.classList.toggle('light',%1)").arg(light ? "true" : "false"));
            // Goes through the keyframes of each animation the document reports, pseudo-elements
            // included. offset, computedOffset, easing and composite are fields that describe a
            // keyframe, not animated properties, so they are skipped. A transform holding "%" is
            // refused too, since it depends on the element's size. Offenders are listed by name
            // and target for the failure message.
            const QStringList bad = js(QStringLiteral(
                "(function(){var out=[];document.getAnimations().forEach(function(a){"
                "var who=(a.animationName||'script')+' on '+(a.effect.target?a.effect.target.className:'?');"
                "a.effect.getKeyframes().forEach(function(k){Object.keys(k).forEach(function(p){"
                "if(['offset','computedOffset','easing','composite'].indexOf(p)>=0)return;"
                "if(p!=='transform'&&p!=='opacity')out.push(who+': '+p);"
                "else if(p==='transform'&&String(k[p]).indexOf('%')>=0)out.push(who+': '+k[p]);});});});"
                "return out;})()")).toStringList();
            QVERIFY2(bad.isEmpty(), qPrintable(bad.join("; ")));
            // The ones on ::before and ::after are among those looked at.
            const QStringList names = js(QStringLiteral(
                "document.getAnimations().map(function(a){return a.animationName||'script';})")).toStringList();
            // An empty list of offenders would also come from a page without animations, so the
            // known ones must be present. "script" stands for animations without a CSS name, such
            // as the band's. The theme card's glow has another name in each look, which is why
            // both looks are tried.
            for (const char* n : {"tbGlow", "tbRing", "tbDrift", "tbSweep", "badgeShimmer", "starPulse", "ovGlow", "script",
                                  "briefingNewBlink", "briefingNewDim", light ? "thmGlowLight" : "thmGlow"})
                QVERIFY2(names.contains(QLatin1String(n)), n);
        }
        js(QStringLiteral("document.body.classList.remove('light');cbBriefing.classList.remove('briefing-new')"));
    }

    // --- theme ---

    void themeVariables_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dark");
        QTest::addColumn<QString>("light");
        const char* const vars[][3] = {
            {"--bg", "#0a0b0f", "#fafbfc"}, {"--bg2", "#0e1018", "#f3f4f6"},
            {"--bg3", "rgba(255,255,255,0.025)", "rgba(0,0,0,0.02)"},
            {"--bg4", "rgba(255,255,255,0.015)", "rgba(0,0,0,0.01)"},
            {"--bdr", "rgba(255,255,255,0.06)", "rgba(0,0,0,0.08)"},
            {"--hov", "rgba(124,58,237,0.05)", "rgba(59,130,246,0.04)"},
            {"--t1", "#f1f5f9", "#1a1a2e"}, {"--t2", "#cbd5e1", "#374151"}, {"--t3", "#b0bec5", "#4b5563"},
            // The light look's text shades read at 4.5:1 on its surfaces (--t5 at 3:1).
            {"--t4", "#94a3b8", "#5b6573"}, {"--t5", "#64748b", "#747d8c"}, {"--acc", "#7c3aed", "#2563eb"},
            {"--accL", "#a78bfa", "#2563eb"}, {"--grn", "#10b981", "#046c4e"}, {"--red", "#f472b6", "#b91c1c"},
            {"--yel", "#fbbf24", "#b45309"}, {"--cyn", "#06b6d4", "#1d4ed8"}, {"--pnk", "#f472b6", "#c2410c"},
            {"--save-bg", "rgba(124,58,237,0.15)", "#2563eb"}, {"--save-bdr", "rgba(124,58,237,0.25)", "#2563eb"},
            {"--save-c", "#a78bfa", "#fff"},
        };
        for (const auto& v : vars) QTest::newRow(v[0]) << v[0] << v[1] << v[2];
    }
    void themeVariables() {
        QFETCH(QString, name);
        QFETCH(QString, dark);
        QFETCH(QString, light);
        // A custom property comes back as written in the style sheet, not as a computed colour.
        // The expected values must therefore match the notation too: "rgba(0,0,0,0.02)" without
        // blanks, and "#fff" is not the same as "#ffffff". The dark look is read last, so the page
        // is left in it.
        const QString read = QStringLiteral("getComputedStyle(document.body).getPropertyValue('%1').trim()").arg(name);
        js(QStringLiteral("setTheme(false,true)"));
        QCOMPARE(str(read), light);
        js(QStringLiteral("setTheme(true,true)"));
        QCOMPARE(str(read), dark);
    }

    void setThemeSwitchesLook() {
        js(QStringLiteral("setTheme(false,true)"));
        QCOMPARE(str(QStringLiteral("document.body.getAttribute('class')")), QStringLiteral("light"));
        QCOMPARE(str(QStringLiteral("tbFlipInner.style.transform")), QStringLiteral("rotateY(180deg)"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.body).backgroundColor")), QStringLiteral("rgb(250, 251, 252)"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.querySelector('#tabBar .tab.a')).color")),
                 QStringLiteral("rgb(26, 26, 46)"));
        // Component rules of the light look.
        QCOMPARE(str(QStringLiteral("getComputedStyle(btnSettings).backgroundColor")), QStringLiteral("rgb(255, 255, 255)"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(fTime).color")), QStringLiteral("rgb(30, 41, 59)"));
        // Reading the class name afterwards would reveal a second "light" appended to the first.
        js(QStringLiteral("setTheme(false,true)"));  // the same look again changes nothing
        QCOMPARE(str(QStringLiteral("document.body.className")), QStringLiteral("light"));
        js(QStringLiteral("setTheme(true,true)"));
        // Passes both for a removed class attribute and for an empty one, because a null and an
        // empty QString compare equal.
        QCOMPARE(str(QStringLiteral("document.body.getAttribute('class')")), QString());
        QCOMPARE(str(QStringLiteral("tbFlipInner.style.transform")), QStringLiteral("rotateY(0deg)"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.body).backgroundColor")), QStringLiteral("rgb(10, 11, 15)"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(btnSettings).color")), QStringLiteral("rgb(176, 190, 197)"));
    }

    void setThemeRerunsRenderers_data() {
        QTest::addColumn<bool>("withData");
        QTest::newRow("with kept data") << true;
        QTest::newRow("without") << false;
    }
    void setThemeRerunsRenderers() {
        QFETCH(bool, withData);
        fixture(QString());
        // The card strips and the statistics detail view: the tabs' own where
        // their panels have them, else stand-ins.
        js(QStringLiteral("['pfC','myC','stDetail'].forEach(function(id){var e=document.getElementById(id);"
                          "if(!e){e=document.createElement('div');e.id=id;fx.appendChild(e);}"
                          "if(id!=='stDetail')e.setAttribute('data-built','1');else e.style.display='block';})"));
        // The renderers are replaced by recorders that note their name and argument, so the order
        // of the calls and the data passed on can be read from one list. With kept data each of
        // them is expected to get exactly what was kept; without it, and with an empty _pfRows,
        // nothing may be called.
        js(QStringLiteral(
            "window._rr=[];"
            "window.updateStats=function(d){_rr.push('stats:'+d);};"
            "window.updateProfit=function(d){_rr.push('profit:'+d);};"
            "window.renderMyTab=function(){_rr.push('my');};"
            "window.stShowDetail=function(k){_rr.push('detail:'+k);};"
            "window.renderZTab=function(){_rr.push('z');};") +
           (withData ? QStringLiteral("window._lastStatsData='S';window._lastPfData='P';window._pfRows=[{}];"
                                      "window._stDetailKey='K';")
                     : QStringLiteral("window._pfRows=[];")));
        js(QStringLiteral("setTheme(false,true)"));
        QCOMPARE(str(QStringLiteral("[pfC.hasAttribute('data-built'),myC.hasAttribute('data-built')].join()")),
                 QStringLiteral("false,false"));
        QCOMPARE(str(QStringLiteral("_rr.join()")),
                 withData ? QStringLiteral("stats:S,profit:P,my,detail:K") : QString());
        // The detail view is reopened only while it shows; Z only while its panel is active.
        js(QStringLiteral("_rr=[];document.getElementById('stDetail').style.display='none';"
                          "document.querySelector('[data-t=\"Z분석\"]').click();_rr=[];setTheme(true,true);"));
        QCOMPARE(str(QStringLiteral("_rr.join()")),
                 withData ? QStringLiteral("stats:S,profit:P,my,z") : QStringLiteral("z"));
        js(QStringLiteral(
            "['updateStats','updateProfit','renderMyTab','stShowDetail','renderZTab','_lastStatsData','_lastPfData',"
            "'_pfRows','_stDetailKey','_rr'].forEach(function(n){delete window[n];});"
            "document.querySelector('[data-t=\"실시간\"]').click();"));
    }

    // --- theme-tab lock ---

    void themeLock_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("title");
        QTest::newRow("dark") << true << "rgb(7, 8, 14)" << "rgb(237, 242, 247)";
        QTest::newRow("light") << false << "rgba(255, 255, 255, 0.92)" << "rgb(15, 23, 42)";
    }
    void themeLock() {
        QFETCH(bool, dark);
        QFETCH(QString, cover);
        QFETCH(QString, title);
        const QString look = QStringLiteral(
            "(function(){var o=document.getElementById('theme-lock-overlay');"
            "return [getComputedStyle(o).backgroundColor,getComputedStyle(o.querySelector('.tl-title')).color].join('|');})()");
        // Another tab is opened first so that closing the lock has a visible effect: it must lead
        // to the live tab. Calling showThemeLock twice must leave a single overlay.
        js(QStringLiteral("setTheme(%1,true);document.querySelector('[data-t=\"통계\"]').click();").arg(dark ? "true" : "false"));
        js(QStringLiteral("showThemeLock();showThemeLock();"));
        QCOMPARE(js(QStringLiteral("document.querySelectorAll('#theme-lock-overlay').length")).toInt(), 1);
        QCOMPARE(str(QStringLiteral("Array.from(document.querySelectorAll('#theme-lock-overlay .tl-card > *'))"
                                    ".map(function(e){return e.textContent;}).join('|')")),
                 QStringLiteral("COMING SOON|테마포착|현재 점검 중입니다|확인"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.getElementById('theme-lock-overlay')).zIndex")),
                 QStringLiteral("9999"));
        QCOMPARE(str(look), cover + '|' + title);
        // Switching the theme while it shows leaves it as it opened.
        js(QStringLiteral("setTheme(%1,true)").arg(dark ? "false" : "true"));
        QCOMPARE(str(look), cover + '|' + title);

        // The click on the statistics tab above was reported to the bridge. It is flushed out and
        // dropped here, so that the one call expected below is the return to the live tab.
        h->flushBridge();
        h->bridge().clear();
        js(QStringLiteral("document.querySelector('#theme-lock-overlay .tl-btn').click()"));
        QCOMPARE(js(QStringLiteral("!!document.getElementById('theme-lock-overlay')")).toBool(), false);
        QCOMPARE(str(QStringLiteral("document.querySelector('.tab.a').getAttribute('data-t')+'|'+document.querySelector('.pnl.a').id")),
                 QStringLiteral("실시간|p-실시간"));
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, QStringList{"onTabChanged(실시간)"});
        js(QStringLiteral("closeThemeLock();setTheme(true,true);"));  // nothing to close: still fine
    }

    // --- tab bar and title bar ---

    void tabClicks_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("hooks");
        for (const auto& t : kTabs) {
            const QString name = QString::fromUtf8(t[0]);
            // The functions the page is expected to call, in order. "sel" comes first for each
            // tab; four tabs add a redraw or the placing of overlays for their table body. A click
            // on the badge must act like a click on the tab around it, which the last row checks.
            QString hooks = "sel";
            if (name == QStringLiteral("내 매매 집계")) hooks += ",my";
            if (name == QStringLiteral("실시간")) hooks += ",ov:rtB";
            if (name == QStringLiteral("Z분석")) hooks += ",z";
            if (name == QStringLiteral("당일강세")) hooks += ",ov:dsB";
            // The own-trades tab is drawn in the page and not reported.
            QTest::newRow(t[0]) << QStringLiteral("[data-t=\"%1\"]").arg(name) << name
                                << (name == QStringLiteral("내 매매 집계") ? QString()
                                                                          : QStringLiteral("onTabChanged(%1)").arg(name))
                                << hooks;
        }
        QTest::newRow("badge inside a tab") << "#badgeNew" << "Z분석" << "onTabChanged(Z분석)" << "sel,z";
    }
    void tabClicks() {
        QFETCH(QString, selector);
        QFETCH(QString, tab);
        QFETCH(QString, call);
        QFETCH(QString, hooks);
        // The page's functions are swapped for recorders, which works as long as the page looks
        // them up by name at the time of the click. The "||" keeps the real overlay function if a
        // failed row returned before putting it back; without it the next row would save a
        // recorder as the real one.
        js(QStringLiteral(
            "window._hk=[];window._realOv=window._realOv||applyMajorOverlayDeferred;"
            "window._realHooks={updateSelBar:window.updateSelBar,renderMyTab:window.renderMyTab,renderZTab:window.renderZTab};"
            "window.updateSelBar=function(){_hk.push('sel');};window.renderMyTab=function(){_hk.push('my');};"
            "window.renderZTab=function(){_hk.push('z');};"
            "window.applyMajorOverlayDeferred=function(id){_hk.push('ov:'+id);};"));
        js(QStringLiteral("document.querySelector(%1).click()").arg(js_str(selector)));
        // Lists the marked tab and the marked panel in document order, so the tab comes first. A
        // second tab or panel left active would add an entry and fail the comparison.
        QCOMPARE(str(QStringLiteral("Array.from(document.querySelectorAll('.tab.a, .pnl.a')).map(function(e){"
                                    "return e.getAttribute('data-t')||e.id;}).join('|')")),
                 tab + "|p-" + tab);
        QCOMPARE(str(QStringLiteral("_hk.join()")), hooks);
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, call.isEmpty() ? QStringList() : QStringList{call});
        // The page's own hooks come back (a declared function cannot be deleted).
        js(QStringLiteral("applyMajorOverlayDeferred=window._realOv;"
                          "Object.keys(_realHooks).forEach(function(n){window[n]=_realHooks[n];});"
                          "['_hk','_realOv','_realHooks'].forEach(function(n){delete window[n];});"
                          "document.querySelector('[data-t=\"실시간\"]').click();"));
    }

    // The panels share one scrolling container, yet every tab opens at its
    // own top the first time and where it was left afterwards, also through
    // the my-trades tab's own way in and out.
    void tabsOpenAtTheirOwnScroll() {
        // A fresh page, because the test needs tabs that were never opened and no earlier
        // scrolling. Each panel gets a 4000 px block, so that the shared container can scroll by
        // the amounts used here whichever panel shows.
        PageHarness p;
        QVERIFY2(p.load(pelamir::get_html_template()), qPrintable(p.error()));
        p.run(QStringLiteral("document.querySelectorAll('.pnl').forEach(function(e){"
                             "var d=document.createElement('div');d.style.height='4000px';e.appendChild(d);});"));
        const QString scrolled = QStringLiteral("document.querySelector('.cnt').scrollTop");
        auto open = [&](int i) {
            p.run(QStringLiteral("document.querySelector('[data-t=\"%1\"]').click()").arg(QString::fromUtf8(kTabs[i][0])));
        };
        // The container still stands where the previous tab was scrolled to, so reading 0 shows
        // that the position is reset per tab. The offsets 100, 150 and so on up to 500 are all
        // different, so a position restored from the wrong tab is noticed.
        for (int i = 0; i < 9; ++i) {
            open(i);
            QCOMPARE(p.run(scrolled).toInt(), 0);
            p.run(scrolled + QStringLiteral("=%1").arg(100 + 50 * i));
            QCOMPARE(p.run(scrolled).toInt(), 100 + 50 * i);
        }
        // Going back in reverse order makes sure the position belongs to the tab and not to the
        // order of visits. The first step clicks the tab that is already open, which must not move
        // it.
        for (int i = 8; i >= 0; --i) {
            open(i);
            QCOMPARE(p.run(scrolled).toInt(), 100 + 50 * i);
        }
        open(4);  // 수익률 집계
        // Tab 4 is left at 777 through goMyTab(), and tab 5 must open at the 350 it was left at,
        // 100 + 50 * 5. It is then moved to 55 and left through goBackToProfit(), after which both
        // new positions have to be remembered.
        p.run(scrolled + QStringLiteral("=777;goMyTab()"));
        QCOMPARE(p.run(scrolled).toInt(), 100 + 50 * 5);
        p.run(scrolled + QStringLiteral("=55;goBackToProfit()"));
        QCOMPARE(p.run(scrolled).toInt(), 777);
        open(5);
        QCOMPARE(p.run(scrolled).toInt(), 55);
        QVERIFY2(p.page()->errors.isEmpty(), qPrintable(p.page()->errors.join('\n')));
    }

    void clickBesideTabsDoesNothing() {
        // The event starts at the bar itself, so no tab lies at or above its target. The open tab
        // must stay and nothing may be reported.
        js(QStringLiteral("tabBar.dispatchEvent(new MouseEvent('click',{bubbles:true}))"));
        QCOMPARE(str(QStringLiteral("document.querySelector('.tab.a').getAttribute('data-t')")), QStringLiteral("실시간"));
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, QStringList());
    }

    void clicksBeforeChannelReachNothing() {
        // B is null only within this one script and is put back before it ends. The tab must still
        // switch in the page, the clicks must not throw, and the empty list after the flush shows
        // that they were not saved up for later either.
        js(QStringLiteral("window._B=B;B=null;document.querySelector('[data-t=\"통계\"]').click();"
                          "btnClose.click();fSync.click();B=window._B;delete window._B;"));
        QCOMPARE(str(QStringLiteral("document.querySelector('.pnl.a').id")), QStringLiteral("p-통계"));
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, QStringList());
        js(QStringLiteral("document.querySelector('[data-t=\"실시간\"]').click()"));
    }

    void titleBarButtons_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("call");
        // What runs inside the page. The settings button opens its popup there and reports
        // nothing, hence its empty call; the briefing button does both, it reports the click and
        // marks the briefing as seen.
        QTest::addColumn<QString>("hooks");
        QTest::newRow("minimise") << "btnMin" << "onMinimize()" << "";
        QTest::newRow("close") << "btnClose" << "onClose()" << "";
        QTest::newRow("briefing") << "cbBriefing" << "onShowBriefing()" << "seen";
        QTest::newRow("settings") << "btnSettings" << "" << "settings";
    }
    void titleBarButtons() {
        QFETCH(QString, id);
        QFETCH(QString, call);
        QFETCH(QString, hooks);
        js(QStringLiteral("window._hk=[];window._realOS=openSettings;window.markBriefingSeen=function(){_hk.push('seen');};"
                          "window.openSettings=function(){_hk.push('settings');};"));
        js(QStringLiteral("document.getElementById('%1').click()").arg(id));
        QCOMPARE(str(QStringLiteral("_hk.join()")), hooks);
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, call.isEmpty() ? QStringList() : QStringList{call});
        js(QStringLiteral("openSettings=window._realOS;delete window._realOS;delete window.markBriefingSeen;delete window._hk;"));
    }

    // --- missing elements ---

    void missingElementsAreSkipped() {
        // The removals cannot be undone, so they are made on a page of its own. Each update
        // function whose element is gone is then called and must skip it.
        PageHarness bare;
        QVERIFY2(bare.load(pelamir::get_html_template()), qPrintable(bare.error()));
        bare.js(QStringLiteral(
            "['fTime','fVer','fSync','fStatSub','tbFlipInner','btnLive'].forEach(function(id){"
            "var e=document.getElementById(id);if(e)e.remove();});"
            "document.querySelector('[data-t=\"실시간\"]').remove();"
            "updateClock('x');updateVersion('x');updateSyncBtn('ok');updatePlayBtn(true);setTheme(false,true);"
            "updateStatus('태그 (1개 중 상위 1개 | 주력/매매 1개)');foldTable('none','f',3);closeThemeLock();"));
        QVERIFY2(bare.error().isEmpty(), qPrintable(bare.error()));
        // fStat was kept while fStatSub was removed: the tag must still be written although there
        // is no place for the detail.
        QCOMPARE(bare.str(QStringLiteral("fStat.textContent")), QStringLiteral("태그"));
        QVERIFY2(bare.page()->errors.isEmpty(), qPrintable(bare.page()->errors.join('\n')));
    }
};

// The class is declared in a .cpp, so moc's output for it has to be included below. Without that
// include the functions Q_OBJECT declares would have no definition and the program would not link.
PELAMIR_ENGINE_TEST_MAIN(TestPageShell, QApplication)

#include "test_page_shell.moc"
