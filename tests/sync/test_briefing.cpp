// The briefing without widgets: the badge's time stamp script, the document
// with its defaults, this month's figures, the deck's rows, rates, gauges and
// slide sets, and the generated page's escaping.
#include <QtTest>

#include "app/ceilings.h"
#include "sync/briefing.h"

using namespace pelamir;

// This lets a Json value travel in the QVariant behind addColumn and QFETCH. It has to stand
// outside any namespace and before the first table that uses the type.
Q_DECLARE_METATYPE(pelamir::Json)

// A JSON text written with single quotes, for readable tables.
static Json J(const char* s) {
    Json j;
    // Every single quote becomes a double one, so the table texts cannot contain an apostrophe. A
    // text that does not parse is a mistake in the test itself and stops the whole run.
    if (!json_parse(QByteArray(s).replace('\'', '"'), &j)) qFatal("bad test JSON: %s", s);
    return j;
}

// A reply that passes for a successful download, so that a test's outcome depends on the body
// alone.
static HttpResult ok(const QByteArray& body) {
    HttpResult r;
    r.kind = HttpResult::Ok;
    r.status = 200;
    r.body = body;
    return r;
}

class TestBriefing : public QObject {
    Q_OBJECT

private slots:
    // What the badge's check hands to the page, from the document as served.
    void timestampScript_data() {
        // The init column is the script for a second argument of true, which also stores the stamp
        // as last seen. The later column is for false: it leaves the last seen value alone and
        // calls checkBriefingNew() with the stamp.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("init");   // "" : nothing handed over
        QTest::addColumn<QString>("later");
        // The quotes belong to the value, because the script carries the stamp as a JSON literal.
        const QString a = "\"2026-03-02 15:40:00\"";
        QTest::newRow("updated_at") << QByteArray(R"({"created_at": "x", "updated_at": "2026-03-02 15:40:00"})")
                                    << "window._briefingUpdatedAt=" + a + ";window._briefingLastSeen=" + a +
                                           ";_briefingLastSeen=" + a + ";"
                                    << "window._briefingUpdatedAt=" + a + ";checkBriefingNew(" + a + ");";
        QTest::newRow("empty updated_at: created_at")
            << QByteArray(R"({"updated_at": "", "created_at": "c1"})")
            << "window._briefingUpdatedAt=\"c1\";window._briefingLastSeen=\"c1\";_briefingLastSeen=\"c1\";"
            << "window._briefingUpdatedAt=\"c1\";checkBriefingNew(\"c1\");";
        // The bytes e2 80 a8 are U+2028, a line separator that JSON allows inside a string but
        // older JavaScript takes as a line end. Writing everything outside ASCII as an escape
        // keeps the script in one piece.
        QTest::newRow("non-ASCII escaped") << QByteArray("{\"updated_at\": \"3월 2일\xe2\x80\xa8\"}")
                                           << "window._briefingUpdatedAt=\"3\\uc6d4 2\\uc77c\\u2028\";window._briefingLastSeen="
                                              "\"3\\uc6d4 2\\uc77c\\u2028\";_briefingLastSeen=\"3\\uc6d4 2\\uc77c\\u2028\";"
                                           << "window._briefingUpdatedAt=\"3\\uc6d4 2\\uc77c\\u2028\";checkBriefingNew("
                                              "\"3\\uc6d4 2\\uc77c\\u2028\");";
        // The stamp is passed on as the JSON value it was, so a number appears without quotes.
        QTest::newRow("a number keeps its type") << QByteArray(R"({"updated_at": 17})")
                                                 << "window._briefingUpdatedAt=17;window._briefingLastSeen=17;_briefingLastSeen=17;"
                                                 << "window._briefingUpdatedAt=17;checkBriefingNew(17);";
        QTest::newRow("both empty") << QByteArray(R"({"updated_at": "", "created_at": ""})") << "" << "";
        QTest::newRow("neither") << QByteArray(R"({"major": []})") << "" << "";
        QTest::newRow("not an object") << QByteArray(R"(["2026-03-02"])") << "" << "";
        QTest::newRow("not JSON") << QByteArray("<html>") << "" << "";
        QTest::newRow("not UTF-8") << QByteArray("{\"updated_at\": \"\xff\"}") << "" << "";
        // The text is well-formed JSON, but nested so deeply that a parser calling itself for each
        // level could run out of stack. It must come back as no script and not as a crash.
        QTest::newRow("100,000 levels") << "{\"updated_at\": \"x\", \"major\": " + QByteArray(100000, '[') +
                                               QByteArray(100000, ']') + "}"
                                        << "" << "";
    }
    void timestampScript() {
        QFETCH(QByteArray, body);
        QFETCH(QString, init);
        QFETCH(QString, later);
        // A missing script and an empty one both end up as the empty text here, which is what the
        // table's empty columns stand for.
        QCOMPARE(briefing_ua_script_for(ok(body), true).value_or(QString()), init);
        QCOMPARE(briefing_ua_script_for(ok(body), false).value_or(QString()), later);
    }

