/*
 * Sends requests through DataServerApi to loopback servers whose handlers script each reply, and
 * checks the resulting ApiReply: ok with a JSON object, or a kind that names the failure.
 * get_from() is given address, key and time-out in milliseconds directly, while get() takes
 * address and key from the environment. Handlers write what they saw into the test's local
 * variables, which are read after the request has returned. The closing test runs its request on a
 * SyncWorkers worker and destroys the workers underneath it.
 */
#include <QtTest>
#include <QTcpServer>
#include <sys/resource.h>

#include "sync/data_server.h"
#include "sync/sync_workers.h"
#include "tests/peers/server_thread.h"

using namespace pelamir;

class TestDataServer : public QObject {
    Q_OBJECT
private slots:
    // Every way a reply can fail, against a loopback server; the time-out is
    // 400 ms per wait.
    void replies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<int>("trickleMs");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("kind");
        QTest::newRow("object") << 200 << QByteArray("{\"records\": []}") << false << 0 << true << "";
        // The status decides before the body does: a valid object does not save a reply with an
        // error status.
        QTest::newRow("500 with a JSON body") << 500 << QByteArray("{\"records\": []}") << false << 0 << false << "HTTPError";
        QTest::newRow("404") << 404 << QByteArray("{}") << false << 0 << false << "HTTPError";
        // This and the next two rows are valid JSON, but the top level is not an object. That
        // gives a kind of its own, apart from text that does not parse.
        QTest::newRow("array") << 200 << QByteArray("[1, 2]") << false << 0 << false << "TypeError";
        QTest::newRow("string") << 200 << QByteArray("\"ok\"") << false << 0 << false << "TypeError";
        QTest::newRow("number") << 200 << QByteArray("5") << false << 0 << false << "TypeError";
        // The byte C3 opens a two-byte character and 28 cannot continue it. The failure is
        // reported as a decoding error, not as bad JSON.
        QTest::newRow("invalid utf-8") << 200 << QByteArray("{\"a\": \"\xc3\x28\"}") << false << 0 << false << "UnicodeDecodeError";
        // A byte order mark is valid UTF-8, so decoding succeeds. The parser then refuses the
        // character in front of the object.
        QTest::newRow("bom") << 200 << QByteArray("\xef\xbb\xbf{}") << false << 0 << false << "JSONDecodeError";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << false << 0 << false << "JSONDecodeError";
        // Nesting this deep must end as an ordinary parse error. A parser that recursed once per
        // level could run out of stack.
        QTest::newRow("100,000 levels") << 200 << "{\"records\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
                                        << false << 0 << false << "JSONDecodeError";
        QTest::newRow("stall beyond the time-out") << 200 << QByteArray("{}") << true << 0 << false << "Timeout";
        // Sixteen bytes 25 ms apart take about 400 ms in all, as long as the time-out itself. The
        // request still succeeds, because the limit applies to each wait and not to their sum.
        QTest::newRow("slow trickle within it") << 200 << QByteArray("{\"status\": \"ok\"}") << false << 25 << true << "";
    }
    void replies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stall);
        QFETCH(int, trickleMs);
        QFETCH(bool, ok);
        QFETCH(QString, kind);
        ServerThread server([=](const peer::Request&) {
            peer::Response r;
            r.status = status;
            r.body = body;
            r.stall = stall;
            r.trickle_ms = trickleMs;
            return r;
        });
        ApiReply reply = DataServerApi::get_from(server.base(), "k", "/data", std::nullopt, 400);
        QCOMPARE(reply.ok, ok);
        QCOMPARE(QString::fromStdString(reply.kind), kind);
        // The object is looked at only on success.
        if (ok) QVERIFY(reply.object.is_object());
    }

    void refusedConnection() {
        quint16 port;
        {
            // Listening makes the system assign a free port. The block then closes the socket, so
            // the request below finds nobody listening on that port.
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost));
            port = s.serverPort();
        }
        ApiReply r = DataServerApi::get_from(QString("http://127.0.0.1:%1").arg(port), "k", "/data", std::nullopt, 2000);
        QVERIFY(!r.ok);
        QCOMPARE(r.kind, std::string("ConnectionError"));
        // An empty address is reported as a bad address, not as a failed connection.
        QCOMPARE(DataServerApi::get_from("", "k", "/data", std::nullopt, 2000).kind, std::string("InvalidURL"));
    }

    void requestForm_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("date");  // "" for no query
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("plain") << "abc_123" << "/data" << "" << QByteArray("/data");
        QTest::newRow("empty key still sent") << "" << "/z_stats" << "" << QByteArray("/z_stats");
        QTest::newRow("date unchanged") << "k" << "/timeline" << "2026-12-21" << QByteArray("/timeline?date=2026-12-21");
        // The space, & and = in the value become %20, %26 and %3D. Left as they are, &x=1 would
        // reach the server as a second parameter.
        QTest::newRow("delimiters encoded") << "k" << "/timeline" << "2026 12&x=1" << QByteArray("/timeline?date=2026%2012%26x%3D1");
    }
    void requestForm() {
        QFETCH(QString, key);
        QFETCH(QString, path);
        QFETCH(QString, date);
        QFETCH(QByteArray, target);
        QByteArray seenTarget, seenKey;
        bool hadKey = false;
        ServerThread server([&](const peer::Request& req) {
            seenTarget = req.target;
            // Walks through the headers instead of looking the value up, so a header that is
            // present but empty can be told from an absent one.
            for (const auto& h : req.headers)
                if (h.first == "x-api-key") {
                    hadKey = true;
                    seenKey = h.second;
                }
            peer::Response r;
            r.body = "{}";
            return r;
        });
        ApiQuery q;
        // Without a date the query stays unset, and the target must be the bare path with no
        // question mark.
        if (!date.isEmpty()) q = std::make_pair(QString("date"), date);
        QVERIFY(DataServerApi::get_from(server.base(), key, path, q, 2000).ok);
        // The raw target is compared, so the encoding is checked exactly as it was sent.
        QCOMPARE(seenTarget, target);
        QVERIFY(hadKey);
        QCOMPARE(seenKey, key.toUtf8());
    }

    // A key that was never configured is a null text; the header still goes out, empty.
    void unconfiguredKeyStillSendsTheHeader() {
        bool hadKey = false;
        // A start value that no request here sends. The final comparison with an empty text can
        // only hold if the handler has overwritten it.
        QByteArray seen = "unset";
        ServerThread server([&](const peer::Request& req) {
            for (const auto& h : req.headers)
                if (h.first == "x-api-key") hadKey = true, seen = h.second;
            peer::Response r;
            r.body = "{}";
            return r;
        });
        QVERIFY(DataServerApi::get_from(server.base(), QString(), "/data", std::nullopt, 2000).ok);
        QVERIFY(hadKey);
        QCOMPARE(seen, QByteArray());
    }

    // A redirect to another host or port is not followed: the other side never
    // sees the key and the request fails. One to the same place is followed,
    // key and all.
    void redirects_data() {
        // A different port on the same host already counts as elsewhere.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<bool>("ok");
        QTest::newRow("302 to another port") << 302 << true << false;
        QTest::newRow("307 to another port") << 307 << true << false;
        QTest::newRow("301 to another port") << 301 << true << false;
        QTest::newRow("302 to the same server") << 302 << false << true;
        QTest::newRow("307 to the same server") << 307 << false << true;
    }
    void redirects() {
        QFETCH(int, status);
        QFETCH(bool, elsewhere);
        QFETCH(bool, ok);
        std::atomic<int> otherHits{0};
        QByteArray otherKey, finalKey;
        ServerThread other([&](const peer::Request& req) {
            ++otherHits;
            otherKey = req.header("x-api-key");
            peer::Response r;
            // A usable reply, so a redirect that was followed by mistake would succeed and be
            // noticed.
            r.body = "{\"records\": [{\"저장일\": \"2026-01-02\"}]}";
            return r;
        });
        const QString otherBase = other.base();
        ServerThread server([&](const peer::Request& req) {
            peer::Response r;
            // Only /data redirects. The followed request asks for /moved and falls through to the
            // plain answer below, which records the key it came with.
            if (req.path == "/data") {
                r.status = status;
                // On the same server the location is the bare path /moved, which also checks that
                // relative locations are resolved. Elsewhere it is a full address.
                const QString to = (elsewhere ? otherBase : QString()) + QStringLiteral("/moved");
                r.headers.append({"Location", to.toUtf8()});
                return r;
            }
            finalKey = req.header("x-api-key");
            r.body = "{}";
            return r;
        });
        ApiReply reply = DataServerApi::get_from(server.base(), "secret_key", "/data", std::nullopt, 2000);
        QCOMPARE(reply.ok, ok);
        QCOMPARE(otherHits.load(), 0);
        QVERIFY(otherKey.isEmpty());
        if (ok) {
            QCOMPARE(finalKey, QByteArray("secret_key"));
        } else {
            QCOMPARE(reply.kind, std::string("HTTPError"));
            // The caller sees the redirect's own status, for example 302, as for any other HTTP
            // error.
            QCOMPARE(reply.status, status);
        }
    }

    // A body over the cap fails the request, whether its length is announced or
    // only seen as it arrives, and memory stays near the cap.
    void oversizedBody_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("Content-Length over the cap") << true;
        QTest::newRow("no length, cut off at the cap") << false;
    }
    void oversizedBody() {
        QFETCH(bool, announced);
        ServerThread server([=](const peer::Request&) {
            peer::Response r;
            // 256 MiB, far more than the growth in memory allowed at the end of the test.
            r.stream_bytes = qint64(256) << 20;
            // Without an announced length, only counting the bytes as they arrive can stop the
            // transfer.
            r.no_length = !announced;
            return r;
        });
        // The measurement covers the whole process, so what the loopback server holds counts as
        // well.
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        ApiReply reply = DataServerApi::get_from(server.base(), "k", "/data", std::nullopt, 5000);
        getrusage(RUSAGE_SELF, &after);
        QVERIFY(!reply.ok);
        QCOMPARE(reply.kind, std::string("ConnectionError"));
        // Linux reports the peak in KiB, hence the division by 1024. A peak never falls, so the
        // difference cannot be negative.
        const long grownMiB = (after.ru_maxrss - before.ru_maxrss) / 1024;
        // Holding the whole body would add about 256 MiB. The bound lies well below that and
        // leaves room for buffers.
        QVERIFY2(grownMiB < 160, qPrintable(QString("peak grew by %1 MiB").arg(grownMiB)));
    }

    // A reply read within a ceiling: every list keeps its first entries and
    // the rest is counted; without one, the reply is read whole.
    void listsWithinACeiling() {
        ServerThread server([](const peer::Request&) {
            peer::Response r;
            r.body = R"({"records": [1, 2, 3, 4, 5, 6], "by_day": {"a": [7, 8, 9, 10], "b": 2, "c": 3, "d": 4}})";
            return r;
        });
        ListCuts cuts("/data");
        // The ceiling is 3, and cuts collects how much was left out.
        ApiReply reply = DataServerApi::get_from(server.base(), "k", "/data", std::nullopt, 2000, 3, &cuts);
        QVERIFY(reply.ok);
        // The ceiling applies at every depth and to the members of objects too. records loses 4, 5
        // and 6, the inner list loses 10, and by_day loses its fourth member d. Order is kept.
        QCOMPARE(QString::fromStdString(json_dump(reply.object)),
                 QString(R"({"records": [1, 2, 3], "by_day": {"a": [7, 8, 9], "b": 2, "c": 3}})"));
        // Three from records, one from the inner list and one member of by_day: 5 in all.
        QCOMPARE(cuts.dropped_total(), size_t(3 + 1 + 1));
        reply = DataServerApi::get_from(server.base(), "k", "/data", std::nullopt, 2000);
        QCOMPARE(reply.object["records"].size(), size_t(6));
    }

    // A server that sends a byte just often enough never trips the time-out
    // per wait; the exchange still ends after three time-outs in all.
    void trickleEndsWithinTheOverallLimit() {
        ServerThread server([](const peer::Request&) {
            peer::Response r;
            // 402 bytes at 40 ms each would take about 16 seconds. The body is valid JSON, so a
            // request without an overall limit would finally succeed.
            r.body = QByteArray(400, ' ') + "{}";
            r.trickle_ms = 40;
            return r;
        });
        QElapsedTimer t;
        t.start();
        ApiReply reply = DataServerApi::get_from(server.base(), "k", "/data", std::nullopt, 300);
        QVERIFY(!reply.ok);
        // Each wait is 40 ms against a limit of 300, so this time-out can only come from the
        // overall limit of 900 ms.
        QCOMPARE(reply.kind, std::string("Timeout"));
        // Generous against the 900 ms for slow machines, yet far below the 16 seconds the full
        // body needs.
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    }

    // The address and key are read as each request is built: a changed
    // setting counts from the next request on.
    void settingsReadForEveryRequest() {
        // Each server notes the key it receives, so an address and a key from different settings
        // would show up.
        QByteArray keyA, keyB;
        ServerThread a([&](const peer::Request& req) {
            keyA = req.header("x-api-key");
            peer::Response r;
            r.body = "{}";
            return r;
        });
        ServerThread b([&](const peer::Request& req) {
            keyB = req.header("x-api-key");
            peer::Response r;
            r.body = "{}";
            return r;
        });
        qputenv("UBUNTU_API_URL", a.base().toUtf8());
        qputenv("UBUNTU_API_KEY", "key_a");
        QVERIFY(DataServerApi::get("/data", std::nullopt, 2).ok);
        qputenv("UBUNTU_API_URL", b.base().toUtf8());
        qputenv("UBUNTU_API_KEY", "key_b");
        QVERIFY(DataServerApi::get("/data", std::nullopt, 2).ok);
        QCOMPARE(keyA, QByteArray("key_a"));
        QCOMPARE(keyB, QByteArray("key_b"));
        // Cleared so that the tests after this one do not inherit the address of a server that is
        // gone.
        qunsetenv("UBUNTU_API_URL");
        qunsetenv("UBUNTU_API_KEY");
    }

    // A closing program does not wait out a hanging exchange: its workers'
    // requests end at once, and only those running then.
    void closingCutsRunningExchangesShort() {
        ServerThread server([](const peer::Request&) {
            peer::Response r;
            r.stall = true;
            return r;
        });
        std::atomic<bool> done{false};
        std::string kind;
        auto workers = std::make_unique<SyncWorkers>();
        workers->start("test", [&](Liveness&) {
            // The time-out of 8 seconds is longer than the 3 allowed below. Waiting it out would
            // fail the test.
            kind = DataServerApi::get_from(server.base(), "k", "/timeline", std::nullopt, 8000).kind;
            // Set last, so a true value means that the kind has been stored.
            done = true;
        });
        // Gives the worker time to get its request under way. The case under test is an exchange
        // already waiting for its reply.
        QTest::qWait(200);
        QElapsedTimer t;
        t.start();
        // Destroying the workers cuts the request short and waits for the worker to finish. Only
        // because of that wait may done and kind be read right afterwards, and the server outlive
        // its last request.
        workers.reset();
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(done);
        // The cut is reported as a lost connection, not as a time-out.
        QCOMPARE(kind, std::string("ConnectionError"));
        // A request made afterwards runs as usual.
        ServerThread ok([](const peer::Request&) {
            peer::Response r;
            r.body = "{}";
            return r;
        });
        // The cancellation must not stick: it applies to the workers being closed and not to
        // requests made later.
        QVERIFY(DataServerApi::get_from(ok.base(), "k", "/data", std::nullopt, 2000).ok);
    }

    void baseWithSlashDoublesIt() {
        // Address and path are simply joined, so the slash at the end of one and the start of the
        // other both stay.
        QCOMPARE(DataServerApi::build_url("http://h:8001/", "/data", std::nullopt), QString("http://h:8001//data"));
    }
};

QTEST_GUILESS_MAIN(TestDataServer)
#include "test_data_server.moc"
