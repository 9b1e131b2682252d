// The settings popup in QtWebEngine: opening and closing, its rows, the
// switches and the bridge calls they make, the text size with the columns it
// hides, the text brightness, and its look in dark and light.

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"

using pagetest::js_str;
using pagetest::PageHarness;

namespace {

// Exact pieces of the page's markup. initialStatesFollowTheMarkers swaps the first for the second
// before loading, so both must match the template character for character. If the class or
// attribute order changes there, the swap finds nothing and the row "alerts saved off" sees the
// switch on.
const char* const kAlertOn = "<button class=\"tb-pill on\" id=\"cbAlert\"";
const char* const kAlertOff = "<button class=\"tb-pill\" id=\"cbAlert\"";

// Headers of the two tables whose columns give way to the zoom.
const char* const kProfitHead[] = {"저장일", "종목명", "종가", "등락률", "거래대금(억)", "총점", "영역",
                                   "규모", "1일차고가", "1일차수익률", "1일차승패", "2일차고가", "2일차수익률", "최종승패"};
// 15 names, one more than the profit table, with 종가/평단 in place of 종가 and 내 매매 at the end.
// tables() passes both lengths by hand, so a column added here needs its count changed there.
const char* const kMyHead[] = {"저장일", "종목명", "종가/평단", "등락률", "거래대금(억)", "총점", "영역", "규모",
                               "고가1", "수익1", "승패1", "고가2", "수익2", "최종", "내 매매"};

}  // namespace

// Most tests share one loaded page, which init() puts back to a known state before each test and
// each data row. Tests that need a document nobody has opened the popup in, or different markup,
// load a PageHarness of their own and check its errors themselves, because cleanup() looks at the
// shared page alone.
class TestPageSettings : public QObject {
    Q_OBJECT

private:
    // Owned by the class: made in initTestCase() and deleted in cleanupTestCase(), so the page is
    // loaded once for the whole run.
    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    // Uses the element's own click(), which runs its handlers without a mouse position, so hidden
    // or covered elements can be clicked too. An unknown id makes the script throw, as
    // getElementById then gives null.
    void click(const char* id) { js(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id))); }
    void open() { click("btnSettings"); }
    // Bridge calls reach C++ after the script that made them has returned, so the list is read
    // after a flush. It holds what has come in since init() cleared it, which is why tests compare
    // it with the full sequence of calls from their start.
    QStringList calls() {
        if (!h->flushBridge()) qWarning("bridge calls did not arrive");
        return h->bridge().calls;
    }
    // "on" or "off", checking that the switch carries exactly one of them.
    QString switchState(const QString& id) {
        // The two contains() results are equal just when both classes are there or neither is. For
        // "s-switch on" they are true and false, so the answer is "on". The odd case comes back as
        // text, so the failed comparison shows it.
        return str(QStringLiteral("(function(){var c=document.getElementById('%1').classList;"
                                  "return c.contains('on')===c.contains('off')?'both or none':(c.contains('on')?'on':'off');})()")
                       .arg(id));
    }
    // The two tables filled with `rows` full body rows (plus the check column
    // in the profit table when `check`) and one row of a single cell.
    void tables(bool check, int rows = 2) {
        // The check column goes in front and moves the other columns one place to the right. Code
        // that hides by a fixed index would then hit the neighbour of the column it means.
        QString pfHead = check ? QStringLiteral("<th class=\"cb-th\">☑</th>") : QString(), myHead;
        for (const char* t : kProfitHead) pfHead += QStringLiteral("<th>%1</th>").arg(QString::fromUtf8(t));
        for (const char* t : kMyHead) myHead += QStringLiteral("<th>%1</th>").arg(QString::fromUtf8(t));
        // The array arrives as a plain pointer without its length, so n has to be its true count.
        // Body cells repeat the header's text, which makes a wrongly hidden cell easy to
        // recognise.
        auto body = [&](const char* const* head, int n, bool cb) {
            QString b;
            for (int r = 0; r < rows; ++r) {
                b += QStringLiteral("<tr>") + (cb ? QStringLiteral("<td class=\"cb-cell\">✓</td>") : QString());
                for (int c = 0; c < n; ++c) b += QStringLiteral("<td>%1</td>").arg(QString::fromUtf8(head[c]));
                b += QStringLiteral("</tr>");
            }
            // The last row has one wide cell. It has no cell for most column indexes, and it must
            // stay visible while columns are hidden, which hidden() checks.
            return b + QStringLiteral("<tr><td colspan=\"15\">더보기</td></tr>");
        };
        // The profit table keeps the thead and tbody that init() made and gets new content, while
        // the other table is built whole, since init() empties its panel. js_str() turns the
        // markup into script literals. Passing all four values to one arg() call replaces them in
        // a single pass, so a percent sign in one value cannot be taken for a placeholder.
        js(QStringLiteral("pfH.innerHTML=%1;pfB.innerHTML=%2;"
                          "var my=document.getElementById('p-내 매매 집계');"
                          "my.innerHTML='<table><thead id=\"myH\"><tr>'+%3+'</tr></thead><tbody id=\"myB\">'+%4+'</tbody></table>';")
               .arg(js_str(QStringLiteral("<tr>") + pfHead + QStringLiteral("</tr>")), js_str(body(kProfitHead, 14, check)),
                    js_str(myHead), js_str(body(kMyHead, 15, false))));
    }
    // The hidden columns of a table, by the header's text, after checking
    // that every body row hides the same cells as the header.
    QString hidden(const char* head, const char* body) {
        // Reads the computed display, so it does not matter whether a cell is hidden by a class or
        // by its own style. Rows of one cell are left out of the comparison with the header and
        // checked separately. Any other row must have as many cells as the header, or the lookup
        // of r.cells[i] throws. The names come out in header order, not in the order in which they
        // were hidden.
        return str(QStringLiteral(
                       "(function(){var h=document.getElementById('%1'),b=document.getElementById('%2');"
                       "var hid=function(c){return getComputedStyle(c).display==='none';};"
                       "var cells=Array.from(h.rows[0].cells),out=[];"
                       "cells.forEach(function(c,i){if(hid(c))out.push(c.textContent);"
                       "Array.from(b.rows).forEach(function(r){if(r.cells.length>1&&hid(r.cells[i])!==hid(c))"
                       "throw new Error('row and header differ at '+i);});});"
                       "Array.from(b.rows).forEach(function(r){if(r.cells.length===1&&hid(r.cells[0]))"
                       "throw new Error('single-cell row hidden');});"
                       "return out.join(',');})()")
                       .arg(QLatin1String(head), QLatin1String(body)));
    }

