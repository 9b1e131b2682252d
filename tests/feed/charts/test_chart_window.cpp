// The two chart popups through the main window: the edge chart's request to
// a loopback data server and what reaches the page, late replies for another
// stock, and the support-line request on the feed.
#include <QtTest>
#include <mutex>

#include "app/application.h"
#include "app/ceilings.h"
#include "app/config.h"
#include "feed/charts/edge_chart.h"
#include "feed/wire/feed_protocol.h"
#include "shell/dirozivuv.h"
#include "shell/web_bridge.h"
#include "tests/feed/feed_log.h"
#include "tests/peers/engine_main.h"
#include "tests/peers/server_thread.h"
#include "tests/store/store_fixture.h"

using storetest::StdoutCapture;

using namespace pelamir;

namespace {

std::mutex g_m;
QList<peer::Request> g_requests;

// Answers by code: "SLOW…" trickles its reply, "FAIL" is a server error,
// "DROP" closes the connection unanswered, "ARRAY" a top level that is no
// object, "NONE" not found, "NOPREV" a chart without the previous day; any
// other code a chart whose candle is named after the code.
peer::Response serve(const peer::Request& req) {
    {
        std::lock_guard<std::mutex> l(g_m);
        g_requests << req;
    }
    peer::Response r;
    const QString code = QUrlQuery(QUrl::fromEncoded("http://x" + req.target)).queryItemValue("code", QUrl::FullyDecoded);
    if (req.path != "/m/edge_chart" || req.header("x-api-key") != "chart_key") {
        r.status = 401;
        r.body = "{}";
    } else if (code == "FAIL") {
        r.status = 500;
        r.body = R"({"found": true, "candles": [{"o": 1}]})";
    } else if (code == "DROP") {
        r.drop = true;
    } else if (code == "ARRAY") {
        r.body = "[1, 2]";
    } else if (code == "NONE") {
        r.body = R"({"found": false, "candles": [{"o": 1}], "prev_h": 5})";
    } else if (code == "LONG") {  // one candle beyond the ceiling, each naming its place
        std::string body = R"({"found": true, "prev_h": 105, "prev_l": 98, "candles": [)";
        for (size_t i = 0; i <= kMaxChartCandles; ++i)
            body += (i ? ", " : "") + std::string(R"({"c": )") + std::to_string(i) + "}";
        r.body = QByteArray::fromStdString(body + "]}");
    } else if (code == "NOPREV") {
        r.body = R"({"found": true, "candles": [{"o": 1, "h": 2, "l": 1, "c": 2}], "prev_h": null})";
    } else {
        r.body = QString(R"({"found": true, "name": "삼성전자", "candles": [{"o": 100, "h": 104, "l": 99, "c": 102, "t": "%1"}], "prev_h": 105, "prev_l": 98.5, "prev_c": 102})")
                     .arg(code)
                     .toUtf8();
        if (code.startsWith("SLOW")) r.trickle_ms = 8;
    }
    return r;
}

QList<peer::Request> requests() {
    std::lock_guard<std::mutex> l(g_m);
    return g_requests;
}

class Window : public DiroziVuv {
public:
    QStringList scripts, sent;
    void _ws_send(const Json& msg) override { sent << QString::fromStdString(encode_feed_frame(msg)); }
    void _start_websocket() override {}
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    QStringList charts() const {
        QStringList out;
        for (const QString& s : scripts)
            if (s.startsWith("updateEdgeChart(")) out << s.mid(16, s.size() - 17);
        return out;
    }

protected:
    void _run_js_now(const QString& code) override { scripts << code; }
};

}  // namespace

class TestChartWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    ServerThread* server = nullptr;

