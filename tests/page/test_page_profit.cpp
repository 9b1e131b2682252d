// The profit tab in QtWebEngine: cards, period filter, month menu and week
// buttons, the table with its selection hooks, and store text shown as text.

#include <QApplication>
#include <QtTest>
#include <cmath>

#include "page/page.h"
#include "tests/page/page_harness.h"
#include "views/profit_view.h"
#include "tests/peers/engine_main.h"

using pagetest::js_str;
using pagetest::PageHarness;
using pelamir::ProfitPayload;
using pelamir::ProfitRow;

namespace {

// Builds a row that counts as done only when the caller gives h2; left empty, h2 also leaves r2
// empty. fw fills both w1 and the final mark fw, so a test that needs them to differ must set one
// afterwards, as tableCells does. The fixed close of 10000 is the last part of the row keys that
// selectionHooks expects, such as "2025-03-05|a|10000".
ProfitRow row(const std::string& date, const std::string& name, const std::string& h2 = "",
              const std::string& fw = "", const std::string& zone = "매매 영역") {
    ProfitRow r;
    r.date = date;
    r.name = name;
    r.close = "10000";
    r.rate = "12.5";
    r.vol = "1500";
    r.pts = "5";
    r.zone = zone;
    r.size = "중소형";
    r.h1 = "10400";
    r.r1 = "4.0%";
    r.w1 = fw;
    r.h2 = h2;
    r.r2 = h2.empty() ? "" : "1.0%";
    r.fw = fw;
    return r;
}

// Goes through pelamir::profit_script rather than hand-written JSON, so every test that sends rows
// checks the generated script and the page together.
QString script(const std::vector<ProfitRow>& rows) {
    ProfitPayload p;
    p.rows = rows;
    return QString::fromStdString(pelamir::profit_script(p));
}

// Fixes the page's "now" at a local time; `new Date(...)` with arguments is untouched.
QString fixNow(int y, int m, int d) {
    // The real constructor is kept in window._RealDate, so a second call replaces the first fixed
    // clock instead of wrapping it. Without arguments D returns the fixed instant at 10:00; with
    // arguments it builds a real Date through bind, because a constructor can't be called with
    // apply alone. Sharing R.prototype keeps the date methods and instanceof working.
    return QStringLiteral(
               "(function(){var R=window._RealDate||Date;window._RealDate=R;var t=new R(%1,%2,%3,10,0,0).getTime();"
               "function D(){if(arguments.length===0)return new R(t);"
               "return new (Function.prototype.bind.apply(R,[null].concat([].slice.call(arguments))))();}"
               "D.prototype=R.prototype;D.now=function(){return t};D.UTC=R.UTC;D.parse=R.parse;window.Date=D;})()")
        .arg(y)
        .arg(m - 1)
        .arg(d);
}

}  // namespace

// Qt Test runs the private slots as tests in the order they are declared, with init and cleanup
// around each one. The helpers above the slots section are plain members, so they are not run as
// tests. One harness serves the whole class, but the page is loaded again each time, so window
// variables set by one test don't reach the next.
class TestPageProfit : public QObject {
    Q_OBJECT

    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    QString str(const QString& code) { return js(code).toString(); }
    QStringList texts(const QString& selector) { return h->texts(selector); }
    QStringList cards() {
        QStringList out;
        // Joins each card's value and its small text as "value / sub", so one list comparison
        // covers all four cards. A card with nothing to show reads "- / ".
        for (int i = 0; i < 4; ++i)
            out << str(QStringLiteral("pfCV%1.textContent").arg(i)) + " / " + str(QStringLiteral("pfCS%1.textContent").arg(i));
        return out;
    }
    void send(const std::vector<ProfitRow>& rows) { js(script(rows)); }
    // The page as it is at load, with a fixed "today".
    void freshPage() {
        // QVERIFY2 returns from this helper alone, but since init calls it, Qt Test then skips the
        // test function itself. The clock has to be replaced after the load, because a new
        // document starts with its own Date. The tab is clicked last, so what it draws already
        // uses the fixed day.
        QVERIFY2(h->load(pelamir::get_html_template()), qPrintable(h->error()));
        js(fixNow(2025, 3, 31));
        js("document.querySelector('[data-t=\"수익률 집계\"]').click()");
    }

private slots:
    void initTestCase() { h = new PageHarness; }
    void cleanupTestCase() {
        delete h;
        h = nullptr;
    }
    void init() { freshPage(); }
    // Runs after every test and every data row, so a test whose own checks pass still fails if the
    // page recorded an error along the way.
    void cleanup() { QCOMPARE(h->page()->errors, QStringList()); }

