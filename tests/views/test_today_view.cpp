// The today payload: which picks of the two newest save days go into which
// section, their order, the entries with their separators, the summary line,
// the JSON text and the fixed script of an empty store.

#include <QtTest>

#include "app/json.h"
#include "views/today_view.h"

using namespace pelamir;

namespace {

PickRow pick(const std::string& day, const std::string& name, const std::string& zone, const std::string& pts,
             const std::string& size = "중소형", const std::string& code = "000001") {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, std::string());
    r.set("저장일", day);
    r.set("종목코드", code);
    r.set("종목명", name);
    r.set("총점", pts);
    r.set("영역", zone);
    r.set("규모", size);
    return r;
}

// Every entry as one text: "[label]", "-" for a separator, "name: strategy".
QStringList entries(const TodayPayload& p) {
    QStringList out;
    for (const TodayEntry& e : p.rows) {
        switch (e.kind) {
            case TodayEntry::Kind::Section: out << QString::fromStdString("[" + e.label + "]"); break;
            case TodayEntry::Kind::Sep: out << "-"; break;
            case TodayEntry::Kind::Row: out << QString::fromStdString(e.name + ": " + e.strategy); break;
        }
    }
    return out;
}

TodayPayload built(const std::vector<PickRow>& rows) {
    std::optional<TodayPayload> p = build_today_payload(rows);
    if (!p) qWarning("no payload");
    return p ? *p : TodayPayload{};
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<PickRow>)

class TestTodayView : public QObject {
    Q_OBJECT

private slots:
    void emptyStore_data() {
        QTest::addColumn<std::vector<PickRow>>("rows");
        QTest::newRow("no rows") << std::vector<PickRow>{};
        QTest::newRow("no save day") << std::vector<PickRow>{pick("", "a", "주력 영역", "6"), pick("", "b", "매매 영역", "5")};
    }
    void emptyStore() {
        QFETCH(std::vector<PickRow>, rows);
        const std::optional<TodayPayload> p = build_today_payload(rows);
        QVERIFY(!p);
        QCOMPARE(QString::fromStdString(today_script(p)),
                 QString::fromUtf8("updateToday(JSON.stringify({rows:[],summary:\"저장된 데이터가 없습니다.\"}))"));
    }

