// The high-price path through the broker control: which jobs a run builds,
// the status texts, and the calls made on the control, in order.
#include <QtTest>

#include "app/application.h"
#include "app/config.h"
#include "feed/picks/high_price.h"
#include "shell/dirozivuv.h"
#include "store/pick_store.h"
#include "tests/peers/engine_main.h"

using namespace pelamir;

// Lets a QVariant hold the rows, which addColumn and QFETCH need for the "rows" column of the data
// table.
Q_DECLARE_METATYPE(std::vector<pelamir::PickRow>)

// Notes every call with its arguments, and answers like the absent control.
class RecordingControl : public BrokerControl {
public:
    // One text per call: the signature, a blank, then the arguments joined by '|', so a whole
    // sequence can be compared as a list.
    QStringList calls;
    QString dynamicCall(const QString& signature, const QVariantList& args) override {
        QStringList a;
        for (const QVariant& v : args) a << v.toString();
        calls << signature + " " + a.join('|');
        // The empty answer carries no result, so a run stops after asking for its first job and
        // its queue stays as built.
        return QString();
    }
};

class Window : public DiroziVuv {
public:
    QStringList scripts, views;
    // The window's kiwoom member owns the control; this plain pointer only looks into it and must
    // not be deleted or used after kiwoom is reset again.
    RecordingControl* control = new RecordingControl;
    Window() { kiwoom.reset(control); }
    // The three empty overrides keep the feed, the sync and the notice out of the test, so the
    // recorded scripts and calls come from the high-price path.
    void _start_websocket() override {}
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    void refresh_profit_table() override { views << "profit"; }
    void refresh_stats_table() override { views << "stats"; }
    // Cuts the argument out of updateStatus(...) and decodes it as a JSON string. The prefix has
    // 13 characters and the closing bracket one more: updateStatus("x") has 17, so mid(13, 3)
    // gives "x" with its quotes.
    QStringList statuses() const {
        QStringList out;
        for (const QString& s : scripts)
            if (s.startsWith("updateStatus("))
                out << QString::fromStdString(Json::parse(s.mid(13, s.size() - 14).toStdString()).get<std::string>());
        return out;
    }

protected:
    void _run_js_now(const QString& code) override { scripts << code; }
};

// Blanks every CSV column first, then fills the ones the queue reads. The code is "C" plus the
// name, so a mix-up of the two shows in the recorded calls.
static PickRow pick(const char* date, const char* name, const char* high1 = "", const char* high2 = "",
                    const char* close = "1000") {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, "");
    r.set("저장일", date);
    r.set("종목코드", std::string("C") + name);
    r.set("종목명", name);
    r.set("종가", close);
    r.set("1일차고가", high1);
    r.set("2일차고가", high2);
    return r;
}

// Writes each job as name:day:target:close, in queue order, so that one text comparison checks
// content and order together.
static QString jobs(const std::vector<HighPriceJob>& q) {
    QStringList out;
    for (const HighPriceJob& j : q)
        out << QString::fromStdString(j.name + ":" + std::to_string(j.day) + ":" + j.target_date + ":" +
                                      std::to_string(j.close_price));
    return out.join(' ');
}

class TestHighPrice : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // A fixed today for build_high_price_queue, which keeps the table independent of the day the
    // test runs on.
    const QDate monday{2026, 12, 21};