    // An empty store: cards of nothing, the week row and the table untouched.
    void emptyPayload() {
        send({});
        QCOMPARE(cards(), (QStringList{"0 / 종목", "- / ", "- / ", "- / "}));
        QCOMPARE(str("pfWkRow.innerHTML"), QString());
        QCOMPARE(js("pfH.rows.length").toInt(), 0);
        QCOMPARE(str("getComputedStyle(pfTW).display"), QString("none"));
        QCOMPARE(js("_pfRows.length").toInt(), 0);
        QVERIFY(str("window._lastPfData").startsWith("{\"cards\""));

        // A later empty payload keeps the week that is shown.
        send({row("2025-03-05", "a", "1", "승")});
        send({});
        QCOMPARE(texts("#pfB td.nm"), QStringList{"a"});
        QCOMPARE(texts(".pf-wk"), QStringList{"3/03~3/07"});
    }

    // The page counts done rows only and rounds halves up: one win of eight
    // is 13% here (the program's own figure for the same picks is 12%).
    void cardRounding() {
        std::vector<ProfitRow> rows = {row("2025-03-05", "w", "1", "승", "주력 영역")};
        // The first three losses join the win in 주력 영역, giving 1 of 4 or 25%; the other four are
        // in 매매 영역, giving 0 of 4. Together they make 1 of 8, which is 12.5 and shows as 13%.
        for (int i = 0; i < 7; ++i) rows.push_back(row("2025-03-05", "l", "1", "패", i < 3 ? "주력 영역" : "매매 영역"));
        // An empty h2 and an h2 of "0" both mean not done, so the 승 on this row and the next
        // counts nowhere. The third extra row is done but has no mark: it raises the total from 8
        // to 9 and stays out of every win rate.
        rows.push_back(row("2025-03-05", "not done", "", "승"));
        rows.push_back(row("2025-03-05", "zero high", "0", "승"));
        rows.push_back(row("2025-03-05", "done, no mark", "1", ""));
        send(rows);
        QCOMPARE(cards(), (QStringList{"9 / 종목", "13% / 1승 7패", "25% / 1승 3패", "0% / 0승 4패"}));
        QCOMPARE(texts("#pfC .pf-card-lbl"), (QStringList{"총 종목", "전체 승률", "주력 승률", "매매 승률"}));
        QCOMPARE(str("pfCV2.style.color"), QString("rgb(248, 113, 113)"));
        QCOMPARE(str("pfCV3.style.color"), QString("rgb(129, 140, 248)"));

        // 2.5 of 100 rounds half up on the page: 1 of 40 judged -> 3%.
        std::vector<ProfitRow> forty = {row("2025-03-05", "w", "1", "승")};
        for (int i = 0; i < 39; ++i) forty.push_back(row("2025-03-05", "l", "1", "패"));
        send(forty);
        QCOMPARE(str("pfCV1.textContent"), QString("3%"));
    }

    // Cards are built once and then updated in place; a theme change builds them anew.
    void cardsUpdateInPlace() {
        send({row("2025-03-05", "a", "1", "승")});
        // Keeping the element itself on window lets the test compare identity: equal text alone
        // couldn't tell an updated card from a rebuilt one.
        js("window._card0=document.querySelector('#pfC .pf-card')");
        send({row("2025-03-05", "a", "1", "패")});
        QVERIFY(js("document.querySelector('#pfC .pf-card')===window._card0").toBool());
        QCOMPARE(str("pfCV1.textContent"), QString("0%"));
        QCOMPARE(str("pfC.getAttribute('data-built')"), QString("1"));
        js("setTheme(false,false)");
        QVERIFY(!js("document.querySelector('#pfC .pf-card')===window._card0").toBool());
        // The rebuilt card still reads 0% although no rows were sent after the theme change, so
        // the page redraws from data it already holds.
        QCOMPARE(str("pfCV1.textContent"), QString("0%"));
        QCOMPARE(js("document.querySelectorAll('#pfC .pf-card').length").toInt(), 4);
    }

