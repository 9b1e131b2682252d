// The local peer's charts: the data server's edge chart and the feed's
// support-line chart are well-formed 5-minute bars the popups can draw.
#include <QtTest>

#include "app/json.h"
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
};

QTEST_GUILESS_MAIN(TestDevpeerCharts)
#include "test_devpeer_charts.moc"
