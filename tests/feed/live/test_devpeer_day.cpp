// The local peer's simulated day as the program reads it: trading values that
// only grow through a day, lists that the live list scores into every zone
// with zones the server gives to match, and picks whose day-1 and day-2 highs
// stand at or above their own close and the prices of their day wherever the
// peer gives them.
#include <QtTest>
#include <map>
#include <set>

#include "feed/live/live_list.h"
#include "feed/wire/feed_protocol.h"
#include "tests/feed/feed_boxes.h"
#include "tools/devpeer/feed_server.h"
#include "tools/devpeer/market.h"

using namespace pelamir;

namespace {

const char* const kZones[4] = {"주력 영역", "매매 영역", "관찰 영역", "비매매 영역"};

// One row of the live tab: the program's live list over the peer's frame, as
// the page shows its first eight rows and names their zone from the scores.
struct Row {
    std::string code, zone, server_zone;
    int t_s;
};
std::vector<Row> shown_rows(const Json& frame) {
    FeedBoxes boxes;
    FeedDispatcher dispatcher;
    const std::string text = json_dump_kept(frame);
    dispatcher.dispatch(text.data(), text.size(), boxes);
    const LiveUpdate u = select_live(boxes.data.get_or(nullptr), {}, {}, false);
    std::vector<Row> rows;
    for (const Json& r : Json::parse(u.rows_json)) {
        if (rows.size() == 8) break;
        rows.push_back({r["code"], kZones[live_bucket(r["r_s"], r["v_s"])], r["zone"], r["t_s"]});
    }
    return rows;
}

QDateTime at(const QDate& d, int h, int m, int s = 0) { return QDateTime(d, QTime(h, m, s)); }

QDate business_after(QDate d, int n) {
    while (n > 0) {
        d = d.addDays(1);
        if (d.dayOfWeek() <= 5) --n;
    }
    return d;
}

// The highest price of a day's whole session as its chart shows it.
int chart_high(const std::string& code, const QDate& day) {
    const Json chart = devpeer::edge_chart_reply(code, at(day, 16, 0));
    int h = 0;
    for (const Json& k : chart["candles"]) h = std::max(h, k["h"].get<int>());
    return h;
}

}  // namespace

class TestDevpeerDay : public QObject {
    Q_OBJECT
private slots:
    // Every stock's trading value, in the lists and the theme updates, grows
    // from the opening to the closing and stays; before the opening the market
    // shows the day before's whole, unchanged.
    void valuesNeverFall_data() {
        QTest::addColumn<QDate>("day");
        QTest::newRow("a Monday") << QDate(2026, 3, 9);
        QTest::newRow("a Friday") << QDate(2026, 3, 13);
        QTest::newRow("a Saturday") << QDate(2026, 3, 14);
        QTest::newRow("another year") << QDate(2025, 11, 3);
    }
    void valuesNeverFall() {
        QFETCH(QDate, day);
        std::map<std::string, double> last, before_open;
        int rises = 0;
        for (int s = 0; s < 24 * 3600; s += s < 9 * 3600 || s >= 15 * 3600 + 1800 ? 600 : 20) {
            const QDateTime now = at(day, 0, 0).addSecs(s);
            Json seen = devpeer::feed_data(now)["stocks"];
            for (const Json& u : devpeer::feed_theme_rates(now)) seen.push_back(u);
            for (const Json& st : seen) {
                const std::string code = st["code"];
                const double v = st["value"];
                const QString where = now.toString(Qt::ISODate) + " " + QString::fromStdString(code);
                if (s < 9 * 3600) {
                    // The day before's whole, the same all night.
                    auto it = before_open.emplace(code, v).first;
                    QVERIFY2(it->second == v, qPrintable(where));
                    continue;
                }
                auto it = last.find(code);
                if (it != last.end()) {
                    QVERIFY2(v >= it->second, qPrintable(where + QStringLiteral(": %1 after %2").arg(v).arg(it->second)));
                    rises += v > it->second;
                }
                last[code] = v;
            }
        }
        QVERIFY(rises > 1000);
        // The night before shows what the day before ended with.
        const Json evening = devpeer::feed_data(at(day.addDays(-1), 23, 0));
        for (const Json& st : evening["stocks"])
            if (before_open.count(st["code"])) QCOMPARE(before_open[st["code"]], st["value"].get<double>());
    }

