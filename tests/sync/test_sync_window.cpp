// The start-up and manual sync against a loopback data server: the footer
// tag for each outcome and which views are redrawn.
#include <QtTest>
#include <atomic>
#include <unistd.h>

#include "app/application.h"
#include "app/config.h"
#include "store/pick_store.h"
#include "tests/peers/server_thread.h"
#include "shell/web_bridge.h"
#include "tests/shell/observed_window.h"
#include "tests/peers/engine_main.h"

// Runs the window's start-up and manual sync against a local HTTP server and checks the scripts
// sent to the page, the views redrawn and the rows stored. A test seeds the store with one row,
// sets g_mode and starts a sync; serve reads g_mode to choose its reply, and the test compares
// what ObservedWindow recorded. The server has to exist before the environment is filled, because
// its address goes into it.
static std::atomic<int> g_mode{0};  // 0 drop the connection, 1 no records, 2 two new and one update

static peer::Response serve(const peer::Request& req) {
    peer::Response r;
    if (req.path != "/data" || req.header("x-api-key") != "test_key") {
        r.status = 403;
        r.body = "{}";
        return r;
    }
    switch (g_mode.load()) {
        case 0: r.drop = true; break;
        case 1: r.body = R"({"records": []})"; break;
        default:
            // Code 1 on 2026-12-18 is the seeded row with a high price added, so it counts as the
            // update; codes 2 and 3 are new.
            r.body = QString::fromUtf8(
                         R"({"records": [{"저장일": "2026-12-18", "종목코드": "1", "종목명": "가", "1일차고가": "100"},)"
                         R"({"저장일": "2026-12-18", "종목코드": "2", "종목명": "나"}, {"저장일": "2026-12-19", "종목코드": "3", "종목명": "다"}]})")
                         .toUtf8();
    }
    return r;
}

class TestSyncWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    ServerThread* server = nullptr;

    static QStringList tags(const QStringList& scripts) {
        QStringList out;
        for (const QString& s : scripts)
            if (s.startsWith("updateSyncBtn(")) out << s;
        return out;
    }
    void seedStore() {
        PickRow r;
        for (const std::string& c : CSV_HEADERS) r.set(c, "");
        r.set("저장일", "2026-12-18");
        r.set("종목코드", "1");
        r.set("종목명", "가");
        QVERIFY(save_csv({r}));
    }

private slots:
    void initTestCase() {
        server = new ServerThread(serve);
        qputenv("APPDATA", tmp.path().toUtf8());
        qputenv("UBUNTU_API_URL", server->base().toUtf8());
        qputenv("UBUNTU_API_KEY", "test_key");
        init_paths();
    }
    void cleanupTestCase() { delete server; }

    void startUp_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("tag");
        QTest::newRow("unreachable") << 0 << QString::fromUtf8("updateSyncBtn(\"fail\", \"\\uc5f0\\uacb0 \\uc2e4\\ud328\")");
        QTest::newRow("nothing new") << 1 << QString::fromUtf8("updateSyncBtn(\"ok\", \"\\ucd5c\\uc2e0 \\uc0c1\\ud0dc\")");
        // The count in the tag covers both kinds of change: 2 added + 1 updated = 3.
        QTest::newRow("two added, one updated") << 2 << QString::fromUtf8("updateSyncBtn(\"ok\", \"3\\uac74 \\ucd94\\uac00\")");
    }
    void startUp() {
        QFETCH(int, mode);
        QFETCH(QString, tag);
        seedStore();
        g_mode = mode;
        ObservedWindow w;
        w.forward = false;
        // The qualified call bypasses virtual dispatch, so the base class body runs even where
        // ObservedWindow overrides it.
        w.DiroziVuv::_sync_and_load();
        QCOMPARE(tags(w.scripts), QStringList({"updateSyncBtn(\"syncing\")", tag}));
        // The same five views are redrawn in this order in each mode, also when the connection is
        // dropped.
        QCOMPARE(w.calls, QStringList({"refresh_ds_tab", "refresh_profit_table", "refresh_stats_table",
                                       "refresh_history_tab", "refresh_today_tab"}));
        QCOMPARE(load_csv().size(), mode == 2 ? size_t(3) : size_t(1));
    }

    void manualSyncRedrawsOnlyWhenSomethingCame() {
        seedStore();
        ObservedWindow w;
        w.forward = false;
        g_mode = 1;
        w.bridge->onManualSync();
        QVERIFY(w.calls.isEmpty());
        g_mode = 2;
        w.bridge->onManualSync();
        QCOMPARE(w.calls, QStringList({"refresh_profit_table", "refresh_stats_table", "refresh_history_tab",
                                       "refresh_today_tab"}));
        // Recorded calls pile up across syncs, so without this the check after the failed one
        // would still see the redraws above.
        w.calls.clear();
        g_mode = 0;
        w.bridge->onManualSync();
        QVERIFY(w.calls.isEmpty());
        QCOMPARE(tags(w.scripts).last(), QString::fromUtf8("updateSyncBtn(\"fail\", \"\\uc5f0\\uacb0 \\uc2e4\\ud328\")"));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestSyncWindow, Application)
#include "test_sync_window.moc"