    // The cards' endless animations fade or move in pixels only; each shine
    // travels its own card's width, and again after the cards are resized.
    void cardAnimationsFadeOrMoveInPixels() {
        // Makes the panel that holds the cards the only one with class a, and remembers which
        // panels had it so the last step can put them back.
        js("window._shown=Array.from(document.querySelectorAll('.pnl.a'));"
           "document.querySelectorAll('.pnl').forEach(function(p){p.classList.toggle('a',p.contains(pfC));})");
        send({row("2025-03-05", "a", "1", "승")});
        // Gives one line per animation: class, name, duration, delay, then the keyframes. CSS
        // animations have an animationName; those started from script have none and are listed as
        // "script". Elements without animations yield empty strings, which the filter drops.
        const QString describe = QStringLiteral(
            "Array.from(pfC.querySelectorAll('*')).map(function(el){return el.getAnimations().map(function(a){"
            "var t=a.effect.getComputedTiming();return [el.className,a.animationName||'script',t.duration,t.delay,"
            "a.effect.getKeyframes().map(function(k){return k.transform||('opacity '+k.opacity);}).join(' ')].join(' | ');})"
            ".join('\\n');}).filter(String).join('\\n')");
        const QVariantList widths = js("Array.from(pfC.querySelectorAll('.pf-card')).map(function(c){return c.clientWidth;})").toList();
        const QStringList got = str(describe).split('\n');
        QCOMPARE(got.size(), 8);
        QCOMPARE(widths.size(), 4);
        const int w = widths[0].toInt();
        // A panel that isn't laid out would report width 0, and every expected distance below
        // would shrink to 0 with it.
        QVERIFY(w > 100);
        for (int i = 0; i < 4; ++i) {
            const int wi = widths[i].toInt();
            // Each card is slower and later than the one before: card 2 pulses for 3100 ms after a
            // delay of 800 ms.
            QCOMPARE(got[2 * i], QStringLiteral("pf-ring | pfPulse | %1 | %2 | opacity 0 opacity 1 opacity 0")
                                     .arg(2500 + 300 * i).arg(400 * i));
            // For a card 200 px wide the shine runs from -88px to 208px, so it starts left of the
            // card and ends past its right edge. The text must match exactly, and arg() prints a
            // double with at most six significant digits.
            const QString from = QStringLiteral("translateX(%1px)").arg(-0.44 * wi), to = QStringLiteral("translateX(%1px)").arg(1.04 * wi);
            // The end position appears twice: the shine reaches it at the middle keyframe and
            // rests there until the cycle ends. Card 2 takes 6000 ms with a delay of 800 ms.
            QCOMPARE(got[2 * i + 1], QStringLiteral("pf-shine | script | %1 | %2 | %3 %4 %4").arg(5000 + 500 * i).arg(400 * i).arg(from, to));
        }
        // A narrower strip: the shines follow once the page has laid it out.
        js("pfC.style.width='400px'");
        // Reading clientWidth forces a layout, so w2 is the new width at once. The shine is
        // adjusted later, which is why the next comparison polls; keyframe 1 holds the end
        // position.
        const int w2 = js("pfC.querySelector('.pf-card').clientWidth").toInt();
        QVERIFY(w2 < w);
        QTRY_COMPARE(str("pfC.querySelector('.pf-shine').getAnimations()[0].effect.getKeyframes()[1].transform"),
                     QStringLiteral("translateX(%1px)").arg(1.04 * w2));
        js("pfC.style.width='';document.querySelectorAll('.pnl').forEach(function(p){"
           "p.classList.toggle('a',window._shown.indexOf(p)>=0);})");
    }

