// The main window's saves of the top stocks and its profit refresh: what they
// write to the store, which scripts they send and which tabs they rebuild.

#include <QDate>
#include <QtTest>
#include <unistd.h>

#include "app/application.h"
#include "app/config.h"
#include "app/json.h"
#include "shell/dirozivuv.h"
#include "store/pick_store.h"
#include "tests/store/store_fixture.h"
#include "tests/peers/engine_main.h"

using namespace pelamir;
using storetest::FileSizeLimit;
using storetest::read_bytes;
using storetest::StdoutCapture;
using storetest::write_bytes;

namespace {

// Records the scripts it sends and the tab rebuilds it asks for; the profit
// rebuild runs for real when `realProfit` is set. Nothing leaves the process.
class ViewsWindow : public DiroziVuv {
public:
    QStringList scripts;
    QStringList calls;
    bool realProfit = false;
    bool realStats = false;

    void _start_websocket() override {}
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    void _request_index() override {}
    void request_data() override {}
    void auto_fetch_high_prices() override {}
    void _capture_timeline(int) override {}
    void refresh_ds_tab() override { calls << "refresh_ds_tab"; }
    void refresh_profit_table() override {
        calls << "refresh_profit_table";
        if (realProfit) DiroziVuv::refresh_profit_table();
    }
    void refresh_stats_table() override {
        calls << "refresh_stats_table";
        if (realStats) DiroziVuv::refresh_stats_table();
    }
    void refresh_history_tab() override { calls << "refresh_history_tab"; }
    void refresh_today_tab() override { calls << "refresh_today_tab"; }
    void refresh_theme_tab() override { calls << "refresh_theme_tab"; }

    // The status texts sent, decoded.
    QStringList statuses() const {
        QStringList out;
        for (const QString& s : scripts) {
            if (!s.startsWith("updateStatus(") || !s.endsWith(")")) continue;
            Json j;
            if (json_parse(s.mid(13, s.size() - 14).toStdString(), &j) && j.is_string())
                out << QString::fromStdString(j.get<std::string>());
            else out << QStringLiteral("<not a JSON string: %1>").arg(s);
        }
        return out;
    }

protected:
    void _run_js_now(const QString& code) override { scripts << code; }
};

LiveStock stock(const std::string& code, const std::string& name, int64_t price = 1000) {
    LiveStock s;
    s.code = code;
    s.name = name;
    s.price = FeedNumber::of_integer(price);
    s.rate = FeedNumber::of_decimal(10.0);
    s.value = FeedNumber::of_integer(1500);
    s.m_cap = FeedNumber::of_integer(5000);
    s.t_s = 5;
    s.zone = "주력 영역";
    s.size_class = "중소형";
    return s;
}

PickRow stored(const std::string& day, const std::string& code, const std::string& name) {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, std::string());
    r.set("저장일", day);
    r.set("종목코드", code);
    r.set("종목명", name);
    return r;
}

std::string today() { return QDate::currentDate().toString(Qt::ISODate).toStdString(); }

// (저장일, 종목코드) of every stored row, in file order.
QStringList ids() {
    QStringList out;
    for (const PickRow& r : load_csv()) out << QString::fromStdString(std::string(r.get("저장일")) + "|" + std::string(r.get("종목코드")));
    return out;
}

}  // namespace

class TestWindowViews : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString t;  // today, "YYYY-MM-DD"

    void clearStore() {
        QFile::remove(paths().CSV_FILE);
        QFile::remove(paths().MY_OVERRIDE_FILE);
    }

