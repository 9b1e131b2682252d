// The main window's history and today rebuilds: what they send for the store
// as it is, the position's wrap-around through the date buttons, choosing a
// day in the calendar, and the timeline request after each shown day.

#include <QtTest>

#include "app/application.h"
#include "app/config.h"
#include "app/json.h"
#include "shell/dirozivuv.h"
#include "shell/web_bridge.h"
#include "store/pick_store.h"
#include "tests/peers/engine_main.h"
#include "tests/store/store_fixture.h"

using namespace pelamir;
using storetest::write_bytes;

namespace {

// Records the scripts it sends and the timeline requests; nothing leaves the process.
class HistoryWindow : public DiroziVuv {
public:
    QStringList scripts;
    QStringList timelines;

    void _start_websocket() override {}
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    void _request_index() override {}
    void request_data() override {}
    void auto_fetch_high_prices() override {}
    void _capture_timeline(int) override {}
    void _fetch_timeline_for_history(const QString& cur_date) override { timelines << cur_date; }

    // The dateLabel of every history payload sent, in order.
    QStringList shownDays() const {
        QStringList out;
        const QString head = QStringLiteral("updateHistory(JSON.stringify(");
        for (const QString& s : scripts) {
            if (!s.startsWith(head)) continue;
            Json j;
            if (json_parse(s.mid(head.size(), s.size() - head.size() - 2).toStdString(), &j))
                out << QString::fromStdString(j["dateLabel"].get<std::string>());
            else out << QStringLiteral("<fixed: %1>").arg(s);
        }
        return out;
    }
    void clear() {
        scripts.clear();
        timelines.clear();
    }

protected:
    void _run_js_now(const QString& code) override { scripts << code; }
};

PickRow pick(const std::string& day, const std::string& name, const std::string& zone = "주력 영역",
             const std::string& pts = "6") {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, std::string());
    r.set("저장일", day);
    r.set("종목코드", "000001");
    r.set("종목명", name);
    r.set("총점", pts);
    r.set("영역", zone);
    r.set("규모", "중소형");
    return r;
}

const QString EMPTY_HISTORY = QString::fromUtf8("updateHistory(JSON.stringify({dateLabel:\"저장된 데이터 없음\",rows:[],summary:\"\"}))");
const QString EMPTY_TODAY = QString::fromUtf8("updateToday(JSON.stringify({rows:[],summary:\"저장된 데이터가 없습니다.\"}))");

}  // namespace

class TestWindowHistory : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    void store(const std::vector<PickRow>& rows) { QVERIFY(save_csv(rows)); }

