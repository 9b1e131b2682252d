// The pick merge against a store file: records that add, update, clear, are
// dropped for a wrong code or a date clean-up; number texts; white space.
#include <QtTest>

#include "app/ceilings.h"
#include "app/config.h"
#include "store/pick_store.h"
#include "sync/pick_merge.h"
#include "tests/feed/feed_log.h"
#include "tests/peers/server_thread.h"

using namespace pelamir;

// Rows are written compactly as JSON objects of their non-empty columns.
static std::vector<PickRow> rows_of(const QByteArray& json) {
    // Builds rows from the short JSON form. Columns a row leaves out are set to empty text, and a
    // key that is not in CSV_HEADERS is ignored without notice, so a misspelt column in a test row
    // simply disappears.
    std::vector<PickRow> out;
    for (const Json& o : Json::parse(json.toStdString())) {
        PickRow r;
        for (const std::string& c : CSV_HEADERS) r.set(c, o.contains(c) ? o[c].get<std::string>() : std::string());
        out.push_back(r);
    }
    return out;
}
// The reverse of rows_of(). Columns come out in CSV_HEADERS order, whatever order the server used,
// so the expected texts below must follow that order. Empty columns are dropped, which makes a
// cleared value look the same as one that was not set.
static QString compact(const std::vector<PickRow>& rows) {
    Json arr = Json::array();
    for (const PickRow& r : rows) {
        Json o = Json::object();
        for (const std::string& c : CSV_HEADERS)
            if (!r.get(c).empty()) o[c] = r.get(c);
        arr.push_back(o);
    }
    return QString::fromStdString(json_dump_kept(arr));
}
// Stands in for a successful fetch, so the merge can be tested without a server. The body must be
// valid JSON, since a parse error would throw here and not reach the merge.
static ApiReply reply_of(const QByteArray& body) {
    ApiReply r;
    r.ok = true;
    r.object = Json::parse(body.toStdString());
    return r;
}

