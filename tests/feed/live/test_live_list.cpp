// The live list: filters, scores, zones, ordering, alerts and the rows sent.
#include <QtTest>

#include "app/json.h"
#include "feed/live/live_list.h"

using namespace pelamir;

// A feed stock whose texts the test keeps until list() copies them into its list.
struct Draft : FeedStock {
    // fs() fills these; the base's own name, code and zone stay unset until list() points them at
    // the texts of the draft it is reading.
    std::string name_text, code_text, zone_text;
};

// A feed stock from compact arguments; a negative m_cap means "not sent".
static Draft fs(const std::string& name, double rate, double value, double m_cap = 1000,
                const std::string& zone = "", const std::string& code = "") {
    Draft f;
    f.name_text = name;
    f.has_name = true;
    // Without a code the name serves as the code, so the alert tests can follow a stock by its
    // name alone.
    f.code_text = code.empty() ? name : code;
    f.has_code = true;
    f.rate = FeedNumber::of_decimal(rate);
    f.has_rate = true;
    f.value = FeedNumber::of_decimal(value);
    f.has_value = true;
    // Zero still counts as sent; only a negative value leaves has_m_cap false.
    if (m_cap >= 0) {
        f.m_cap = FeedNumber::of_decimal(m_cap);
        f.has_m_cap = true;
    }
    f.price = FeedNumber::of_integer(1000);
    f.has_price = true;
    // An empty zone leaves has_zone false, which is how a test says that the server sent no zone.
    if (!zone.empty()) {
        f.zone_text = zone;
        f.has_zone = true;
    }
    return f;
}
static FeedStocksPtr list(const std::vector<Draft>& v) {
    auto out_ptr = std::make_shared<FeedStocks>();
    FeedStocks& out = *out_ptr;
    for (const Draft& d : v) {
        // Copies only the FeedStock part, including any bad flags and fault a test has set, and
        // then gives it the texts it lacks.
        FeedStock f = d;
        f.name = d.name_text;
        f.code = d.code_text;
        f.zone = d.zone_text;
        out.add(f);
    }
    return out_ptr;
}
// Stocks in either zone go into the update's top list, but only those in M are named in alerts.
static const std::string M = "주력 영역", T = "매매 영역";

