// The hourly capture of the two trading zones through the clock.
#include <QtTest>
#include <unistd.h>

#include "app/application.h"
#include "app/ceilings.h"
#include "app/config.h"
#include "shell/dirozivuv.h"
#include "tests/feed/feed_log.h"
#include "tests/peers/engine_main.h"

using namespace pelamir;

// Records the page scripts instead of sending them.
class Window : public DiroziVuv {
public:
    // Page scripts in the order they were sent, so a test can check both how many there were and
    // which came last.
    QStringList scripts;

protected:
    void _run_js_now(const QString& code) override { scripts << code; }
};

// The name doubles as the code, so a test tells stocks apart by one letter; fields not set here
// keep their LiveStock defaults.
static LiveStock in(const char* name, const char* zone) {
    LiveStock s;
    s.name = name;
    s.code = name;
    s.zone = zone;
    return s;
}

class TestTimelineCapture : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    // Keeps only the updateTimeline calls, so any other script sent by a clock tick cannot disturb
    // the counts.
    static QStringList timelineScripts(const Window& w) {
        QStringList out;
        for (const QString& s : w.scripts)
            if (s.startsWith("updateTimeline(")) out << s;
        return out;
    }
    // The date is fixed, which leaves hour, minute and second as the only inputs that vary between
    // ticks.
    static QDateTime at(int h, int m, int s) { return QDateTime(QDate(2026, 12, 21), QTime(h, m, s)); }

private slots:
    void initTestCase() {
        // APPDATA has to point at the temporary folder before init_paths() runs.
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
    }

    void lastNonEmptyCaptureOfTheMinuteWins() {
        Window w;
        // Only a and b are in the trading zones, so this capture holds two stocks; the size of 3
        // checked below can come only from the second tick.
        w.current_top_stocks = {in("a", "주력 영역"), in("b", "매매 영역"), in("c", "관찰 영역")};
        w.update_clock_at(at(11, 0, 5));
        w.current_top_stocks = {in("d", "주력 영역"), in("e", "매매 영역"), in("f", "매매 영역")};
        w.update_clock_at(at(11, 0, 40));
        w.current_top_stocks = {};
        // Still the minute 11:00, but with no stocks: the capture of d, e and f must survive it.
        w.update_clock_at(at(11, 0, 59));
        Timeline t = w.timeline_data.get_or(Timeline{});
        QCOMPARE(t.hours.size(), size_t(1));
        QCOMPARE(t.hours[0].first, std::string("11:00"));
        QCOMPARE(t.hours[0].second.size(), size_t(3));
        QCOMPARE(t.hours[0].second[0].name, std::string("d"));
        QCOMPARE(timelineScripts(w).size(), 2);  // the empty tick sends nothing
        QVERIFY(timelineScripts(w).last().startsWith("updateTimeline({\"11:00\": [{\"name\": \"d\""));
    }

    void emptyZonesAndOtherHoursCaptureNothing() {
        Window w;
        // The right minute with the wrong zone comes first; after that the zone is right and the
        // time is wrong: 9:00, 16:00 and one minute past 13:00.
        w.current_top_stocks = {in("c", "관찰 영역")};
        w.update_clock_at(at(12, 0, 0));
        w.current_top_stocks = {in("a", "주력 영역")};
        w.update_clock_at(at(9, 0, 0));
        w.update_clock_at(at(16, 0, 0));
        w.update_clock_at(at(13, 1, 0));
        QVERIFY(w.timeline_data.get_or(Timeline{}).empty());
        QVERIFY(timelineScripts(w).isEmpty());
    }

    // An hour keeps at most kMaxZoneStocks stocks, the first ones; the cut is
    // logged once.
    void anHourWithinItsCeiling() {
        Window w;
        // One stock above the ceiling. The mark sits at index kMaxZoneStocks - 1, so a cut that
        // dropped the front stock instead would leave "x" at the back.
        std::vector<LiveStock> many(kMaxZoneStocks + 1, in("x", "매매 영역"));
        many.front().name = "first";
        many[kMaxZoneStocks - 1].name = "last kept";
        w.current_top_stocks = many;
        clear_debug_log();
        w.update_clock_at(at(14, 0, 0));
        const Timeline t = w.timeline_data.get_or(Timeline{});
        QCOMPARE(t.find("14:00")->size(), kMaxZoneStocks);
        QCOMPARE(t.find("14:00")->back().name, std::string("last kept"));
        debug_log_flush();
        QCOMPARE(count_lines(debug_log_lines(), "[WARN] 목록 한도 초과 (시간대 캡쳐 14:00)"), 1);
    }

    void storedCopiesDoNotFollowTheLiveList() {
        Window w;
        w.current_top_stocks = {in("a", "주력 영역")};
        w.update_clock_at(at(13, 0, 0));
        w.current_top_stocks[0].name = "changed";
        // 13:01 is not a capture minute, so this tick does not store the changed name; only a
        // shared element could let it through.
        w.update_clock_at(at(13, 1, 0));
        QCOMPARE(w.timeline_data.get_or(Timeline{}).find("13:00")->at(0).name, std::string("a"));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestTimelineCapture, Application)
#include "test_timeline_capture.moc"
