/*
 * Checks the JSON text written for live stocks and for the hourly timeline. The tests share one
 * sample stock, run it through the append functions or a Timeline, and compare the result either
 * as exact text or after parsing it back. Exact text pins member order and number form, while
 * parsing back shows that no character of a name is lost.
 */
#include <QtTest>

#include "app/json.h"
#include "feed/live_json.h"

using namespace pelamir;

static LiveStock stock() {
    LiveStock s;
    s.code = "005930_AL";
    s.name = "삼성\"전자\"";
    s.price = FeedNumber::of_integer(71200);
    // A decimal keeps its point even when whole, so 5.0 is written as 5.0, while the integer price
    // is written as 71200.
    s.rate = FeedNumber::of_decimal(5.0);
    s.value = FeedNumber::of_decimal(12345.5);
    s.m_cap = FeedNumber::of_integer(4250000);
    s.r_s = 2;
    s.v_s = 3;
    s.t_s = 5;
    s.zone = "주력 영역";
    s.zone_color = "#f87171";
    s.size_class = "대형";
    return s;
}

class TestLiveJson : public QObject {
    Q_OBJECT
private slots:
    void stockMembersInOrderAndKinds() {
        std::string out;
        append_live_stock(out, stock());
        QCOMPARE(QString::fromStdString(out),
                 QString::fromUtf8("{\"name\": \"삼성\\\"전자\\\"\", \"code\": \"005930_AL\", \"price\": 71200, \"rate\": 5.0, "
                                   "\"m_cap\": 4250000, \"value\": 12345.5, \"r_s\": 2, \"v_s\": 3, \"t_s\": 5, "
                                   "\"zone\": \"주력 영역\", \"zone_color\": \"#f87171\", \"size_class\": \"대형\"}"));
        // The writers append to the string, so without this the first object would still stand
        // before the row.
        out.clear();
        append_realtime_row(out, stock());
        QCOMPARE(QString::fromStdString(out),
                 QString::fromUtf8("{\"code\": \"005930_AL\", \"name\": \"삼성\\\"전자\\\"\", \"price\": 71200, \"rate\": 5.0, "
                                   "\"m_cap\": 4250000, \"value\": 12345.5, \"r_s\": 2, \"v_s\": 3, \"t_s\": 5, \"zone\": \"주력 영역\"}"));
    }

    // Whatever a name holds, the text parses back to the same name.
    void textsRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("markup") << "<img src=x onerror=alert(1)>";
        QTest::newRow("quotes and backslash") << "a\"b\\c'd";
        QTest::newRow("controls") << QString("a\nb\tc") + QChar(1);
        QTest::newRow("line separator") << QString("x") + QChar(0x2028) + "y" + QChar(0x2029);
        QTest::newRow("script end") << "</script><script>alert(1)</script>";
    }
    void textsRoundTrip() {
        QFETCH(QString, name);
        LiveStock s = stock();
        s.name = name.toStdString();
        std::string out;
        append_realtime_row(out, s);
        // These bytes are U+2028 in UTF-8; the separator has to leave as an escape, which the
        // parse below turns back into the character.
        QVERIFY(out.find("\xe2\x80\xa8") == std::string::npos);
        Json back = Json::parse(out);
        QCOMPARE(QString::fromStdString(back["name"].get<std::string>()), name);
    }

    void timelineKeepsFirstCaptureOrder() {
        Timeline t;
        // The later hour goes in first, so capture order differs from sorted order and a sorted
        // container would fail the checks below.
        t.set("11:00", {stock()});
        t.set("10:00", {stock(), stock()});
        // Setting an hour again replaces its list in place: there are still two hours, 11:00 stays
        // first, and its one stock is gone.
        t.set("11:00", {});
        QCOMPARE(t.hours.size(), size_t(2));
        QCOMPARE(t.hours[0].first, std::string("11:00"));
        QVERIFY(t.find("11:00")->empty());
        Json back = Json::parse(timeline_json(t));
        QCOMPARE(back.begin().key(), std::string("11:00"));
        QCOMPARE(back["10:00"].size(), size_t(2));
        QCOMPARE(QString::fromStdString(timeline_json(Timeline{})), QString("{}"));
    }
};

QTEST_GUILESS_MAIN(TestLiveJson)
#include "test_live_json.moc"
