// The history payload: the save days, the position's wrap-around, the order
// of one day's picks, the count line with its win rate, and the JSON text.

#include <QtTest>

#include "app/json.h"
#include "views/history_view.h"
#include "views/view_rules.h"

using namespace pelamir;

namespace {

PickRow pick(const std::string& day, const std::string& name, const std::string& zone = "매매 영역",
             const std::string& pts = "5", const std::string& fw = "") {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, std::string());
    r.set("저장일", day);
    r.set("종목명", name);
    r.set("총점", pts);
    r.set("영역", zone);
    r.set("최종승패", fw);
    return r;
}

QStringList names(const HistoryPayload& p) {
    QStringList out;
    for (const HistoryRow& r : p.rows) out << QString::fromStdString(r.name);
    return out;
}

QStringList texts(const std::vector<std::string>& v) {
    QStringList out;
    for (const std::string& s : v) out << QString::fromStdString(s);
    return out;
}

std::string summary_of(const std::vector<PickRow>& rows) {
    std::vector<const PickRow*> ptrs;
    for (const PickRow& r : rows) ptrs.push_back(&r);
    return history_summary(ptrs);
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<PickRow>)

class TestHistoryView : public QObject {
    Q_OBJECT

private slots:
    // Distinct non-empty days, greatest text first, whatever the store order.
    void days() {
        const std::vector<PickRow> rows = {pick("2025-03-03", "a"), pick("2025-03-05", "b"), pick("", "c"),
                                           pick("2025-03-04", "d"), pick("2025-03-05", "e"), pick("2025-03-03", "f")};
        QCOMPARE(texts(save_days(rows)), (QStringList{"2025-03-05", "2025-03-04", "2025-03-03"}));
        QVERIFY(save_days({pick("", "x")}).empty());
    }

    void position_data() {
        QTest::addColumn<int>("idx");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        QTest::newRow("in range") << 1 << 3 << 1;
        QTest::newRow("one past the oldest wraps to the newest") << 3 << 3 << 0;
        QTest::newRow("far past the oldest") << 7 << 3 << 0;
        QTest::newRow("one before the newest wraps to the oldest") << -1 << 3 << 2;
        QTest::newRow("far before the newest") << -6 << 3 << 2;
        QTest::newRow("kept after the list shrank") << 2 << 2 << 0;
        QTest::newRow("single day") << -1 << 1 << 0;
    }
    void position() {
        QFETCH(int, idx);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(history_position(idx, count), expected);
    }

    // 주력 first, then 매매 (비매매 included), then the rest, each by falling
    // score; equal keys keep store order; other days' picks are left out.
    void order_data() {
        QTest::addColumn<std::vector<PickRow>>("rows");
        QTest::addColumn<QStringList>("expected");
        const std::string d = "2025-03-05";
        QTest::newRow("D, B, A, C")
            << std::vector<PickRow>{pick(d, "A", "매매 영역", "6"), pick(d, "B", "주력 영역", "4"),
                                    pick(d, "C", "관찰 영역", "6"), pick(d, "D", "주력 영역", "5")}
            << QStringList{"D", "B", "A", "C"};
        QTest::newRow("equal scores keep store order")
            << std::vector<PickRow>{pick(d, "x", "주력 영역", "5"), pick("2025-03-04", "other", "주력 영역", "9"),
                                    pick(d, "y", "주력 영역", "5"), pick(d, "z", "주력 영역", "6")}
            << QStringList{"z", "x", "y"};
        QTest::newRow("empty score sorts as 0")
            << std::vector<PickRow>{pick(d, "e", "매매 영역", ""), pick(d, "n", "매매 영역", "-1"),
                                    pick(d, "p", "매매 영역", "1")}
            << QStringList{"p", "e", "n"};
        QTest::newRow("비매매 sorts with 매매")
            << std::vector<PickRow>{pick(d, "w", "관찰 영역", "6"), pick(d, "v", "비매매 영역", "3")}
            << QStringList{"v", "w"};
        QTest::newRow("5.0 sorts as 5, letters as 0")
            << std::vector<PickRow>{pick(d, "four", "주력 영역", "4"), pick(d, "letters", "주력 영역", "높음"),
                                    pick(d, "decimal", "주력 영역", "5.0"), pick(d, "six", "주력 영역", "6")}
            << QStringList{"six", "decimal", "four", "letters"};
    }
    void order() {
        QFETCH(std::vector<PickRow>, rows);
        QFETCH(QStringList, expected);
        QCOMPARE(names(build_history_payload(rows, save_days(rows), "2025-03-05")), expected);
    }

