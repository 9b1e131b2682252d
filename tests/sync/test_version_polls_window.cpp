// The main window's notice and maintenance poll against a loopback version
// document: what is shown, when, in which look, and how the poll ends a run.
#include <QtTest>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <functional>
#include <mutex>

#include "app/application.h"
#include "app/config.h"
#include "popups/maintenance_dialog.h"
#include "popups/notice_popup.h"
#include "shell/theme_manager.h"
#include "tests/peers/engine_main.h"
#include "tests/peers/server_thread.h"
#include "tests/shell/observed_window.h"

// What the loopback site serves: one body, the first `stall` requests never
// answered, `drop` closes every connection unanswered.
struct Site {
    std::mutex m;
    QByteArray body = "{}";
    int stall = 0;
    bool drop = false;
    std::atomic<int> requests{0};

    void serve(const QByteArray& b) {
        std::lock_guard<std::mutex> l(m);
        body = b;
        stall = 0;
        drop = false;
        requests = 0;
    }
    peer::Response answer(const peer::Request& req) {
        peer::Response r;
        if (req.path != "/version") {
            r.status = 404;
            return r;
        }
        ++requests;
        std::lock_guard<std::mutex> l(m);
        if (stall > 0) {
            --stall;
            r.stall = true;
        } else if (drop) {
            r.drop = true;
        } else {
            r.body = body;
        }
        return r;
    }
};
static Site g_site;

// A JSON text written with single quotes, for readable tables.
static QByteArray J(const char* s) { return QByteArray(s).replace('\'', '"'); }

class PollWindow : public ObservedWindow {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* e) override {
        ++closes;
        ObservedWindow::closeEvent(e);
    }
};

// Looks at the modal dialog on top from inside its own event loop (the test
// cannot run while a dialog's modal run holds the thread) and hands each new
// one to `seen` once.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QDialog*)> seen) : _seen(std::move(seen)) {
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || _known.contains(d)) return;
            _known << d;
            dialogs << d;
            kinds << QString::fromLatin1(d->metaObject()->className());
            _seen(d);
        });
        _timer.start(10);
    }
    QList<QPointer<QDialog>> dialogs;
    QStringList kinds;  // class names, in the order they opened

private:
    std::function<void(QDialog*)> _seen;
    QList<QDialog*> _known;
    QTimer _timer;
};

// Runs the application's event loop, as the program does after start-up; it
// ends when something quits the application, or with 77 after `ms`.
static int runEventLoop(int ms) {
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(77); });
    stop.start(ms);
    return QCoreApplication::exec();
}

class TestVersionPollsWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    ServerThread* server = nullptr;

    static bool workersDone(DiroziVuv& w) { return w._sync_workers.running() == 0; }