    // The shines, made by script, wait while the tab is not shown and go on
    // where they would have been when it shows again.
    void shinesWaitWhileTheTabIsHidden() {
        auto show = [&](const char* tab) {
            js(QStringLiteral("document.querySelector('[data-t=\"%1\"]').click()").arg(QString::fromUtf8(tab)));
        };
        show("수익률 집계");
        send({row("2025-03-05", "a", "1", "승")});
        const QString states = QStringLiteral(
            "Array.from(pfC.querySelectorAll('.pf-shine')).map(function(e){var a=e.getAnimations()[0];"
            "return a?a.playState:'none';}).join(' ')");
        // Polls because the animations may not have started right after the send. The startTime
        // check that follows matters too: until it is set, the clock measured below isn't settled.
        QTRY_COMPARE(str(states), QString("running running running running"));
        QTRY_VERIFY(js("pfC.querySelector('.pf-shine').getAnimations()[0].startTime!==null").toBool());
        // At normal speed an animation's time minus the timeline's time stays constant while it
        // runs. A pause makes the difference fall by the paused time: from -1200, a 400 ms pause
        // and a plain resume would leave about -1600.
        const QString clock = QStringLiteral(
            "(function(){var a=pfC.querySelector('.pf-shine').getAnimations()[0];"
            "return a.currentTime-document.timeline.currentTime;})()");
        const double before = js(clock).toDouble();
        show("통계");
        // Compared without polling: the shines must be paused by the time the tab click has been
        // handled, and running again just as promptly on return.
        QCOMPARE(str(states), QString("paused paused paused paused"));
        // Long enough that time lost in the pause would far exceed the 1 ms tolerance below.
        QTest::qWait(400);
        show("수익률 집계");
        QCOMPARE(str(states), QString("running running running running"));
        // The cycle's point follows the page's clock as if it had never stopped.
        QVERIFY2(std::abs(js(clock).toDouble() - before) < 1.0, qPrintable(QString::number(js(clock).toDouble() - before)));
        show("실시간");
    }

    void weekRules_data() {
        // key is the Monday of the date's week in ISO form. label runs from that Monday to Friday,
        // with the month unpadded and the day in two digits, so 2025-05-01, a Thursday, gives
        // 2025-04-28 and "4/28~5/02".
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("Monday") << "2025-03-03" << "2025-03-03" << "3/03~3/07";
        QTest::newRow("Friday") << "2025-03-07" << "2025-03-03" << "3/03~3/07";
        QTest::newRow("Sunday joins the Monday six days before") << "2025-03-09" << "2025-03-03" << "3/03~3/07";
        QTest::newRow("Saturday") << "2025-03-08" << "2025-03-03" << "3/03~3/07";
        QTest::newRow("across a month end") << "2025-05-01" << "2025-04-28" << "4/28~5/02";
        QTest::newRow("Friday in the next month") << "2025-02-26" << "2025-02-24" << "2/24~2/28";
        QTest::newRow("across a year end") << "2025-01-01" << "2024-12-30" << "12/30~1/03";
        QTest::newRow("Sunday across a month end") << "2025-06-01" << "2025-05-26" << "5/26~5/30";
    }
    void weekRules() {
        QFETCH(QString, date);
        QFETCH(QString, key);
        QFETCH(QString, label);
        QCOMPARE(str(QStringLiteral("pfWeekKey(%1)").arg(js_str(date))), key);
        QCOMPARE(str(QStringLiteral("pfWeekRange(%1)").arg(js_str(date))), label);
    }

