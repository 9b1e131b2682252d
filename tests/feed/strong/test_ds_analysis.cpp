// The strong-stock analysis of one session: the cut at 20, the filters and
// the bands at their boundaries, the order, number texts as received, the
// rows that replace a session's group, and lists it refuses whole. Every
// list goes through both readers (the feed's and the plain-JSON one used by
// saved and server sessions), which must agree.
#include <QtTest>

#include "app/json.h"
#include "feed/strong/ds_analysis.h"
#include "feed/wire/feed_protocol.h"
#include "store/csv.h"
#include "tests/feed/feed_boxes.h"

using namespace pelamir;

namespace {

const char* const DAY = "2026-01-05";
const char* const TIME = "09:12:30";

// The list as the feed's dispatcher reads it from a "ds_data" message.
FeedStocks via_feed(const std::string& list) {
    FeedDispatcher d;
    FeedBoxes b;
    const std::string msg = "{\"type\": \"ds_data\", \"session\": \"NXT 탑픽\", \"stocks\": " + list + "}";
    d.dispatch(msg.data(), msg.size(), b);
    const std::vector<DsSessionStocks> got = b.ds.get_or(DsPending()).sessions();
    if (got.size() != 1) qFatal("the message was not handed over");
    return *got[0].stocks;
}

FeedStocks via_json(const std::string& list) {
    Json j;
    if (!json_parse(list, &j)) qFatal("bad test JSON: %s", list.c_str());
    return feed_stocks_from_json(j);
}

// The store lines after the header (CR LF dropped) for rows of the session.
QStringList lines(const std::vector<DsRow>& rows) {
    const std::string csv = format_csv(rows, DS_CSV_HEADERS);
    QStringList out = QString::fromUtf8(csv.data() + 3, int(csv.size()) - 3).split("\r\n");
    out.removeFirst();  // header
    out.removeLast();   // after the last CR LF
    return out;
}

QStringList analysed(const FeedStocks& stocks, const std::string& session = "NXT 탑픽") {
    return lines(ds_store_with_session({}, DAY, session, TIME, analyse_ds_stocks(stocks)));
}

// "code,name,price,rate,value,m_cap" plus the computed cells, with the
// fixed day, session and time in front.
QString row(const QString& tail, const QString& session = "NXT 탑픽") {
    return QString("%1,%2,%3,").arg(DAY, session, TIME) + tail;
}

std::string stock(const std::string& code, const std::string& members) {
    return "{\"code\": \"" + code + "\", \"name\": \"종목" + code + "\", " + members + "}";
}

}  // namespace

class TestDsAnalysis : public QObject {
    Q_OBJECT
private slots:
    void analysis_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("rows");

