// The profit payload: order of the rows, the row texts, the summary cards
// with their rounding, the JSON text, and the override-map script.

#include <QTemporaryDir>
#include <QtTest>

#include "app/ceilings.h"
#include "app/json.h"
#include "tests/store/store_fixture.h"
#include "views/profit_view.h"

using namespace pelamir;

namespace {

// A pick with the columns the view reads; `h2` empty means not done yet.
PickRow pick(const std::string& day, const std::string& name, const std::string& h2 = "",
             const std::string& r1 = "", const std::string& fw = "") {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, std::string());
    r.set("저장일", day);
    r.set("종목명", name);
    r.set("2일차고가", h2);
    r.set("1일차수익률", r1);
    r.set("최종승패", fw);
    return r;
}

Json parsed(const ProfitPayload& p) {
    Json j;
    QString err;
    if (!json_parse(profit_payload_json(p), &j, &err)) qWarning("payload is not JSON: %s", qPrintable(err));
    return j;
}

QStringList names(const ProfitPayload& p) {
    QStringList out;
    for (const ProfitRow& r : p.rows) out << QString::fromStdString(r.name);
    return out;
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<PickRow>)

class TestProfitView : public QObject {
    Q_OBJECT

private slots:
    void emptyStore() {
        const ProfitPayload p = build_profit_payload({});
        QCOMPARE(QString::fromStdString(profit_script(p)),
                 QString::fromUtf8("updateProfit(JSON.stringify({\"cards\": {\"total\": \"0\", \"total_sub\": \"종목\", "
                                   "\"winrate\": \"-\", \"winrate_sub\": \"\", \"avg_ret\": \"-\", \"best_ret\": \"-\", "
                                   "\"best_name\": \"\"}, \"rows\": []}))"));
    }

    // Newest save day first; one day keeps store order; no save day last.
    void rowOrder() {
        const std::vector<PickRow> rows = {
            pick("2025-03-05", "a"), pick("", "nodate"), pick("2025-03-07", "b"),
            pick("2025-03-05", "c"), pick("2025-03-07", "d"), pick("2025-02-28", "e"),
        };
        QCOMPARE(names(build_profit_payload(rows)), (QStringList{"b", "d", "a", "c", "e", "nodate"}));
    }

    // A full row: every key in order, store texts unchanged except the
    // percent signs of 등락률; a row lacking columns gives empty texts.
    void rowTexts() {
        PickRow full;
        const char* values[] = {"2025-03-07", "005930", "삼성\"전자\"", "71200.0", "+12.5%%", "20500", "4250000",
                                "6",          "주력 영역", "대형", "1", "2", "73000", "74100", "2.53%",
                                "4.07%",      "패", "승", "승"};
        for (size_t i = 0; i < CSV_HEADERS.size(); ++i) full.set(CSV_HEADERS[i], values[i]);
        PickRow sparse{{"저장일", "2025-03-06"}, {"종목명", "x"}};

        const Json j = parsed(build_profit_payload({sparse, full}));
        QCOMPARE(QString::fromStdString(json_dump_kept(j["rows"][0])),
                 QString::fromUtf8("{\"date\": \"2025-03-07\", \"name\": \"삼성\\\"전자\\\"\", \"close\": \"71200.0\", "
                                   "\"rate\": \"+12.5\", \"vol\": \"20500\", \"pts\": \"6\", \"zone\": \"주력 영역\", "
                                   "\"size\": \"대형\", \"h1\": \"73000\", \"r1\": \"2.53%\", \"w1\": \"패\", "
                                   "\"h2\": \"74100\", \"r2\": \"4.07%\", \"fw\": \"승\"}"));
        QCOMPARE(QString::fromStdString(json_dump_kept(j["rows"][1])),
                 QString::fromUtf8("{\"date\": \"2025-03-06\", \"name\": \"x\", \"close\": \"\", \"rate\": \"\", "
                                   "\"vol\": \"\", \"pts\": \"\", \"zone\": \"\", \"size\": \"\", \"h1\": \"\", "
                                   "\"r1\": \"\", \"w1\": \"\", \"h2\": \"\", \"r2\": \"\", \"fw\": \"\"}"));
    }

