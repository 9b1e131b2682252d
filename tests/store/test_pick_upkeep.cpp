// The start-up cleanup and the saving of the current top stocks.
#include <QtTest>

#include "app/numtext.h"
#include "store/pick_upkeep.h"
#include "store_fixture.h"

using namespace pelamir;
using namespace storetest;

namespace {

// The UTF-8 byte order mark, put in front of the stores that tests write by hand, so the reader
// meets the usual file start and fails only on the damage placed after it.
const QByteArray BOM("\xEF\xBB\xBF");
// Weekday cases are counted from this date: MONDAY.addDays(1) is a Tuesday, and 2025-06-13 is the
// Friday before.
const QDate MONDAY(2025, 6, 16);

// Sets every header to an empty text first and the given cells over that, so a row built here can
// be compared whole with one read back by load_csv.
PickRow full_row(std::initializer_list<CsvRow::Cell> set) {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, std::string());
    for (const CsvRow::Cell& c : set) r.set(c.first, c.second);
    return r;
}

// Entries differ only in code and name. The price is an integer figure, so it is stored as "10000"
// with no decimal part, which saving_twice_adds_nothing relies on.
LiveStock stock(const std::string& code) {
    LiveStock s;
    s.code = code;
    s.name = "종목" + code;
    s.price = FeedNumber::of_integer(10000);
    s.rate = FeedNumber::of_decimal(12.3);
    s.value = FeedNumber::of_decimal(812.5);
    s.m_cap = FeedNumber::of_integer(3500);
    s.t_s = 4;
    s.zone = "매매 영역";
    s.size_class = "중소형";
    return s;
}

// Compares the save day as text with the zero-padded ISO form, so a row saved under "2025-6-16" is
// not listed for 16 June. Row order and repeated codes are kept, which lets callers check both.
std::vector<std::string> codes_of_day(const std::vector<PickRow>& rows, const QDate& day) {
    std::vector<std::string> out;
    for (const PickRow& r : rows)
        if (r.get("저장일") == day.toString(Qt::ISODate).toStdString()) out.push_back(r.get("종목코드"));
    return out;
}

}  // namespace

