// The "Z뉴스" badge in the real page: the program's time stamp scripts
// (start-up and later polls) and the button's press, in sequence.
#include <QtTest>
#include <QWebEngineView>
#include <cmath>

#include "page/page.h"
#include "sync/briefing.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"

using pagetest::PageHarness;
using namespace pelamir;

// Checks when the news badge lights and clears, and how its blink is painted. Stamps enter through
// the script from briefing_ua_script, whose second argument tells the start-up check from a later
// poll, and presses are real clicks on the button. Results are read back from the button's class,
// the page's last seen stamp and the calls recorded by the bridge. One page is loaded for the
// whole run, so a test has to leave it usable for the next, and init wipes the badge state in
// between.
class TestPageBriefing : public QObject {
    Q_OBJECT
    PageHarness* h = nullptr;

    QVariant js(const QString& code) { return h->run(code); }
    // Reads only the class that switches the badge on; what is actually painted is checked
    // separately in blinkOverridesInlineColours.
    bool lit() { return js("document.getElementById('cbBriefing').classList.contains('briefing-new')").toBool(); }

private slots:
    void initTestCase() {
        h = new PageHarness;
        QVERIFY2(h->load(get_html_template()), qPrintable(h->error()));
    }
    void cleanupTestCase() { delete h; }
    void init() {
        // A fresh page state: nothing delivered, nothing seen.
        js("document.getElementById('cbBriefing').classList.remove('briefing-new');"
           "delete window._briefingUpdatedAt;_briefingLastSeen='';");
        h->bridge().clear();
    }

    // Steps: "init:T" the start-up check delivers T, "poll:T" a later poll,
    // "press" the button, "press-early" the button before the channel is up.
    // After each step: the badge (1 lit, 0 off) and the stamp counted as seen.
    void sequence_data() {
        // The three columns run in parallel: steps[i] is followed by badge character i and seen
        // entry i, so a new row needs equal lengths in all three.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("badges");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("start-up marks the current one seen")
            << QStringList{"init:2026-03-02 09:00", "poll:2026-03-02 09:00"} << "00"
            << QStringList{"2026-03-02 09:00", "2026-03-02 09:00"};
        // Start-up counts a as seen, so b lights the badge and a repeated b keeps it lit. The
        // press moves the seen stamp to b, and the same b then leaves the badge off.
        QTest::newRow("a different stamp lights it, a press clears it")
            << QStringList{"init:a", "poll:b", "poll:b", "press", "poll:b"} << "01100"
            << QStringList{"a", "a", "a", "b", "b"};
        // Stamps are compared as text, not as times, so a T in place of the space is a new stamp.
        QTest::newRow("same moment written otherwise counts as new")
            << QStringList{"init:2026-03-02 09:00:00", "poll:2026-03-02T09:00:00"} << "01"
            << QStringList{"2026-03-02 09:00:00", "2026-03-02 09:00:00"};
        // With no start-up stamp the seen value is still empty, so the first poll differs from it.
        QTest::newRow("start-up check failed: the first poll lights it")
            << QStringList{"poll:a"} << "1" << QStringList{""};
        QTest::newRow("press before any stamp keeps nothing seen")
            << QStringList{"press", "poll:a"} << "01" << QStringList{"", ""};
        QTest::newRow("back to the seen stamp turns it off")
            << QStringList{"init:a", "poll:b", "poll:a"} << "010" << QStringList{"a", "a", "a"};
        QTest::newRow("non-ASCII stamps arrive intact")
            << QStringList{"init:3월 2일 오후", "poll:3월 2일 오후", "poll:3월 3일"} << "001"
            << QStringList{"3월 2일 오후", "3월 2일 오후", "3월 2일 오후"};
        QTest::newRow("a press before the channel is up still clears")
            << QStringList{"init:a", "poll:b", "press-early"} << "010" << QStringList{"a", "a", "b"};
    }
    void sequence() {
        QFETCH(QStringList, steps);
        QFETCH(QString, badges);
        QFETCH(QStringList, seen);
        // Counts only ordinary presses; an early one has no channel and must leave no call behind.
        int presses = 0;
        for (int i = 0; i < steps.size(); ++i) {
            const QString& s = steps[i];
            if (s.startsWith("init:") || s.startsWith("poll:")) {
                // Both prefixes are five characters long, so mid(5) leaves the bare stamp.
                js(briefing_ua_script(Json(s.mid(5).toStdString()), s.startsWith("init:")));
            } else if (s == "press") {
                js("document.getElementById('cbBriefing').click()");
                ++presses;
            } else {
                // Hides the bridge object B for one click and puts it back in the same script, so
                // later steps find the channel again.
                js("window._B=B;B=null;document.getElementById('cbBriefing').click();B=window._B;delete window._B;");
            }
            QCOMPARE(lit() ? '1' : '0', badges[i].toLatin1());
            QCOMPARE(js("_briefingLastSeen").toString(), seen[i]);
        }
        // Bridge calls arrive asynchronously, so they are flushed before the list is compared.
        QVERIFY(h->flushBridge());
        QStringList calls;
        for (int i = 0; i < presses; ++i) calls << "onShowBriefing()";
        QCOMPARE(h->bridge().calls, calls);
    }

