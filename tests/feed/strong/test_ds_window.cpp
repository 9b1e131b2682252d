// Strong stocks through the main window: a session analysed into the store
// with its status, a burst of sessions from the feed, the saved sessions'
// gating and printed lines, the replay from a loopback data server, the
// tab's rebuild that keeps the store to today, and failed writes that are
// never announced as done.
#include <QtTest>
#include <mutex>
#include <unistd.h>

#include "app/application.h"
#include "app/ceilings.h"
#include "app/config.h"
#include "app/debuglog.h"
#include "feed/strong/ds_analysis.h"
#include "feed/wire/feed_protocol.h"
#include "shell/dirozivuv.h"
#include "store/ds_store.h"
#include "tests/peers/engine_main.h"
#include "tests/feed/feed_log.h"
#include "tests/peers/server_thread.h"
#include "tests/store/store_fixture.h"
#include "views/ds_view.h"

using namespace pelamir;
using storetest::FileSizeLimit;
using storetest::read_bytes;
using storetest::StdoutCapture;

namespace {

class Window : public DiroziVuv {
public:
    QStringList scripts;
    int refreshes = 0;
    bool realRefresh = false;

    void _start_websocket() override {}
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    void refresh_ds_tab() override {
        ++refreshes;
        if (realRefresh) DiroziVuv::refresh_ds_tab();
    }
    QStringList statuses() const {
        QStringList out;
        for (const QString& s : scripts)
            if (s.startsWith("updateStatus(")) out << qs(Json::parse(s.mid(13, s.size() - 14).toStdString()).get<std::string>());
        return out;
    }
    QStringList dsScripts() const {
        QStringList out;
        for (const QString& s : scripts)
            if (s.startsWith("updateDs(")) out << s;
        return out;
    }

protected:
    void _run_js_now(const QString& code) override { scripts << code; }
};

// Hands feed messages to the window's strong-stock mailbox as the feed
// thread does.
struct DsFeed : FeedTarget {
    FeedMailboxes boxes;
    FeedDispatcher d;
    explicit DsFeed(Window& w) {
        boxes.ds = &w._ws_ds_buf;
        boxes.ds_saved = &w._ws_ds_saved_buf;
    }
    bool hand_over(const std::function<void(const FeedMailboxes&)>& write, FeedHandlers) override {
        if (write) write(boxes);
        return true;
    }
    void index_merged(const Json&) override {}
    void send(const std::string& msg) { d.dispatch(msg.data(), msg.size(), *this); }
};

QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

DsRow ds(const QString& day, const std::string& session, const std::string& name) {
    DsRow r;
    for (const std::string& c : DS_CSV_HEADERS) r.set(c, "");
    r.set("날짜", day.toStdString());
    r.set("시간대", session);
    r.set("조회시각", "08:00:00");
    r.set("종목명", name);
    r.set("영역", "관찰");
    return r;
}

// The store's lines after the header, each with its 조회시각 as "T" when it
// is a time of the form HH:MM:SS; the distinct times seen go to `times`.
QStringList storeLines(QSet<QString>* times = nullptr) {
    const QByteArray bytes = read_bytes(paths().DS_CSV_FILE);
    if (bytes.isEmpty()) return {"<no file>"};
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    lines.removeFirst();
    lines.removeLast();
    for (QString& l : lines) {
        QStringList cells = l.split(',');
        if (cells.size() > 2 && QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(cells[2]).hasMatch()) {
            if (times && cells[2] != "08:00:00") times->insert(cells[2]);
            if (cells[2] != "08:00:00") cells[2] = "T";
        }
        l = cells.join(',');
    }
    return lines;
}

// "day,session,T," + the rest, with today's date.
QString line(const QString& session, const QString& rest, bool fresh = true) {
    return today() + "," + session + "," + (fresh ? "T" : "08:00:00") + "," + rest;
}
QString oldLine(const QString& day, const QString& session, const QString& name) {
    return day + "," + session + ",08:00:00,," + name + ",,,,,,,,관찰,";
}

const char* const TWO_STOCKS = R"([{"code": "1", "name": "가", "price": 1000, "rate": 12.0, "value": 900, "m_cap": 100},)"
                               R"( {"code": "2", "name": "KODEX 나", "rate": 20},)"
                               R"( {"code": "3", "name": "다", "price": 500, "rate": 4, "value": 5000, "m_cap": 40000}])";

// The loopback data server: one answer for "/ds_data" at a time.
std::mutex g_m;
peer::Response g_reply;
peer::Response serve(const peer::Request& req) {
    std::lock_guard<std::mutex> l(g_m);
    peer::Response r;
    if (req.path != "/ds_data" || req.header("x-api-key") != "ds_key") {
        r.status = 403;
        r.body = "{}";
        return r;
    }
    return g_reply;
}
void reply(const QByteArray& body, int status = 200, bool stall = false) {
    std::lock_guard<std::mutex> l(g_m);
    g_reply = peer::Response();
    g_reply.body = body;
    g_reply.status = status;
    g_reply.stall = stall;
}

}  // namespace

class TestDsWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    ServerThread* server = nullptr;

    QString log() { return QString::fromUtf8(read_bytes(QString::fromStdString(_get_debug_log_path()))); }

private slots:
    void initTestCase() {
        server = new ServerThread(serve);
        qputenv("APPDATA", tmp.path().toUtf8());
        qputenv("UBUNTU_API_URL", server->base().toUtf8());
        qputenv("UBUNTU_API_KEY", "ds_key");
        init_paths();
    }
    void cleanupTestCase() { delete server; }
    void init() { QFile::remove(paths().DS_CSV_FILE); }

    // The session's group of today is replaced and follows the other rows;
    // the rows of an analysis share one time; the status counts the stocks
    // stored; the tab is rebuilt only while it is shown.
    void analysisIntoTheStore() {
        QVERIFY(save_ds_csv({ds("2026-01-02", "NXT 탑픽", "어제"), ds(today(), "NXT 탑픽", "이전"),
                             ds(today(), "오전장 탑픽", "오전")}));
        Window w;
        w.process_ds_data_from_ws("NXT 탑픽", feed_stocks_from_json(Json::parse(TWO_STOCKS)));
        QSet<QString> times;
        QCOMPARE(storeLines(&times), (QStringList{oldLine("2026-01-02", "NXT 탑픽", "어제"),
                                                  oldLine(today(), "오전장 탑픽", "오전"),
                                                  line("NXT 탑픽", "1,가,1000,12.0,900,100,3,2,5,주력,중소형"),
                                                  line("NXT 탑픽", "3,다,500,4,5000,40000,1,2,3,관찰,대형")}));
        QCOMPARE(times.size(), 1);
        QCOMPARE(w.statuses(), QStringList{"당일강세 분석 완료 (NXT 탑픽, 2개)"});
        QCOMPARE(w.refreshes, 0);

        w._web_tab = 0;
        w.process_ds_data_from_ws("NXT 탑픽", feed_stocks_from_json(Json::array()));  // an empty session
        QCOMPARE(storeLines(), (QStringList{oldLine("2026-01-02", "NXT 탑픽", "어제"),
                                            oldLine(today(), "오전장 탑픽", "오전")}));
        QCOMPARE(w.statuses().last(), QString("당일강세 분석 완료 (NXT 탑픽, 0개)"));
        QCOMPARE(w.refreshes, 1);
    }

    // A list that cannot be read changes nothing: no write, no status, no
    // rebuild.
    void refusedListChangesNothing() {
        QVERIFY(save_ds_csv({ds(today(), "NXT 탑픽", "이전")}));
        const QByteArray before = read_bytes(paths().DS_CSV_FILE);
        Window w;
        w._web_tab = 0;
        QVERIFY_EXCEPTION_THROWN(
            w.process_ds_data_from_ws("NXT 탑픽", feed_stocks_from_json(Json::parse(R"([{"name": "가", "rate": "9"}])"))),
            DsAnalysisError);
        QCOMPARE(read_bytes(paths().DS_CSV_FILE), before);
        QVERIFY(w.statuses().isEmpty());
        QCOMPARE(w.refreshes, 0);
    }

    // A write that fails keeps the old file whole, is printed with the
    // reason, and the status does not say the analysis was done.
    void failedWriteIsNotAnnounced() {
        QVERIFY(save_ds_csv({ds(today(), "NXT 탑픽", "이전")}));
        const QByteArray before = read_bytes(paths().DS_CSV_FILE);
        Window w;
        StdoutCapture out;
        {
            FileSizeLimit limit(static_cast<rlim_t>(before.size()));
            w.process_ds_data_from_ws("NXT 탑픽", feed_stocks_from_json(Json::parse(TWO_STOCKS)));
        }
        const QString printed = out.take();
        QVERIFY2(printed.startsWith("당일강세 CSV 저장 오류: "), qPrintable(printed));
        QCOMPARE(read_bytes(paths().DS_CSV_FILE), before);
        QVERIFY(w.statuses().isEmpty());
    }

    // Two sessions arriving before the handler runs are both analysed, in
    // arrival order; one that cannot be analysed is logged and the next one
    // still is; the next run finds nothing left.
    void burstKeepsEverySession() {
        Window w;
        DsFeed feed(w);
        feed.send(R"({"type": "ds_data", "session": "NXT 탑픽", "stocks": [{"code": "1", "name": "가", "rate": 4}]})");
        feed.send(R"({"type": "ds_data", "session": "오전장 탑픽", "stocks": [{"code": "2", "name": "broken", "rate": "4"}]})");
        feed.send(R"({"type": "ds_data", "session": "오후장 탑픽", "stocks": [{"code": "3", "name": "다", "rate": 5}]})");
        w._ws_ds_data_cb();
        QCOMPARE(storeLines(), (QStringList{line("NXT 탑픽", "1,가,0,4,0,0,1,1,2,관찰,중소형"),
                                            line("오후장 탑픽", "3,다,0,5,0,0,2,1,3,관찰,중소형")}));
        QCOMPARE(w.statuses(), (QStringList{"당일강세 분석 완료 (NXT 탑픽, 1개)", "당일강세 분석 완료 (오후장 탑픽, 1개)"}));
        QVERIFY(log().contains("_ws_ds_data_cb"));
        QVERIFY(log().contains("\"rate\" is not a number"));
        w._ws_ds_data_cb();
        QCOMPARE(w.statuses().size(), 2);
    }

    // The saved sessions replay only with a date and sessions; each non-empty
    // session is stored under today's date whatever the message's date, with
    // the count received printed; an empty one keeps its rows; the tab is
    // rebuilt once after the last. An error stops the replay there.
    void savedSessions_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("store");
        QTest::addColumn<int>("refreshes");
        const QStringList untouched{oldLine(today(), "오전장 탑픽", "오전")};
        const QString sessions = QString(R"({"NXT 탑픽": %1, "오전장 탑픽": []})").arg(TWO_STOCKS);
        QTest::newRow("no date") << QString(R"({"type": "ds_saved", "sessions": %1})").arg(sessions) << QStringList{}
                                 << untouched << 0;
        QTest::newRow("empty date") << QString(R"({"type": "ds_saved", "date": "", "sessions": %1})").arg(sessions)
                                    << QStringList{} << untouched << 0;
        QTest::newRow("no sessions") << R"({"type": "ds_saved", "date": "2026-01-05"})" << QStringList{} << untouched << 0;
        QTest::newRow("empty sessions") << R"({"type": "ds_saved", "date": "2026-01-05", "sessions": {}})" << QStringList{}
                                        << untouched << 0;
        QTest::newRow("another day's message")
            << QString(R"({"type": "ds_saved", "date": "2020-01-01", "sessions": %1})").arg(sessions)
            << QStringList{"당일강세 복원: NXT 탑픽 3개"}
            << (untouched + QStringList{line("NXT 탑픽", "1,가,1000,12.0,900,100,3,2,5,주력,중소형"),
                                        line("NXT 탑픽", "3,다,500,4,5000,40000,1,2,3,관찰,대형")})
            << 1;
        QTest::newRow("only empty sessions")
            << R"({"type": "ds_saved", "date": "2026-01-05", "sessions": {"NXT 탑픽": [], "오전장 탑픽": []}})"
            << QStringList{} << untouched << 1;
        QTest::newRow("sessions not an object") << R"({"type": "ds_saved", "date": "2026-01-05", "sessions": [1]})"
                                                << QStringList{"당일강세 저장 데이터 처리 오류: \"sessions\" is not an object"}
                                                << untouched << 0;
        QTest::newRow("a session that fails")
            << R"({"type": "ds_saved", "date": "2026-01-05", "sessions": {"장외": [{"name": "가", "rate": 4}],)"
               R"( "오전장 탑픽": [{"name": 7}], "오후장 탑픽": [{"name": "다", "rate": 5}]}})"
            << QStringList{"당일강세 복원: 장외 1개", "당일강세 저장 데이터 처리 오류: \"name\" is not a text"}
            << (untouched + QStringList{line("장외", ",가,0,4,0,0,1,1,2,관찰,중소형")}) << 0;
    }
    void savedSessions() {
        QFETCH(QString, message);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, store);
        QFETCH(int, refreshes);
        QVERIFY(save_ds_csv({ds(today(), "오전장 탑픽", "오전")}));
        Window w;
        w._ws_ds_saved_cb();  // never written: nothing
        DsFeed feed(w);
        feed.send(message.toStdString());
        StdoutCapture out;
        w._ws_ds_saved_cb();
        QStringList lines = out.take().split('\n');
        lines.removeAll(QString());
        QCOMPARE(lines, printed);
        QCOMPARE(storeLines(), store);
        QCOMPARE(w.refreshes, refreshes);
    }

    // The start-up replay of the data server's day: each non-empty session
    // of today in the reply's order, the count received printed, one rebuild
    // after the last; nothing at all without today's entry; an error stops
    // the replay there and skips the rebuild.
    void replay_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("store");
        QTest::addColumn<int>("refreshes");
        const QByteArray t = today().toUtf8();
        const QByteArray two = TWO_STOCKS;
        QTest::newRow("two sessions and an empty one")
            << QByteArray(R"({"data": {"2020-01-01": {"NXT 탑픽": [{"name": "old", "rate": 9}]}, ")" + t +
                          R"(": {"오후장 탑픽": )" + two + R"(, "오전장 탑픽": [], "장외 탑픽": [{"name": "x", "rate": 3.5}]}}})")
            << 200 << QStringList{"당일강세 우분투 복원: 오후장 탑픽 3개", "당일강세 우분투 복원: 장외 탑픽 1개"}
            << QStringList{line("오후장 탑픽", "1,가,1000,12.0,900,100,3,2,5,주력,중소형"),
                           line("오후장 탑픽", "3,다,500,4,5000,40000,1,2,3,관찰,대형"),
                           line("장외 탑픽", ",x,0,3.5,0,0,1,1,2,관찰,중소형")}
            << 1;
        QTest::newRow("only empty sessions") << QByteArray(R"({"data": {")" + t + R"(": {"NXT 탑픽": [], "오전장 탑픽": null}}})")
                                             << 200 << QStringList{} << QStringList{"<no file>"} << 1;
        QTest::newRow("no data") << QByteArray(R"({"status": "ok"})") << 200 << QStringList{} << QStringList{"<no file>"} << 0;
        QTest::newRow("empty data") << QByteArray(R"({"data": {}})") << 200 << QStringList{} << QStringList{"<no file>"} << 0;
        QTest::newRow("yesterday only") << QByteArray(R"({"data": {"2020-01-01": {"NXT 탑픽": )" + two + "}}}") << 200
                                        << QStringList{} << QStringList{"<no file>"} << 0;
        QTest::newRow("an error status") << QByteArray(R"({"data": {}})") << 503
                                         << QStringList{"당일강세 우분투 로드 오류: HTTPError 503"} << QStringList{"<no file>"} << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << 200 << QStringList{"당일강세 우분투 로드 오류: JSONDecodeError"}
                                  << QStringList{"<no file>"} << 0;
        QTest::newRow("data not an object") << QByteArray(R"({"data": [1]})") << 200
                                            << QStringList{"당일강세 우분투 로드 오류: \"data\" is not an object"}
                                            << QStringList{"<no file>"} << 0;
        QTest::newRow("a session that fails after one that works")
            << QByteArray(R"({"data": {")" + t + R"(": {"NXT 탑픽": [{"name": "x", "rate": 3.5}], "오전장 탑픽": "many",)"
                          R"( "오후장 탑픽": [{"name": "y", "rate": 5}]}}})")
            << 200
            << QStringList{"당일강세 우분투 복원: NXT 탑픽 1개", "당일강세 우분투 로드 오류: stocks: \"stocks\" is not a list"}
            << QStringList{line("NXT 탑픽", ",x,0,3.5,0,0,1,1,2,관찰,중소형")} << 0;
    }
    void replay() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, store);
        QFETCH(int, refreshes);
        reply(body, status);
        Window w;
        StdoutCapture out;
        w.fetch_ds_data_from_ubuntu();
        QStringList lines = out.take().split('\n');
        lines.removeAll(QString());
        QCOMPARE(lines, printed);
        QCOMPARE(storeLines(), store);
        QCOMPARE(w.refreshes, refreshes);
    }

    // A day of the replay holds at most kMaxDsSessions sessions, the first
    // ones; the reply gets one WARN line.
    void replaySessionsWithinTheirCeiling() {
        QByteArray day;
        for (size_t i = 0; i <= kMaxDsSessions; ++i)
            day += (i ? ", \"s" : "\"s") + QByteArray::number(int(i)) + "\": [{\"name\": \"x\", \"rate\": 3.5}]";
        reply("{\"data\": {\"" + today().toUtf8() + "\": {" + day + "}}}");
        Window w;
        StdoutCapture out;
        clear_debug_log();
        w.fetch_ds_data_from_ubuntu();
        const QStringList lines = out.take().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), int(kMaxDsSessions));
        QCOMPARE(lines.last(), QString::fromUtf8("당일강세 우분투 복원: s%1 1개").arg(kMaxDsSessions - 1));
        QCOMPARE(storeLines().size(), int(kMaxDsSessions));
        debug_log_flush();
        QCOMPARE(count_lines(debug_log_lines(), "[WARN] 목록 한도 초과 (/ds_data)"), 1);
    }

    // A data server that does not answer within the time-out: one printed
    // line, nothing stored or redrawn.
    void replayTimesOut() {
        reply("{}", 200, true);
        Window w;
        StdoutCapture out;
        QElapsedTimer t;
        t.start();
        w.fetch_ds_data_from_ubuntu(1);
        QCOMPARE(out.take(), QString("당일강세 우분투 로드 오류: Timeout\n"));
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(w.refreshes, 0);
        QVERIFY(!QFile::exists(paths().DS_CSV_FILE));
    }

    // After midnight the first rebuild rewrites the store with today's rows
    // alone (exactly the 14 columns, extra ones dropped) and shows them; a
    // store of yesterday only becomes the header line and the tab says so; a
    // store with nothing to prune is not written at all.
    void rebuildKeepsTheStoreToToday() {
        const QByteArray header = "\xEF\xBB\xBF날짜,시간대,조회시각,종목코드,종목명,현재가,등락률,거래대금억,시가총액억,등락점수,"
                                  "거래점수,총점,영역,규모\r\n";
        const QByteArray t = today().toUtf8();
        storetest::write_bytes(paths().DS_CSV_FILE,
                               header.left(header.size() - 2) + ",메모\r\n" + "2026-01-02,NXT 탑픽,15:00:00,1,어제,,,,,,,,관찰,,x\r\n" +
                                   t + ",오전장 탑픽,10:31:00,2,오늘,71200,5.23,100,200,2,1,3,관찰,중소형,y\r\n" +
                                   ",NXT 탑픽,09:00:00,3,날짜없음,,,,,,,,관찰,\r\n");
        Window w;
        w.realRefresh = true;
        w.refresh_ds_tab();
        QCOMPARE(read_bytes(paths().DS_CSV_FILE), header + t + ",오전장 탑픽,10:31:00,2,오늘,71200,5.23,100,200,2,1,3,관찰,중소형\r\n");
        QCOMPARE(w.dsScripts().size(), 1);
        QVERIFY(w.dsScripts()[0].contains("\"activeSession\": \"오전장 탑픽\""));
        QCOMPARE(w.ds_current_session_view, QString("오전장 탑픽"));

        // Nothing to prune: the file stays as it is, not even replaced.
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        {
            QFile f(paths().DS_CSV_FILE);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const ino_t inode = storetest::inode(paths().DS_CSV_FILE);
        w.refresh_ds_tab();
        QCOMPARE(QFileInfo(paths().DS_CSV_FILE).lastModified(), old);
        QCOMPARE(storetest::inode(paths().DS_CSV_FILE), inode);
        QCOMPARE(w.dsScripts().size(), 2);

        // Yesterday's rows only: the header alone, and the no-data view; the
        // chosen session stays.
        QVERIFY(save_ds_csv({ds("2026-01-02", "NXT 탑픽", "어제")}));
        w.ds_current_session_view = "오후장 탑픽";
        w.refresh_ds_tab();
        QCOMPARE(read_bytes(paths().DS_CSV_FILE), header);
        QCOMPARE(w.dsScripts().last(), QString::fromUtf8(DS_EMPTY_SCRIPT));
        QCOMPARE(w.ds_current_session_view, QString("오후장 탑픽"));

        // No store: the no-data view, nothing written.
        QFile::remove(paths().DS_CSV_FILE);
        w.refresh_ds_tab();
        QCOMPARE(w.dsScripts().last(), QString::fromUtf8(DS_EMPTY_SCRIPT));
        QVERIFY(!QFile::exists(paths().DS_CSV_FILE));
    }

    // A pruning rewrite that fails leaves the file whole and is printed; the
    // tab still shows today's rows as read.
    void failedPruneKeepsTheFile() {
        QVERIFY(save_ds_csv({ds("2026-01-02", "NXT 탑픽", "어제"), ds(today(), "NXT 탑픽", "오늘")}));
        const QByteArray before = read_bytes(paths().DS_CSV_FILE);
        Window w;
        w.realRefresh = true;
        StdoutCapture out;
        {
            FileSizeLimit limit(static_cast<rlim_t>(40));
            w.refresh_ds_tab();
        }
        QVERIFY(out.take().startsWith("당일강세 CSV 저장 오류: "));
        QCOMPARE(read_bytes(paths().DS_CSV_FILE), before);
        QCOMPARE(w.dsScripts().size(), 1);
        QVERIFY(w.dsScripts()[0].contains("\"name\": \"오늘\""));
    }

    // A store that cannot be read ends the rebuild before anything is sent
    // or written.
    void unreadableStore() {
        storetest::write_bytes(paths().DS_CSV_FILE, "날짜,시간대\r\n\"unclosed,x\r\n");
        const QByteArray before = read_bytes(paths().DS_CSV_FILE);
        Window w;
        w.realRefresh = true;
        QVERIFY_EXCEPTION_THROWN(w.refresh_ds_tab(), CsvError);
        QVERIFY(w.dsScripts().isEmpty());
        QCOMPARE(read_bytes(paths().DS_CSV_FILE), before);
    }

    // A pick from the page is taken as it comes and redrawn; a name without
    // rows today falls back to the first session that has some.
    void selectSession() {
        QVERIFY(save_ds_csv({ds(today(), "오전장 탑픽", "a"), ds(today(), "오후장 탑픽", "p")}));
        Window w;
        w.realRefresh = true;
        w.ds_select_session("오후장 탑픽");
        QCOMPARE(w.refreshes, 1);
        QCOMPARE(w.ds_current_session_view, QString("오후장 탑픽"));
        QVERIFY(w.dsScripts().last().contains("\"rows\": [{\"name\": \"p\""));
        w.ds_select_session("NXT 탑픽");
        QCOMPARE(w.ds_current_session_view, QString("오전장 탑픽"));
        QVERIFY(w.dsScripts().last().contains("\"rows\": [{\"name\": \"a\""));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestDsWindow, Application)
#include "test_ds_window.moc"
