// The price refresh and the server's picks through the main window: the
// request frames, pairing of replies, the store and the status texts.
#include <QtTest>
#include <unistd.h>

#include "app/application.h"
#include "app/config.h"
#include "feed/wire/feed_protocol.h"
#include "shell/dirozivuv.h"
#include "store/pick_store.h"
#include "tests/peers/engine_main.h"

using namespace pelamir;

class Window : public DiroziVuv {
public:
    QStringList scripts, sent, views;
    void _ws_send(const Json& msg) override { sent << QString::fromStdString(encode_feed_frame(msg)); }
    // No feed, sync or notice of its own: the test drives the handlers.
    void _start_websocket() override {}
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    void refresh_profit_table() override { views << "profit"; }
    void refresh_stats_table() override { views << "stats"; }
    void refresh_today_tab() override { views << "today"; }
    QStringList statuses() const {
        QStringList out;
        for (const QString& s : scripts)
            if (s.startsWith("updateStatus(")) {
                const QString arg = s.mid(13, s.size() - 14);
                out << (arg.startsWith('"') ? QString::fromStdString(Json::parse(arg.toStdString()).get<std::string>())
                                            : arg.mid(1, arg.size() - 2));
            }
        return out;
    }

protected:
    void _run_js_now(const QString& code) override { scripts << code; }
};

static QString daysAgo(int n) { return QDate::currentDate().addDays(-n).toString("yyyy-MM-dd"); }

static PickRow pick(const QString& date, const std::string& code, const std::string& close) {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, "");
    r.set("저장일", date.toStdString());
    r.set("종목코드", code);
    r.set("종목명", "종목" + code);
    r.set("종가", close);
    r.set("규모", "중소형");
    return r;
}

class TestRefreshWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    static QString get(int row, const char* col) { return QString::fromStdString(load_csv().at(size_t(row)).get(col)); }

