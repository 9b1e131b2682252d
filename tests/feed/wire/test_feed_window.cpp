// The main window's feed: what it sends after every connect and on request,
// the footer texts, the mailboxes and the index cache it fills, nothing sent
// while disconnected, and an orderly end when the window goes.
#include <QtTest>
#include <QWebEngineView>
#include <unistd.h>

#include "app/application.h"
#include "app/config.h"
#include "feed/wire/feed_protocol.h"
#include "shell/dirozivuv.h"
#include "tests/feed/feed_log.h"
#include "tests/peers/feed_peer.h"
#include "tests/peers/engine_main.h"

using namespace pelamir;

static const char* kToken = "win_tok0123456789abcd";
static const QString kAuth = QStringLiteral(R"({"type": "auth", "token": "win_tok0123456789abcd"})");
static const QString kToday = QStringLiteral(R"({"type": "request_today_stocks"})");
static const QString kDsSaved = QStringLiteral(R"({"type": "request_ds_saved"})");

// Records the page scripts instead of sending them; starts nothing else.
class FeedWindow : public DiroziVuv {
public:
    QStringList scripts;
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    QStringList feedScripts() const {
        QStringList out;
        for (const QString& s : scripts)
            if (s.startsWith("updateStatus(") || s.startsWith("updatePlayBtn(")) out << s;
        return out;
    }

protected:
    void _run_js_now(const QString& code) override { scripts << code; }
};

class TestFeedWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    FeedPeer* peer = nullptr;

    static FeedTimings timings(int reconnect_ms) {
        FeedTimings t;
        t.connect_timeout_ms = 2000;
        t.receive_timeout_ms = 5000;
        t.reconnect_delay_ms = reconnect_ms;
        return t;
    }

