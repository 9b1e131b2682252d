// The local peer's feed: the token check, the answers to the requests, and a
// simulated market the live list, the top bar and the theme tab can draw.
#include <QtTest>
#include <algorithm>
#include <map>
#include <QWebSocket>

#include "feed/live/data_frame.h"
#include "feed/strong/ds_analysis.h"
#include "feed/wire/feed_protocol.h"
#include "tools/devpeer/feed_server.h"
#include "tools/devpeer/market.h"

using namespace pelamir;

class TestDevpeerFeed : public QObject {
    Q_OBJECT

    // Connects, sends `first`, then `requests`; returns the messages received
    // (and their texts as they came, when asked).
    QList<Json> talk(quint16 port, const QString& first, const QStringList& requests, int wait_ms, int* close_code,
                     QList<std::string>* texts = nullptr) {
        QWebSocket ws;
        QList<Json> got;
        QObject::connect(&ws, &QWebSocket::textMessageReceived, [&](const QString& t) {
            Json j;
            if (json_parse(t.toStdString(), &j)) got << j;
            if (texts) *texts << t.toStdString();
        });
        ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        if (!QTest::qWaitFor([&] { return ws.state() == QAbstractSocket::ConnectedState; }, 3000)) return got;
        ws.sendTextMessage(first);
        for (const QString& r : requests) ws.sendTextMessage(r);
        QTest::qWait(wait_ms);
        *close_code = ws.state() == QAbstractSocket::UnconnectedState ? ws.closeCode() : -1;
        return got;
    }
    static QStringList types(const QList<Json>& msgs) {
        QStringList out;
        for (const Json& m : msgs) out << qs(m.value("type", std::string()));
        return out;
    }

private slots:
    void wrongTokenIsClosed() {
        devpeer::FeedServer server("peer_token_0123456789");
        QVERIFY(server.listen());
        int code = 0;
        const QList<Json> got = talk(server.port(), R"({"type": "auth", "token": "wrong"})",
                                     {R"({"type": "request_data"})"}, 500, &code);
        QVERIFY(got.isEmpty());
        QCOMPARE(code, int(QWebSocketProtocol::CloseCodePolicyViolated));
    }

    void answersAndPushesAMarket() {
        devpeer::FeedServer server("peer_token_0123456789");
        QVERIFY(server.listen());
        int code = 0;
        const QList<Json> got = talk(server.port(), R"({"type": "auth", "token": "peer_token_0123456789"})",
                                     {R"({"type": "request_today_stocks"})", R"({"type": "request_ds_saved"})",
                                      R"({"type": "request_price", "code": "005930", "req_id": "2026-01-05", "orig_code": "005930"})",
                                      R"({"type": "request_min_chart", "code": "005930", "req_id": "support_line"})",
                                      R"({"type": "request_index"})"},
                                     1300, &code);
        QCOMPARE(code, -1);
        const QStringList t = types(got);
        for (const char* want : {"theme_ranking", "index_data", "data", "today_stocks", "ds_saved", "price_result",
                                 "min_chart_result", "theme_rate_update"})
            QVERIFY2(t.contains(want), want);
        QVERIFY(t.count("data") >= 2);  // pushed again every second
        for (const Json& m : got) {
            if (m["type"] == "data") {
                const Json& stocks = m["stocks"];
                QVERIFY(stocks.size() >= 30 && stocks.size() <= 60);
                int funds = 0, major = 0, trade = 0;
                for (const Json& s : stocks) {
                    for (const char* k : {"code", "name", "price", "rate", "value", "m_cap", "zone"}) QVERIFY(s.contains(k));
                    const std::string name = s["name"];
                    funds += name.find("KODEX") != std::string::npos || name.find("TIGER") != std::string::npos;
                    major += s["zone"] == "주력 영역";
                    trade += s["zone"] == "매매 영역";
                }
                QVERIFY(funds > 0);
                QCOMPARE(m["zone"]["major"].get<int>(), major);
                QCOMPARE(m["zone"]["trade"].get<int>(), trade);
            }
            if (m["type"] == "index_data")
                for (const char* k : {"kospi", "kosdaq", "usd"}) QVERIFY(m["data"][k].contains("chg"));
            if (m["type"] == "min_chart_result") QCOMPARE(m["req_id"], Json("support_line"));
            if (m["type"] == "theme_ranking") QVERIFY(m["theme_ranking"].size() >= 6);
        }
        // Every pushed message goes through the client's dispatch.
        struct Sink : FeedTarget {
            Mailbox<FeedStocksPtr> data;
            Mailbox<DsPending> ds;
            Mailbox<Json> j[9];
            Mailbox<ThemeRatePending> rates;
            FeedMailboxes b{&data, &j[0], &ds, &j[1], &j[2], &j[3], &j[4], &j[5], &j[6], &rates, &j[7], &j[8]};
            int queued = 0;
            bool hand_over(const std::function<void(const FeedMailboxes&)>& w, FeedHandlers h) override {
                if (w) w(b);
                queued += (h.first != nullptr) + (h.second != nullptr);
                return true;
            }
            void index_merged(const Json&) override {}
        } sink;
        FeedDispatcher d;
        for (const Json& m : got) {
            const std::string text = json_dump_kept(m);
            d.dispatch(text.data(), text.size(), sink);
        }
        QVERIFY(sink.queued >= got.size());
        for (const FeedStock& s : sink.data.get_or(nullptr)->stocks) QVERIFY(s.fault.empty());
    }