private slots:
    void initTestCase() {
        server = new ServerThread(serve);
        qputenv("APPDATA", tmp.path().toUtf8());
        qputenv("UBUNTU_API_URL", server->base().toUtf8());
        qputenv("UBUNTU_API_KEY", "chart_key");
        init_paths();
    }
    void cleanupTestCase() { delete server; }
    void init() {
        std::lock_guard<std::mutex> l(g_m);
        g_requests.clear();
    }

    void codeCleaning_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("clean");
        QTest::newRow("plain") << "005930" << "005930";
        QTest::newRow("_AL") << "005930_AL" << "005930";
        QTest::newRow("_NX") << "005930_NX" << "005930";
        QTest::newRow("every one, blanks") << " \t_AL0059_NX30_AL \n" << "005930";
        QTest::newRow("_AL first, then _NX") << "1_N_ALX2" << "12";
        QTest::newRow("other endings stay") << "005930_XX" << "005930_XX";
        QTest::newRow("information separator") << "\x1f" "005930" << "005930";
    }
    void codeCleaning() {
        QFETCH(QString, code);
        QFETCH(QString, clean);
        QCOMPARE(qs(clean_chart_code(code.toStdString())), clean);
    }

    // The code goes out cleaned and percent-encoded as a query value, with
    // the key in its header; the page gets the four fields of the chart.
    void requestAndReply_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("page");
        QTest::newRow("found") << "005930_AL" << QByteArray("/m/edge_chart?code=005930")
                               << R"({"candles": [{"o": 100, "h": 104, "l": 99, "c": 102, "t": "005930"}], "prev_h": 105, "prev_l": 98.5, "prev_c": 102})";
        QTest::newRow("delimiters encoded") << "A&B#C+D E=F%_NX" << QByteArray("/m/edge_chart?code=A%26B%23C%2BD%20E%3DF%25")
                                            << R"({"candles": [{"o": 100, "h": 104, "l": 99, "c": 102, "t": "A&B#C+D E=F%"}], "prev_h": 105, "prev_l": 98.5, "prev_c": 102})";
        QTest::newRow("markup stays data") << "</script><b>" << QByteArray("/m/edge_chart?code=%3C%2Fscript%3E%3Cb%3E")
                                           << R"({"candles": [{"o": 100, "h": 104, "l": 99, "c": 102, "t": "</script><b>"}], "prev_h": 105, "prev_l": 98.5, "prev_c": 102})";
        QTest::newRow("not found") << "NONE" << QByteArray("/m/edge_chart?code=NONE") << R"({"candles": []})";
        QTest::newRow("previous day missing") << "NOPREV" << QByteArray("/m/edge_chart?code=NOPREV")
                                              << R"({"candles": [{"o": 1, "h": 2, "l": 1, "c": 2}], "prev_h": 0, "prev_l": 0, "prev_c": 0})";
        QTest::newRow("HTTP error") << "FAIL" << QByteArray("/m/edge_chart?code=FAIL") << R"({"candles": []})";
        QTest::newRow("no object") << "ARRAY" << QByteArray("/m/edge_chart?code=ARRAY") << R"({"candles": []})";
    }
    void requestAndReply() {
        QFETCH(QString, code);
        QFETCH(QByteArray, target);
        QFETCH(QString, page);
        Window w;
        StdoutCapture out;
        w.bridge->onRequestMinChart(code);
        QTRY_COMPARE_WITH_TIMEOUT(w.charts().size(), 1, 5000);
        const QString printed = out.take();
        QCOMPARE(w.charts().first(), page);
        QCOMPARE(requests().size(), 1);
        QCOMPARE(requests().first().target, target);
        QCOMPARE(requests().first().header("x-api-key"), QByteArray("chart_key"));
        const bool failed = code == "FAIL" || code == "ARRAY";
        QCOMPARE(printed.startsWith(QString::fromUtf8("엣지 차트 우분투 조회 오류: ")), failed);
        if (code == "FAIL") QCOMPARE(printed, QString::fromUtf8("엣지 차트 우분투 조회 오류: HTTPError 500\n"));
    }

    // A chart keeps its first kMaxChartCandles candles, read past the rest;
    // the page gets those and the log one line.
    void candlesWithinTheirCeiling() {
        Window w;
        clear_debug_log();
        w.request_min_chart("LONG");
        QTRY_COMPARE_WITH_TIMEOUT(w.charts().size(), 1, 10000);
        Json page;
        QVERIFY(json_parse(w.charts().first().toStdString(), &page));
        QCOMPARE(page["candles"].size(), kMaxChartCandles);
        QCOMPARE(page["candles"].back()["c"].get<size_t>(), kMaxChartCandles - 1);
        debug_log_flush();
        QCOMPARE(count_lines(debug_log_lines(), "[WARN] 목록 한도 초과 (/m/edge_chart)"), 1);
        // The record alone cuts as well.
        Json reply = Json::parse(R"({"found": true, "candles": []})");
        for (size_t i = 0; i <= kMaxChartCandles; ++i) reply["candles"].push_back(i);
        QCOMPARE(edge_chart_record(reply)["candles"].size(), kMaxChartCandles);
    }

    void connectionDropped() {
        Window w;
        StdoutCapture out;
        w.request_min_chart("DROP");
        QTRY_COMPARE_WITH_TIMEOUT(w.charts().size(), 1, 5000);
        QCOMPARE(w.charts().first(), QString(R"({"candles": []})"));
        QCOMPARE(out.take(), QString::fromUtf8("엣지 차트 우분투 조회 오류: ConnectionError\n"));
    }

    // Settings are read for each request: without a base address nothing
    // is asked, and the page is told there is no chart.
    void noBaseAddress() {
        Window w;
        StdoutCapture out;
        const QByteArray base = qgetenv("UBUNTU_API_URL");
        qputenv("UBUNTU_API_URL", "");
        w.request_min_chart("005930");
        qputenv("UBUNTU_API_URL", base);
        QTRY_COMPARE_WITH_TIMEOUT(w.charts().size(), 1, 5000);
        QCOMPARE(w.charts().first(), QString(R"({"candles": []})"));
        QCOMPARE(out.take(), QString::fromUtf8("엣지 차트 우분투 조회 오류: InvalidURL\n"));
        QVERIFY(requests().isEmpty());
    }

    // A slow reply for a stock asked for earlier is not drawn under the
    // stock asked for since, whichever reply comes first.
    void lateReplyForAnotherStock() {
        Window w;
        w.request_min_chart("SLOW1");
        w.request_min_chart("000660");
        QTRY_COMPARE_WITH_TIMEOUT(w.charts().size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w._sync_workers.running(), 0, 5000);  // the slow reply has come and gone
        QTest::qWait(50);
        QCOMPARE(requests().size(), 2);
        QCOMPARE(w.charts().size(), 1);
        QVERIFY(w.charts().first().contains("\"t\": \"000660\""));
        // Asked again for the same stock: both replies are drawn.
        w.scripts.clear();
        w.request_min_chart("SLOW2");
        w.request_min_chart("SLOW2");
        QTRY_COMPARE_WITH_TIMEOUT(w.charts().size(), 2, 5000);
        QVERIFY(w.charts().last().contains("\"t\": \"SLOW2\""));
    }

    void feedRepliesAndEmptyMailboxes() {
        Window w;
        w._ws_min_chart_cb();
        w._ws_support_line_cb();
        QCOMPARE(w.scripts, QStringList({"updateEdgeChart({})", "updateSupportLine({})"}));
        w.scripts.clear();
        // Feed messages go on as they came, non-ASCII kept, U+2028 escaped.
        const std::string msg = u8"{\"type\": \"min_chart_result\", \"req_id\": \"support_line\", \"candles\": [], \"x\": \"가\u2028\"}";
        w._ws_support_line_buf.put(Json::parse(msg));
        w._ws_support_line_cb();
        QCOMPARE(w.scripts.last(), QString::fromUtf8("updateSupportLine({\"type\": \"min_chart_result\", \"req_id\": "
                                                     "\"support_line\", \"candles\": [], \"x\": \"가\\u2028\"})"));
        w._ws_min_chart_buf.put(Json::parse(R"({"type": "min_chart_result", "candles": []})"));
        w._ws_min_chart_cb();
        QCOMPARE(w.scripts.last(), QString(R"(updateEdgeChart({"type": "min_chart_result", "candles": []}))"));
        // One that names another stock than the one asked for is not drawn.
        w._edge_code.put("005930");
        w._ws_min_chart_buf.put(Json::parse(R"({"type": "min_chart_result", "code": "000660", "candles": []})"));
        w.scripts.clear();
        w._ws_min_chart_cb();
        QVERIFY(w.scripts.isEmpty());
    }

    void supportLineGoesToTheFeed() {
        Window w;
        StdoutCapture out;
        w.bridge->onRequestSupportLine("005930_AL");
        w.bridge->onRequestSupportLine(QString::fromUtf8("가 &#"));
        const QStringList frames = QStringList()
                                   << R"({"type": "request_min_chart", "code": "005930_AL", "req_id": "support_line"})"
                                   << R"({"type": "request_min_chart", "code": "\uac00 &#", "req_id": "support_line"})";
        QCOMPARE(w.sent, frames);
        QCOMPARE(out.take(), QString::fromUtf8("지지/손절선 요청: [005930_AL]\n지지/손절선 요청: [가 &#]\n"));
        QVERIFY(requests().isEmpty());
    }

    // A window that goes while its request is out waits a bounded time for
    // it, and nothing is handed over any more.
    void windowGoesFirst() {
        QElapsedTimer t;
        t.start();
        {
            Window w;
            w.request_min_chart("SLOW3");
            QTRY_COMPARE_WITH_TIMEOUT(requests().size(), 1, 5000);
            QCOMPARE(w._sync_workers.running(), 1);
        }
        QVERIFY2(t.elapsed() < 4000, qPrintable(QString::number(t.elapsed())));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestChartWindow, Application)
#include "test_chart_window.moc"
