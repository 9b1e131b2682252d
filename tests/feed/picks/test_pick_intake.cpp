// The feed server's saved picks as store rows.
#include <QtTest>

#include "feed/picks/pick_intake.h"

using namespace pelamir;

// Takes pairs of date and code. The other filled cells are the same in each row, so a test can
// tell a cell that was kept from one that was rewritten.
static std::vector<PickRow> store_of(std::initializer_list<std::pair<std::string, std::string>> ids) {
    std::vector<PickRow> rows;
    for (const auto& id : ids) {
        PickRow r;
        for (const std::string& c : CSV_HEADERS) r.set(c, "");
        r.set("저장일", id.first);
        r.set("종목코드", id.second);
        r.set("종가", "1000");
        r.set("1차엣지", "950");
        r.set("1일차고가", "1100");
        rows.push_back(r);
    }
    return rows;
}
// Lists a row in CSV_HEADERS order, blanks included, so a comparison also catches a value that
// landed in the wrong column.
static QStringList cells(const PickRow& r) {
    QStringList out;
    for (const std::string& c : CSV_HEADERS) out << QString::fromStdString(r.get(c));
    return out;
}

class TestPickIntake : public QObject {
    Q_OBJECT
private slots:
    void todayPickBecomesExactlyThisRow() {
        std::vector<PickRow> rows;
        // The first stock has all its fields; the second has only code, name and close, which
        // shows what stands in for the missing ones.
        Json stocks = Json::parse(R"([{"code": "005930", "name": "삼성전자", "close": 987, "rate": 2.5, "value": 812,
            "m_cap": 426, "t_s": 5, "zone": "매매 영역", "size": "대형", "A107": 965, "A103": 929},
            {"code": "000660", "name": "SK하이닉스", "close": 987.0}])");
        QCOMPARE(intake_today("2026-12-21", stocks, rows), 2);
        QCOMPARE(cells(rows[0]), QStringList({"2026-12-21", "005930", "삼성전자", "987", "2.5", "812", "426", "5",
                                              "매매 영역", "대형", "965", "929", "", "", "", "", "", "", ""}));
        // Missing numbers are stored as "0" and missing texts as blanks, but a missing A107 or
        // A103 leaves its cell blank, not 0. The close keeps its spelling from the message,
        // "987.0".
        QCOMPARE(cells(rows[1]), QStringList({"2026-12-21", "000660", "SK하이닉스", "987.0", "0", "0", "0", "0", "",
                                              "", "", "", "", "", "", "", "", "", ""}));
    }

    void todayKnownPicksAreNotTouched() {
        std::vector<PickRow> rows = store_of({{"2026-12-21", "005930"}});
        const QStringList before = cells(rows[0]);
        // The first entry matches the stored date and code, so its close of 5 must not reach the
        // row; the two others are new.
        Json stocks = Json::parse(R"([{"code": "005930", "close": 5}, {"code": "111111"}, {"code": "111111"}])");
        QCOMPARE(intake_today("2026-12-21", stocks, rows), 2);  // a repeat in one message is added twice
        QCOMPARE(cells(rows[0]), before);
        // One stored row plus the two added. The repeat gets through because entries are matched
        // against the rows known before the message.
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(intake_today("2026-12-21", Json::parse(R"([{"code": "005930"}])"), rows), 0);
        // An entry that is a number instead of an object makes the intake throw, not skip it.
        QVERIFY_EXCEPTION_THROWN(intake_today("2026-12-21", Json::parse("[1]"), rows), IntakeError);
    }

    void allCloseRewritesOnlyCloseAndRate() {
        // The last two rows share date and code, to show which of two equal rows an update
        // reaches.
        std::vector<PickRow> rows = store_of({{"2026-12-18", "005930"}, {"2026-12-18", "000660"}, {"2026-12-18", "000660"}});
        Json data = Json::parse(R"({"2026-12-18": [{"code": "005930", "close": 1000, "rate": 1.5},
                                                   {"code": "000660", "close": 2000.0}],
                                    "2026-12-19": [{"code": "035420", "name": "NAVER", "close": 3000, "A107": 1},
                                                   {"code": "035420", "close": 3100}]})");
        // Four entries are counted: 005930 and 000660 find stored rows, the first 035420 is added,
        // and the second then finds the row just added. Unlike intake_today, this intake sees its
        // own additions.
        AllCloseCounts c = intake_all_close(data, rows);
        QCOMPARE(c.added, 1);
        QCOMPARE(c.updated, 3);  // unchanged values count too; the repeat of the new pick is an update
        QCOMPARE(QString::fromStdString(rows[0].get("종가")), QString("1000"));
        QCOMPARE(QString::fromStdString(rows[0].get("등락률")), QString("1.5"));
        // The edge and the high were filled before the message came and must outlive the new
        // close.
        QCOMPARE(QString::fromStdString(rows[0].get("1차엣지")), QString("950"));
        QCOMPARE(QString::fromStdString(rows[0].get("1일차고가")), QString("1100"));
        QCOMPARE(QString::fromStdString(rows[1].get("종가")), QString("1000"));  // the earlier twin stays
        QCOMPARE(QString::fromStdString(rows[2].get("종가")), QString("2000.0"));
        // The entry has no rate, so the cell is written as "0" instead of being left blank.
        QCOMPARE(QString::fromStdString(rows[2].get("등락률")), QString("0"));
        QCOMPARE(QString::fromStdString(rows[3].get("종가")), QString("3100"));
        // The message gave A107 for this new pick, yet the edge stays blank: a pick added this way
        // does not take it over.
        QCOMPARE(QString::fromStdString(rows[3].get("1차엣지")), QString());
    }

    void listing() {
        Json data = Json::parse(R"({"2026-12-18": [{"code": "005930", "name": "삼성전자", "close": 71000, "rate": 2.5}, {}]})");
        std::vector<std::string> lines = all_close_listing(data);
        // A rule, the heading, the date, one line for each of the two stocks, and a closing line.
        QCOMPARE(lines.size(), size_t(6));
        QCOMPARE(lines[0], std::string(60, '='));
        QCOMPARE(QString::fromStdString(lines[1]), QString::fromUtf8("[all_close_data] 서버 수신 종가 확인"));
        QCOMPARE(QString::fromStdString(lines[2]), QString::fromUtf8("  날짜: 2026-12-18"));
        QCOMPARE(QString::fromStdString(lines[3]), QString::fromUtf8("    [005930] 삼성전자 종가=71000 등락률=2.5"));
        // The empty object is still listed: code and name are blank, which leaves two blanks after
        // the brackets, and the numbers show as 0.
        QCOMPARE(QString::fromStdString(lines[4]), QString::fromUtf8("    []  종가=0 등락률=0"));
        // Two wrong shapes throw: a date whose value is not a list, and a list entry that is not
        // an object.
        QVERIFY_EXCEPTION_THROWN(all_close_listing(Json::parse(R"({"2026-12-18": 5})")), IntakeError);
        QVERIFY_EXCEPTION_THROWN(all_close_listing(Json::parse(R"({"2026-12-18": [1]})")), IntakeError);
    }
};

QTEST_GUILESS_MAIN(TestPickIntake)
#include "test_pick_intake.moc"