    // A week across a month end is listed under both months with that month's
    // rows only and the same label; a Sunday row sits in its Monday's week.
    void monthsAndWeeks() {
        // may1 and apr29 share the week of 28 April; the 27th is a Sunday and belongs to the week
        // of 21 April. dec30 has no mark, which gives a month without a win rate.
        send({row("2025-05-01", "may1", "1", "승"), row("2025-04-29", "apr29", "1", "패"),
              row("2025-04-27", "sunday", "1", "승"), row("2024-12-30", "dec30", "1", "")});
        QCOMPARE(str("document.querySelector('.pf-month-btn').textContent"), QString("5월 ▼"));
        QCOMPARE(texts(".pf-wk"), QStringList{"4/28~5/02"});
        QCOMPARE(texts("#pfB td.nm"), QStringList{"may1"});
        QCOMPARE(texts("#pfB td.dt"), QStringList{"05-01"});
        // Months run newest first under a heading for their year, with an empty divider between
        // years. The number before 주 is how many weeks of that month have rows: April has two,
        // with one win and one loss, hence 50%. December has no marked row and shows "-".
        QCOMPARE(texts("#pfMonthDrop > div"),
                 (QStringList{"2025", "5월1주 · 100%", "4월2주 · 50%", "", "2024", "12월1주 · -"}));
        QCOMPARE(str("pfMonthDrop.querySelector('.a').getAttribute('data-month')"), QString("2025-05"));

        js("document.querySelector('.pf-month-btn').click()");
        QCOMPARE(str("pfMonthDrop.style.display"), QString("block"));
        // A click elsewhere on the page closes the menu; picking a month, in the next step, closes
        // it too.
        js("document.body.click()");
        QCOMPARE(str("pfMonthDrop.style.display"), QString("none"));
        js("document.querySelector('.pf-month-btn').click();document.querySelector('[data-month=\"2025-04\"]').click()");
        QCOMPARE(str("pfMonthDrop.style.display"), QString("none"));
        // Weeks are listed newest first and the newest is chosen with the month, so index 1 below
        // is the older week with the Sunday row.
        QCOMPARE(texts(".pf-wk"), (QStringList{"4/28~5/02", "4/21~4/25"}));
        QCOMPARE(texts(".pf-wk.a"), QStringList{"4/28~5/02"});
        QCOMPARE(texts("#pfB td.nm"), QStringList{"apr29"});
        js("document.querySelectorAll('.pf-wk')[1].click()");
        QCOMPARE(texts("#pfB td.nm"), QStringList{"sunday"});
        QCOMPARE(str("_pfWeekKey"), QString("2025-04-21"));
        QCOMPARE(str("document.querySelector('.pf-wk-sum').textContent"), QString("전체1/승1/패0/승률100%"));

        // Rows that no longer hold the chosen week fall back to the month's newest.
        send({row("2025-04-29", "apr29", "1", "패"), row("2025-04-08", "apr8", "1", "승"),
              row("2025-04-09", "apr9", "", "")});
        // April still has rows, so the month is kept and only the week moves on, to 4/28 rather
        // than the older week of 8 and 9 April.
        QCOMPARE(str("_pfMonthKey"), QString("2025-04"));
        QCOMPARE(texts(".pf-wk.a"), QStringList{"4/28~5/02"});
        // And without the chosen month, the newest month.
        send({row("2025-03-04", "mar4", "1", "승"), row("2025-02-03", "feb3", "1", "승")});
        QCOMPARE(str("_pfMonthKey"), QString("2025-03"));
        QCOMPARE(texts("#pfB td.nm"), QStringList{"mar4"});
    }

    void weekSummary() {
        send({row("2025-03-05", "a", "1", "승"), row("2025-03-05", "b", "", "패"), row("2025-03-04", "c", "1", ""),
              row("2025-03-04", "d", "1", "패"), row("2025-03-03", "e", "1", "패")});
        // Unlike the cards, the week's summary counts marks on rows that aren't done: b has no h2,
        // yet its 패 is one of the three losses. Row c has no mark and counts only in the total of
        // 5. The rate is 1 win of 4 marked rows, 25%.
        QCOMPARE(texts(".pf-wk-sum b"), (QStringList{"5", "1", "3", "25%"}));
        QCOMPARE(js("[].map.call(document.querySelectorAll('.pf-wk-sum b'),function(b){return b.style.color})")
                     .toStringList(),
                 (QStringList{"rgb(176, 190, 197)", "rgb(52, 211, 153)", "rgb(248, 113, 113)", "rgb(167, 139, 250)"}));
    }

