// The price refresh: which picks are asked for, and what a reply writes.
#include <QtTest>

#include "feed/picks/price_refresh.h"

using namespace pelamir;

// Every column is blanked before the given ones are set. The close stays a text, as in the store,
// so the tests also cover how it is read.
static PickRow pick(const std::string& date, const std::string& code, const std::string& close,
                    const std::string& h1 = "", const std::string& h2 = "") {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, "");
    r.set("저장일", date);
    r.set("종목코드", code);
    r.set("종가", close);
    r.set("1일차고가", h1);
    r.set("2일차고가", h2);
    return r;
}

class TestPriceRefresh : public QObject {
    Q_OBJECT
private slots:
    // A pick saved on Friday 2026-12-18, seen on the following days.
    void queueAcrossTheWeekend_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("h1");
        QTest::addColumn<QString>("h2");
        QTest::addColumn<int>("day");  // 0: not queued
        QTest::newRow("same Friday") << QDate(2026, 12, 18) << "" << "" << 0;
        // Weekend days do not count here: Saturday and Sunday queue nothing, and Monday is day 1
        // of a Friday pick.
        QTest::newRow("Saturday") << QDate(2026, 12, 19) << "" << "" << 0;
        QTest::newRow("Sunday") << QDate(2026, 12, 20) << "" << "" << 0;
        QTest::newRow("Monday: day 1") << QDate(2026, 12, 21) << "" << "" << 1;
        QTest::newRow("Monday, day 1 filled") << QDate(2026, 12, 21) << "1000" << "" << 0;
        // A pick gets one job at most, for the day reached now. On Tuesday that is day 2, and the
        // day 1 that was missed is not asked for any more.
        QTest::newRow("Tuesday: day 2 without day 1") << QDate(2026, 12, 22) << "" << "" << 2;
        QTest::newRow("Tuesday, day 2 filled") << QDate(2026, 12, 22) << "" << "1000" << 0;
        // Wednesday would be the third weekday, but the day stops at 2, so a missing day 2 can
        // still be fetched later.
        QTest::newRow("Wednesday still day 2") << QDate(2026, 12, 23) << "1" << "" << 2;
    }
    void queueAcrossTheWeekend() {
        QFETCH(QDate, today);
        QFETCH(QString, h1);
        QFETCH(QString, h2);
        QFETCH(int, day);
        auto q = build_refresh_queue({pick("2026-12-18", "005930_AL", "71000", h1.toStdString(), h2.toStdString())}, today);
        // The size is compared first; the job is read only in cases that expect one, as q[0] does
        // not exist in an empty queue.
        QCOMPARE(q.size(), size_t(day ? 1 : 0));
        if (day) {
            QCOMPARE(q[0].days_diff, day);
            QCOMPARE(q[0].close_price, int64_t(71000));
            QCOMPARE(request_code(q[0]), std::string("005930"));
        }
    }

    void queueSkipsOddRows() {
        // Four rows drop out: an empty date, one with slashes, one saved today and one from
        // tomorrow. The Thursday pick stays, although its close cannot be read.
        auto q = build_refresh_queue({pick("", "1", "100"), pick("2026/12/18", "2", "100"), pick("2026-12-21", "3", "100"),
                                      pick("2026-12-22", "4", "100"), pick("2026-12-17", " 5_NX ", "abc")},
                                     QDate(2026, 12, 21));
        QCOMPARE(q.size(), size_t(1));
        // The job keeps the code exactly as stored, blanks and suffix included, so the reply can
        // find its row again; request_code trims and shortens it only for the request.
        QCOMPARE(q[0].code, std::string(" 5_NX "));
        QCOMPARE(request_code(q[0]), std::string("5"));
        QCOMPARE(q[0].close_price, int64_t(0));
    }

    void closePrices_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("digits") << "987" << qint64(987);
        QTest::newRow("decimal zero") << "987.0" << qint64(987);
        QTest::newRow("blanks") << " 400 " << qint64(400);
        QTest::newRow("empty") << "" << qint64(0);
        // A real fraction is refused, not rounded: 987.5 gives 0, whereas 987.0 gives 987. Grouped
        // digits and other texts give 0 too, without an error.
        QTest::newRow("fraction") << "987.5" << qint64(0);
        QTest::newRow("grouped") << "1,000" << qint64(0);
        QTest::newRow("text") << "abc" << qint64(0);
    }
    void closePrices() {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        // The cast is needed because QCOMPARE wants both sides of one type, and qint64 and int64_t
        // are different types on some platforms.
        QCOMPARE(read_close_price(text.toStdString()), int64_t(value));
    }

    void returnsAndMarks_data() {
        // The high is kept as JSON text and parsed in the test, so that 440.0 arrives as a decimal
        // number and not as 440.
        QTest::addColumn<QByteArray>("high");
        QTest::addColumn<qint64>("close");
        QTest::addColumn<QString>("highText");
        QTest::addColumn<QString>("ret");
        QTest::addColumn<QString>("mark");
        // 414 / 400 is 1.035, a return of 3.5%. Gains carry a plus sign, and a second decimal
        // appears only when needed, as in the +3.25% of the next row.
        QTest::newRow("414/400") << QByteArray("414") << qint64(400) << "414" << "+3.5%" << "승";
        QTest::newRow("413/400") << QByteArray("413") << qint64(400) << "413" << "+3.25%" << "승";
        // A high equal to the close counts as a win, and a zero return has no plus sign.
        QTest::newRow("400/400") << QByteArray("400") << qint64(400) << "400" << "0.0%" << "승";
        QTest::newRow("399/400") << QByteArray("399") << qint64(400) << "399" << "-0.25%" << "패";
        QTest::newRow("9999/10000") << QByteArray("9999") << qint64(10000) << "9999" << "-0.01%" << "패";
        // The true return is -0.0001%, which rounds to -0.0. The mark follows the rounded value,
        // and -0.0 is not below zero, so this is a win while -0.01% is a loss.
        QTest::newRow("rounds to -0.0") << QByteArray("999999") << qint64(1000000) << "999999" << "-0.0%" << "승";
        QTest::newRow("decimal high") << QByteArray("440.0") << qint64(400) << "440.0" << "+10.0%" << "승";
    }
    void returnsAndMarks() {
        QFETCH(QByteArray, high);
        QFETCH(qint64, close);
        QFETCH(QString, highText);
        QFETCH(QString, ret);
        QFETCH(QString, mark);
        DayResult d = day_result(Json::parse(high.toStdString()), close);
        QCOMPARE(QString::fromStdString(d.high), highText);
        QCOMPARE(QString::fromStdString(d.ret), ret);
        QCOMPARE(QString::fromStdString(d.mark), mark);
    }

    void replyWritesEveryMatchingRowOfItsDay() {
        // The first two rows have the same date and code and must both be written; the third
        // differs in its code and must stay blank.
        std::vector<PickRow> rows = {pick("2026-12-18", "005930_AL", "400"), pick("2026-12-18", "005930_AL", "400"),
                                     pick("2026-12-18", "000660", "400")};
        // A day 2 high that is already there shows that a reply for day 1 keeps to its own
        // columns.
        rows[0].set("2일차고가", "777");
        RefreshJob job{"005930_AL", "2026-12-18", 400, 1};
        QVERIFY(apply_price_reply(rows, job, Json(414)));
        for (int i : {0, 1}) {
            QCOMPARE(QString::fromStdString(rows[i].get("1일차고가")), QString("414"));
            QCOMPARE(QString::fromStdString(rows[i].get("1일차수익률")), QString("+3.5%"));
            QCOMPARE(QString::fromStdString(rows[i].get("1일차승패")), QString::fromUtf8("승"));
            // The reply sets the mark of its day only; the final mark is left blank.
            QCOMPARE(QString::fromStdString(rows[i].get("최종승패")), QString());
        }
        QCOMPARE(QString::fromStdString(rows[0].get("2일차고가")), QString("777"));
        QCOMPARE(QString::fromStdString(rows[2].get("1일차고가")), QString());
        // With a close of 0 there is no base for a return, so the reply is turned down and the
        // call gives false.
        job.close_price = 0;
        QVERIFY(!apply_price_reply(rows, job, Json(500)));
    }

    void pairingOfReplies() {
        RefreshJob job{"005930_AL", "2026-12-18", 400, 1};
        // A reply that names no pick is accepted for the current job; only a name that is present
        // and differs speaks against it.
        QVERIFY(!reply_names_other_pick(Json::parse(R"({"high": 1})"), job));
        QVERIFY(!reply_names_other_pick(Json::parse(R"({"high": 1, "req_id": "2026-12-18", "orig_code": "005930_AL"})"), job));
        // One differing name is enough: req_id is held against the job's date, orig_code against
        // its stored code with the suffix.
        QVERIFY(reply_names_other_pick(Json::parse(R"({"high": 1, "req_id": "2026-12-17"})"), job));
        QVERIFY(reply_names_other_pick(Json::parse(R"({"high": 1, "orig_code": "000660"})"), job));
        // Only a JSON number counts as a high. A text such as "414" and a missing field both read
        // as 0, while a fraction is kept.
        QCOMPARE(reply_high(Json::parse(R"({"high": "414"})")), 0.0);
        QCOMPARE(reply_high(Json::parse(R"({"price": 5})")), 0.0);
        QCOMPARE(reply_high(Json::parse(R"({"high": 414.5})")), 414.5);
    }
};

QTEST_GUILESS_MAIN(TestPriceRefresh)
#include "test_price_refresh.moc"