// The tests share one store file on disk. Each seeds it with save_csv or raw bytes, or leaves it
// absent, calls the cleanup or the save, then judges the result by the returned counts, the
// captured output, the reloaded rows or the exact bytes.
class TestPickUpkeep : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { use_private_data_dir(); }
    // Runs before every test function and every data row, so each starts with no store and none
    // depends on the order of the others.
    void init() { remove_path(paths().CSV_FILE); }

    // ---- start-up cleanup ----

    void wrong_day2_data() {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QByteArray>("high2");
        QTest::addColumn<bool>("cleared");
        // The expected results follow the weekdays passed since the save day. With just one, as
        // from Friday to Monday, a second day cannot have happened yet and its cells are cleared;
        // on Tuesday two have passed and they stay.
        QTest::newRow("Friday pick on Monday") << u8("2025-06-13") << MONDAY << u8("74000") << true;
        QTest::newRow("Friday pick on Tuesday") << u8("2025-06-13") << MONDAY.addDays(1) << u8("74000") << false;
        // Weekend days do not count: from Thursday to Saturday or Sunday only Friday has passed,
        // so the day-2 cells are still too early.
        QTest::newRow("Thursday pick on Saturday") << u8("2025-06-12") << QDate(2025, 6, 14) << u8("74000") << true;
        QTest::newRow("Thursday pick on Sunday") << u8("2025-06-12") << QDate(2025, 6, 15) << u8("74000") << true;
        // The cleanup reads this spelling as a date, whereas the save compares days as text and
        // takes it for another day; see which_codes_count_as_saved.
        QTest::newRow("save day without zeros") << u8("2025-6-13") << MONDAY << u8("74000") << true;
        // The high alone triggers the cleanup. With it empty, the day-2 return and result that the
        // row still holds are left in place.
        QTest::newRow("no day-2 high") << u8("2025-06-13") << MONDAY << u8("") << false;
        QTest::newRow("saved today") << u8("2025-06-16") << MONDAY << u8("74000") << false;
        QTest::newRow("empty save day") << u8("") << MONDAY << u8("74000") << false;
        QTest::newRow("malformed save day") << u8("2025/06/13") << MONDAY << u8("74000") << false;
    }
    void wrong_day2() {
        QFETCH(QByteArray, saved);
        QFETCH(QDate, today);
        QFETCH(QByteArray, high2);
        QFETCH(bool, cleared);
        const PickRow pick = full_row({{"저장일", saved.toStdString()}, {"종목코드", "005930"}, {"규모", "대형"},
                                       {"1일차고가", "72000"}, {"1일차수익률", "+1.5%"}, {"1일차승패", "패"},
                                       {"2일차고가", high2.toStdString()}, {"2일차수익률", "+4.0%"}, {"2일차승패", "승"},
                                       {"최종승패", "승"}});
        // This row has day-2 values too, but its second day is long past, so it must come through
        // unchanged while its neighbour is cleared.
        const PickRow older = full_row({{"저장일", "2025-06-02"}, {"종목코드", "000660"}, {"2일차고가", "1"},
                                        {"2일차수익률", "+9%"}, {"2일차승패", "승"}});
        QVERIFY(save_csv({older, pick}));
        const QByteArray before = read_bytes(paths().CSV_FILE);
        // Equal bytes alone would not reveal a needless save. A file replaced by an identical new
        // one shows up as a changed inode.
        const ino_t id = inode(paths().CSV_FILE);

        StdoutCapture cap;
        cleanup_wrong_data(today);
        const QString out = cap.take();

        if (!cleared) {
            QCOMPARE(out, QString());
            QCOMPARE(inode(paths().CSV_FILE), id);
            QCOMPARE(read_bytes(paths().CSV_FILE), before);
            return;
        }
        QCOMPARE(out, QString::fromUtf8("잘못된 데이터 정리 완료\n"));
        // Just the three day-2 cells are emptied; the day-1 cells and the final result must
        // survive.
        PickRow expected = pick;
        expected.set("2일차고가", "");
        expected.set("2일차수익률", "");
        expected.set("2일차승패", "");
        QCOMPARE(load_csv(), (std::vector<PickRow>{older, expected}));
    }

    void cleanup_without_a_store() {
        StdoutCapture cap;
        cleanup_wrong_data(MONDAY);
        QCOMPARE(cap.take(), QString());
        // Nothing to clean must not lead to an empty store being created.
        QVERIFY(!QFileInfo::exists(paths().CSV_FILE));
    }

    void cleanup_of_an_unreadable_store() {
        // The byte FF can never occur in valid UTF-8, so the read fails although the header and
        // the date are well formed.
        const QByteArray bad = BOM + "저장일,2일차고가\r\n2025-06-13,\xFF\r\n";
        write_bytes(paths().CSV_FILE, bad);
        StdoutCapture cap;
        cleanup_wrong_data(MONDAY);
        const QString out = cap.take();
        QVERIFY2(out.startsWith(QString::fromUtf8("데이터 정리 오류: ")), qPrintable(out));
        QCOMPARE(out.count('\n'), 1);
        // A failed read must end the cleanup before any save, or the user's rows would be
        // overwritten.
        QCOMPARE(read_bytes(paths().CSV_FILE), bad);
    }

    // A cleanup whose save fails reports only the failure, never its success.
    void cleanup_with_a_failed_save() {
        // Every row qualifies for clearing on MONDAY, so a save is attempted, and sixty rows keep
        // the file above the 1024-byte limit even with the day-2 cells emptied.
        std::vector<PickRow> rows(60, full_row({{"저장일", "2025-06-13"}, {"2일차고가", "5"}}));
        QVERIFY(save_csv(rows));
        const QByteArray before = read_bytes(paths().CSV_FILE);
        QString out;
        {
            StdoutCapture cap;
            {
                // The capture opens before the limit and outlives it, so the error line is
                // collected and the later reads run without the limit.
                FileSizeLimit limit(1024);  // below the store, above the printed line
                cleanup_wrong_data(MONDAY);
            }
            out = cap.take();
        }
        QVERIFY2(out.startsWith(QString::fromUtf8("CSV 저장 오류: ")), qPrintable(out));
        QCOMPARE(out.count('\n'), 1);
        QVERIFY(!out.contains(QString::fromUtf8("잘못된 데이터 정리 완료")));
        QCOMPARE(read_bytes(paths().CSV_FILE), before);
    }

    // ---- saving the top stocks ----

    void new_pick_row() {
        LiveStock s;
        s.code = "005930_AL";
        s.name = "삼성전자";
        s.price = FeedNumber::of_integer(71500);
        s.rate = FeedNumber::of_decimal(1.25);
        s.value = FeedNumber::of_decimal(5000.0);
        s.m_cap = FeedNumber::of_integer(4000000);
        s.t_s = 5;
        s.zone = "주력 영역";
        s.size_class = "대형";
        StocksSaved r = save_stocks_to_csv({s}, MONDAY);
        QCOMPARE(r.added, 1);
        QVERIFY(r.written);
        const QByteArray file = read_bytes(paths().CSV_FILE);
        // Integer figures are written bare, while the decimal 5000.0 keeps its ".0". The code
        // keeps its suffix, and the cells for later days start empty.
        QVERIFY(file.endsWith("\r\n2025-06-16,005930_AL,삼성전자,71500,1.25,5000.0,4000000,5,주력 영역,대형,,,,,,,,,\r\n"));
        // One line end for the header and one for the single row.
        QCOMPARE(file.count("\r\n"), 2);
    }

    // The number texts the store writes for the feed's figures.
    void number_texts_data() {
        QTest::addColumn<bool>("integer");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("integer 5") << true << 5.0 << u8("5");
        QTest::newRow("integer -3") << true << -3.0 << u8("-3");
        QTest::newRow("integer 0") << true << 0.0 << u8("0");
        QTest::newRow("decimal 5.0") << false << 5.0 << u8("5.0");
        QTest::newRow("2.5") << false << 2.5 << u8("2.5");
        QTest::newRow("10.0") << false << 10.0 << u8("10.0");
        // The sign of a negative zero is kept in the text.
        QTest::newRow("-0.0") << false << -0.0 << u8("-0.0");
        // Plain notation holds from 0.0001 up to just below 1e16. Outside that range the text
        // takes an exponent of at least two digits, so 0.00001 becomes "1e-05".
        QTest::newRow("0.0001 stays plain") << false << 0.0001 << u8("0.0001");
        QTest::newRow("0.00001") << false << 0.00001 << u8("1e-05");
        QTest::newRow("-1.5e-7") << false << -1.5e-7 << u8("-1.5e-07");
        // Doubles of this size are 2 apart, so this is the last one before 1e16 and tests the
        // switch of notation right at its edge.
        QTest::newRow("just below 1e16") << false << 9999999999999998.0 << u8("9999999999999998.0");
        QTest::newRow("1e16") << false << 1e16 << u8("1e+16");
        QTest::newRow("1.5e16") << false << 1.5e16 << u8("1.5e+16");
        QTest::newRow("123456789.125") << false << 123456789.125 << u8("123456789.125");
        // The sum is not the double nearest to 0.3, so all seventeen digits are needed to read the
        // same value back.
        QTest::newRow("shortest round trip") << false << 0.1 + 0.2 << u8("0.30000000000000004");
        QTest::newRow("three exponent digits") << false << 1e-100 << u8("1e-100");
    }
    void number_texts() {
        QFETCH(bool, integer);
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        LiveStock s = stock("A");
        // The column holds doubles for both kinds, so integer rows are cast back here; the kind of
        // figure, not its value, decides whether 5 becomes "5" or "5.0".
        s.price = integer ? FeedNumber::of_integer(static_cast<int64_t>(value)) : FeedNumber::of_decimal(value);
        QCOMPARE(QByteArray::fromStdString(pick_row_from_live(s, MONDAY).get("종가")), text);
        if (!integer) QCOMPARE(QByteArray::fromStdString(number_text(value)), text);
    }

    void saving_twice_adds_nothing() {
        const std::vector<LiveStock> list{stock("A"), stock("B")};
        StocksSaved first = save_stocks_to_csv(list, MONDAY);
        QCOMPARE(first.added, 2);
        QVERIFY(first.written);
        const std::vector<PickRow> after_first = load_csv();
        StocksSaved second = save_stocks_to_csv(list, MONDAY);
        QCOMPARE(second.added, 0);
        // Finding nothing new still counts as written, so a zero in added is no sign of failure.
        QVERIFY(second.written);
        QCOMPARE(load_csv(), after_first);
        // A later list of the same day adds only its new codes; the rows of
        // the first save are not updated.
        LiveStock changed = stock("A");
        changed.price = FeedNumber::of_integer(99999);
        StocksSaved third = save_stocks_to_csv({changed, stock("C")}, MONDAY);
        QCOMPARE(third.added, 1);
        std::vector<PickRow> rows = load_csv();
        QCOMPARE(codes_of_day(rows, MONDAY), (std::vector<std::string>{"A", "B", "C"}));
        QCOMPARE(rows[0].get("종가"), std::string("10000"));
    }

    void which_codes_count_as_saved() {
        QVERIFY(save_csv({full_row({{"저장일", "2025-06-16"}, {"종목코드", "A"}}),
                          full_row({{"저장일", "2025-06-13"}, {"종목코드", "B"}}),
                          full_row({{"저장일", "2025-6-16"}, {"종목코드", "D"}})}));
        // Only the first entry is skipped, because A is already stored under today's exact text.
        // The other five are added to the three existing rows, which gives eight.
        StocksSaved r = save_stocks_to_csv({stock("A"), stock("A_AL"), stock("B"), stock("B"), stock("a"), stock("D")}, MONDAY);
        // A is saved today; A_AL and a are other codes; B of an earlier day does
        // not block it, and both entries of B count; a save day in another
        // spelling is another day.
        QCOMPARE(r.added, 5);
        std::vector<PickRow> rows = load_csv();
        QCOMPARE(rows.size(), size_t(8));
        // The stored B and D rows are absent here because their save day texts differ; the B pair
        // and the D listed are the new ones.
        QCOMPARE(codes_of_day(rows, MONDAY), (std::vector<std::string>{"A", "A_AL", "B", "B", "a", "D"}));
    }

    void a_new_day_saves_again() {
        QCOMPARE(save_stocks_to_csv({stock("A")}, MONDAY).added, 1);
        QCOMPARE(save_stocks_to_csv({stock("A")}, MONDAY.addDays(1)).added, 1);
        QCOMPARE(load_csv().size(), size_t(2));
    }

    void saving_an_empty_list() {
        StocksSaved r = save_stocks_to_csv({}, MONDAY);
        QCOMPARE(r.added, 0);
        QVERIFY(r.written);
        // Even an empty list creates the store, holding just the header line.
        QCOMPARE(read_bytes(paths().CSV_FILE).count("\r\n"), 1);
        QVERIFY(save_csv({full_row({{"저장일", "2025-06-13"}, {"종목코드", "B"}})}));
        const QByteArray before = read_bytes(paths().CSV_FILE);
        QCOMPARE(save_stocks_to_csv({}, MONDAY).added, 0);
        QCOMPARE(read_bytes(paths().CSV_FILE), before);
    }

    void saving_over_an_unreadable_store() {
        // The quote opened before the date is never closed, so the file cannot be parsed as CSV.
        const QByteArray bad = BOM + "저장일,종목코드\r\n\"2025-06-16,A\r\n";
        write_bytes(paths().CSV_FILE, bad);
        // Unlike the cleanup, which prints a read error and returns, the save lets CsvError reach
        // its caller.
        QVERIFY_EXCEPTION_THROWN((void)save_stocks_to_csv({stock("A")}, MONDAY), CsvError);
        QCOMPARE(read_bytes(paths().CSV_FILE), bad);
    }

    void saving_with_a_failed_write() {
        // Forty rows already exceed the 1024-byte limit, so rewriting them with two more must
        // fail.
        QVERIFY(save_csv(std::vector<PickRow>(40, full_row({{"저장일", "2025-06-13"}}))));
        const QByteArray before = read_bytes(paths().CSV_FILE);
        StocksSaved r;
        QString out;
        {
            StdoutCapture cap;
            {
                FileSizeLimit limit(1024);  // below the store, above the printed line
                r = save_stocks_to_csv({stock("A"), stock("B")}, MONDAY);
            }
            out = cap.take();
        }
        QVERIFY(!r.written);
        // The count tells how many rows were new, not how many reached the disk; a caller has to
        // check written as well.
        QCOMPARE(r.added, 2);
        QVERIFY2(out.startsWith(QString::fromUtf8("CSV 저장 오류: ")), qPrintable(out));
        QCOMPARE(read_bytes(paths().CSV_FILE), before);
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPickUpkeep)
#include "test_pick_upkeep.moc"