private slots:
    void initTestCase() {
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
    }
    void init() {
        clearStore();
        t = QString::fromStdString(today());
    }

    void manualSaveWithoutStocks() {
        ViewsWindow w;
        w._web_tab = 2;
        w.manual_save_stocks();
        QCOMPARE(w.statuses(), QStringList{"저장할 주력/매매 종목이 없습니다."});
        QVERIFY(!QFile::exists(paths().CSV_FILE));
        QVERIFY(w.calls.isEmpty());
    }

    // A code already saved today is skipped (exact text), whichever save came
    // first; a code saved on another day is saved again; a repeat adds none.
    void manualSaveIdentity() {
        QVERIFY(save_csv({stored(today(), "005930", "earlier"), stored("2020-01-02", "000660", "old")}));
        ViewsWindow w;
        w._web_tab = 1;
        w.current_top_stocks = {stock("005930", "삼성전자"), stock("000660", "하이닉스"), stock("05930", "other"),
                                stock("005930 ", "blank")};
        w.manual_save_stocks();
        QCOMPARE(w.statuses(), QStringList{"수동 저장 완료 (3개)"});
        QCOMPARE(ids(), (QStringList{t + "|005930", "2020-01-02|000660", t + "|000660", t + "|05930",
                                     t + "|005930 "}));
        const QByteArray before = read_bytes(paths().CSV_FILE);

        w.scripts.clear();
        w.manual_save_stocks();
        QCOMPARE(w.statuses(), QStringList{"수동 저장 완료 (0개)"});
        QCOMPARE(read_bytes(paths().CSV_FILE), before);

        // The 15:32 save after manual ones adds only the codes that joined since.
        w.current_top_stocks.push_back(stock("035720", "카카오"));
        w.scripts.clear();
        w.update_clock_at(QDateTime(QDate::currentDate(), QTime(15, 32, 0)));
        QCOMPARE(w.statuses(), QStringList{"⏰ 15:32 자동 저장 완료 (1개)"});
        QCOMPARE(ids().count(t + "|035720"), 1);
        QCOMPARE(ids().size(), 6);
        QVERIFY(w.saved_today);
        QVERIFY(w.calls.isEmpty());
    }

    // A manual save rebuilds the visible tab only on the profit / own-trades
    // tab (2) and the statistics tab (3); the 15:32 save never does.
    void refreshAfterSave_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("strong stocks") << 0 << QStringList{};
        QTest::newRow("live") << 1 << QStringList{};
        QTest::newRow("profit and own trades") << 2 << QStringList{"refresh_profit_table"};
        QTest::newRow("statistics") << 3 << QStringList{"refresh_stats_table"};
        QTest::newRow("history") << 4 << QStringList{};
        QTest::newRow("today") << 5 << QStringList{};
        QTest::newRow("themes") << 6 << QStringList{};
        QTest::newRow("Z") << 7 << QStringList{};
    }
    void refreshAfterSave() {
        QFETCH(int, tab);
        QFETCH(QStringList, calls);
        ViewsWindow w;
        w._web_tab = tab;
        w.current_top_stocks = {stock("005930", "삼성전자")};
        w.update_clock_at(QDateTime(QDate::currentDate(), QTime(15, 32, 10)));
        QCOMPARE(w.statuses(), QStringList{"⏰ 15:32 자동 저장 완료 (1개)"});
        QCOMPARE(w.calls, QStringList{});
        w.manual_save_stocks();
        QCOMPARE(w.statuses().last(), QString("수동 저장 완료 (0개)"));
        QCOMPARE(w.calls, calls);
    }

    // A store that cannot be written shows no success text and rebuilds
    // nothing; the manual save, which the page asked for, says that it failed.
    void failedWriteIsNoSuccess() {
        ViewsWindow w;
        w._web_tab = 2;
        w.current_top_stocks = {stock("005930", "삼성전자")};
        StdoutCapture out;
        {
            FileSizeLimit limit(200);  // below the store, above the printed line
            w.manual_save_stocks();
            w.auto_save_stocks();
        }
        const QString printed = out.take();
        QVERIFY2(printed.contains("CSV 저장 오류: "), qPrintable(printed));
        QCOMPARE(w.statuses(), QStringList{"수동 저장 실패"});
        QVERIFY(w.calls.isEmpty());
        QVERIFY(!QFile::exists(paths().CSV_FILE));
    }

    // A store that cannot be read ends the save before its status.
    void unreadableStoreEndsTheSave() {
        write_bytes(paths().CSV_FILE, QByteArray("저장일,종목코드\r\n\"open"));
        ViewsWindow w;
        w._web_tab = 2;
        w.current_top_stocks = {stock("005930", "삼성전자")};
        QVERIFY_EXCEPTION_THROWN(w.manual_save_stocks(), CsvError);
        bool threw = false;
        try {
            w.update_clock_at(QDateTime(QDate::currentDate(), QTime(15, 32, 0)));
        } catch (const CsvError&) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(!w.saved_today);  // the next tick tries again
        QCOMPARE(w.statuses(), QStringList{});
        QVERIFY(w.calls.isEmpty());
    }

    // The refresh sends the payload of the store as it is now, then the
    // override map; an unreadable store sends nothing.
    void profitRefreshScripts() {
        ViewsWindow w;
        w.realProfit = true;
        w.refresh_profit_table();
        QCOMPARE(w.scripts.size(), 2);
        QVERIFY(w.scripts[0].startsWith("updateProfit(JSON.stringify({\"cards\": {\"total\": \"0\""));
        QCOMPARE(w.scripts[1], QString("window._myOverrides = {};"));

        PickRow a = stored("2025-03-06", "1", "<b>가</b>");
        a.set("2일차고가", "1200");
        a.set("1일차수익률", "4.5%");
        a.set("최종승패", "승");
        QVERIFY(save_csv({a, stored("2025-03-07", "2", "나")}));
        write_bytes(paths().MY_OVERRIDE_FILE, "{\"k\": {\"avgPrice\": \"1\"}}");
        w.scripts.clear();
        w.refresh_profit_table();
        QCOMPARE(w.scripts.size(), 2);
        const QString& s = w.scripts[0];
        QVERIFY(s.startsWith("updateProfit(JSON.stringify(") && s.endsWith("))"));
        Json j;
        QVERIFY(json_parse(s.mid(28, s.size() - 30).toStdString(), &j));
        QCOMPARE(QString::fromStdString(json_dump_kept(j["cards"])),
                 QString::fromUtf8("{\"total\": \"1\", \"total_sub\": \"종목\", \"winrate\": \"100%\", \"winrate_sub\": "
                                   "\"1승 0패\", \"avg_ret\": \"+4.5%\", \"best_ret\": \"+4.5%\", \"best_name\": \"<b>가</b>\"}"));
        QCOMPARE(j["rows"].size(), size_t(2));
        QCOMPARE(QString::fromStdString(j["rows"][0]["name"].get<std::string>()), QString::fromUtf8("나"));
        QCOMPARE(w.scripts[1], QString("window._myOverrides = {\"k\": {\"avgPrice\": \"1\"}};"));

        write_bytes(paths().MY_OVERRIDE_FILE, "{broken");
        w.scripts.clear();
        w.refresh_profit_table();
        QCOMPARE(w.scripts.size(), 1);  // the map in the page stays as it was

        write_bytes(paths().CSV_FILE, QByteArray("저장일\r\n\xff\xfe"));
        w.scripts.clear();
        QVERIFY_EXCEPTION_THROWN(w.refresh_profit_table(), CsvError);
        QVERIFY(w.scripts.isEmpty());
    }

    // The statistics refresh sends the list of the store as it is now, in one
    // script; an unreadable store sends nothing.
    void statsRefreshScript() {
        ViewsWindow w;
        w.realStats = true;
        w.refresh_stats_table();
        QCOMPARE(w.scripts.size(), 1);
        QVERIFY(w.scripts[0].startsWith(QString::fromUtf8("updateStats(JSON.stringify([{\"label\": \"전 체  승 률\", "
                                                          "\"total\": 0, \"wins\": 0, \"rate\": \"-\"")));

        PickRow a = stored("2025-03-06", "1", "가"), b = stored("2025-03-07", "2", "나");
        a.set("최종승패", "승");
        b.set("최종승패", "패");
        a.set("영역", "주력 영역");
        QVERIFY(save_csv({a, b, stored("2025-03-07", "3", "다")}));
        w.scripts.clear();
        w.refresh_stats_table();
        QCOMPARE(w.scripts.size(), 1);
        const QString& s = w.scripts[0];
        QVERIFY(s.startsWith("updateStats(JSON.stringify(") && s.endsWith("))"));
        Json j;
        QVERIFY(json_parse(s.mid(27, s.size() - 29).toStdString(), &j));
        QCOMPARE(j.size(), size_t(17));
        QCOMPARE(QString::fromStdString(json_dump_kept(j[0])),
                 QString::fromUtf8("{\"label\": \"전 체  승 률\", \"total\": 2, \"wins\": 1, \"rate\": \"50.0%\", "
                                   "\"type\": \"header\"}"));
        QCOMPARE(QString::fromStdString(json_dump_kept(j[2]["rate"])), QString("\"100.0%\""));

        write_bytes(paths().CSV_FILE, QByteArray("저장일\r\n\xff\xfe"));
        w.scripts.clear();
        QVERIFY_EXCEPTION_THROWN(w.refresh_stats_table(), CsvError);
        QVERIFY(w.scripts.isEmpty());
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestWindowViews, Application)
#include "test_window_views.moc"
