/*
 * Checks the maintenance dialog by building it from an Args value and reading its child labels by
 * name. The text table separates an argument left unset from one set to an empty string, since the
 * subtitle treats the two differently. The other tests cover the place over a parent, a clock that
 * runs while the dialog is not even shown, and the button that ends a modal run.
 */
#include <QtTest>

#include "popups/maintenance_dialog.h"

using namespace pelamir;

class TestMaintenanceDialog : public QObject {
    Q_OBJECT

    static QLabel* label(MaintenanceDialog& d, const char* name) { return d.findChild<QLabel*>(name); }

private slots:
    // The first three columns are QVariant so that a row can leave an argument unset: an invalid
    // value means unset, which a plain QString column could not tell from an empty text.
    void texts_data() {
        QTest::addColumn<QVariant>("msg");
        QTest::addColumn<QVariant>("title");
        QTest::addColumn<QVariant>("subtitle");
        QTest::addColumn<bool>("contact");
        QTest::addColumn<QString>("shownMsg");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownSubtitle");  // "-" for no subtitle line
        const QString dm = QString::fromUtf8(MaintenanceDialog::DEFAULT_MSG);
        const QString dt = QString::fromUtf8(MaintenanceDialog::DEFAULT_TITLE);
        const QString ds = QString::fromUtf8(MaintenanceDialog::DEFAULT_SUBTITLE);
        QTest::newRow("all defaults") << QVariant() << QVariant() << QVariant() << true << dm << dt << ds;
        QTest::newRow("empty texts mean defaults") << QVariant("") << QVariant("") << QVariant() << true << dm << dt << ds;
        // An empty subtitle is a request for no line at all, while an empty message or title falls
        // back to its default.
        QTest::newRow("empty subtitle hides the line")
            << QVariant("a\nb") << QVariant("연결 실패") << QVariant("") << false << "a\nb" << QString::fromUtf8("연결 실패") << "-";
        QTest::newRow("own subtitle") << QVariant("m") << QVariant("t") << QVariant("s") << true << "m" << "t" << "s";
        QTest::newRow("markup stays text") << QVariant("<b>x</b>") << QVariant("<i>t</i>") << QVariant() << true
                                           << "<b>x</b>" << "<i>t</i>" << ds;
    }
    void texts() {
        QFETCH(QVariant, msg);
        QFETCH(QVariant, title);
        QFETCH(QVariant, subtitle);
        QFETCH(bool, contact);
        QFETCH(QString, shownMsg);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownSubtitle);
        MaintenanceDialog::Args a;
        // Assigned only when the row has a value; otherwise the field keeps the state that Args
        // starts with.
        if (msg.isValid()) a.msg = msg.toString();
        if (title.isValid()) a.title = title.toString();
        if (subtitle.isValid()) a.subtitle = subtitle.toString();
        a.show_contact = contact;
        MaintenanceDialog d(a);
        QCOMPARE(d.size(), QSize(360, 340));
        QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(label(d, "message")->text(), shownMsg);
        QCOMPARE(label(d, "message")->textFormat(), Qt::PlainText);
        QCOMPARE(label(d, "title")->text(), shownTitle);
        QCOMPARE(label(d, "title")->textFormat(), Qt::PlainText);
        // The label must not exist at all. A hidden or empty one would still be found by name.
        if (shownSubtitle == "-") QVERIFY(!label(d, "subtitle"));
        else QCOMPARE(label(d, "subtitle")->text(), shownSubtitle);
        QCOMPARE(label(d, "contact") != nullptr, contact);
        if (contact) QVERIFY(label(d, "contact")->text().startsWith(QString::fromUtf8("문의  ")));
    }

    // Centring for a size of 360 x 340, rounded down. The second row gives (359 - 360) / 2 = -0.5,
    // so -1 and x = 99, and (341 - 340) / 2 = 0.5, so 0 and y = 50.
    void placement_data() {
        QTest::addColumn<QRect>("parent");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("centred") << QRect(100, 50, 1000, 700) << QPoint(420, 230);
        QTest::newRow("narrow parent floors") << QRect(100, 50, 359, 341) << QPoint(99, 50);
    }
    void placement() {
        QFETCH(QRect, parent);
        QFETCH(QPoint, expected);
        QWidget p;
        p.setGeometry(parent);
        MaintenanceDialog::Args a;
        a.parent = &p;
        MaintenanceDialog d(a);
        QCOMPARE(d.pos(), expected);
    }

    void clockShowsTimeAtOnceAndTicks() {
        // The braces matter: with Args() this line would declare a function instead of a dialog.
        MaintenanceDialog d(MaintenanceDialog::Args{});
        QVERIFY(d.clockLabel()->text() != "00:00:00");
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(d.clockLabel()->text()).hasMatch());
        QString first = d.clockLabel()->text();
        // The text has a resolution of one second, so 2.5 seconds leave room for a late tick.
        QTRY_VERIFY_WITH_TIMEOUT(d.clockLabel()->text() != first, 2500);
    }

    void buttonAcceptsAndEndsTheModalRun() {
        MaintenanceDialog d(MaintenanceDialog::Args{});
        QCOMPARE(d.button()->text(), QString::fromUtf8("확인 후 종료"));
        // Scheduled before exec(), which blocks until the dialog closes. The timer fires inside
        // the dialog's own event loop.
        QTimer::singleShot(50, d.button(), &QPushButton::click);
        QCOMPARE(d.exec(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestMaintenanceDialog)
#include "test_maintenance_dialog.moc"
