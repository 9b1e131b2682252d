// The main window's three timeline reads against a loopback data server: the
// exact scripts sent, the addresses asked for, the printed failure lines, the
// popup opening also when the server fails, two quick clicks, and the local
// timeline read as it stood at the click.
#include <QtTest>
#include <mutex>

#include "app/application.h"
#include "app/config.h"
#include "shell/web_bridge.h"
#include "tests/peers/engine_main.h"
#include "tests/peers/server_thread.h"
#include "tests/shell/observed_window.h"
#include "tests/store/store_fixture.h"

// One reply of the loopback data server.
struct Answer {
    QByteArray body;
    int status = 200;
    bool drop = false;
    int trickle_ms = 0;
};
Q_DECLARE_METATYPE(Answer)

namespace {

// What the loopback data server answers on "/timeline": one reply per
// request in turn (the last one repeats), each request's target recorded.

struct DataServer {
    std::mutex m;
    QList<Answer> answers;
    QList<QByteArray> targets, keys;

    void serve(QList<Answer> a) {
        std::lock_guard<std::mutex> l(m);
        answers = std::move(a);
        targets.clear();
        keys.clear();
    }
    QList<QByteArray> asked() {
        std::lock_guard<std::mutex> l(m);
        return targets;
    }
    peer::Response answer(const peer::Request& req) {
        peer::Response r;
        std::lock_guard<std::mutex> l(m);
        if (req.path != "/timeline" || answers.isEmpty()) {
            r.status = 404;
            return r;
        }
        targets << req.target;
        keys << req.header("x-api-key");
        const Answer a = answers.size() > 1 ? answers.takeFirst() : answers.first();
        r.status = a.status;
        r.body = a.body;
        r.drop = a.drop;
        r.trickle_ms = a.trickle_ms;
        return r;
    }
};
DataServer g_server;

Answer body(const char* utf8) { return Answer{QByteArray(utf8), 200, false, 0}; }
Answer timeline_of(const char* inner) { return body((std::string(R"({"status": "ok", "timeline": )") + inner + "}").c_str()); }

LiveStock captured(const std::string& name) {
    LiveStock s;
    s.code = "1";
    s.name = name;
    s.rate = FeedNumber::of_decimal(4.5);
    s.value = FeedNumber::of_integer(800);
    s.r_s = 2;
    s.v_s = 3;
    s.t_s = 5;
    s.zone = "매매 영역";
    s.zone_color = "#818cf8";
    s.size_class = "중소형";
    return s;
}
// The local capture form of one stock named `name` (as captured() makes it).
QString captured_text(const char* name) {
    return QString::fromUtf8("{\"name\": \"%1\", \"code\": \"1\", \"price\": 0, \"rate\": 4.5, \"m_cap\": 0, \"value\": 800, "
                             "\"r_s\": 2, \"v_s\": 3, \"t_s\": 5, \"zone\": \"매매 영역\", \"zone_color\": \"#818cf8\", "
                             "\"size_class\": \"중소형\"}")
        .arg(QString::fromUtf8(name));
}

const char* kServerTl = u8R"({"10:00": [{"name": "삼성<b>전자</b>", "zone": "주력 영역", "rate": 2.50, "value": 1234.6}]})";
const QString kServerTlText =
    QString::fromUtf8(R"({"10:00": [{"name": "삼성<b>전자</b>", "zone": "주력 영역", "rate": 2.5, "value": 1234.6}]})");

}  // namespace

class TestTimelineWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    ServerThread* server = nullptr;

    static QStringList sent(const ObservedWindow& w, const QString& head) {
        QStringList out;
        for (const QString& s : w.scripts)
            if (s.startsWith(head)) out << s;
        return out;
    }
    // Waits until the window's workers are done and their slots have run.
    static bool settle(ObservedWindow& w) {
        bool done = QTest::qWaitFor([&] { return w._sync_workers.running() == 0; }, 20000);
        QTest::qWait(50);
        return done;
    }

