// The main window's briefing against a loopback briefing document and data
// server: the badge's check, a press gathering both and opening one dialog,
// the guard on every path, the view going with the dialog, and the start-up
// polls (once, in order, also with the data server down or a view failing).
#include <QtTest>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "app/application.h"
#include "app/config.h"
#include "app/debuglog.h"
#include "popups/briefing_dialog.h"
#include "shell/web_bridge.h"
#include "sync/briefing.h"
#include "tests/peers/engine_main.h"
#include "tests/peers/server_thread.h"
#include "tests/shell/observed_window.h"

// What the loopback servers answer.
struct Servers {
    // Held by reset() and answer() around the plain fields. The counters and flags further down
    // are atomic, so tests can read them without taking it.
    std::mutex m;
    QByteArray doc = "{}";
    int doc_status = 200;
    bool doc_drop = false;
    int doc_delay_ms = 0;
    QByteArray data = R"({"records": []})";
    bool data_drop = false;
    std::atomic<int> doc_requests{0}, data_requests{0};
    // Both flags latch. One document request that carries the key sets the first, one data request
    // with a wrong or absent key clears the second, and only reset() puts them back.
    std::atomic<bool> doc_had_key{false}, data_key_ok{true};

    void reset() {
        std::lock_guard<std::mutex> l(m);
        doc = "{}";
        doc_status = 200;
        doc_drop = false;
        doc_delay_ms = 0;
        data = R"({"records": []})";
        data_drop = false;
        doc_requests = data_requests = 0;
        doc_had_key = false;
        data_key_ok = true;
    }
    // Picks the reply by path under the lock and counts the request before its outcome is applied,
    // so dropped connections are counted too. Paths other than the two known ones get a 404.
    peer::Response answer(const peer::Request& req) {
        peer::Response r;
        int delay = 0;
        {
            std::lock_guard<std::mutex> l(m);
            if (req.path == "/briefing_status.json") {
                ++doc_requests;
                if (!req.header("x-api-key").isNull()) doc_had_key = true;
                r.status = doc_status;
                r.body = doc;
                r.drop = doc_drop;
                delay = doc_delay_ms;
            } else if (req.path == "/data") {
                ++data_requests;
                // The expected key is the one initTestCase() puts into UBUNTU_API_KEY.
                if (req.header("x-api-key") != "k") data_key_ok = false;
                r.body = data;
                r.drop = data_drop;
            } else {
                r.status = 404;
            }
        }
        // The sleep comes after the lock is released. Holding the lock through it would block a
        // data request for as long as the document is delayed.
        if (delay) QThread::msleep(static_cast<unsigned long>(delay));
        return r;
    }
};
static Servers g;

// Lets JSON be written without escapes: {'a': 1} becomes {"a": 1}. Each apostrophe is replaced, so
// the texts themselves cannot contain one.
static QByteArray J(const char* s) { return QByteArray(s).replace('\'', '"'); }

// Counts over the whole application, child and hidden widgets included. Tests therefore compare
// against a count taken beforehand, not against a fixed number.
static int liveViews() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<QWebEngineView*>(w)) ++n;
    return n;
}