    // Every frame in the encoding asked for: by default each non-ASCII
    // character as a \u escape, with the flag as raw UTF-8. The fast reader
    // of "data" frames takes the peer's frames in either.
    void framesInEitherEncoding_data() {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("escaped, by default") << false;
        QTest::newRow("raw UTF-8") << true;
    }
    void framesInEitherEncoding() {
        QFETCH(bool, utf8);
        devpeer::FeedServer server("peer_token_0123456789");
        if (utf8) server.set_encoding(devpeer::FeedEncoding::utf8);
        QVERIFY(server.listen());
        int code = 0;
        QList<std::string> texts;
        const QList<Json> got = talk(server.port(), R"({"type": "auth", "token": "peer_token_0123456789"})",
                                     {R"({"type": "request_today_stocks"})", R"({"type": "request_data"})"}, 300, &code, &texts);
        QCOMPARE(texts.size(), got.size());
        QVERIFY(got.size() >= 5);
        DataFrameReader reader;
        int data = 0, beyond_ascii = 0;
        for (int i = 0; i < texts.size(); ++i) {
            const std::string& t = texts[i];
            QCOMPARE(t, devpeer::feed_frame_text(got[i], utf8 ? devpeer::FeedEncoding::utf8 : devpeer::FeedEncoding::escaped));
            beyond_ascii += std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            if (got[i]["type"] != "data") continue;
            ++data;
            QCOMPARE(t.find("\\u") != std::string::npos, !utf8);  // the names and zones
            DataFrame frame;
            QVERIFY(reader.read(t.data(), t.size(), &frame));
            QCOMPARE(frame.stocks->stocks.size(), got[i]["stocks"].size());
        }
        QVERIFY(data >= 2);  // the first one, the one asked for, and any pushed since
        if (utf8) QVERIFY(beyond_ascii >= 3);
        else QCOMPARE(beyond_ascii, 0);
    }

    // The theme tab has something to show: more than six themes, stocks at
    // the daily limit during the day, and bursts whose last round is newest.
    void themeMarketMoves() {
        const QDateTime now(QDate(2026, 1, 5), QTime(10, 0));
        const Json burst = devpeer::feed_theme_rate_burst(now, 8);
        const Json last = devpeer::feed_theme_rates(now);
        QCOMPARE(burst.size(), last.size() * 8);
        std::map<std::string, Json> newest;
        for (const Json& u : burst) newest[u["code"].get<std::string>()] = u;
        for (const Json& u : last) QCOMPARE(newest[u["code"].get<std::string>()], u);
        QVERIFY(burst[0] != last[0]);  // the rounds differ
        int limit_up_minutes = 0;
        for (int m = 0; m < 390; ++m) {
            const Json themes = devpeer::feed_themes(QDateTime(now.date(), QTime(9, 0)).addSecs(60 * m))["theme_ranking"];
            QVERIFY(themes.size() > 6);
            bool any = false;
            for (const Json& t : themes)
                for (const Json& st : t["stocks"]) any |= st["drate"].get<double>() >= 29.5 && st["drate"].get<double>() <= 30.5;
            limit_up_minutes += any;
        }
        QVERIFY2(limit_up_minutes > 30 && limit_up_minutes < 360, qPrintable(QString::number(limit_up_minutes)));
    }

