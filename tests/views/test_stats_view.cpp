// The statistics list: the 17 records in their order with their exact labels,
// which picks each figure counts, the program's half-even rates, and the
// script text.

#include <QtTest>

#include "app/json.h"
#include "views/stats_view.h"

using namespace pelamir;

namespace {

// A pick with the columns the list reads.
PickRow pick(const std::string& fw, const std::string& zone = "주력 영역", const std::string& size = "중소형",
             const std::string& w1 = "", const std::string& w2 = "") {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, std::string());
    r.set("최종승패", fw);
    r.set("영역", zone);
    r.set("규모", size);
    r.set("1일차승패", w1);
    r.set("2일차승패", w2);
    return r;
}

std::vector<PickRow> times(int n, const PickRow& r) { return std::vector<PickRow>(static_cast<size_t>(n), r); }
std::vector<PickRow> operator+(std::vector<PickRow> a, const std::vector<PickRow>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The eleven figures as "wins/total rate", in list order.
QStringList figures(const std::vector<StatRecord>& list) {
    QStringList out;
    for (const StatRecord& r : list)
        if (r.type != "sep" && r.type != "section")
            out << QStringLiteral("%1/%2 %3").arg(r.wins).arg(r.total).arg(QString::fromStdString(r.rate));
    return out;
}

const QString none = QStringLiteral("0/0 -");

}  // namespace

Q_DECLARE_METATYPE(std::vector<PickRow>)

class TestStatsView : public QObject {
    Q_OBJECT

private slots:
    // The whole script of an empty store: every record, label, blank and
    // member in its place, each figure at 0 picks with "-".
    void emptyStore() {
        const std::string f0 = "\"total\": 0, \"wins\": 0, \"rate\": \"-\"";
        const std::string expected =
            "updateStats(JSON.stringify(["
            "{\"label\": \"전 체  승 률\", " + f0 + ", \"type\": \"header\"}, {\"type\": \"sep\"}, "
            "{\"label\": \"주력 영역 전체\", " + f0 + ", \"type\": \"sub\"}, "
            "{\"label\": \"    주력 - 중소형\", " + f0 + ", \"type\": \"detail\"}, "
            "{\"label\": \"    주력 - 대형\", " + f0 + ", \"type\": \"detail\"}, {\"type\": \"sep\"}, "
            "{\"label\": \"매매 영역 전체\", " + f0 + ", \"type\": \"sub\"}, "
            "{\"label\": \"    매매 - 중소형\", " + f0 + ", \"type\": \"detail\"}, "
            "{\"label\": \"    매매 - 대형\", " + f0 + ", \"type\": \"detail\"}, {\"type\": \"sep\"}, "
            "{\"type\": \"section\", \"label\": \"1일차 / 2일차 승률\"}, {\"type\": \"sep\"}, "
            "{\"label\": \"중소형 - 1일차\", " + f0 + ", \"type\": \"sub\"}, "
            "{\"label\": \"중소형 - 2일차\", " + f0 + ", \"type\": \"sub\"}, {\"type\": \"sep\"}, "
            "{\"label\": \"대형 - 1일차\", " + f0 + ", \"type\": \"sub\"}, "
            "{\"label\": \"대형 - 2일차\", " + f0 + ", \"type\": \"sub\"}]))";
        const std::vector<StatRecord> list = build_stats_records({});
        QCOMPARE(list.size(), size_t(17));
        QCOMPARE(QString::fromStdString(stats_script(list)), QString::fromStdString(expected));
        Json j;
        QVERIFY(json_parse(stats_json(list), &j));
        QCOMPARE(j.size(), size_t(17));
    }