    // The document's lists keep their first kMaxZoneStocks entries.
    void documentListsWithinTheirCeiling() {
        QByteArray major = "[";
        // The loop includes its upper bound and so writes one entry more than the ceiling. Only
        // the first differs, so the check on entry 0 shows that the list is cut at its end.
        for (size_t i = 0; i <= kMaxZoneStocks; ++i) major += i ? ", \"s\"" : "\"first\"";
        const std::optional<Json> doc = read_briefing_document(ok(R"({"updated_at": "t", "major": )" + major + "]}"));
        QVERIFY(doc);
        QCOMPARE((*doc)["major"].size(), kMaxZoneStocks);
        QCOMPARE((*doc)["major"][0].get<std::string>(), std::string("first"));
    }

    void failedReplyHandsNothing() {
        // This body would give a script in a good reply, so only the kind and status set below can
        // be the reason for getting none.
        HttpResult r = ok(R"({"updated_at": "t"})");
        r.kind = HttpResult::Status;
        r.status = 500;
        QVERIFY(!briefing_ua_script_for(r, true));
    }

    // Members of the wrong type read as their defaults.
    void statusDefaults_data() {
        QTest::addColumn<Json>("doc");
        QTest::addColumn<QString>("expected");  // major | trade | stats | msgs
        // These defaults replace stats as a whole when it is missing or no object. The next row
        // shows that they are not merged in: a document with only d2_rate keeps only that.
        const QString defStats = R"({"major_rate": 0, "trade_rate": 0, "d1_rate": 0})";
        QTest::newRow("empty") << J("{}") << "[] | [] | " + defStats + " | {}";
        QTest::newRow("as given") << J("{'major': ['a'], 'trade': [{'name': 'b'}], 'stats': {'d2_rate': 5}, 'msgs': {'x': ''}}")
                                  << R"(["a"] | [{"name": "b"}] | {"d2_rate": 5} | {"x": ""})";
        QTest::newRow("wrong types") << J("{'major': null, 'trade': 'x', 'stats': [1], 'msgs': 3}")
                                     << "[] | [] | " + defStats + " | {}";
    }
    void statusDefaults() {
        QFETCH(Json, doc);
        QFETCH(QString, expected);
        const BriefingStatus b = briefing_status_from(doc);
        // Dumping to text also compares the form of the numbers, so an integer 0 and a decimal 0.0
        // would not pass for each other.
        const QString got = QString::fromStdString(json_dump_kept(b.major) + " | " + json_dump_kept(b.trade) + " | " +
                                                   json_dump_kept(b.stats) + " | " + json_dump_kept(b.msgs));
        QCOMPARE(got, expected);
    }