    // Through a day the live tab shows every zone and a spread of total
    // scores; once the market has traded a while, every list mixes zones,
    // holds a trading-zone row, and is not mostly main-zone 6-point rows. The
    // server's zone of each row is the zone its scores give; the day ends
    // with picks to save.
    void liveListsMixZonesAndScores_data() {
        QTest::addColumn<QDate>("day");
        for (QDate d(2026, 3, 9); d <= QDate(2026, 3, 21); d = d.addDays(1))
            QTest::newRow(qPrintable(d.toString(Qt::ISODate))) << d;
        QTest::newRow("2025-06-02") << QDate(2025, 6, 2);
    }
    void liveListsMixZonesAndScores() {
        QFETCH(QDate, day);
        std::set<std::string> zones;
        std::set<int> scores;
        int most_main6 = 0;
        for (int m = 9 * 60 + 5; m <= 15 * 60 + 30; m += 5) {
            const QDateTime now = at(day, 0, 0).addSecs(60 * m);
            const std::vector<Row> rows = shown_rows(devpeer::feed_data(now));
            const QString where = now.toString(Qt::ISODate);
            QVERIFY2(!rows.empty(), qPrintable(where));
            std::set<std::string> here;
            int main6 = 0, trading = 0;
            for (const Row& r : rows) {
                QCOMPARE(QString::fromStdString(r.server_zone), QString::fromStdString(r.zone));
                zones.insert(r.zone);
                here.insert(r.zone);
                scores.insert(r.t_s);
                main6 += r.zone == kZones[0] && r.t_s == 6;
                trading += r.zone == kZones[0] || r.zone == kZones[1];
            }
            most_main6 = std::max(most_main6, main6);
            if (m >= 11 * 60) {
                QVERIFY2(here.size() >= 2 && trading > 0, qPrintable(where));
                QVERIFY2(main6 <= 4, qPrintable(where + QStringLiteral(": %1 main-zone 6-point rows").arg(main6)));
            }
        }
        QCOMPARE(int(zones.size()), 4);
        QVERIFY2(scores.size() >= 4, qPrintable(QString::number(scores.size())));
        QVERIFY(most_main6 > 0);
        // The market of the closing is the one the evening shows and the 15:32 save stores.
        std::map<std::string, Json> closing;
        const Json close = devpeer::feed_data(at(day, 15, 30)), later = devpeer::feed_data(at(day, 15, 32));
        for (const Json& st : close["stocks"]) closing[st["code"]] = st;
        for (const Json& st : later["stocks"])
            if (closing.count(st["code"])) QCOMPARE(st, closing[st["code"]]);
        if (day.dayOfWeek() <= 5) QVERIFY(!devpeer::day_picks(day).empty());
    }