// Evaluates a JavaScript expression and waits for its value in a nested event loop. The value
// travels as JSON text, so lists and booleans arrive the same way: an expression worth [1,2] comes
// back as {"v":[1,2]}. After five seconds without an answer, or for an undefined value, the result
// is an invalid QVariant, which converts to false, an empty text or an empty list.
static QVariant run(QWebEnginePage* page, const QString& code) {
    const QString wrapped = QStringLiteral("JSON.stringify({v:(function(){return %1;})()})").arg(code);
    // Shared with the callback, because an answer may come after the time-out, when this
    // function's locals are gone.
    auto done = std::make_shared<bool>(false);
    auto out = std::make_shared<QVariant>();
    QEventLoop loop;
    // Turns null when the loop is destroyed, so a late answer does not call quit() on a dead loop.
    QPointer<QEventLoop> lp(&loop);
    page->runJavaScript(wrapped, [done, out, lp](const QVariant& v) {
        *done = true;
        *out = v;
        if (lp) lp->quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // If the answer is already here, quit() has been spent on a loop that was not running, and
    // exec() would sit out the full five seconds.
    if (!*done) loop.exec();
    return QJsonDocument::fromJson(out->toString().toUtf8()).toVariant().toMap().value("v");
}

// Handles each briefing dialog from inside its modal run: waits for its page
// and channel, reads it, then presses its close mark.
class DialogWatch {
public:
    // Copies of what the page showed. The dialog and its page are gone by the time a test looks at
    // them.
    struct Seen {
        QStringList slides;
        QStringList month;  // the four month cards' values
        QString intro;
        QWidget* parent = nullptr;
        int views = 0;     // live web views while it is open
        bool guard = false;
    };
    // Polls with a timer because the dialog's modal run keeps the test's own code from continuing,
    // while timers still fire inside it. A watch must exist before the press that opens the
    // dialog, or nothing would close it.
    explicit DialogWatch(DiroziVuv* w) : _w(w) {
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<BriefingDlg*>(QApplication::activeModalWidget());
            // The tick is skipped when no briefing dialog is modal, when an earlier tick is still
            // at work, or when this dialog was already handled. The second case is real: run() and
            // qWait() process events, so the timer fires again in the middle of this slot.
            if (!d || _busy || _known.contains(d)) return;
            _busy = true;
            _known << d;
            QWebEnginePage* p = d->web()->page();
            // Up to 500 rounds with a 10 ms pause each. If the page never gets ready, the reading
            // goes on with empty values, and the test fails on its comparisons instead of hanging
            // here.
            for (int i = 0; i < 500; ++i) {
                // ACTIVE_SLIDES is tested first, so the close mark is not looked up until the
                // page's script has run. Its onclick being a function shows that a click will have
                // an effect.
                if (run(p, "typeof ACTIVE_SLIDES !== 'undefined' && "
                           "typeof document.getElementById('cb').onclick === 'function'").toBool())
                    break;
                QTest::qWait(10);
            }
            Seen s;
            s.slides = run(p, "ACTIVE_SLIDES").toStringList();
            // A node list has no map() of its own, so the array's is borrowed. The result is a
            // true array, which JSON carries over as a list.
            s.month = run(p, "[].map.call(document.querySelectorAll('[data-k=month] .mc .v'),function(e){return e.textContent;})")
                          .toStringList();
            s.intro = run(p, "document.querySelector('[data-k=intro] .i-text').textContent").toString();
            s.parent = d->parentWidget();
            s.views = liveViews();
            // Read while the dialog is still up. Once it closes the guard is released, and a later
            // look would prove nothing.
            s.guard = _w->_briefing_popup_open;
            seen << s;
            // Kept as QPointer so that a test can tell a destroyed dialog, which reads as null,
            // from one that was merely hidden.
            dialogs << d;
            if (hold_ms) QTest::qWait(hold_ms);
            // click() gives undefined, which JSON would leave out. The comma expression makes the
            // result 0 instead.
            run(p, "(document.getElementById('cb').click(), 0)");
            _busy = false;
        });
        _timer.start(10);
    }
    QList<Seen> seen;
    QList<QPointer<BriefingDlg>> dialogs;
    int hold_ms = 0;

private:
    DiroziVuv* _w;
    bool _busy = false;
    QList<QObject*> _known;
    QTimer _timer;
};

// A window whose dialog cannot be built the first `fail` times.
class FailingDialogWindow : public ObservedWindow {
public:
    // Counts down by one per failed attempt. With 1, the first press throws and the second builds
    // a real dialog.
    int fail = 0;
    std::unique_ptr<BriefingDlg> _make_briefing_dialog(const QString& html) override {
        if (fail > 0) {
            --fail;
            throw std::runtime_error("no dialog");
        }
        return DiroziVuv::_make_briefing_dialog(html);
    }
};

