/*
 * Checks that an exception leaving a slot or timer target is logged and that the event loop
 * carries on with the next event. Target supplies the failing handlers; a case posts them, lets
 * the loop run until a counter reaches its value, then reads the log. main creates the program's
 * own Application first, since the events are delivered through it.
 */
#include <QtTest>
#include <stdexcept>

#include "app/application.h"
#include "app/debuglog.h"
#include "app/guard.h"

using namespace pelamir;

// A receiver whose queued handler fails the first time.
class Target : public QObject {
    Q_OBJECT
public:
    int calls = 0;
    int guardedCalls = 0;
public slots:
    void _ws_data_cb() {
        // Counted before the throw, so a count of 2 proves that the loop outlived the first
        // failure.
        ++calls;
        if (calls == 1) throw std::runtime_error("bad record");
    }
    void _guarded_cb() {
        // The count is 1 inside the guarded part and 2 after it. Were the exception to pass
        // through, it would stay at 1 and the waiting case would time out.
        guarded("Target::_guarded_cb", [&] {
            ++guardedCalls;
            throw std::out_of_range("index 7");
        });
        ++guardedCalls;  // the handler itself goes on after a guarded failure
    }
};

static QString logText() {
    QFile f(QString::fromStdString(_get_debug_log_path()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class TestErrorHook : public QObject {
    Q_OBJECT
private slots:
    void init() { QFile::remove(QString::fromStdString(_get_debug_log_path())); }

    void errorInQueuedSlotIsLoggedAndRunGoesOn() {
        Target t;
        QMetaObject::invokeMethod(&t, "_ws_data_cb", Qt::QueuedConnection);
        QMetaObject::invokeMethod(&t, "_ws_data_cb", Qt::QueuedConnection);
        QTRY_COMPARE(t.calls, 2);
        QString text = logText();
        // The second call does not throw, so one report is expected.
        QCOMPARE(text.count(QString::fromUtf8("★ 비정상 종료 (Unhandled Exception)")), 1);
        QVERIFY(text.contains("std::runtime_error: bad record"));
        QVERIFY(text.contains("Target"));
    }

    void errorInTimerTargetIsLogged() {
        Target t;
        QTimer::singleShot(0, &t, &Target::_ws_data_cb);
        QTimer::singleShot(5, &t, &Target::_ws_data_cb);
        QTRY_COMPARE(t.calls, 2);
        QVERIFY(logText().contains("bad record"));
    }

    void guardNamesThePlace() {
        Target t;
        QMetaObject::invokeMethod(&t, "_guarded_cb", Qt::QueuedConnection);
        QTRY_COMPARE(t.guardedCalls, 2);
        QString text = logText();
        QVERIFY(text.contains("caught in Target::_guarded_cb"));
        QVERIFY(text.contains("std::out_of_range: index 7"));
    }
};

int main(int argc, char** argv) {
    Application app(argc, argv);
    TestErrorHook t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_error_hook.moc"