    // Today is 2025-03-31: one month back is 2025-03-03 (31 February carries over).
    void period() {
        send({row("2025-03-03", "in", "1", "승"), row("2025-03-02", "out", "1", "패"), row("2024-12-31", "q", "1", "패"),
              row("2024-12-30", "old", "1", "패"), row("bad", "bad", "1", "패")});
        // With no period chosen, even the row whose date can't be read is counted.
        QCOMPARE(str("pfCV0.textContent"), QString("5"));
        // The button steps through 전체, 1개월, 3개월 and back to 전체.
        js("pfPeriodBtn.click()");
        QCOMPARE(str("pfPeriodBtn.textContent"), QString("1개월"));
        // The first day of the period is included: 3 March stays and 2 March drops out. The row
        // with the unreadable date drops out as well.
        QCOMPARE(cards().mid(0, 2), (QStringList{"1 / 종목", "100% / 1승 0패"}));
        QCOMPARE(texts("#pfMonthDrop .pf-month-item"), QStringList{"3월1주 · 100%"});
        QCOMPARE(js("_pfRows.length").toInt(), 5);  // the filter never narrows the shared rows
        js("pfPeriodBtn.click()");
        QCOMPARE(str("pfPeriodBtn.textContent"), QString("3개월"));
        // Three months back from 31 March is 31 December, so "q" is just inside and "old", one day
        // earlier, is outside. That leaves one win and two losses, 33%.
        QCOMPARE(cards().mid(0, 2), (QStringList{"3 / 종목", "33% / 1승 2패"}));
        js("pfPeriodBtn.click()");
        QCOMPARE(str("pfPeriodBtn.textContent"), QString("전체"));
        QCOMPARE(str("pfCV0.textContent"), QString("5"));

        // Nothing in the last month: cards of nothing, the shown week stays.
        send({row("2025-01-07", "jan", "1", "승")});
        // The period is back at 전체 here, so a single click selects 1개월, which starts after the
        // January row.
        js("pfPeriodBtn.click()");
        QCOMPARE(cards(), (QStringList{"0 / 종목", "- / ", "- / ", "- / "}));
        QCOMPARE(texts("#pfB td.nm"), QStringList{"jan"});
    }

    void tableCells() {
        // Each field left empty checks its own fallback: vol stays blank, pts shows 0 and r2 shows
        // "-". w1 is set against fw to prove that the first-day mark and the final mark fill
        // separate columns.
        ProfitRow r = row("2025-03-05", "에코프로", "52000", "승", "주력 영역");
        r.close = "51000";
        r.vol = "";
        r.pts = "";
        r.size = "대형";
        r.r1 = "-1.25%";
        r.r2 = "";
        r.w1 = "패";
        send({r});
        QCOMPARE(texts("#pfH th"), (QStringList{"저장일", "종목명", "종가", "등락률", "거래대금(억)", "총점", "영역", "규모",
                                               "1일차고가", "1일차수익률", "1일차승패", "2일차고가", "2일차수익률", "최종승패"}));
        QCOMPARE(texts("#pfB td"), (QStringList{"03-05", "에코프로", "51,000", "+12.5%", "", "0", "주력 영역", "대형",
                                               "10,400", "-1.25%", "패", "52,000", "-", "승"}));
        // The key keeps the full date and the close as stored, "51000", while the cells show
        // "03-05" and "51,000". Code that matches rows by key must use the stored forms.
        QCOMPARE(str("pfB.rows[0].getAttribute('data-key')"), QString("2025-03-05|에코프로|51000"));
        QCOMPARE(str("pfB.rows[0].cells[1].className"), QString("nm"));
    }

    // Names, zones and every other store text show as text, never as markup.
    void storeTextIsText() {
        // The samples cover a tag with a handler, text that closes a double-quoted attribute, the
        // same for single quotes, entities already escaped, and a plain tag. "&lt;b&gt;" has to
        // appear with its entities spelled out, not as <b>.
        const std::string hostile[] = {"<img src=x onerror=\"alert('img')\">", "\"><script>alert('s')</script>",
                                       "' onmouseover='alert(1)' x='", "&lt;b&gt;", "<b>bold</b>"};
        std::vector<ProfitRow> rows;
        for (const std::string& s : hostile) {
            ProfitRow r = row("2025-03-05", s, "1", s, s);
            r.rate = s;
            r.size = s;
            r.close = s;
            rows.push_back(r);
        }
        send(rows);
        QStringList names;
        for (const std::string& s : hostile) names << QString::fromStdString(s);
        QCOMPARE(texts("#pfB td.nm"), names);
        QCOMPARE(js("pfB.querySelectorAll('img,script,b').length").toInt(), 0);
        // A handler could also end up as an attribute of an ordinary cell without adding an
        // element, so attributes are searched separately from tags.
        QCOMPARE(js("[].filter.call(pfB.querySelectorAll('*'),function(e){return e.hasAttribute('onerror')||"
                    "e.hasAttribute('onmouseover')}).length")
                     .toInt(),
                 0);
        // getAttribute returns the decoded value, so the key must come back character for
        // character, quotes included.
        QCOMPARE(str("pfB.rows[0].getAttribute('data-key')"),
                 QString::fromStdString("2025-03-05|" + hostile[0] + "|" + hostile[0]));
        // An image's onerror fires some time after the markup is inserted; without the wait, the
        // list of alerts would be compared too early.
        PageHarness::pause(100);
        QCOMPARE(h->page()->alerts, QStringList());
    }

