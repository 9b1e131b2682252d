// The timelines between the data server and the page: what a reply's
// "timeline" member counts as, the popup's overlay of the local captures on
// the server's hours, and the exact scripts that carry them.
#include <QtTest>

#include "app/ceilings.h"
#include "app/json.h"
#include "sync/timeline_sync.h"
#include "tests/feed/feed_log.h"

using namespace pelamir;

namespace {

LiveStock local_stock(const std::string& name) {
    LiveStock s;
    s.code = "000000";
    s.name = name;
    s.price = FeedNumber::of_integer(1000);
    s.rate = FeedNumber::of_decimal(5.0);
    s.value = FeedNumber::of_integer(700);
    s.m_cap = FeedNumber::of_integer(9000);
    s.r_s = 3;
    s.v_s = 3;
    s.t_s = 6;
    s.zone = "주력 영역";
    s.zone_color = "#f87171";
    s.size_class = "중소형";
    return s;
}

// "11:00=a,b; 12:00" -> a local timeline (an hour without "=" is an empty list).
Timeline local_of(const QString& text) {
    Timeline t;
    for (const QString& part : text.split("; ", Qt::SkipEmptyParts)) {
        const QStringList kv = part.split('=');
        std::vector<LiveStock> stocks;
        if (kv.size() > 1)
            for (const QString& n : kv[1].split(',')) stocks.push_back(local_stock(n.toStdString()));
        t.set(kv[0].toStdString(), std::move(stocks));
    }
    return t;
}

// A timeline text written back in the form of local_of: the names of each
// hour's entries, or the JSON of a value that is not a list.
QString shape(const std::string& text) {
    Json doc;
    if (!json_parse(text, &doc) || !doc.is_object()) return "not an object: " + QString::fromStdString(text);
    QStringList hours;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        QString h = QString::fromStdString(it.key());
        if (!it->is_array()) {
            hours << h + "=" + QString::fromStdString(json_dump_kept(*it));
            continue;
        }
        QStringList names;
        for (const Json& e : *it) names << QString::fromStdString(e.value("name", std::string("?")));
        hours << (names.isEmpty() ? h : h + "=" + names.join(','));
    }
    return hours.join("; ");
}

ApiReply ok_reply(const char* body) {
    ApiReply r;
    r.ok = true;
    r.object = Json::parse(body);
    return r;
}

}  // namespace