// Records what stands when the start-up polls call out.
class PollOrderWindow : public ObservedWindow {
public:
    QStringList order;
    // Notes the call and the state of both timers in one text, so a single comparison covers order
    // and set-up. "none" means the timer does not exist yet, "made" that it exists but is not
    // running. The base version is not called, so no request goes out.
    void _check_briefing_update(bool init) override {
        order << QString("briefing(%1) maint=%2 timer=%3")
                     .arg(init)
                     .arg(_maint_timer && _maint_timer->isActive())
                     .arg(_briefing_timer ? (_briefing_timer->isActive() ? "running" : "made") : "none");
    }
    void _check_timeline_on_start() override {
        order << QString("timeline timer=%1")
                     .arg(_briefing_timer ? (_briefing_timer->isActive() ? "running" : "made") : "none");
    }
};

// A window whose profit view fails to draw.
class FailingViewWindow : public ObservedWindow {
public:
    void refresh_profit_table() override {
        // Noted before the throw, so the test can see that the view was reached.
        calls << "refresh_profit_table";
        throw std::runtime_error("profit view broken");
    }
};

// Picks out the badge's scripts by their common beginning, so other scripts the window recorded do
// not disturb the count.
static QStringList briefingScripts(const ObservedWindow& w) {
    QStringList out;
    for (const QString& s : w.scripts)
        if (s.startsWith("window._briefingUpdatedAt=")) out << s;
    return out;
}