    void rate_data() {
        QTest::addColumn<int>("wins");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("rate");
        QTest::newRow("2 of 3") << 2 << 3 << "66.7%";
        QTest::newRow("3 of 3 keeps its decimal") << 3 << 3 << "100.0%";
        QTest::newRow("0 of 4") << 0 << 4 << "0.0%";
        QTest::newRow("1 of 16: 6.25 to the even 6.2") << 1 << 16 << "6.2%";
        QTest::newRow("3 of 16: 18.75 to the even 18.8") << 3 << 16 << "18.8%";
        QTest::newRow("1 of 8: exact 12.5") << 1 << 8 << "12.5%";
        QTest::newRow("16 of 23") << 16 << 23 << "69.6%";
        QTest::newRow("no picks") << 0 << 0 << "-";
    }
    void rate() {
        QFETCH(int, wins);
        QFETCH(int, total);
        QFETCH(QString, rate);
        QCOMPARE(QString::fromStdString(stat_rate(wins, total)), rate);
    }

    // Which picks each figure counts. Figures in list order: overall, main
    // zone, main small, main large, trade zone, trade small, trade large,
    // small day 1, small day 2, large day 1, large day 2.
    void counting_data() {
        QTest::addColumn<std::vector<PickRow>>("rows");
        QTest::addColumn<QStringList>("figures");

        QTest::newRow("only judged picks count")
            << std::vector<PickRow>{pick("승", "주력 영역", "중소형", "승", "승"), pick(""), pick("승 "), pick("?"),
                                    pick("", "주력 영역", "중소형", "승", "패")}
            << QStringList{"1/1 100.0%", "1/1 100.0%", "1/1 100.0%", none, none, none, none,
                           "1/1 100.0%", "1/1 100.0%", none, none};

        QTest::newRow("zones by substring")
            << std::vector<PickRow>{pick("승", "주력"), pick("패", "[주력 영역]"), pick("승", "매매 영역"),
                                    pick("승", "주력매매"), pick("패", "관찰 영역"), pick("패", "")}
            << QStringList{"3/6 50.0%", "2/3 66.7%", "2/3 66.7%", none, "2/2 100.0%", "2/2 100.0%", none,
                           none, none, none, none};

        QTest::newRow("size classes exactly")
            << std::vector<PickRow>{pick("승", "매매 영역", "대형", "승", "승"), pick("패", "매매 영역", "대형 ", "패", "패"),
                                    pick("승", "매매 영역", "중형", "승", ""), pick("패", "매매 영역", "", "패", "")}
            << QStringList{"2/4 50.0%", none, none, none, "2/4 50.0%", none, "1/1 100.0%",
                           none, none, "1/1 100.0%", "1/1 100.0%"};

        QTest::newRow("day figures read their own column")
            << std::vector<PickRow>{pick("승", "관찰 영역", "중소형", "승", "패"), pick("승", "관찰 영역", "중소형", "패", ""),
                                    pick("패", "관찰 영역", "대형", "패", "패"), pick("승", "관찰 영역", "대형", "패", "승"),
                                    pick("승", "관찰 영역", "대형", "", "승 ")}
            << QStringList{"4/5 80.0%", none, none, none, none, none, none,
                           "1/2 50.0%", "0/1 0.0%", "0/2 0.0%", "1/2 50.0%"};

        QTest::newRow("half-even rates")
            << times(1, pick("승", "매매 영역", "대형", "승", "승")) + times(15, pick("패", "매매 영역", "대형", "패", "패")) +
                   times(3, pick("승", "주력 영역", "중소형", "승", "승"))
            << QStringList{"4/19 21.1%", "3/3 100.0%", "3/3 100.0%", none, "1/16 6.2%", none, "1/16 6.2%",
                           "3/3 100.0%", "3/3 100.0%", "1/16 6.2%", "1/16 6.2%"};
    }
    void counting() {
        QFETCH(std::vector<PickRow>, rows);
        QFETCH(QStringList, figures);
        QCOMPARE(::figures(build_stats_records(rows)), figures);
    }

    // A row read from a file lacking columns counts as holding empty texts.
    void rowWithoutColumns() {
        const std::vector<PickRow> rows = {PickRow{{"최종승패", "승"}}, PickRow{{"영역", "주력 영역"}}};
        QCOMPARE(::figures(build_stats_records(rows)),
                 (QStringList{"1/1 100.0%", none, none, none, none, none, none, none, none, none, none}));
    }
};

QTEST_GUILESS_MAIN(TestStatsView)
#include "test_stats_view.moc"