        // Rate floor and rate bands; a stock without rate is dropped.
        QTest::newRow("rates") << qs("[" + stock("1", R"("price": 1000, "rate": 3.0, "value": 600, "m_cap": 100)") + ", " +
                                     stock("2", R"("price": 1000, "rate": 3.01, "value": 600, "m_cap": 100)") + ", " +
                                     stock("3", R"("price": 1000, "rate": 5.0, "value": 600, "m_cap": 100)") + ", " +
                                     stock("4", R"("price": 1000, "rate": 4.99, "value": 600, "m_cap": 100)") + ", " +
                                     stock("5", R"("price": 1000, "rate": 10.0, "value": 600, "m_cap": 100)") + ", " +
                                     stock("6", R"("price": 1000, "rate": 9.99, "value": 600, "m_cap": 100)") + ", " +
                                     stock("7", R"("price": 1000, "value": 600, "m_cap": 100)") + "]")
                               << QStringList{row("5,종목5,1000,10.0,600,100,3,2,5,주력,중소형"),
                                              row("2,종목2,1000,3.01,600,100,1,2,3,관찰,중소형"),
                                              row("3,종목3,1000,5.0,600,100,2,2,4,관찰,중소형"),
                                              row("4,종목4,1000,4.99,600,100,1,2,3,관찰,중소형"),
                                              row("6,종목6,1000,9.99,600,100,2,2,4,관찰,중소형")};
        // Size classes at their bounds; a missing m_cap is 중소형 and written 0.
        // The trading-value bands of 대형/중형 at 10000/3000, ordered by value.
        QTest::newRow("sizes and large bands")
            << qs("[" + stock("a", R"("price": 5, "rate": 6, "value": 10000, "m_cap": 30000)") + ", " +
                  stock("b", R"("price": 5, "rate": 6, "value": 9999, "m_cap": 29999)") + ", " +
                  stock("c", R"("price": 5, "rate": 6, "value": 3000, "m_cap": 5000)") + ", " +
                  stock("d", R"("price": 5, "rate": 6, "value": 2999, "m_cap": 5000.0)") + ", " +
                  stock("e", R"("price": 5, "rate": 6, "value": 2998, "m_cap": 4999)") + ", " +
                  stock("f", R"("price": 5, "rate": 6, "value": 2997)") + "]")
            << QStringList{row("a,종목a,5,6,10000,30000,2,3,5,관찰,대형"), row("b,종목b,5,6,9999,29999,2,2,4,관찰,중형"),
                           row("c,종목c,5,6,3000,5000,2,2,4,관찰,중형"), row("d,종목d,5,6,2999,5000.0,2,1,3,관찰,중형"),
                           row("e,종목e,5,6,2998,4999,2,3,5,관찰,중소형"), row("f,종목f,5,6,2997,0,2,3,5,관찰,중소형")};
        // 중소형 bands at 1000/500; the zone needs a rate score of 3 and a
        // trading score of at least 2; 주력 rows come first whatever their value.
        QTest::newRow("small bands and zones")
            << qs("[" + stock("a", R"("price": 7, "rate": 12.5, "value": 1000, "m_cap": 10)") + ", " +
                  stock("b", R"("price": 7, "rate": 12.5, "value": 999, "m_cap": 10)") + ", " +
                  stock("c", R"("price": 7, "rate": 12.5, "value": 500, "m_cap": 10)") + ", " +
                  stock("d", R"("price": 7, "rate": 12.5, "value": 499, "m_cap": 10)") + ", " +
                  stock("e", R"("price": 7, "rate": 6, "value": 90000, "m_cap": 10)") + "]")
            << QStringList{row("a,종목a,7,12.5,1000,10,3,3,6,주력,중소형"), row("b,종목b,7,12.5,999,10,3,2,5,주력,중소형"),
                           row("c,종목c,7,12.5,500,10,3,2,5,주력,중소형"), row("e,종목e,7,6,90000,10,2,3,5,관찰,중소형"),
                           row("d,종목d,7,12.5,499,10,3,1,4,관찰,중소형")};
        // Fund and product words in any letter case are dropped before the
        // rate is looked at (even a rate that is no number); equal zone and
        // value keep their received order; a missing price and a missing
        // code are written 0 and empty; decimals keep their shortest text.
        QTest::newRow("words, ties, defaults")
            << qs(R"([{"name": "kb스타 채권", "rate": "many"}, {"code": "x", "name": "KODEX 200", "rate": 20},)"
                  R"( {"code": "1", "name": "첫째", "rate": 4, "value": 1234.5, "m_cap": 1e3},)"
                  R"( {"name": "둘째", "rate": 4, "value": 1234.5, "zone": 7},)"
                  R"( {"code": "3", "name": "셋째", "price": 1e-05, "rate": 1e2, "value": 0.1, "m_cap": 1e16}])")
            << QStringList{row("1,첫째,0,4,1234.5,1000.0,1,3,4,관찰,중소형"), row(",둘째,0,4,1234.5,0,1,3,4,관찰,중소형"),
                           row("3,셋째,1e-05,100.0,0.1,1e+16,3,1,4,관찰,대형")};
        // Texts that need quoting in the store are quoted there.
        QTest::newRow("quoted texts") << QString::fromUtf8("[{\"code\": \"A,1\", \"name\": \"이름 \\\"따옴\\\"\", \"rate\": 10, \"value\": 1000}]")
                                      << QStringList{row("\"A,1\",\"이름 \"\"따옴\"\"\",0,10,1000,0,3,3,6,주력,중소형")};
        QTest::newRow("empty list") << "[]" << QStringList{};
        QTest::newRow("nothing qualifies") << R"([{"name": "가", "rate": 2}, {"name": "TIGER 반도체", "rate": 9}])"
                                           << QStringList{};
    }
    void analysis() {
        QFETCH(QString, list);
        QFETCH(QStringList, rows);
        QCOMPARE(analysed(via_feed(list.toStdString())), rows);
        QCOMPARE(analysed(via_json(list.toStdString())), rows);
    }

    // Only the first 20 entries are examined: of 25 qualifying stocks 20 are
    // kept, a dropped entry among them is not replaced by the 21st, and what
    // follows the 20th is never read (a broken 21st entry changes nothing).
    void cutAtTwenty_data() {
        QTest::addColumn<int>("dropped_at");  // -1: none dropped
        QTest::addColumn<int>("kept");
        QTest::newRow("25 qualifying") << -1 << 20;
        QTest::newRow("one of the 20 dropped") << 7 << 19;
    }
    void cutAtTwenty() {
        QFETCH(int, dropped_at);
        QFETCH(int, kept);
        std::string list = "[";
        for (int i = 0; i < 25; ++i) {
            if (i) list += ", ";
            const double rate = i == dropped_at ? 1.0 : 4.0;
            list += stock(std::to_string(i), "\"rate\": " + std::to_string(rate) + ", \"value\": " + std::to_string(100 - i));
        }
        list += R"(, 12, {"name": 5}])";
        for (const FeedStocks& s : {via_feed(list), via_json(list)}) {
            const std::vector<DsScored> out = analyse_ds_stocks(s);
            QCOMPARE(int(out.size()), kept);
            for (const DsScored& d : out) QVERIFY(std::stoi(d.code) < 20 && std::stoi(d.code) != dropped_at);
        }
    }

    // A list the analysis cannot read fails whole, whichever reader it came
    // through; entries it never reaches cannot make it fail.
    void refusedWhole_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("fails");
        QTest::newRow("not a list") << R"({"a": 1})" << true;
        QTest::newRow("an entry that is no object") << R"([{"name": "가", "rate": 5}, null])" << true;
        QTest::newRow("a name that is a number") << R"([{"name": 5, "rate": 5}])" << true;
        QTest::newRow("a rate that is a text") << R"([{"name": "가", "rate": "5.5"}])" << true;
        QTest::newRow("a price that is a text") << R"([{"name": "가", "price": "71,200", "rate": 5}])" << true;
        QTest::newRow("a value that is null") << R"([{"name": "가", "rate": 5, "value": null}])" << true;
        QTest::newRow("a market cap that is a bool") << R"([{"name": "가", "rate": 5, "m_cap": true}])" << true;
        QTest::newRow("a kept stock's code that is a number") << R"([{"code": 5930, "name": "가", "rate": 5}])" << true;
        QTest::newRow("a dropped stock's code that is a number") << R"([{"code": 5930, "name": "가", "rate": 2}])" << false;
        QTest::newRow("a zone of any kind") << R"([{"name": "가", "rate": 5, "zone": [1]}])" << false;
        QTest::newRow("a fund with a broken rate") << R"([{"name": "ETN 원유", "rate": {}}])" << false;
    }
    void refusedWhole() {
        QFETCH(QString, list);
        QFETCH(bool, fails);
        const std::string l = list.toStdString();
        for (const FeedStocks& s : {via_feed(l), via_json(l)}) {
            bool threw = false;
            try {
                analyse_ds_stocks(s);
            } catch (const DsAnalysisError&) {
                threw = true;
            }
            QCOMPARE(threw, fails);
        }
    }

    // A session's group of the day is replaced whole and follows the other
    // rows; other sessions and other days stay in place; the same name on
    // another day or with other text is another group.
    void replacesTheSessionsGroup() {
        auto old_row = [](const std::string& day, const std::string& session, const std::string& name) {
            DsRow r;
            for (const std::string& c : DS_CSV_HEADERS) r.set(c, "");
            r.set("날짜", day);
            r.set("시간대", session);
            r.set("종목명", name);
            r.set("extra", "dropped when written");
            return r;
        };
        const std::vector<DsRow> store = {
            old_row(DAY, "NXT 탑픽", "first"),           old_row("2026-01-02", "NXT 탑픽", "older day"),
            old_row(DAY, "오전장 탑픽", "other session"), old_row(DAY, "NXT 탑픽", "second"),
            old_row(DAY, "NXT 탑픽 ", "other text"),
        };
        const std::vector<DsScored> fresh = analyse_ds_stocks(via_json(R"([{"code": "9", "name": "new", "rate": 10, "value": 1000}])"));
        const QStringList got = lines(ds_store_with_session(store, DAY, "NXT 탑픽", TIME, fresh));
        QCOMPARE(got, (QStringList{"2026-01-02,NXT 탑픽,,,older day,,,,,,,,,", QString(DAY) + ",오전장 탑픽,,,other session,,,,,,,,,",
                                   QString(DAY) + ",NXT 탑픽 ,,,other text,,,,,,,,,",
                                   row("9,new,0,10,1000,0,3,3,6,주력,중소형")}));
        // An empty analysis removes the group and adds nothing.
        QCOMPARE(lines(ds_store_with_session(store, DAY, "오전장 탑픽", TIME, {})).size(), 4);
        // An unknown session name is stored as it came.
        QCOMPARE(analysed(via_json(R"([{"name": "n", "rate": 4}])"), "장외 탑픽"),
                 QStringList{row(",n,0,4,0,0,1,1,2,관찰,중소형", "장외 탑픽")});
    }

    void doneStatus() {
        QCOMPARE(qs(ds_done_status("오후장 탑픽", 0)), QString("당일강세 분석 완료 (오후장 탑픽, 0개)"));
    }
};

QTEST_APPLESS_MAIN(TestDsAnalysis)
#include "test_ds_analysis.moc"
