// The local peer's timelines: today's up to the hour begun, a past business
// day's whole with the day's picks in it, nothing for days to come or past
// weekends; "/timeline" with and without its date query.
#include <QtTest>
#include <map>

#include "app/json.h"
#include "tools/devpeer/data_server.h"
#include "tools/devpeer/market.h"

using namespace pelamir;

namespace {

// Collects the keys in the document's own iteration order, so comparing the result with a list
// checks the order of the hours as well as which ones are there.
QStringList hours(const Json& tl) {
    QStringList out;
    for (auto it = tl.begin(); it != tl.end(); ++it) out << QString::fromStdString(it.key());
    return out;
}

const QStringList kAll = {"10:00", "11:00", "12:00", "13:00", "14:00", "15:00"};

// Sends the key "k" both as the header and as the server's expected key, so the request is
// authorised. A request the data server does not take gives a null document and leaves *status as
// it was; the caller's initial value then shows through.
Json ask(const QByteArray& target, const QDateTime& now, int* status = nullptr) {
    peer::Request req;
    req.method = "GET";
    req.target = target;
    const int q = target.indexOf('?');
    req.path = q < 0 ? target : target.left(q);
    req.headers << qMakePair(QByteArray("x-api-key"), QByteArray("k"));
    peer::Response r;
    if (!devpeer::data_server_response(req, "k", now, &r)) return Json();
    if (status) *status = r.status;
    Json doc;
    json_parse(r.body, &doc);
    return doc;
}

}  // namespace