private slots:
    // A failure here makes Qt Test skip the test functions, so they can rely on h being loaded.
    void initTestCase() {
        h = new PageHarness;
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
    }
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    // Every test starts dark, with the popup closed, nothing pinned, alerts
    // on, no size or brightness chosen, and the bridge up.
    void init() {
        // The first run saves the bridge object in window.__B and later runs put it back, because
        // beforeTheBridge() sets B to null. The settings variables are deleted, not set to
        // defaults, so each test starts as if nothing had been chosen. The inline style on the
        // root goes because the brightness writes its --t colours there. The profit table is
        // rebuilt because columnsSkipWhatIsMissing() removes its thead.
        js(QStringLiteral(
            "if(window.__B)B=window.__B;else window.__B=B;"
            "closeSettings();setTheme(true,true);cbPin.classList.remove('on');cbAlert.classList.add('on');"
            "delete window._settingsMute;delete window._settingsFontSize;delete window._settingsBrightness;"
            "var r=document.documentElement;r.removeAttribute('style');r.classList.remove('s-bright');"
            "document.querySelector('.cnt').style.zoom='';"
            "document.getElementById('pfTW').innerHTML='<table><thead id=\"pfH\"></thead><tbody id=\"pfB\"></tbody></table>';"
            "document.getElementById('p-내 매매 집계').innerHTML='';"));
        // Flush first, clear second: a call still on its way from the last test or from the reset
        // above would otherwise land in the new test's list.
        QVERIFY(h->flushBridge());
        h->bridge().clear();
    }
    // Runs after each test and each data row, so a script error fails the test even when its own
    // comparisons passed.
    void cleanup() {
        QVERIFY2(h->page()->errors.isEmpty(), qPrintable(h->page()->errors.join('\n')));
    }

    // --- opening and closing ---

    void opensAndCloses() {
        // The overlay is made at the first opening, and on the shared page an earlier test may
        // already have done that. A page of its own lets this test see the state before it.
        PageHarness fresh;
        QVERIFY2(fresh.load(pelamir::get_html_template()), qPrintable(fresh.error()));
        QCOMPARE(fresh.js(QStringLiteral("document.getElementById('settingsOverlay')===null")).toBool(), true);
        fresh.js(QStringLiteral("btnSettings.click()"));
        QCOMPARE(fresh.str(QStringLiteral(
                     "(function(){var o=document.getElementById('settingsOverlay'),s=getComputedStyle(o);"
                     "return [o.className,o===document.body.lastElementChild,s.display,s.position,s.zIndex,"
                     "s.backgroundColor,s.justifyContent,s.alignItems].join('|');})()")),
                 QStringLiteral("settings-overlay open|true|flex|fixed|9300|rgba(0, 0, 0, 0.65)|center|center"));
        // The popup is centred in the window.
        QCOMPARE(fresh.str(QStringLiteral(
                     "(function(){var p=document.querySelector('#settingsOverlay .s-popup').getBoundingClientRect();"
                     "return [Math.round(p.left+p.width/2-innerWidth/2),Math.round(p.top+p.height/2-innerHeight/2),p.width].join();})()")),
                 QStringLiteral("0,0,400"));

        // A click beside the popup leaves it open; ✕ closes it and keeps its content.
        fresh.js(QStringLiteral("settingsOverlay.click()"));
        QCOMPARE(fresh.str(QStringLiteral("settingsOverlay.className")), QStringLiteral("settings-overlay open"));
        fresh.js(QStringLiteral("sClose.click()"));
        QCOMPARE(fresh.str(QStringLiteral("settingsOverlay.className+'|'+getComputedStyle(settingsOverlay).display")),
                 QStringLiteral("settings-overlay|none"));
        QVERIFY(fresh.js(QStringLiteral("!!settingsOverlay.querySelector('#sTheme')")).toBool());

        // Reopening reuses the one overlay and builds one popup in it.
        fresh.js(QStringLiteral("btnSettings.click();btnSettings.click();"));
        // The first of the two clicks reopens a closed popup, the second comes while it is open.
        // One child and one #sTheme show that the content is replaced and not added again. A
        // second copy would also make the lookups by id ambiguous.
        QCOMPARE(fresh.str(QStringLiteral("[document.querySelectorAll('.settings-overlay').length,"
                                          "settingsOverlay.children.length,document.querySelectorAll('#sTheme').length,"
                                          "settingsOverlay.className].join()")),
                 QStringLiteral("1,1,1,settings-overlay open"));
        QVERIFY2(fresh.page()->errors.isEmpty(), qPrintable(fresh.page()->errors.join('\n')));
    }

    // The second closeSettings() finds the popup closed already and must do nothing.
    void closingChangesNothing() {
        open();
        js(QStringLiteral("closeSettings();closeSettings();"));
        QCOMPARE(calls(), QStringList{});
        // The dark look has no class on the body, so the expected text begins with an empty part.
        QCOMPARE(str(QStringLiteral("[document.body.className,cbPin.className,cbAlert.className].join('|')")),
                 QStringLiteral("|tb-pill|tb-pill on"));
    }

    void rows() {
        open();
        QCOMPARE(str(QStringLiteral("document.querySelector('#settingsOverlay .s-head').textContent")),
                 QStringLiteral("설정✕"));
        QCOMPARE(str(QStringLiteral("sClose.textContent")), QStringLiteral("✕"));
        // Each section becomes one flat list: its label, then one string per row of title,
        // subtitle and the elements with an id. A switch has no text, so its part ends at the
        // equals sign, as in "sTheme=". The ids come in document order, which fixes the order of
        // the buttons as well.
        const QVariantList sections = js(QStringLiteral(
            "Array.from(settingsOverlay.querySelectorAll('.s-section')).map(function(s){"
            "return [s.querySelector('.s-label').textContent].concat(Array.from(s.querySelectorAll('.s-row')).map(function(r){"
            "return [r.querySelector('.s-title').textContent,r.querySelector('.s-subtitle').textContent,"
            "Array.from(r.querySelectorAll('[id]')).map(function(e){return e.id+'='+e.textContent;}).join(' ')].join('|');}));})"))
                                           .toList();
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections[0].toStringList(),
                 (QStringList{"화면", "글씨 크기|표 및 데이터 텍스트 크기|sFontReset=↺ sFontDn=− sFontUp=+",
                              "글씨 밝기|전체 텍스트 밝기 조절|sBrightReset=↺ sBrightDn=− sBrightUp=+",
                              "화이트모드|밝은 테마로 전환|sTheme=", "항상 위 표시|다른 창 위에 고정|sPin="}));
        QCOMPARE(sections[1].toStringList(),
                 (QStringList{"알림 / 소리", "음소거|모든 알림음 끄기|sMute=",
                              "주력/매매 진입 알림|종목 영역 진입 시 알림음|sAlert="}));
        // No figure for the size or the brightness, even after a change.
        click("sFontUp");
        click("sBrightUp");
        QVERIFY(!str(QStringLiteral("settingsOverlay.textContent")).contains(QRegularExpression(QStringLiteral("[0-9]"))));
    }

    // --- switches ---

    void themeSwitch_data() {
        // The look when the popup opens and the look at the click are separate columns, so the
        // switch can be out of date by the time it is clicked. The column after is the switch's
        // state, and want lists the bridge calls.
        QTest::addColumn<bool>("lightAtOpen");
        QTest::addColumn<bool>("lightAtClick");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("want");
        QTest::newRow("dark to light") << false << false << "on" << QStringList{"onToggleTheme()"};
        QTest::newRow("light to dark") << true << true << "off" << QStringList{"onToggleTheme()"};
        // The look changed while the popup was open: the switch now agrees with it.
        QTest::newRow("already light") << false << true << "on" << QStringList{};
        QTest::newRow("already dark") << true << false << "off" << QStringList{};
    }
    // onToggleTheme() carries no target look, so sending it when the page already has the wanted
    // look would turn it the wrong way. Opened dark, the switch is off; the click turns it on. If
    // the page is still dark one call is due, and if it has become light in between, none.
    void themeSwitch() {
        QFETCH(bool, lightAtOpen);
        QFETCH(bool, lightAtClick);
        QFETCH(QString, after);
        QFETCH(QStringList, want);
        // The first argument of setTheme() is true for dark, hence the reversed values.
        js(QStringLiteral("setTheme(%1,true)").arg(lightAtOpen ? "false" : "true"));
        open();
        QCOMPARE(switchState(QStringLiteral("sTheme")), lightAtOpen ? QStringLiteral("on") : QStringLiteral("off"));
        js(QStringLiteral("setTheme(%1,true)").arg(lightAtClick ? "false" : "true"));
        click("sTheme");
        QCOMPARE(switchState(QStringLiteral("sTheme")), after);
        QCOMPARE(calls(), want);
        // The page's look is the program's to change.
        QCOMPARE(str(QStringLiteral("document.body.className")), lightAtClick ? QStringLiteral("light") : QString());
    }

    // The carrier is the toolbar button whose class "on" holds the state the switch shows, and
    // slot is the bridge method that reports it. startOn has to agree with what init() sets: pin
    // off, alerts on.
    void carrierSwitches_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("startOn");
        QTest::newRow("pin") << "sPin" << "cbPin" << "onToggleTopmost" << false;
        QTest::newRow("alert") << "sAlert" << "cbAlert" << "onToggleAlert" << true;
    }
    void carrierSwitches() {
        QFETCH(QString, id);
        QFETCH(QString, carrier);
        QFETCH(QString, slot);
        QFETCH(bool, startOn);
        // Reads the carrier by its id as a global name, apart from the switch, so the loop can
        // tell when the two disagree.
        auto carrierOn = [&] { return js(QStringLiteral("%1.classList.contains('on')").arg(carrier)).toBool(); };
        open();
        QCOMPARE(switchState(id), startOn ? QStringLiteral("on") : QStringLiteral("off"));
        QStringList want;
        for (int i = 1; i <= 3; ++i) {
            // Odd clicks leave the opposite of the start and even clicks return to it. The pin
            // starts off and goes on, off, on; the alert starts on and goes off, on, off. Three
            // clicks cover both directions and a repeat.
            const bool on = (i % 2 == 1) != startOn;
            js(QStringLiteral("document.getElementById('%1').click()").arg(id));
            // The new state is sent as 1 or 0, so the program is told the result and not just that
            // something was toggled.
            want << QStringLiteral("%1(%2)").arg(slot).arg(on ? 1 : 0);
            QCOMPARE(switchState(id), on ? QStringLiteral("on") : QStringLiteral("off"));
            QCOMPARE(carrierOn(), on);
            // The carrier keeps its other classes and stays hidden.
            QCOMPARE(str(QStringLiteral("%1.classList.contains('tb-pill')+'|'+getComputedStyle(%1).display").arg(carrier)),
                     QStringLiteral("true|none"));
            // Closing and reopening shows the carried state.
            js(QStringLiteral("closeSettings()"));
            open();
            QCOMPARE(switchState(id), on ? QStringLiteral("on") : QStringLiteral("off"));
        }
        QCOMPARE(calls(), want);
    }

    // Sound muting has no carrier button. Its state lives in window._settingsMute, which is
    // undefined until the first click and then reads as off.
    void muteSwitch() {
        open();
        QCOMPARE(switchState(QStringLiteral("sMute")), QStringLiteral("off"));
        click("sMute");
        QCOMPARE(js(QStringLiteral("window._settingsMute")).toBool(), true);
        js(QStringLiteral("closeSettings()"));
        open();
        QCOMPARE(switchState(QStringLiteral("sMute")), QStringLiteral("on"));
        click("sMute");
        // The type is compared too, because switching off must store a real false and not remove
        // the variable, which would look the same in the popup.
        QCOMPARE(str(QStringLiteral("typeof window._settingsMute+'|'+window._settingsMute")), QStringLiteral("boolean|false"));
        // The program keeps the switch for the alert sound.
        QCOMPARE(calls(), (QStringList{"onToggleMute(1)", "onToggleMute(0)"}));
    }

    void initialStatesFollowTheMarkers_data() {
        QTest::addColumn<bool>("alertSaved");
        QTest::addColumn<QString>("alert");
        QTest::newRow("alerts saved on") << true << "on";
        QTest::newRow("alerts saved off") << false << "off";
    }
    void initialStatesFollowTheMarkers() {
        QFETCH(bool, alertSaved);
        QFETCH(QString, alert);
        // The saved alert state is part of the page's markup, so it has to be changed before
        // loading, and each row needs a page of its own.
        QString page = pelamir::get_html_template();
        if (!alertSaved) page.replace(QLatin1String(kAlertOn), QLatin1String(kAlertOff));
        PageHarness fresh;
        QVERIFY2(fresh.load(page), qPrintable(fresh.error()));
        fresh.js(QStringLiteral("btnSettings.click()"));
        QCOMPARE(fresh.str(QStringLiteral("['sTheme','sPin','sMute','sAlert'].map(function(id){"
                                          "return document.getElementById(id).className;}).join('|')")),
                 QStringLiteral("s-switch off|s-switch off|s-switch off|s-switch ") + alert);
        // Switching it back and forth reaches the program both ways.
        fresh.js(QStringLiteral("sAlert.click();sAlert.click();"));
        QVERIFY(fresh.flushBridge());
        QCOMPARE(fresh.bridge().calls, (QStringList{QStringLiteral("onToggleAlert(%1)").arg(alertSaved ? 0 : 1),
                                                    QStringLiteral("onToggleAlert(%1)").arg(alertSaved ? 1 : 0)}));
        QVERIFY2(fresh.page()->errors.isEmpty(), qPrintable(fresh.page()->errors.join('\n')));
    }

    void statesReadAtEveryOpening() {
        // Sets all four states to the opposite of what init() leaves, without touching the
        // switches. Theme is read from the page's look, pin and alert from their carriers, and
        // mute from its variable. A switch that kept an old or default state would show here.
        js(QStringLiteral("setTheme(false,true);cbPin.classList.add('on');cbAlert.classList.remove('on');window._settingsMute=true;"));
        open();
        QCOMPARE(str(QStringLiteral("['sTheme','sPin','sMute','sAlert'].map(function(id){"
                                    "return document.getElementById(id).className;}).join('|')")),
                 QStringLiteral("s-switch on|s-switch on|s-switch on|s-switch off"));
    }

    void beforeTheBridge() {
        // Puts the page in the state it has before the bridge object is there; init() restores it
        // even if this test stops halfway.
        js(QStringLiteral("B=null;"));
        open();
        for (const char* id : {"sTheme", "sPin", "sAlert"}) click(id);
        // The switches answer to the click although nothing can be sent. Pin and alert also store
        // the new state in their carriers, whereas the look is left alone, so the theme switch is
        // now ahead of the page.
        QCOMPARE(str(QStringLiteral("['sTheme','sPin','sAlert'].map(function(id){"
                                    "return document.getElementById(id).className;}).join('|')")),
                 QStringLiteral("s-switch on|s-switch on|s-switch off"));
        QCOMPARE(str(QStringLiteral("[document.body.className,cbPin.className,cbAlert.className].join('|')")),
                 QStringLiteral("|tb-pill on|tb-pill"));
        // The next opening shows the look in force again.
        js(QStringLiteral("closeSettings()"));
        open();
        QCOMPARE(switchState(QStringLiteral("sTheme")), QStringLiteral("off"));
        // With the bridge back, the list must still be empty: clicks made without it are dropped
        // and not saved up for later.
        js(QStringLiteral("B=window.__B;"));
        QCOMPARE(calls(), QStringList{});
    }

    // --- text size ---

    void textSizeSteps() {
        open();
        // Size and zoom are read together because a step has to change both. The zoom is the size
        // divided by 13 to three decimals: 14 / 13 = 1.0769 gives 1.077, and 18 / 13 = 1.3846
        // gives 1.385.
        const QString state = QStringLiteral("window._settingsFontSize+' '+document.querySelector('.cnt').style.zoom");
        // The first click counts from 13 although no size is stored yet. The last value stands
        // twice because a click at 18 changes nothing.
        const QStringList up{"14 1.077", "15 1.154", "16 1.231", "17 1.308", "18 1.385", "18 1.385"};
        for (const QString& want : up) {
            click("sFontUp");
            QCOMPARE(str(state), want);
        }
        // The style reads "1.000" back as "1".
        const QStringList down{"17 1.308", "16 1.231", "15 1.154", "14 1.077", "13 1",
                               "12 0.923", "11 0.846", "10 0.769", "10 0.769"};
        // The same at the lower end, where a click at 10 leaves the size at 10.
        for (const QString& want : down) {
            click("sFontDn");
            QCOMPARE(str(state), want);
        }
        // Reset stores 13 instead of deleting the variable, so the size reads as a number
        // afterwards.
        click("sFontReset");
        QCOMPARE(str(state), QStringLiteral("13 1"));
        // The size outlives the popup; the popup itself is not zoomed.
        click("sFontUp");
        js(QStringLiteral("closeSettings()"));
        open();
        click("sFontUp");
        QCOMPARE(str(state), QStringLiteral("15 1.154"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(settingsOverlay).zoom")), QStringLiteral("1"));
        QCOMPARE(calls(), QStringList{});
    }

    void hiddenColumns_data() {
        // Expected names are in header order, as hidden() returns them. The two tables have
        // separate thresholds: at 14 only the second one gives up a column, and its 내 매매 goes at
        // 17. Size 18 hides the same as 17 in both.
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("profit");
        QTest::addColumn<QString>("my");
        // The same lists are expected with and without the check column, since it moves the
        // indexes but not the choice of columns.
        for (bool check : {false, true}) {
            const char* mode = check ? " check column" : "";
            for (int s = 10; s <= 13; ++s)
                QTest::addRow("%d%s", s, mode) << s << check << "" << "";
            QTest::addRow("14%s", mode) << 14 << check << "" << "거래대금(억)";
            QTest::addRow("15%s", mode) << 15 << check << "거래대금(억)" << "종가/평단,거래대금(억)";
            QTest::addRow("16%s", mode) << 16 << check << "종가,거래대금(억)" << "종가/평단,등락률,거래대금(억)";
            QTest::addRow("17%s", mode) << 17 << check << "종가,등락률,거래대금(억)"
                                        << "종가/평단,등락률,거래대금(억),내 매매";
            QTest::addRow("18%s", mode) << 18 << check << "종가,등락률,거래대금(억)"
                                        << "종가/평단,등락률,거래대금(억),내 매매";
        }
    }
    void hiddenColumns() {
        QFETCH(int, size);
        QFETCH(bool, check);
        QFETCH(QString, profit);
        QFETCH(QString, my);
        // The tables have to be there before the clicks, since it is the size change that hides
        // their columns.
        tables(check);
        // Reached through the buttons, from the largest size down or from the start up,
        // so that columns hidden before are shown again.
        open();
        // For 15 the path is five clicks up to 18, reset to 13, then two up. For 10 it is five up
        // and eight down. Both pass through 18, where the largest set is hidden, so a column that
        // is never shown again fails the smaller sizes.
        if (size >= 13) {
            for (int i = 13; i < 18; ++i) click("sFontUp");
            click("sFontReset");
            for (int i = 13; i < size; ++i) click("sFontUp");
        } else {
            for (int i = 13; i < 18; ++i) click("sFontUp");
            for (int i = 18; i > size; --i) click("sFontDn");
        }
        QCOMPARE(js(QStringLiteral("window._settingsFontSize")).toInt(), size);
        QCOMPARE(hidden("pfH", "pfB"), profit);
        QCOMPARE(hidden("myH", "myB"), my);
        // Column 0 is the check column here and must stay visible; hidden() would report it only
        // as the name ☑.
        if (check)
            QCOMPARE(str(QStringLiteral("getComputedStyle(pfH.rows[0].cells[0]).display")), QStringLiteral("table-cell"));
    }

    void resetShowsEveryColumn() {
        tables(true);
        open();
        for (int i = 0; i < 5; ++i) click("sFontUp");
        // Makes sure that something was hidden, as the empty lists below would prove nothing
        // otherwise.
        QVERIFY(!hidden("pfH", "pfB").isEmpty());
        click("sFontReset");
        QCOMPARE(hidden("pfH", "pfB"), QString());
        QCOMPARE(hidden("myH", "myB"), QString());
    }

    void columnsSkipWhatIsMissing() {
        // Neither table: nothing to do. A body row shorter than the header keeps its cells.
        js(QStringLiteral("applyColVisibility(1.4);"));
        QVERIFY(h->error().isEmpty());
        // 1.4 is above the largest zoom the buttons reach, 1.385, so 종가 is due to be hidden. It is
        // column 2, which the first body row of two cells does not have.
        js(QStringLiteral("pfH.innerHTML='<tr><th>저장일</th><th>종목명</th><th>종가</th></tr>';"
                          "pfB.innerHTML='<tr><td>a</td><td>b</td></tr><tr><td>a</td><td>b</td><td>c</td></tr>';"
                          "applyColVisibility(1.4);"));
        QVERIFY(h->error().isEmpty());
        // Reads the inline style, not the computed one, because it is the cells' own display that
        // is set. The empty middle part shows that the short row's last cell was not hidden in
        // place of the missing one.
        QCOMPARE(str(QStringLiteral("[pfH.rows[0].cells[2].style.display,pfB.rows[0].cells[1].style.display,"
                                    "pfB.rows[1].cells[2].style.display].join('|')")),
                 QStringLiteral("none||none"));
        // The body alone is not enough.
        js(QStringLiteral("pfH.remove();pfB.rows[1].cells[2].style.display='';applyColVisibility(1.4);"));
        // The cell's display was cleared first, so an empty value means the call left the body
        // alone once its header was gone.
        QCOMPARE(str(QStringLiteral("pfB.rows[1].cells[2].style.display")), QString());
    }

    void profitRedrawKeepsHiddenColumns() {
        // A redraw of the profit table after the size was set hides its columns
        // again, counting the check column of the selection mode.
        open();
        // Three clicks from 13 give size 16, chosen while the table is still empty, so only the
        // redraw can hide the columns.
        for (int i = 13; i < 16; ++i) click("sFontUp");
        // The class on btnMyFilter turns the selection mode on, which makes the redraw add the
        // check column. It is taken off again at once because init() does not reset it.
        js(QStringLiteral("btnMyFilter.classList.add('btn-myfilter-on');"
                          "pfRenderFilteredRows([{date:'2025-03-07',name:'에코프로비엠',close:'245000',rate:'12.3',vol:'9800',"
                          "pts:'6',zone:'주력 영역',size:'대형',h1:'',r1:'',w1:'',h2:'',r2:'',fw:''}]);"
                          "btnMyFilter.classList.remove('btn-myfilter-on');"));
        QCOMPARE(hidden("pfH", "pfB"), QStringLiteral("종가,거래대금(억)"));
        // With the check column in front, cell 2 is the name and cell 3 the closing price. Without
        // it, 2 would be the closing price, so hiding by the unshifted index would take away the
        // name.
        QCOMPARE(str(QStringLiteral("getComputedStyle(pfB.rows[0].cells[2]).display+'|'+pfB.rows[0].cells[2].textContent")),
                 QStringLiteral("table-cell|에코프로비엠"));
    }

    // --- text brightness ---

    void brightnessSteps() {
        open();
        // Compared as text so that the steps have to be exact tenths. Plain addition in floating
        // point would give 1.2000000000000002 after 1.1.
        const QString state = QStringLiteral("String(window._settingsBrightness)");
        // The value stands at 1.5 after the fifth click, and the sixth changes nothing.
        for (const char* want : {"1.1", "1.2", "1.3", "1.4", "1.5", "1.5"}) {
            click("sBrightUp");
            QCOMPARE(str(state), QLatin1String(want));
        }
        QCOMPARE(str(QStringLiteral("document.documentElement.style.getPropertyValue('--t1')")),
                 QStringLiteral("rgb(255,255,255)"));
        // Twelve clicks lead from 1.5 to 0.3, and the thirteenth stays there.
        for (const char* want : {"1.4", "1.3", "1.2", "1.1", "1", "0.9", "0.8", "0.7", "0.6", "0.5", "0.4", "0.3", "0.3"}) {
            click("sBrightDn");
            QCOMPARE(str(state), QLatin1String(want));
        }
        click("sBrightReset");
        QCOMPARE(str(state), QStringLiteral("1"));
        // Reset writes the unscaled colour back; the property is not removed.
        QCOMPARE(str(QStringLiteral("document.documentElement.style.getPropertyValue('--t1')")),
                 QStringLiteral("rgb(241,245,249)"));
        QCOMPARE(calls(), QStringList{});
    }

    void brightnessColours_data() {
        // The five triples are the colours --t1 to --t5, the base colour times the factor,
        // rounded. They are written before the cap, so a part may be above 255: 184 times 1.5 is
        // 276. The factor is text because it is pasted into the script.
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QStringList>("want");
        QTest::newRow("dark 1.0") << false << "1.0"
                                  << QStringList{"241,245,249", "203,213,225", "176,190,197", "148,163,184", "100,116,139"};
        // Capped at 255; 208.5 rounds up.
        QTest::newRow("dark 1.5") << false << "1.5"
                                  << QStringList{"255,255,255", "255,255,255", "255,255,255", "222,245,276", "150,174,209"};
        QTest::newRow("light 1.0") << true << "1.0"
                                   << QStringList{"26,26,46", "55,65,81", "75,85,99", "107,114,128", "209,213,219"};
        // Halves round up: 27.5, 32.5, 40.5.
        QTest::newRow("light 0.5") << true << "0.5"
                                   << QStringList{"13,13,23", "28,33,41", "38,43,50", "54,57,64", "105,107,110"};
    }
    void brightnessColours() {
        QFETCH(bool, light);
        QFETCH(QString, factor);
        QFETCH(QStringList, want);
        // Applies the cap to each part and gives it the form the page writes, without spaces:
        // "222,245,276" becomes "rgb(222,245,255)".
        for (QString& w : want) {
            QStringList c = w.split(',');
            for (QString& x : c) x = QString::number(qMin(255, x.toInt()));
            w = QStringLiteral("rgb(") + c.join(',') + QStringLiteral(")");
        }
        // The look comes first, since the factor is applied to the base colours of the look in
        // force.
        js(QStringLiteral("setTheme(%1,true);applyTextBrightness(%2);").arg(light ? "false" : "true", factor));
        const QStringList root = js(QStringLiteral("[1,2,3,4,5].map(function(i){"
                                                   "return document.documentElement.style.getPropertyValue('--t'+i);})"))
                                     .toStringList();
        QCOMPARE(root, want);
        // What the page's text is drawn with follows the factor in either look.
        const QStringList used = js(QStringLiteral("[1,2,3,4,5].map(function(i){var d=document.createElement('div');"
                                                   "d.style.color='var(--t'+i+')';document.body.appendChild(d);"
                                                   "var c=getComputedStyle(d).color.replace(/ /g,'');d.remove();return c;})"))
                                     .toStringList();
        // The probe elements sit inside the body and take the variables from there. If a style of
        // the look set --t on the body again, the values on the root would be right and the text
        // still wrong; this comparison would catch it. Computed colours have spaces after the
        // commas, which the script strips.
        QCOMPARE(used, want);
    }

    void brightnessFollowsTheLook() {
        // Chosen in one look, the factor stays right in the other.
        js(QStringLiteral("setTheme(false,true);applyTextBrightness(0.5);setTheme(true,true);"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.body).color.replace(/ /g,'')")),
                 QStringLiteral("rgb(102,107,113)"));  // --t2 of the dark look, halved
        js(QStringLiteral("setTheme(false,true);"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.body).color.replace(/ /g,'')")),
                 QStringLiteral("rgb(28,33,41)"));
        // And the other way round: chosen in the dark look, right in the light one and back.
        js(QStringLiteral("setTheme(true,true);applyTextBrightness(1.5);setTheme(false,true);"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.body).color.replace(/ /g,'')")),
                 QStringLiteral("rgb(83,98,122)"));  // --t2 of the light look, times 1.5
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.querySelector('.tab.a')).color.replace(/ /g,'')")),
                 QStringLiteral("rgb(39,39,69)"));  // --t1 of the light look, times 1.5
        js(QStringLiteral("setTheme(true,true);"));
        QCOMPARE(str(QStringLiteral("getComputedStyle(document.body).color.replace(/ /g,'')")),
                 QStringLiteral("rgb(255,255,255)"));
    }

    // --- both looks ---

    void looks_data() {
        // The properties are separated by commas, the expected values by bars, because the colours
        // contain commas themselves. Both lists must have the same order. querySelector() takes
        // the first match, so a class selector tests one element for all of its kind.
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("props");
        QTest::addColumn<QString>("dark");
        QTest::addColumn<QString>("light");
        QTest::newRow("popup") << ".s-popup" << "width,borderTopLeftRadius,backgroundColor,borderTopColor"
                               << "400px|16px|rgb(12, 15, 26)|rgba(255, 255, 255, 0.08)"
                               << "400px|16px|rgb(248, 249, 252)|rgba(0, 0, 0, 0.08)";
        QTest::newRow("header") << ".s-head" << "paddingTop,paddingLeft,backgroundColor,borderBottomColor"
                                << "16px|20px|rgb(10, 13, 24)|rgba(255, 255, 255, 0.06)"
                                << "16px|20px|rgb(255, 255, 255)|rgba(0, 0, 0, 0.07)";
        QTest::newRow("title") << ".s-head-title" << "fontSize,fontWeight,color" << "14px|600|rgb(226, 232, 240)"
                               << "14px|600|rgb(30, 41, 59)";
        QTest::newRow("close") << "#sClose" << "fontSize,color,backgroundColor" << "18px|rgb(100, 116, 139)|rgba(0, 0, 0, 0)"
                               << "18px|rgb(100, 116, 139)|rgba(0, 0, 0, 0)";
        QTest::newRow("body") << ".s-body" << "paddingTop,paddingLeft" << "20px|20px" << "20px|20px";
        QTest::newRow("label") << ".s-label" << "fontSize,fontWeight,letterSpacing,color,marginBottom"
                               << "10px|700|2px|rgb(99, 102, 241)|12px" << "10px|700|2px|rgb(79, 70, 229)|12px";
        QTest::newRow("second section") << ".s-section+.s-section" << "marginTop" << "18px" << "18px";
        QTest::newRow("row") << ".s-row" << "paddingTop,paddingLeft,borderBottomColor,borderBottomWidth"
                             << "12px|0px|rgba(255, 255, 255, 0.1)|1px" << "12px|0px|rgba(0, 0, 0, 0.1)|1px";
        QTest::newRow("last row") << ".s-section .s-row:last-child" << "borderBottomStyle" << "none" << "none";
        QTest::newRow("row title") << ".s-title" << "fontSize,fontWeight,color" << "13px|500|rgb(226, 232, 240)"
                                   << "13px|500|rgb(30, 41, 59)";
        QTest::newRow("row subtitle") << ".s-subtitle" << "fontSize,color,marginTop" << "11px|rgb(148, 163, 184)|2px"
                                      << "11px|rgb(91, 101, 115)|2px";
        // The off state is read from #sMute and the on state from #sAlert, as init() leaves them
        // that way. Changing those defaults would break the switch and dot rows.
        QTest::newRow("switch off") << "#sMute" << "width,height,borderTopLeftRadius,backgroundColor,borderTopColor"
                                    << "40px|22px|11px|rgba(255, 255, 255, 0.06)|rgba(255, 255, 255, 0.08)"
                                    << "40px|22px|11px|rgba(0, 0, 0, 0.05)|rgba(0, 0, 0, 0.1)";
        QTest::newRow("switch on") << "#sAlert" << "backgroundColor,borderTopColor"
                                   << "rgba(99, 102, 241, 0.3)|rgba(99, 102, 241, 0.4)"
                                   << "rgba(99, 102, 241, 0.3)|rgba(99, 102, 241, 0.4)";
        QTest::newRow("dot off") << "#sMute .s-dot" << "width,height,left,top,backgroundColor"
                                 << "18px|18px|1px|1px|rgb(71, 85, 105)" << "18px|18px|1px|1px|rgb(71, 85, 105)";
        // From 1px to 19px the dot travels 18px, exactly its own width.
        QTest::newRow("dot on") << "#sAlert .s-dot" << "left,backgroundColor" << "19px|rgb(99, 102, 241)"
                                << "19px|rgb(99, 102, 241)";
        QTest::newRow("reset button") << "#sFontReset"
                                      << "width,height,borderTopLeftRadius,backgroundColor,borderTopColor,color,fontSize"
                                      << "28px|28px|6px|rgba(255, 255, 255, 0.05)|rgba(255, 255, 255, 0.08)|rgb(148, 163, 184)|12px"
                                      << "28px|28px|6px|rgb(255, 255, 255)|rgba(0, 0, 0, 0.15)|rgb(71, 85, 105)|12px";
        QTest::newRow("step button") << "#sBrightUp" << "width,height,fontSize,color" << "28px|28px|14px|rgb(148, 163, 184)"
                                     << "28px|28px|14px|rgb(71, 85, 105)";
    }
    void looks() {
        QFETCH(QString, selector);
        QFETCH(QString, props);
        QFETCH(QString, dark);
        QFETCH(QString, light);
        // mute off, alerts on
        const QString read = QStringLiteral("(function(){var s=getComputedStyle(settingsOverlay.querySelector(%1));"
                                            "return %2.map(function(p){return s[p];}).join('|');})()")
                                 .arg(js_str(selector), QStringLiteral("['") + props.split(',').join("','") + "']");
        open();
        // With transitions running, a style read straight after the change of look could be a
        // value halfway between the two.
        js(QStringLiteral("document.querySelectorAll('.s-switch,.s-dot').forEach(function(e){e.style.transition='none';})"));
        QCOMPARE(str(read), dark);
        // The popup stays open during the change, so it has to take the new look without being
        // built again.
        js(QStringLiteral("setTheme(false,true)"));
        QCOMPARE(str(read), light);
    }

    void stepButtonsSitSixApart() {
        open();
        // Distances between neighbouring edges, so they hold wherever the popup stands in the
        // window. A gap counts from the right edge of one button to the left edge of the next.
        QCOMPARE(str(QStringLiteral("(function(){var a=sFontReset.getBoundingClientRect(),b=sFontDn.getBoundingClientRect(),"
                                    "c=sFontUp.getBoundingClientRect();return [b.left-a.right,c.left-b.right].join();})()")),
                 QStringLiteral("6,6"));
        // The row's title is on the left, its control on the right edge of the body.
        QCOMPARE(str(QStringLiteral("(function(){var r=sTheme.closest('.s-row').getBoundingClientRect(),"
                                    "t=sTheme.closest('.s-row').querySelector('.s-title').getBoundingClientRect(),"
                                    "s=sTheme.getBoundingClientRect();return [t.left-r.left,r.right-s.right].join();})()")),
                 QStringLiteral("0,0"));
    }
};

// The second argument is the application class the test runs under. The class with Q_OBJECT is
// defined in a .cpp, so its moc output has to be included below, after the definition; without it
// the meta-object code is missing at link time.
PELAMIR_ENGINE_TEST_MAIN(TestPageSettings, QApplication)

#include "test_page_settings.moc"