    // One pick of the newest day: its rise strategy (or none) and whether it
    // is in the close-bet check section. The zone words are looked for inside
    // the zone text; 총점 reads as a number, what is none counts as 0.
    void qualification_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("pts");
        QTest::addColumn<QString>("rise");
        QTest::addColumn<bool>("check");
        const QString major6 = "상승기대 (전일 주력 6점)", trade5 = "상승기대 (전일 매매 5점)";
        QTest::newRow("주력 6") << "주력 영역" << "6" << major6 << true;
        QTest::newRow("주력 7") << "주력 영역" << "7" << major6 << true;
        QTest::newRow("주력 5") << "주력 영역" << "5" << "" << true;
        QTest::newRow("매매 5") << "매매 영역" << "5" << trade5 << true;
        QTest::newRow("매매 4") << "매매 영역" << "4" << "" << true;
        QTest::newRow("비매매 5 by substring") << "비매매 영역" << "5" << trade5 << false;
        QTest::newRow("비매매 4") << "비매매 영역" << "4" << "" << false;
        QTest::newRow("관찰 6") << "관찰 영역" << "6" << "" << false;
        QTest::newRow("empty 총점") << "주력 영역" << "" << "" << true;
        QTest::newRow("blanks and sign") << "주력 영역" << " +6 " << major6 << true;
        QTest::newRow("6.0 is 6") << "주력 영역" << "6.0" << major6 << true;
        QTest::newRow("5.0 is 5") << "매매 영역" << "5.0" << trade5 << true;
        QTest::newRow("5.5 below 6") << "주력 영역" << "5.5" << "" << true;
        QTest::newRow("6점 is no number") << "주력 영역" << "6점" << "" << true;
        QTest::newRow("6% is no number") << "주력 영역" << "6%" << "" << true;
        QTest::newRow("nan counts 0") << "매매 영역" << "nan" << "" << true;
        QTest::newRow("empty zone") << "" << "6" << "" << false;
        QTest::newRow("zone with blank") << "주력 영역 " << "6" << major6 << false;
    }
    void qualification() {
        QFETCH(QString, zone);
        QFETCH(QString, pts);
        QFETCH(QString, rise);
        QFETCH(bool, check);
        const TodayPayload p = built({pick("2025-03-07", "x", zone.toStdString(), pts.toStdString())});
        QStringList expected;
        if (!rise.isEmpty()) expected << "[상승 기대]" << "x: " + rise;
        if (!rise.isEmpty() && check) expected << "-";
        if (check) expected << "[종가베팅 결과체크]" << "x: 종가베팅 1일차 (중소형 " + QString(zone.contains("주력") ? "주력" : "매매") + ")";
        QCOMPARE(entries(p), expected);
    }

    // The newest day gives the rise and close-bet sections, the day before it
    // the day-2 sell section; older days and rows without a day give nothing.
    void sectionsAndSeparators() {
        const std::vector<PickRow> rows = {
            pick("2025-01-06", "old", "주력 영역", "6"),
            pick("2025-01-10", "r1", "주력 영역", "6", "대형"),
            pick("2025-01-08", "s1", "매매 영역", "3"),
            pick("", "nodate", "주력 영역", "6"),
            pick("2025-01-10", "r2", "비매매 영역", "5"),
            pick("2025-01-08", "s2", "관찰 영역", "6"),
            pick("2025-01-08", "s3", "주력 영역", "2", "대형"),
        };
        const TodayPayload p = built(rows);
        QCOMPARE(entries(p), (QStringList{"[상승 기대]", "r1: 상승기대 (전일 주력 6점)", "r2: 상승기대 (전일 매매 5점)", "-",
                                          "[2일차 고가 매도 (2일전 종목)]", "s3: 2일차 고가매도 (대형 주력)",
                                          "s1: 2일차 고가매도 (중소형 매매)", "-", "[종가베팅 결과체크]",
                                          "r1: 종가베팅 1일차 (대형 주력)"}));
        QCOMPARE(QString::fromStdString(p.summary),
                 QString::fromUtf8("오늘의 관심종목 총 5개  (기준: 전일 2025-01-10, 2일전 2025-01-08)"));

        // Only the close-bet section: header and rows, no separator.
        const TodayPayload only = built({pick("2025-01-10", "c", "매매 영역", "4")});
        QCOMPARE(entries(only), (QStringList{"[종가베팅 결과체크]", "c: 종가베팅 1일차 (중소형 매매)"}));
        QCOMPARE(QString::fromStdString(only.summary), QString::fromUtf8("오늘의 관심종목 총 1개  (기준: 전일 2025-01-10)"));

        // Only day-2 picks qualify: no trailing separator, the summary counts them.
        const TodayPayload day2 = built({pick("2025-01-10", "n", "관찰 영역", "6"), pick("2025-01-09", "o", "주력 영역", "6")});
        QCOMPARE(entries(day2), (QStringList{"[2일차 고가 매도 (2일전 종목)]", "o: 2일차 고가매도 (중소형 주력)"}));
        QCOMPARE(QString::fromStdString(day2.summary),
                 QString::fromUtf8("오늘의 관심종목 총 1개  (기준: 전일 2025-01-10, 2일전 2025-01-09)"));

        // A newest day with no qualifying pick and no day before: no entries at all.
        const TodayPayload none = built({pick("2025-01-10", "n", "관찰 영역", "6")});
        QVERIFY(none.rows.empty());
        QCOMPARE(QString::fromStdString(none.summary), QString::fromUtf8("오늘의 관심종목 총 0개  (기준: 전일 2025-01-10)"));
    }

    // The day-2 and close-bet sections: 대형 before the rest, 주력 before 매매
    // within each, equal keys in store order; the rise section keeps store order.
    void order() {
        const std::string d = "2025-03-07";
        const TodayPayload p = built({
            pick(d, "a", "매매 영역", "5", "중소형"), pick(d, "b", "매매 영역", "5", "대형"),
            pick(d, "c", "주력 영역", "6", "중소형"), pick(d, "d", "주력 영역", "6", "대형"),
            pick(d, "e", "주력 영역", "4", "중형"), pick(d, "f", "주력 영역", "4", ""),
            pick(d, "g", "매매 영역", "9", "대형"),
        });
        QCOMPARE(entries(p),
                 (QStringList{"[상승 기대]", "a: 상승기대 (전일 매매 5점)", "b: 상승기대 (전일 매매 5점)",
                              "c: 상승기대 (전일 주력 6점)", "d: 상승기대 (전일 주력 6점)", "g: 상승기대 (전일 매매 5점)", "-",
                              "[종가베팅 결과체크]", "d: 종가베팅 1일차 (대형 주력)", "b: 종가베팅 1일차 (대형 매매)",
                              "g: 종가베팅 1일차 (대형 매매)", "c: 종가베팅 1일차 (중소형 주력)",
                              "e: 종가베팅 1일차 (중형 주력)", "f: 종가베팅 1일차 ( 주력)", "a: 종가베팅 1일차 (중소형 매매)"}));
    }

    // 2 rise, 3 day-2 and 4 close-bet picks count 9.
    void summaryCountsAllSections() {
        std::vector<PickRow> rows;
        rows.push_back(pick("2025-03-07", "m", "주력 영역", "6"));
        rows.push_back(pick("2025-03-07", "t", "매매 영역", "5"));
        rows.push_back(pick("2025-03-07", "u", "매매 영역", "2"));
        rows.push_back(pick("2025-03-07", "v", "주력 영역", "3"));
        for (int i = 0; i < 3; ++i) rows.push_back(pick("2025-03-06", "o", "주력 영역", "2"));
        const TodayPayload p = built(rows);
        QCOMPARE(QString::fromStdString(p.summary),
                 QString::fromUtf8("오늘의 관심종목 총 9개  (기준: 전일 2025-03-07, 2일전 2025-03-06)"));
    }

    // Member order and texts: store cells as read, 등락률 without "%", the code
    // and both edges on close-bet check rows only; markup stays text and the
    // line separators are escaped for page script.
    void jsonText() {
        PickRow a = pick("2025-03-07", "<b>가\u2028</b>", "주력 영역", "6", "대형", "005930");
        a.set("종가", "71200");
        a.set("등락률", "+5.23%%");
        a.set("1차엣지", "69000");
        a.set("2차엣지", "");
        PickRow b{{"저장일", "2025-03-06"}, {"종목명", "나"}, {"영역", "매매 영역"}};  // lacks most columns
        const TodayPayload p = built({a, b});
        const std::string json = today_payload_json(p);
        QCOMPARE(QString::fromStdString(json),
                 QString::fromUtf8(
                     "{\"rows\": [{\"type\": \"section\", \"label\": \"상승 기대\"}, {\"type\": \"row\", \"strategy\": "
                     "\"상승기대 (전일 주력 6점)\", \"name\": \"<b>가\\u2028</b>\", \"close\": \"71200\", \"rate\": \"+5.23\", "
                     "\"pts\": \"6\", \"zone\": \"주력 영역\", \"size\": \"대형\"}, {\"type\": \"sep\"}, {\"type\": \"section\", "
                     "\"label\": \"2일차 고가 매도 (2일전 종목)\"}, {\"type\": \"row\", \"strategy\": \"2일차 고가매도 ( 매매)\", "
                     "\"name\": \"나\", \"close\": \"\", \"rate\": \"\", \"pts\": \"\", \"zone\": \"매매 영역\", \"size\": \"\"}, "
                     "{\"type\": \"sep\"}, {\"type\": \"section\", \"label\": \"종가베팅 결과체크\"}, {\"type\": \"row\", "
                     "\"strategy\": \"종가베팅 1일차 (대형 주력)\", \"name\": \"<b>가\\u2028</b>\", \"close\": \"71200\", "
                     "\"rate\": \"+5.23\", \"pts\": \"6\", \"zone\": \"주력 영역\", \"size\": \"대형\", \"code\": \"005930\", "
                     "\"A107\": \"69000\", \"A103\": \"\"}], \"summary\": \"오늘의 관심종목 총 3개  (기준: 전일 2025-03-07, "
                     "2일전 2025-03-06)\"}"));
        const std::string script = today_script(p);
        QCOMPARE(QString::fromStdString(script), QString::fromStdString("updateToday(JSON.stringify(" + json + "))"));
        Json back;
        QVERIFY(json_parse(json, &back));
        QCOMPARE(QString::fromStdString(back["rows"][1]["name"].get<std::string>()), QString::fromUtf8("<b>가\u2028</b>"));
    }
};

QTEST_APPLESS_MAIN(TestTodayView)
#include "test_today_view.moc"
