// The file form of both record stores: reading, writing and failing.
#include <QtTest>

#include <QProcess>
#include <sys/mount.h>

#include "app/ceilings.h"
#include "app/debuglog.h"
#include "store/ds_store.h"
#include "store/pick_store.h"
#include "store/scoring.h"
#include "store_fixture.h"
#include "tests/feed/feed_log.h"

using namespace pelamir;
using namespace storetest;

namespace {

const QByteArray BOM("\xEF\xBB\xBF");
// The 19 pick columns in file order, written out instead of joined from CSV_HEADERS, so that a
// change to the store's names or order shows up as a failed byte comparison. A change made on
// purpose has to be repeated here and in the 19s passed to line().
const QByteArray PICK_HEADER(
    "저장일,종목코드,종목명,종가,등락률,거래대금억,시가총액억,총점,영역,규모,1차엣지,2차엣지,"
    "1일차고가,2일차고가,1일차수익률,2일차수익률,1일차승패,2일차승패,최종승패");
const QByteArray DS_HEADER("날짜,시간대,조회시각,종목코드,종목명,현재가,등락률,거래대금억,시가총액억,등락점수,거래점수,총점,영역,규모");

// Store names come from the test tables as "pick" or "ds"; the helpers below send anything that
// isn't "pick" to the ds store.
bool is_pick(const QString& store) { return store == "pick"; }
QString store_file(const QString& store) { return is_pick(store) ? paths().CSV_FILE : paths().DS_CSV_FILE; }
QByteArray header(const QString& store) { return is_pick(store) ? PICK_HEADER : DS_HEADER; }
const char* error_prefix(const QString& store) { return is_pick(store) ? "CSV 저장 오류: " : "당일강세 CSV 저장 오류: "; }
std::vector<CsvRow> load(const QString& store) { return is_pick(store) ? load_csv() : load_ds_csv(); }
bool save(const QString& store, const std::vector<CsvRow>& rows) { return is_pick(store) ? save_csv(rows) : save_ds_csv(rows); }
bool save_to(const QString& store, const std::vector<CsvRow>& rows, const QString& path) {
    return is_pick(store) ? save_csv(rows, path) : save_ds_csv(rows, path);
}

// One file line of `n` cells: the given ones, then empty cells, then CR LF.
QByteArray line(QList<QByteArray> cells, int n) {
    while (cells.size() < n) cells << QByteArray();
    // Nothing is quoted here: a caller passes a cell as it stands in the file, such as "A,B" with
    // its quotes. `n` is a minimum, and cells beyond it stay.
    return cells.join(',') + "\r\n";
}

// A store row with every column, the given ones set.
CsvRow row_of(const std::vector<std::string>& columns, std::initializer_list<CsvRow::Cell> set) {
    CsvRow r;
    // Each column exists before the given ones are filled, as in a loaded row, where a missing
    // cell is an empty value. That is what lets the result be compared with a loaded row.
    for (const std::string& c : columns) r.set(c, std::string());
    for (const CsvRow::Cell& c : set) r.set(c.first, c.second);
    return r;
}

std::string s(const QByteArray& b) { return b.toStdString(); }

}  // namespace

// Tests of reading and writing run against real files in one private data folder, set up once.
// Each test, and each row of its table, begins without either store file, so a test that needs
// content writes it first. A load is judged by its rows or by the exception it throws, a save by
// its return value, the bytes on disk and, when it fails, the line it prints.
class TestCsvStore : public QObject {
    Q_OBJECT

    QTemporaryDir* dir_ = nullptr;

    // Adds one table row per store, so that a test with a "store" column runs the same checks on
    // both.
    static void add_store_rows(const char* name) {
        QTest::newRow(qPrintable(QString("pick: ") + name)) << QString("pick");
        QTest::newRow(qPrintable(QString("ds: ") + name)) << QString("ds");
    }

private slots:
    // This has to run before init(), which asks paths() for the store files. The folder belongs to
    // a static object in the fixture; dir_ only points to it.
    void initTestCase() { dir_ = &use_private_data_dir(); }
    void init() {
        // remove_path() is used because some tests leave a folder where the store file belongs,
        // and QFile::remove() wouldn't delete that.
        remove_path(paths().CSV_FILE);
        remove_path(paths().DS_CSV_FILE);
    }