    // This month's decided picks; the rate with one decimal, or the integer 0.
    void monthFigures_data() {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("expected");  // "" : the step fails
        // Builds a reply from pairs of save day and final mark. The stock name is the same
        // throughout, so records are counted one by one and not by distinct name.
        auto recs = [](std::initializer_list<std::pair<const char*, const char*>> rows) {
            Json r = Json::array();
            for (auto& [day, mark] : rows) r.push_back({{"저장일", day}, {"최종승패", mark}, {"종목명", "가"}});
            return Json{{"records", r}};
        };
        // 2 of 3 is 66.666 per cent, which is rounded to 66.7.
        QTest::newRow("2 of 3") << recs({{"2026-03-02", "승"}, {"2026-03-03", "패"}, {"2026-03-04", "승"}})
                                << R"({"total": 3, "win": 2, "loss": 1, "rate": 66.7})";
        QTest::newRow("1 of 8") << recs({{"2026-03-01", "승"}, {"2026-03-02", "패"}, {"2026-03-03", "패"},
                                         {"2026-03-04", "패"}, {"2026-03-05", "패"}, {"2026-03-06", "패"},
                                         {"2026-03-07", "패"}, {"2026-03-08", "패"}})
                                << R"({"total": 8, "win": 1, "loss": 7, "rate": 12.5})";
        // With four decided picks the rate comes from a division and stays a decimal, 0.0. With
        // none decided there is nothing to divide by, and the rate is the integer 0.
        QTest::newRow("0 of 4: a decimal zero")
            << recs({{"2026-03-02", "패"}, {"2026-03-03", "패"}, {"2026-03-04", "패"}, {"2026-03-05", "패"}})
            << R"({"total": 4, "win": 0, "loss": 4, "rate": 0.0})";
        // Each record fails for its own reason: another month, no mark yet, a day whose text does
        // not begin with 2026-03, and a mark with a blank before it.
        QTest::newRow("none decided: the integer 0")
            << recs({{"2026-02-27", "승"}, {"2026-03-02", ""}, {"2026-3-5", "승"}, {"2026-03-06", " 승"}})
            << R"({"total": 0, "win": 0, "loss": 0, "rate": 0})";
        QTest::newRow("no records member") << J("{}") << R"({"total": 0, "win": 0, "loss": 0, "rate": 0})";
        QTest::newRow("records null") << J("{'records': null}") << R"({"total": 0, "win": 0, "loss": 0, "rate": 0})";
        // A save day of the wrong type makes the whole step fail. A missing day or a mark that is
        // no text, further down, only leaves that record out.
        QTest::newRow("a save day that is no text") << J("{'records': [{'저장일': 20260302, '최종승패': '승'}]}") << "";
        QTest::newRow("a record that is no object") << J("{'records': ['2026-03-02']}") << "";
        QTest::newRow("records no list") << J("{'records': 'x'}") << "";
        QTest::newRow("missing day and mark are skipped")
            << J("{'records': [{'최종승패': '승'}, {'저장일': '2026-03-02'}, {'저장일': '2026-03-02', '최종승패': 1}]}")
            << R"({"total": 0, "win": 0, "loss": 0, "rate": 0})";
        // More records than the store's ceiling are not counted at all.
        Json many = Json::array();
        // The bound is included, so this makes one record more than the ceiling. Empty objects
        // count for nothing in the figures, so only their number can cause the failure.
        for (size_t i = 0; i <= kMaxPickRows; ++i) many.push_back(Json::object());
        QTest::newRow("more records than the ceiling") << Json{{"records", many}} << "";
        // Taking one away leaves exactly the ceiling, which must still be accepted. The row above
        // holds its own copy of the list and is not affected.
        many.erase(many.begin());
        QTest::newRow("records at the ceiling") << Json{{"records", many}} << R"({"total": 0, "win": 0, "loss": 0, "rate": 0})";
    }
    void monthFigures() {
        QFETCH(Json, reply);
        QFETCH(QString, expected);
        const std::optional<Json> m = monthly_result(reply, "2026-03");
        // A failed step gives no value and is shown as the empty text, unlike a month without
        // decided picks, which gives a full object of zeros.
        QCOMPARE(m ? QString::fromStdString(json_dump_kept(*m)) : QString(), expected);
    }

    // Each stock with its fallbacks, and its rate text.
    void rows_data() {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("value");
        QTest::newRow("full") << J("{'name': '삼성전자', 'rate': 3.5, 'value_str': '1,234억'}") << "삼성전자" << "+3.50%"
                              << "1,234억";
        // An empty name and a rate of 0 count as not given, just like the absent value_str, so all
        // three come from the Korean members.
        QTest::newRow("fallbacks") << J("{'name': '', '종목명': '가', 'rate': 0, '등락률': 3.5, '거래대금문자': '9억'}") << "가"
                                   << "+3.50%" << "9억";
        QTest::newRow("nothing") << J("{}") << "" << "+0.00%" << "";
        QTest::newRow("a bare text") << Json("하이닉스") << "하이닉스" << "+0.00%" << "";
        // An item that is no object serves as the name itself, and a number is turned into its
        // text.
        QTest::newRow("a bare number") << Json(5.5) << "5.5" << "+0.00%" << "";
        QTest::newRow("negative, half-even on the binary value") << J("{'rate': -1.234}") << "" << "-1.23%" << "";
        QTest::newRow("numeric text") << J("{'rate': ' 2.5 '}") << "" << "+2.50%" << "";
        // A text must be a plain number here, blanks around it aside; the per-cent sign makes it
        // unreadable. An unreadable rate is shown as a dash, a missing one as +0.00%.
        QTest::newRow("text with a per-cent sign") << J("{'rate': '2.5%'}") << "" << "-" << "";
        QTest::newRow("no number") << J("{'rate': '급등'}") << "" << "-" << "";
        QTest::newRow("a list") << J("{'rate': [1]}") << "" << "-" << "";
        // Negative zero counts as not given too, and the fallback is another one. The text must
        // still carry a plus sign.
        QTest::newRow("negative zero") << J("{'rate': -0.0, '등락률': -0.0}") << "" << "+0.00%" << "";
        // Numbers in text members keep the form they have in the document: 7 without a point and
        // 12.0 with one.
        QTest::newRow("numbers as names") << J("{'name': 7, 'value_str': 12.0}") << "7" << "+0.00%" << "12.0";
    }
    void rows() {
        QFETCH(Json, item);
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(QString, value);
        const BriefingRow r = briefing_row(item, true);
        QCOMPARE(r.name, name);
        QCOMPARE(briefing_rate_text(r.rate), rate);
        QCOMPARE(r.value, value);
    }

