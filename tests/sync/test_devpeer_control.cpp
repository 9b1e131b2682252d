// The local peer's run-time control of its version document, as the process
// tests and `scripts/run` users drive it.
#include <QtTest>

#include "app/json.h"
#include "tools/devpeer/control.h"

using namespace devpeer;

// Only the path loses the query; the target keeps it, because the control arguments travel there.
// For "/control/notice?text=x" the path is "/control/notice". Headers and body are left at their
// defaults.
static peer::Request request(const QByteArray& method, const QByteArray& target) {
    peer::Request r;
    r.method = method;
    r.target = target;
    int q = target.indexOf('?');
    r.path = q < 0 ? target : target.left(q);
    return r;
}

// Renders the options into a version response and parses its body again, so the tests compare what
// a client would receive and not the option fields. A body that does not parse comes back as null,
// which the is_object() check in changes() turns into a failure.
static pelamir::Json served(const VersionOptions& vo) {
    pelamir::Json j;
    if (!pelamir::json_parse(version_response(vo).body, &j)) return nullptr;
    return j;
}

class TestDevpeerControl : public QObject {
    Q_OBJECT

private slots:
    // Each row starts from the same filled-in options set up in changes(), so a row expecting
    // "off" or an empty text shows that an earlier value was replaced, not merely that it was
    // missing.
    void changes_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("maintenance on") << QByteArray("/control/maintenance?on=1") << "긴급점검" << "on";
        // Covers both space encodings' pitfalls at once: "+" must become a space, "%0A" a line
        // break, and "%2B" a literal plus. Turning "+" into a space after the percent decoding
        // would give "2 2" where "2+2" is expected.
        QTest::newRow("maintenance message, form-encoded")
            << QByteArray("/control/maintenance?on=1&message=%EC%A0%90%EA%B2%80+%EC%A4%91%0A2%2B2") << "점검멘트"
            << QString::fromUtf8("점검 중\n2+2");
        QTest::newRow("maintenance off") << QByteArray("/control/maintenance?on=0") << "긴급점검" << "off";
        QTest::newRow("notice text") << QByteArray("/control/notice?text=%EA%B3%B5%EC%A7%80") << "공지사항"
                                     << QString::fromUtf8("공지");
        QTest::newRow("notice without title: the default title") << QByteArray("/control/notice?text=x") << "공지제목"
                                                                  << QString::fromUtf8("공지");
        QTest::newRow("notice with its own title") << QByteArray("/control/notice?text=x&title=t") << "공지제목" << "t";
        QTest::newRow("notice with a link") << QByteArray("/control/notice?text=x&link=https%3A%2F%2Fx.kr%2Fn")
                                            << "패치노트링크" << "https://x.kr/n";
        // The options start with a link to old.kr, so a new notice that brings no link has to
        // clear the old one instead of inheriting it.
        QTest::newRow("notice without a link") << QByteArray("/control/notice?text=x") << "패치노트링크" << "";
        QTest::newRow("notice withdrawn") << QByteArray("/control/notice?text=") << "공지사항" << "";
    }
    void changes() {
        QFETCH(QByteArray, target);
        QFETCH(QString, key);
        QFETCH(QString, value);
        VersionOptions vo;
        vo.maintenance = true;
        vo.notice = "old";
        vo.notice_link = "https://old.kr";
        vo.refuse = true;  // a published change replaces a fixed failure
        peer::Response out;
        QVERIFY(control_response(request("POST", target), &vo, 7, &out));
        QCOMPARE(out.status, 200);
        pelamir::Json doc = served(vo);
        QVERIFY(doc.is_object());
        // The "-" fallback tells a missing key from an empty one: rows expecting "" pass only if
        // the key is present in the document.
        QCOMPARE(QString::fromStdString(doc.value(key.toStdString(), std::string("-"))), value);
        pelamir::Json status;
        QVERIFY(pelamir::json_parse(out.body, &status));
        // The 7 is the request count handed to control_response() above; the status body must
        // report it unchanged.
        QCOMPARE(status["version_requests"].get<int>(), 7);
        QCOMPARE(status["version"], doc);
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("a change needs POST") << QByteArray("GET") << QByteArray("/control/maintenance?on=1") << 405;
        // Without "on" the request is ambiguous, so it must be refused and not read as switching
        // off.
        QTest::newRow("switch without a value") << QByteArray("POST") << QByteArray("/control/maintenance") << 400;
        QTest::newRow("unknown control") << QByteArray("POST") << QByteArray("/control/other") << 404;
    }
    void refusals() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        VersionOptions vo;
        const QByteArray before = version_response(vo).body;
        peer::Response out;
        // The return value says only that the path belongs to the control interface. A refused
        // request therefore still returns true, and the refusal shows in the status.
        QVERIFY(control_response(request(method, target), &vo, 0, &out));
        QCOMPARE(out.status, status);
        // Comparing the rendered body with the one taken beforehand catches a handler that changes
        // an option first and refuses afterwards.
        QCOMPARE(version_response(vo).body, before);
    }

    void otherPathsAreNotControl() {
        VersionOptions vo;
        peer::Response out;
        QVERIFY(!control_response(request("GET", "/version"), &vo, 0, &out));
        // "/controlx" shares the prefix but not the path segment, so a bare prefix match would
        // claim it wrongly.
        QVERIFY(!control_response(request("POST", "/controlx"), &vo, 0, &out));
    }
};

QTEST_GUILESS_MAIN(TestDevpeerControl)
#include "test_devpeer_control.moc"
