// The frameless window's drag, grip and mask, pinning, and the clock's daily
// schedule with an injected time.
#include <QtTest>
#include <QSizeGrip>
#include <QWebEngineView>
#include <unistd.h>

#include "app/application.h"
#include "app/config.h"
#include "app/debuglog.h"
#include "app/guard.h"
#include "tests/shell/observed_window.h"
#include "tests/shell/window_page.h"
#include "tests/peers/engine_main.h"

// Drives an ObservedWindow directly and checks what it records and how its geometry changes. Clock
// tests pass made-up times to update_clock_at() and compare the recorded scripts and calls. Drag
// tests hand mouse events straight to the window's event filter and handlers, then read its
// position. The tests build their own window, so day flags and drag state do not carry over, but
// they share one temporary data directory, which must be set up before the first window.
class TestFrameClock : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    static QDateTime at(int h, int m, int s = 0) { return QDateTime(QDate(2025, 3, 7), QTime(h, m, s)); }
    // The global position is worked out from where the window is now, so the same local point
    // gives another global point once the window has moved. Drag steps that need a fixed screen
    // position build their event by hand.
    static void send(ObservedWindow& w, QObject* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
                     Qt::MouseButtons buttons, bool* consumed = nullptr) {
        QMouseEvent e(type, local, w.mapToGlobal(local), button, buttons, Qt::NoModifier);
        // The filter is called directly, without the event loop. Its result is what matters: true
        // means the event stops here, false lets it go on to the page.
        bool c = w.eventFilter(target, &e);
        if (consumed) *consumed = c;
    }

