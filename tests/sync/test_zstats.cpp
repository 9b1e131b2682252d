// The Z statistics: which replies reach the page, the script that sets
// them, and the worker and hand-over through the main window against a
// loopback data server.
#include <QtTest>
#include <QThread>
#include <atomic>
#include <mutex>

#include "app/application.h"
#include "app/ceilings.h"
#include "app/config.h"
#include "shell/dirozivuv.h"
#include "sync/z_stats.h"
#include "tests/peers/engine_main.h"
#include "tests/peers/server_thread.h"
#include "tests/store/store_fixture.h"

using namespace pelamir;
using storetest::StdoutCapture;

namespace {

// The tests set g_body and g_status through answer(), and serve() reads them for the loopback
// server. Both sides hold g_m, so a reply never pairs the body of one answer with the status of
// another.
std::mutex g_m;
QByteArray g_body = "{}";
int g_status = 200;
// Atomic because it is raised before g_m is taken and read by the tests without the lock. It is
// never reset, so a test notes the value at its start and checks the difference.
std::atomic<int> g_count{0};

peer::Response serve(const peer::Request& req) {
    ++g_count;
    peer::Response r;
    std::lock_guard<std::mutex> l(g_m);
    // A wrong path or key is still counted but gets 401, so a row that expects statistics also
    // proves that the request carried the right header.
    if (req.path != "/z_stats" || req.header("x-api-key") != "z_key") {
        r.status = 401;
        r.body = "{}";
        return r;
    }
    r.status = g_status;
    r.body = g_body;
    return r;
}

void answer(const QByteArray& body, int status = 200) {
    std::lock_guard<std::mutex> l(g_m);
    g_body = body;
    g_status = status;
}

// The real load_z_stats() runs here, with the socket, sync and notice steps emptied so that they
// add no requests or scripts of their own. Code meant for the page is recorded in call order
// instead of being run.
class Window : public DiroziVuv {
public:
    QStringList scripts;
    void _start_websocket() override {}
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}

protected:
    void _run_js_now(const QString& code) override { scripts << code; }
};

// Follows the assignment in the same script. It redraws only if the page has defined renderZTab
// and the tab's element carries class 'a'. The tests compare it character by character.
const QString kRedraw = QString::fromUtf8(
    "if(typeof renderZTab==='function'){var _zp=document.getElementById('p-Z분석');"
    "if(_zp&&_zp.classList.contains('a')){renderZTab();}}");

}  // namespace

// One server lives through all tests, and an answer stays in force until the next answer() call,
// so each test that reads a reply sets its own first.
class TestZStats : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    ServerThread* server = nullptr;