class TestDevpeerTimeline : public QObject {
    Q_OBJECT
private slots:
    void whichHours_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("hours");
        // A Wednesday, so the days just before and after it are business days and the weekend rows
        // need their own dates.
        const QDateTime wed(QDate(2025, 6, 4), QTime(12, 40));
        QTest::newRow("today at 12:40") << wed.date() << wed << QStringList{"10:00", "11:00", "12:00"};
        // The start of the hour counts as begun: 10:00 sharp already holds one entry, while 9:59
        // in the next row holds none.
        QTest::newRow("today at 10:00") << wed.date() << QDateTime(wed.date(), QTime(10, 0)) << QStringList{"10:00"};
        QTest::newRow("today before 10") << wed.date() << QDateTime(wed.date(), QTime(9, 59)) << QStringList{};
        QTest::newRow("today late") << wed.date() << QDateTime(wed.date(), QTime(20, 0)) << kAll;
        // A weekend day is empty only once it is past. While it is today it fills up by the clock
        // like a weekday, here to 11:00 at 11:05.
        QTest::newRow("a Saturday today") << QDate(2025, 6, 7) << QDateTime(QDate(2025, 6, 7), QTime(11, 5))
                                          << QStringList{"10:00", "11:00"};
        QTest::newRow("yesterday") << QDate(2025, 6, 3) << wed << kAll;
        QTest::newRow("a past Sunday") << QDate(2025, 6, 1) << wed << QStringList{};
        QTest::newRow("tomorrow") << QDate(2025, 6, 5) << wed << QStringList{};
        // A default QDate is invalid; it must give an empty timeline and not fall back to today.
        QTest::newRow("no day") << QDate() << wed << QStringList{};
    }
    void whichHours() {
        QFETCH(QDate, day);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, hours);
        // The leading :: is needed because the fetched variable "hours" hides the helper function
        // of the same name.
        QCOMPARE(::hours(devpeer::day_timeline(day, now)), hours);
    }

    // Every past business day of two months: each hour holds main- and
    // trade-zone stocks with every member of a live entry, the main zone
    // first; the day's picks stand at 15:00 in their saved zone; days differ.
    void pastDaysArePlausible() {
        // The range runs from 1 March to 30 April 2025, which leaves 43 weekdays once Saturdays
        // and Sundays are skipped. Since "now" lies after all of them, each timeline must be
        // whole.
        const QDateTime now(QDate(2025, 5, 1), QTime(9, 0));
        QSet<QString> seen;
        for (QDate d(2025, 3, 1); d < now.date(); d = d.addDays(1)) {
            if (d.dayOfWeek() > 5) continue;
            const Json tl = devpeer::day_timeline(d, now);
            const QString where = d.toString(Qt::ISODate);
            QCOMPARE(hours(tl), kAll);
            // Only the last hour is kept, as text; the set's size at the end then counts how many
            // days differ.
            seen << QString::fromStdString(json_dump_kept(tl["15:00"]));
            bool anyMajor = false, anyTrade = false;
            for (auto it = tl.begin(); it != tl.end(); ++it) {
                QVERIFY2(!it->empty(), qPrintable(where));
                // Set at the first trade-zone entry and reset for each hour. A main-zone entry met
                // while it is set means the zones are interleaved or in the wrong order.
                bool trade = false;
                for (const Json& e : *it) {
                    QStringList keys;
                    for (auto m = e.begin(); m != e.end(); ++m) keys << QString::fromStdString(m.key());
                    // An exact list comparison: a missing, additional or reordered member fails,
                    // not just an absent one.
                    QCOMPARE(keys, (QStringList{"name", "code", "price", "rate", "m_cap", "value", "r_s", "v_s", "t_s",
                                                "zone", "zone_color", "size_class"}));
                    const std::string zone = e["zone"];
                    QVERIFY(zone == "주력 영역" || zone == "매매 영역");
                    QVERIFY2(!(trade && zone == "주력 영역"), qPrintable(where));  // main zone first
                    trade = trade || zone == "매매 영역";
                    anyMajor = anyMajor || zone == "주력 영역";
                    anyTrade = anyTrade || zone == "매매 영역";
                    QCOMPARE(e["t_s"].get<int>(), e["r_s"].get<int>() + e["v_s"].get<int>());
                }
            }
            QVERIFY2(anyMajor && anyTrade, qPrintable(where));
            // A stock picked twice that day stands in the main zone if either pick did.
            std::map<std::string, std::string> picks;
            // The records are asked for as of the following day and then filtered by their saved
            // day, so only picks saved on d itself are held against d's timeline.
            for (const Json& p : devpeer::pick_records(d.addDays(1), 1)) {
                if (p["저장일"] != where.toStdString()) continue;
                // A code seen for the first time gets an empty zone, which the next line fills.
                // Once it is the main zone it stays: trade then main, and main then trade, both
                // end as main.
                std::string& zone = picks[p["종목코드"].get<std::string>()];
                if (zone != "주력 영역") zone = p["영역"];
            }
            // Without this check a day with no picks would let the loop below pass without testing
            // anything.
            QVERIFY(!picks.empty());
            for (const auto& p : picks) {
                int found = 0;
                for (const Json& e : tl["15:00"])
                    if (e["code"] == p.first && e["zone"] == p.second) ++found;
                // Exactly one match is required, so a pick listed twice at 15:00 fails just as one
                // that is absent or stands in the other zone.
                QVERIFY2(found == 1, qPrintable(where + " " + QString::fromStdString(p.first)));
            }
        }
        // Of the 43 days more than 30 must differ, which leaves room for a few coincidences but
        // not for one repeated timeline.
        QVERIFY(seen.size() > 30);
    }

    // "/timeline" answers today's timeline, or the date's with its query.
    void path() {
        const QDateTime now(QDate(2025, 6, 4), QTime(13, 20));
        int status = 0;
        QCOMPARE(hours(ask("/timeline", now, &status)["timeline"]), (QStringList{"10:00", "11:00", "12:00", "13:00"}));
        QCOMPARE(status, 200);
        // A Monday already past, so the whole day is expected. Building it separately here also
        // requires that the same day gives the same data on each call.
        QCOMPARE(ask("/timeline?date=2025-06-02", now)["timeline"], devpeer::day_timeline(QDate(2025, 6, 2), now));
        // Naming today's date must not unlock the hours to come; the cut at 13:20 is the same as
        // without a query.
        QCOMPARE(hours(ask("/timeline?date=2025-06-04", now)["timeline"]), (QStringList{"10:00", "11:00", "12:00", "13:00"}));
        // The value decodes to "2025 06&x", which is no date. The answer is an empty object, not
        // null and not today's timeline.
        QCOMPARE(ask("/timeline?date=2025%2006%26x", now)["timeline"], Json::object());
        // An empty date counts as a given but unusable date, unlike a missing query, which means
        // today.
        QCOMPARE(ask("/timeline?date=", now)["timeline"], Json::object());
    }
};

QTEST_GUILESS_MAIN(TestDevpeerTimeline)
#include "test_devpeer_timeline.moc"
