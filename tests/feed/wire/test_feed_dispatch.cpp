// Received feed messages: the typed live list, every mailbox of the dispatch
// table with the handlers queued, the index merge, the theme-rate collapse,
// what is ignored and what ends the connection; and the client's frames.
#include <QtTest>

#include "app/ceilings.h"
#include "app/debuglog.h"
#include "feed/wire/feed_protocol.h"
#include "tests/feed/feed_boxes.h"
#include "tests/feed/feed_log.h"

using namespace pelamir;

// A string_view need not end in a NUL, so the length is passed along. The bytes are read as UTF-8.
static QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
// A string made from a literal in the call is destroyed when feed returns. Whatever the mailboxes
// keep must therefore own its texts, because the tests read them afterwards.
static void feed(FeedDispatcher& d, FeedBoxes& b, const std::string& text) { d.dispatch(text.data(), text.size(), b); }
// An unfilled mailbox shows as "<unset>", which cannot be confused with any JSON text a test
// expects.
static std::string dump(const std::optional<Json>& j) { return j ? json_dump_kept(*j) : std::string("<unset>"); }

class TestFeedDispatch : public QObject {
    Q_OBJECT
private slots:
    // Every logged line is written, also one that repeats at once.
    void initTestCase() { set_debug_log_repeat_window(0); }

