// The strong-stock tab's builder: which rows are today's and which make the
// store be pruned, the available sessions and the fallback, the rows of the
// shown session, the summary, and the payload's exact text.
#include <QtTest>

#include "views/ds_view.h"

using namespace pelamir;

namespace {

const std::string TODAY = "2026-03-09";

DsRow ds(const std::string& day, const std::string& session, const std::string& name, const std::string& zone = "관찰",
         const std::string& rate = "4.5") {
    DsRow r;
    for (const std::string& c : DS_CSV_HEADERS) r.set(c, std::string());
    r.set("날짜", day);
    r.set("시간대", session);
    r.set("종목명", name);
    r.set("등락률", rate);
    r.set("영역", zone);
    return r;
}

QStringList names(const DsPayload& p) {
    QStringList out;
    for (const DsViewRow& r : p.rows) out << QString::fromStdString(r.name);
    return out;
}

QStringList list(const std::vector<std::string>& v) {
    QStringList out;
    for (const std::string& s : v) out << QString::fromStdString(s);
    return out;
}

}  // namespace

class TestDsView : public QObject {
    Q_OBJECT
private slots:
    // Rows of another day, and rows without a day, are pruned; rows of today
    // are kept in store order. Only other days' rows ask for a rewrite.
    void todayAndPrune_data() {
        QTest::addColumn<int>("mix");
        QTest::addColumn<bool>("prune");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("yesterday and today") << 0 << true << QStringList{"t1", "t2"};
        QTest::newRow("yesterday only") << 1 << true << QStringList{};
        QTest::newRow("today only") << 2 << false << QStringList{"t1", "t2"};
        QTest::newRow("an empty day") << 3 << true << QStringList{"t1"};
        QTest::newRow("empty store") << 4 << false << QStringList{};
    }
    void todayAndPrune() {
        QFETCH(int, mix);
        QFETCH(bool, prune);
        QFETCH(QStringList, kept);
        std::vector<DsRow> rows;
        switch (mix) {
            case 0: rows = {ds("2026-03-06", "NXT 탑픽", "y1"), ds(TODAY, "NXT 탑픽", "t1"), ds("2026-03-08", "NXT 탑픽", "y2"),
                            ds(TODAY, "NXT 탑픽", "t2")}; break;
            case 1: rows = {ds("2026-03-06", "NXT 탑픽", "y1")}; break;
            case 2: rows = {ds(TODAY, "NXT 탑픽", "t1"), ds(TODAY, "NXT 탑픽", "t2")}; break;
            case 3: rows = {ds("", "NXT 탑픽", "e"), ds(TODAY, "NXT 탑픽", "t1"), ds(TODAY + " ", "NXT 탑픽", "sp")}; break;
            default: break;
        }
        const DsView v = build_ds_view(rows, TODAY, "NXT 탑픽");
        QCOMPARE(v.prune, prune);
        QStringList got;
        for (const DsRow& r : v.today_rows) got << QString::fromStdString(r.get("종목명"));
        QCOMPARE(got, kept);
        QCOMPARE(v.payload.has_value(), !kept.isEmpty());
        if (!v.payload)
            QCOMPARE(QString::fromStdString(ds_script(v.payload)),
                     QString::fromUtf8("updateDs(JSON.stringify({dateLabel:\"오늘 데이터 없음\",sessions:[\"NXT 탑픽\",\"오전장 탑픽\","
                                       "\"오후장 탑픽\"],available:[],activeSession:\"\",rows:[],summary:\"\"}))"));
    }