    // A pick's price reply stands for the same day whatever form of its
    // saved date the client sends, as the client reads them all.
    void priceReplyCountsFromTheSavedDate_data() {
        QTest::addColumn<QString>("saved");
        QTest::newRow("zero-padded") << "2026-01-02";
        QTest::newRow("one digit") << "2026-1-2";
        QTest::newRow("space-padded day") << "2026-01- 2";
    }
    void priceReplyCountsFromTheSavedDate() {
        QFETCH(QString, saved);
        const std::string code = devpeer::listings()[0].code;
        auto price = [&](const std::string& date) {
            // Friday's pick asked on Tuesday: its day 2 is Tuesday itself.
            const Json request = {{"code", code}, {"req_id", date}, {"orig_code", code}};
            return devpeer::feed_price(request, QDateTime(QDate(2026, 1, 6), QTime(14, 0)));
        };
        const Json expected = price("2026-01-02");
        QVERIFY(expected["high"].get<double>() > 0);
        const Json got = price(saved.toStdString());
        QCOMPARE(got["price"], expected["price"]);
        QCOMPARE(got["high"], expected["high"]);
    }

    // The simulated day's strong-stock sessions come out one after another.
    void dsSessionsComeOut_data() {
        QTest::addColumn<int>("after_s");
        QTest::addColumn<int>("out");
        for (const auto& [s, n] : std::vector<std::pair<int, int>>{{0, 0}, {7, 0}, {8, 1}, {52, 1}, {53, 2}, {97, 2}, {98, 3}, {5000, 3}})
            QTest::newRow(qPrintable(QString::number(s) + " s")) << s << n;
    }
    void dsSessionsComeOut() {
        QFETCH(int, after_s);
        QFETCH(int, out);
        devpeer::DsDay day;
        day.start = QDateTime(QDate(2026, 3, 9), QTime(8, 0));
        QCOMPARE(day.published(day.start.addSecs(after_s)), out);
        QCOMPARE(int(devpeer::ds_sessions(day, day.start.addSecs(after_s)).size()), out);
    }

    // On any day every session is longer than the 20 entries examined, holds
    // names the word filter drops and stocks the rate floor drops, and keeps
    // more than five strong stocks (the tab folds); the day has main-zone ones.
    void dsSessionsFillTheTab() {
        for (QDate d(2026, 1, 1); d < QDate(2026, 3, 1); d = d.addDays(1)) {
            int major = 0;
            for (int i = 0; i < 3; ++i) {
                const Json list = devpeer::ds_session_stocks(d, i);
                QVERIFY(list.size() > kDsExamined);
                const std::vector<DsScored> kept = analyse_ds_stocks(feed_stocks_from_json(list));
                QVERIFY2(kept.size() > 5 && kept.size() < kDsExamined, qPrintable(d.toString(Qt::ISODate)));
                for (const DsScored& s : kept) major += s.zone == "주력";
            }
            QVERIFY2(major > 0, qPrintable(d.toString(Qt::ISODate)));
        }
    }

    // Sessions that come out are pushed as "ds_data" (several in one tick
    // together), and "request_ds_saved" answers with those out so far.
    void dsSessionsOnTheFeed() {
        devpeer::FeedServer server("peer_token_0123456789");
        devpeer::DsDay day;
        day.start = QDateTime::currentDateTime();
        day.first_s = 1;
        day.every_s = 0;
        server.set_ds_day(day);
        QVERIFY(server.listen());
        int code = 0;
        const QList<Json> got = talk(server.port(), R"({"type": "auth", "token": "peer_token_0123456789"})",
                                     {R"({"type": "request_ds_saved"})"}, 2300, &code);
        QStringList ds;
        for (const Json& m : got) {
            if (m["type"] == "ds_saved") {
                QVERIFY(m["sessions"].is_object());
                QVERIFY(m["sessions"].empty());  // asked before the first came out
            }
            if (m["type"] != "ds_data") continue;
            ds << qs(m["session"].get<std::string>());
            QCOMPARE(m["stocks"], devpeer::ds_session_stocks(QDate::currentDate(), ds.size() - 1));
        }
        QCOMPARE(ds, (QStringList{"NXT 탑픽", "오전장 탑픽", "오후장 탑픽"}));
        const Json saved = devpeer::feed_ds_saved(day, QDateTime::currentDateTime());
        QCOMPARE(saved["sessions"].size(), size_t(3));
        QCOMPARE(saved["sessions"]["오전장 탑픽"], devpeer::ds_session_stocks(QDate::currentDate(), 1));
    }
};

QTEST_GUILESS_MAIN(TestDevpeerFeed)
#include "test_devpeer_feed.moc"