private slots:
    void initTestCase() {
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
    }
    void init() {
        if (QFileInfo(paths().CSV_FILE).isDir()) QDir(paths().CSV_FILE).removeRecursively();
        QVERIFY(save_csv({pick(daysAgo(10), "005930_AL", "400"), pick(daysAgo(20), "000660", "987.0")}));
    }

    void chainOfRequestsAndReplies() {
        Window w;
        w.toggle_auto_refresh();
        QCOMPARE(w.scripts.value(0), QString("updateAutoRefresh(true)"));
        QCOMPARE(w.statuses(), QStringList{QString::fromUtf8("자동갱신 중... (2건)")});
        QCOMPARE(w.sent, QStringList{QString("{\"type\": \"request_price\", \"code\": \"005930\", \"req_id\": \"%1\", "
                                             "\"orig_code\": \"005930_AL\"}").arg(daysAgo(10))});
        w.toggle_auto_refresh();  // a second click inside the window changes nothing
        QCOMPARE(w.sent.size(), 1);

        w._ws_price_buf.put(Json::parse(R"({"type": "price_result", "price": 410, "high": 414})"));
        w._ws_price_cb();
        QCOMPARE(get(0, "2일차고가"), QString("414"));
        QCOMPARE(get(0, "2일차수익률"), QString("+3.5%"));
        // The day mark follows the store's win rule once the queue is worked off;
        // until then the reply's own mark stands.
        QCOMPARE(get(0, "2일차승패"), QString::fromUtf8("승"));
        QCOMPARE(w.refresh_queue.size(), size_t(1));
        QTRY_COMPARE(w.sent.size(), 2);  // the next request 500 ms later
        QVERIFY(w.sent[1].contains("\"orig_code\": \"000660\""));

        // The stored 종가 "987.0" counts as 987.
        w._ws_price_buf.put(Json::parse(R"({"type": "price_result", "high": 1000})"));
        w._ws_price_cb();
        QCOMPARE(get(1, "2일차수익률"), QString("+1.32%"));
        QVERIFY(w.refresh_queue.empty());
        QVERIFY(w.statuses().contains(QString::fromUtf8("자동갱신 완료")));
        // Worked off: the store's own rule judges the marks (a small cap by day 1,
        // which is empty here, so no marks are left standing).
        QCOMPARE(get(0, "1일차승패"), QString());
        QCOMPARE(get(0, "최종승패"), QString());
        QTRY_VERIFY(w.views.contains("stats"));
        // The window closes 10 s after the click.
        QTRY_VERIFY_WITH_TIMEOUT(!w.auto_refresh_active, 11000);
        QCOMPARE(w.scripts.filter("updateAutoRefresh(false)").size(), 1);
    }

    void repliesThatAnswerNoRequestChangeNothing() {
        Window w;
        const QByteArray before = [] {
            QFile f(paths().CSV_FILE);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // No queue: ignored.
        w._ws_price_buf.put(Json::parse(R"({"high": 999})"));
        w._ws_price_cb();
        w.toggle_auto_refresh();
        // A reply naming another pick: ignored, the job stays at the head.
        w._ws_price_buf.put(Json::parse(R"({"high": 999, "orig_code": "111111", "req_id": "2000-01-01"})"));
        w._ws_price_cb();
        QCOMPARE(w.refresh_queue.size(), size_t(2));
        // The queue is rebuilt while the first request is unanswered: its late
        // reply is dropped, then the new queue's first request goes out.
        w.auto_refresh_prices();
        const int sentBefore = w.sent.size();
        w._ws_price_buf.put(Json::parse(R"({"high": 999})"));
        w._ws_price_cb();
        QFile f(paths().CSV_FILE);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(w.refresh_queue.size(), size_t(2));
        QCOMPARE(w.sent.size(), sentBefore + 1);
        QVERIFY(w.sent.last().contains("005930_AL"));
        // That new request's own reply completes its job.
        w._ws_price_buf.put(Json::parse(R"({"high": 420})"));
        w._ws_price_cb();
        QCOMPARE(get(0, "2일차고가"), QString("420"));
    }

    void todaysPicksAndClosingPrices() {
        Window w;
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        w._ws_today_buf.put(Json::parse(QString("{\"type\": \"today_stocks\", \"date\": \"%1\", \"stocks\": "
                                                "[{\"code\": \"035420\", \"name\": \"NAVER\", \"close\": 187000}]}").arg(today).toStdString()));
        w._ws_today_cb();
        QCOMPARE(w.statuses().value(0), QString::fromUtf8("오늘 종목 1개 자동 수신 완료"));
        QCOMPARE(load_csv().size(), size_t(3));
        QTRY_COMPARE(w.views.size(), 3);
        QCOMPARE(w.views, QStringList({"profit", "stats", "today"}));
        // The same message again adds nothing and shows nothing.
        w._ws_today_cb();
        QCOMPARE(w.statuses().size(), 1);

        w._ws_all_close_buf.put(Json::parse(QString("{\"type\": \"all_close_data\", \"data\": {\"%1\": [{\"code\": \"000660\", "
                                                    "\"close\": 990, \"rate\": 1.5}]}}").arg(daysAgo(20)).toStdString()));
        w._ws_all_close_cb();
        QCOMPARE(w.statuses().value(1), QString::fromUtf8("전체 종목 신규 0개 / 종가 갱신 1개 완료"));
        QCOMPARE(get(1, "종가"), QString("990"));
    }

    // A run in which a pick could not be written ends with a failure in the
    // status line, at the queue's end and at the window's, never "자동갱신 완료".
    void refreshWhoseSaveFailedSaysSo() {
        Window w;
        w.toggle_auto_refresh();
        QCOMPARE(w.sent.size(), 1);
        QFile::remove(paths().CSV_FILE);
        QDir().mkpath(paths().CSV_FILE);
        w._ws_price_buf.put(Json::parse(R"({"type": "price_result", "price": 410, "high": 414})"));
        w._ws_price_cb();
        QTRY_COMPARE(w.sent.size(), 2);
        w._ws_price_buf.put(Json::parse(R"({"type": "price_result", "high": 1000})"));
        w._ws_price_cb();
        QVERIFY(w.refresh_queue.empty());
        QCOMPARE(w.statuses().last(), QString::fromUtf8("자동갱신 저장 실패"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.auto_refresh_active, 11000);
        QCOMPARE(w.statuses().last(), QString::fromUtf8("자동갱신 저장 실패"));
        QVERIFY(!w.statuses().contains(QString::fromUtf8("자동갱신 완료")));
        QDir(paths().CSV_FILE).removeRecursively();
    }

    void failedWriteShowsNoSuccess() {
        Window w;
        // A folder where the store's file should be: the save fails.
        QFile::remove(paths().CSV_FILE);
        QDir().mkpath(paths().CSV_FILE);
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        w._ws_today_buf.put(Json::parse(QString("{\"date\": \"%1\", \"stocks\": [{\"code\": \"1\"}]}").arg(today).toStdString()));
        w._ws_today_cb();
        QVERIFY(w.statuses().isEmpty());
        QTest::qWait(600);
        QVERIFY(w.views.isEmpty());
        QDir(paths().CSV_FILE).removeRecursively();
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestRefreshWindow, Application)
#include "test_refresh_window.moc"