class TestPickMerge : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // The temporary directory lives as long as the test object, so the tests share this one file
    // and each has to write its own starting store.
    QString store() const { return tmp.path() + "/profit_tracker.csv"; }
    // An unreadable or absent file also gives an empty array, so equality of two results means
    // little unless the file is known to exist.
    QByteArray bytes() {
        QFile f(store());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void cases_data() {
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");  // "same" when the file must be untouched
        // A stored row with both a close and a first-day high, reused where the merge has to keep,
        // clear or leave alone a value that is there.
        const char* A = R"({"저장일": "2026-12-18", "종목코드": "005930", "종목명": "삼성전자", "종가": "71000", "1일차고가": "72000"})";
        QTest::newRow("no records") << QByteArray("[") + A + "]" << QByteArray(R"({"records": []})") << 0
                                    << QString::fromUtf8("Ubuntu 서버에 데이터 없음") << "same";
        // A null list is treated like an empty one: the message and the zero count match the row
        // above, and it is not a failure.
        QTest::newRow("records null") << QByteArray("[]") << QByteArray(R"({"records": null})") << 0
                                      << QString::fromUtf8("Ubuntu 서버에 데이터 없음") << "same";
        // Numbers become text in a fixed form: 12.0 keeps its decimal, 5 stays "5" and 1e-05 keeps
        // its exponent. Texts such as "7.5%" pass through, and a new record's name is stored with
        // its surrounding spaces.
        QTest::newRow("adds with number texts")
            << QByteArray("[]")
            << QByteArray(R"({"records": [{"저장일": "2026-12-18", "종목코드": "000660", "종목명": " SK하이닉스 ", "종가": 12.0, "총점": 5, "등락률": "7.5%", "1일차수익률": 1e-05}]})")
            << 1 << QString::fromUtf8("동기화 완료 — 신규 1건 추가")
            << QString::fromUtf8(R"([{"저장일": "2026-12-18", "종목코드": "000660", "종목명": " SK하이닉스 ", "종가": "12.0", "등락률": "7.5%", "총점": "5", "1일차수익률": "1e-05"}])");
        // The two empty values are treated differently. The empty first-day high clears the stored
        // "72000", while the empty close leaves "71000" in place. Both happen in one row, so the
        // count is 1.
        QTest::newRow("empty server high clears, empty close keeps")
            << QByteArray("[") + A + "]"
            << QByteArray(R"({"records": [{"저장일": "2026-12-18", "종목코드": "005930", "종목명": "삼성전자", "종가": "", "1일차고가": ""}]})")
            << 1 << QString::fromUtf8("동기화 완료 — 1건 업데이트")
            << QString::fromUtf8(R"([{"저장일": "2026-12-18", "종목코드": "005930", "종목명": "삼성전자", "종가": "71000"}])");
        // Values are compared as text, not as numbers: the server's 12.0 becomes "12.0", which
        // differs from the stored "12" and counts as an update.
        QTest::newRow("12.0 against 12 differs")
            << QByteArray(R"([{"저장일": "2026-12-18", "종목코드": "005930", "종목명": "삼성전자", "종가": "12"}])")
            << QByteArray(R"({"records": [{"저장일": "2026-12-18", "종목코드": "005930", "종목명": "삼성전자", "종가": 12.0}]})")
            << 1 << QString::fromUtf8("동기화 완료 — 1건 업데이트")
            << QString::fromUtf8(R"([{"저장일": "2026-12-18", "종목코드": "005930", "종목명": "삼성전자", "종가": "12.0"}])");
        // Surrounding white space is ignored both when the record's code is matched and when
        // values are compared. Otherwise " 005930 " would look like a new stock and the file would
        // be rewritten.
        QTest::newRow("white space only: no change")
            << QByteArray(R"([{"저장일": "2026-12-18", "종목코드": "005930", "종목명": "삼성전자", "종가": "71000", "1일차승패": "승"}])")
            << QByteArray(R"({"records": [{"저장일": "2026-12-18", "종목코드": " 005930 ", "종목명": "삼성전자", "종가": " 71000\t", "1일차승패": "승 "}]})")
            << 0 << QString::fromUtf8("최신 상태") << "same";
        // Same day and name but another code: the local row is taken for a wrong code and removed,
        // and the server's record comes in as new. The count of 1 covers the addition only, not
        // the removal.
        QTest::newRow("wrong code dropped, record added")
            << QByteArray(R"([{"저장일": "2026-12-18", "종목코드": "111111", "종목명": "삼성전자"}])")
            << QByteArray(R"({"records": [{"저장일": "2026-12-18", "종목코드": "005930", "종목명": "삼성전자"}]})")
            << 1 << QString::fromUtf8("동기화 완료 — 신규 1건 추가")
            << QString::fromUtf8(R"([{"저장일": "2026-12-18", "종목코드": "005930", "종목명": "삼성전자"}])");
        // With no code to match by, the record finds the local row by day and name. The row is
        // updated in place, so it counts as an update, and it takes over the empty code: "005930"
        // is gone afterwards.
        QTest::newRow("empty server code takes the name path")
            << QByteArray(R"([{"저장일": "2026-12-18", "종목코드": "005930", "종목명": "삼성전자", "1일차고가": "1"}])")
            << QByteArray(R"({"records": [{"저장일": "2026-12-18", "종목코드": "", "종목명": "삼성전자", "1일차고가": 72000, "1일차승패": "승"}]})")
            << 1 << QString::fromUtf8("동기화 완료 — 1건 업데이트")
            << QString::fromUtf8(R"([{"저장일": "2026-12-18", "종목명": "삼성전자", "1일차고가": "72000", "1일차승패": "승"}])");
        // The records cover four dates, 15 to 18 December, too few for the clean-up, so the local
        // row of 1 December stays although the server does not know that day. Of the two rows
        // dated 18 December, the local one keeps its place before the added one.
        QTest::newRow("four dates keep, newest first sort stable")
            << QByteArray(R"([{"저장일": "2026-12-01", "종목코드": "1", "종목명": "가"}, {"저장일": "2026-12-18", "종목코드": "2", "종목명": "나"}])")
            << QByteArray(R"({"records": [{"저장일": "2026-12-15", "종목코드": "3", "종목명": "다"}, {"저장일": "2026-12-16", "종목코드": "4", "종목명": "라"}, {"저장일": "2026-12-17", "종목코드": "5", "종목명": "마"}, {"저장일": "2026-12-18", "종목코드": "6", "종목명": "바"}]})")
            << 4 << QString::fromUtf8("동기화 완료 — 신규 4건 추가")
            << QString::fromUtf8(R"([{"저장일": "2026-12-18", "종목코드": "2", "종목명": "나"}, {"저장일": "2026-12-18", "종목코드": "6", "종목명": "바"}, {"저장일": "2026-12-17", "종목코드": "5", "종목명": "마"}, {"저장일": "2026-12-16", "종목코드": "4", "종목명": "라"}, {"저장일": "2026-12-15", "종목코드": "3", "종목명": "다"}, {"저장일": "2026-12-01", "종목코드": "1", "종목명": "가"}])");
        // A fifth date starts the clean-up. The row of 21 December goes, being neither among the
        // server's dates nor today (22 December), while a row without a date is kept and sorts
        // last. Records with nothing but a date are still added: four are new, since 15 December
        // was already stored.
        QTest::newRow("five dates clean up, removals only")
            << QByteArray(R"([{"저장일": "2026-12-21", "종목코드": "9", "종목명": "오늘"}, {"저장일": "2026-12-15", "종목코드": "3", "종목명": "다"}, {"종목코드": "0", "종목명": "날짜없음"}])")
            << QByteArray(R"({"records": [{"저장일": "2026-12-15", "종목코드": "3", "종목명": "다"}, {"저장일": "2026-12-16"}, {"저장일": "2026-12-17"}, {"저장일": "2026-12-18"}, {"저장일": "2026-12-19"}]})")
            << 4 << QString::fromUtf8("동기화 완료 — 신규 4건 추가")
            << QString::fromUtf8(R"([{"저장일": "2026-12-19"}, {"저장일": "2026-12-18"}, {"저장일": "2026-12-17"}, {"저장일": "2026-12-16"}, {"저장일": "2026-12-15", "종목코드": "3", "종목명": "다"}, {"종목코드": "0", "종목명": "날짜없음"}])");
        // Today's picks (the 15:32 save, the feed's intake) wait for the server
        // to learn of them; only other unknown days go.
        QTest::newRow("five dates clean up, today's rows stay")
            << QByteArray(R"([{"저장일": "2026-12-22", "종목코드": "9", "종목명": "오늘"}, {"저장일": "2026-12-21", "종목코드": "8", "종목명": "어제"}])")
            << QByteArray(R"({"records": [{"저장일": "2026-12-15"}, {"저장일": "2026-12-16"}, {"저장일": "2026-12-17"}, {"저장일": "2026-12-18"}, {"저장일": "2026-12-19"}]})")
            << 5 << QString::fromUtf8("동기화 완료 — 신규 5건 추가")
            << QString::fromUtf8(R"([{"저장일": "2026-12-22", "종목코드": "9", "종목명": "오늘"}, {"저장일": "2026-12-19"}, {"저장일": "2026-12-18"}, {"저장일": "2026-12-17"}, {"저장일": "2026-12-16"}, {"저장일": "2026-12-15"}])");
        // Two local rows share day and code, and the duplicate is not merged away. The later one
        // goes from "4" to "6", the earlier one keeps its "3".
        QTest::newRow("duplicate local key: the later row is updated")
            << QByteArray(R"([{"저장일": "2026-12-18", "종목코드": "1", "종목명": "가", "총점": "3"}, {"저장일": "2026-12-18", "종목코드": "1", "종목명": "가", "총점": "4"}])")
            << QByteArray(R"({"records": [{"저장일": "2026-12-18", "종목코드": "1", "종목명": "가", "총점": "6"}]})")
            << 1 << QString::fromUtf8("동기화 완료 — 1건 업데이트")
            << QString::fromUtf8(R"([{"저장일": "2026-12-18", "종목코드": "1", "종목명": "가", "총점": "3"}, {"저장일": "2026-12-18", "종목코드": "1", "종목명": "가", "총점": "6"}])");
        // Numbers are accepted as prices but not as a code: 5930 has already lost its leading
        // zeros and could not match "005930". The whole merge fails instead of skipping the
        // record.
        QTest::newRow("numeric code fails, store untouched")
            << QByteArray("[") + A + "]"
            << QByteArray(R"({"records": [{"저장일": "2026-12-18", "종목코드": 5930, "종목명": "삼성전자"}]})") << 0
            << QString::fromUtf8("Ubuntu 연결 실패 (TypeError) — 로컬 데이터로 실행") << "same";
        QTest::newRow("record not an object fails")
            << QByteArray("[") + A + "]" << QByteArray(R"({"records": [1]})") << 0
            << QString::fromUtf8("Ubuntu 연결 실패 (TypeError) — 로컬 데이터로 실행") << "same";
    }
    void cases() {
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        QFETCH(QString, message);
        QFETCH(QString, after);
        // Removes what the previous row left, so the store holds nothing but this row's local
        // data.
        QFile::remove(store());
        QVERIFY(save_csv(rows_of(local), store()));
        // Taken after the save and not from the input, because the file on disk has its own header
        // and encoding.
        const QByteArray before = bytes();
        // Today is passed in as a fixed day, which keeps the clean-up rows independent of the
        // clock.
        MergeResult m = merge_reply_into_store(reply_of(reply), store(), "2026-12-22");
        QCOMPARE(m.count, count);
        QCOMPARE(m.message, message);
        // Ties the flag to the text in both directions: a failure message needs the flag, and any
        // other message must come without it.
        QCOMPARE(m.failed, message.startsWith("Ubuntu 연결 실패"));
        if (after == "same") QCOMPARE(bytes(), before);
        else QCOMPARE(compact(load_csv(store())), after);
    }

    void printedLinesNameTheDroppedRows() {
        std::vector<PickRow> local = rows_of(R"([{"저장일": "2026-12-01", "종목코드": "1", "종목명": "가"}, {"저장일": "2026-12-18", "종목코드": "111", "종목명": "나"}])");
        // Five distinct dates, enough for the clean-up, which drops the row of 1 December. The row
        // of 18 December has a known date but the code 111 against the server's 222, so it goes
        // for the other reason.
        Json records = Json::parse(R"([{"저장일": "2026-12-15"}, {"저장일": "2026-12-16"}, {"저장일": "2026-12-17"}, {"저장일": "2026-12-19"}, {"저장일": "2026-12-18", "종목코드": "222", "종목명": "나"}])");
        std::vector<std::string> printed;
        MergeCounts c = merge_pick_records(records, local, printed, "2026-12-22");
        QCOMPARE(c.removed, 2);
        // The order is part of the check: the line for the date clean-up comes before the one for
        // the wrong code. Only the latter names the code.
        QCOMPARE(printed, (std::vector<std::string>{"[동기화] 휴일/유효하지 않은 날짜 행 제거: 2026-12-01 가",
                                                    "[동기화] 잘못된 코드 행 제거: 2026-12-18 나 111"}));
    }

    // A failed request or store leaves the file byte for byte as it was.
    void failuresLeaveTheStore() {
        QVERIFY(save_csv(rows_of(R"([{"저장일": "2026-12-18", "종목코드": "1", "종목명": "가"}])"), store()));
        const QByteArray before = bytes();
        ApiReply failed;
        failed.kind = "Timeout";
        // The failure kind is not translated; it appears in brackets in the message.
        MergeResult m = merge_reply_into_store(failed, store());
        QVERIFY(m.failed);
        QCOMPARE(m.message, QString::fromUtf8("Ubuntu 연결 실패 (Timeout) — 로컬 데이터로 실행"));
        QCOMPARE(bytes(), before);
        // A store that is not UTF-8 is not rewritten.
        QFile f(store());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The byte order mark is valid, but 0xFF cannot occur in UTF-8, so the header after it is
        // undecodable. The record merged next would otherwise be added, which makes an unchanged
        // file meaningful.
        f.write("\xef\xbb\xbf\xe0\xff,x\r\n");
        f.close();
        m = merge_reply_into_store(reply_of(R"({"records": [{"저장일": "2026-12-18", "종목코드": "1"}]})"), store());
        QVERIFY(m.failed);
        QCOMPARE(bytes(), QByteArray("\xef\xbb\xbf\xe0\xff,x\r\n"));
    }

    // More server records than the store's ceiling are not merged at all (a
    // part would make the clean-up drop the local rows of the days left out):
    // the merge fails, the store stays byte for byte, one WARN line. At the
    // ceiling the merge runs. The smallest such reply: empty records.
    void tooManyRecords() {
        QVERIFY(save_csv(rows_of(R"([{"저장일": "2026-12-18", "종목코드": "1", "종목명": "가"}])"), store()));
        const QByteArray before = bytes();
        // Builds a reply with n empty records; for n = 2 the body is {"records": [{},{}]}. Only
        // the first goes without a leading comma.
        auto records = [](size_t n) {
            std::string body = R"({"records": [)";
            for (size_t i = 0; i < n; ++i) body += i ? ",{}" : "{}";
            return QByteArray::fromStdString(body + "]}");
        };
        // Empties the log first, so that the count of exactly one warning below belongs to this
        // merge alone.
        clear_debug_log();
        MergeResult m = merge_reply_into_store(reply_of(records(kMaxPickRows + 1)), store(), "2026-12-22");
        QVERIFY(m.failed);
        QCOMPARE(m.message, QString::fromUtf8("Ubuntu 연결 실패 (TooManyRecords) — 로컬 데이터로 실행"));
        QCOMPARE(bytes(), before);
        // The log has to be flushed before its lines are read, or the warning might not be there
        // yet.
        debug_log_flush();
        QCOMPARE(count_lines(debug_log_lines(), "[WARN] 목록 한도 초과 (/data)"), 1);
        // Exactly at the ceiling the merge succeeds. The empty records bring no change, hence the
        // "up to date" message.
        m = merge_reply_into_store(reply_of(records(kMaxPickRows)), store(), "2026-12-22");
        QVERIFY(!m.failed);
        QCOMPARE(m.message, QString::fromUtf8("최신 상태"));

        // Fetched, the reply is read past one record beyond the ceiling.
        ServerThread server([&](const peer::Request&) {
            peer::Response r;
            r.body = records(kMaxPickRows + 5);
            return r;
        });
        // Both variables must be set before init_paths() and the fetch, which are given neither a
        // store path nor an address. They remain set for the tests that follow, which pass their
        // store path explicitly.
        qputenv("APPDATA", tmp.path().toUtf8());
        qputenv("UBUNTU_API_URL", server.base().toUtf8());
        init_paths();
        QVERIFY(save_csv(rows_of(R"([{"저장일": "2026-12-18", "종목코드": "1", "종목명": "가"}])"), paths().CSV_FILE));
        auto stored = [] {
            QFile f(paths().CSV_FILE);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray kept = stored();
        // stored() returns an empty array for a file it cannot open, so without this check two
        // failed reads would pass as an unchanged store.
        QVERIFY(!kept.isEmpty());
        m = fetch_close_data_from_ubuntu(8);
        QVERIFY(m.failed);
        QCOMPARE(m.message, QString::fromUtf8("Ubuntu 연결 실패 (TooManyRecords) — 로컬 데이터로 실행"));
        QCOMPARE(stored(), kept);
    }

    // A store over its ceiling is not read, so the merge leaves it whole.
    void storeOverItsCeiling() {
        QByteArray file = "\xEF\xBB\xBF저장일\r\n";
        // The loop includes kMaxPickRows itself and so writes one row more than the ceiling, the
        // smallest store that must be refused.
        for (size_t i = 0; i <= kMaxPickRows; ++i) file += "d\r\n";
        QFile f(store());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        f.close();
        MergeResult m = merge_reply_into_store(reply_of(R"({"records": [{"저장일": "2026-12-18", "종목코드": "1"}]})"), store());
        QVERIFY(m.failed);
        QCOMPARE(m.message, QString::fromUtf8("Ubuntu 연결 실패 (CsvError) — 로컬 데이터로 실행"));
        // Loading only the permitted rows and saving them again would cut the file short; the byte
        // comparison would show it.
        QCOMPARE(bytes(), file);
    }

    // A merge whose result cannot be written is reported as a failure.
    void failedSaveIsNoSuccess() {
        // A plain file takes the place of the parent directory, so the store can be neither read
        // nor created there. Unlike withdrawn permissions, this also holds when the tests run as
        // root.
        QString blocked = tmp.path() + "/file/profit_tracker.csv";
        QFile block(tmp.path() + "/file");
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        MergeResult m = merge_reply_into_store(reply_of(R"({"records": [{"저장일": "2026-12-18", "종목코드": "1"}]})"), blocked);
        QVERIFY(m.failed);
        // The record would have counted as one addition, but nothing reached the disk, so the
        // count must be zero.
        QCOMPARE(m.count, 0);
    }
};

QTEST_GUILESS_MAIN(TestPickMerge)
#include "test_pick_merge.moc"