    // A pick's day-1 and day-2 highs, as the data server's records, the
    // closing data and the price replies give them, stand at or above its
    // close and at the top of that day's chart; the closing data and the
    // day's picks carry the records' closes.
    void picksHighsAtOrAboveTheirDays() {
        int highs = 0, replies = 0;
        for (QDate today(2026, 3, 2); today <= QDate(2026, 3, 27); today = today.addDays(1)) {
            const Json records = devpeer::pick_records(today, 8);
            std::map<std::string, Json> by_key;  // date|code
            for (const Json& r : records) {
                const std::string date = r["저장일"], code = r["종목코드"];
                by_key[date + "|" + code] = r;
                const int close = r["종가"];
                for (int k = 1; k <= 2; ++k) {
                    const std::string h = r[k == 1 ? "1일차고가" : "2일차고가"];
                    if (h.empty()) continue;
                    const QString where = QString::fromStdString(date + " " + code + " day ") + QString::number(k);
                    const int high = std::stoi(h);
                    QVERIFY2(high >= close, qPrintable(where));
                    QCOMPARE(high, chart_high(code, business_after(QDate::fromString(QString::fromStdString(date), Qt::ISODate), k)));
                    ++highs;
                }
            }
            // The closing data of the last five business days: the records' picks and closes.
            const Json all = devpeer::feed_all_close(today)["data"];
            for (auto it = all.begin(); it != all.end(); ++it) {
                QVERIFY(!it->empty());
                for (const Json& s : *it) {
                    const auto r = by_key.find(it.key() + "|" + s["code"].get<std::string>());
                    QVERIFY2(r != by_key.end(), qPrintable(QString::fromStdString(it.key())));
                    QCOMPARE(s["close"], r->second["종가"]);
                    QCOMPARE(s["t_s"], r->second["총점"]);
                    QCOMPARE(s["zone"], r->second["영역"]);
                }
            }
            // The day's picks come out at its close, the picks of the next day's records.
            QCOMPARE(devpeer::feed_today_stocks(at(today, 15, 20))["stocks"], Json::array());
            const Json picks = devpeer::feed_today_stocks(at(today, 15, 40))["stocks"];
            const Json next = devpeer::pick_records(business_after(today, 1), 1);
            QCOMPARE(picks.size(), today.dayOfWeek() <= 5 ? next.size() : size_t(0));
            for (size_t i = 0; today.dayOfWeek() <= 5 && i < picks.size(); ++i) {
                QCOMPARE(picks[i]["code"], next[i]["종목코드"]);
                QCOMPARE(picks[i]["close"], next[i]["종가"]);
            }
            // Price replies through today for the picks of the days before.
            for (const QTime& t : {QTime(8, 30), QTime(9, 0, 10), QTime(11, 7), QTime(15, 30), QTime(21, 0)}) {
                const QDateTime now(today, t);
                for (const Json& r : records) {
                    const std::string date = r["저장일"], code = r["종목코드"];
                    Json req = Json::object({{"type", "request_price"}, {"code", code}, {"req_id", date}, {"orig_code", code + "_AL"}});
                    const Json reply = devpeer::feed_price(req, now);
                    const QString where = now.toString(Qt::ISODate) + QString::fromStdString(" " + date + " " + code);
                    QCOMPARE(reply["req_id"], Json(date));
                    // The day the pick's next result stands for, as the program counts it.
                    const QDate saved = QDate::fromString(QString::fromStdString(date), Qt::ISODate);
                    int count = 0;
                    for (QDate d = saved.addDays(1); d <= today; d = d.addDays(1)) count += d.dayOfWeek() <= 5;
                    if (count == 0) continue;
                    const QDate day = business_after(saved, count == 1 ? 1 : 2);
                    const int high = reply["high"], price = reply["price"];
                    if (day == today && t < QTime(9, 0)) {
                        QVERIFY2(high == 0, qPrintable(where));  // nothing traded yet that day
                        continue;
                    }
                    QVERIFY2(high >= price && high >= r["종가"].get<int>(), qPrintable(where));
                    if (day < today) {
                        QCOMPARE(high, chart_high(code, day));
                        const std::string h = r[count == 1 ? "1일차고가" : "2일차고가"];
                        QCOMPARE(QString::number(high), QString::fromStdString(h));
                    } else {
                        // Today's so far: the top of its chart, the live price last.
                        const Json candles = devpeer::edge_chart_reply(code, now)["candles"];
                        int top = 0;
                        for (const Json& k : candles) top = std::max(top, k["h"].get<int>());
                        QCOMPARE(high, top);
                        QCOMPARE(price, candles.back()["c"].get<int>());
                    }
                    ++replies;
                }
            }
        }
        QVERIFY(highs > 100 && replies > 500);
    }

    // The peer's clock starts in the session whenever the peer runs: the wall
    // clock's time while the market is open, 13:00 outside it; once set it
    // runs on from that time of today.
    void marketClockStartsInTheSession_data() {
        QTest::addColumn<QTime>("wall");
        QTest::addColumn<QTime>("start");
        QTest::newRow("night") << QTime(1, 30) << QTime(13, 0);
        QTest::newRow("before the opening") << QTime(8, 59, 59) << QTime(13, 0);
        QTest::newRow("the opening") << QTime(9, 0) << QTime(9, 0);
        QTest::newRow("midday") << QTime(11, 47, 5) << QTime(11, 47, 5);
        QTest::newRow("the close") << QTime(15, 30) << QTime(13, 0);
        QTest::newRow("evening") << QTime(22, 10) << QTime(13, 0);
    }
    void marketClockStartsInTheSession() {
        QFETCH(QTime, wall);
        QFETCH(QTime, start);
        QCOMPARE(devpeer::market_start_time(wall), start);
        devpeer::set_market_time(start);
        const QDateTime now = devpeer::market_now();
        QCOMPARE(now.date(), QDate::currentDate());
        QVERIFY(qAbs(now.time().msecsTo(start)) < 2000);
        QTest::qWait(1100);
        QVERIFY(devpeer::market_now() > now.addMSecs(1000));
    }
};

QTEST_GUILESS_MAIN(TestDevpeerDay)
#include "test_devpeer_day.moc"
