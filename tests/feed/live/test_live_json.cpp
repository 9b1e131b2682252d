/*
 * Checks the text the live list's writers produce for a stock, a single number and a whole
 * timeline. The text tests start from one sample stock, replace a text or two, append the row to
 * an empty string and then compare it as raw text or parse it back with Json. Decimals are held
 * against number_text, so the two must agree on every digit. The timeline test fills the object
 * through set() and then reads it both directly and through its JSON.
 */
#include <QtTest>

#include <cmath>
#include <cstring>

#include "app/json.h"
#include "app/numtext.h"
#include "feed/live/live_json.h"

using namespace pelamir;

// The quotes in the name force the writer to escape, and price and rate differ in kind, so one
// sample covers both ways a number is written. The scores are set by hand; nothing here works them
// out.
static LiveStock stock() {
    LiveStock s;
    s.code = "005930_AL";
    s.name = "삼성\"전자\"";
    s.price = FeedNumber::of_integer(71200);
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
        // Raw text is compared because it pins the member order, the spaces and the kind of
        // number: the integer 71200 has no point, while the decimal 5.0 keeps its zero.
        QCOMPARE(QString::fromStdString(out),
                 QString::fromUtf8("{\"name\": \"삼성\\\"전자\\\"\", \"code\": \"005930_AL\", \"price\": 71200, \"rate\": 5.0, "
                                   "\"m_cap\": 4250000, \"value\": 12345.5, \"r_s\": 2, \"v_s\": 3, \"t_s\": 5, "
                                   "\"zone\": \"주력 영역\", \"zone_color\": \"#f87171\", \"size_class\": \"대형\"}"));
        // The writers append, so without this the row would follow the first text. The row puts
        // code before name and has no zone_color or size_class.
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
        // JSON allows these two characters unescaped, but older JavaScript ends a line at them
        // inside a string literal.
        QTest::newRow("line separator") << QString("x") + QChar(0x2028) + "y" + QChar(0x2029);
        QTest::newRow("script end") << "</script><script>alert(1)</script>";
    }
    void textsRoundTrip() {
        QFETCH(QString, name);
        LiveStock s = stock();
        s.name = name.toStdString();
        std::string out;
        append_realtime_row(out, s);
        // These bytes are U+2028 in UTF-8. Parsing alone would not notice them, since a JSON
        // parser accepts them raw.
        QVERIFY(out.find("\xe2\x80\xa8") == std::string::npos);
        Json back = Json::parse(out);
        QCOMPARE(QString::fromStdString(back["name"].get<std::string>()), name);
    }

    // A character that needs an escape is found wherever it stands in texts
    // of every short length (the writer looks at texts a word at a time).
    void escapesFoundAtEveryPlace() {
        // 0x1f is the last control character JSON requires to be escaped. The two separators take
        // three bytes each, so they can also straddle the edge between two words.
        const std::string specials[] = {"\x01", "\x1f", "\"", "\\", "\xe2\x80\xa8", "\xe2\x80\xa9"};
        for (size_t n = 1; n <= 20; ++n)
            for (size_t k = 0; k < n; ++k)
                for (const std::string& c : specials) {
                    // The code's length runs from 0 to 8 while the name grows, so the two texts
                    // seldom end alike. With n = 9 the code is empty, with n = 17 it has 8
                    // letters.
                    std::string name(n, 'a'), code(n % 9, 'b');
                    name.replace(k, 1, c);
                    // Past the end replace() throws, and exactly at the end it would append
                    // instead of replacing a letter.
                    if (k < code.size()) code.replace(k, 1, c);
                    LiveStock s = stock();
                    s.name = name;
                    s.code = code;
                    std::string out;
                    append_realtime_row(out, s);
                    QVERIFY(out.find("\xe2\x80\xa8") == std::string::npos && out.find("\xe2\x80\xa9") == std::string::npos);
                    QVERIFY(out.find('\x01') == std::string::npos && out.find('\x1f') == std::string::npos);
                    const Json back = Json::parse(out);
                    QCOMPARE(back["name"].get<std::string>(), name);
                    QCOMPARE(back["code"].get<std::string>(), s.code);
                }
    }

    // A decimal is written as the number text writes it, whatever path the
    // writer takes: the feed's own short decimals, their neighbours one bit
    // away, values at the edges of the plain form, and doubles of every bit
    // pattern.
    void decimalsAsTheNumberTextWritesThem() {
        // 0.1 + 0.2 and 0.30000000000000004 are the same double, one that needs 17 significant
        // digits to be read back exactly.
        std::vector<double> xs = {0.0, -0.0, 1e-4, 9.99999e-5, 1e-05, 1e15, 1e15 - 0.5, 999999999999999.9, 1e16,
                                  9999999999999998.0, 0.1 + 0.2, 5.0, 12.5, 1234567.1234567, 0.30000000000000004,
                                  1e300, -1e-300, 123456789012345.0, 0.000123, 100.0, 2.5e-4};
        // A fixed seed gives the same numbers on each run, so a failure can be repeated. It must
        // not be zero, because shifts and xors would then yield zero forever.
        uint64_t seed = 88172645463325252ull;
        auto next = [&seed] {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            return seed;
        };
        for (int i = 0; i < 20000; ++i) {
            // m / 10^f as the feed reader makes it, and the doubles beside it.
            const uint64_t m = next() % 1000000000000000ull >> (next() % 40);
            // m stays below 10^15, so a double holds it exactly; its random shift mixes short and
            // long numbers. For example m = 12345 and f = 2 give 123.45.
            const int f = static_cast<int>(next() % 8);
            const double v = static_cast<double>(m) / std::pow(10.0, f);
            xs.push_back(v);
            xs.push_back(-v);
            // One step up and one step down from v. When the shift leaves m = 0, the step up is
            // the smallest positive double and the step down stays 0.
            xs.push_back(std::nextafter(v, 1e300));
            xs.push_back(std::nextafter(v, 0.0));
            uint64_t bits = next();
            double any;
            std::memcpy(&any, &bits, sizeof any);
            // Random bits can spell infinity or NaN, and JSON has no number for either.
            if (std::isfinite(any)) xs.push_back(any);
        }
        for (double x : xs) {
            std::string out;
            append_feed_number(out, FeedNumber::of_decimal(x));
            QCOMPARE(out, number_text(x));
        }
    }

    void timelineKeepsFirstCaptureOrder() {
        Timeline t;
        t.set("11:00", {stock()});
        t.set("10:00", {stock(), stock()});
        // Setting an hour again replaces its list but keeps its place: 11:00 stays first, now
        // empty, and there are still two hours.
        t.set("11:00", {});
        QCOMPARE(t.hours.size(), size_t(2));
        QCOMPARE(t.hours[0].first, std::string("11:00"));
        QVERIFY(t.find("11:00")->empty());
        Json back = Json::parse(timeline_json(t));
        // Sorted keys would put 10:00 first, so this holds only while both the writer and Json
        // keep the order of insertion.
        QCOMPARE(back.begin().key(), std::string("11:00"));
        QCOMPARE(back["10:00"].size(), size_t(2));
        QCOMPARE(QString::fromStdString(timeline_json(Timeline{})), QString("{}"));
    }
};

QTEST_GUILESS_MAIN(TestLiveJson)
#include "test_live_json.moc"