private slots:
    void initTestCase() {
        peer = new FeedPeer;
        qputenv("APPDATA", tmp.path().toUtf8());
        qputenv("KIWOOM_SERVER_URL", peer->url().toUtf8());
        qputenv("KIWOOM_SERVER_TOKEN", kToken);
        init_paths();
    }
    void cleanupTestCase() { delete peer; }
    void init() {
        clear_debug_log();
        peer->on_connect = nullptr;
    }

    void everyHandlerIsReachableByName() {
        FeedWindow w;
        for (const char* h : {"_ws_connected_cb", "_ws_disconnected_cb", "_ws_data_cb", "_ws_zone_cb", "_ws_ds_data_cb",
                              "_ws_price_cb", "_ws_min_chart_cb", "_ws_support_line_cb", "_ws_today_cb",
                              "_ws_all_close_cb", "_ws_index_cb", "_ws_theme_rate_cb", "_ws_theme_cb",
                              "_ws_ds_saved_cb"})
            QVERIFY2(w.metaObject()->indexOfMethod(QByteArray(h) + "()") >= 0, h);
    }

    void connectsRequestsAndReconnects() {
        QDir().mkpath(tmp.path() + "/Pelamir");
        const QString cache = tmp.path() + "/Pelamir/index_cache.json";
        {
            QFile f(cache);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"({"kospi": {"price": 2500.5, "chg": 3, "rate": 0.12}, "kosdaq": {"price": 850, "chg": -1.5, "rate": -0.18}})");
        }
        const int base = peer->count();
        FeedWindow w;
        w._ws_timings = timings(1500);
        QVERIFY(!w._ws_connected);
        w._request_index();  // not started: nothing, no crash
        w._start_websocket();
        w._start_websocket();  // once per run
        QTRY_COMPARE_WITH_TIMEOUT(peer->texts(base), QStringList({kAuth, kToday, kDsSaved}), 5000);
        QTRY_COMPARE(w.feedScripts(), QStringList({"updatePlayBtn(true)", "updateStatus('키움 서버 연결 완료')"}));
        QVERIFY(w._ws_connected);

        w.request_data();
        QCOMPARE(w.feedScripts().last(), QString("updateStatus('데이터 조회 중...')"));
        w._request_index();
        w._ws_send(feed_price_request("005930", "2026-01-05", "005930_AL"));
        QTRY_COMPARE(peer->texts(base).size(), 6);
        QCOMPARE(peer->texts(base).mid(3), QStringList({R"({"type": "request_data"})", R"({"type": "request_index"})",
                                                        R"({"type": "request_price", "code": "005930", "req_id": "2026-01-05", "orig_code": "005930_AL"})"}));

        // Messages land in the window's mailboxes; the index cache is rewritten.
        QWebSocket* ws = peer->ws(base);
        ws->sendTextMessage(R"({"type": "data", "stocks": [{"code": "005930", "name": "삼성전자", "rate": 5.0}], "zone": {"major": 1, "trade": 2}})");
        ws->sendTextMessage(R"({"type": "index_data", "data": {"usd": {"price": 1385.5, "chg": -2.0, "rate": -0.14}, "코스피200": {"price": 340}}})");
        QTRY_VERIFY(w._ws_data_buf.has());
        QCOMPARE(w._ws_data_buf.get_or(nullptr)->stocks.at(0).name, std::string("삼성전자"));
        QCOMPARE(json_dump(*w._ws_zone_buf.get()), std::string(R"({"major": 1, "trade": 2})"));
        const std::string merged =
            R"({"kospi": {"price": 2500.5, "chg": 3, "rate": 0.12}, "kosdaq": {"price": 850, "chg": -1.5, "rate": -0.18}, )"
            R"("usd": {"price": 1385.5, "chg": -2.0, "rate": -0.14}, "코스피200": {"price": 340}})";
        QTRY_COMPARE(json_dump_kept(*w._ws_index_buf.get()), merged);
        auto cached = [&] {
            QFile f(cache);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QTRY_COMPARE(cached(), QByteArray::fromStdString(merged));

        // The server closes: the footer says so, nothing goes out meanwhile,
        // and the next connection gets only the three frames again.
        ws->close();
        QTRY_COMPARE(w.feedScripts().last(), QString("updateStatus('키움 서버 재연결 중...')"));
        QVERIFY(!w._ws_connected);
        w.request_data();
        w._request_index();
        QCOMPARE(w.feedScripts().last(), QString("updateStatus('데이터 조회 중...')"));
        QTRY_COMPARE_WITH_TIMEOUT(peer->count(), base + 2, 5000);
        QTRY_COMPARE(peer->texts(base + 1), QStringList({kAuth, kToday, kDsSaved}));
        QTest::qWait(200);
        QCOMPARE(peer->texts(base + 1).size(), 3);
        QCOMPARE(peer->texts(base).size(), 6);
        // The live list of the "data" message above reports its counts.
        QCOMPARE(w.feedScripts().value(3),
                 QString::fromUtf8("updateStatus(\"\\uc870\\ud68c \\uc644\\ub8cc (0\\uac1c \\uc911 \\uc0c1\\uc704 0\\uac1c | "
                                   "\\uc8fc\\ub825/\\ub9e4\\ub9e4 0\\uac1c)\")"));
        QTRY_COMPARE(w.feedScripts().mid(4), QStringList({"updateStatus('키움 서버 재연결 중...')", "updateStatus('데이터 조회 중...')",
                                                           "updatePlayBtn(true)", "updateStatus('키움 서버 연결 완료')"}));
        const QStringList lines = debug_log_lines();
        QCOMPARE(count_lines(lines, "[INFO] WS 연결 성공"), 2);
        QCOMPARE(count_lines(lines, "[WARN] WS 끊김 → 5초 후 재연결 시도"), 1);
    }

    // Floods of every kind keep the connection, the window answering and the
    // files bounded: thousands of lists are handled as a few runs with the
    // newest drawn, 150,000 distinct rate codes stop at the map's bound, and
    // 2,000 index messages end in a cache with the newest quote.
    void floodsKeepTheConnection() {
        QDir().mkpath(tmp.path() + "/Pelamir");
        const QString cache = tmp.path() + "/Pelamir/index_cache.json";
        QFile::remove(cache);
        const int base = peer->count();
        const int lists = 2000, codes = 150000, quotes = 2000;
        peer->on_connect = [=](int, QWebSocket* ws) {
            for (int i = 0; i < lists; ++i)
                ws->sendTextMessage(QString(R"({"type": "data", "stocks": [{"code": "A", "name": "S%1", "rate": 12.5, "value": 9000, "zone": "주력 영역"}]})").arg(i));
            for (int i = 0; i < codes; ++i)
                ws->sendTextMessage(QString(R"({"type": "theme_rate_update", "code": "C%1", "rate": 1.5})").arg(i));
            for (int i = 0; i < quotes; ++i)
                ws->sendTextMessage(QString(R"({"type": "index_data", "data": {"usd": {"price": %1}, "n%1": 1}})").arg(i));
            // A number beyond 64 bits is a member that cannot be read, not a broken frame.
            ws->sendTextMessage(R"({"type": "data", "stocks": [{"code": "B", "name": "LAST", "rate": 12.5, "value": 9000, "zone": "주력 영역", "m_cap": 5}], "n": 18446744073709551616})");
        };
        FeedWindow w;
        w._ws_timings = timings(300);
        // A theme-rate batch stays in the page for the whole flood, so the
        // pending map is not drained meanwhile and meets its bound.
        w._theme_rate_in_flight = true;
        // The window keeps answering: a timer's longest gap during the flood.
        QElapsedTimer gap;
        qint64 longest = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.restart());
        });
        gap.start();
        tick.start(20);
        w._start_websocket();
        auto drawn = [&] {
            QStringList out;
            for (const QString& s : w.scripts)
                if (s.startsWith("updateRealtime(")) out << s;
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!drawn().isEmpty() && drawn().last().contains("LAST"), 60000);
        tick.stop();
        qInfo("lists drawn: %d of %d, longest gap %lld ms", int(drawn().size()), lists + 1, longest);
        QVERIFY2(drawn().size() < lists / 4, qPrintable(QString::number(drawn().size())));
        QVERIFY2(longest < 3000, qPrintable(QString::number(longest)));
        QCOMPARE(w._ws_theme_rate_pending.get()->size(), ThemeRatePending::kMaxCodes);
        QTRY_VERIFY_WITH_TIMEOUT(QFile(cache).size() > 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(json_dump((*w._ws_index_buf.get())["usd"]["price"]), std::to_string(quotes - 1), 5000);
        w.close();  // the newest quote reaches the file when the window goes
        QFile f(cache);
        QVERIFY(f.open(QIODevice::ReadOnly));
        Json file;
        QVERIFY(json_parse(f.readAll(), &file));
        QCOMPARE(json_dump(file["usd"]["price"]), std::to_string(quotes - 1));
        QVERIFY(file.size() <= kIndexMaxOtherKeys + 3);
        QCOMPARE(peer->count(), base + 1);
        QCOMPARE(count_lines(debug_log_lines(), "WS 수신 오류"), 0);
        peer->on_connect = nullptr;
    }

    // The live button after a (re)connect shows the live display as the user
    // left it.
    void liveButtonAfterConnectShowsTheSwitch() {
        const int base = peer->count();
        FeedWindow w;
        w._ws_timings = timings(300);
        w.toggle_timer();  // the user switched the live display off
        w.scripts.clear();
        w._start_websocket();
        QTRY_COMPARE(peer->texts(base).size(), 3);
        QTRY_COMPARE(w.feedScripts(), QStringList({"updatePlayBtn(false)", "updateStatus('키움 서버 연결 완료')"}));
        peer->ws(base)->close();
        QTRY_COMPARE_WITH_TIMEOUT(peer->texts(base + 1).size(), 3, 5000);
        QTRY_COMPARE(w.feedScripts().mid(2), QStringList({"updateStatus('키움 서버 재연결 중...')", "updatePlayBtn(false)",
                                                           "updateStatus('키움 서버 연결 완료')"}));
    }

    void windowGoingClosesTheFeed() {
        const int base = peer->count();
        // A burst is in flight while the window goes.
        peer->on_connect = [](int, QWebSocket* ws) {
            for (int i = 0; i < 2000; ++i)
                ws->sendTextMessage(QString(R"({"type": "theme_rate_update", "code": "A", "rate": %1})").arg(i));
        };
        QElapsedTimer t;
        {
            auto* w = new FeedWindow;
            w->_ws_timings = timings(300);
            w->_start_websocket();
            QTRY_COMPARE(peer->texts(base).size(), 3);
            t.start();
            delete w;  // stops and joins the feed thread
        }
        QVERIFY(t.elapsed() < 3000);
        QTRY_VERIFY(peer->conn(base).closed);
        QTest::qWait(500);
        QCOMPARE(peer->count(), base + 1);  // no attempt after the window went
    }

    void closeEventClosesTheConnection() {
        const int base = peer->count();
        FeedWindow w;
        w._ws_timings = timings(300);
        w._start_websocket();
        QTRY_COMPARE(peer->texts(base).size(), 3);
        w.close();
        QTRY_VERIFY(peer->conn(base).closed);
        QCOMPARE(peer->conn(base).close_code, int(QWebSocketProtocol::CloseCodeNormal));
        QTRY_VERIFY(!w._ws_connected);
        QTest::qWait(500);
        QCOMPARE(peer->count(), base + 1);
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestFeedWindow, Application)
#include "test_feed_window.moc"