// A log that cannot be opened reads as an empty text, which makes the contains() checks fail
// rather than pass.
static QString readLog() {
    QFile f(QString::fromStdString(_get_debug_log_path()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class TestBriefingWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    ServerThread* server = nullptr;

    // Tells only that no worker is running. What a worker handed to the window may still be
    // waiting in the event queue.
    static bool workersDone(DiroziVuv& w) { return w._sync_workers.running() == 0; }
    static QString month() { return QDate::currentDate().toString("yyyy-MM"); }

private slots:
    void initTestCase() {
        // The server comes first, because its address goes into two of the variables set below.
        server = new ServerThread([](const peer::Request& r) { return g.answer(r); });
        qputenv("APPDATA", tmp.path().toUtf8());
        qputenv("BRIEFING_STATUS_URL", (server->base() + "/briefing_status.json").toUtf8());
        qputenv("UBUNTU_API_URL", server->base().toUtf8());
        qputenv("UBUNTU_API_KEY", "k");
        qputenv("AUTH_SERVER_URL", "");
        init_paths();
        // The tests open and close windows one after another. By default Qt would quit the
        // application when the last one closes.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void cleanupTestCase() { delete server; }
    // QtTest calls this before each data row as well as each plain test, so request counts start
    // at zero every time.
    void init() { g.reset(); }

    // The badge's check: the script it hands to the page, sent without the
    // data server's key; failures hand nothing over.
    void badgeCheck_data() {
        QTest::addColumn<bool>("init");
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("script");
        // At start-up the stamp counts as already seen: both last-seen variables take it and
        // checkBriefingNew() is not called. A later poll, as in the next row, calls it instead.
        QTest::newRow("start-up") << true << J("{'updated_at': 't1'}") << 200 << false
                                  << "window._briefingUpdatedAt=\"t1\";window._briefingLastSeen=\"t1\";_briefingLastSeen=\"t1\";";
        // An empty updated_at counts as missing, so created_at supplies the stamp.
        QTest::newRow("poll, created_at") << false << J("{'updated_at': '', 'created_at': 'c'}") << 200 << false
                                          << "window._briefingUpdatedAt=\"c\";checkBriefingNew(\"c\");";
        QTest::newRow("no stamp") << false << J("{'major': []}") << 200 << false << "";
        QTest::newRow("not JSON") << false << QByteArray("<html>") << 200 << false << "";
        // The body alone would give a stamp, so only the status can cause the empty result. The
        // dropped connection below works the same way.
        QTest::newRow("HTTP error") << false << J("{'updated_at': 't'}") << 503 << false << "";
        QTest::newRow("no connection") << false << J("{'updated_at': 't'}") << 200 << true << "";
    }
    void badgeCheck() {
        QFETCH(bool, init);
        QFETCH(QByteArray, doc);
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(QString, script);
        g.doc = doc;
        g.doc_status = status;
        g.doc_drop = drop;
        ObservedWindow w;
        w.forward = false;
        // The qualified name runs DiroziVuv's own version, whatever the derived window overrides.
        w.DiroziVuv::_check_briefing_update(init);
        QTRY_VERIFY_WITH_TIMEOUT(workersDone(w), 8000);
        // Gives a queued hand-over time to reach the page. In the failing rows, it gives a script
        // that should not exist time to show up.
        QTest::qWait(50);
        // The request must have arrived in the failing rows too; otherwise the missing script
        // would prove nothing.
        QVERIFY(g.doc_requests >= 1);
        QVERIFY(!g.doc_had_key);
        QCOMPARE(briefingScripts(w), script.isEmpty() ? QStringList() : QStringList{script});
        // The mailbox falls back to an empty text when nothing was put in, which matches the empty
        // script of the failing rows.
        QCOMPARE(QString::fromStdString(w._briefing_ua_buf.get_or(pelamir::Json("")).get<std::string>()), script);
        // The slot runs what the mailbox holds, again, without clearing it.
        w._briefing_update_cb();
        // One script from the check and one from the direct call make two. An empty mailbox adds
        // none.
        QCOMPARE(briefingScripts(w).size(), script.isEmpty() ? 0 : 2);
    }

    // Two presses while the briefing loads give one worker and one dialog
    // over the window; it goes with its view once closed, and the guard lets
    // the next press load it again from both servers.
    void pressOpensOneDialog() {
        g.doc = J("{'updated_at': 't', 'major': ['가'], 'trade': ['나'], 'msgs': {'intro_msg': '안녕'}}");
        g.doc_delay_ms = 300;
        ObservedWindow w;
        w.forward = false;
        // Taken before the dialog opens, so views that already exist are not counted as the
        // dialog's.
        const int views = liveViews();
        DialogWatch watch(&w);
        w.bridge->onShowBriefing();
        // Comes while the document is held back for 300 ms, so the first press is still loading.
        w.bridge->onShowBriefing();
        // The guard is set within the press itself, before events are processed. If the worker set
        // it later, the second press could slip through.
        QVERIFY(w._briefing_popup_open);
        QTRY_COMPARE_WITH_TIMEOUT(watch.seen.size(), 1, 10000);
        QTRY_VERIFY(!w._briefing_popup_open);
        // Leaves time for a wrongly started second dialog to open before the counts are compared.
        QTest::qWait(200);
        QCOMPARE(watch.seen.size(), 1);
        QCOMPARE(g.doc_requests.load(), 1);
        QCOMPARE(g.data_requests.load(), 1);
        QVERIFY(!g.doc_had_key);
        QVERIFY(g.data_key_ok);
        const DialogWatch::Seen& s = watch.seen[0];
        QCOMPARE(s.parent, &w);
        QVERIFY(s.guard);
        QCOMPARE(s.views, views + 1);
        QCOMPARE(s.intro, QString::fromUtf8("안녕"));
        // With stocks in both lists there are nine slides. Without the document there are seven,
        // as the rows of stepsFailIndependently show.
        QCOMPARE(s.slides.size(), 9);
        // The dialog must be destroyed, not just closed, for its web view to go with it.
        QVERIFY(watch.dialogs[0].isNull());
        QCOMPARE(liveViews(), views);
        // Again after it closed: asked afresh, a new dialog and view.
        g.doc_delay_ms = 0;
        w._show_briefing_popup();
        QTRY_COMPARE_WITH_TIMEOUT(watch.seen.size(), 2, 10000);
        QTRY_VERIFY(!w._briefing_popup_open);
        QCOMPARE(g.doc_requests.load(), 2);
        QCOMPARE(g.data_requests.load(), 2);
        QCOMPARE(liveViews(), views);
    }

    // The document's step and the month's step fail on their own.
    void stepsFailIndependently_data() {
        QTest::addColumn<bool>("docUp");
        QTest::addColumn<bool>("dataUp");
        QTest::addColumn<int>("slides");
        QTest::addColumn<QString>("month");
        // The month's cards are total, wins, losses and rate. Two wins and one loss make 3 decided
        // records, and 2 of 3 is 66.7%.
        QTest::newRow("both up") << true << true << 9 << "3|2|1|66.7%";
        QTest::newRow("document down") << false << true << 7 << "3|2|1|66.7%";
        // The month falls back to zeros while the document's stocks still give all nine slides.
        QTest::newRow("data server down") << true << false << 9 << "0|0|0|0%";
        QTest::newRow("both down: the defaults") << false << false << 7 << "0|0|0|0%";
    }
    void stepsFailIndependently() {
        QFETCH(bool, docUp);
        QFETCH(bool, dataUp);
        QFETCH(int, slides);
        QFETCH(QString, month);
        // Stocks may be objects with a name or plain texts; one of each is served here.
        g.doc = J("{'major': [{'name': 'a'}], 'trade': ['b'], 'stats': {'major_rate': 50}}");
        g.doc_drop = !docUp;
        // The records carry the current month, since the figures shown are those of the month in
        // which the test runs.
        const QByteArray m = month_prefix();
        // Two records are won (승), one is lost (패) and the fourth has an empty result. The last is
        // not counted, which is why the total is 3 and not 4.
        g.data = "{\"records\": [{\"저장일\": \"" + m + "-01\", \"최종승패\": \"승\"}, {\"저장일\": \"" + m +
                 "-02\", \"최종승패\": \"패\"}, {\"저장일\": \"" + m + "-03\", \"최종승패\": \"승\"}, {\"저장일\": \"" + m +
                 "-04\", \"최종승패\": \"\"}]}";
        g.data_drop = !dataUp;
        ObservedWindow w;
        w.forward = false;
        DialogWatch watch(&w);
        w._show_briefing_popup();
        QTRY_COMPARE_WITH_TIMEOUT(watch.seen.size(), 1, 15000);
        QTRY_VERIFY(!w._briefing_popup_open);
        QCOMPARE(watch.seen[0].slides.size(), slides);
        QStringList cards = watch.seen[0].month;
        // Removes the counting words 개 and 건, so "3개" is compared as "3" and the rows can hold
        // bare numbers.
        for (QString& c : cards) c.remove(QRegularExpression(QString::fromUtf8("[개건]")));
        QCOMPARE(cards.join('|'), month);
    }

    // Values of the wrong type show the defaults; the guard comes free.
    void wrongTypesShowDefaults() {
        // Each field is present but of an unusable type: null and a number for the stock lists, a
        // text for the figures and an array for the messages.
        g.doc = J("{'major': null, 'trade': 5, 'stats': 'x', 'msgs': ['a']}");
        g.data = J("{'records': 'none'}");
        ObservedWindow w;
        w.forward = false;
        DialogWatch watch(&w);
        w._show_briefing_popup();
        QTRY_COMPARE_WITH_TIMEOUT(watch.seen.size(), 1, 10000);
        QTRY_VERIFY(!w._briefing_popup_open);
        // The same seven slides as with no document at all.
        QCOMPARE(watch.seen[0].slides.size(), 7);
        QCOMPARE(watch.seen[0].intro, QString::fromUtf8("Z뉴스 데일리 리포트"));
        QCOMPARE(watch.seen[0].month.join('|'), QString::fromUtf8("0개|0건|0건|0%"));
    }

    // A dialog that cannot be built is logged and leaves the button working.
    void guardReleasedWhenTheDialogCannotBeBuilt() {
        FailingDialogWindow w;
        w.forward = false;
        w.fail = 1;
        DialogWatch watch(&w);
        w._show_briefing_popup();
        QTRY_VERIFY_WITH_TIMEOUT(!w._briefing_popup_open, 10000);
        // The guard came free although no dialog was ever shown.
        QVERIFY(watch.seen.isEmpty());
        QVERIFY(readLog().contains("DiroziVuv::_open_briefing_dialog"));
        QVERIFY(readLog().contains("no dialog"));
        // The failure count is used up, so this press reaches the real builder. It would do
        // nothing if the guard were still held.
        w._show_briefing_popup();
        QTRY_COMPARE_WITH_TIMEOUT(watch.seen.size(), 1, 10000);
        QTRY_VERIFY(!w._briefing_popup_open);
    }

    // Steps 7 to 11 in order, once per run, with the data server down.
    void startUpPollsOnceInOrder() {
        qputenv("UBUNTU_API_URL", "http://127.0.0.1:9");
        PollOrderWindow w;
        w.forward = false;
        w.DiroziVuv::_sync_and_load();
        // Restored at once, because the environment is shared with the tests that follow.
        qputenv("UBUNTU_API_URL", server->base().toUtf8());
        // Compared without processing events first, so both checks must be called before
        // _sync_and_load() returns. The maintenance timer already runs at the first check; the
        // briefing timer is made between the two and not yet started at the second.
        QCOMPARE(w.order, QStringList({"briefing(1) maint=1 timer=none", "timeline timer=made"}));
        QVERIFY(w._maint_timer && w._briefing_timer);
        QCOMPARE(w._maint_timer->interval(), 30000);
        QCOMPARE(w._briefing_timer->interval(), 120000);
        QVERIFY(w._briefing_timer->isActive() && !w._briefing_timer->isSingleShot());
        QVERIFY(w._maint_timer->isActive());
        QTimer* maint = w._maint_timer;
        QTimer* brief = w._briefing_timer;
        w.DiroziVuv::_sync_and_load();
        // The second call must keep the same timers. Replacing them would leave two sets polling
        // side by side.
        QCOMPARE(w._maint_timer, maint);
        QCOMPARE(w._briefing_timer, brief);
        // Both timers are children of the window and appear once each, so they are destroyed with
        // it.
        QCOMPARE(w.findChildren<QTimer*>().count(maint) + w.findChildren<QTimer*>().count(brief), 2);
        QCOMPARE(w.order.size(), 2);
        // Each tick checks without init.
        w._briefing_timer->setInterval(20);
        // The shortened interval brings a tick within the test instead of after two minutes. More
        // than one may arrive, so only the first new entry is compared.
        QTRY_VERIFY(w.order.size() >= 3);
        QCOMPARE(w.order[2], QString("briefing(0) maint=1 timer=running"));
    }

    // A view that fails to draw during the start-up sequence is logged, and
    // the polls start all the same.
    void viewErrorStillStartsThePolls() {
        FailingViewWindow w;
        w.forward = false;
        w.DiroziVuv::_sync_and_load();
        // The list ends with the view that threw, so no further recorded call came after it.
        QCOMPARE(w.calls, QStringList({"refresh_ds_tab", "refresh_profit_table"}));
        QVERIFY(readLog().contains("profit view broken"));
        QVERIFY(w._maint_timer && w._maint_timer->isActive());
        QVERIFY(w._briefing_timer && w._briefing_timer->isActive());
        // The real checks run in this window, so their workers are awaited before it is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(workersDone(w), 8000);
    }

private:
    static QByteArray month_prefix() { return month().toUtf8(); }
};

PELAMIR_ENGINE_TEST_MAIN(TestBriefingWindow, Application)
#include "test_briefing_window.moc"