private slots:
    void initTestCase() {
        server = new ServerThread(serve);
        qputenv("APPDATA", tmp.path().toUtf8());
        qputenv("UBUNTU_API_URL", server->base().toUtf8());
        // Must equal the key that serve() checks, or every request ends in 401.
        qputenv("UBUNTU_API_KEY", "z_key");
        init_paths();
    }
    void cleanupTestCase() { delete server; }

    void script_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("script");  // "" for nothing handed over
        // Grade "7" stands before "1" and 90.0 keeps its decimal, so sorting the keys or rewriting
        // the numbers on the way would fail this row.
        QTest::newRow("two grades, Hangul escaped, order and number kinds kept")
            << R"({"stats": {"7": {"wr": 90.0, "sample": 10, "reason": "중소형"}, "1": {"sample": 3, "wr": 66.7}}, "status": "ok"})"
            << R"(window._zStats={"7": {"wr": 90.0, "sample": 10, "reason": "\uc911\uc18c\ud615"}, "1": {"sample": 3, "wr": 66.7}};)";
        QTest::newRow("line separators escaped")
            << "{\"status\": \"ok\", \"stats\": {\"1\": {\"reason\": \"a\xe2\x80\xa8</script>\"}}}"
            << R"(window._zStats={"1": {"reason": "a\u2028</script>"}};)";
        QTest::newRow("empty stats") << R"({"status": "ok", "stats": {}})" << "";
        QTest::newRow("other status") << R"({"status": "error", "stats": {"1": {"sample": 1, "wr": 1}}})" << "";
        QTest::newRow("status not a text") << R"({"status": true, "stats": {"1": {}}})" << "";
        QTest::newRow("status with blanks") << R"({"status": "ok ", "stats": {"1": {}}})" << "";
        QTest::newRow("no stats") << R"({"status": "ok"})" << "";
        // The wrongly typed stats from here on are not empty, so their type alone must turn them
        // away.
        QTest::newRow("stats a list") << R"({"status": "ok", "stats": [{"sample": 1}, {"sample": 2}]})" << "";
        QTest::newRow("stats a text") << R"({"status": "ok", "stats": "window.x=1"})" << "";
        QTest::newRow("stats a number") << R"({"status": "ok", "stats": 12})" << "";
    }
    void script() {
        QFETCH(QString, reply);
        QFETCH(QString, script);
        const auto s = z_stats_script(Json::parse(reply.toStdString()));
        // A null QString compares equal to "", so "no script" matches the rows with an empty
        // second column.
        QCOMPARE(s ? qs(*s) : QString(), script);
    }

    // What reaches the page: the statistics, or the word that none came
    // (after the request's start, which lets a shown failure give way).
    void throughTheWindow_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("script");  // "" for no statistics run in the page
        QTest::addColumn<QString>("printed");
        QTest::newRow("ok") << QByteArray(R"({"status": "ok", "stats": {"8": {"sample": 30, "wr": 76.5}}})") << 200
                            << R"(window._zStats={"8": {"sample": 30, "wr": 76.5}};)" + kRedraw << "";
        QTest::newRow("empty stats, silent") << QByteArray(R"({"status": "ok", "stats": {}})") << 200 << "" << "";
        QTest::newRow("stats not an object, silent") << QByteArray(R"({"status": "ok", "stats": ["x"]})") << 200 << ""
                                                     << "";
        QTest::newRow("refused") << QByteArray(R"({"detail": "invalid key"})") << 403 << ""
                                 << QString::fromUtf8("Z통계 로드 오류: HTTPError 403\n");
        // The body is a valid "ok" reply, so only the HTTP status can stop it.
        QTest::newRow("server error") << QByteArray(R"({"status": "ok", "stats": {"1": {}}})") << 500 << ""
                                      << QString::fromUtf8("Z통계 로드 오류: HTTPError 500\n");
        QTest::newRow("not JSON") << QByteArray("<html>") << 200 << ""
                                  << QString::fromUtf8("Z통계 로드 오류: JSONDecodeError\n");
        // The grades keep their first kMaxZGrades.
        QByteArray many, kept;
        // Runs one past the ceiling: were it 3, `many` would hold grades 0 to 3 and `kept` 0 to 2.
        // The comma leads each later entry, so both texts stay well formed.
        for (size_t i = 0; i <= kMaxZGrades; ++i) {
            const QByteArray g = (i ? ", \"" : "\"") + QByteArray::number(int(i)) + "\": {}";
            many += g;
            if (i < kMaxZGrades) kept += g;
        }
        QTest::newRow("grades beyond the ceiling") << R"({"status": "ok", "stats": {)" + many + "}}" << 200
                                                   << "window._zStats={" + QString(kept) + "};" + kRedraw << "";
    }
    void throughTheWindow() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, script);
        QFETCH(QString, printed);
        answer(body, status);
        const int before = g_count;
        Window w;
        StdoutCapture out;
        w.load_z_stats();
        QTRY_COMPARE_WITH_TIMEOUT(w._sync_workers.running(), 0, 5000);
        // The worker count can reach 0 while the hand-over is still queued for this thread; this
        // pass runs it before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(g_count - before, 1);
        QCOMPARE(w.scripts.filter("window._zStats"), script.isEmpty() ? QStringList() : QStringList{script});
        const QString loading = QString::fromLatin1(Z_STATS_LOADING), failed = QString::fromLatin1(Z_STATS_FAILED);
        // The loading word comes first in every row. The failed word follows whenever no
        // statistics arrive, even for the rows that print nothing.
        QCOMPARE(w.scripts.filter(QRegularExpression("zStatsLoading|zStatsLoadFailed")),
                 script.isEmpty() ? QStringList({loading, failed}) : QStringList{loading});
        QCOMPARE(out.take(), printed);
    }

    // No data server to reach: the page hears that nothing came.
    void unreachableServer() {
        const QByteArray kept = qgetenv("UBUNTU_API_URL");
        qputenv("UBUNTU_API_URL", "http://127.0.0.1:9");
        Window w;
        StdoutCapture out;
        w.load_z_stats();
        QTRY_COMPARE_WITH_TIMEOUT(w._sync_workers.running(), 0, 10000);
        QCoreApplication::processEvents();
        // Restored after the worker has ended but before the checks, because a failing QCOMPARE
        // returns at once and would leave later tests with the dead address.
        qputenv("UBUNTU_API_URL", kept);
        QCOMPARE(w.scripts, QStringList({QString::fromLatin1(Z_STATS_LOADING), QString::fromLatin1(Z_STATS_FAILED)}));
        QVERIFY(out.take().startsWith(QString::fromUtf8("Z통계 로드 오류: ")));
    }

    // The slot runs whatever the mailbox holds when it runs: the last of
    // several answers decides.
    void lastAnswerWins() {
        Window w;
        w._z_stats_cb();
        QVERIFY(w.scripts.isEmpty());  // never written
        // Two answers in before the GUI thread runs either slot call.
        auto finish = [&] {
            // Sleeps, for at most 5 s, instead of spinning the event loop. A QTRY wait would run
            // the first queued slot call before the second answer is in.
            for (int i = 0; i < 1000 && w._sync_workers.running(); ++i) QThread::msleep(5);
        };
        answer(R"({"status": "ok", "stats": {"1": {"sample": 1, "wr": 1}}})");
        w.load_z_stats();
        finish();
        answer(R"({"status": "ok", "stats": {"1": {"sample": 2, "wr": 2}}})");
        w.load_z_stats();
        finish();
        QVERIFY(w.scripts.filter("window._zStats").isEmpty());
        QCoreApplication::processEvents();
        const QString second = R"(window._zStats={"1": {"sample": 2, "wr": 2}};)" + kRedraw;
        // Both queued calls find the second answer, so sample 2 is set twice and sample 1 never.
        // Reading the mailbox therefore does not empty it.
        QCOMPARE(w.scripts.filter("window._zStats"), QStringList({second, second}));
        // A later failure leaves what the page has.
        answer("[]");
        // The reply "[]" is valid JSON but not an object, so it yields no statistics and the count
        // below stays at 2.
        w.load_z_stats();
        finish();
        QCoreApplication::processEvents();
        QCOMPARE(w.scripts.filter("window._zStats").size(), 2);
    }

    // Switching the live display on loads the statistics again.
    void liveDisplayOnLoadsThem() {
        answer(R"({"status": "ok", "stats": {"2": {"sample": 5, "wr": 80}}})");
        const int before = g_count;
        Window w;
        w.request_data();
        QTRY_COMPARE_WITH_TIMEOUT(w.scripts.filter("window._zStats").size(), 1, 5000);
        // One request shows that request_data() loads the statistics once, not once per step of
        // switching on.
        QCOMPARE(g_count - before, 1);
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestZStats, Application)
#include "test_zstats.moc"
