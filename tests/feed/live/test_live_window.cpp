// The live list through the main window: the mailbox, the display switch,
// alerts, the page calls, and a list that cannot be read.
#include <QtTest>
#include <unistd.h>

#include "app/application.h"
#include "app/config.h"
#include "app/guard.h"
#include "shell/dirozivuv.h"
#include "tests/peers/engine_main.h"
#include "tests/shell/observed_window.h"
#include "tests/shell/window_page.h"

using namespace pelamir;

class Window : public DiroziVuv {
public:
    QStringList scripts, alerts;
    // The page answers at once unless the test holds its answers.
    bool hold = false;
    std::vector<std::function<void()>> held;
    void show_alert(const QStringList& names, const QString& mode) override { alerts << mode + ":" + names.join(","); }
    QStringList rows() const {
        QStringList out;
        for (const QString& s : scripts)
            if (s.startsWith("updateRealtime(")) out << s;
        return out;
    }

protected:
    void _run_js_now(const QString& code) override { scripts << code; }
    void _page_ack(std::function<void()> done) override {
        if (hold) held.push_back(std::move(done));
        else done();
    }
};

// A record whose texts are the literals it is given.
static FeedStock fs(const char* name, double rate, double value, const char* zone) {
    FeedStock f;
    f.name = name;
    f.has_name = true;
    f.code = name;
    f.has_code = true;
    f.rate = FeedNumber::of_decimal(rate);
    f.has_rate = true;
    f.value = FeedNumber::of_integer(static_cast<int64_t>(value));
    f.has_value = true;
    f.zone = zone;
    f.has_zone = true;
    return f;
}
static FeedStocksPtr list(std::vector<FeedStock> v) {
    auto l = std::make_shared<FeedStocks>();
    l->stocks = std::move(v);
    return l;
}

class TestLiveWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void initTestCase() {
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
    }

    void listReachesPageAndState() {
        Window w;
        w._ws_data_buf.put(list({fs("가", 12, 12000, "주력 영역"), fs("나", 6, 6000, "매매 영역"), fs("다", 1, 600, "")}));
        w._ws_data_cb();
        QCOMPARE(w.current_top_stocks.size(), size_t(2));
        QCOMPARE(w.alerts, QStringList{"first:가"});
        QCOMPARE(w.scripts.size(), 2);
        QVERIFY(w.scripts[0].startsWith("updateRealtime(JSON.stringify([{\"code\": \"가\", \"name\": \"가\""));
        QVERIFY(w.scripts[0].endsWith("]))"));
        QVERIFY(w.scripts[1].startsWith("updateStatus(\""));
        // The same list again: no alert, the same rows.
        w._ws_data_cb();
        QCOMPARE(w.alerts.size(), 1);
        QCOMPARE(w.scripts[2], w.scripts[0]);
    }

    void displayOffChangesNothing() {
        Window w;
        w.toggle_timer();
        w.scripts.clear();
        w._ws_data_buf.put(list({fs("가", 12, 12000, "주력 영역")}));
        w._ws_data_cb();
        QVERIFY(w.scripts.isEmpty());
        QVERIFY(w.current_top_stocks.empty());
        QVERIFY(w.prev_major_codes.empty());
    }

    void noMailboxIsAnEmptyList() {
        Window w;
        w._ws_data_cb();
        QCOMPARE(w.scripts.value(0), QString("updateRealtime(JSON.stringify([]))"));
    }

    void unreadableListLeavesEverythingAsItWas() {
        Window w;
        w._ws_data_buf.put(list({fs("가", 12, 12000, "주력 영역")}));
        w._ws_data_cb();
        const int sent = w.scripts.size();
        std::vector<FeedStock> bad = {fs("나", 12, 12000, "주력 영역"), fs("다", 1, 600, "")};
        bad[1].bad = FeedStock::BAD_VALUE;
        bad[1].fault = "\"value\" is not a number";
        w._ws_data_buf.put(list(bad));
        QVERIFY(!guarded("test", [&] { w._ws_data_cb(); }));
        QCOMPARE(w.scripts.size(), sent);
        QCOMPARE(w.current_top_stocks.size(), size_t(1));
        QCOMPARE(w.current_top_stocks[0].name, std::string("가"));
        QCOMPARE(w.prev_major_codes.count("가"), size_t(1));
        QCOMPARE(w.alerts.size(), 1);
    }

    // While an update is in the page, lists are worked out (alerts advance
    // with each) but only the newest waits; it goes when the page is done.
    void onePageUpdateInFlight() {
        Window w;
        w.hold = true;
        const char* names[] = {"가", "나", "다", "라"};
        for (const char* n : names) {
            w._ws_data_buf.put(list({fs(n, 12, 12000, "주력 영역")}));
            w._ws_data_cb();
        }
        QCOMPARE(w.alerts, QStringList({"first:가", "enter:나", "leave:가", "enter:다", "leave:나", "enter:라", "leave:다"}));
        QCOMPARE(w.rows().size(), 1);
        QVERIFY(w.rows()[0].contains("\"가\""));
        QCOMPARE(w.scripts.size(), 2);  // the rows and their status
        QCOMPARE(w.held.size(), size_t(1));
        auto done = std::move(w.held.front());
        w.held.clear();
        done();
        QCOMPARE(w.rows().size(), 2);
        QVERIFY(w.rows()[1].contains("\"라\""));
        QCOMPARE(w.held.size(), size_t(1));
        w.held.front()();
        w.held.clear();
        QCOMPARE(w.rows().size(), 2);  // nothing newer waited
        w.held.clear();
    }

    // A page that never answers holds the list back only for the guard's time;
    // its late answer does not end the next update early.
    void silentPageDoesNotStopTheList() {
        Window w;
        w.hold = true;
        w._rt_guard_ms = 200;
        w._ws_data_buf.put(list({fs("가", 12, 12000, "주력 영역")}));
        w._ws_data_cb();
        w._ws_data_buf.put(list({fs("나", 12, 12000, "주력 영역")}));
        w._ws_data_cb();
        QCOMPARE(w.rows().size(), 1);
        QTRY_COMPARE(w.rows().size(), 2);
        w._ws_data_buf.put(list({fs("다", 12, 12000, "주력 영역")}));
        w._ws_data_cb();
        w.held.front()();  // the first update's late answer
        QCOMPARE(w.rows().size(), 2);
        w.held.back()();
        QCOMPARE(w.rows().size(), 3);
    }

    // A minimised window's page makes no frames but runs the lists: each
    // update is answered at once (never held to the guard's time, never piled
    // up), and the page holds the newest rows when it shows again.
    void hiddenPageKeepsTakingLists() {
        ObservedWindow w;
        w._rt_guard_ms = 60000;  // an update the page does not answer would hold the list here
        w.show();
        QVERIFY(windowtest::page_ready(w));
        w.showMinimized();
        QTRY_VERIFY(!w.web->page()->isVisible());
        const QString firstRow = QStringLiteral("document.querySelector('#rtB tr').getAttribute('data-nm')");
        for (const char* n : {"가", "나", "다", "라"}) {
            w._ws_data_buf.put(list({fs(n, 12, 12000, "주력 영역")}));
            w._ws_data_cb();
            QTRY_VERIFY_WITH_TIMEOUT(!w._rt_in_flight, 2000);
            QCOMPARE(windowtest::page_eval(w.web, firstRow).toString(), QString::fromUtf8(n));
        }
        int drawn = 0;
        for (const QString& s : w.scripts) drawn += s.startsWith("updateRealtime(");
        QCOMPARE(drawn, 4);
        // Two lists at once: the newest waits for the first one's answer only.
        for (const char* n : {"마", "바"}) {
            w._ws_data_buf.put(list({fs(n, 12, 12000, "주력 영역")}));
            w._ws_data_cb();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w._rt_in_flight, 2000);
        QCOMPARE(windowtest::page_eval(w.web, firstRow).toString(), QStringLiteral("바"));
        w.showNormal();
        QTRY_VERIFY(w.web->page()->isVisible());
        QCOMPARE(windowtest::page_eval(w.web, firstRow).toString(), QStringLiteral("바"));
    }

    void alertsOffStillAdvanceTheState() {
        Window w;
        w.alert_cb_state = false;
        w._ws_data_buf.put(list({fs("가", 12, 12000, "주력 영역")}));
        w._ws_data_cb();
        w.alert_cb_state = true;
        w._ws_data_cb();
        QVERIFY(w.alerts.isEmpty());
        w._ws_data_buf.put(list({fs("나", 12, 12000, "주력 영역")}));
        w._ws_data_cb();
        QCOMPARE(w.alerts, QStringList({"enter:나", "leave:가"}));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestLiveWindow, Application)
#include "test_live_window.moc"