private slots:
    void initTestCase() {
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
    }
    void init() { QFile::remove(paths().CSV_FILE); }

    // No store, or no row with a day: the fixed script, no timeline request,
    // and the position stays where the buttons left it.
    void emptyStore() {
        HistoryWindow w;
        w.history_date_idx = 5;
        w.history_dates = QStringList{"2025-01-01"};
        w.refresh_history_tab();
        QCOMPARE(w.scripts, QStringList{EMPTY_HISTORY});
        QVERIFY(w.timelines.isEmpty());
        QVERIFY(w.history_dates.isEmpty());
        QCOMPARE(w.history_date_idx, 5);

        store({pick("", "a")});
        w.clear();
        w.history_prev_date();
        QCOMPARE(w.scripts, QStringList{EMPTY_HISTORY});
        QCOMPARE(w.history_date_idx, 6);

        // The next rebuild with days brings the position into range.
        store({pick("2025-03-03", "a"), pick("2025-03-05", "b"), pick("2025-03-04", "c")});
        w.history_date_idx = 1;
        w.clear();
        w.refresh_history_tab();
        QCOMPARE(w.shownDays(), QStringList{"2025-03-04"});
    }

    // Days newest first; "next" from the newest wraps to the oldest and
    // "prev" from the oldest to the newest; every shown day asks for its timeline.
    void navigation() {
        store({pick("2025-03-03", "a"), pick("2025-03-05", "b"), pick("", "nodate"), pick("2025-03-04", "c")});
        HistoryWindow w;
        w.refresh_history_tab();
        QCOMPARE(w.history_dates, (QStringList{"2025-03-05", "2025-03-04", "2025-03-03"}));
        w.history_next_date();  // one newer than the newest
        QCOMPARE(w.history_date_idx, 2);
        w.history_prev_date();  // one older than the oldest
        QCOMPARE(w.history_date_idx, 0);
        w.history_prev_date();
        w.history_prev_date();
        w.history_next_date();
        const QStringList expected{"2025-03-05", "2025-03-03", "2025-03-05", "2025-03-04", "2025-03-03", "2025-03-04"};
        QCOMPARE(w.shownDays(), expected);
        QCOMPARE(w.timelines, expected);
        QCOMPARE(w.scripts.size(), expected.size());

        // A new day at the front: the same position now names the day one newer.
        store({pick("2025-03-03", "a"), pick("2025-03-05", "b"), pick("2025-03-04", "c"), pick("2025-03-06", "d")});
        w.clear();
        w.refresh_history_tab();
        QCOMPARE(w.shownDays(), QStringList{"2025-03-05"});
        QCOMPARE(w.history_date_idx, 1);
    }

    // A day in the list moves there; a day that is not (or no longer) in it
    // changes nothing; with no list yet the store is read first.
    void selectDate() {
        store({pick("2025-03-03", "a"), pick("2025-03-05", "b"), pick("2025-03-04", "c")});
        HistoryWindow w;
        w.history_select_date("2025-03-04");  // list empty: reload, then select
        QCOMPARE(w.shownDays(), (QStringList{"2025-03-05", "2025-03-04"}));
        QCOMPARE(w.history_date_idx, 1);

        w.clear();
        w.history_select_date("2025-03-06");
        w.history_select_date("2025-3-4");
        w.history_select_date("");
        QVERIFY(w.scripts.isEmpty());
        QVERIFY(w.timelines.isEmpty());
        QCOMPARE(w.history_date_idx, 1);

        // The store lost the day meanwhile: the stale list still names it, and
        // the rebuild shows what is at that position now.
        store({pick("2025-03-05", "b")});
        w.history_select_date("2025-03-03");
        QCOMPARE(w.shownDays(), QStringList{"2025-03-05"});
        QCOMPARE(w.history_date_idx, 0);
        w.clear();
        w.history_select_date("2025-03-03");
        QVERIFY(w.scripts.isEmpty());

        // An empty store: one reload with the fixed script, nothing more.
        QFile::remove(paths().CSV_FILE);
        HistoryWindow e;
        e.history_select_date("2025-03-05");
        QCOMPARE(e.scripts, QStringList{EMPTY_HISTORY});
        QVERIFY(e.timelines.isEmpty());
    }

    // A store that cannot be read ends the rebuild before anything is sent.
    void unreadableStore() {
        write_bytes(paths().CSV_FILE, QByteArray("저장일,종목코드\r\n\"open"));
        HistoryWindow w;
        QVERIFY_EXCEPTION_THROWN(w.refresh_history_tab(), CsvError);
        QVERIFY_EXCEPTION_THROWN(w.refresh_today_tab(), CsvError);
        QVERIFY(w.scripts.isEmpty());
        QVERIFY(w.timelines.isEmpty());
    }

    // The today rebuild: the fixed script for a store without days, else the
    // payload; one 총점 written "5.0" no longer stops the whole view.
    void todayRebuild() {
        HistoryWindow w;
        w.refresh_today_tab();
        QCOMPARE(w.scripts, QStringList{EMPTY_TODAY});

        store({pick("2025-03-07", "a", "매매 영역", "5.0"), pick("2025-03-07", "b", "주력 영역", "6")});
        w.clear();
        w.refresh_today_tab();
        QCOMPARE(w.scripts.size(), 1);
        const QString& s = w.scripts[0];
        const QString head = QStringLiteral("updateToday(JSON.stringify(");
        QVERIFY(s.startsWith(head) && s.endsWith("))"));
        Json j;
        QVERIFY(json_parse(s.mid(head.size(), s.size() - head.size() - 2).toStdString(), &j));
        QCOMPARE(QString::fromStdString(j["rows"][1]["strategy"].get<std::string>()), QString::fromUtf8("상승기대 (전일 매매 5점)"));
        QCOMPARE(QString::fromStdString(j["rows"][1]["pts"].get<std::string>()), QString("5.0"));
        QCOMPARE(QString::fromStdString(j["summary"].get<std::string>()),
                 QString::fromUtf8("오늘의 관심종목 총 4개  (기준: 전일 2025-03-07)"));
        QVERIFY(w.timelines.isEmpty());
    }

    // The page's date buttons reach the window through the bridge slot.
    void bridgeNavigation() {
        store({pick("2025-03-03", "a"), pick("2025-03-05", "b")});
        HistoryWindow w;
        w.refresh_history_tab();
        QVERIFY(QMetaObject::invokeMethod(w.bridge, "onHistoryDateNav",
                                          Q_ARG(QString, "prev")));
        QVERIFY(QMetaObject::invokeMethod(w.bridge, "onHistoryDateNav",
                                          Q_ARG(QString, "anything")));
        QVERIFY(QMetaObject::invokeMethod(w.bridge, "onHistorySelectDate",
                                          Q_ARG(QString, "2025-03-03")));
        QCOMPARE(w.shownDays(), (QStringList{"2025-03-05", "2025-03-03", "2025-03-05", "2025-03-03"}));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestWindowHistory, Application)
#include "test_window_history.moc"
