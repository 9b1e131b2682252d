// journal.json and buy_calc.json: the journal's exact indented CR LF form,
// saves that keep every other day and key, files that are never overwritten
// while they do not read, the ASCII literal the page receives, and the
// calculator file read as stored.
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include "app/ceilings.h"
#include "shell/journal_file.h"

using namespace pelamir;

// A JSON object of n members, {"k0": true, ...}: the smallest file that
// holds n entries.
static QByteArray map_of(size_t n) {
    QByteArray b = "{";
    for (size_t i = 0; i < n; ++i) b += (i ? ", \"k" : "\"k") + QByteArray::number(qulonglong(i)) + "\": true";
    return b + "}";
}

class TestJournalFile : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    QString path(const QString& name = "journal.json") const { return tmp.path() + "/" + name; }
    void write(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
    QByteArray read(const QString& p) {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
        return f.readAll();
    }
    bool save(const std::string& date, const std::string& memo, const std::string& at = "15:32") {
        std::string error;
        const bool ok = save_journal_entry(path(), date, memo, at, &error);
        if (!ok) lastError = error;
        return ok;
    }
    std::string lastError;

private slots:
    void init() {
        for (const QString& f : QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(path(f));
        lastError.clear();
    }

    // A first save: six lines, CR LF, two blanks per level, non-ASCII as it
    // is, the usual escapes, nothing after the last brace.
    void firstSave() {
        QVERIFY(save("2025-03-14", "매수 \"좋음\"\n<b>&\\\t\x01"));
        QCOMPARE(read(path()), QByteArray("{\r\n"
                                          "  \"2025-03-14\": {\r\n"
                                          "    \"memo\": \"매수 \\\"좋음\\\"\\n<b>&\\\\\\t\\u0001\",\r\n"
                                          "    \"savedAt\": \"15:32\"\r\n"
                                          "  }\r\n"
                                          "}"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"journal.json"});
    }

    // A second save of that day replaces its memo and time in place; other
    // days, other keys and number forms stay; a new day goes at the end.
    void laterSaves() {
        write(path(), "{\"2025-03-14\": {\"major\": [{\"name\": \"가\"}, 2.0], \"memo\": \"old\", \"x\": 1e-05,"
                      " \"savedAt\": \"09:00\", \"trade\": []}, \"2025-01-02\": {\"memo\": \"😀\", \"n\": {}}}");
        QVERIFY(save("2025-03-14", "new", "10:05"));
        QVERIFY(save("2024-12-31", "", "10:06"));
        QCOMPARE(read(path()), QByteArray("{\r\n"
                                          "  \"2025-03-14\": {\r\n"
                                          "    \"major\": [\r\n"
                                          "      {\r\n"
                                          "        \"name\": \"가\"\r\n"
                                          "      },\r\n"
                                          "      2.0\r\n"
                                          "    ],\r\n"
                                          "    \"memo\": \"new\",\r\n"
                                          "    \"x\": 1e-05,\r\n"
                                          "    \"savedAt\": \"10:05\",\r\n"
                                          "    \"trade\": []\r\n"
                                          "  },\r\n"
                                          "  \"2025-01-02\": {\r\n"
                                          "    \"memo\": \"😀\",\r\n"
                                          "    \"n\": {}\r\n"
                                          "  },\r\n"
                                          "  \"2024-12-31\": {\r\n"
                                          "    \"memo\": \"\",\r\n"
                                          "    \"savedAt\": \"10:06\"\r\n"
                                          "  }\r\n"
                                          "}"));
        // An entry with other keys but no memo gets memo and savedAt at its end.
        write(path(), "{\"d\": {\"major\": [1]}}");
        QVERIFY(save("d", "m", "11:00"));
        QCOMPARE(read(path()), QByteArray("{\r\n  \"d\": {\r\n    \"major\": [\r\n      1\r\n    ],\r\n"
                                          "    \"memo\": \"m\",\r\n    \"savedAt\": \"11:00\"\r\n  }\r\n}"));
        // "{}" on disk is an empty journal.
        write(path(), "{}");
        QVERIFY(save("2025-03-14", "a"));
        QCOMPARE(read(path()).count("\r\n"), 5);
        // A journal saved by Notepad keeps its days; the file is written
        // without the byte-order mark.
        write(path(), "\xEF\xBB\xBF{\"d\": {\"memo\": \"m\"}}");
        QVERIFY(save("e", "n", "12:00"));
        QCOMPARE(read(path()), QByteArray("{\r\n  \"d\": {\r\n    \"memo\": \"m\"\r\n  },\r\n"
                                          "  \"e\": {\r\n    \"memo\": \"n\",\r\n    \"savedAt\": \"12:00\"\r\n  }\r\n}"));
    }

    // A file that does not read as a journal is never overwritten.
    void unreadableFileIsKept_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("cut off") << QByteArray("{\"2025-03-14\": {\"memo\": \"a\"");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not UTF-8") << QByteArray("{\"a\": {\"memo\": \"\xff\"}}");
        QTest::newRow("byte-order mark, then not UTF-8") << QByteArray("\xEF\xBB\xBF{\"a\": \"\xC3\"}");
        QTest::newRow("100,000 levels") << QByteArray(100000, '[') + QByteArray(100000, ']');
        QTest::newRow("list") << QByteArray("[]");
        QTest::newRow("day is text") << QByteArray("{\"2025-03-14\": \"memo\"}");
        QTest::newRow("day is null") << QByteArray("{\"2025-03-14\": null}");
        QTest::newRow("day is a list") << QByteArray("{\"2025-03-14\": []}");
        QTest::newRow("more days than the ceiling") << map_of(kMaxJournalDays + 1);
    }
    void unreadableFileIsKept() {
        QFETCH(QByteArray, before);
        write(path(), before);
        QVERIFY(!save("2025-03-14", "new"));
        QVERIFY(!lastError.empty());
        QCOMPARE(read(path()), before);
        QVERIFY(!save("2025-03-14", "again"));  // and stays so, however often
        QCOMPARE(read(path()), before);
    }

    // A rewrite cut off part-way leaves the old journal whole, so the next
    // save still works.
    void interruptedSave() {
        write(path(), "{\"2025-03-13\": {\"memo\": \"keep\", \"savedAt\": \"09:00\"}}");
        const QByteArray before = read(path());
        void (*old)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit was{};
        getrlimit(RLIMIT_FSIZE, &was);
        rlimit small = was;
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool ok = save("2025-03-14", std::string(500, 'x'));
        setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, old);
        QVERIFY(!ok);
        QCOMPARE(read(path()), before);
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"journal.json"});
        QVERIFY(save("2025-03-14", "later"));
        QVERIFY(read(path()).contains("\"memo\": \"keep\""));
    }

    // The page's literal: ASCII only, lower-case hex, surrogate pairs beyond
    // the basic plane; it reads back to the journal's own text.
    void literal() {
        Json j;
        QVERIFY(json_parse(std::string("{\"2025-03-14\": {\"memo\": \"가 😀\\n\\\"q\\\" <\\u2028>\", \"n\": 1.0}}"), &j));
        const std::string lit = journal_literal(j);
        QCOMPARE(QByteArray::fromStdString(lit),
                 QByteArray("\"{\\\"2025-03-14\\\": {\\\"memo\\\": \\\"\\uac00 \\ud83d\\ude00\\\\n\\\\\\\"q\\\\\\\" <\\u2028>\\\", "
                            "\\\"n\\\": 1.0}}\""));
        for (char c : lit) QVERIFY(static_cast<unsigned char>(c) < 0x80);
        Json text;
        QVERIFY(json_parse(lit, &text));
        QVERIFY(text.is_string());
        QCOMPARE(QString::fromStdString(text.get<std::string>()), QString::fromStdString(json_dump_kept(j)));
        QCOMPARE(journal_literal(Json::object()), std::string("\"{}\""));
    }

    void readForThePage_data() {
        QTest::addColumn<QByteArray>("bytes");  // "<none>": no file
        QTest::addColumn<QString>("sent");
        QTest::newRow("no file") << QByteArray("<none>") << "{}";
        QTest::newRow("journal") << QByteArray("{\"a\": {\"memo\": \"가\"}}") << QString::fromUtf8("{\"a\": {\"memo\": \"가\"}}");
        QTest::newRow("not JSON") << QByteArray("{\"a\"") << "{}";
        QTest::newRow("byte-order mark: the text after it") << QByteArray("\xEF\xBB\xBF{\"a\": 1}") << "{\"a\": 1}";
        QTest::newRow("100,000 levels") << QByteArray(100000, '{') << "{}";
        QTest::newRow("not UTF-8") << QByteArray("{\"\xfe\": 1}") << "{}";
        QTest::newRow("list sent as it is") << QByteArray("[1, 2]") << "[1, 2]";
        QTest::newRow("null sent as it is") << QByteArray("null") << "null";
        QTest::newRow("line ends of either kind") << QByteArray("{\r\n  \"a\": 1\n}") << "{\"a\": 1}";
        QTest::newRow("more days than the ceiling") << map_of(kMaxJournalDays + 1) << "{}";
    }
    void readForThePage() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sent);
        if (bytes != "<none>") write(path(), bytes);
        QCOMPARE(QString::fromStdString(json_dump_kept(read_journal_for_page(path()))), sent);
    }

    void buyCalcFile() {
        bool exists = true;
        QString text;
        std::string error;
        QVERIFY(read_buy_calc_file(path("buy_calc.json"), &exists, &text, &error));
        QVERIFY(!exists);
        write(path("buy_calc.json"), "{\"invest\":\"1000000\",\"target\":\"\"}");
        QVERIFY(read_buy_calc_file(path("buy_calc.json"), &exists, &text, &error));
        QVERIFY(exists);
        QCOMPARE(text, QString("{\"invest\":\"1000000\",\"target\":\"\"}"));
        write(path("buy_calc.json"), "\xEF\xBB\xBF{}");
        QVERIFY(read_buy_calc_file(path("buy_calc.json"), &exists, &text, &error));
        QCOMPARE(text, QString("{}"));  // the text after the byte-order mark
        write(path("buy_calc.json"), "{\"invest\":\"\xff\"}");
        QVERIFY(!read_buy_calc_file(path("buy_calc.json"), &exists, &text, &error));
        QVERIFY(!error.empty());
    }
};

QTEST_GUILESS_MAIN(TestJournalFile)
#include "test_journal_file.moc"