private slots:
    void initTestCase() {
        // Set before init_paths(), so that the paths are initialised with APPDATA already pointing
        // at the temporary directory.
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
    }

    void clockText() {
        ObservedWindow w;
        w.forward = false;
        w.update_clock_at(at(9, 5, 3));
        QCOMPARE(w.scripts, QStringList{"updateClock(\"2025-03-07  09:05:03\")"});
        // 09:05 matches no scheduled minute, so the tick only updates the clock.
        QVERIFY(w.calls.isEmpty());
    }

    void schedule_data() {
        QTest::addColumn<QList<QDateTime>>("ticks");
        QTest::addColumn<bool>("topStocks");
        QTest::addColumn<QStringList>("calls");
        QList<QDateTime> minute1530, minute1532;
        // Ticks at seconds 0, 20 and 40 of the same minute, so a job that ran on every tick would
        // show up three times instead of once.
        for (int s = 0; s < 60; s += 20) {
            minute1530 << at(15, 30, s);
            minute1532 << at(15, 32, s);
        }
        QTest::newRow("15:30 once") << minute1530 << true << QStringList{"auto_fetch_high_prices"};
        QTest::newRow("15:32 once") << minute1532 << true << QStringList{"auto_save_stocks"};
        QTest::newRow("15:32 needs top stocks") << minute1532 << false << QStringList{};
        QTest::newRow("15:31 nothing") << QList<QDateTime>{at(15, 31)} << true << QStringList{};
        // Captures have no once-a-day flag: the three ticks inside 10:00 give three calls, and
        // 10:01 gives none.
        QTest::newRow("captures every tick of 10:00")
            << QList<QDateTime>{at(10, 0, 0), at(10, 0, 1), at(10, 0, 59), at(10, 1, 0)} << true
            << QStringList{"_capture_timeline(10)", "_capture_timeline(10)", "_capture_timeline(10)"};
        // Hours 10 and 15 capture on the hour; 9, 16 and 0 lie outside and add nothing.
        QTest::newRow("capture bounds")
            << QList<QDateTime>{at(9, 0), at(10, 0), at(15, 0), at(16, 0), at(0, 0)} << true
            << QStringList{"_capture_timeline(10)", "_capture_timeline(15)"};
        // at() keeps the same date throughout, so it is the 00:00 tick itself that lets both jobs
        // run a second time, not a change of date.
        QTest::newRow("midnight clears the flags")
            << QList<QDateTime>{at(15, 30), at(15, 32), at(0, 0), at(15, 30), at(15, 32)} << true
            << QStringList{"auto_fetch_high_prices", "auto_save_stocks", "auto_fetch_high_prices", "auto_save_stocks"};
    }
    void schedule() {
        QFETCH(QList<QDateTime>, ticks);
        QFETCH(bool, topStocks);
        QFETCH(QStringList, calls);
        ObservedWindow w;
        w.forward = false;
        // One default entry is enough, as the 15:32 save depends on the list not being empty.
        if (topStocks) w.current_top_stocks.push_back(LiveStock{});
        for (const QDateTime& t : ticks) w.update_clock_at(t);
        QCOMPARE(w.calls, calls);
        // The clock text goes out once per tick, whether or not a job ran.
        QCOMPARE(w.scripts.size(), ticks.size());
    }

    // A job that fails is tried again on the next tick of its minute; its
    // flag is set only once it returned normally.
    void failingJobRetriedWithinItsMinute() {
        ObservedWindow w;
        w.forward = false;
        w.current_top_stocks.push_back(LiveStock{});
        w.failJobs = 1;
        // The exception leaves update_clock_at(), so the caller has to catch it.
        QVERIFY_EXCEPTION_THROWN(w.update_clock_at(at(15, 32, 0)), std::runtime_error);
        QVERIFY(!w.saved_today);
        w.update_clock_at(at(15, 32, 1));
        QVERIFY(w.saved_today);
        w.update_clock_at(at(15, 32, 2));
        // The failed attempt is recorded too: one entry from second 0, one from the retry at
        // second 1, and none from second 2, when the flag was already set.
        QCOMPARE(w.calls, QStringList({"auto_save_stocks", "auto_save_stocks"}));
        // Through the timer, the error is logged and the next tick still runs.
        w.failJobs = 1;
        w.fetched_high_today = false;
        // guarded() returns false when its callable throws, and the 15:30 flag stays clear just as
        // the 15:32 one did.
        QVERIFY(!guarded("tick", [&] { w.update_clock_at(at(15, 30)); }));
        QVERIFY(!w.fetched_high_today);
    }

    void liveDisplaySwitch() {
        ObservedWindow w;
        w.forward = false;
        QVERIFY(w._ws_display);
        // Switching off only updates the button. Switching back on also requests data at once,
        // which is why calls stays empty until the second toggle.
        w.toggle_timer();
        QVERIFY(!w._ws_display);
        QCOMPARE(w.scripts, QStringList{"updatePlayBtn(false)"});
        QVERIFY(w.calls.isEmpty());
        w.toggle_timer();
        QCOMPARE(w.scripts, QStringList({"updatePlayBtn(false)", "updatePlayBtn(true)"}));
        QCOMPARE(w.calls, QStringList{"request_data"});
        QCOMPARE(w.get_interval_ms(), 5000);
    }

    void gripAndMaskFollowResize() {
        ObservedWindow w;
        w.show();
        w.resize(1400, 800);
        QTRY_COMPARE(w.size(), QSize(1400, 800));
        // The 20 by 20 grip keeps 2 pixels from the right and bottom edges: 1400 - 22 = 1378 and
        // 800 - 22 = 778.
        QCOMPARE(w.sizegrip->geometry(), QRect(1378, 778, 20, 20));
        QRegion mask = w.mask();
        QVERIFY(mask.contains(QPoint(700, 400)));
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(!mask.contains(QPoint(1399, 799)));
        // The cut at the corner ends within 16 pixels along the top edge, while the corner pixel
        // itself is masked out.
        QVERIFY(mask.contains(QPoint(16, 0)));
        w.resize(1500, 900);
        QTRY_COMPARE(w.sizegrip->pos(), QPoint(1478, 878));
        // x = 1480 lies beyond the earlier width of 1400, so a mask left over from the first
        // resize would fail here.
        QVERIFY(w.mask().contains(QPoint(1480, 450)));
    }

    // The window cannot be made smaller than the size at which the page keeps
    // its nine tabs and the title bar's controls in reach (the page tests
    // look at every scene at that size); the page fills it, at the zoom of
    // the screen's DPI (at most 1, so never larger).
    void minimumSize() {
        ObservedWindow w;
        QCOMPARE(w.minimumSize(), QSize(MAIN_WINDOW_MIN_WIDTH, MAIN_WINDOW_MIN_HEIGHT));
        QCOMPARE(w.minimumSize(), QSize(1000, 560));
        QVERIFY(main_window_geometry(QRect(0, 0, 1024, 600)).width() >= MAIN_WINDOW_MIN_WIDTH);
        w.show();
        QVERIFY(windowtest::page_ready(w));
        // The request is below the minimum in both directions, so the window settles at 1000 by
        // 560.
        w.resize(620, 380);
        QTRY_COMPARE(w.size(), QSize(1000, 560));
        QCOMPARE(w.sizegrip->pos(), QPoint(978, 538));
        const double zoom = w.web->zoomFactor();
        QVERIFY(zoom <= 1.0);
        auto pageSide = [&](const char* side) {
            // The page measures in CSS pixels; multiplying by the zoom gives window pixels. At a
            // zoom of 0.8, an innerWidth of 1250 stands for 1000.
            return windowtest::page_eval(w.web, QString::fromLatin1(side)).toDouble() * zoom;
        };
        // The page learns of its new size some time after the window, hence the retry; the margin
        // of 2 absorbs rounding.
        QTRY_VERIFY(qAbs(pageSide("innerWidth") - 1000) < 2 && qAbs(pageSide("innerHeight") - 560) < 2);
        QCOMPARE(windowtest::page_eval(w.web, QStringLiteral(
                     "Math.round(document.querySelector('#tabBar .tab:last-child').getBoundingClientRect().right)<=innerWidth"))
                     .toBool(),
                 true);
    }

    void titleBandDrag() {
        ObservedWindow w;
        w.move(100, 100);
        const QPoint start = w.pos();
        // Starts as true, so the check after the first press proves that the filter really
        // returned false.
        bool consumed = true;
        // y = 60 is outside the band: no drag.
        send(w, w.web, QEvent::MouseButtonPress, {300, 60}, Qt::LeftButton, Qt::LeftButton, &consumed);
        QVERIFY(!consumed);
        QVERIFY(!w._drag_pos);
        send(w, w.web, QEvent::MouseButtonRelease, {300, 60}, Qt::LeftButton, Qt::NoButton);
        // Right button in the band: no drag, and a later left move moves nothing.
        send(w, w.web, QEvent::MouseButtonPress, {300, 10}, Qt::RightButton, Qt::RightButton);
        QVERIFY(!w._drag_pos);
        send(w, w.web, QEvent::MouseMove, {350, 20}, Qt::NoButton, Qt::LeftButton, &consumed);
        QVERIFY(!consumed);
        QCOMPARE(w.pos(), start);
        send(w, w.web, QEvent::MouseButtonRelease, {300, 10}, Qt::RightButton, Qt::NoButton);
        // y = 59 starts a drag; the page still gets the press.
        send(w, w.web, QEvent::MouseButtonPress, {300, 59}, Qt::LeftButton, Qt::LeftButton, &consumed);
        QVERIFY(!consumed);
        QVERIFY(w._drag_pos);
        // The stored value is the cursor's offset from the window's top-left corner, which later
        // moves subtract from the global position.
        QCOMPARE(*w._drag_pos, QPoint(300, 59));
        // Moves with the left button move the window and are consumed.
        QMouseEvent move(QEvent::MouseMove, QPoint(0, 0), start + QPoint(340, 79), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QVERIFY(w.eventFilter(w.web, &move));
        // The cursor is at start + (340, 79); less the offset (300, 59) that leaves start + (40,
        // 20). The event's local point is (0, 0), so only the global one can give this result.
        QCOMPARE(w.pos(), start + QPoint(40, 20));
        // The release ends the drag and reaches the page.
        QMouseEvent release(QEvent::MouseButtonRelease, QPoint(0, 0), start + QPoint(340, 79), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QVERIFY(!w.eventFilter(w.web, &release));
        QVERIFY(!w._drag_pos);
    }

    void ownSurfaceDrag() {
        ObservedWindow w;
        w.move(200, 200);
        const QPoint start = w.pos();
        QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), QPoint(1000, 1000), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        w.mousePressEvent(&press);
        QMouseEvent move(QEvent::MouseMove, QPoint(5, 5), QPoint(1010, 995), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        w.mouseMoveEvent(&move);
        // Only the global point changed, from (1000, 1000) to (1010, 995), so the window moves by
        // (10, -5).
        QCOMPARE(w.pos(), start + QPoint(10, -5));
        QMouseEvent release(QEvent::MouseButtonRelease, QPoint(5, 5), QPoint(1010, 995), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        // A release of the right button ends this drag as well, and the move sent after it no
        // longer shifts the window.
        w.mouseReleaseEvent(&release);
        QVERIFY(!w.oldPos);
        w.mouseMoveEvent(&move);
        QCOMPARE(w.pos(), start + QPoint(10, -5));
    }

    void pinning() {
        ObservedWindow w;
        w.show();
        w.toggle_topmost(1);
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        // The argument sets the state and does not flip it, so a repeated 1 keeps the window
        // pinned.
        w.toggle_topmost(1);
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        w.toggle_topmost(0);
        QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint));
        // Qt hides a window when its flags are changed, so it must be shown again after each
        // switch.
        QVERIFY(w.isVisible());
    }

    void closeLogsAndAccepts() {
        // Removing the old log first means that the line read below was written during this test.
        QFile::remove(QString::fromStdString(_get_debug_log_path()));
        ObservedWindow w;
        w.show();
        QVERIFY(w.close());
        QFile f(QString::fromStdString(_get_debug_log_path()));
        // Opened without text mode, so the CR LF at the end of the line is compared as stored.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).endsWith(QString::fromUtf8("[INFO] 앱 정상 종료 (closeEvent)\r\n")));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestFrameClock, Application)
#include "test_frame_clock.moc"
