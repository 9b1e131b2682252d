// Rates, save days, business days and the win/loss judgement.
#include <QtTest>
#include <cmath>
#include <cstring>

#include "app/numtext.h"

#include "store/scoring.h"
#include "store_fixture.h"

using namespace pelamir;
using namespace storetest;

namespace {

// Blank cells go in first and the given ones over them; the other way round the blanks would wipe
// the given values. Every column in CSV_HEADERS is therefore present, which matters because
// rejudge_rows() treats an absent mark column as a change.
PickRow full_row(std::initializer_list<CsvRow::Cell> set) {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, std::string());
    for (const CsvRow::Cell& c : set) r.set(c.first, c.second);
    return r;
}

// The business-day count as it is defined: step from the save day one day at
// a time up to today, counting each weekday reached.
int stepped_count(const QDate& save, const QDate& today) {
    int n = 0;
    // The step comes before the test, so the save day itself is not counted and today is. Saved
    // Friday 2025-06-13 and seen Monday 2025-06-16, the loop reaches Saturday, Sunday and Monday
    // and returns 1. A save day on or after today never enters the loop and gives 0.
    for (QDate d = save; d < today;) {
        d = d.addDays(1);
        // Qt numbers Monday 1 to Sunday 7, so this keeps Monday to Friday. Public holidays are
        // counted like other weekdays.
        if (d.dayOfWeek() <= 5) ++n;
    }
    return n;
}

}  // namespace