class TestTimelineSync : public QObject {
    Q_OBJECT
private slots:
    // The member "timeline" of a reply: a false value is an empty timeline,
    // an object is the timeline, anything else fails like a failed request.
    void readTimeline_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("timeline");
        QTest::addColumn<QString>("error");
        QTest::newRow("absent") << QByteArray(R"({"status": "ok"})") << true << "{}" << "";
        QTest::newRow("null") << QByteArray(R"({"timeline": null})") << true << "{}" << "";
        QTest::newRow("empty list") << QByteArray(R"({"timeline": []})") << true << "{}" << "";
        QTest::newRow("false") << QByteArray(R"({"timeline": false})") << true << "{}" << "";
        QTest::newRow("empty object") << QByteArray(R"({"timeline": {}})") << true << "{}" << "";
        QTest::newRow("an hour") << QByteArray(R"({"timeline": {"10:00": [], "x": 1}})") << true
                                 << R"({"10:00": [], "x": 1})" << "";
        const QString notObject = "TypeError: timeline is not an object";
        QTest::newRow("a list") << QByteArray(R"({"timeline": [{"10:00": []}]})") << false << "{}" << notObject;
        QTest::newRow("a text") << QByteArray(R"({"timeline": "10:00"})") << false << "{}" << notObject;
        QTest::newRow("a number") << QByteArray(R"({"timeline": 5})") << false << "{}" << notObject;
    }
    void readTimeline() {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, timeline);
        QFETCH(QString, error);
        const TimelineRead r = read_timeline(ok_reply(body.constData()));
        QCOMPARE(r.ok, ok);
        QCOMPARE(QString::fromStdString(json_dump_kept(r.timeline)), timeline);
        QCOMPARE(QString::fromStdString(r.error), error);
    }

    // A reply's timeline within its ceilings: kMaxZoneStocks entries a list,
    // kMaxTimelineKeys keys with the six hours kept wherever they stand; one
    // WARN line for the whole reply.
    void readTimelineCeilings() {
        std::string body = R"({"timeline": {)";
        for (size_t i = 0; i < kMaxTimelineKeys; ++i) body += "\"k" + std::to_string(i) + "\": [], ";
        body += R"("10:00": [)";
        for (size_t i = 0; i <= kMaxZoneStocks; ++i) body += (i ? ", " : "") + std::to_string(i);
        body += R"(], "15:00": [1, 2]}})";
        clear_debug_log();
        const TimelineRead r = read_timeline(ok_reply(body.c_str()));
        QVERIFY(r.ok);
        QCOMPARE(r.timeline.size(), kMaxTimelineKeys - 6 + 2);  // of the other keys, room is left for all six hours
        QCOMPARE(r.timeline.begin().key(), std::string("k0"));
        QVERIFY(r.timeline.contains("k" + std::to_string(kMaxTimelineKeys - 7)));
        QVERIFY(!r.timeline.contains("k" + std::to_string(kMaxTimelineKeys - 6)));
        QCOMPARE(r.timeline["10:00"].size(), kMaxZoneStocks);
        QCOMPARE(r.timeline["10:00"].back().get<size_t>(), kMaxZoneStocks - 1);
        QCOMPARE(r.timeline["15:00"].size(), size_t(2));
        debug_log_flush();
        const QStringList log = debug_log_lines();
        QCOMPARE(count_lines(log, "[WARN] 목록 한도 초과 (/timeline)"), 1);
        QVERIFY2(log.join('\n').contains(QString("항목 %1개 버림 (목록 2개)").arg(6 + 1)), qPrintable(log.join('\n')));

        // At the ceilings nothing goes and nothing is logged.
        clear_debug_log();
        std::string full = R"({"timeline": {"10:00": [)";
        for (size_t i = 0; i < kMaxZoneStocks; ++i) full += (i ? ", " : "") + std::to_string(i);
        full += "]}}";
        QCOMPARE(read_timeline(ok_reply(full.c_str())).timeline["10:00"].size(), kMaxZoneStocks);
        debug_log_flush();
        QCOMPARE(debug_log_lines(), QStringList());
    }

    void failedRequestNamesKindAndReason() {
        ApiReply r;
        r.kind = "ConnectionError";
        r.error = "Connection refused";
        QCOMPARE(QString::fromStdString(read_timeline(r).error), QString("ConnectionError: Connection refused"));
        QVERIFY(!read_timeline(r).ok);
        r.error.clear();
        QCOMPARE(QString::fromStdString(read_timeline(r).error), QString("ConnectionError"));
    }

    // Non-empty local hours replace the server's list of that hour or follow
    // the server's hours; empty ones leave the server's list; the server's
    // hours keep their order, also hours outside 10:00 to 15:00.
    void overlay_data() {
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("merged");
        QTest::newRow("server 10 and 11, local 11 and an empty 12")
            << QByteArray(R"({"10:00": [{"name": "s1"}], "11:00": [{"name": "s2"}]})") << "11:00=L1,L2; 12:00"
            << "10:00=s1; 11:00=L1,L2";
        QTest::newRow("empty local hour keeps the server's list")
            << QByteArray(R"({"10:00": [{"name": "s1"}], "11:00": [{"name": "s2"}]})") << "10:00; 11:00=L"
            << "10:00=s1; 11:00=L";
        QTest::newRow("added hours in local order after the server's")
            << QByteArray(R"({"12:00": [{"name": "s"}], "09:00": [{"name": "early"}]})") << "13:00=a; 10:00=b"
            << "12:00=s; 09:00=early; 13:00=a; 10:00=b";
        QTest::newRow("no server hours") << QByteArray("{}") << "10:00=a; 11:00=b,c" << "10:00=a; 11:00=b,c";
        QTest::newRow("no local hours") << QByteArray(R"({"10:00": [], "11:00": [{"name": "s"}]})") << ""
                                        << "10:00; 11:00=s";
        QTest::newRow("nothing at all") << QByteArray("{}") << "" << "";
        QTest::newRow("server hour not a list")
            << QByteArray(R"({"10:00": "x", "11:00": {"a": 1}})") << "10:00=L" << R"(10:00=L; 11:00={"a": 1})";
    }
    void overlay() {
        QFETCH(QByteArray, server);
        QFETCH(QString, local);
        QFETCH(QString, merged);
        QCOMPARE(shape(overlay_timeline_text(Json::parse(server.constData()), local_of(local))), merged);
    }

    // Local entries with every member as captured, server entries as they
    // came: numbers keep their kind, Hangul stays, U+2028 is escaped.
    void overlayText() {
        const Json server = Json::parse(u8R"({"10:00": [{"name": "가\u2028나", "rate": 12.0, "value": 5, "x": [1.50]}]})");
        QCOMPARE(QString::fromStdString(overlay_timeline_text(server, local_of("11:00=다"))),
                 QString::fromUtf8(
                     "{\"10:00\": [{\"name\": \"가\\u2028나\", \"rate\": 12.0, \"value\": 5, \"x\": [1.5]}], "
                     "\"11:00\": [{\"name\": \"다\", \"code\": \"000000\", \"price\": 1000, \"rate\": 5.0, \"m_cap\": 9000, "
                     "\"value\": 700, \"r_s\": 3, \"v_s\": 3, \"t_s\": 6, \"zone\": \"주력 영역\", \"zone_color\": "
                     "\"#f87171\", \"size_class\": \"중소형\"}]}"));
    }

    // The three scripts, exactly: the timeline as an object literal with
    // Hangul as it is, the history date as an ASCII-escaped string.
    void scripts() {
        const std::string text =
            timeline_text(Json::parse(u8R"({"10:00": [{"name": "삼성<b>전자</b>", "zone": "주력 영역", "rate": 2.50}]})"));
        const QString tl = QString::fromUtf8(
            "{\"10:00\": [{\"name\": \"삼성<b>전자</b>\", \"zone\": \"주력 영역\", \"rate\": 2.5}]}");
        QCOMPARE(QString::fromStdString(text), tl);
        QCOMPARE(timeline_start_script(text), "updateTimeline(" + tl + ")");
        QCOMPARE(open_timeline_script(text), "updateTimeline(" + tl + ");openTimelinePopup()");
        QCOMPARE(hi_timeline_script(text, "2025-06-04"), "_hiRenderHeatmapFromData(" + tl + ",\"2025-06-04\")");
        QCOMPARE(hi_timeline_script("{}", QString::fromUtf8("6월 4일\u2028\"")),
                 QString("_hiRenderHeatmapFromData({},\"6\\uc6d4 4\\uc77c\\u2028\\\"\")"));
        QCOMPARE(hi_timeline_script("{}", QString()), QString("_hiRenderHeatmapFromData({},\"\")"));
    }

    void historyQuery() {
        QVERIFY(!timeline_query(QString()));
        QCOMPARE(timeline_query("2025-06-04")->first, QString("date"));
        QCOMPARE(DataServerApi::build_url("http://h:8001", "/timeline", timeline_query("2025-06-04")),
                 QString("http://h:8001/timeline?date=2025-06-04"));
        QCOMPARE(DataServerApi::build_url("http://h:8001", "/timeline", timeline_query(QString())),
                 QString("http://h:8001/timeline"));
    }
};

QTEST_GUILESS_MAIN(TestTimelineSync)
#include "test_timeline_sync.moc"