    // Wins half-even, losses from the total, gauge length rate x 3.45.
    void areas_data() {
        QTest::addColumn<Json>("stats");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("wins");
        QTest::addColumn<QString>("losses");
        QTest::addColumn<int>("gauge");
        // Half of 5 is 2.5, which goes to the even 2, and the losses are what is left, 3. The
        // gauge is 50 x 3.45 = 172.5, which becomes 172.
        QTest::newRow("5 at 50") << J("{'d1_rate': 50, 'd1_total': 5}") << "50" << "5" << "2" << "3" << 172;
        // Here 3.5 goes up to the even 4. Always rounding down would give 3, always rounding
        // halves up would give 3 in the row above.
        QTest::newRow("7 at 50") << J("{'d1_rate': 50, 'd1_total': 7}") << "50" << "7" << "4" << "3" << 172;
        // 70 x 3.45 = 241.5 becomes 242, so the gauge is not simply cut off after the point. The
        // rate keeps its decimal form in the text.
        QTest::newRow("70 %") << J("{'d1_rate': 70.0, 'd1_total': 10}") << "70.0" << "10" << "7" << "3" << 242;
        QTest::newRow("100 %") << J("{'d1_rate': 100, 'd1_total': 1}") << "100" << "1" << "1" << "0" << 345;
        // The length is not limited at the top: 120 x 3.45 = 414 goes past the 345 of a full 100
        // per cent.
        QTest::newRow("above 100 closes the circle") << J("{'d1_rate': 120}") << "120" << "0" << "0" << "0" << 414;
        // The gauge depends on the rate alone: 55 x 3.45 = 189.75 becomes 190 even without a
        // total.
        QTest::newRow("no total, whatever the rate") << J("{'d1_rate': 55.0}") << "55.0" << "0" << "0" << "0" << 190;
        QTest::newRow("missing") << J("{}") << "0" << "0" << "0" << "0" << 0;
        // Unlike the rate of a stock row, a figure given as text is not converted here, even when
        // it looks like a number.
        QTest::newRow("texts read as 0") << J("{'d1_rate': '50', 'd1_total': '5'}") << "0" << "0" << "0" << "0" << 0;
        // The losses are the decimal total minus the integer wins, 5.0 - 2, and so come out as the
        // decimal 3.0.
        QTest::newRow("a decimal total keeps its form") << J("{'d1_rate': 50, 'd1_total': 5.0}") << "50" << "5.0" << "2"
                                                        << "3.0" << 172;
        // -10 per cent of 3 is -0.3, which rounds to 0 wins and leaves 3 losses. The gauge would
        // be -34.5 and is held at 0.
        QTest::newRow("a negative rate draws no arc") << J("{'d1_rate': -10, 'd1_total': 3}") << "-10" << "3" << "0"
                                                      << "3" << 0;
        QTest::newRow("stats no object") << Json("x") << "0" << "0" << "0" << "0" << 0;
    }
    void areas() {
        QFETCH(Json, stats);
        QFETCH(QString, rate);
        QFETCH(QString, total);
        QFETCH(QString, wins);
        QFETCH(QString, losses);
        QFETCH(int, gauge);
        // The second argument is the prefix of the members to read, here d1_rate and d1_total.
        const BriefingArea a = briefing_area(stats, "d1");
        QCOMPARE(briefing_number_text(a.rate), rate);
        QCOMPARE(briefing_number_text(a.total), total);
        QCOMPARE(briefing_number_text(a.wins), wins);
        QCOMPARE(briefing_number_text(a.losses), losses);
        QCOMPARE(a.gauge, gauge);
    }