    // The frames are encoded while the table is built, so a row holds the finished bytes next to
    // the expected ones. Member order and spacing count.
    void clientFrames_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("auth") << qs(encode_feed_frame(feed_auth("abc_123_def_456_ghi_7")))
                              << R"({"type": "auth", "token": "abc_123_def_456_ghi_7"})";
        for (const char* t : {"request_today_stocks", "request_ds_saved", "request_data", "request_index"})
            QTest::newRow(t) << qs(encode_feed_frame(feed_request(t))) << QString(R"({"type": "%1"})").arg(t);
        // The code asked for and the original code with its suffix travel as separate members; the
        // suffix is not stripped from or added to either.
        QTest::newRow("request_price") << qs(encode_feed_frame(feed_price_request("005930", "2026-01-05", "005930_AL")))
                                       << R"({"type": "request_price", "code": "005930", "req_id": "2026-01-05", "orig_code": "005930_AL"})";
        // Everything beyond ASCII leaves as \u escapes, pairs beyond the BMP.
        QTest::newRow("request_min_chart") << qs(encode_feed_frame(feed_min_chart_request("삼성\U0001F600\"")))
                                           << "{\"type\": \"request_min_chart\", \"code\": \"\\uc0bc\\uc131\\ud83d\\ude00\\\"\", \"req_id\": \"support_line\"}";
    }
    void clientFrames() {
        QFETCH(QString, frame);
        QFETCH(QString, bytes);
        QCOMPARE(frame, bytes);
    }

    // Three entries cover the cases: one with every member, one with most of them missing and one
    // with repeated names. The feed's numbers keep whether they came as integers or decimals.
    void liveListIsTyped() {
        FeedDispatcher d;
        FeedBoxes b;
        feed(d, b,
             R"({"type": "data", "stocks": [)"
             R"({"code": "005930_AL", "name": "삼성전자", "price": 71200, "rate": 5.0, "value": 1234.5, "m_cap": 4250000, "zone": "주력 영역", "extra": [1]},)"
             R"({"name": "빈칸", "rate": -1},)"
             R"({"name": "x", "rate": 1, "rate": 2.5, "code": 7, "code": "A"}], "zone": {"major": 3, "trade": 5}})");
        // The zone's handler is queued before the list's, although "zone" comes last in the
        // message.
        QCOMPARE(b.queued, QStringList({"_ws_zone_cb", "_ws_data_cb"}));
        FeedStocksPtr p = b.data.get_or(nullptr);
        // QVERIFY returns from the test when it fails, so the pointer is not followed when it is
        // null.
        QVERIFY(p);
        QVERIFY(p->fault.empty());
        QCOMPARE(p->stocks.size(), size_t(3));
        const FeedStock& s = p->stocks[0];
        QCOMPARE(qs(s.code), QString("005930_AL"));
        QCOMPARE(qs(s.name), QString("삼성전자"));
        // Sent without a decimal point, so is_integer is set and the value is in integer; for a
        // decimal it is in decimal instead.
        QVERIFY(s.price.is_integer && s.price.integer == 71200);
        QVERIFY(!s.rate.is_integer && s.rate.decimal == 5.0);  // 5.0 stays a decimal
        QVERIFY(!s.value.is_integer && s.value.decimal == 1234.5);
        QVERIFY(s.m_cap.is_integer && s.m_cap.integer == 4250000);
        QCOMPARE(qs(s.zone), QString("주력 영역"));
        QVERIFY(s.has_code && s.has_name && s.has_price && s.has_rate && s.has_value && s.has_m_cap && s.has_zone);
        QVERIFY(s.fault.empty());
        // Missing members are flagged for the reader's defaults.
        const FeedStock& m = p->stocks[1];
        QVERIFY(!m.has_code && !m.has_price && !m.has_value && !m.has_m_cap && !m.has_zone && m.has_rate);
        QVERIFY(m.rate.is_integer && m.rate.integer == -1);
        // A name given twice keeps its last value, and an earlier bad one is forgotten.
        const FeedStock& t = p->stocks[2];
        // The values sent are 1 and then 2.5. Both the number and its kind come from the second
        // one.
        QVERIFY(!t.rate.is_integer && t.rate.decimal == 2.5);
        QCOMPARE(qs(t.code), QString("A"));
        QVERIFY(t.fault.empty());
        // The zone counts are kept as plain JSON, separate from the typed list.
        QCOMPARE(dump(b.zone.get()), std::string(R"({"major": 3, "trade": 5})"));
    }

    // There are two levels of fault: one for the list as a whole and one for a single entry. An
    // entry's fault leaves the list's own fault empty.
    void liveListFaultsStayForTheReader_data() {
        QTest::addColumn<QString>("stocks");
        QTest::addColumn<QString>("listFault");
        QTest::addColumn<QString>("firstFault");
        QTest::newRow("stocks null") << "null" << R"("stocks" is not a list)" << "";
        QTest::newRow("stocks object") << "{}" << R"("stocks" is not a list)" << "";
        // The entry is not skipped: it stays in the list as a record that carries a fault.
        QTest::newRow("entry not an object") << "[3]" << "" << "a stock that is not an object";
        QTest::newRow("name a number") << R"([{"name": 5}])" << "" << R"("name" is not a text)";
        // A null is a value of the wrong type, not a missing member, so it is a fault here and not
        // a case for a default.
        QTest::newRow("rate null") << R"([{"name": "a", "rate": null}])" << "" << R"("rate" is not a number)";
        QTest::newRow("value a text") << R"([{"value": "500"}])" << "" << R"("value" is not a number)";
        // This is 2^64 - 1. It fits an unsigned 64-bit integer but is beyond the signed maximum of
        // 9223372036854775807, and it counts as unreadable.
        QTest::newRow("m_cap beyond 64 bits") << R"([{"m_cap": 18446744073709551615}])" << ""
                                              << R"("m_cap" is not a number)";
        // Both members are bad and "zone" comes first in the text, yet the fault names "code". The
        // order of reporting is fixed and does not follow the message.
        QTest::newRow("code first of two") << R"([{"zone": 1, "code": []}])" << "" << R"("code" is not a text)";
    }
    void liveListFaultsStayForTheReader() {
        QFETCH(QString, stocks);
        QFETCH(QString, listFault);
        QFETCH(QString, firstFault);
        FeedDispatcher d;
        FeedBoxes b;
        feed(d, b, R"({"type": "data", "stocks": )" + stocks.toStdString() + "}");
        // The handler is queued for a faulty list as well. Dispatch does not throw; judging the
        // fault is left to whoever reads the mailbox.
        QCOMPARE(b.queued, QStringList{"_ws_data_cb"});
        FeedStocksPtr p = b.data.get_or(nullptr);
        QVERIFY(p);
        QCOMPARE(qs(p->fault), listFault);
        // Rows with a list fault expect no entry fault, so the first entry is looked up only where
        // a row expects one.
        if (!firstFault.isEmpty()) QCOMPARE(qs(p->stocks.at(0).fault), firstFault);
    }

    // Each list of a message keeps the first entries up to its ceiling; the
    // rest is not kept, and the message gets one WARN line. The smallest
    // message that shows each: one entry beyond the ceiling.
    void listCeilings_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("kept");
        // Ceilings are size_t, but the column was declared as int, and Qt Test needs the type
        // streamed into a row to match its column.
        auto row = [](const char* name, const char* type, size_t kept) {
            QTest::newRow(name) << QString(type) << int(kept);
        };
        row("live list, read straight", "data", kMaxListedStocks);
        row("live list, read in general", "data-general", kMaxListedStocks);
        row("a strong-stock session", "ds_data", kMaxListedStocks);
        row("a chart's candles", "min_chart_result", kMaxChartCandles);
        row("the support line's candles", "min_chart_result-support", kMaxChartCandles);
        row("today's picks", "today_stocks", kMaxListedStocks);
        // Here the entries counted are the members of an object, one per date, and not the
        // elements of an array.
        row("the dates of the closing data", "all_close_data", kMaxPickRows);
        row("the themes", "theme_ranking", kMaxThemes);
        row("the stocks of a theme", "theme_ranking-stocks", kMaxThemes);
        row("the saved sessions", "ds_saved", kMaxDsSessions);
        row("the stocks of a saved session", "ds_saved-stocks", kMaxListedStocks);
    }
    void listCeilings() {
        QFETCH(QString, type);
        QFETCH(int, kept);
        // One entry more than the ceiling, so exactly one has to be dropped.
        const size_t n = size_t(kept) + 1;
        // Repeats one item, separated by commas: a count of 3 and the item "0" give "[0,0,0]".
        auto list = [](size_t count, const std::string& item) {
            std::string s = "[";
            for (size_t i = 0; i < count; ++i) s += (i ? "," : "") + item;
            return s + "]";
        };
        std::string msg;
        if (type == "data") msg = R"({"type": "data", "stocks": )" + list(n, R"({"name": "a", "rate": 1})") + "}";
        // An escaped member name leaves the message to the general reader.
        if (type == "data-general") msg = R"({"type": "data", "stocks": )" + list(n, "{}") + "}";
        if (type == "ds_data") msg = R"({"type": "ds_data", "session": "NXT 탑픽", "stocks": )" + list(n, "{}") + "}";
        if (type == "min_chart_result") msg = R"({"type": "min_chart_result", "candles": )" + list(n, "{}") + "}";
        if (type == "min_chart_result-support")
            msg = R"({"type": "min_chart_result", "req_id": "support_line", "candles": )" + list(n, "0") + "}";
        if (type == "today_stocks")
            msg = R"({"type": "today_stocks", "date": "2026-01-05", "stocks": )" + list(n, "{}") + "}";
        // The names d0, d1 and so on must differ, since a repeated name is merged into one member
        // and the count would not reach the ceiling.
        if (type == "all_close_data") {
            msg = R"({"type": "all_close_data", "data": {)";
            for (size_t i = 0; i < n; ++i) msg += (i ? "," : "") + std::string("\"d") + std::to_string(i) + "\": []";
            msg += "}}";
        }
        if (type == "theme_ranking") msg = R"({"type": "theme_ranking", "theme_ranking": )" + list(n, "{}") + "}";
        // A single theme with too many stocks, so the inner list crosses the ceiling and the outer
        // one does not.
        if (type == "theme_ranking-stocks")
            msg = R"({"type": "theme_ranking", "theme_ranking": [{"stocks": )" + list(n, "1") + "}]}";
        if (type == "ds_saved") {
            msg = R"({"type": "ds_saved", "date": "2026-01-05", "sessions": {)";
            // Every session holds a list of one entry, so it is the number of sessions that goes
            // over and not a list inside them.
            for (size_t i = 0; i < n; ++i) msg += (i ? "," : "") + std::string("\"s") + std::to_string(i) + "\": [{}]";
            msg += "}}";
        }
        if (type == "ds_saved-stocks")
            msg = R"({"type": "ds_saved", "date": "2026-01-05", "sessions": {"NXT 탑픽": )" + list(n, "{}") + "}}";
        // Catches a row whose type matches none of the branches above, which would otherwise feed
        // an empty text.
        QVERIFY(!msg.empty());
        FeedDispatcher d;
        FeedBoxes b;
        clear_debug_log();
        feed(d, b, msg);
        size_t got = 0;
        // The prefix matches both "data" and "data-general", which fill the same mailbox. The name
        // "ds_data" does not start with it.
        if (type.startsWith("data")) got = b.data.get_or(nullptr)->stocks.size();
        if (type == "ds_data") got = b.ds.get_or(DsPending()).sessions().at(0).stocks->stocks.size();
        if (type == "min_chart_result") got = b.min_chart.get_or(Json())["candles"].size();
        // The request id "support_line" sends the chart to a mailbox of its own, so the count is
        // read there.
        if (type == "min_chart_result-support") got = b.support_line.get_or(Json())["candles"].size();
        if (type == "today_stocks") got = b.today.get_or(Json())["stocks"].size();
        if (type == "all_close_data") got = b.all_close.get_or(Json())["data"].size();
        // This mailbox holds the list itself, while the boxes for today's stocks and the saved
        // sessions hold the whole message.
        if (type == "theme_ranking") got = b.theme.get_or(Json()).size();
        if (type == "theme_ranking-stocks") got = b.theme.get_or(Json())[0]["stocks"].size();
        if (type == "ds_saved") got = b.ds_saved.get_or(Json())["sessions"].size();
        if (type == "ds_saved-stocks") got = b.ds_saved.get_or(Json())["sessions"]["NXT 탑픽"].size();
        QCOMPARE(got, size_t(kept));
        // Flushed first, so that the lines read next include the warning just logged.
        debug_log_flush();
        const QStringList log = debug_log_lines();
        QCOMPARE(count_lines(log, "[WARN] 목록 한도 초과"), 1);
        // The warning is the only line, so dropping an entry logs nothing else.
        QCOMPARE(log.size(), 1);
    }

    // Entries past a live list's ceiling are read past, never made into
    // records first: a 32 MiB frame of "{}" entries would otherwise hold
    // millions of records before the cut. Both readers, and the strong-stock
    // session's list, keep the first entries and count the rest.
    void entriesPastTheCeilingAreNeverMade_data() {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<QString>("type");
        QTest::newRow("data, read straight") << true << "data";
        QTest::newRow("data, read in general") << false << "data";
        QTest::newRow("ds_data") << true << "ds_data";
    }
    void entriesPastTheCeilingAreNeverMade() {
        QFETCH(bool, fast);
        QFETCH(QString, type);
        // A ceiling of 3 is passed to the dispatcher, so 5000 entries are plenty and the real
        // ceiling does not matter here.
        constexpr size_t kCeiling = 3, kSent = 5000;
        std::string list = "[";
        // The first entry differs from the rest, which lets the test see that the front of the
        // list was kept.
        for (size_t i = 0; i < kSent; ++i) list += i ? R"(, {"name": "b", "rate": 2})" : R"({"name": "a", "rate": 1})";
        list += "]";
        const std::string msg = type == "data" ? R"({"type": "data", "stocks": )" + list + "}"
                                               : R"({"type": "ds_data", "session": "NXT 탑픽", "stocks": )" + list + "}";
        // The first argument chooses between the straight and the general reader, the second sets
        // the ceiling for live lists.
        FeedDispatcher d(fast, kCeiling);
        FeedBoxes b;
        clear_debug_log();
        feed(d, b, msg);
        const FeedStocksPtr p = type == "data" ? b.data.get_or(nullptr) : b.ds.get_or(DsPending()).sessions().at(0).stocks;
        QVERIFY(p);
        QCOMPARE(p->stocks.size(), kCeiling);
        QCOMPARE(qs(std::string(p->stocks[0].name)), QString("a"));
        // A vector that had grown to 5000 records and was then cut would normally still have that
        // capacity. Staying below 500 shows the records were never added, which the size alone
        // could not.
        QVERIFY2(p->stocks.capacity() < kSent / 10, "records were made for the entries past the ceiling");
        debug_log_flush();
        const QStringList log = debug_log_lines();
        QCOMPARE(log.size(), 1);
        // The line states the ceiling and the number dropped: 5000 - 3 = 4997.
        QVERIFY2(log[0].contains("3개까지 두고 항목 4997개 버림"), qPrintable(log[0]));
    }

    // The first message fills the zone. A later one with no zone, an empty one or a null must
    // leave those counts as they are and must not queue the zone's handler.
    void zoneOnlyWhenPresentAndNonEmpty() {
        FeedDispatcher d;
        FeedBoxes b;
        feed(d, b, R"({"type": "data", "zone": {"major": 1, "trade": 2}})");
        QCOMPARE(b.data.get_or(nullptr)->stocks.size(), size_t(0));  // missing "stocks": an empty list
        for (const char* later : {R"({"type": "data", "stocks": []})", R"({"type": "data", "zone": {}})",
                                  R"({"type": "data", "zone": null})"}) {
            // Emptied before each message, so the comparison sees the handlers of that message
            // alone.
            b.queued.clear();
            feed(d, b, later);
            QCOMPARE(b.queued, QStringList{"_ws_data_cb"});
            QCOMPARE(dump(b.zone.get()), std::string(R"({"major": 1, "trade": 2})"));
        }
    }

    // A row gives a message, the mailbox it must land in, the exact content expected there and the
    // handlers queued for it.
    void mailboxesOfTheTable_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("queued");
        // The integer 100 and the decimal 105.0 must both come back as written, so a reader that
        // turned all numbers into doubles would fail.
        const QString price = R"({"type": "price_result", "price": 100, "high": 105.0, "req_id": "2026-01-05"})";
        QTest::newRow("price_result") << price << "price" << price << QStringList{"_ws_price_cb"};
        const QString support = R"({"type": "min_chart_result", "req_id": "support_line", "candles": [{"o": 1, "t": "202601050900"}], "prev_h": 2})";
        QTest::newRow("support line") << support << "support_line" << support << QStringList{"_ws_support_line_cb"};
        const QString chart = R"({"type": "min_chart_result", "candles": []})";
        QTest::newRow("chart without req_id") << chart << "min_chart" << chart << QStringList{"_ws_min_chart_cb"};
        // Any request id other than "support_line" is treated like a missing one: the chart goes
        // to the general chart mailbox.
        const QString other = R"({"type": "min_chart_result", "req_id": "edge"})";
        QTest::newRow("chart other req_id") << other << "min_chart" << other << QStringList{"_ws_min_chart_cb"};
        const QString today = R"({"type": "today_stocks", "date": "2026-01-05", "stocks": [{"code": "005930", "close": 71200, "A107": 69000.0}]})";
        QTest::newRow("today_stocks") << today << "today" << today << QStringList{"_ws_today_cb"};
        // The small rate must come back as 1e-05, the form in which it was sent.
        const QString all = R"({"type": "all_close_data", "data": {"2026-01-02": [], "2026-01-05": [{"rate": 1e-05}]}})";
        QTest::newRow("all_close_data") << all << "all_close" << all << QStringList{"_ws_all_close_cb"};
        // The list is taken out of its message before it is stored, so the expected content
        // differs from what was sent.
        QTest::newRow("theme_ranking") << R"({"type": "theme_ranking", "theme_ranking": [{"themenm": "로봇", "drate": 2}]})"
                                       << "theme" << R"([{"themenm": "로봇", "drate": 2}])" << QStringList{"_ws_theme_cb"};
        // A missing list is stored as an empty one, and the handler still runs.
        QTest::newRow("theme_ranking bare") << R"({"type": "theme_ranking"})" << "theme" << "[]"
                                            << QStringList{"_ws_theme_cb"};
        const QString saved = R"({"type": "ds_saved", "date": "2026-01-05", "sessions": {"오전장 탑픽": [{"code": "2"}]}})";
        QTest::newRow("ds_saved") << saved << "ds_saved" << saved << QStringList{"_ws_ds_saved_cb"};
    }
    void mailboxesOfTheTable() {
        QFETCH(QString, message);
        QFETCH(QString, box);
        QFETCH(QString, content);
        QFETCH(QStringList, queued);
        FeedDispatcher d;
        FeedBoxes b;
        feed(d, b, message.toStdString());
        QCOMPARE(b.queued, queued);
        // Maps the names used in the rows to the mailboxes of this test's own FeedBoxes, which
        // lives as long as the map does.
        const std::map<QString, Mailbox<Json>*> boxes = {
            {"price", &b.price},         {"support_line", &b.support_line},
            {"min_chart", &b.min_chart}, {"today", &b.today}, {"all_close", &b.all_close},
            {"theme", &b.theme}, {"ds_saved", &b.ds_saved}};
        // Member order and number kinds come through as sent.
        QCOMPARE(qs(dump(boxes.at(box)->get())), content);
        // A message must reach its own mailbox and no other, so all the remaining ones have to be
        // unfilled.
        for (const auto& [name, mb] : boxes)
            if (name != box) QVERIFY2(!mb->has(), qPrintable(name));
        QVERIFY(!b.data.has());
        QVERIFY(!b.ds.has());
    }

    // Strong-stock sessions wait until their handler takes them: a burst of
    // sessions keeps every one, a session that comes again keeps only its
    // newest list and moves behind the others; a message without a session
    // name or with a null list has nothing to analyse.
    void dsSessionsWaitUntilTaken() {
        // The first NXT list is replaced by the third message and moves behind the morning
        // session, so the order taken is morning, NXT, after-hours. Four messages queue a handler
        // each, although three sessions are left.
        FeedDispatcher d;
        FeedBoxes b;
        feed(d, b, R"({"type": "ds_data", "session": "NXT 탑픽", "stocks": [{"code": "1", "rate": 3.5}]})");
        feed(d, b, R"({"type": "ds_data", "session": "오전장 탑픽", "stocks": [{"code": "2"}, {"code": "3"}]})");
        feed(d, b, R"({"type": "ds_data", "session": "NXT 탑픽", "stocks": [{"code": "4", "rate": 12}]})");
        feed(d, b, R"({"type": "ds_data", "session": "장외 탑픽"})");  // no list: an empty one
        // A missing, empty or null session name and a null list are passed over without storing or
        // queuing anything. This differs from a missing list, which counts as empty.
        for (const char* nothing : {R"({"type": "ds_data"})", R"({"type": "ds_data", "session": ""})",
                                    R"({"type": "ds_data", "session": null, "stocks": []})",
                                    R"({"type": "ds_data", "session": "오후장 탑픽", "stocks": null})"})
            feed(d, b, nothing);
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into several macro arguments.
        QCOMPARE(b.queued, (QStringList{"_ws_ds_data_cb", "_ws_ds_data_cb", "_ws_ds_data_cb", "_ws_ds_data_cb"}));
        std::vector<DsSessionStocks> got;
        // The sessions are taken inside update(), so they are removed from the mailbox's own value
        // and not from a copy that get() would return.
        b.ds.update([&](DsPending& p) { got = p.take(); });
        QCOMPARE(got.size(), size_t(3));
        QCOMPARE(qs(got[0].session), QString("오전장 탑픽"));
        QCOMPARE(got[0].stocks->stocks.size(), size_t(2));
        QCOMPARE(qs(got[1].session), QString("NXT 탑픽"));
        QCOMPARE(qs(got[1].stocks->stocks.at(0).code), QString("4"));
        // The newer list sent 12 without a decimal point, while the list it replaced had 3.5.
        QVERIFY(got[1].stocks->stocks[0].rate.is_integer);
        QCOMPARE(qs(got[2].session), QString("장외 탑픽"));
        QVERIFY(got[2].stocks->stocks.empty() && got[2].stocks->fault.empty());
        for (const DsSessionStocks& s : got) QVERIFY(s.fault.empty());
        // The mailbox still holds a value after the take; it is the collection inside that is
        // empty.
        QVERIFY(b.ds.get()->empty());  // taken whole
    }

    // What the analysis must refuse travels with the session: a name that is
    // no text, a list that is no list.
    void dsFaultsTravelWithTheSession() {
        FeedDispatcher d;
        FeedBoxes b;
        // A number as the name is a fault that gets stored, whereas a null name is passed over.
        feed(d, b, R"({"type": "ds_data", "session": 5, "stocks": []})");
        feed(d, b, R"({"type": "ds_data", "session": "NXT 탑픽", "stocks": "many"})");
        feed(d, b, R"({"type": "ds_data", "session": "오전장 탑픽", "stocks": [1, {"rate": "5"}]})");
        const std::vector<DsSessionStocks> got = b.ds.get()->sessions();
        QCOMPARE(got.size(), size_t(3));
        QVERIFY(!got[0].fault.empty());
        // The name is fine and the list is not, so the fault sits on the list and the session
        // itself has none.
        QVERIFY(got[1].fault.empty() && !got[1].stocks->fault.empty());
        // An entry that is no object has every member marked bad. The second entry is an object
        // whose rate is a text, so it has the bit for the rate set.
        QCOMPARE(got[2].stocks->stocks.at(0).bad, unsigned(FeedStock::BAD_ALL));
        QVERIFY(got[2].stocks->stocks.at(1).bad & FeedStock::BAD_RATE);
    }

    // Unknown session names cannot pile up without end; the three known ones
    // always get in.
    void dsOtherNamesAreBounded() {
        FeedDispatcher d;
        FeedBoxes b;
        // Five names more than fit. The surplus ones are refused and the waiting ones stay.
        for (size_t i = 0; i < DsPending::kMaxOtherSessions + 5; ++i)
            feed(d, b, "{\"type\": \"ds_data\", \"session\": \"s" + std::to_string(i) + "\", \"stocks\": []}");
        QCOMPARE(b.ds.get()->size(), DsPending::kMaxOtherSessions);
        feed(d, b, R"({"type": "ds_data", "session": "s0", "stocks": [{}]})");  // a waiting name is replaced
        QCOMPARE(b.ds.get()->size(), DsPending::kMaxOtherSessions);
        // The replaced session is now the last one and has one stock instead of none, so the new
        // list was stored although the collection was full.
        QCOMPARE(b.ds.get()->sessions().back().stocks->stocks.size(), size_t(1));
        for (const char* known : {"NXT 탑픽", "오전장 탑픽", "오후장 탑픽"})
            feed(d, b, std::string("{\"type\": \"ds_data\", \"session\": \"") + known + "\", \"stocks\": []}");
        // The three known names come on top of the limit for other names, so they get in when that
        // is already used up.
        QCOMPARE(b.ds.get()->size(), DsPending::kMaxOtherSessions + 3);
        // Once the window is gone nothing waits any more.
        b.gone = true;
        // Emptied by hand first, so the check after the next message shows that nothing new was
        // stored.
        b.ds.update([](DsPending& p) { p.take(); });
        feed(d, b, R"({"type": "ds_data", "session": "NXT 탑픽", "stocks": []})");
        QVERIFY(b.ds.get()->empty());
    }

    void indexMergesAndCaches() {
        FeedDispatcher d;
        FeedBoxes b;
        // The starting state stands in for values received earlier; the merge is checked against
        // it.
        b.index.put(Json::parse(R"({"kospi": {"price": 2500}, "kosdaq": {"price": 850}})"));
        // An index is replaced as a whole and keeps its position, while a new one is added at the
        // end: "kospi" stays first with its new price and "usd" comes last.
        feed(d, b, R"({"type": "index_data", "data": {"usd": {"price": 1385.5, "chg": -2.0, "rate": -0.14}, "kospi": {"price": 2510.25}}})");
        const std::string merged = R"({"kospi": {"price": 2510.25}, "kosdaq": {"price": 850}, "usd": {"price": 1385.5, "chg": -2.0, "rate": -0.14}})";
        QCOMPARE(dump(b.index.get()), merged);
        QCOMPARE(b.queued, QStringList{"_ws_index_cb"});
        QCOMPARE(b.cache_writes.size(), 1);
        // The cache receives the whole merged map, not just the indices that were in the message.
        QCOMPARE(json_dump_kept(b.cache_writes[0]), merged);
        // No "data": the map stays, the cache is rewritten, the handler runs.
        feed(d, b, R"({"type": "index_data"})");
        QCOMPARE(dump(b.index.get()), merged);
        QCOMPARE(b.cache_writes.size(), 2);
        QCOMPARE(b.queued.size(), 2);
        // A "data" that is no object ends the connection and changes nothing.
        QVERIFY_EXCEPTION_THROWN(feed(d, b, R"({"type": "index_data", "data": [1]})"), FeedError);
        // The type of "data" has to be checked before the map is touched, so neither the map, the
        // cache nor the queue shows a trace of the bad message.
        QCOMPARE(dump(b.index.get()), merged);
        QCOMPARE(b.cache_writes.size(), 2);
        QCOMPARE(b.queued.size(), 2);
        // Once the window is gone nothing is written, cached or queued.
        b.gone = true;
        feed(d, b, R"({"type": "index_data", "data": {"x": 1}})");
        QCOMPARE(b.cache_writes.size(), 2);
    }

    // Unknown index names cannot grow the map (and the cache file) without
    // end; the three the top bar reads always get in.
    void indexKeepsBoundedOtherNames() {
        FeedDispatcher d;
        FeedBoxes b;
        std::string many = R"({"type": "index_data", "data": {)";
        // Names x0, x1 and so on, 50 more than the limit. "usd" comes after them all and must
        // still get in.
        for (size_t i = 0; i < kIndexMaxOtherKeys + 50; ++i) many += "\"x" + std::to_string(i) + "\": 1, ";
        many += R"("usd": {"price": 1}}})";
        feed(d, b, many);
        // "x0" is already in the map and may change, "new" is refused because the limit is
        // reached, and the two other known indices are added.
        feed(d, b, R"({"type": "index_data", "data": {"x0": 2, "new": 1, "kospi": {"price": 2}, "kosdaq": {"price": 3}}})");
        const Json idx = *b.index.get();
        // The limit counts the other names alone; the three known indices come on top of it.
        QCOMPARE(idx.size(), kIndexMaxOtherKeys + 3);
        QCOMPARE(json_dump(idx["x0"]), std::string("2"));  // known names still change
        QVERIFY(!idx.contains("new"));
        // Names start at x0, so the one numbered with the limit itself is the first that was
        // refused.
        QVERIFY(!idx.contains("x" + std::to_string(kIndexMaxOtherKeys)));
        for (const char* k : {"kospi", "kosdaq", "usd"}) QVERIFY(idx.contains(k));
    }

    // A number the parser cannot hold (beyond 64 bits, beyond a double) is a
    // member that cannot be read; the message still counts.
    void oversizedNumbersReadAsNull_data() {
        QTest::addColumn<QString>("number");
        // One more than the largest unsigned 64-bit integer, 18446744073709551615.
        QTest::newRow("2^64") << "18446744073709551616";
        // One less than the smallest signed 64-bit integer, -9223372036854775808.
        QTest::newRow("below -2^63") << "-9223372036854775809";
        QTest::newRow("forty digits") << "1234567890123456789012345678901234567890";
        // The largest double is about 1.8e308, so this would overflow to infinity.
        QTest::newRow("1e400") << "1e400";
    }
    void oversizedNumbersReadAsNull() {
        QFETCH(QString, number);
        FeedDispatcher d;
        FeedBoxes b;
        const std::string n = number.toStdString();
        // (the name holds number-like text inside a string, quotes escaped)
        feed(d, b, "{\"type\": \"data\", \"stocks\": [{\"code\": \"A\", \"name\": \"\\\"1e999\\\" 99999999999999999999\", "
                   "\"price\": " + n + ", \"rate\": 1.5}], \"extra\": [" + n + "]}");
        QCOMPARE(b.queued, QStringList{"_ws_data_cb"});
        const FeedStock& s = b.data.get_or(nullptr)->stocks.at(0);
        // The entry stays in the list with its price marked bad, and the members around it are
        // read as usual.
        QVERIFY(s.bad != 0);  // the price could not be read
        // The name contains digits and an exponent that look oversized, next to escaped quotes.
        // Only numbers outside of strings may be replaced, so the string's end has to be found
        // correctly.
        QCOMPARE(s.name, std::string("\"1e999\" 99999999999999999999"));  // texts stay as they are
        QVERIFY(!s.rate.is_integer && s.rate.decimal == 1.5);
        feed(d, b, R"({"type": "today_stocks", "date": "2026-01-05", "v": )" + n + R"(, "w": 18446744073709551615})");
        // In a message kept as plain JSON the oversized number becomes null, while 2^64 - 1 still
        // fits an unsigned integer and keeps its digits.
        QCOMPARE(dump(b.today.get()), std::string(R"({"type": "today_stocks", "date": "2026-01-05", "v": null, "w": 18446744073709551615})"));
        // What is not JSON stays not JSON.
        QVERIFY_EXCEPTION_THROWN(feed(d, b, R"({"type": "data", "stocks": [], "x": 012})"), FeedError);
        // An oversized number followed by a letter is a syntax error. Replacing numbers with null
        // must not turn such a text into valid JSON.
        QVERIFY_EXCEPTION_THROWN(feed(d, b, "{\"type\": \"data\", \"x\": " + n + "x}"), FeedError);
    }

    void themeRatesHaveABoundOfCodes() {
        FeedDispatcher d;
        FeedBoxes b;
        // Ten codes more than the limit, each sent once, so the last ten are refused.
        for (size_t i = 0; i < ThemeRatePending::kMaxCodes + 10; ++i)
            feed(d, b, R"({"type": "theme_rate_update", "code": "C)" + std::to_string(i) + R"(", "rate": 1})");
        // A code that is already waiting can still be updated when the collection is full.
        feed(d, b, R"({"type": "theme_rate_update", "code": "C0", "rate": 9})");
        ThemeRatePending p = *b.theme_rate_pending.get();
        QCOMPARE(p.size(), ThemeRatePending::kMaxCodes);
        // One handler for each code that was accepted, and one more for the second update of C0.
        QCOMPARE(b.queued.size(), int(ThemeRatePending::kMaxCodes) + 1);  // nothing queued for what was dropped
        // C0 is still at the front: an update changes the entry where it stands, unlike a
        // strong-stock session, which moves to the end.
        QCOMPARE(json_dump(p.updates().front()["rate"]), std::string("9"));
        QCOMPARE(p.take().size(), ThemeRatePending::kMaxCodes);
        QVERIFY(p.empty());
        // Taking the updates makes room again, so put() accepts a code and returns true.
        QVERIFY(p.put("C1", Json(1)));
    }

    void themeRatesCollapsePerCode() {
        FeedDispatcher d;
        FeedBoxes b;
        // Without a usable code there is nothing to file the update under: a missing, empty or
        // null code is ignored and does not create the collection.
        for (const char* m : {R"({"type": "theme_rate_update"})", R"({"type": "theme_rate_update", "code": ""})",
                              R"({"type": "theme_rate_update", "code": null, "rate": 1})"})
            feed(d, b, m);
        QVERIFY(!b.theme_rate_pending.has());
        QVERIFY(b.queued.isEmpty());
        feed(d, b, R"({"type": "theme_rate_update", "code": "A", "rate": 1.0, "value": 10, "price": 100})");
        feed(d, b, R"({"type": "theme_rate_update", "code": "B", "rate": -1.234})");
        feed(d, b, R"({"type": "theme_rate_update", "code": "A", "rate": 2.5})");
        // The members come in a different order than in the first update. The stored entry has a
        // fixed order: code, rate, value, price.
        feed(d, b, R"({"type": "theme_rate_update", "code": "A", "price": 120, "value": 12.5, "rate": 3})");
        // Every accepted update queues its handler, so there are four although the updates
        // collapse into two entries.
        QCOMPARE(b.queued, QStringList({"_ws_theme_rate_cb", "_ws_theme_rate_cb", "_ws_theme_rate_cb", "_ws_theme_rate_cb"}));
        QStringList values;
        const ThemeRatePending pending = *b.theme_rate_pending.get();
        for (const Json& v : pending.updates()) values << qs(json_dump_kept(v));
        // A keeps its third update and its place before B. B was sent without a value and a price,
        // and both are filled in as 0.
        QCOMPARE(values, QStringList({R"({"code": "A", "rate": 3, "value": 12.5, "price": 120})",
                                      R"({"code": "B", "rate": -1.234, "value": 0, "price": 0})"}));
        // A code that no map can key ends the connection.
        QVERIFY_EXCEPTION_THROWN(feed(d, b, R"({"type": "theme_rate_update", "code": [1]})"), FeedError);
        // Still four: the message with the list as its code failed before anything was queued.
        QCOMPARE(b.queued.size(), 4);
    }

    void ignoredMessages_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("no type") << R"({"stocks": []})";
        QTest::newRow("unknown type") << R"({"type": "welcome", "stocks": []})";
        // A type that is not a text is ignored like an unknown one and does not end the
        // connection.
        QTest::newRow("type not a text") << R"({"type": 1})";
        QTest::newRow("type null") << R"({"type": null})";
        // Types are compared with their case, so "Data" is not "data".
        QTest::newRow("type case") << R"({"type": "Data"})";
        // A refused login is not acted on here; the answer has no entry in the dispatch table.
        QTest::newRow("auth answer") << R"({"type": "auth", "ok": false})";
    }
    // The call must return without an exception, which the test would report as a failure, and
    // must leave the queue empty.
    void ignoredMessages() {
        QFETCH(QString, message);
        FeedDispatcher d;
        FeedBoxes b;
        feed(d, b, message.toStdString());
        QVERIFY(b.queued.isEmpty());
        QVERIFY(!b.data.has());
    }

    void connectionEndingMessages_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << QByteArray("hello") << "not JSON: ";
        QTest::newRow("cut short") << QByteArray(R"({"type": "data", "stocks": [)") << "not JSON: ";
        QTest::newRow("array") << QByteArray(R"([{"type": "data"}])") << "not a JSON object";
        QTest::newRow("text") << QByteArray(R"("data")") << "not a JSON object";
        QTest::newRow("number") << QByteArray("5") << "not a JSON object";
        // C3 opens a character of two bytes, but 28 is an ordinary bracket and cannot continue it.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"type\": \"data\", \"n\": \"\xC3\x28\"}") << "not JSON: ";
        QTest::newRow("trailing text") << QByteArray(R"({"type": "data"} x)") << "not JSON: ";
        // Broken UTF-8 in every kind of text a live list holds.
        const QByteArray head = "{\"type\": \"data\", \"stocks\": [{\"code\": \"005930\", \"name\": \"";
        // The text around the broken bytes is valid, including the Korean zone, so the error can
        // come from the name alone.
        const QByteArray tail = "\", \"rate\": 1.5, \"zone\": \"주력 영역\"}]}";
        QTest::newRow("name: lone continuation") << head + "삼\x80성" + tail << "not JSON: ";
        // C0 AF would decode to 2F, a slash, written in two bytes where one is enough. UTF-8
        // forbids such longer forms.
        QTest::newRow("name: overlong slash") << head + "\xC0\xAF" + tail << "not JSON: ";
        // Decodes to U+07FF, which fits in two bytes, so the form with three is not allowed.
        QTest::newRow("name: overlong three bytes") << head + "\xE0\x9F\xBF" + tail << "not JSON: ";
        // Decodes to U+D800, half of a UTF-16 pair and no character by itself.
        QTest::newRow("name: surrogate") << head + "\xED\xA0\x80" + tail << "not JSON: ";
        // Decodes to U+110000, one past the last code point.
        QTest::newRow("name: beyond U+10FFFF") << head + "\xF4\x90\x80\x80" + tail << "not JSON: ";
        QTest::newRow("name: F5 lead") << head + "\xF5\x80\x80\x80" + tail << "not JSON: ";
        // EC announces three bytes and the closing quote stands where the third should be. A
        // reader that skips by the announced length would swallow the quote.
        QTest::newRow("name: cut by the quote") << head + "성\xEC\x84" + tail << "not JSON: ";
        // The bad byte comes after 40 plain letters and two valid characters, so a check that
        // covers just the start of a text would miss it.
        QTest::newRow("name: long, broken late") << head + QByteArray(40, 'a') + "전자\xFF" + tail << "not JSON: ";
        QTest::newRow("code") << QByteArray("{\"type\": \"data\", \"stocks\": [{\"code\": \"00\xC3\", \"name\": \"a\"}]}")
                              << "not JSON: ";
        QTest::newRow("zone") << QByteArray("{\"type\": \"data\", \"stocks\": [{\"name\": \"a\", \"zone\": \"\xEC\xA3\xBC\xEB\xA0\"}]}")
                              << "not JSON: ";
        // The member is not one the typed list keeps, yet its text is checked as well.
        QTest::newRow("other member's text") << QByteArray("{\"type\": \"data\", \"stocks\": [{\"name\": \"a\", \"memo\": [\"\xE2\x82\"]}]}")
                                             << "not JSON: ";
        QTest::newRow("member name") << QByteArray("{\"type\": \"data\", \"stocks\": [{\"n\xE9\": 1}]}") << "not JSON: ";
        QTest::newRow("zone counts") << QByteArray("{\"type\": \"data\", \"zone\": {\"\xF0\x9F\": 1}}") << "not JSON: ";
        // Nesting past the bound, in a frame the fast reader hands on and in
        // the message kinds kept whole as plain JSON.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        // A parser that recurses once per level could exhaust the stack here. The bound has to
        // stop it first and turn the depth into an ordinary error.
        QTest::newRow("100,000 levels in a live list") << "{\"type\": \"data\", \"zone\": " + deep + "}" << "not JSON: ";
        QTest::newRow("100,000 levels in a price result") << "{\"type\": \"price_result\", \"high\": " + deep + "}"
                                                          << "not JSON: ";
        // The outer object is a level of its own, so kJsonMaxDepth arrays inside it make one level
        // too many.
        QTest::newRow("one past the bound") << "{\"type\": \"today_stocks\", \"stocks\": " +
                                                   QByteArray(kJsonMaxDepth, '[') + QByteArray(kJsonMaxDepth, ']') + "}"
                                            << "not JSON: ";
    }

    void connectionEndingMessages() {
        QFETCH(QByteArray, message);
        QFETCH(QString, error);
        FeedDispatcher d;
        FeedBoxes b;
        try {
            // Passes the bytes and their length straight from the QByteArray, without a copy in a
            // std::string.
            d.dispatch(message.constData(), message.size(), b);
            // Reached when dispatch did not throw. QFAIL records the failure and returns from the
            // test.
            QFAIL("no error");
        } catch (const FeedError& e) {
            // Compared as a prefix, because the parser's own details follow "not JSON: ".
            QVERIFY2(QString(e.what()).startsWith(error), e.what());
        }
        QVERIFY(b.queued.isEmpty());
        QVERIFY(!b.data.has());
        // The dispatcher goes on with the next message.
        feed(d, b, R"({"type": "data"})");
        QCOMPARE(b.queued, QStringList{"_ws_data_cb"});
    }

    // Texts of every length of UTF-8 character are read as they came.
    void wellFormedUtf8IsKept() {
        FeedDispatcher d;
        FeedBoxes b;
        // Characters of two, three and four bytes, followed by 20 plain letters and one more of
        // three bytes: 2 + 6 + 4 + 20 + 3 = 35 bytes in all.
        const std::string name = "é삼성\U0001F600" + std::string(20, 'x') + "€";
        feed(d, b, "{\"type\": \"data\", \"stocks\": [{\"code\": \"é1\", \"name\": \"" + name + "\", \"memo\": \"𝄞\"}]}");
        FeedStocksPtr p = b.data.get_or(nullptr);
        QVERIFY(p);
        QCOMPARE(p->stocks.size(), size_t(1));
        // Compared byte for byte, with no conversion to QString that could hide a changed byte.
        QCOMPARE(std::string(p->stocks[0].name), name);
        QCOMPARE(std::string(p->stocks[0].code), std::string("é1"));
    }

    void largeObjectsKeepOrderAndLastValue() {
        FeedDispatcher d;
        FeedBoxes b;
        std::string m = R"({"type": "all_close_data", "data": {)";
        // Writes d40 down to d1, so neither sorting by name nor reversing would give the same
        // order.
        for (int i = 40; i > 0; --i) m += "\"d" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
        // Repeats a name from the middle of the object, this time with a text instead of a number.
        m += R"("d7": "again"}})";
        feed(d, b, m);
        const Json data = (*b.all_close.get())["data"];
        // The repeated name does not add a member, so there are 40 and not 41.
        QCOMPARE(data.size(), size_t(40));
        QCOMPARE(qs(data.begin().key()), QString("d40"));
        QCOMPARE(qs(json_dump(data["d7"])), QString("\"again\""));
        // d40 stands at index 0, so d7 stands at 40 - 7 = 33. It took the later value but kept the
        // place where it first appeared.
        QCOMPARE(qs(std::next(data.begin(), 33).key()), QString("d7"));
    }
};

// Runs without an application object: these tests call the dispatcher directly and wait for no
// events.
QTEST_APPLESS_MAIN(TestFeedDispatch)
#include "test_feed_dispatch.moc"