private slots:
    void initTestCase() {
        server = new ServerThread([](const peer::Request& r) { return g_site.answer(r); });
        qputenv("APPDATA", tmp.path().toUtf8());
        qputenv("AUTH_SERVER_URL", server->base().toUtf8());
        qputenv("UBUNTU_API_URL", "");
        init_paths();
        // The windows here are not shown: closing a dialog must not end the
        // run by itself, only the program's own quit may.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void cleanupTestCase() { delete server; }
    void init() {
        ThemeManager::_reset();
        QFile::remove(paths().THEME_FILE);
    }

    // The notice arrives trimmed, in the look in force when it opens, over
    // the window; once shown no further attempt asks the site.
    void noticeOncePerRun_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("button");
        QTest::newRow("dark, all three") << true
                                         << J("{'공지제목': ' 점검 안내 ', 'xx': 1, '공지사항': '\\n 첫 줄\\n\\n  <b>둘째</b> & ', "
                                              "'패치노트링크': ' https://x.kr/n '}")
                                         << QString::fromUtf8("점검 안내") << QString::fromUtf8("첫 줄\n\n  <b>둘째</b> &")
                                         << true;
        QTest::newRow("light, text alone") << false << J("{'공지사항': '본문', '긴급점검': 'off'}")
                                           << QString::fromUtf8("공지사항") << QString::fromUtf8("본문") << false;
    }
    void noticeOncePerRun() {
        QFETCH(bool, dark);
        QFETCH(QByteArray, doc);
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(bool, button);
        g_site.serve(doc);
        PollWindow w;
        w.setGeometry(100, 50, 1000, 700);
        QString shownTitle, shownContent, cardStyle;
        bool hasButton = false;
        QWidget* parent = nullptr;
        ModalWatch watch([&](QDialog* d) {
            shownTitle = d->findChild<QLabel*>("ttl")->text();
            shownContent = d->findChild<QTextEdit*>("content_lbl")->toPlainText();
            cardStyle = d->findChild<QWidget*>("noticeCard")->styleSheet();
            hasButton = d->findChild<QPushButton*>("patch_btn") != nullptr;
            parent = d->parentWidget();
            d->accept();
        });
        w.DiroziVuv::_show_notice_if_any();
        // The look may change until the popup opens.
        if (!dark) ThemeManager::toggle();
        QTRY_COMPARE_WITH_TIMEOUT(watch.kinds, QStringList{"pelamir::NoticePopupDialog"}, 8000);
        QVERIFY(w._notice_shown);
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownContent, content);
        QCOMPARE(hasButton, button);
        QCOMPARE(parent, &w);
        QVERIFY(cardStyle.contains(dark ? "#0a0b14" : "#ffffff"));
        QCOMPARE(g_site.requests.load(), 1);
        // A second attempt of the same run asks nothing and shows nothing.
        w.DiroziVuv::_show_notice_if_any();
        QTest::qWait(300);
        QVERIFY(workersDone(w));
        QCOMPARE(g_site.requests.load(), 1);
        QCOMPARE(watch.dialogs.size(), 1);
    }

    // Two attempts that overlap: both ask, only one shows.
    void overlappingAttemptsShowOnePopup() {
        g_site.serve(J("{'공지사항': '본문'}"));
        PollWindow w;
        ModalWatch watch([](QDialog* d) { QTimer::singleShot(200, d, &QDialog::accept); });
        w.DiroziVuv::_show_notice_if_any();
        w.DiroziVuv::_show_notice_if_any();
        QTRY_VERIFY_WITH_TIMEOUT(workersDone(w), 8000);
        QTest::qWait(600);
        QCOMPARE(g_site.requests.load(), 2);
        QCOMPARE(watch.dialogs.size(), 1);
    }

    void noNotice_data() {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<bool>("drop");
        QTest::newRow("no notice key") << J("{'공지제목': '제목', '패치노트링크': 'https://x.kr'}") << false;
        QTest::newRow("white space only") << J("{'공지사항': ' \\n\\u3000\\t'}") << false;
        QTest::newRow("title a number") << J("{'공지사항': '본문', '공지제목': 5}") << false;
        QTest::newRow("title null") << J("{'공지사항': '본문', '공지제목': null}") << false;
        QTest::newRow("link a list") << J("{'공지사항': '본문', '패치노트링크': []}") << false;
        QTest::newRow("text an object") << J("{'공지사항': {'a': 'b'}}") << false;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + J("{'공지사항': '본문'}") << false;
        QTest::newRow("not JSON") << QByteArray("<html>공지</html>") << false;
        QTest::newRow("site down") << J("{'공지사항': '본문'}") << true;
    }
    void noNotice() {
        QFETCH(QByteArray, doc);
        QFETCH(bool, drop);
        g_site.serve(doc);
        g_site.drop = drop;
        PollWindow w;
        ModalWatch watch([](QDialog* d) { d->reject(); });
        w.DiroziVuv::_show_notice_if_any();
        QTRY_VERIFY_WITH_TIMEOUT(workersDone(w), 8000);
        QTest::qWait(200);
        // The network layer may retry a dropped connection once.
        QVERIFY(g_site.requests.load() >= 1);
        QVERIFY(watch.dialogs.isEmpty());
        QVERIFY(!w._notice_shown);
    }

    // The start-up sequence starts the poll once, also with the data server
    // down, and the first poll waits its 30 s.
    void startUpStartsThePollOnce() {
        g_site.serve(J("{'긴급점검': 'on'}"));
        PollWindow w;
        w.forward = false;
        w.DiroziVuv::_sync_and_load();
        QVERIFY(w._maint_timer);
        QVERIFY(w._maint_timer->isActive());
        QCOMPARE(w._maint_timer->interval(), 30000);
        QVERIFY(!w._maint_timer->isSingleShot());
        QTimer* first = w._maint_timer;
        w.DiroziVuv::_sync_and_load();
        QCOMPARE(w._maint_timer, first);
        QCOMPARE(w.findChildren<QTimer*>().count(first), 1);
        QTest::qWait(300);
        QCOMPARE(g_site.requests.load(), 0);
    }

    // Each row's switch through the running poll (every 30 ms here): "on"
    // stops the timer, shows the dialog with the message over the window,
    // asks nothing more while it is open, and quits with 0 once it is closed;
    // anything else leaves the poll running.
    void maintenancePoll_data() {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("msg");  // "-": no dialog
        const QString def = QString::fromUtf8(MaintenanceDialog::DEFAULT_MSG);
        QTest::newRow("blanks around") << J("{'긴급점검': ' ON ', '점검멘트': '  서버 점검\\n곧 끝나요 '}")
                                       << QString::fromUtf8("  서버 점검\n곧 끝나요 ");
        QTest::newRow("line break after") << J("{'긴급점검': 'On\\n'}") << def;
        QTest::newRow("empty message") << J("{'긴급점검': 'on', '점검멘트': ''}") << def;
        QTest::newRow("yes") << J("{'긴급점검': 'yes'}") << "-";
        QTest::newRow("1 as text") << J("{'긴급점검': '1'}") << "-";
        QTest::newRow("empty") << J("{'긴급점검': ''}") << "-";
        QTest::newRow("missing") << J("{'점검멘트': '점검'}") << "-";
        QTest::newRow("JSON true") << J("{'긴급점검': true}") << "-";
        QTest::newRow("null") << J("{'긴급점검': null}") << "-";
        QTest::newRow("not JSON") << QByteArray("on") << "-";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + J("{'긴급점검': 'on'}") << "-";
    }
    void maintenancePoll() {
        QFETCH(QByteArray, doc);
        QFETCH(QString, msg);
        g_site.serve(doc);
        PollWindow w;
        w.forward = false;
        w.setGeometry(100, 50, 1000, 700);
        w._start_polls();
        w._maint_timer->setInterval(30);
        QString shownMsg;
        QPoint pos;
        QWidget* parent = nullptr;
        bool timerWhileOpen = true;
        int requestsWhileOpen = -1;
        ModalWatch watch([&](QDialog* d) {
            shownMsg = d->findChild<QLabel*>("message")->text();
            pos = d->pos();
            parent = d->parentWidget();
            timerWhileOpen = w._maint_timer->isActive();
            // Held open for a while: no poll may run meanwhile.
            QTimer::singleShot(400, d, [&, d] {
                requestsWhileOpen = g_site.requests.load();
                static_cast<MaintenanceDialog*>(d)->button()->click();
            });
        });
        QSignalSpy quits(qApp, &QCoreApplication::aboutToQuit);
        const int rc = runEventLoop(msg == "-" ? 400 : 5000);
        if (msg == "-") {
            QCOMPARE(rc, 77);
            QVERIFY(watch.dialogs.isEmpty());
            QVERIFY(w._maint_timer->isActive());
            QVERIFY2(g_site.requests.load() >= 3, qPrintable(QString::number(g_site.requests.load())));
            return;
        }
        QCOMPARE(rc, 0);
        QCOMPARE(quits.count(), 1);
        QCOMPARE(w.closes, 0);
        QCOMPARE(watch.kinds, QStringList{"pelamir::MaintenanceDialog"});
        QCOMPARE(shownMsg, msg);
        QCOMPARE(parent, &w);
        QCOMPARE(pos, QPoint(420, 230));
        QVERIFY(!timerWhileOpen);
        QCOMPARE(requestsWhileOpen, 1);
        QCOMPARE(g_site.requests.load(), 1);
        QVERIFY(!w._maint_timer->isActive());
    }

    // A site that does not answer holds the poll up to its time-out; the
    // poll then fails silently and the next one follows.
    void slowSiteKeepsPolling() {
        g_site.serve(J("{'긴급점검': 'off'}"));
        g_site.stall = 1;
        PollWindow w;
        w.forward = false;
        w._start_polls();
        w._maint_timer->setInterval(30);
        QElapsedTimer t;
        t.start();
        QCOMPARE(runEventLoop(5600), 77);
        QVERIFY(t.elapsed() >= 5000);
        QVERIFY(g_site.requests.load() >= 2);
        QVERIFY(w._maint_timer->isActive());
    }

    // The maintenance dialog opens over the notice popup; closing it ends
    // the nested runs of both and the run itself.
    void maintenanceOverTheNotice() {
        g_site.serve(J("{'긴급점검': 'on', '공지사항': '본문'}"));
        PollWindow w;
        w.forward = false;
        w._start_polls();
        w._maint_timer->setInterval(200);
        ModalWatch watch([](QDialog* d) {
            if (auto* m = qobject_cast<MaintenanceDialog*>(d)) QTimer::singleShot(100, m->button(), &QPushButton::click);
        });
        QMetaObject::invokeMethod(&w, "_do_show_notice", Qt::QueuedConnection, Q_ARG(QString, "t"),
                                  Q_ARG(QString, QString::fromUtf8("본문")), Q_ARG(QString, ""));
        QCOMPARE(runEventLoop(5000), 0);
        QCOMPARE(watch.kinds, QStringList({"pelamir::NoticePopupDialog", "pelamir::MaintenanceDialog"}));
        QCOMPARE(w.closes, 0);
        QCOMPARE(g_site.requests.load(), 1);
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestVersionPollsWindow, Application)
#include "test_version_polls_window.moc"