    // The table calls the own-trades hooks only when they exist.
    void selectionHooks() {
        send({row("2025-03-05", "a", "1", "승"), row("2025-03-04", "b", "1", "패")});
        js("pfB.rows[0].click()");  // no hooks defined: nothing happens
        // _myChecked is keyed by the same date|name|close text as data-key, and here it marks row
        // "b". No redraw is asked for before the next click, so a row drawn earlier must look for
        // the hook when it is clicked.
        js("window._hookCalls=[];window._myChecked={'2025-03-04|b|10000':true};"
           "window.onRowClick=function(row,key){_hookCalls.push('row:'+key+':'+(row.tagName))};"
           "window.toggleMyCheck=function(cell,key){_hookCalls.push('check:'+key+':'+cell.className)};");
        js("pfB.rows[0].click()");
        QCOMPARE(js("_hookCalls").toStringList(), QStringList{"row:2025-03-05|a|10000:TR"});

        // The class alone doesn't alter rows already drawn. Selecting the current week again
        // redraws the table, this time with the checkbox column.
        js("_hookCalls=[];btnMyFilter.classList.add('btn-myfilter-on');pfSelectWeek(_pfWeekKey)");
        QCOMPARE(str("pfH.rows[0].cells[0].className") + str("pfH.rows[0].cells[0].textContent"), QString("cb-th☑"));
        QCOMPARE(js("pfB.querySelectorAll('td.cb-cell > .cb-box').length").toInt(), 2);
        QCOMPARE(str("pfB.rows[1].className"), QString("my-checked-row"));
        QCOMPARE(str("pfB.rows[1].querySelector('.nm').className"), QString("nm my-checked-nm"));
        QCOMPARE(str("pfB.rows[1].querySelector('.cb-box').className"), QString("cb-box on"));
        QCOMPARE(str("pfB.rows[0].querySelector('.cb-box').className"), QString("cb-box"));
        js("pfB.rows[1].querySelector('.cb-cell').click()");
        // The list holds a single entry, so a click on the checkbox cell doesn't reach the row's
        // hook as well.
        QCOMPARE(js("_hookCalls").toStringList(), QStringList{"check:2025-03-04|b|10000:cb-cell"});
    }

    void buttons() {
        h->bridge().clear();
        js("pfSaveBtn.click();pfHighBtn.click();btnAuto.click();");
        // The calls to the bridge have to be flushed before they are read; their order then
        // matches the order of the clicks.
        QVERIFY(h->flushBridge());
        QCOMPARE(h->bridge().calls, (QStringList{"onSaveStocks()", "onFetchHigh()", "onToggleAutoRefresh()"}));
        // The panel's id contains a space, which a CSS selector needs escaped with a backslash,
        // doubled here for the C++ string.
        QCOMPARE(texts("#p-수익률\\ 집계 .pf-act button"),
                 (QStringList{"수동 저장 (현재 주력/매매 종목)", "수동 고가 조회", "전체", "내 매매 선택 모드", "자동갱신"}));
        QCOMPARE(str("selBar.className"), QString("sel-bar"));
        QCOMPARE(str("getComputedStyle(selBar).display"), QString("none"));
        // textContent can be read while the bar is hidden. Runs of whitespace are collapsed so
        // that the markup's line breaks and indents don't matter.
        QCOMPARE(str("selBar.textContent.replace(/\\s+/g,' ').trim()"),
                 QString("0개 선택됨 → 내 매매 집계 보기 선택 초기화 행 클릭 또는 체크박스로 선택"));
    }
};

// The moc include below is needed because a Q_OBJECT class is defined in a .cpp file: without it
// the class's meta-object code would be missing at link time.
PELAMIR_ENGINE_TEST_MAIN(TestPageProfit, QApplication)
#include "test_page_profit.moc"
