// The version document as the running program reads it: the notice and the
// emergency-maintenance switch, from a fetched reply.
#include <QtTest>

#include "app/version.h"
#include "sync/version_polls.h"

using namespace pelamir;

// Feeds hand-made replies to read_maintenance and read_notice and checks the optional each
// returns, with no network involved. A reply is successful with status 200 unless the caller says
// otherwise, and the table rows supply its body. The two readers treat a member of the wrong type
// differently: a bad maintenance message falls back to the default text, while a bad notice title
// or link drops the whole notice.
static HttpResult reply(const QByteArray& body, HttpResult::Kind kind = HttpResult::Ok, int status = 200) {
    HttpResult r;
    r.kind = kind;
    r.status = status;
    r.body = body;
    return r;
}

// A JSON text written with single quotes, for readable tables.
static QByteArray J(const char* s) { return QByteArray(s).replace('\'', '"'); }

class TestVersionPolls : public QObject {
    Q_OBJECT

private slots:
    // "-" in `shown` means no dialog.
    void maintenance_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        const QString def = QString::fromUtf8(DEFAULT_MAINT_MSG);
        // Fills the first two columns and leaves the third to the caller, so a row is complete
        // only once a value for shown is streamed after it. The return type is spelled out because
        // a deduced one would drop the reference and try to copy the QTestData.
        auto row = [](const char* name, const QByteArray& body, const char* version = "2.5.0") -> QTestData& {
            return QTest::newRow(name) << body << QString(version);
        };
        row("on", J("{'긴급점검': 'on', '점검멘트': 'm'}")) << "m";
        row("blanks around, capitals", J("{'긴급점검': ' ON ', '점검멘트': 'm'}")) << "m";
        row("mixed case and a line break", "{\"긴급점검\": \"On\\n\", \"점검멘트\": \"m\"}") << "m";
        row("ideographic space", "{\"긴급점검\": \"\\u3000on\"}") << def;
        row("message missing: the default", J("{'긴급점검': 'on'}")) << def;
        row("message empty stays empty", J("{'긴급점검': 'on', '점검멘트': ''}")) << "";
        row("message kept as published", "{\"긴급점검\": \"on\", \"점검멘트\": \"  a\\nb \"}") << "  a\nb ";
        row("message not a text: the default", J("{'긴급점검': 'on', '점검멘트': [1]}")) << def;
        row("message null: the default", J("{'긴급점검': 'on', '점검멘트': null}")) << def;
        row("yes", J("{'긴급점검': 'yes'}")) << "-";
        row("1 as text", J("{'긴급점검': '1'}")) << "-";
        row("empty", J("{'긴급점검': ''}")) << "-";
        row("off", J("{'긴급점검': 'off'}")) << "-";
        row("on inside a word", J("{'긴급점검': 'onn'}")) << "-";
        row("missing", J("{'점검멘트': 'm'}")) << "-";
        row("JSON true", J("{'긴급점검': true}")) << "-";
        row("number 1", J("{'긴급점검': 1}")) << "-";
        row("null", J("{'긴급점검': null}")) << "-";
        row("list", J("{'긴급점검': ['on']}")) << "-";
        row("object", J("{'긴급점검': {'on': 'on'}}")) << "-";
        row("a test build never acts", J("{'긴급점검': 'on'}"), "test") << "-";
        row("not JSON", "<html>503</html>") << "-";
        row("byte-order mark", "\xEF\xBB\xBF{\"긴급점검\": \"on\"}") << "-";
        // 0xC3 opens a two-byte sequence that 0x28 cannot continue. Only the message is damaged,
        // yet the whole document is refused instead of falling back to the default text.
        row("invalid UTF-8", "{\"긴급점검\": \"on\", \"점검멘트\": \"\xC3\x28\"}") << "-";
        row("a list", J("[{'긴급점검': 'on'}]")) << "-";
        row("empty body", "") << "-";
    }
    void maintenance() {
        QFETCH(QByteArray, body);
        QFETCH(QString, version);
        QFETCH(QString, shown);
        std::optional<QString> msg = read_maintenance(reply(body), version);
        // In the comparison below an unset optional turns into "-", so it cannot pass for the
        // empty message that one row expects.
        if (shown == "-") QVERIFY2(!msg, qPrintable(msg.value_or("")));
        else QCOMPARE(msg.value_or("-"), shown);
    }

    void failedRepliesDoNothing_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("error status") << int(HttpResult::Status) << 500;
        QTest::newRow("no connection") << int(HttpResult::Network) << 0;
        QTest::newRow("time-out") << int(HttpResult::Timeout) << 0;
        QTest::newRow("bad address") << int(HttpResult::BadUrl) << 0;
    }
    // With kind Ok the same body would give the default message and a notice "x", so an empty
    // result here can only come from the kind or status.
    void failedRepliesDoNothing() {
        QFETCH(int, kind);
        QFETCH(int, status);
        // A failed reply can still carry a body that reads as a document.
        HttpResult r = reply(J("{'긴급점검': 'on', '공지사항': 'x'}"), HttpResult::Kind(kind), status);
        QVERIFY(!read_maintenance(r, "2.5.0"));
        QVERIFY(!read_notice(r));
    }

    // `content` "-" means no notice.
    void notice_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("link");
        QTest::newRow("all three") << (J("{'공지제목': '제목', '공지사항': '본문', '패치노트링크': 'https://x.kr/n'}"))
                                   << "제목" << "본문" << "https://x.kr/n";
        QTest::newRow("text alone: empty title and link") << (J("{'공지사항': '본문'}")) << "" << "본문" << "";
        // Trimming takes the tab and U+3000 around the title, while the blank line and the
        // two-space indent inside the text survive.
        QTest::newRow("trimmed at the ends, inner breaks kept")
            << QByteArray("{\"공지제목\": \" \\t제목\\u3000\", \"공지사항\": \"\\n 줄1\\n\\n  줄2 \\r\\n\", "
                          "\"패치노트링크\": \"  https://x.kr/n\\n\"}")
            << "제목" << QString::fromUtf8("줄1\n\n  줄2") << "https://x.kr/n";
        // QString::trimmed leaves U+001C to U+001F in place, so this row needs a reader with a
        // wider set of white space.
        QTest::newRow("information separators are white space")
            << QByteArray("{\"공지사항\": \"\\u001c본문\\u001f\"}") << "" << "본문" << "";
        QTest::newRow("absent") << (J("{'공지제목': '제목'}")) << "" << "-" << "";
        QTest::newRow("empty") << (J("{'공지사항': ''}")) << "" << "-" << "";
        QTest::newRow("blanks and breaks only") << QByteArray("{\"공지사항\": \" \\n\\t\\u00a0\"}") << "" << "-" << "";
        QTest::newRow("text a number") << (J("{'공지사항': 5}")) << "" << "-" << "";
        QTest::newRow("text null") << (J("{'공지사항': null}")) << "" << "-" << "";
        QTest::newRow("title a number") << (J("{'공지사항': '본문', '공지제목': 3}")) << "" << "-" << "";
        // A null title counts as one of the wrong type, not as a missing one: it drops the notice,
        // where an absent title only comes out empty.
        QTest::newRow("title null") << (J("{'공지사항': '본문', '공지제목': null}")) << "" << "-" << "";
        QTest::newRow("link a list") << (J("{'공지사항': '본문', '패치노트링크': ['https://x.kr']}")) << "" << "-" << "";
        QTest::newRow("link an object") << (J("{'공지사항': '본문', '패치노트링크': {}}")) << "" << "-" << "";
        QTest::newRow("bad title with no notice") << (J("{'공지제목': false}")) << "" << "-" << "";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"공지사항\": \"본문\"}") << "" << "-" << "";
        QTest::newRow("not an object") << (J("'본문'")) << "" << "-" << "";
        // The braces are never closed, so there is no notice to read, and the parser must find
        // that out without exhausting the stack on the nesting.
        QTest::newRow("100,000 levels") << "{\"공지사항\": \"본문\", \"x\": " + QByteArray(100000, '{') << "" << "-" << "";
        QTest::newRow("other keys have no effect")
            << (J("{'긴급점검': 'on', '최신버전': '9.9', '공지사항': '본문'}")) << "" << "본문" << "";
    }
    void notice() {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(QString, link);
        std::optional<ServerNotice> n = read_notice(reply(body));
        // Rows without a notice end here, so their title and link columns are never compared.
        if (content == "-") {
            QVERIFY(!n);
            return;
        }
        // QVERIFY returns from the test when it fails, which keeps the lines below from
        // dereferencing an empty optional.
        QVERIFY(n);
        QCOMPARE(n->title, title);
        QCOMPARE(n->content, content);
        QCOMPARE(n->patch_url, link);
    }
};

QTEST_GUILESS_MAIN(TestVersionPolls)
#include "test_version_polls.moc"