class TestLiveList : public QObject {
    Q_OBJECT
private slots:
    void filters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("kept");
        // Each dropped row fails for a single reason, with its other values well inside the
        // limits. The rate must be above 0, while a value of exactly 500 is enough.
        QTest::newRow("plain") << "삼성전자" << 1.0 << 600.0 << true;
        QTest::newRow("fund word") << "KODEX 200" << 5.0 << 9000.0 << false;
        QTest::newRow("lower-case kb") << "kb금융" << 5.0 << 9000.0 << false;
        // The forbidden word stands at the end of the name, so a match anywhere drops the stock,
        // even when the name is an ordinary one.
        QTest::newRow("ordinary name with 파워") << "한전파워" << 5.0 << 9000.0 << false;
        QTest::newRow("korean word 선물") << "선물옵션" << 5.0 << 9000.0 << false;
        QTest::newRow("rate 0 dropped") << "가" << 0.0 << 9000.0 << false;
        QTest::newRow("rate 0.01 kept") << "가" << 0.01 << 9000.0 << true;
        QTest::newRow("negative") << "가" << -1.0 << 9000.0 << false;
        QTest::newRow("value 499.9 dropped") << "가" << 3.0 << 499.9 << false;
        QTest::newRow("value 500 kept") << "가" << 3.0 << 500.0 << true;
    }
    void filters() {
        QFETCH(QString, name);
        QFETCH(double, rate);
        QFETCH(double, value);
        QFETCH(bool, kept);
        // The empty codes and list stand for a first update with nothing before it, and false
        // turns alerts off.
        LiveUpdate u = select_live(list({fs(name.toStdString(), rate, value)}), {}, {}, false);
        QCOMPARE(u.size(), size_t(kept ? 1 : 0));
    }

    void scores_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("mcap");
        QTest::addColumn<int>("rs");
        QTest::addColumn<int>("vs");
        QTest::addColumn<QString>("size");
        QTest::newRow("rate 10.0 scores 3") << 10.0 << 600.0 << 1000.0 << 3 << 1 << "중소형";
        QTest::newRow("rate 9.99") << 9.99 << 600.0 << 1000.0 << 2 << 1 << "중소형";
        QTest::newRow("rate 5.0 scores 2") << 5.0 << 600.0 << 1000.0 << 2 << 1 << "중소형";
        QTest::newRow("rate 4.99") << 4.99 << 600.0 << 1000.0 << 1 << 1 << "중소형";
        // The value's limits depend on the size: 10000 scores 2 for a large stock but 3 for a
        // small one. A stock is large from an m_cap of 100000, so 99999.9 is still small.
        QTest::newRow("large 25000") << 1.0 << 25000.0 << 100000.0 << 1 << 3 << "대형";
        QTest::newRow("large 10000") << 1.0 << 10000.0 << 100000.0 << 1 << 2 << "대형";
        QTest::newRow("large 9999") << 1.0 << 9999.0 << 100000.0 << 1 << 1 << "대형";
        QTest::newRow("small 10000") << 1.0 << 10000.0 << 99999.9 << 1 << 3 << "중소형";
        QTest::newRow("small 5000") << 1.0 << 5000.0 << 99999.9 << 1 << 2 << "중소형";
        QTest::newRow("small 4999") << 1.0 << 4999.0 << 0.0 << 1 << 1 << "중소형";
        // The -1 makes fs() leave m_cap out, and such a stock is scored by the limits for small
        // ones.
        QTest::newRow("no m_cap") << 1.0 << 10000.0 << -1.0 << 1 << 3 << "중소형";
    }
    void scores() {
        QFETCH(double, rate);
        QFETCH(double, value);
        QFETCH(double, mcap);
        QFETCH(int, rs);
        QFETCH(int, vs);
        QFETCH(QString, size);
        LiveUpdate u = select_live(list({fs("가", rate, value, mcap)}), {}, {}, false);
        QCOMPARE(u.size(), size_t(1));
        const LiveStock s = u.stock(0);
        QCOMPARE(s.r_s, rs);
        QCOMPARE(s.v_s, vs);
        QCOMPARE(s.t_s, rs + vs);
        QCOMPARE(QString::fromStdString(s.size_class), size);
    }

    // The order follows the buckets and then the falling rate, never the
    // server's zone; equal keys keep the server's order.
    void ordering() {
        // The bucket is not simply the sum of the scores. b2 scores 3 for its rate and 1 for its
        // value, and the b1 stocks score 2 and 2, yet b2 comes after them despite its higher rate.
        // b0 scores 3 and 3 and leads, although its zone is T and b1's is M. b1, twinA and twinB
        // have equal keys and keep their input order.
        LiveUpdate u = select_live(list({fs("b1", 6, 6000, 1000, M), fs("low", 1, 600), fs("b0", 12, 20000, 1000, T),
                                         fs("b2", 20, 600), fs("b1fast", 9, 6000), fs("twinA", 6, 6000),
                                         fs("twinB", 6, 6000)}),
                                   {}, {}, false);
        QStringList names;
        for (size_t i = 0; i < u.size(); ++i) names << QString::fromStdString(u.stock(i).name);
        QCOMPARE(names, QStringList({"b0", "b1fast", "b1", "twinA", "twinB", "b2", "low"}));
        // Only b1 and b0 have a zone that counts. The top list follows the sorted order, so b0 is
        // first although b1 was sent before it.
        QCOMPARE(u.top.size(), size_t(2));
        QCOMPARE(QString::fromStdString(u.top[0].name), QString("b0"));
    }

    void zones() {
        // Rates and values are equal, so the sort leaves the input order alone and the indexes
        // below match a to e.
        LiveUpdate u = select_live(list({fs("a", 1, 600, 1000, M), fs("b", 1, 600, 1000, T), fs("c", 1, 600, 1000, "관찰 영역"),
                                         fs("d", 1, 600), fs("e", 1, 600, 1000, "기타")}),
                                   {}, {}, false);
        QCOMPARE(u.stock(0).zone_color, std::string("#f87171"));
        QCOMPARE(u.stock(1).zone_color, std::string("#818cf8"));
        QCOMPARE(u.stock(2).zone_color, std::string("#606060"));
        // A missing zone gets the default name. An unknown one, as in e, keeps its own text and
        // only takes the default colour.
        QCOMPARE(u.stock(3).zone, std::string("비매매 영역"));
        QCOMPARE(u.stock(3).zone_color, std::string("#404040"));
        QCOMPARE(u.stock(4).zone, std::string("기타"));
        QCOMPARE(u.stock(4).zone_color, std::string("#404040"));
        // Only a and b count; the watch zone of c has a colour of its own but stays out of the top
        // list.
        QCOMPARE(u.top.size(), size_t(2));
    }

    // Sequences of lists and the alerts each raises.
    void alerts() {
        CodeSet codes;
        LiveStockList prev;
        // Feeds each update's major codes and list into the next call, as a caller must for alerts
        // to compare neighbouring lists. Returns each alert as its mode, a colon and the names
        // joined by commas.
        auto step = [&](std::vector<Draft> v, bool on) {
            LiveUpdate u = select_live(list(v), codes, prev, on);
            codes = u.major_codes;
            prev = u.major_list;
            QStringList out;
            for (const LiveAlert& a : u.alerts)
                out << QString::fromStdString(a.mode) + ":" +
                           QString::fromStdString([&] {
                               std::string j;
                               for (auto& n : a.names) j += (j.empty() ? "" : ",") + n;
                               return j;
                           }());
            return out;
        };
        // c is named before a because its rate is higher, and b is left out because it is in T.
        QCOMPARE(step({fs("a", 1, 600, 1000, M), fs("b", 1, 600, 1000, T), fs("c", 2, 600, 1000, M)}, true),
                 QStringList{"first:c,a"});
        // b has gone, but it was never in the main zone, so nothing is raised.
        QCOMPARE(step({fs("a", 1, 600, 1000, M), fs("c", 2, 600, 1000, M)}, true), QStringList{});
        // One update can raise two alerts, enter before leave. c is absent from the new list, so
        // its name has to come from what the previous step kept.
        QCOMPARE(step({fs("a", 1, 600, 1000, M), fs("d", 1, 600, 1000, M)}, true), QStringList({"enter:d", "leave:c"}));
        // Alerts off: nothing raised, but the state moves on.
        QCOMPARE(step({fs("e", 1, 600, 1000, M)}, false), QStringList{});
        // Had the silent step not moved the state on, this one would announce e as entering and a
        // and d as leaving.
        QCOMPARE(step({fs("e", 1, 600, 1000, M)}, true), QStringList{});
        // An empty list names every stock that left.
        QCOMPARE(step({}, true), QStringList{"leave:e"});
        // After an empty main zone the next one is announced as "first".
        QCOMPARE(step({fs("f", 1, 600, 1000, M)}, true), QStringList{"first:f"});
    }

    void rowsAndStatus() {
        std::vector<Draft> many;
        // The rates fall from 30 to 8, so all 23 stocks pass the filters. The first six are in T
        // and give the status its count of 6, while the rows stop at 15.
        for (int i = 0; i < 23; ++i) many.push_back(fs("s" + std::to_string(i), 30 - i, 6000, 1000, i < 6 ? T : ""));
        LiveUpdate u = select_live(list(many), {}, {}, false);
        Json rows = Json::parse(u.rows_json);
        QCOMPARE(rows.size(), size_t(15));
        QCOMPARE(QString::fromStdString(rows[0].begin().key()), QString("code"));
        // The rows use the shorter form, with code first and no colour.
        QVERIFY(!rows[0].contains("zone_color"));
        QCOMPARE(QString::fromStdString(u.status), QString::fromUtf8("조회 완료 (23개 중 상위 15개 | 주력/매매 6개)"));
        LiveUpdate empty = select_live(list({}), {}, {}, true);
        QCOMPARE(QString::fromStdString(empty.rows_json), QString("[]"));
        QCOMPARE(QString::fromStdString(empty.status), QString::fromUtf8("조회 완료 (0개 중 상위 0개 | 주력/매매 0개)"));
    }

    void numbersKeepTheirKind() {
        // The zeros would be filtered out; the next two lines replace them with values that pass.
        Draft f = fs("가", 0, 0);
        f.rate = FeedNumber::of_integer(7);
        f.value = FeedNumber::of_decimal(1200.0);
        // The price field still holds 1000, but the flag decides, so the row shows 0.
        f.has_price = false;
        LiveUpdate u = select_live(list({f}), {}, {}, false);
        Json row = Json::parse(u.rows_json)[0];
        QCOMPARE(QString::fromStdString(json_dump(row)),
                 QString("{\"code\": \"\\uac00\", \"name\": \"\\uac00\", \"price\": 0, \"rate\": 7, \"m_cap\": 1000.0, "
                         "\"value\": 1200.0, \"r_s\": 2, \"v_s\": 1, \"t_s\": 3, \"zone\": \"\\ube44\\ub9e4\\ub9e4 \\uc601\\uc5ed\"}"));
    }

    void unreadableRecordFailsTheWholeList() {
        // The first record is sound, yet the call must throw instead of returning an update that
        // holds only that one.
        std::vector<Draft> v = {fs("a", 1, 600, 1000, M), fs("b", 1, 600)};
        v[1].fault = "rate is not a number";
        v[1].bad = FeedStock::BAD_RATE;
        QVERIFY_EXCEPTION_THROWN(select_live(list(v), {}, {}, true), LiveListError);
        auto notList = std::make_shared<FeedStocks>();
        // A fault on the list itself, with no records in it, must throw, whereas a list that is
        // merely empty gives an ordinary update.
        notList->fault = "stocks is not a list";
        QVERIFY_EXCEPTION_THROWN(select_live(notList, {}, {}, true), LiveListError);
        // A faulty record after a forbidden name still fails: the reader reads every record.
        std::vector<Draft> w = {fs("KODEX", 1, 600), fs("x", 1, 1)};
        w[1].fault = "name is not a text";
        w[1].bad = FeedStock::BAD_NAME;
        QVERIFY_EXCEPTION_THROWN(select_live(list(w), {}, {}, true), LiveListError);
        std::vector<Draft> notObject = {Draft{}};
        // No fault text is set here, so the flag alone has to be enough to fail the list.
        notObject[0].bad = FeedStock::BAD_ALL;
        QVERIFY_EXCEPTION_THROWN(select_live(list(notObject), {}, {}, true), LiveListError);
        // A dropped name's numbers are never looked at; an odd price is passed on as 0.
        std::vector<Draft> ok = {fs("KODEX 200", 1, 600), fs("가", 1, 600)};
        // An unreadable rate would fail the list on a stock that is kept; here the forbidden name
        // drops the record first.
        ok[0].bad = FeedStock::BAD_RATE;
        ok[1].bad = FeedStock::BAD_PRICE | FeedStock::BAD_ZONE;
        LiveUpdate u = select_live(list(ok), {}, {}, true);
        QCOMPARE(u.size(), size_t(1));
        // fs() stored a price of 1000, so the 0 shows that the bad flag overrides a value that is
        // present.
        QCOMPARE(u.stock(0).price.value(), 0.0);
        QCOMPARE(u.stock(0).zone, std::string("비매매 영역"));
    }
};

QTEST_GUILESS_MAIN(TestLiveList)
#include "test_live_list.moc"
