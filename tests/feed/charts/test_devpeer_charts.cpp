// The local peer's charts: the data server's edge chart and the feed's
// support-line chart are well-formed 5-minute bars the popups can draw, ending
// at the live price of the moment.
#include <QtTest>

#include <map>

#include "app/json.h"
#include "app/numtext.h"
#include "tools/devpeer/feed_server.h"

using namespace pelamir;

static void checkBars(const Json& bars) {
    QVERIFY(bars.is_array() && !bars.empty());
    std::string last;
    for (const Json& k : bars) {
        for (const char* f : {"o", "h", "l", "c"}) QVERIFY(k[f].is_number_integer() && k[f].get<int>() > 0);
        QVERIFY(k["h"] >= k["o"] && k["h"] >= k["c"] && k["l"] <= k["o"] && k["l"] <= k["c"]);
        const std::string t = k["t"];
        QCOMPARE(t.size(), size_t(12));
        QVERIFY(t > last);  // oldest first
        last = t;
    }
}

class TestDevpeerCharts : public QObject {
    Q_OBJECT
private slots:
    void edgeChart() {
        const QDateTime now(QDate(2026, 12, 24), QTime(11, 2));
        const Json r = devpeer::edge_chart_reply("005930_AL", now);
        QCOMPARE(r["found"], Json(true));
        checkBars(r["candles"]);
        QCOMPARE(r["candles"].size(), size_t(25));  // 09:00 to 11:00
        QVERIFY(r["prev_h"].get<int>() >= r["prev_c"].get<int>() && r["prev_c"].get<int>() >= r["prev_l"].get<int>());
        QVERIFY(r["prev_l"].get<int>() > 0);
        // Before the session: the whole day before.
        QCOMPARE(devpeer::edge_chart_reply("005930", QDateTime(QDate(2026, 12, 24), QTime(8, 0)))["candles"].size(),
                 size_t(78));
        QCOMPARE(devpeer::edge_chart_reply("999999", now)["found"], Json(false));
    }
    void supportLineSpansTwoDays() {
        const Json m = devpeer::feed_min_chart(Json::parse(R"({"type": "request_min_chart", "code": "005930", "req_id": "support_line"})"),
                                               QDateTime(QDate(2026, 12, 24), QTime(10, 0)));
        QCOMPARE(m["type"], Json("min_chart_result"));
        QCOMPARE(m["req_id"], Json("support_line"));
        checkBars(m["candles"]);
        QCOMPARE(m["candles"].size(), size_t(30 + 12));
        QCOMPARE(m["candles"][0]["t"].get<std::string>().substr(0, 8), std::string("20261223"));
        QCOMPARE(m["candles"][30]["t"], Json("202612240900"));
        const Json none = devpeer::feed_min_chart(Json::parse(R"({"code": "nope", "req_id": "support_line"})"),
                                                  QDateTime(QDate(2026, 12, 24), QTime(10, 0)));
        QCOMPARE(none["candles"], Json::array());
    }

    // At any moment both charts of every listed stock end at the price the
    // live list and the theme updates show then, and the edge chart's close
    // of the day before is what the rate is measured against; the support
    // line's day before ends there too.
    void chartsEndAtTheLivePrice_data() {
        QTest::addColumn<QDateTime>("now");
        const QDate d(2026, 3, 10);
        QTest::newRow("before the opening") << QDateTime(d, QTime(8, 0));
        QTest::newRow("20 s in") << QDateTime(d, QTime(9, 0, 20));
        QTest::newRow("a bar's end") << QDateTime(d, QTime(10, 0));
        QTest::newRow("mid-bar") << QDateTime(d, QTime(11, 2, 47, 500));
        QTest::newRow("the last second") << QDateTime(d, QTime(15, 29, 59));
        QTest::newRow("the closing") << QDateTime(d, QTime(15, 30));
        QTest::newRow("the evening") << QDateTime(d, QTime(21, 0));
        QTest::newRow("a Sunday") << QDateTime(QDate(2026, 3, 15), QTime(13, 41, 7));
    }
    void chartsEndAtTheLivePrice() {
        QFETCH(QDateTime, now);
        std::map<std::string, int> live;
        const Json frame = devpeer::feed_data(now);
        QVERIFY(frame["stocks"].size() >= 30);
        for (const Json& s : frame["stocks"]) {
            const std::string code = s["code"];
            const int price = s["price"];
            live[code] = price;
            const Json edge = devpeer::edge_chart_reply(code + "_AL", now);
            checkBars(edge["candles"]);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(edge["candles"].back()["c"].get<int>(), price);
            const int prev_c = edge["prev_c"];
            QCOMPARE(s["rate"].get<double>(), round_to((price - prev_c) * 100.0 / prev_c, 2));
            const Json line = devpeer::feed_min_chart(Json::object({{"type", "request_min_chart"}, {"code", code}, {"req_id", "support_line"}}), now);
            const Json& bars = line["candles"];
            checkBars(bars);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(bars.back()["c"].get<int>(), price);
            QCOMPARE(bars[29]["c"].get<int>(), prev_c);  // the day before's last bar
            QVERIFY(bars[30]["t"].get<std::string>().substr(0, 8) != bars[29]["t"].get<std::string>().substr(0, 8));
        }
        for (const Json& u : devpeer::feed_theme_rates(now))
            if (live.count(u["code"])) QCOMPARE(u["price"].get<int>(), live[u["code"]]);
    }
};

QTEST_GUILESS_MAIN(TestDevpeerCharts)
#include "test_devpeer_charts.moc"