    // Available sessions in the order of first appearance (empty names left
    // out); a chosen session without rows today falls back to the first.
    void sessions_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("NXT has none") << "NXT 탑픽" << "오전장 탑픽" << QStringList{"a1", "a2"};
        QTest::newRow("chosen has rows") << "오후장 탑픽" << "오후장 탑픽" << QStringList{"p1"};
        QTest::newRow("any text from the page") << "<x>" << "오전장 탑픽" << QStringList{"a1", "a2"};
        QTest::newRow("an unknown name with rows") << "장외" << "장외" << QStringList{"u"};
    }
    void sessions() {
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        QFETCH(QStringList, rows);
        const std::vector<DsRow> store = {ds(TODAY, "", "nameless"), ds(TODAY, "오전장 탑픽", "a1"),
                                          ds(TODAY, "오후장 탑픽", "p1"), ds(TODAY, "장외", "u"),
                                          ds(TODAY, "오전장 탑픽", "a2")};
        const DsView v = build_ds_view(store, TODAY, chosen.toStdString());
        QVERIFY(v.payload);
        QCOMPARE(list(v.payload->available), (QStringList{"오전장 탑픽", "오후장 탑픽", "장외"}));
        QCOMPARE(list(v.payload->sessions), (QStringList{"NXT 탑픽", "오전장 탑픽", "오후장 탑픽"}));
        QCOMPARE(QString::fromStdString(v.session), shown);
        QCOMPARE(QString::fromStdString(v.payload->activeSession), shown);
        QCOMPARE(names(*v.payload), rows);
    }

    // Only rows without a session name today: the choice stays, nothing is
    // shown, and the summary counts no session.
    void noNamedSession() {
        const DsView v = build_ds_view({ds(TODAY, "", "x")}, TODAY, "오후장 탑픽");
        QVERIFY(v.payload);
        QCOMPARE(QString::fromStdString(v.session), QString("오후장 탑픽"));
        QVERIFY(v.payload->available.empty() && v.payload->rows.empty());
        QCOMPARE(QString::fromStdString(v.payload->summary), QString("오후장 탑픽  |  총 0개  |  주력 0개  |  0개 시간대 분석 완료"));
    }

    // Seven rows of which two are 주력 exactly ("주력 영역" is not), three
    // sessions available; the rate loses every "%"; the payload's text has
    // its members in order, non-ASCII kept and U+2028 escaped.
    void summaryAndPayload() {
        std::vector<DsRow> store;
        for (int i = 0; i < 7; ++i)
            store.push_back(ds(TODAY, "NXT 탑픽", "n" + std::to_string(i), i == 1 || i == 4 ? "주력" : i == 2 ? "주력 영역" : "관찰",
                               i == 0 ? "5.23%" : i == 3 ? "%5%.2" : "5.23"));
        store.push_back(ds(TODAY, "오전장 탑픽", "a"));
        store.push_back(ds(TODAY, "오후장 탑픽", "p"));
        const DsView v = build_ds_view(store, TODAY, "NXT 탑픽");
        QVERIFY(v.payload);
        QCOMPARE(QString::fromStdString(v.payload->summary), QString("NXT 탑픽  |  총 7개  |  주력 2개  |  3개 시간대 분석 완료"));
        QCOMPARE(QString::fromStdString(v.payload->rows[0].rate), QString("5.23"));
        QCOMPARE(QString::fromStdString(v.payload->rows[3].rate), QString("5.2"));

        DsRow one = ds(TODAY, "NXT 탑픽", "가\u2028", "주력", "");
        one.set("현재가", "71200");
        one.set("시가총액억", "4250000");
        one.set("거래대금억", "12345.5");
        one.set("등락점수", "3");
        one.set("거래점수", "2");
        one.set("총점", "5");
        one.remove("규모");  // cells the view does not read may be missing
        QCOMPARE(QString::fromStdString(ds_script(build_ds_view({one}, TODAY, "NXT 탑픽").payload)),
                 QString::fromUtf8(
                     "updateDs(JSON.stringify({\"dateLabel\": \"2026-03-09\", \"sessions\": [\"NXT 탑픽\", \"오전장 탑픽\", "
                     "\"오후장 탑픽\"], \"available\": [\"NXT 탑픽\"], \"activeSession\": \"NXT 탑픽\", \"rows\": [{\"name\": "
                     "\"가\\u2028\", \"price\": \"71200\", \"rate\": \"\", \"mcap\": \"4250000\", \"vol\": \"12345.5\", \"rs\": "
                     "\"3\", \"vs\": \"2\", \"pts\": \"5\", \"zone\": \"주력\"}], \"summary\": \"NXT 탑픽  |  총 1개  |  주력 1개  "
                     "|  1개 시간대 분석 완료\"}))"));
    }
};

QTEST_APPLESS_MAIN(TestDsView)
#include "test_ds_view.moc"
