// The feed loop against a loopback server: the first frame, reconnecting after
// a refused connect, a close frame, a silent server and broken frames, pings
// keeping a connection open, the log lines, sends only while connected, stop.
#include <QtTest>
#include <thread>

#include "feed/wire/feed_client.h"
#include "feed/wire/feed_protocol.h"
#include "tests/feed/feed_boxes.h"
#include "tests/feed/feed_log.h"
#include "tests/peers/feed_peer.h"

using namespace pelamir;

// Written out again inside kAuth. The two must stay the same text, because one is compared with
// the first frame and the other is searched for in the log.
static const char* kToken = "tok_en0123456789abcde";
// Compared as a whole string, so the member order and the space after each colon are part of what
// the tests expect.
static const QString kAuth = QStringLiteral(R"({"type": "auth", "token": "tok_en0123456789abcde"})");
// The text says 5 seconds whatever the configured delay is: the loops here pause for 150 ms and
// still expect this exact line.
static const QString kDrop = QStringLiteral("[WARN] WS 끊김 → 5초 후 재연결 시도");
// A prefix. The reason for the failure follows it on the same line, so tests match it with
// startsWith or append the reason.
static const QString kRecvError = QStringLiteral("[WARN] WS 수신 오류 (연결 끊김): ");

// What the loop reports, with every message run through a real dispatcher.
struct Recorder : FeedEvents {
    // The loop's thread writes while the test's thread reads, so events are touched under this
    // lock. It is mutable because all() is const.
    mutable std::mutex m;
    QStringList events;
    FeedDispatcher dispatcher;
    FeedBoxes boxes;
    void add(const QString& e) {
        std::lock_guard<std::mutex> l(m);
        events << e;
    }
    void set_connected(bool on) override { add(on ? "on" : "off"); }
    void connected() override { add("connected"); }
    void disconnected() override { add("disconnected"); }
    // Runs on the loop's thread. add() takes and releases the lock before it is taken again here;
    // std::mutex is not recursive, so holding it across add() would deadlock. A FeedError from the
    // dispatcher is not caught here, so it passes on to the loop, and the message that caused it
    // is already in events.
    void message(const char* data, size_t len) override {
        add("msg:" + QString::fromUtf8(data, static_cast<int>(len)));
        std::lock_guard<std::mutex> l(m);
        dispatcher.dispatch(data, len, boxes);
    }
    // Returns a copy made under the lock, so a caller can go through it while the loop adds more.
    QStringList all() const {
        std::lock_guard<std::mutex> l(m);
        return events;
    }
    // Counts entries equal to the whole text: a received message has to be given complete, with
    // its "msg:" prefix.
    int count(const QString& e) const { return all().count(e); }
};

// The loop on a thread of its own, stopped and joined at the end.
struct Loop {
    // link and rec are used by the thread through this, so they must outlive it. The destructor's
    // body joins the thread before any member is destroyed.
    FeedLink link;
    Recorder rec;
    QThread* thread = nullptr;
    // The url, the timings and the limit are captured by value, since the constructor's arguments
    // may be gone when the thread gets to run.
    Loop(const QString& url, FeedTimings t, size_t max = kFeedMaxMessageBytes) {
        thread = QThread::create([this, url, t, max] {
            run_feed_loop(FeedEndpoint{url, QString::fromLatin1(kToken)}, t, link, rec, max);
        });
        thread->start();
    }
    // The order matters: a QThread must have finished before it is deleted, so the stop and the
    // wait come first. Tests that stop the loop themselves reach stop() a second time here.
    ~Loop() {
        link.stop();
        thread->wait(5000);
        delete thread;
    }
};

// The waits in the tests are sized from these values. A silent connection costs 600 ms plus a
// pause of 150 ms, well inside the 3 to 5 seconds the tests allow.
static FeedTimings fast() {
    FeedTimings t;
    t.connect_timeout_ms = 600;
    t.receive_timeout_ms = 600;
    t.reconnect_delay_ms = 150;
    return t;
}

class TestFeedClient : public QObject {
    Q_OBJECT
private slots:
    // The loops here pause 150 ms where the real one pauses 5 s: every attempt's
    // lines are checked, so the log's repeat window is off.
    void initTestCase() { set_debug_log_repeat_window(0); }
    // Qt Test calls this before every test function and every data row, so tests can index log
    // lines from zero.
    void init() { clear_debug_log(); }