private slots:
    void initTestCase() {
        server = new ServerThread([](const peer::Request& r) { return g_server.answer(r); });
        qputenv("APPDATA", tmp.path().toUtf8());
        qputenv("UBUNTU_API_URL", server->base().toUtf8());
        qputenv("UBUNTU_API_KEY", "tl_key");
        init_paths();
    }
    void cleanupTestCase() { delete server; }

    // Today's timeline at start: a non-empty one replaces the page's; an
    // empty one and every failure send nothing and print nothing.
    void atStart_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("script");  // "" for none
        QTest::newRow("a timeline") << timeline_of(kServerTl) << "updateTimeline(" + kServerTlText + ")";
        QTest::newRow("an hour with an empty list") << timeline_of(R"({"13:00": []})")
                                                    << QString("updateTimeline({\"13:00\": []})");
        QTest::newRow("empty") << timeline_of("{}") << "";
        QTest::newRow("no member") << body(R"({"status": "ok"})") << "";
        QTest::newRow("null") << timeline_of("null") << "";
        QTest::newRow("a list") << timeline_of(R"([{"10:00": []}])") << "";
        QTest::newRow("HTTP 500 with a timeline") << Answer{QByteArray(R"({"timeline": {"10:00": []}})"), 500, false, 0} << "";
        QTest::newRow("not JSON") << body("<html>") << "";
        QTest::newRow("reply a list") << body("[1]") << "";
        QTest::newRow("unreachable") << Answer{QByteArray(), 200, true, 0} << "";
    }
    void atStart() {
        QFETCH(Answer, answer);
        QFETCH(QString, script);
        g_server.serve({answer});
        ObservedWindow w;
        w.forward = false;
        storetest::StdoutCapture out;
        w._check_timeline_on_start();
        QVERIFY(settle(w));
        QCOMPARE(out.take(), QString());
        QCOMPARE(sent(w, "updateTimeline("), script.isEmpty() ? QStringList() : QStringList{script});
        QVERIFY(!g_server.asked().isEmpty());
        QCOMPARE(g_server.asked().first(), QByteArray("/timeline"));
        QCOMPARE(g_server.keys.first(), QByteArray("tl_key"));
    }

    // The start-up polls ask once per run.
    void startPollsAskOnce() {
        g_server.serve({timeline_of(kServerTl)});
        ObservedWindow w;
        w.forward = false;
        w._start_polls();
        w._start_polls();
        QVERIFY(settle(w));
        QCOMPARE(g_server.asked().size(), 1);
        QCOMPARE(sent(w, "updateTimeline("), QStringList{"updateTimeline(" + kServerTlText + ")"});
    }

    // A history day's timeline: the date percent-encoded in the address and
    // ASCII-escaped in the script; an empty timeline sends nothing; a failed
    // read prints its line and sends nothing.
    void forHistory_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("script");   // "" for none
        QTest::addColumn<QString>("printed");  // the start of the printed text
        QTest::newRow("a day") << "2025-06-04" << timeline_of(kServerTl) << QByteArray("/timeline?date=2025-06-04")
                               << "_hiRenderHeatmapFromData(" + kServerTlText + ",\"2025-06-04\")" << "";
        QTest::newRow("blank, ampersand, Hangul")
            << QString::fromUtf8("2025 06&x=1월") << timeline_of(R"({"11:00": []})")
            << QByteArray("/timeline?date=2025%2006%26x%3D1%EC%9B%94")
            << QString("_hiRenderHeatmapFromData({\"11:00\": []},\"2025 06&x=1\\uc6d4\")") << "";
        QTest::newRow("no date") << "" << timeline_of(R"({"11:00": []})") << QByteArray("/timeline")
                                 << QString("_hiRenderHeatmapFromData({\"11:00\": []},\"\")") << "";
        QTest::newRow("empty") << "2025-06-04" << timeline_of("{}") << QByteArray("/timeline?date=2025-06-04") << ""
                               << "";
        QTest::newRow("HTTP 500") << "2025-06-04" << Answer{QByteArray("{}"), 500, false, 0}
                                  << QByteArray("/timeline?date=2025-06-04") << ""
                                  << QString::fromUtf8("[HiTimeline] 로드 실패: HTTPError: HTTP 500\n");
        QTest::newRow("not JSON") << "2025-06-04" << body("{\"timeline\": ") << QByteArray("/timeline?date=2025-06-04")
                                  << "" << QString::fromUtf8("[HiTimeline] 로드 실패: JSONDecodeError: ");
        QTest::newRow("reply a list") << "2025-06-04" << body("[]") << QByteArray("/timeline?date=2025-06-04") << ""
                                      << QString::fromUtf8("[HiTimeline] 로드 실패: TypeError: reply is not a JSON object\n");
        QTest::newRow("timeline a text") << "2025-06-04" << timeline_of("\"x\"") << QByteArray("/timeline?date=2025-06-04")
                                         << ""
                                         << QString::fromUtf8("[HiTimeline] 로드 실패: TypeError: timeline is not an object\n");
        QTest::newRow("unreachable") << "2025-06-04" << Answer{QByteArray(), 200, true, 0}
                                     << QByteArray("/timeline?date=2025-06-04") << ""
                                     << QString::fromUtf8("[HiTimeline] 로드 실패: ConnectionError: ");
    }
    void forHistory() {
        QFETCH(QString, date);
        QFETCH(Answer, answer);
        QFETCH(QByteArray, target);
        QFETCH(QString, script);
        QFETCH(QString, printed);
        g_server.serve({answer});
        ObservedWindow w;
        w.forward = false;
        storetest::StdoutCapture out;
        w.DiroziVuv::_fetch_timeline_for_history(date);
        QVERIFY(settle(w));
        const QString text = out.take();
        QVERIFY2(printed.isEmpty() ? text.isEmpty() : text.startsWith(printed), qPrintable(text));
        QCOMPARE(text.count('\n'), printed.isEmpty() ? 0 : 1);
        QCOMPARE(sent(w, "_hiRenderHeatmapFromData("), script.isEmpty() ? QStringList() : QStringList{script});
        QCOMPARE(g_server.asked().first(), target);
    }

    // The popup through the bridge: the local hours with stocks laid over the
    // server's; when the read fails, the line is printed and the local
    // timeline alone opens the popup.
    void popup_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("local");  // 11:00 with "가" and "나" captured
        QTest::addColumn<QString>("timeline");
        QTest::addColumn<QString>("printed");
        const QString both = "{\"11:00\": [" + captured_text("가") + ", " + captured_text("나") + "]}";
        QTest::newRow("server and local")
            << timeline_of(u8R"({"10:00": [{"name": "s"}], "11:00": [{"name": "t"}], "12:00": []})") << true
            << QString::fromUtf8("{\"10:00\": [{\"name\": \"s\"}], \"11:00\": [") + captured_text("가") + ", " +
                   captured_text("나") + "], \"12:00\": []}"
            << "";
        QTest::newRow("server only") << timeline_of(kServerTl) << false << kServerTlText << "";
        QTest::newRow("nothing anywhere") << timeline_of("{}") << false << "{}" << "";
        QTest::newRow("no member, local") << body("{}") << true << both << "";
        QTest::newRow("unreachable, local") << Answer{QByteArray(), 200, true, 0} << true << both
                                            << QString::fromUtf8("[Timeline] 우분투 로드 실패: ConnectionError: ");
        QTest::newRow("unreachable, nothing local") << Answer{QByteArray(), 200, true, 0} << false << "{}"
                                                    << QString::fromUtf8("[Timeline] 우분투 로드 실패: ConnectionError: ");
        QTest::newRow("HTTP 404, local") << Answer{QByteArray(R"({"timeline": {"10:00": []}})"), 404, false, 0} << true
                                         << both << QString::fromUtf8("[Timeline] 우분투 로드 실패: HTTPError: HTTP 404\n");
        QTest::newRow("timeline a list, local") << timeline_of("[1]") << true << both
                                                << QString::fromUtf8("[Timeline] 우분투 로드 실패: TypeError: timeline is not an object\n");
    }
    void popup() {
        QFETCH(Answer, answer);
        QFETCH(bool, local);
        QFETCH(QString, timeline);
        QFETCH(QString, printed);
        g_server.serve({answer});
        ObservedWindow w;
        w.forward = false;
        if (local) w.timeline_data.update([](Timeline& t) { t.set("11:00", {captured("가"), captured("나")}); });
        storetest::StdoutCapture out;
        w.bridge->onOpenTimeline();
        QVERIFY(settle(w));
        const QString text = out.take();
        QVERIFY2(printed.isEmpty() ? text.isEmpty() : text.startsWith(printed), qPrintable(text));
        QCOMPARE(sent(w, "updateTimeline("), QStringList{"updateTimeline(" + timeline + ");openTimelinePopup()"});
        // (the network layer may ask a dropped connection again)
        QCOMPARE(g_server.asked().first(), QByteArray("/timeline"));
    }

    // Two clicks whose replies both arrive before the first slot runs: two
    // requests, two scripts, each with the reply written last (the first
    // request's, which is answered slowly).
    void twoQuickClicks() {
        Answer slow = timeline_of(R"({"10:00": [{"name": "first"}]})");
        slow.trickle_ms = 5;
        g_server.serve({slow, timeline_of(R"({"10:00": [{"name": "second"}]})")});
        ObservedWindow w;
        w.forward = false;
        w.bridge->onOpenTimeline();
        QTRY_COMPARE(g_server.asked().size(), 1);
        w.bridge->onOpenTimeline();
        // The GUI thread handles nothing until both workers are done.
        QDeadlineTimer deadline(20000);
        while (w._sync_workers.running() > 0 && !deadline.hasExpired()) QThread::msleep(5);
        QCOMPARE(w._sync_workers.running(), 0);
        QVERIFY(sent(w, "updateTimeline(").isEmpty());
        QCoreApplication::processEvents();
        const QString first = QString::fromUtf8(R"(updateTimeline({"10:00": [{"name": "first"}]});openTimelinePopup())");
        QCOMPARE(sent(w, "updateTimeline("), QStringList({first, first}));
        QCOMPARE(g_server.asked().size(), 2);
    }

    // The worker reads the local timeline as it stood at the click, whatever
    // the clock adds meanwhile.
    void localTimelineAsAtTheClick() {
        Answer slow = timeline_of("{}");
        slow.trickle_ms = 20;
        g_server.serve({slow});
        ObservedWindow w;
        w.forward = false;
        w.timeline_data.update([](Timeline& t) { t.set("10:00", {captured("가")}); });
        w.open_timeline();
        w.timeline_data.update([](Timeline& t) { t.set("11:00", {captured("나")}); });
        QVERIFY(settle(w));
        QCOMPARE(sent(w, "updateTimeline("),
                 QStringList{"updateTimeline({\"10:00\": [" + captured_text("가") + "]});openTimelinePopup()"});
    }

    // A slot run with nothing in its mailbox sends the fixed default.
    void slotsWithEmptyMailboxes() {
        ObservedWindow w;
        w.forward = false;
        w._timeline_start_cb();
        w._hi_timeline_cb();
        w._open_timeline_cb();
        QCOMPARE(w.scripts, QStringList({"updateTimeline({})", "_hiRenderHeatmapFromData({},\"\")",
                                         "updateTimeline({});openTimelinePopup()"}));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestTimelineWindow, Application)
#include "test_timeline_window.moc"