    void slideSets() {
        // These five slides follow in each of the four cases. The two flags only decide whether
        // major and trade stand between them and the opening pair, in that order.
        const QStringList tail{"mwr", "twr", "d1", "d2", "month"};
        QCOMPARE(briefing_active_slides(false, false), QStringList({"intro", "all"}) + tail);
        QCOMPARE(briefing_active_slides(false, true), QStringList({"intro", "all", "trade"}) + tail);
        QCOMPARE(briefing_active_slides(true, false), QStringList({"intro", "all", "major"}) + tail);
        QCOMPARE(briefing_active_slides(true, true), QStringList({"intro", "all", "major", "trade"}) + tail);
    }

    // Slide texts: the document's when given as a text (also empty), the
    // defaults with the document's numbers otherwise.
    void slideTexts() {
        // One stock in the first list and two in the second make the total of 3 in the text of the
        // slide "all". The stats have no d2_rate, on which the d2 text below depends.
        const BriefingDeck d = briefing_deck(J("[{'name': 'a'}]"), J("['b', 'c']"),
                                             J("{'major_rate': 55.0, 'trade_rate': 40, 'd1_rate': 12.5}"),
                                             monthly_default(), J("{'intro_msg': '', 'trade_msg': '매매 <b>', 'd2_msg': 5}"),
                                             QDate(2026, 3, 2));
        // A text that is given but empty counts as given, so the default does not take its place.
        QCOMPARE(d.texts.at("intro"), QString());
        QCOMPARE(d.texts.at("all"), QString::fromUtf8("오늘 총 3종목이 포착됐어요."));
        QCOMPARE(d.texts.at("major"), QString::fromUtf8("주력 영역 종목입니다."));
        // The deck holds the text as it came, markup characters included. Escaping is left to
        // briefing_page_html(), so any other user of these texts has to escape them itself.
        QCOMPARE(d.texts.at("trade"), QString::fromUtf8("매매 <b>"));
        QCOMPARE(d.texts.at("mwr"), QString::fromUtf8("주력 영역 승률 55.0%입니다."));
        QCOMPARE(d.texts.at("twr"), QString::fromUtf8("매매 영역 승률 40%입니다."));
        QCOMPARE(d.texts.at("d1"), QString::fromUtf8("1일차 승률 12.5%입니다."));
        // A text of the wrong type reads as the default.
        QCOMPARE(d.texts.at("d2"), QString::fromUtf8("2일차 승률 0%입니다."));
        QCOMPARE(d.date_text, QString("2026 . 03 . 02"));
        // Both lists have rows, so major and trade join the seven slides that are always there.
        QCOMPARE(d.slides.size(), 9);
        // Wrong types for the lists give no rows.
        const BriefingDeck e = briefing_deck(Json(3), Json(nullptr), Json("x"), Json(1), Json::array(), QDate(2026, 3, 2));
        QCOMPARE(e.slides.size(), 7);
        QCOMPARE(e.texts.at("all"), QString::fromUtf8("오늘 총 0종목이 포착됐어요."));
        // The number passed as the monthly figures is replaced by the default object.
        QCOMPARE(QString::fromStdString(json_dump_kept(e.monthly)), QString(R"({"total": 0, "win": 0, "loss": 0, "rate": 0})"));
    }

    // Texts from the document never become markup in the page.
    void pageEscapesEveryText() {
        // Contains all five characters that matter in HTML text and attributes: both angle
        // brackets, the ampersand and both kinds of quote.
        const char* evil = "<img src=x onerror=alert(1)>&\"'";
        Json item = {{"name", evil}, {"rate", evil}, {"value_str", evil}};
        Json msgs = Json::object();
        for (const char* k : {"intro_msg", "all_msg", "major_msg", "trade_msg", "mwr_msg", "twr_msg", "d1_msg", "d2_msg"})
            msgs[k] = evil;
        // The same item stands in both lists, so the major and trade slides are built as well and
        // their rows go through the check.
        const QString html = briefing_page_html(
            briefing_deck(Json::array({item}), Json::array({item}), Json::object(), monthly_default(), msgs, QDate(2026, 3, 2)));
        QVERIFY(!html.contains("<img"));
        QVERIFY(!html.contains("onerror=alert(1)>"));
        // The escaped form must be present; a page that simply dropped the text would pass the two
        // checks above.
        QVERIFY(html.contains("&lt;img src=x onerror=alert(1)&gt;&amp;&quot;&#x27;"));
        // The slide names stand inside a script, so their quotes must stay as they are and not be
        // escaped for HTML.
        QVERIFY(html.contains(R"(var ACTIVE_SLIDES = ["intro", "all", "major", "trade", "mwr", "twr", "d1", "d2", "month"];)"));
    }
};

// No application object is created, so code called from these tests must not rely on one, for
// example through an event loop.
QTEST_APPLESS_MAIN(TestBriefing)
#include "test_briefing.moc"