    void summary_data() {
        QTest::addColumn<std::vector<PickRow>>("rows");
        QTest::addColumn<QString>("expected");
        const std::string d = "2025-03-05";
        QTest::newRow("decided and pending")
            << std::vector<PickRow>{pick(d, "a", "주력 영역", "5", "승"), pick(d, "b", "주력 영역", "5", "패"),
                                    pick(d, "c", "매매 영역", "5", "")}
            << "총 3개  |  주력 2개  |  매매 1개  |  승 1 / 패 1 (승률 50.0%)  |  판정 대기 1개";
        QTest::newRow("all undecided")
            << std::vector<PickRow>{pick(d, "a", "관찰 영역", "5", ""), pick(d, "b", "비매매 영역", "5", "보류")}
            << "총 2개  |  주력 0개  |  매매 1개  |  판정 대기 2개";
        QTest::newRow("all decided, 2 wins 1 loss")
            << std::vector<PickRow>{pick(d, "a", "주력 영역", "5", "승"), pick(d, "b", "매매 영역", "5", "승"),
                                    pick(d, "c", "매매 영역", "5", "패")}
            << "총 3개  |  주력 1개  |  매매 2개  |  승 2 / 패 1 (승률 66.7%)";
        QTest::newRow("1 win 0 losses")
            << std::vector<PickRow>{pick(d, "a", "주력 영역", "5", "승")}
            << "총 1개  |  주력 1개  |  매매 0개  |  승 1 / 패 0 (승률 100.0%)";
        std::vector<PickRow> sixteen{pick(d, "w", "주력 영역", "5", "승")};
        for (int i = 0; i < 15; ++i) sixteen.push_back(pick(d, "l", "매매 영역", "5", "패"));
        QTest::newRow("1 win 15 losses: 6.25 to the even 6.2")
            << sixteen << "총 16개  |  주력 1개  |  매매 15개  |  승 1 / 패 15 (승률 6.2%)";
        std::vector<PickRow> eight{pick(d, "w", "주력 영역", "5", "승")};
        for (int i = 0; i < 7; ++i) eight.push_back(pick(d, "l", "매매 영역", "5", "패"));
        QTest::newRow("1 win 7 losses: 12.5") << eight << "총 8개  |  주력 1개  |  매매 7개  |  승 1 / 패 7 (승률 12.5%)";
        QTest::newRow("no picks") << std::vector<PickRow>{} << "총 0개  |  주력 0개  |  매매 0개";
    }
    void summary() {
        QFETCH(std::vector<PickRow>, rows);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(summary_of(rows)), expected);
    }

    // Members in order, store texts with 등락률 without "%", markup kept as
    // text, the days newest first and the day shown twice.
    void jsonText() {
        PickRow a = pick("2025-03-05", "<i>가</i>", "주력 영역", "6", "승");
        a.set("종가", "8450");
        a.set("등락률", "4.1%");
        a.set("거래대금억", "1200");
        a.set("규모", "중소형");
        a.set("1일차수익률", "+3.5%");
        a.set("2일차수익률", "-1.2%");
        PickRow sparse{{"저장일", "2025-03-05"}, {"종목명", "나"}};
        const std::vector<PickRow> rows = {pick("2025-03-04", "old"), sparse, a};
        const HistoryPayload p = build_history_payload(rows, save_days(rows), "2025-03-05");
        const std::string json = history_payload_json(p);
        QCOMPARE(QString::fromStdString(json),
                 QString::fromUtf8("{\"dateLabel\": \"2025-03-05\", \"rows\": [{\"name\": \"<i>가</i>\", \"close\": \"8450\", "
                                   "\"rate\": \"4.1\", \"vol\": \"1200\", \"pts\": \"6\", \"zone\": \"주력 영역\", \"size\": "
                                   "\"중소형\", \"r1\": \"+3.5%\", \"r2\": \"-1.2%\", \"fw\": \"승\"}, {\"name\": \"나\", "
                                   "\"close\": \"\", \"rate\": \"\", \"vol\": \"\", \"pts\": \"\", \"zone\": \"\", \"size\": "
                                   "\"\", \"r1\": \"\", \"r2\": \"\", \"fw\": \"\"}], \"summary\": \"총 2개  |  주력 1개  |  "
                                   "매매 0개  |  승 1 / 패 0 (승률 100.0%)  |  판정 대기 1개\", \"allDates\": [\"2025-03-05\", "
                                   "\"2025-03-04\"], \"curDate\": \"2025-03-05\"}"));
        QCOMPARE(QString::fromStdString(history_script(p)),
                 QString::fromStdString("updateHistory(JSON.stringify(" + json + "))"));
        QCOMPARE(QString::fromUtf8(HISTORY_EMPTY_SCRIPT),
                 QString::fromUtf8("updateHistory(JSON.stringify({dateLabel:\"저장된 데이터 없음\",rows:[],summary:\"\"}))"));
    }
};

QTEST_APPLESS_MAIN(TestHistoryView)
#include "test_history_view.moc"