    // The blink runs for ever between its dim and its bright state, and its
    // colours win over the button's own: the fill drawn is red at 0.25 at
    // the start of a cycle and at 0.4 halfway through it.
    void blinkOverridesInlineColours() {
        js(briefing_ua_script(Json("a"), true));
        js(briefing_ua_script(Json("b"), false));
        QVERIFY(lit());
        // The two pseudo-elements are joined with ::after first, then ::before; the expected
        // strings below depend on that order.
        const QVariantMap st = js("(function(){var c=getComputedStyle(cbBriefing),a=getComputedStyle(cbBriefing,'::after'),"
                                  "b=getComputedStyle(cbBriefing,'::before');"
                                  "return {bg:c.backgroundColor,bd:c.borderTopColor,n:a.animationName+' '+b.animationName,"
                                  "d:a.animationDuration+' '+b.animationDuration,i:a.animationIterationCount+' '+b.animationIterationCount};})()")
                                   .toMap();
        QCOMPARE(st["bg"].toString(), QString("rgba(239, 68, 68, 0.25)"));
        QCOMPARE(st["bd"].toString(), QString("rgba(239, 68, 68, 0.9)"));
        QCOMPARE(st["n"].toString(), QString("briefingNewBlink briefingNewDim"));
        QCOMPARE(st["d"].toString(), QString("0.8s 0.8s"));
        QCOMPARE(st["i"].toString(), QString("infinite infinite"));
        // The fill's colour over the dark bar (#0a0b0f), 4 px inside the button's left end.
        const QVariantList at = js("(function(){var r=cbBriefing.getBoundingClientRect();"
                                   "return [Math.round(r.left+4),Math.round(r.top+r.height/2)];})()").toList();
        QCOMPARE(at.size(), 2);
        // Freezes the button's animations at a chosen time, then waits for a repaint before
        // sampling the pixel. An animation on a pseudo-element reports the button itself as its
        // target, so the filter catches both. With a cycle of 800 ms, 400 is the halfway point.
        auto fillAt = [&](int ms) {
            js(QStringLiteral("document.getAnimations().forEach(function(a){if(a.effect.target===cbBriefing){a.pause();a.currentTime=%1;}})").arg(ms));
            PageHarness::pause(400);
            return h->view()->grab().toImage().pixelColor(at[0].toInt(), at[1].toInt());
        };
        // Blends the red fill over the bar colour: alpha 0.25 gives about (67, 25, 28) and 0.4
        // about (102, 34, 36). Two steps of tolerance per channel absorb rounding.
        auto near = [](const QColor& c, double alpha) {
            const double r = 239 * alpha + 10 * (1 - alpha), g = 68 * alpha + 11 * (1 - alpha), b = 68 * alpha + 15 * (1 - alpha);
            return std::abs(c.red() - r) <= 2 && std::abs(c.green() - g) <= 2 && std::abs(c.blue() - b) <= 2;
        };
        const QColor dim = fillAt(0), bright = fillAt(400);
        QVERIFY2(near(dim, 0.25), qPrintable(dim.name()));
        QVERIFY2(near(bright, 0.4), qPrintable(bright.name()));
        // The page is shared, so the frozen animations are set running again.
        js("document.getAnimations().forEach(function(a){if(a.effect.target===cbBriefing)a.play();})");
        QVERIFY(h->page()->errors.isEmpty());
    }

    void missingButtonIsSkipped() {
        // Changing the id makes the lookup fail while the element stays in the page, so it can be
        // restored for other tests.
        js("window._cb=document.getElementById('cbBriefing');_cb.id='cbGone';");
        js(briefing_ua_script(Json("x"), false));
        js("markBriefingSeen()");
        js("_cb.id='cbBriefing';delete window._cb;");
        QVERIFY(!lit());
        // The press handler still records the stamp as seen when there is no button to update.
        QCOMPARE(js("_briefingLastSeen").toString(), QString("x"));
        QVERIFY(h->page()->errors.isEmpty());
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestPageBriefing, QApplication)
#include "test_page_briefing.moc"