    void missing_file_data() {
        QTest::addColumn<QString>("store");
        add_store_rows("no file");
    }
    void missing_file() {
        QFETCH(QString, store);
        QVERIFY(load(store).empty());
        QVERIFY(!QFileInfo::exists(store_file(store)));
        QVERIFY(save(store, {}));
        QCOMPARE(read_bytes(store_file(store)), BOM + header(store) + "\r\n");
    }

    // A stock name of every kind, written and read back.
    void cell_round_trip_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("readBack");
        QTest::newRow("plain") << u8("삼성전자") << u8("삼성전자") << u8("삼성전자");
        QTest::newRow("empty") << u8("") << u8("") << u8("");
        QTest::newRow("spaces belong to the cell") << u8("  a b  ") << u8("  a b  ") << u8("  a b  ");
        QTest::newRow("comma") << u8("A,B") << u8("\"A,B\"") << u8("A,B");
        // Quotes inside a cell are doubled and the cell is wrapped in quotes: say "hi" becomes
        // "say ""hi""".
        QTest::newRow("quotes") << u8("say \"hi\"") << u8("\"say \"\"hi\"\"\"") << u8("say \"hi\"");
        QTest::newRow("lone quote") << u8("\"") << u8("\"\"\"\"") << u8("\"");
        QTest::newRow("LF") << u8("a\nb") << u8("\"a\nb\"") << u8("a\nb");
        // The break is written unchanged inside the quotes, but reading turns CR LF or a lone CR
        // into LF. Such a value therefore changes on its first round trip and stays the same after
        // it.
        QTest::newRow("CR LF reads as LF") << u8("a\r\nb") << u8("\"a\r\nb\"") << u8("a\nb");
        QTest::newRow("lone CR reads as LF") << u8("a\rb") << u8("\"a\rb\"") << u8("a\nb");
        QTest::newRow("line breaks at the ends") << u8("\nx\r") << u8("\"\nx\r\"") << u8("\nx\n");
        QTest::newRow("everything") << u8("\"1,\n2\"") << u8("\"\"\"1,\n2\"\"\"") << u8("\"1,\n2\"");
        // The length is given because a QByteArray made from the bare literal would stop at the
        // zero byte.
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("a\0b", 3) << QByteArray("a\0b", 3);
    }
    void cell_round_trip() {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, readBack);
        PickRow row = row_of(CSV_HEADERS, {{"저장일", "2025-06-13"}, {"종목코드", "005930"}, {"종목명", s(value)}});
        QVERIFY(save_csv({row}));
        QCOMPARE(read_bytes(paths().CSV_FILE),
                 BOM + PICK_HEADER + "\r\n" + line({"2025-06-13", "005930", written}, 19));
        std::vector<PickRow> rows = load_csv();
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(QByteArray::fromStdString(rows[0].get("종목명")), readBack);
        QCOMPARE(rows[0].get("종목코드"), std::string("005930"));
        QCOMPARE(rows[0].size(), size_t(19));
        // What was read back is written back unchanged.
        QVERIFY(save_csv(rows));
        QCOMPARE(load_csv(), rows);
    }

    // The same document with every kind of line end.
    void line_ends_data() {
        QTest::addColumn<QByteArray>("file");
        const QByteArray h = "저장일,종목코드,종목명";
        QTest::newRow("CR LF") << BOM + h + "\r\n2025-06-13,A,\"x\r\ny\"\r\n2025-06-13,B,z\r\n";
        QTest::newRow("LF") << BOM + h + "\n2025-06-13,A,\"x\ny\"\n2025-06-13,B,z\n";
        QTest::newRow("CR") << BOM + h + "\r2025-06-13,A,\"x\ry\"\r2025-06-13,B,z\r";
        QTest::newRow("mixed") << BOM + h + "\r\n2025-06-13,A,\"x\ry\"\n2025-06-13,B,z\r";
        QTest::newRow("no byte-order mark") << h + "\r\n2025-06-13,A,\"x\ny\"\r\n2025-06-13,B,z\r\n";
        QTest::newRow("no last line end") << BOM + h + "\n2025-06-13,A,\"x\r\ny\"\n2025-06-13,B,z";
        // The text after the first record is LF, CR, CR LF: the LF ends the record, and the CR and
        // the CR LF are two blank lines, which give no rows.
        QTest::newRow("blank lines between") << BOM + h + "\r\n\r\n2025-06-13,A,\"x\ny\"\n\r\r\n2025-06-13,B,z\n\n";
    }
    void line_ends() {
        QFETCH(QByteArray, file);
        write_bytes(paths().CSV_FILE, file);
        std::vector<PickRow> rows = load_csv();
        QCOMPARE(rows.size(), size_t(2));
        // The file has three columns, yet the row has the full set, with the absent ones empty;
        // the break inside quotes is LF for each kind of line end.
        QCOMPARE(rows[0], row_of(CSV_HEADERS, {{"저장일", "2025-06-13"}, {"종목코드", "A"}, {"종목명", "x\ny"}}));
        QCOMPARE(rows[1], row_of(CSV_HEADERS, {{"저장일", "2025-06-13"}, {"종목코드", "B"}, {"종목명", "z"}}));
    }

    void no_rows_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("byte-order mark only") << BOM;
        QTest::newRow("header only") << BOM + PICK_HEADER + "\r\n";
        QTest::newRow("header without line end") << PICK_HEADER;
        QTest::newRow("header and blank lines") << BOM + PICK_HEADER + "\r\n\r\n\n\r";
    }
    void no_rows() {
        QFETCH(QByteArray, file);
        write_bytes(paths().CSV_FILE, file);
        QVERIFY(load_csv().empty());
    }

    // Files from an older or different column set are read by name and written
    // back in the store's own order; columns the store does not know are kept
    // in memory only.
    void foreign_columns_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("extra");  // a column that only the file has, or empty
        QTest::addColumn<QByteArray>("saved");
        // The file lacks the two edge columns. They come back as two empty cells between 대형 and
        // 72000, so later values move to their right places in the 19 columns.
        QTest::newRow("pick: older columns without the edges")
            << QString("pick")
            << BOM + "저장일,종목코드,종목명,종가,등락률,거래대금억,시가총액억,총점,영역,규모,1일차고가,2일차고가,"
                     "1일차수익률,2일차수익률,1일차승패,2일차승패,최종승패\r\n"
                     "2025-06-13,005930,삼성전자,71500,1.2,5000,4000000,4,주력 영역,대형,72000,,+0.7%,,패,,\r\n"
            << QString()
            << BOM + PICK_HEADER + "\r\n" +
                   line({"2025-06-13", "005930", "삼성전자", "71500", "1.2", "5000", "4000000", "4", "주력 영역", "대형", "",
                         "", "72000", "", "+0.7%", "", "패"},
                        19);
        // Cells are matched by column name, so the first cell 승 ends up last. The 메모 column is
        // readable after the load but isn't written, and A,B gets its quotes again.
        QTest::newRow("pick: shuffled columns and an extra one")
            << QString("pick")
            << u8("최종승패,메모,종목명,저장일,종목코드,규모,1일차수익률\n승,note,\"A,B\",2025-06-13,X1,중소형,+3.5%\n")
            << QString("메모")
            << BOM + PICK_HEADER + "\r\n" +
                   line({"2025-06-13", "X1", "\"A,B\"", "", "", "", "", "", "", "중소형", "", "", "", "", "+3.5%", "", "",
                         "", "승"},
                        19);
        QTest::newRow("ds: a missing column, shuffled, an extra one")
            << QString("ds") << u8("규모,종목코드,날짜,비고,시간대\r\n대형,000660,2025-06-13,x,오전장 탑픽\r\n") << QString("비고")
            << BOM + DS_HEADER + "\r\n" + line({"2025-06-13", "오전장 탑픽", "", "000660", "", "", "", "", "", "", "", "", "", "대형"}, 14);
    }
    void foreign_columns() {
        QFETCH(QString, store);
        QFETCH(QByteArray, file);
        QFETCH(QString, extra);
        QFETCH(QByteArray, saved);
        write_bytes(store_file(store), file);
        std::vector<CsvRow> rows = load(store);
        QCOMPARE(rows.size(), size_t(1));
        const auto& columns = is_pick(store) ? CSV_HEADERS : DS_CSV_HEADERS;
        for (const std::string& c : columns) QVERIFY2(rows[0].has(c), c.c_str());
        // Known columns missing from the file count too, and an unknown one adds to them: 19 + 1 =
        // 20 for the shuffled pick file.
        QCOMPARE(rows[0].size(), columns.size() + (extra.isEmpty() ? 0 : 1));
        if (!extra.isEmpty()) QCOMPARE(rows[0].get(extra.toStdString()), std::string(is_pick(store) ? "note" : "x"));
        QVERIFY(save(store, rows));
        QCOMPARE(read_bytes(store_file(store)), saved);
    }

    // Blank, short, long and all-empty lines, duplicates and rows without a
    // save day: nothing is filtered.
    void uneven_lines() {
        // Eight lines follow the header and seven become rows, as only the blank line is skipped.
        // A line of 18 commas holds 19 empty cells and is a row, and so is a line with just a pair
        // of quotes.
        const QByteArray file = BOM + PICK_HEADER + "\r\n" +
                                "2025-06-13,A,first\r\n"
                                "\r\n" +
                                QByteArray(18, ',') + "\r\n" +
                                "2025-06-13,B\r\n" +
                                line({"2025-06-13", "C", "long", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                      "", "승", "surplus", "more"},
                                     21) +
                                "\"\"\r\n"
                                "2025-06-13,A,first\r\n"
                                ",D,no day\r\n";
        write_bytes(paths().CSV_FILE, file);
        std::vector<PickRow> rows = load_csv();
        QCOMPARE(rows.size(), size_t(7));
        // Short lines are filled up to 19 columns, and the cells surplus and more, the 20th and
        // 21st, are dropped.
        for (const PickRow& r : rows) QCOMPARE(r.size(), size_t(19));
        QCOMPARE(rows[0].get("종목명"), std::string("first"));
        QCOMPARE(rows[1], row_of(CSV_HEADERS, {}));
        QCOMPARE(rows[2], row_of(CSV_HEADERS, {{"저장일", "2025-06-13"}, {"종목코드", "B"}}));
        QCOMPARE(rows[3], row_of(CSV_HEADERS, {{"저장일", "2025-06-13"}, {"종목코드", "C"}, {"종목명", "long"}, {"최종승패", "승"}}));
        QCOMPARE(rows[4], row_of(CSV_HEADERS, {}));
        QCOMPARE(rows[5], rows[0]);
        QCOMPARE(rows[6].get("저장일"), std::string());
        QCOMPARE(rows[6].get("종목명"), std::string("no day"));

        QVERIFY(save_csv(rows));
        const QByteArray empty = line({}, 19);
        // Saving evens the lines out: the pair of quotes comes back as 18 commas, the short line
        // gets its missing commas, and the blank line is gone.
        QCOMPARE(read_bytes(paths().CSV_FILE),
                 BOM + PICK_HEADER + "\r\n" + line({"2025-06-13", "A", "first"}, 19) + empty + line({"2025-06-13", "B"}, 19) +
                     line({"2025-06-13", "C", "long", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "승"}, 19) +
                     empty + line({"2025-06-13", "A", "first"}, 19) + line({"", "D", "no day"}, 19));
        // A file the store wrote reads and writes back byte for byte.
        const QByteArray once = read_bytes(paths().CSV_FILE);
        QVERIFY(save_csv(load_csv()));
        QCOMPARE(read_bytes(paths().CSV_FILE), once);
    }

    // Rows made in code: only the store's columns, in its order, a missing one empty.
    void writes_store_columns_only() {
        // The row has four cells, out of file order, one of them in a column the store doesn't
        // know. 저장일 is written first although it was given last, and 메모 is left out.
        PickRow pick{{"최종승패", "승"}, {"메모", "x"}, {"종목코드", "005930"}, {"저장일", "2025-06-13"}};
        QVERIFY(save_csv({pick}));
        QCOMPARE(read_bytes(paths().CSV_FILE), BOM + PICK_HEADER + "\r\n" +
                                                   line({"2025-06-13", "005930", "", "", "", "", "", "", "", "", "", "", "",
                                                         "", "", "", "", "", "승"},
                                                        19));
        DsRow ds{{"규모", "중형"}, {"날짜", "2025-06-13"}, {"기타", "y"}};
        QVERIFY(save_ds_csv({ds}));
        QCOMPARE(read_bytes(paths().DS_CSV_FILE),
                 BOM + DS_HEADER + "\r\n" + line({"2025-06-13", "", "", "", "", "", "", "", "", "", "", "", "", "중형"}, 14));
    }

    // A file that is not UTF-8 or not CSV fails as a whole and is left alone.
    void unreadable_files_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QByteArray>("file");
        // The pick cases other than the Latin-1 header put the fault after this valid row, so the
        // test shows that a bad tail fails the load instead of giving the rows before it.
        const QByteArray good = BOM + PICK_HEADER + "\r\n" + line({"2025-06-13", "A", "삼성"}, 19);
        QTest::newRow("pick: stray byte in a later row")
            << QString("pick") << good + line({"2025-06-13", "B", "\xFF"}, 19);
        QTest::newRow("pick: cut multi-byte character at the end") << QString("pick") << good + "2025-06-13,C,\xEC\x82";
        // C0 AF is a two-byte form of the slash, which UTF-8 allows only as the single byte 2F.
        QTest::newRow("pick: overlong encoding") << QString("pick") << good + line({"\xC0\xAF"}, 19);
        // ED A0 80 would decode to U+D800, a surrogate, which has no place in UTF-8.
        QTest::newRow("pick: encoded surrogate") << QString("pick") << good + line({"\xED\xA0\x80"}, 19);
        QTest::newRow("pick: Latin-1 header") << QString("pick") << u8("col\xE9\r\n1\r\n");
        // EC 9D BC is one character, split here by the closing quote. Dropping the quote first
        // would join the three bytes again and hide the fault, so the raw text is what has to be
        // valid.
        QTest::newRow("pick: closing quote inside a character") << QString("pick") << good + "2025-06-13,E,\"\xEC\x9D\"\xBC\r\n";
        // The open quote takes in the comma and the line breaks up to the end of the file, so this
        // last record never becomes complete.
        QTest::newRow("pick: quoted cell never closed") << QString("pick") << good + "2025-06-13,D,\"open,\r\nrest\r\n";
        QTest::newRow("ds: stray byte") << QString("ds") << BOM + DS_HEADER + "\r\n" + line({"\x80"}, 14);
        QTest::newRow("ds: quoted cell never closed") << QString("ds") << BOM + DS_HEADER + "\r\n\"";
    }
    void unreadable_files() {
        QFETCH(QString, store);
        QFETCH(QByteArray, file);
        write_bytes(store_file(store), file);
        // Equal bytes alone wouldn't show a rewrite. A file replaced by a new one with the same
        // content would have another inode.
        const ino_t before = inode(store_file(store));
        QVERIFY_EXCEPTION_THROWN(load(store), CsvError);
        QCOMPARE(read_bytes(store_file(store)), file);
        QCOMPARE(inode(store_file(store)), before);
    }

    void folder_in_place_of_the_store() {
        QVERIFY(QDir().mkpath(paths().CSV_FILE));
        // Something that exists but can't be read is an error, unlike a missing file, which loads
        // as no rows.
        QVERIFY_EXCEPTION_THROWN(load_csv(), CsvError);
    }

    // A real full disk and a read-only one (a small memory file system, so
    // only where this process may mount one): the reason is the system's own.
    void full_and_read_only_disk() {
        if (::geteuid() != 0) QSKIP("mounting a small file system needs root");
        const QString mnt = dir_->filePath("small-disk");
        QVERIFY(QDir().mkpath(mnt));
        if (::mount("tmpfs", mnt.toUtf8().constData(), "tmpfs", 0, "size=64k") != 0) QSKIP("cannot mount here");
        // The destructor unmounts on each way out, including a failed QVERIFY, which returns
        // early. MNT_DETACH takes the mount away even while a file on it is open.
        struct Unmount {
            QByteArray at;
            ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
        } unmount{mnt.toUtf8()};
        const QString target = mnt + "/profit_tracker.csv";
        std::vector<CsvRow> old_rows(10, row_of(CSV_HEADERS, {{"종목명", "이전"}}));
        QVERIFY(save_csv(old_rows, target));
        const QByteArray before = read_bytes(target);
        {  // the rest of the disk taken
            QFile filler(mnt + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // flush() pushes the block out of QFile's buffer, so a full disk is noticed here; the
            // loop stops at the first block that doesn't fit.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        std::vector<CsvRow> new_rows(400, row_of(CSV_HEADERS, {{"종목명", "새 행"}}));
        auto attempt = [&] {
            StdoutCapture cap;
            const bool ok = save_csv(new_rows, target);
            const QString out = cap.take();
            return std::make_pair(ok, out);
        };
        auto [ok, out] = attempt();
        QVERIFY(!ok);
        QVERIFY2(out.contains("No space left on device"), qPrintable(out));
        QCOMPARE(read_bytes(target), before);
        QCOMPARE(QDir(mnt).entryList(QDir::Files).size(), 2);  // no temporary file left behind
        // With the filler gone there is space again, so a lack of it can't be why the second
        // attempt fails.
        QFile::remove(mnt + "/filler");
        QVERIFY(::mount("tmpfs", mnt.toUtf8().constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0);
        std::tie(ok, out) = attempt();
        QVERIFY(!ok);
        QVERIFY2(out.contains("Read-only file system"), qPrintable(out));
        QCOMPARE(read_bytes(target), before);
    }

    // A save that cannot finish prints one line, reports false and leaves the
    // old content (or the lack of it) as it was.
    // The line names the system's reason, and the debug log has it too.
    void failed_save_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const std::pair<const char*, const char*> kinds[] = {{"parent is a file", "Not a directory"},
                                                             {"folder in its place", "Is a directory"},
                                                             {"write fails half-way", "File too large"},
                                                             {"value not UTF-8", "not valid UTF-8"}};
        for (const auto& [kind, reason] : kinds) {
            QTest::newRow(qPrintable(QString("pick: ") + kind)) << QString("pick") << QString(kind) << QString(reason);
            QTest::newRow(qPrintable(QString("ds: ") + kind)) << QString("ds") << QString(kind) << QString(reason);
        }
    }
    void failed_save() {
        QFETCH(QString, store);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const auto& columns = is_pick(store) ? CSV_HEADERS : DS_CSV_HEADERS;
        std::vector<CsvRow> old_rows;
        for (int i = 0; i < 20; ++i) old_rows.push_back(row_of(columns, {{"종목코드", std::to_string(i)}, {"종목명", "이전"}}));
        std::vector<CsvRow> new_rows = old_rows;
        // The new content is the 20 old rows plus 400 more, so a wrongly replaced file differs
        // from the old one, and its text runs well past the 1024-byte limit used below.
        for (int i = 0; i < 400; ++i) new_rows.push_back(row_of(columns, {{"종목코드", "N" + std::to_string(i)}}));

        QString target = store_file(store);
        if (kind == "parent is a file") {
            write_bytes(dir_->filePath("plain"), "not a folder");
            target = dir_->filePath("plain/" + QFileInfo(target).fileName());
        } else if (kind == "folder in its place") {
            // The inner folder makes the blocked place non-empty and lets the end of the test see
            // that it survived.
            QVERIFY(QDir().mkpath(target + "/inside"));
        } else {
            QVERIFY(save(store, old_rows));
            // Just the last of 420 rows is bad, so the save can't get by with checking the first
            // ones.
            if (kind == "value not UTF-8") new_rows.back().set("종목명", "\xFF");
        }
        const QByteArray before = read_bytes(target);

        bool ok = true;
        QString out;
        {
            StdoutCapture cap;
            if (kind == "write fails half-way") {
                // The limit ends with this block, so that it covers the save and its error line
                // but not the rest of the test.
                FileSizeLimit limit(1024);
                ok = save_to(store, new_rows, target);
            } else {
                ok = save_to(store, new_rows, target);
            }
            out = cap.take();
        }
        QVERIFY(!ok);
        QVERIFY2(out.startsWith(QString::fromUtf8(error_prefix(store))), qPrintable(out));
        // One character more than the prefix is the line end alone, so the line must be longer
        // than that to hold a reason.
        QVERIFY2(out.length() > QString::fromUtf8(error_prefix(store)).length() + 1, qPrintable(out));
        QCOMPARE(out.count('\n'), 1);
        QVERIFY(out.endsWith('\n'));
        QVERIFY2(out.contains(reason), qPrintable(out));
        QVERIFY(!out.contains("Unknown error"));
        if (kind != "write fails half-way") {  // the limit stopped the log as well
            QFile log(QString::fromStdString(_get_debug_log_path()));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY2(QString::fromUtf8(log.readAll()).contains("[ERROR] " + out.trimmed()), qPrintable(out));
        }

        if (kind == "parent is a file") {
            QCOMPARE(read_bytes(dir_->filePath("plain")), QByteArray("not a folder"));
        } else if (kind == "folder in its place") {
            QVERIFY(QFileInfo(target + "/inside").isDir());
        } else {
            QCOMPARE(read_bytes(target), before);
            QCOMPARE(load(store), old_rows);
            // The store must be the one file in its folder, so a temporary file left by the failed
            // save would be noticed.
            QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});
        }
        remove_path(dir_->filePath("plain"));
    }

    // The row ceiling of a document: rows up to it read, the first one beyond
    // it fails the whole read; blank lines are no rows.
    void row_ceiling_data() {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<int>("ceiling");
        QTest::addColumn<int>("read");  // -1: fails
        QTest::newRow("at the ceiling") << QByteArray("a\r\nb\r\nc\r\n") << 3 << 3;
        QTest::newRow("blank lines do not count") << QByteArray("a\r\n\r\nb\r\n\r\nc\r\n\r\n") << 3 << 3;
        QTest::newRow("one beyond") << QByteArray("a\r\nb\r\nc\r\nd") << 3 << -1;
        // The comma makes two empty cells, so the line counts as the second row and passes the
        // ceiling of 1.
        QTest::newRow("a line of commas is a row") << QByteArray("a\r\n,\r\n") << 1 << -1;
        QTest::newRow("no rows under a ceiling of none") << QByteArray("\r\n") << 0 << 0;
        QTest::newRow("one row over a ceiling of none") << QByteArray("a") << 0 << -1;
        // Two records with four line breaks, two of them inside cells. The doubled quote after d
        // doesn't close the cell, so the break after it still belongs to the cell.
        QTest::newRow("line breaks inside quotes") << QByteArray("\"a\r\nb\",c\r\n\"d\"\"\r\n\"\r\n") << 2 << 2;
        QTest::newRow("line breaks inside quotes, one beyond") << QByteArray("\"a\r\nb\",c\r\n\"d\"\"\r\n\"\r\n") << 1 << -1;
        // A quote that doesn't start the cell is plain text; taken as an opening quote, it would
        // swallow the line end and merge both rows.
        QTest::newRow("quotes inside plain cells") << QByteArray("a\"b\r\nc\"d\r\n") << 2 << 2;
        // After the closing quote, b" is plain text and opens nothing, so the next line end still
        // ends the row.
        QTest::newRow("text after a closing quote") << QByteArray("\"a\"b\"\r\nc\r") << 2 << 2;
        QTest::newRow("lone CR line ends") << QByteArray("a\rb\r\rc") << 3 << 3;
    }
    void row_ceiling() {
        QFETCH(QByteArray, rows);
        QFETCH(int, ceiling);
        QFETCH(int, read);
        const QByteArray doc = "c\r\n" + rows;
        const std::string_view text(doc.constData(), static_cast<size_t>(doc.size()));
        if (read < 0) {
            QVERIFY_EXCEPTION_THROWN(parse_csv(text, {"c"}, static_cast<size_t>(ceiling)), CsvTooLong);
        } else {
            QCOMPARE(parse_csv(text, {"c"}, static_cast<size_t>(ceiling)).size(), size_t(read));
        }
    }

    // A store with one row more than its ceiling is not read at all, with one
    // WARN line; no writer's cycle can then replace it, and no save writes
    // more rows than the ceiling. The smallest such file: one column, one
    // letter a row.
    void store_over_its_ceiling_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("row_bytes");  // with its line end
        QTest::newRow("pick store") << QString("pick") << 3;
        QTest::newRow("strong-stock store") << QString("ds") << 3;
        // A file long enough to be counted as it is read.
        QTest::newRow("pick store, 70 bytes a row") << QString("pick") << 70;
    }
    void store_over_its_ceiling() {
        QFETCH(QString, store);
        QFETCH(int, row_bytes);
        const size_t ceiling = is_pick(store) ? kMaxPickRows : kMaxStrongRows;
        QByteArray file = BOM + (is_pick(store) ? "저장일" : "날짜") + QByteArray("\r\n");
        const QByteArray row = QByteArray(row_bytes - 2, 'd') + "\r\n";
        file.reserve(file.size() + int(ceiling + 1) * row.size());
        for (size_t i = 0; i <= ceiling; ++i) file += row;
        write_bytes(store_file(store), file);
        const ino_t before = inode(store_file(store));
        set_debug_log_repeat_window(0);
        clear_debug_log();
        QVERIFY_EXCEPTION_THROWN(load(store), CsvTooLong);
        debug_log_flush();
        const QStringList log = debug_log_lines();
        QCOMPARE(count_lines(log, "[WARN] 파일 한도 초과"), 1);
        QVERIFY2(log.join('\n').contains(store_file(store)), qPrintable(log.join('\n')));
        // A cycle that works on the stored rows has to stop at the failed load; going on without
        // them would replace the file with less than it held.
        if (is_pick(store)) QVERIFY_EXCEPTION_THROWN((void)recalc_all_win_loss(), CsvError);
        QCOMPARE(read_bytes(store_file(store)), file);
        QCOMPARE(inode(store_file(store)), before);

        // What a writer would save from it is refused as well.
        const auto& columns = is_pick(store) ? CSV_HEADERS : DS_CSV_HEADERS;
        if (row_bytes > 3) return;  // the saves are those of the rows above
        std::vector<CsvRow> rows(ceiling + 1, row_of({columns.front()}, {{columns.front(), "d"}}));
        StdoutCapture cap;
        QVERIFY(!save(store, rows));
        const QString out = cap.take();
        QVERIFY2(out.startsWith(QString::fromUtf8(error_prefix(store))), qPrintable(out));
        QCOMPARE(read_bytes(store_file(store)), file);
        // Exactly the ceiling is accepted: one row fewer turns the refused save into one that
        // works and loads back in full.
        rows.pop_back();
        QVERIFY(save(store, rows));
        QCOMPARE(load(store).size(), ceiling);
    }

    // A file far longer than its ceiling could fill is refused before it is
    // read (a sparse file costs no disk).
    void store_far_too_long() {
        write_bytes(paths().CSV_FILE, BOM + PICK_HEADER + "\r\n");
        QFile f(paths().CSV_FILE);
        // One byte more than the ceiling's rows could take at kCsvMaxRowBytes each. The cast keeps
        // the product in 64 bits.
        QVERIFY(f.resize(qint64(kMaxPickRows) * kCsvMaxRowBytes + 1));
        QVERIFY_EXCEPTION_THROWN(load_csv(), CsvTooLong);
        QCOMPARE(f.size(), qint64(kMaxPickRows) * kCsvMaxRowBytes + 1);
    }

    // Rows of one load share their column names: changing the columns of one
    // row leaves the others alone.
    void rows_change_alone() {
        write_bytes(paths().CSV_FILE, BOM + "저장일,종목명,종목명\r\n2025-06-13,a,b\r\n2025-06-16,c,d\r\n");
        std::vector<PickRow> rows = load_csv();
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].get("종목명"), std::string("b"));  // a repeated name holds its last cell
        // The repeated name counts once and the columns missing from the file are added, so the
        // size is 19 again.
        QCOMPARE(rows[0].size(), size_t(19));
        rows[0].set("메모", "x");
        // One row gains a column and loses another, and the other row just gets a new value. If
        // the shared names were changed in place, the checks below would find 메모 in rows[1] or
        // miss its 저장일.
        QVERIFY(rows[0].remove("저장일"));
        rows[1]["종목명"] = "e";
        QCOMPARE(rows[0].get("메모"), std::string("x"));
        QVERIFY(!rows[0].has("저장일"));
        QCOMPARE(rows[0].get("종목명"), std::string("b"));
        QVERIFY(!rows[1].has("메모"));
        QCOMPARE(rows[1].get("저장일"), std::string("2025-06-16"));
        QCOMPARE(rows[1].get("종목명"), std::string("e"));
        QCOMPARE(rows[1].size(), size_t(19));
        const PickRow copy = rows[1];
        // The copy was taken before this change, so it must keep the old day: a copied row doesn't
        // share its values.
        rows[1].set("저장일", "");
        QCOMPARE(copy.get("저장일"), std::string("2025-06-16"));
    }

    // Several days' groups load together and are kept as given.
    void ds_rows_kept_as_given() {
        std::vector<DsRow> rows;
        // The third row has no day and the last repeats the second's, so the test would catch
        // sorting, merging or dropping.
        for (const char* day : {"2025-06-12", "2025-06-13", "", "2025-06-13"})
            rows.push_back(row_of(DS_CSV_HEADERS, {{"날짜", day}, {"시간대", "오후장 탑픽"}, {"조회시각", "14:55:01"},
                                                   {"현재가", "12500"}, {"등락률", "12.5"}, {"영역", "주력"}}));
        QVERIFY(save_ds_csv(rows));
        QCOMPARE(load_ds_csv(), rows);
        // Five line ends: the header's and one for each of the four rows.
        QCOMPARE(read_bytes(paths().DS_CSV_FILE).count("\r\n"), 5);
    }
};

QTEST_GUILESS_MAIN(TestCsvStore)
#include "test_csv_store.moc"
