// The alert bar: its texts and look per mode, its place, plain-text names,
// the blinking dot and its own close; the window's call with its sound.
#include <QtTest>
#include <QLabel>
#include <QPointer>

#include "popups/alert_toast.h"

using namespace pelamir;

// Gives the first n capital letters, so letters(3) is A, B, C. A count then stands for a whole
// list in the table below.
static QStringList letters(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << QString(QChar('A' + i));
    return out;
}

class TestAlertToast : public QObject {
    Q_OBJECT

    static QLabel* label(QDialog* t, const char* name) { return t->findChild<QLabel*>(name); }

private slots:
    // Up to five names are shown in full and the rest only counted: seven letters give A to E and
    // a remainder of 7 - 5 = 2. The rows for five and six sit on either side of that limit.
    void namesText_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << "A";
        QTest::newRow("five") << 5 << "A, B, C, D, E";
        QTest::newRow("six") << 6 << QString::fromUtf8("A, B, C, D, E 외 1개");
        QTest::newRow("seven") << 7 << QString::fromUtf8("A, B, C, D, E 외 2개");
    }
    void namesText() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(alert_names_text(letters(count)), text);
    }

    // Each row holds the label text and the three colours for one mode.
    void lookPerMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("dot");
        QTest::addColumn<QString>("timer");
        QTest::addColumn<QString>("border");
        QTest::newRow("leave") << "leave" << QString::fromUtf8("주력 종목 이탈") << "#f59e0b" << "#7a5a30" << "rgba(251,146,60,0.30)";
        QTest::newRow("first") << "first" << QString::fromUtf8("주력 종목 감지") << "#7c3aed" << "#7a3030" << "rgba(124,58,237,0.30)";
        QTest::newRow("enter") << "enter" << QString::fromUtf8("신규 종목 감지") << "#ef4444" << "#7a3030" << "rgba(239,68,68,0.30)";
        // Modes are matched by exact case: "LEAVE" is not "leave", so it gets the same look as
        // "enter". An unknown mode still gives a complete bar.
        QTest::newRow("unknown") << "LEAVE" << QString::fromUtf8("신규 종목 감지") << "#ef4444" << "#7a3030" << "rgba(239,68,68,0.30)";
    }
    void lookPerMode() {
        QFETCH(QString, mode);
        QFETCH(QString, label);
        QFETCH(QString, dot);
        QFETCH(QString, timer);
        QFETCH(QString, border);
        QWidget win;
        win.setGeometry(100, 40, 1400, 900);
        QPointer<QDialog> t = show_alert_toast(&win, {"가"}, mode);
        // The class name is needed here because the local QString called label hides the static
        // helper of that name.
        QCOMPARE(TestAlertToast::label(t, "lbl_msg")->text(), label);
        // The semicolon closes the match, so a longer colour value that merely starts with the
        // same characters would not pass.
        QVERIFY(TestAlertToast::label(t, "dot")->styleSheet().contains("color: " + dot + ";"));
        QVERIFY(TestAlertToast::label(t, "lbl_timer")->styleSheet().contains("color: " + timer + ";"));
        QCOMPARE(TestAlertToast::label(t, "lbl_timer")->text(), QString::fromUtf8("3초 후 닫힘"));
        QVERIFY(t->findChild<QWidget*>("sep")->styleSheet().contains(border));
        // The separator and the container's outline share one border colour, so both are checked
        // against the same column.
        QVERIFY(t->findChild<QWidget*>("container")->styleSheet().contains("1px solid " + border));
        QVERIFY(t->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(t->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(t->size(), QSize(560, 48));
        QVERIFY(t->isVisible());
        // The bar must not block the window under it, so show_alert_toast() returns while the bar
        // is still up.
        QVERIFY(!t->isModal());
        // Deletes the bar now instead of letting it run out its three seconds.
        delete t;
    }

    // The expected x is the window's left edge plus (width - 800) / 2 rounded down, and y is its
    // top edge plus 18. For the first row that is 100 + 600 / 2 = 400 and 40 + 18 = 58.
    void position_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("1400x900 at (100,40)") << QRect(100, 40, 1400, 900) << QPoint(400, 58);
        QTest::newRow("400 wide") << QRect(300, 0, 400, 300) << QPoint(100, 18);
        // Here (561 - 800) / 2 is -119.5 and must become -120. Plain integer division in C++ would
        // cut towards zero and give -119.
        QTest::newRow("odd width floors") << QRect(0, -10, 561, 100) << QPoint(-120, 8);
        QTest::newRow("narrower than the bar floors down") << QRect(0, 0, 559, 100) << QPoint(-121, 18);
    }
    void position() {
        QFETCH(QRect, window);
        QFETCH(QPoint, at);
        QCOMPARE(alert_toast_pos(window), at);
    }

    // Server names are text: markup shows as it stands, and a very long list
    // is cut at the bar's end without moving the dot, the label or the line.
    void namesArePlainTextAndNeverPushTheLook() {
        QWidget win;
        win.setGeometry(0, 0, 1400, 900);
        // Both bars use the same mode, so the length of the names is the only thing that can move
        // the parts compared below.
        QPointer<QDialog> shortBar = show_alert_toast(&win, {"<b>굵게</b>"}, "leave");
        QLabel* names = label(shortBar, "lbl_stocks");
        QCOMPARE(names->textFormat(), Qt::PlainText);
        QCOMPARE(names->text(), QString("<b>굵게</b>"));
        QStringList longNames;
        // Five names of forty Hangul syllables each: far too wide for a bar of 560 pixels, yet few
        // enough that no remainder is added to the text.
        for (int i = 0; i < 5; ++i) longNames << QString(40, QChar(0xAC00 + i));
        QPointer<QDialog> longBar = show_alert_toast(&win, longNames, "leave");
        // Lets pending layout work run, so that the geometries read next are final.
        QCoreApplication::processEvents();
        // The label keeps the whole text. Only what is drawn gets cut, so the comparison is with
        // the full joined names.
        QCOMPARE(label(longBar, "lbl_stocks")->text(), alert_names_text(longNames));
        for (const char* part : {"dot", "lbl_msg"})
            QCOMPARE(label(longBar, part)->geometry(), label(shortBar, part)->geometry());
        QCOMPARE(longBar->findChild<QWidget*>("sep")->geometry(), shortBar->findChild<QWidget*>("sep")->geometry());
        QCOMPARE(label(longBar, "lbl_msg")->text(), QString::fromUtf8("주력 종목 이탈"));
        // The bar is only 48 pixels high, so a wrapped second line would have no room.
        QVERIFY(!label(longBar, "lbl_stocks")->wordWrap());
        delete shortBar;
        delete longBar;
    }

    // The dot's colour goes and comes every blink; the bar closes and is gone
    // on its own after its time.
    void blinksAndClosesItself() {
        QWidget win;
        // Blinks every 40 ms and closes after 400 ms, which keeps the test short and still leaves
        // time for several blinks.
        QPointer<QDialog> t = show_alert_toast(&win, {"가"}, "first", 40, 400);
        QLabel* dot = label(t, "dot");
        QVERIFY(dot->styleSheet().contains("#7c3aed"));
        QTRY_VERIFY_WITH_TIMEOUT(dot->styleSheet().contains("color: transparent;"), 300);
        // Seeing the colour again after the transparent phase shows that the dot toggles and does
        // not just go out once.
        QTRY_VERIFY_WITH_TIMEOUT(dot->styleSheet().contains("#7c3aed"), 300);
        QVERIFY(t);
        // The QPointer turns null only when the dialog is destroyed, so a bar that was merely
        // hidden would fail here.
        QTRY_VERIFY_WITH_TIMEOUT(!t, 2000);
    }
};

// Label and dialog tests need a QApplication, which this macro creates when QtWidgets is in use.
QTEST_MAIN(TestAlertToast)
#include "test_alert_toast.moc"