// QtTest runs the private slots in order of declaration, and a slot whose name ends in _data fills
// the table for the slot of the same name without that ending. The table's column names and types
// must match the QFETCH lines there.
class TestScoring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { use_private_data_dir(); }
    // QtTest calls this before each test function and each table row, so the recalc tests start
    // without a store left over from an earlier one.
    void init() { remove_path(paths().CSV_FILE); }

    // The value column is compared only when isNumber is true; the 0.0 in the refused rows is a
    // filler.
    void parse_rate_text_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("plain") << u8("3.5%") << true << 3.5;
        QTest::newRow("plus sign") << u8("+3.52%") << true << 3.52;
        QTest::newRow("minus sign") << u8("-1.2%") << true << -1.2;
        QTest::newRow("blanks around and inside before %") << u8(" 4 % ") << true << 4.0;
        QTest::newRow("% first") << u8("%3") << true << 3.0;
        // The per-cent sign is dropped wherever it stands and the digits around it join up, so
        // this reads as 35. A blank in the same place is refused, as the row with "1 0" shows.
        QTest::newRow("% in the middle") << u8("3%5") << true << 35.0;
        QTest::newRow("exponent") << u8("1e2%") << true << 100.0;
        QTest::newRow("underscore between digits") << u8("1_0%") << true << 10.0;
        // Single underscores between digits are skipped in each part of the number: this is
        // 10.25e01, which is 102.5.
        QTest::newRow("underscores in fraction and exponent") << u8("1_0.2_5e0_1") << true << 102.5;
        QTest::newRow("point without fraction") << u8("5.%") << true << 5.0;
        QTest::newRow("fraction without whole") << u8("-.5") << true << -0.5;
        QTest::newRow("capital exponent with sign") << u8("2.5E-1") << true << 0.25;
        QTest::newRow("no % at all") << u8("2.99") << true << 2.99;
        QTest::newRow("tab and line end around") << u8("\t3.0%\r\n") << true << 3.0;
        // The literal is split because a hex escape takes in every hex digit that follows;
        // unsplit, the 3 of 3.0 would become part of the escape. The same holds for the
        // information separator below.
        QTest::newRow("no-break and ideographic space") << u8("\xC2\xA0" "3.0\xE3\x80\x80") << true << 3.0;
        QTest::newRow("information separator") << u8("\x1F" "3.0") << true << 3.0;
        QTest::newRow("inf") << u8("inf%") << true << inf;
        QTest::newRow("Infinity with sign") << u8("-Infinity") << true << -inf;
        QTest::newRow("too large is infinite") << u8("1e999") << true << inf;
        // The value underflows to zero but keeps its minus sign, which the signbit comparison in
        // parse_rate_text() checks.
        QTest::newRow("too small is zero") << u8("-1e-999") << true << -0.0;
        QTest::newRow("empty") << u8("") << false << 0.0;
        QTest::newRow("only %") << u8("%") << false << 0.0;
        QTest::newRow("lone minus") << u8("-") << false << 0.0;
        QTest::newRow("lone point") << u8(".") << false << 0.0;
        QTest::newRow("thousands separator") << u8("1,000%") << false << 0.0;
        QTest::newRow("hexadecimal") << u8("0x10") << false << 0.0;
        QTest::newRow("blank inside the number") << u8("1 0") << false << 0.0;
        // An underscore needs a digit on both sides. This row and the next two break that rule
        // with a second underscore, the end of the text and a point.
        QTest::newRow("double underscore") << u8("1__0") << false << 0.0;
        QTest::newRow("underscore at the end") << u8("10_") << false << 0.0;
        QTest::newRow("underscore before point") << u8("1_.5") << false << 0.0;
        QTest::newRow("exponent without digits") << u8("1e+") << false << 0.0;
        QTest::newRow("two signs") << u8("+-1") << false << 0.0;
        QTest::newRow("word") << u8("abc") << false << 0.0;
        QTest::newRow("infinite spelled wrong") << u8("infin") << false << 0.0;
        QTest::newRow("full-width digit") << u8("\xEF\xBC\x93") << false << 0.0;
    }
    void parse_rate_text() {
        QFETCH(QByteArray, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        std::optional<double> r = parse_rate(text.toStdString());
        QCOMPARE(r.has_value(), isNumber);
        if (isNumber) {
            QCOMPARE(*r, value);
            // QCOMPARE allows doubles a small tolerance and takes 0.0 and -0.0 as equal, so the
            // sign needs a check of its own.
            QCOMPARE(std::signbit(*r), std::signbit(value));
        }
    }

    // Every number text the store writes reads back as the same number.
    void parse_rate_reads_number_texts_exactly() {
        // The fixed seed gives the same values in each run, so a failing text can be reproduced.
        uint64_t state = 42;
        auto next = [&] {
            // The unsigned product wraps modulo 2^64, which is the generator's modulus. The low
            // bits of such a generator repeat after short periods, so the shift below drops 11 of
            // them and leaves 53, as many as a double holds exactly.
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return state >> 11;
        };
        for (int i = 0; i < 20000; ++i) {
            double x;
            switch (i % 4) {
                // The remainder runs from 0 to 2000000, so x runs from -10000 to 10000 and both
                // signs occur.
                case 0: x = static_cast<double>(next() % 2000001) / 100.0 - 10000.0; break;  // two decimals
                case 1: x = static_cast<double>(next() % 100000000) / 1e6; break;
                case 2: x = static_cast<double>(next()) / static_cast<double>(1ULL << 53) * 1e5; break;  // 17 digits
                default: {
                    // One draw fills the upper 53 bits and another the lower 11, so any bit
                    // pattern can come up: both signs, very large values and subnormal ones.
                    uint64_t bits = next() << 11 | next() % 2048;
                    std::memcpy(&x, &bits, sizeof x);
                    // An exponent field of all ones means infinity or NaN. Those are left to the
                    // other tests, as a NaN's exact bits would not survive being written as text.
                    if (!std::isfinite(x)) continue;
                }
            }
            const std::string text = number_text(x);
            // Negative texts already carry their sign; the others get a plus, so the third form
            // below is like the rates with a sign in the store rows.
            const std::string signed_form = text[0] == '-' ? text : "+" + text;
            for (const std::string& form : {text, text + "%", signed_form + "%"}) {
                std::optional<double> r = parse_rate(form);
                // Comparing the bytes demands the very same double, down to the last bit and the
                // sign of zero, where QCOMPARE would accept a near miss.
                QVERIFY2(r && std::memcmp(&*r, &x, sizeof x) == 0, form.c_str());
            }
        }
    }

    void parse_rate_special() {
        std::optional<double> nan = parse_rate("NaN%");
        // NaN is unequal even to itself, so it has to be tested with isnan and not compared.
        QVERIFY(nan && std::isnan(*nan));
        QCOMPARE(parse_rate(2.5), std::optional<double>(2.5));
        // A row without the column reads as the empty text: no number.
        QVERIFY(!parse_rate(PickRow().get("1일차수익률")));
    }

    void biz_days_data() {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("count");
        // Today is passed to get_biz_days_diff() as an argument, so the expected counts do not
        // depend on the day the test runs.
        const QDate monday(2025, 6, 16);
        QTest::newRow("Friday before a Monday") << u8("2025-06-13") << monday << 1;
        QTest::newRow("Saturday before") << u8("2025-06-14") << monday << 1;
        QTest::newRow("Sunday before") << u8("2025-06-15") << monday << 1;
        QTest::newRow("Thursday before") << u8("2025-06-12") << monday << 2;
        // Monday 9 to Friday 13 June give five days and Monday 16 the sixth.
        QTest::newRow("Friday a week earlier") << u8("2025-06-06") << monday << 6;
        QTest::newRow("today") << u8("2025-06-16") << monday << 0;
        QTest::newRow("tomorrow") << u8("2025-06-17") << monday << 0;
        QTest::newRow("a year later") << u8("2026-06-16") << monday << 0;
        QTest::newRow("no leading zeros") << u8("2025-6-13") << monday << 1;
        // A single blank may stand for the leading zero of the day. June 9 is a Monday, so Tuesday
        // to Friday and the next Monday make 5.
        QTest::newRow("blank in place of the day's zero") << u8("2025-06- 9") << monday << 5;
        // January 1 is a Wednesday here and counts, as does Thursday January 2.
        QTest::newRow("across a year end") << u8("2024-12-31") << QDate(2025, 1, 2) << 2;
        QTest::newRow("leap day") << u8("2024-02-29") << QDate(2024, 3, 1) << 1;
        QTest::newRow("Friday seen on Saturday") << u8("2025-06-13") << QDate(2025, 6, 14) << 0;
        QTest::newRow("Friday seen on Sunday") << u8("2025-06-13") << QDate(2025, 6, 15) << 0;
        QTest::newRow("Thursday seen on Saturday") << u8("2025-06-12") << QDate(2025, 6, 14) << 1;
        // A text that is not exactly a date also gives 0, the same result as a save day of today.
        // Had the date part been accepted here, the count would be 1, as in the first row.
        QTest::newRow("time after the date") << u8("2025-06-13 15:32:00") << monday << 0;
        QTest::newRow("slashes") << u8("2025/06/13") << monday << 0;
        QTest::newRow("empty") << u8("") << monday << 0;
        QTest::newRow("February 30") << u8("2025-02-30") << monday << 0;
        QTest::newRow("February 29 of a common year") << u8("2025-02-29") << monday << 0;
        QTest::newRow("month 13") << u8("2025-13-01") << monday << 0;
        QTest::newRow("month 00") << u8("2025-00-10") << monday << 0;
        QTest::newRow("day 0") << u8("2025-06-0") << monday << 0;
        QTest::newRow("three-digit day") << u8("2025-06-013") << monday << 0;
        QTest::newRow("blank before a two-digit day") << u8("2025-06- 13") << monday << 0;
        QTest::newRow("blank in place of the month's zero") << u8("2025- 6-13") << monday << 0;
        QTest::newRow("blank before the year") << u8(" 2025-06-13") << monday << 0;
        QTest::newRow("five-digit year") << u8("02025-06-13") << monday << 0;
        QTest::newRow("two-digit year") << u8("25-06-13") << monday << 0;
        QTest::newRow("year 0000") << u8("0000-01-03") << monday << 0;
        QTest::newRow("trailing blank") << u8("2025-06-13 ") << monday << 0;
    }
    void biz_days() {
        QFETCH(QByteArray, saved);
        QFETCH(QDate, today);
        QFETCH(int, count);
        QCOMPARE(get_biz_days_diff(saved.toStdString(), today), count);
    }

    // The count agrees with the day-by-day definition for every save day of a
    // long stretch, and over decades.
    void biz_days_match_the_definition() {
        const QDate today(2025, 6, 18);  // a Wednesday
        // The save days run from 400 days before today to three days after it, so the days on
        // which the count must stay at 0 are covered too.
        for (QDate d = today.addDays(-400); d <= today.addDays(3); d = d.addDays(1)) {
            const std::string text = d.toString(Qt::ISODate).toStdString();
            QCOMPARE(get_biz_days_diff(text, today), stepped_count(d, today));
            // The check above always ends on a Wednesday. Here the end moves along with the save
            // day, so both ends fall on every weekday.
            QCOMPARE(get_biz_days_diff(text, d.addDays(9)), stepped_count(d, d.addDays(9)));
        }
        QCOMPARE(get_biz_days_diff("1990-1-1", today), stepped_count(QDate(1990, 1, 1), today));
    }

    void judge_data() {
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<QByteArray>("r1");
        QTest::addColumn<QByteArray>("r2");
        QTest::addColumn<QByteArray>("w1");
        QTest::addColumn<QByteArray>("w2");
        QTest::addColumn<QByteArray>("fin");
        // The underscore is an empty text: no rate in the r1 and r2 columns, no judgement in w1,
        // w2 and fin.
        const QByteArray S = "중소형", L = "대형", W = "승", F = "패", _;
        QTest::newRow("small: day 1 at the threshold") << S << u8("3%") << _ << W << _ << W;
        QTest::newRow("small: day 1 just below") << S << u8("2.99%") << _ << F << _ << F;
        // Day 2 still gets its own mark, but the final mark of a small stock follows day 1 alone.
        QTest::newRow("small: day 2 alone decides nothing") << S << _ << u8("5%") << _ << W << _;
        QTest::newRow("small: day 2 cannot turn a loss") << S << u8("1%") << u8("9%") << F << W << F;
        QTest::newRow("large: day 1 win decides early") << L << u8("3.0%") << _ << W << _ << W;
        // For a large stock a day 1 loss is not final. The final mark stays empty until a day 2
        // rate is known, while a day 1 win settles it at once.
        QTest::newRow("large: day 1 below waits for day 2") << L << u8("2.5%") << _ << F << _ << _;
        QTest::newRow("large: both below") << L << u8("2.5%") << u8("-1%") << F << F << F;
        QTest::newRow("large: only day 2 wins") << L << _ << u8("3%") << _ << W << W;
        QTest::newRow("large: only day 2 loses") << L << _ << u8("+2.0%") << _ << F << F;
        QTest::newRow("large: day 2 rescues") << L << u8("-5%") << u8("3.0%") << F << W << W;
        QTest::newRow("large: day 1 win stays") << L << u8("4%") << u8("-2%") << W << F << W;
        QTest::newRow("large: nothing known") << L << _ << _ << _ << _ << _;
        // The comma makes the second rate unreadable, so neither day is marked; reading it as 0
        // would have given losses.
        QTest::newRow("large: unreadable rates count as missing") << L << u8("n/a") << u8("1,5%") << _ << _ << _;
        QTest::newRow("large: just below on both days") << L << u8("2.9999%") << u8("+2.99%") << F << F << F;
        QTest::newRow("no size class") << _ << u8("10%") << u8("10%") << W << W << _;
        QTest::newRow("mid size class") << u8("중형") << u8("10%") << u8("10%") << W << W << _;
        // The size class must match exactly. With a trailing blank both days are still marked, but
        // the final mark stays empty.
        QTest::newRow("size class with a blank") << u8("대형 ") << u8("10%") << u8("10%") << W << W << _;
    }
    void judge() {
        QFETCH(QByteArray, size);
        QFETCH(QByteArray, r1);
        QFETCH(QByteArray, r2);
        QFETCH(QByteArray, w1);
        QFETCH(QByteArray, w2);
        QFETCH(QByteArray, fin);
        WinLoss r = judge_win_loss(full_row({{"규모", size.toStdString()}, {"1일차수익률", r1.toStdString()},
                                             {"2일차수익률", r2.toStdString()}}));
        QCOMPARE(QByteArray::fromStdString(r.w1), w1);
        QCOMPARE(QByteArray::fromStdString(r.w2), w2);
        QCOMPARE(QByteArray::fromStdString(r.final), fin);
    }

    void judge_row_without_columns() {
        // An absent rate column must act like an empty one: no mark, and no loss.
        WinLoss r = judge_win_loss(PickRow{{"규모", "중소형"}});
        QCOMPARE(r.w1, std::string());
        QCOMPARE(r.final, std::string());
        r = judge_win_loss(PickRow{{"규모", "대형"}, {"2일차수익률", "3%"}});
        QCOMPARE(r.w2, MARK_WIN);
        QCOMPARE(r.final, MARK_WIN);
    }

    void rejudge_marks_missing_columns_as_changed() {
        // This size class and the missing rates leave all three marks empty, so the only thing
        // rejudge_rows() can change is to add the absent columns.
        std::vector<PickRow> rows{PickRow{{"규모", "중형"}}};
        QVERIFY(rejudge_rows(rows));
        QVERIFY(rows[0].has("1일차승패") && rows[0].has("2일차승패") && rows[0].has("최종승패"));
        // A second pass over its own result must report no change; recalc_all_win_loss() could
        // otherwise rewrite the store on each call.
        QVERIFY(!rejudge_rows(rows));
    }

    void recalc_leaves_an_agreeing_store_alone() {
        std::vector<PickRow> rows{
            full_row({{"저장일", "2025-06-12"}, {"규모", "대형"}, {"1일차수익률", "+4.1%"}, {"1일차승패", "승"}, {"최종승패", "승"}}),
            full_row({{"저장일", "2025-06-13"}, {"규모", "중소형"}}),
        };
        QVERIFY(save_csv(rows));
        const QByteArray before = read_bytes(paths().CSV_FILE);
        // Equal bytes alone would not reveal a save that wrote the same content again. A file
        // replaced by a new one would show another inode.
        const ino_t id = inode(paths().CSV_FILE);
        // The result is true as well when there was nothing to save.
        QVERIFY(recalc_all_win_loss());
        QCOMPARE(inode(paths().CSV_FILE), id);
        QCOMPARE(read_bytes(paths().CSV_FILE), before);
    }

    void recalc_rewrites_the_disagreeing_row_only() {
        std::vector<PickRow> rows{
            full_row({{"저장일", "2025-06-11"}, {"종목명", "맞음"}, {"규모", "중소형"}, {"1일차수익률", "1%"}, {"1일차승패", "패"},
                      {"최종승패", "패"}}),
            full_row({{"저장일", "2025-06-12"}, {"종목명", "틀림"}, {"규모", "대형"}, {"1일차수익률", "2%"},
                      {"2일차수익률", "+3.10%"}, {"1일차승패", "패"}, {"2일차승패", "승"}, {"최종승패", "패"}}),
            full_row({{"저장일", "2025-06-13"}, {"종목명", "미정"}, {"규모", "대형"}}),
        };
        QVERIFY(save_csv(rows));
        QVERIFY(recalc_all_win_loss());
        std::vector<PickRow> after = load_csv();
        QCOMPARE(after.size(), size_t(3));
        QCOMPARE(after[0], rows[0]);
        QCOMPARE(after[2], rows[2]);
        // Day 1 at 2% is a loss and day 2 at 3.10% a win, so the stored final loss must turn into
        // a win. The rest of the row, including the rate text with its plus sign and trailing
        // zero, must come back unchanged.
        PickRow fixed = rows[1];
        fixed.set("최종승패", "승");
        QCOMPARE(after[1], fixed);
    }

    void recalc_reports_a_failed_save() {
        // The mark columns are empty although 5% is a win, so each row needs a change and a save
        // is attempted. A hundred rows make the store larger than the limit set below.
        std::vector<PickRow> rows(100, full_row({{"규모", "중소형"}, {"1일차수익률", "5%"}}));
        QVERIFY(save_csv(rows));
        const QByteArray before = read_bytes(paths().CSV_FILE);
        bool ok = true;
        QString out;
        {
            // The inner block lifts the size limit before the output is taken, and the outer one
            // ends the capture before the checks, whose own messages go to standard output.
            StdoutCapture cap;
            {
                FileSizeLimit limit(1024);  // below the store, above the printed line
                ok = recalc_all_win_loss();
            }
            out = cap.take();
        }
        QVERIFY(!ok);
        QVERIFY2(out.startsWith(QString::fromUtf8("CSV 저장 오류: ")), qPrintable(out));
        // A save that fails part way must leave the earlier store whole.
        QCOMPARE(read_bytes(paths().CSV_FILE), before);
    }

    void recalc_lets_a_load_error_through() {
        // The byte FF never occurs in UTF-8, so loading fails after a valid header line.
        write_bytes(paths().CSV_FILE, "저장일\r\n\xFF\r\n");
        // A load failure arrives as an exception, unlike a failed save, which returns false. The
        // unchanged bytes below show that nothing was written over the unreadable store.
        QVERIFY_EXCEPTION_THROWN((void)recalc_all_win_loss(), CsvError);
        QCOMPARE(read_bytes(paths().CSV_FILE), QByteArray("저장일\r\n\xFF\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestScoring)
#include "test_scoring.moc"