    // Text that would end the script string or the line stays inside it.
    void scriptSafeText() {
        ProfitPayload p;
        p.rows.push_back(ProfitRow{"2025-03-07", "a\u2028b\u2029c\\d\n</script>\x01", "", "", "", "", "", "", "", "",
                                   "", "", "", ""});
        const std::string s = profit_payload_json(p);
        QVERIFY(s.find("\"a\\u2028b\\u2029c\\\\d\\n</script>\\u0001\"") != std::string::npos);
        QCOMPARE(QString::fromStdString(parsed(p)["rows"][0]["name"].get<std::string>()),
                 QString::fromUtf8("a\u2028b\u2029c\\d\n</script>\x01"));
    }

    void cards_data() {
        QTest::addColumn<std::vector<PickRow>>("rows");
        QTest::addColumn<QStringList>("cards");  // the seven texts in order
        const std::string d = "2025-03-07", e = "2025-03-06";

        std::vector<PickRow> eighth;  // one win among eight judged picks
        eighth.push_back(pick(d, "w", "1", "", "승"));
        for (int i = 0; i < 7; ++i) eighth.push_back(pick(d, "l", "1", "", "패"));
        QTest::newRow("12.5% rounds to the even 12") << eighth << QStringList{"8", "종목", "12%", "1승 7패", "-", "-", ""};

        std::vector<PickRow> threeEighths;
        for (int i = 0; i < 8; ++i) threeEighths.push_back(pick(d, "p", "", "", i < 3 ? "승" : "패"));
        QTest::newRow("37.5% rounds to the even 38")
            << threeEighths << QStringList{"0", "종목", "38%", "3승 5패", "-", "-", ""};

        QTest::newRow("judged without a day-2 high counts in the rate only")
            << std::vector<PickRow>{pick(d, "a", "", "5.0", "승"), pick(d, "b", "9000", "", "패"),
                                    pick(d, "c", "", "", "?")}
            << QStringList{"1", "종목", "50%", "1승 1패", "-", "-", ""};

        QTest::newRow("mean of exactly zero")
            << std::vector<PickRow>{pick(d, "a", "1", "+2.5%"), pick(d, "b", "1", "-2.5%")}
            << QStringList{"2", "종목", "-", "", "+0.0%", "+2.5%", "a"};

        QTest::newRow("mean tie 0.125 rounds to the even 0.12; best not rounded")
            << std::vector<PickRow>{pick(d, "a", "1", "0.0"), pick(d, "b", "1", " 0.25 % ")}
            << QStringList{"2", "종목", "-", "", "+0.12%", "+0.25%", "b"};

        QTest::newRow("mean tie 0.375 rounds to the even 0.38")
            << std::vector<PickRow>{pick(d, "a", "1", "0.5"), pick(d, "b", "1", "0.25")}
            << QStringList{"2", "종목", "-", "", "+0.38%", "+0.5%", "a"};

        QTest::newRow("1.005 is below the half in binary")
            << std::vector<PickRow>{pick(d, "a", "1", "1.005")} << QStringList{"1", "종목", "-", "", "+1.0%", "+1.005%", "a"};

        QTest::newRow("whole numbers keep .0, negatives no plus")
            << std::vector<PickRow>{pick(d, "a", "1", "-3"), pick(d, "b", "1", "-1.2"), pick(d, "c", "1", "x")}
            << QStringList{"3", "종목", "-", "", "-2.1%", "-1.2%", "b"};

        QTest::newRow("a mean just below zero stays negative")
            << std::vector<PickRow>{pick(d, "a", "1", "-0.001")} << QStringList{"1", "종목", "-", "", "-0.0%", "-0.001%", "a"};

        QTest::newRow("tie: the newer save day wins")
            << std::vector<PickRow>{pick(e, "older", "1", "7.5"), pick(d, "newer", "1", "7.5"), pick(d, "low", "1", "1")}
            << QStringList{"3", "종목", "-", "", "+5.33%", "+7.5%", "newer"};

        QTest::newRow("tie on one day: the earlier in the store")
            << std::vector<PickRow>{pick(d, "first", "1", "7.5%"), pick(d, "second", "1", "7.5%")}
            << QStringList{"2", "종목", "-", "", "+7.5%", "+7.5%", "first"};

        QTest::newRow("returns of undone picks are not read")
            << std::vector<PickRow>{pick(d, "undone", "", "30"), pick(d, "done", "1", "")}
            << QStringList{"1", "종목", "-", "", "-", "-", ""};
    }
    void cards() {
        QFETCH(std::vector<PickRow>, rows);
        QFETCH(QStringList, cards);
        const ProfitCards c = build_profit_payload(rows).cards;
        const QStringList got = {QString::fromStdString(c.total),     QString::fromStdString(c.total_sub),
                                 QString::fromStdString(c.winrate),   QString::fromStdString(c.winrate_sub),
                                 QString::fromStdString(c.avg_ret),   QString::fromStdString(c.best_ret),
                                 QString::fromStdString(c.best_name)};
        QCOMPARE(got, cards);
    }