    void connectsAuthenticatesAndHandsOn() {
        FeedPeer peer;
        // Set before the Loop exists, because its thread starts connecting as soon as it is
        // constructed.
        peer.on_connect = [](int, QWebSocket* ws) { ws->sendTextMessage(R"({"type": "price_result", "high": 5})"); };
        Loop loop(peer.url() + "/?key=secret", fast());
        QTRY_COMPARE(loop.rec.count("msg:" R"({"type": "price_result", "high": 5})"), 1);
        // The list is compared whole: at this point the server has received the auth frame and
        // nothing else.
        QCOMPARE(peer.texts(0), QStringList{kAuth});
        QCOMPARE(loop.rec.all().mid(0, 2), QStringList({"on", "connected"}));
        QVERIFY(loop.rec.boxes.price.has());
        // A send from any thread reaches the server as one text frame.
        bool sent = false;
        // Neither the test's thread nor the loop's own. The join that follows makes it correct to
        // read sent without a lock.
        std::thread other([&] { sent = loop.link.send(R"({"type": "request_data"})"); });
        other.join();
        QVERIFY(sent);
        QTRY_COMPARE(peer.texts(0).size(), 2);
        QCOMPARE(peer.texts(0).at(1), QString(R"({"type": "request_data"})"));
        // The address is logged without its query; the token never.
        QCOMPARE(debug_log_lines(), QStringList({"[INFO] WS 연결 시도: " + peer.url() + "/", "[INFO] WS 연결 성공"}));
        // The raw file is searched as well, so a token or query anywhere in it fails the test, not
        // just in the lines compared above.
        QFile log(QString::fromStdString(_get_debug_log_path()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray all = log.readAll();
        QVERIFY(!all.contains(kToken));
        QVERIFY(!all.contains("secret"));
    }

    void refusedConnectsRetryForever() {
        const quint16 port = closed_port();
        const QString url = QStringLiteral("ws://127.0.0.1:%1").arg(port);
        Loop loop(url, fast());
        // Waiting for the third report makes sure two complete attempts of four lines each are in
        // the log before its first eight lines are compared.
        QTRY_VERIFY_WITH_TIMEOUT(loop.rec.count("disconnected") >= 3, 5000);
        QVERIFY(!loop.link.send(R"({"type": "request_data"})"));
        // A failed attempt reports "disconnected" although "on" was never reported before it.
        QVERIFY(!loop.rec.all().contains("on"));
        const QStringList lines = debug_log_lines().mid(0, 8);
        const QStringList attempt = {"[INFO] WS 연결 시도: " + url, "[ERROR] WS 연결 실패: Connection refused",
                                     QStringLiteral("    at _ws_run: TCP connect to 127.0.0.1:%1").arg(port), kDrop};
        QCOMPARE(lines, attempt + attempt);
    }

    void quietEndsReconnect_data() {
        QTest::addColumn<int>("action");
        QTest::newRow("close frame") << 0;
        QTest::newRow("empty text frame") << 1;
        QTest::newRow("empty binary frame") << 2;
    }
    // A close frame and an empty frame of either kind count as a normal end: the drop line is
    // logged without a receive error, and the loop connects again.
    void quietEndsReconnect() {
        QFETCH(int, action);
        FeedPeer peer;
        peer.on_connect = [action](int i, QWebSocket* ws) {
            // The first connection alone is acted on, so the second one stays up while the results
            // are checked.
            if (i > 0) return;
            if (action == 0) ws->close(QWebSocketProtocol::CloseCodeNormal, "bye");
            if (action == 1) ws->sendTextMessage(QString());
            if (action == 2) ws->sendBinaryMessage(QByteArray());
        };
        Loop loop(peer.url(), fast());
        QTRY_COMPARE_WITH_TIMEOUT(peer.texts(1), QStringList{kAuth}, 5000);
        const QStringList lines = debug_log_lines();
        QCOMPARE(count_lines(lines, kRecvError), 0);
        QCOMPARE(lines.mid(0, 5), QStringList({"[INFO] WS 연결 시도: " + peer.url(), "[INFO] WS 연결 성공", kDrop,
                                               "[INFO] WS 연결 시도: " + peer.url(), "[INFO] WS 연결 성공"}));
        // The state goes "off" before "disconnected" is reported, just as "on" comes before
        // "connected".
        QCOMPARE(loop.rec.all().mid(0, 6), QStringList({"on", "connected", "off", "disconnected", "on", "connected"}));
        QTRY_VERIFY(peer.conn(0).closed);
    }

    void receiveErrorsReconnect_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("error");  // the text after the prefix; empty: any
        // Action 0 matches no branch of the peer's handler, so the server sends nothing and the
        // 600 ms receive time-out ends the connection.
        QTest::newRow("silent server") << 0 << "timed out";
        QTest::newRow("not JSON") << 1 << "not JSON: ";
        QTest::newRow("array") << 2 << "not a JSON object";
        QTest::newRow("index data not an object") << 3 << "index_data: \"data\" is not an object";
        QTest::newRow("too large") << 4 << "message too large";
        QTest::newRow("connection lost") << 5 << "";
    }
    void receiveErrorsReconnect() {
        QFETCH(int, action);
        QFETCH(QString, error);
        FeedPeer peer;
        peer.on_connect = [action](int i, QWebSocket* ws) {
            if (i > 0) return;
            if (action == 1) ws->sendTextMessage("hello");
            if (action == 2) ws->sendTextMessage(R"([{"type": "data"}])");
            if (action == 3) ws->sendTextMessage(R"({"type": "index_data", "data": 5})");
            if (action == 4) ws->sendTextMessage(QString(2048, 'x'));
            // abort() drops the socket without a close frame, unlike close() in the test above.
            // Passing ws as the context cancels the timer if the socket is destroyed first.
            if (action == 5) QTimer::singleShot(50, ws, [ws] { ws->abort(); });
        };
        // The limit of 1024 bytes is what the 2048 characters of the "too large" row exceed; the
        // messages of the other rows are far below it.
        Loop loop(peer.url(), fast(), 1024);
        QTRY_COMPARE_WITH_TIMEOUT(peer.texts(1), QStringList{kAuth}, 5000);
        // Taken as soon as the second connection has authenticated. That one is silent too and
        // would add a receive error of its own after another 600 ms.
        const QStringList lines = debug_log_lines();
        QCOMPARE(count_lines(lines, kRecvError), 1);
        int at = 0;
        while (at < lines.size() && !lines[at].startsWith(kRecvError)) ++at;
        // Index 2 means the error directly follows the attempt line and the success line.
        QCOMPARE(at, 2);
        QVERIFY2(lines[at].startsWith(kRecvError + error), qPrintable(lines[at]));
        QCOMPARE(lines[at + 1], kDrop);
        QVERIFY(!loop.rec.boxes.data.has());
        QVERIFY(!loop.rec.boxes.index.has());
    }

    void pingsKeepAConnectionOpen() {
        FeedPeer peer;
        QTimer pinger;
        // The timer fires in the test's thread while qWait processes events. With a ping every 150
        // ms, about 13 fit into the 2000 ms, and the check below asks for at least 5 answers.
        QObject::connect(&pinger, &QTimer::timeout, [&] {
            if (peer.count() > 0 && peer.ws(0)) peer.ws(0)->ping("keep");
        });
        Loop loop(peer.url(), fast());
        QTRY_COMPARE(peer.count(), 1);
        pinger.start(150);
        QTest::qWait(2000);  // over three receive time-outs without data
        QCOMPARE(peer.count(), 1);
        QVERIFY(!peer.conn(0).closed);
        QVERIFY2(peer.conn(0).pongs >= 5, qPrintable(QString::number(peer.conn(0).pongs)));
        QCOMPARE(count_lines(debug_log_lines(), "[WARN]"), 0);
        // Without the pings the same connection times out.
        pinger.stop();
        QTRY_VERIFY_WITH_TIMEOUT(debug_log_lines().contains(kRecvError + "timed out"), 3000);
    }

    void stalledHandshakeTimesOut() {
        SilentTcpPeer peer;
        Loop loop(peer.url(), fast());
        QTRY_VERIFY_WITH_TIMEOUT(loop.rec.count("disconnected") >= 1, 3000);
        const QStringList lines = debug_log_lines();
        const QString port = peer.url().section(':', 2);
        QCOMPARE(lines.mid(0, 4), QStringList({"[INFO] WS 연결 시도: " + peer.url(), "[ERROR] WS 연결 실패: timed out",
                                               "    at _ws_run: opening handshake with 127.0.0.1:" + port, kDrop}));
        QVERIFY(!loop.rec.all().contains("on"));
    }

    void binaryFragmentedAndBurstFrames() {
        FeedPeer peer;
        const int burst = 300;
        peer.on_connect = [](int, QWebSocket* ws) {
            // Binary frames with JSON text are handled like text frames: the theme list below
            // comes from this one.
            ws->sendBinaryMessage(R"({"type": "theme_ranking", "theme_ranking": [{"themenm": "로봇"}]})");
            ws->sendTextMessage(R"({"type": "welcome"})");
            ws->setOutgoingFrameSize(16);  // the next message in many fragments
            ws->sendTextMessage(R"({"type": "today_stocks", "date": "2026-01-05", "stocks": [{"name": "삼성전자"}]})");
            ws->setOutgoingFrameSize(512 * 1024);
            for (int i = 0; i < burst; ++i)
                ws->sendTextMessage(QString(R"({"type": "theme_rate_update", "code": "A", "rate": %1})").arg(i));
        };
        Loop loop(peer.url(), fast());
        // One handler for the themes, one for today's stocks and 300 for the rate updates make
        // 302; "welcome" queues nothing.
        QTRY_COMPARE_WITH_TIMEOUT(loop.rec.boxes.queued.size(), 2 + burst, 5000);
        QCOMPARE(dump_or_empty(loop.rec.boxes.theme.get()), std::string(R"([{"themenm": "로봇"}])"));
        QCOMPARE(dump_or_empty(loop.rec.boxes.today.get()),
                 std::string(R"({"type": "today_stocks", "date": "2026-01-05", "stocks": [{"name": "삼성전자"}]})"));
        // All 300 updates carry code "A", so a single entry is left, holding the last rate, 299.
        const ThemeRatePending pending = *loop.rec.boxes.theme_rate_pending.get();
        QCOMPARE(pending.size(), size_t(1));
        QCOMPARE(json_dump(pending.updates().at(0)["rate"]), std::to_string(burst - 1));
        QCOMPARE(peer.count(), 1);
        QCOMPARE(count_lines(debug_log_lines(), "[WARN]"), 0);
    }

    void sendsOnlyWhileOpenAndStopCloses() {
        FeedPeer peer;
        peer.on_connect = [](int, QWebSocket*) {};
        FeedLink* link = nullptr;
        {
            Loop loop(peer.url(), fast());
            link = &loop.link;
            QVERIFY(!link->is_open() || peer.count() > 0);
            QTRY_VERIFY(loop.link.is_open());
            QTRY_COMPARE(peer.texts(0), QStringList{kAuth});
            // The text is passed on as given; it does not have to be JSON.
            QVERIFY(loop.link.send("x"));
            QTRY_COMPARE(peer.texts(0).size(), 2);
            loop.link.stop();
            QVERIFY(loop.thread->wait(2000));
            QVERIFY(!loop.link.is_open());
            QVERIFY(!loop.link.send("after"));
            QTRY_VERIFY(peer.conn(0).closed);
            QCOMPARE(peer.conn(0).close_code, int(QWebSocketProtocol::CloseCodeNormal));
            // A stop ends with "off" and no "disconnected" after it, unlike a connection that is
            // lost.
            QCOMPARE(loop.rec.all().last(), QString("off"));
        }
        // Twice the pause of 150 ms, enough for an attempt to show up if the loop were still
        // running.
        QTest::qWait(300);
        QCOMPARE(peer.count(), 1);  // no new attempt after the stop
        QCOMPARE(peer.texts(0), QStringList({kAuth, "x"}));
        QCOMPARE(count_lines(debug_log_lines(), "[WARN]"), 0);
    }

    void stopDuringThePause() {
        FeedTimings t = fast();
        // A pause of 60 s against a wait of 2 s: the test passes only if stop() wakes the loop out
        // of its pause.
        t.reconnect_delay_ms = 60000;
        Loop loop(QStringLiteral("ws://127.0.0.1:%1").arg(closed_port()), t);
        QTRY_COMPARE(loop.rec.count("disconnected"), 1);
        loop.link.stop();
        QVERIFY(loop.thread->wait(2000));
    }

private:
    // An unfilled mailbox gives an empty text, so the comparison fails with a readable message
    // instead of reading an empty optional.
    static std::string dump_or_empty(const std::optional<Json>& j) { return j ? json_dump_kept(*j) : std::string(); }
};

// Creates a QCoreApplication without a GUI, which the timers and sockets used here need for their
// events.
QTEST_GUILESS_MAIN(TestFeedClient)
#include "test_feed_client.moc"