private slots:
    void initTestCase() {
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
    }

    // Days are calendar days: a Friday's pick asked for on Monday has the
    // Saturday and the Sunday as its target dates.
    void queue_data() {
        QTest::addColumn<std::vector<PickRow>>("rows");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty store") << std::vector<PickRow>{} << true << "";
        QTest::newRow("saved today") << std::vector<PickRow>{pick("2026-12-21", "a")} << true << "";
        // Day 1 of a pick from the 20th is the 21st, which is today and is asked for; day 2 would
        // be the 22nd, still to come, so there is one job only.
        QTest::newRow("yesterday, high missing")
            << std::vector<PickRow>{pick("2026-12-20", "a")} << false << "a:1:20261221:1000";
        QTest::newRow("yesterday, high filled") << std::vector<PickRow>{pick("2026-12-20", "a", "1100")} << false << "";
        // force asks again for a high that is already stored, but it does not bring in days that
        // have not arrived.
        QTest::newRow("yesterday, filled, forced")
            << std::vector<PickRow>{pick("2026-12-20", "a", "1100")} << true << "a:1:20261221:1000";
        QTest::newRow("friday on monday")
            << std::vector<PickRow>{pick("2026-12-18", "f")} << false << "f:1:20261219:1000 f:2:20261220:1000";
        QTest::newRow("both filled") << std::vector<PickRow>{pick("2026-12-10", "a", "1", "2")} << false << "";
        QTest::newRow("both filled, forced")
            << std::vector<PickRow>{pick("2026-12-10", "a", "1", "2")} << true << "a:1:20261211:1000 a:2:20261212:1000";
        // The days are judged one by one: a filled day 1 does not hold back day 2.
        QTest::newRow("only day 2 missing") << std::vector<PickRow>{pick("2026-12-10", "a", "1")} << false
                                             << "a:2:20261212:1000";
        // 12-25 lies after today, month 13 does not exist, and the dates that are empty or lack
        // dashes cannot be read. Such rows are passed over without stopping the row behind them.
        QTest::newRow("future and unreadable dates skipped")
            << std::vector<PickRow>{pick("2026-12-25", "x"), pick("", "y"), pick("2026-13-01", "z"), pick("20261220", "w"),
                                    pick("2026-12-20", "ok")}
            << true << "ok:1:20261221:1000";
        // A day without its leading zero still reads as 2 December, giving targets on the 3rd and
        // 4th. "987.0" becomes 987, and an empty close becomes 0 while its job is queued all the
        // same.
        QTest::newRow("loose date and close texts")
            << std::vector<PickRow>{pick("2026-12-2", "a", "", "", "987.0"), pick("2026-12-20", "b", "", "", "")}
            << false << "a:1:20261203:987 a:2:20261204:987 b:1:20261221:0";
    }
    void queue() {
        QFETCH(std::vector<PickRow>, rows);
        QFETCH(bool, force);
        QFETCH(QString, expected);
        QCOMPARE(jobs(build_high_price_queue(rows, monday, force)), expected);
    }

    // Three picks, five jobs: the start text, then the first job's text, and
    // the four calls for it; a second press makes a new run.
    void runAsksForTheFirstJob() {
        // The window takes today from the system clock, so the saved dates are counted back from
        // the current date.
        const QString d3 = QDate::currentDate().addDays(-3).toString("yyyy-MM-dd");
        const QString d1 = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
        // The manual run is forced: 가 and 다 are three days old and give two jobs each, 나 is one
        // day old and gives one, five in all. The 1200 already stored for 다 does not reduce that.
        QVERIFY(save_csv({pick(d3.toUtf8(), "가"), pick(d1.toUtf8(), "나"), pick(d3.toUtf8(), "다", "1200")}));
        Window w;
        w.manual_fetch_high_prices();
        // The job being asked for stays in the queue until it is answered, so all five are still
        // there, and the status text also says 5건.
        QCOMPARE(w.high_price_queue.size(), size_t(5));
        QCOMPARE(w.statuses(), QStringList({QString::fromUtf8("고가 조회 시작 (5건)"),
                                            QString::fromUtf8("고가 조회 중... 가 (1일차, 5건)")}));
        // 가 was saved three days ago, so its day 1 is two days ago. The control gets the date
        // without dashes.
        const QString target = QDate::currentDate().addDays(-2).toString("yyyyMMdd");
        const QStringList calls = {QString::fromUtf8("SetInputValue(QString,QString) 종목코드|C가"),
                                   QString::fromUtf8("SetInputValue(QString,QString) 기준일자|") + target,
                                   QString::fromUtf8("SetInputValue(QString,QString) 수정주가구분|0"),
                                   QString::fromUtf8("CommRqData(QString,QString,int,QString) 고가조회|opt10081|0|0103")};
        QCOMPARE(w.control->calls, calls);
        // Without force only the missing highs: 가 (2), 나 (1), 다 (day 2).
        w.scripts.clear();
        w.auto_fetch_high_prices();
        // The second run replaces the queue rather than adding to it; appended jobs would have
        // made nine.
        QCOMPARE(w.high_price_queue.size(), size_t(4));
        QCOMPARE(w.statuses().first(), QString::fromUtf8("고가 조회 시작 (4건)"));
        // Skips the first run's four calls. The new run starts again with 가, day 1, so it has to
        // repeat exactly the same four.
        QCOMPARE(w.control->calls.mid(4), calls);
    }

    void nothingToFetch() {
        // A pick saved today has no following day yet, so even the forced run builds no job and
        // the control is left alone.
        QVERIFY(save_csv({pick(QDate::currentDate().toString("yyyy-MM-dd").toUtf8(), "가")}));
        Window w;
        w.manual_fetch_high_prices();
        QCOMPARE(w.statuses(), QStringList{QString::fromUtf8("조회할 고가 데이터가 없습니다.")});
        QVERIFY(w.control->calls.isEmpty());
    }

    // With nothing left the step re-judges the store, says so and redraws the
    // profit or statistics tab when one is shown.
    void emptyQueueStep_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("views");
        QTest::newRow("profit tab") << 2 << QStringList{"profit"};
        QTest::newRow("statistics tab") << 3 << QStringList{"stats"};
        QTest::newRow("live tab") << 1 << QStringList{};
    }
    void emptyQueueStep() {
        QFETCH(int, tab);
        QFETCH(QStringList, views);
        // Both highs are filled, and the day 1 return agrees with them: 1100 on a close of 1000 is
        // 10.0%.
        PickRow judged = pick("2026-12-01", "가", "1100", "900");
        judged.set("1일차수익률", "10.0%");
        QVERIFY(save_csv({judged}));
        Window w;
        w._web_tab = tab;
        // A new window has an empty queue, so this step goes straight to the ending without asking
        // the control for anything.
        w.fetch_next_high_price();
        QCOMPARE(w.statuses(), QStringList{QString::fromUtf8("고가 조회 완료")});
        QCOMPARE(w.views, views);
        QVERIFY(w.control->calls.isEmpty());
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestHighPrice, Application)
#include "test_high_price.moc"