    void overrides_data() {
        QTest::addColumn<QByteArray>("file");  // "<none>": no file
        QTest::addColumn<QString>("script");   // "": nothing is assigned
        QTest::newRow("no file") << QByteArray("<none>") << "window._myOverrides = {};";
        QTest::newRow("empty file") << QByteArray("") << "window._myOverrides = {};";
        QTest::newRow("blanks only") << QByteArray(" \r\n\t\x1c ") << "window._myOverrides = {};";
        QTest::newRow("empty map") << QByteArray("{}") << "window._myOverrides = {};";
        QTest::newRow("map in the page's form")
            << QByteArray("{\"2025-01-02|종목A|500\":{\"avgPrice\":\"510\",\"realH1\":\"530\"}}\n")
            << "window._myOverrides = {\"2025-01-02|\\uc885\\ubaa9A|500\": {\"avgPrice\": \"510\", \"realH1\": \"530\"}};";
        QTest::newRow("broken JSON") << QByteArray("{\"a\": ") << "";
        QTest::newRow("not a map") << QByteArray("[1, 2]") << "";
        QTest::newRow("byte-order mark: the text after it")
            << QByteArray("\xEF\xBB\xBF{\"k\":{\"avgPrice\":\"5\"}}") << "window._myOverrides = {\"k\": {\"avgPrice\": \"5\"}};";
        QTest::newRow("100,000 levels") << QByteArray(100000, '[') + QByteArray(100000, ']') << "";
        QByteArray many = "{";
        for (size_t i = 0; i <= kMaxPickRows; ++i) many += (i ? ", \"k" : "\"k") + QByteArray::number(qulonglong(i)) + "\": {}";
        QTest::newRow("more entries than the ceiling") << many + "}" << "";
        QTest::newRow("not UTF-8") << QByteArray("{\"\xff\": 1}") << "";
    }
    void overrides() {
        QFETCH(QByteArray, file);
        QFETCH(QString, script);
        QTemporaryDir dir;
        const QString path = dir.filePath("my_trade_overrides.json");
        if (file != "<none>") storetest::write_bytes(path, file);
        const std::optional<std::string> s = overrides_script(path);
        QCOMPARE(s ? QString::fromStdString(*s) : QString(), script);
    }

    void unreadableOverrideFile() {
        QTemporaryDir dir;  // a folder where the file should be cannot be read as one
        QVERIFY(!overrides_script(dir.path()));
    }
};

QTEST_GUILESS_MAIN(TestProfitView)
#include "test_profit_view.moc"
