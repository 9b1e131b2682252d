/*
 * Tests two steps of the version check: decide_version, which turns an HTTP result into the values
 * of a VersionResult, and check_version_at, which first fetches the document from a base address.
 * The decision rows pass their body straight to decide_version through ok() and need no server.
 * The later slots mostly run a local server whose handler plays the site and varies status,
 * stalls, redirects, size and pace. A failure comes back as an ordinary result that is_failure()
 * recognises, distinct from a good document naming another version.
 */
#include <QtTest>
#include <atomic>
#include <QTcpServer>

#include "app/version.h"
#include "tests/peers/server_thread.h"

using namespace pelamir;

Q_DECLARE_METATYPE(HttpResult::Kind)

class TestVersion : public QObject {
    Q_OBJECT

    static HttpResult ok(const QByteArray& body) {
        // A transport success around the given body, so that only the content of the document can
        // make a decision row fail.
        HttpResult r;
        r.kind = HttpResult::Ok;
        r.status = 200;
        r.body = body;
        return r;
    }

private slots:
    // One row per document; columns are the six results (maint_msg as JSON text).
    void decision_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ver_ok");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("emergency");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("maint");
        QTest::addColumn<QString>("theme");
        // Dumped by the same function as the result in decision(), so both sides are compared in
        // one JSON form. Rows without 점검멘트 expect this text.
        const QString def = QString::fromStdString(json_dump_kept(Json(DEFAULT_MAINT_MSG)));
        // The return type is written out because a lambda would otherwise return by value, and the
        // row's values must be streamed into the QTestData that Qt keeps.
        auto row = [](const char* name, const char* body) -> QTestData& { return QTest::newRow(name) << QByteArray(body); };
        row("empty object", "{}") << true << "2.5.0" << false << "" << def << "on";
        row("same version", "{\"최신버전\": \"2.5.0\"}") << true << "2.5.0" << false << "" << def << "on";
        // Blanks around the version, here also the wide blank U+3000, don't count in the
        // comparison but stay in latest_ver.
        row("blanks kept in latest", "{\"최신버전\": \" 2.5.0\\u3000\"}") << true << QString::fromUtf8(" 2.5.0\u3000") << false << "" << def << "on";
        row("leading v differs", "{\"최신버전\": \"v2.5.0\"}") << false << "v2.5.0" << false << "" << def << "on";
        row("extra part differs", "{\"최신버전\": \"2.5.0.0\"}") << false << "2.5.0.0" << false << "" << def << "on";
        // Versions are compared as text and not by number: 2.05.0 is not 2.5.0. Nor is there an
        // order, so the older 2.4.9 below is refused like a newer one.
        row("extra zero differs", "{\"최신버전\": \"2.05.0\"}") << false << "2.05.0" << false << "" << def << "on";
        row("older blocks", "{\"최신버전\": \"2.4.9\"}") << false << "2.4.9" << false << "" << def << "on";
        // Null, empty text and 0 count as no version given, and the program's own 2.5.0 takes
        // their place. Two blanks are not empty, so that row is compared and differs.
        row("null latest", "{\"최신버전\": null}") << true << "2.5.0" << false << "" << def << "on";
        row("empty latest", "{\"최신버전\": \"\"}") << true << "2.5.0" << false << "" << def << "on";
        row("zero latest", "{\"최신버전\": 0}") << true << "2.5.0" << false << "" << def << "on";
        row("blank latest compared", "{\"최신버전\": \"  \"}") << false << "  " << false << "" << def << "on";
        row("number latest", "{\"최신버전\": 2.5}") << false << "2.5" << false << "" << def << "on";
        // A value that isn't text is turned into text before the comparison, and true becomes
        // "True" with a capital T.
        row("true latest", "{\"최신버전\": true}") << false << "True" << false << "" << def << "on";
        // The switch is trimmed and its case ignored, but "yes" and "1" in the next rows don't
        // turn it on.
        row("maintenance ON", "{\"긴급점검\": \" ON \"}") << true << "2.5.0" << true << "" << def << "on";
        row("maintenance yes is off", "{\"긴급점검\": \"yes\"}") << true << "2.5.0" << false << "" << def << "on";
        row("maintenance 1 is off", "{\"긴급점검\": \"1\"}") << true << "2.5.0" << false << "" << def << "on";
        // A 점검멘트 that is present but empty is kept, not replaced by the default; its JSON form is
        // the two quote marks.
        row("empty maint text kept", "{\"긴급점검\": \"on\", \"점검멘트\": \"\"}") << true << "2.5.0" << true << "" << "\"\"" << "on";
        row("maint text any type", "{\"점검멘트\": 5}") << true << "2.5.0" << false << "" << "5" << "on";
        row("notice trimmed", "{\"공지사항\": \"  점검 안내 \\n\"}") << true << "2.5.0" << false << QString::fromUtf8("점검 안내") << def << "on";
        row("theme OFF", "{\"테마포착접속\": \" OFF\"}") << true << "2.5.0" << false << "" << def << "off";
        // Another version doesn't hide the two switches: each value is still read from the
        // document.
        row("switches with another version", "{\"최신버전\": \"3.0\", \"긴급점검\": \"on\", \"테마포착접속\": \"off\"}")
            << false << "3.0" << true << "" << def << "off";
        // Failures: the fixed failure result.
        const char* fails[][2] = {
            {"emergency not text", "{\"긴급점검\": true}"},
            {"notice null", "{\"공지사항\": null}"},
            {"theme number", "{\"테마포착접속\": 1}"},
            {"list", "[]"},
            {"empty body", ""},
            {"html", "<html>error</html>"},
            {"bom", "\xef\xbb\xbf{}"},
            {"invalid utf-8", "{\"공지사항\": \"\xff\"}"},
            {"string", "\"2.5.0\""},
        };
        // A failure still reports 2.5.0 as latest and "on" as theme; ver_ok and the notice
        // "network_error" set it apart. The switches and the notice must be text, while 최신버전 takes
        // other types.
        for (auto& f : fails) row(f[0], f[1]) << false << "2.5.0" << false << "network_error" << "\"\"" << "on";
        // The version matches and the brackets are balanced, so the depth alone makes this
        // document fail.
        const QByteArray deep = "{\"최신버전\": \"2.5.0\", \"x\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
        QTest::newRow("100,000 levels") << deep << false << "2.5.0" << false << "network_error" << "\"\"" << "on";
    }
    void decision() {
        QFETCH(QByteArray, body);
        QFETCH(bool, ver_ok);
        QFETCH(QString, latest);
        QFETCH(bool, emergency);
        QFETCH(QString, notice);
        QFETCH(QString, maint);
        QFETCH(QString, theme);
        VersionResult r = decide_version(ok(body));
        QCOMPARE(r.ver_ok, ver_ok);
        QCOMPARE(r.latest_ver, latest);
        QCOMPARE(r.is_emergency, emergency);
        QCOMPARE(r.notice, notice);
        QCOMPARE(QString::fromStdString(json_dump_kept(r.maint_msg)), maint);
        QCOMPARE(r.theme_access, theme);
    }

    void transportFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<bool>("drop");
        QTest::newRow("404") << 404 << false << false;
        QTest::newRow("500 with a JSON body") << 500 << false << false;
        QTest::newRow("no answer") << 200 << true << false;
        QTest::newRow("connection dropped") << 200 << false << true;
    }
    void transportFailures() {
        QFETCH(int, status);
        QFETCH(bool, stall);
        QFETCH(bool, drop);
        ServerThread server([=](const peer::Request&) {
            peer::Response r;
            r.status = status;
            r.stall = stall;
            r.drop = drop;
            // A good document, as the "empty object" row shows, so the failure must come from the
            // status, the stall or the drop.
            r.body = "{}";
            return r;
        });
        QElapsedTimer t;
        t.start();
        VersionResult r = check_version_at(server.base(), 400);
        QVERIFY(r.is_failure());
        QCOMPARE(r.latest_ver, QString("2.5.0"));
        QCOMPARE(r.theme_access, QString("on"));
        // The stalled row can end only through the 400 ms time-out; the wide limit leaves room for
        // a slow machine.
        QVERIFY(t.elapsed() < 5000);
    }

    // Redirects only within the maker's site; a body far beyond any version
    // document is no document.
    void redirectElsewhereOrHugeBodyFails_data() {
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("failure");
        QTest::newRow("redirect to another port") << true << qint64(0) << true;
        QTest::newRow("redirect on the same site") << false << qint64(0) << false;
        QTest::newRow("2 MiB body") << false << (qint64(2) << 20) << true;
    }
    void redirectElsewhereOrHugeBodyFails() {
        QFETCH(bool, elsewhere);
        QFETCH(qint64, bytes);
        QFETCH(bool, failure);
        std::atomic<int> otherHits{0};
        ServerThread other([&](const peer::Request&) {
            ++otherHits;
            peer::Response r;
            r.body = "{}";
            return r;
        });
        const QString otherBase = other.base();
        ServerThread server([=](const peer::Request& req) {
            peer::Response r;
            if (bytes > 0) {
                r.stream_bytes = bytes;
            } else if (req.path == "/version") {
                r.status = 302;
                // Without a base the Location is the relative "/v2", which leads back to the same
                // server; with one it is a full address on another port.
                r.headers.append({"Location", ((elsewhere ? otherBase : QString()) + "/v2").toUtf8()});
            } else {
                r.body = "{\"최신버전\": \"2.5.0\"}";
            }
            return r;
        });
        VersionResult r = check_version_at(server.base(), 2000);
        QCOMPARE(r.is_failure(), failure);
        // Failing isn't enough: the other server must not have received even one request.
        QCOMPARE(otherHits.load(), 0);
    }

    void refusedConnectionFails() {
        quint16 port;
        {
            // The system picks a free port, and the listener closes at the end of this block. Were
            // it still open, the connection would be accepted instead of refused.
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost));
            port = s.serverPort();
        }
        QVERIFY(check_version_at(QString("http://127.0.0.1:%1").arg(port), 2000).is_failure());
        QVERIFY(check_version_at("", 2000).is_failure());
    }

    // The time-out bounds each wait, not the whole reply: a slow trickle that
    // keeps delivering within it is read to the end.
    void slowTrickleWithinTimeoutSucceeds() {
        ServerThread server([](const peer::Request& req) {
            peer::Response r;
            // Other paths get "{}", which would give 2.5.0 as latest, so 2.4.0 below shows that
            // the body came from /version.
            r.body = req.path == "/version" ? QByteArray("{\"최신버전\": \"2.4.0\"}") : QByteArray("{}");
            r.trickle_ms = 20;
            return r;
        });
        VersionResult r = check_version_at(server.base(), 300);
        QVERIFY(!r.is_failure());
        QCOMPARE(r.latest_ver, QString("2.4.0"));
        // An older version is refused without being a failure, so callers can tell the two apart.
        QVERIFY(!r.ver_ok);
    }

    void requestCarriesNothingOfOurs() {
        QList<QByteArray> names;
        QByteArray path;
        ServerThread server([&](const peer::Request& req) {
            for (const auto& h : req.headers) names << h.first;
            path = req.target;
            peer::Response r;
            r.body = "{}";
            return r;
        });
        // Checked first, since without an answered request the header list would be empty and the
        // loop below would prove nothing.
        QVERIFY(check_version_at(server.base(), 2000).ver_ok);
        // The target must match exactly, so a query added to the address would fail here.
        QCOMPARE(path, QByteArray("/version"));
        for (const QByteArray& n : names) {
            QVERIFY2(n != "cookie" && n != "x-api-key" && n != "authorization", n.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "test_version.moc"
