// The check file and the override file: the exact texts written, what is
// read back, what is refused, and that a write cut off part-way leaves the
// old file whole.
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "shell/own_trade_files.h"
#include "app/atomic_file.h"
#include "app/ceilings.h"

using namespace pelamir;

namespace {

// Files larger than `bytes` cannot be written while it lives: writes past
// the limit fail as on a full device.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit l = old_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

}  // namespace

// A JSON object of n members, {"k0": true, ...}: the smallest file that
// holds n entries.
static QByteArray map_of(size_t n) {
    QByteArray b = "{";
    for (size_t i = 0; i < n; ++i) b += (i ? ", \"k" : "\"k") + QByteArray::number(qulonglong(i)) + "\": true";
    return b + "}";
}

class TestOwnTradeFiles : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    QString path(const QString& name = "f.json") const { return tmp.path() + "/" + name; }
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
    // No temporary file is left beside the file.
    QStringList folder() { return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

private slots:
    void init() {
        for (const QString& f : folder()) QFile::remove(path(f));
    }

    // The page's text is written unchanged: no blanks added, no line end,
    // member order and non-ASCII kept.
    void savesThePageTextAsItIs() {
        const QString text = QString::fromUtf8("{\"2025-01-02|종목A|500\":true,\"2024-12-30|<b>\\\"q\\\"|x|1.0\":true}");
        std::string error;
        QVERIFY(save_own_trade_file(path(), text, &error));
        QCOMPARE(read(path()), text.toUtf8());
        QVERIFY(save_own_trade_file(path(), "{}", &error));
        QCOMPARE(read(path()), QByteArray("{}"));
        QCOMPARE(folder(), QStringList{"f.json"});
    }

    // A check or override file of more entries than the ceiling reads as no
    // map, so that the page, which then holds none of them, can replace it
    // neither with its map nor by a reset; nor is a map of more entries
    // written. At the ceiling everything works.
    void mapsWithinTheirCeiling() {
        const QByteArray over = map_of(kMaxPickRows + 1);
        write(path(), over);
        QCOMPARE(load_overrides_file(path()), QString("{}"));
        std::string error;
        QVERIFY(!save_own_trade_file(path(), "{\"a\": true}", &error));
        QVERIFY2(QString::fromStdString(error).contains("kept"), error.c_str());
        QVERIFY(!reset_override_in_file(path(), "k0", &error));
        QCOMPARE(read(path()), over);
        QVERIFY(!save_own_trade_file(path("g.json"), QString::fromUtf8(over), &error));
        QCOMPARE(read(path("g.json")), QByteArray("<missing>"));

        const QByteArray full = map_of(kMaxPickRows);
        QVERIFY(QFile::remove(path()));
        QVERIFY(save_own_trade_file(path(), QString::fromUtf8(full), &error));
        QCOMPARE(load_overrides_file(path()).size(), full.size());
        QVERIFY(reset_override_in_file(path(), "k0", &error));
        QVERIFY(save_own_trade_file(path(), "{\"a\": true}", &error));
        QCOMPARE(read(path()), QByteArray("{\"a\": true}"));
    }

    // Text that is not one JSON object never replaces the file.
    void refusesWhatIsNoObject_data() {
        QTest::addColumn<QString>("data");
        QTest::newRow("empty") << "";
        QTest::newRow("cut off") << "{\"2025-01-02|A|500\":tr";
        QTest::newRow("list") << "[\"2025-01-02|A|500\"]";
        QTest::newRow("text") << "\"x\"";
        QTest::newRow("null") << "null";
        QTest::newRow("two values") << "{}{}";
        QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "{}";
    }
    void refusesWhatIsNoObject() {
        QFETCH(QString, data);
        write(path(), "{\"k\":true}");
        std::string error;
        QVERIFY(!save_own_trade_file(path(), data, &error));
        QVERIFY2(error.find("kept") != std::string::npos, error.c_str());
        QCOMPARE(read(path()), QByteArray("{\"k\":true}"));
        // Nor is a missing file made.
        QVERIFY(!save_own_trade_file(path("new.json"), data, &error));
        QVERIFY(!QFile::exists(path("new.json")));
    }

    // The page's map came from the file: a file that exists but did not read
    // is never replaced; one that reads (after a byte-order mark) or holds
    // nothing is.
    void savesOverAFileThatDoesNotRead_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("object") << QByteArray("{\"a\":true}") << true;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"a\":true}") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("blanks") << QByteArray(" \r\n") << true;
        QTest::newRow("one byte no UTF-8") << QByteArray("{\"a\xff\":true}") << false;
        QTest::newRow("trailing comma") << QByteArray("{\"a\":true,}") << false;
        QTest::newRow("list") << QByteArray("[\"a\"]") << false;
        QTest::newRow("byte-order mark, then a list") << QByteArray("\xEF\xBB\xBF[]") << false;
        QTest::newRow("100,000 levels") << QByteArray("{\"a\":").repeated(100000) + "1" + QByteArray(100000, '}') << false;
    }
    void savesOverAFileThatDoesNotRead() {
        QFETCH(QByteArray, before);
        QFETCH(bool, replaced);
        write(path(), before);
        std::string error;
        QCOMPARE(save_own_trade_file(path(), "{\"b\":true}", &error), replaced);
        QCOMPARE(read(path()), replaced ? QByteArray("{\"b\":true}") : before);
        if (!replaced) QVERIFY2(error.find(path().toStdString() + ": not ") == 0 && error.find(", kept") != std::string::npos,
                                error.c_str());
    }

    void loadsTheTextAsStored_data() {
        QTest::addColumn<QByteArray>("bytes");  // "<none>": no file
        QTest::addColumn<QString>("text");
        QTest::newRow("no file") << QByteArray("<none>") << "{}";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("untrimmed") << QByteArray(" {\"a\": {\"avgPrice\": \"1\"}}\n") << " {\"a\": {\"avgPrice\": \"1\"}}\n";
        QTest::newRow("non-ASCII") << QByteArray("{\"가\":{}}") << QString::fromUtf8("{\"가\":{}}");
        QTest::newRow("byte-order mark: the text after it") << QByteArray("\xEF\xBB\xBF{\"a\":{}}") << "{\"a\":{}}";
        QTest::newRow("not UTF-8") << QByteArray("{\"\xff\":{}}") << "{}";
        QTest::newRow("not JSON is still handed over") << QByteArray("{oops") << "{oops";
        QTest::newRow("100,000 levels") << QByteArray("{\"a\":").repeated(100000) + "1" + QByteArray(100000, '}') << "{}";
    }
    void loadsTheTextAsStored() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        if (bytes != "<none>") write(path(), bytes);
        QCOMPARE(load_overrides_file(path()), text);
    }

    void loadsNothingFromAFolder() {
        QVERIFY(QDir().mkpath(path("dir.json")));
        QCOMPARE(load_overrides_file(path("dir.json")), QString("{}"));
    }

    // A reset writes the rest with ", " and ": ", in the file's order and
    // with its number forms; it writes also when the key is not there.
    void resetRewritesTheRest_data() {
        QTest::addColumn<QByteArray>("before");  // "<none>": no file
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("no file") << QByteArray("<none>") << "x" << QByteArray("{}");
        QTest::newRow("page form to program form")
            << QByteArray("{\"2025-01-03|나|700\":{\"avgPrice\":\"690\"},\"2025-01-02|종목A|500\":{\"avgPrice\":\"490\","
                          "\"realH1\":\"520\"},\"2024-12-30|C|10\":{\"realH1\":\"11\"}}")
            << QString::fromUtf8("2025-01-02|종목A|500")
            << QByteArray("{\"2025-01-03|나|700\": {\"avgPrice\": \"690\"}, \"2024-12-30|C|10\": {\"realH1\": \"11\"}}");
        QTest::newRow("absent key rewrites in program form")
            << QByteArray("{\"b\":{\"realH2\":\"1\"},\"a\":{\"avgPrice\":\"2\"}}") << "zz"
            << QByteArray("{\"b\": {\"realH2\": \"1\"}, \"a\": {\"avgPrice\": \"2\"}}");
        QTest::newRow("last key") << QByteArray("{\"a\":{}}") << "a" << QByteArray("{}");
        QTest::newRow("byte-order mark: the text after it, written without")
            << QByteArray("\xEF\xBB\xBF{\"a\":{},\"b\":{\"avgPrice\":\"1\"}}") << "a" << QByteArray("{\"b\": {\"avgPrice\": \"1\"}}");
        QTest::newRow("number forms and other members kept")
            << QByteArray("{\"a\":{\"avgPrice\":12.0,\"n\":12,\"e\":1e-05,\"note\":\"<\\\"|\\u2028\"},\"b\":1}") << "b"
            << QByteArray("{\"a\": {\"avgPrice\": 12.0, \"n\": 12, \"e\": 1e-05, \"note\": \"<\\\"|\xe2\x80\xa8\"}}");
        QTest::newRow("keys with markup and bars")
            << QByteArray("{\"2025-01-02|<i>\\\"x\\\"|y|5\":{\"avgPrice\":\"4\"},\"k\":{}}") << "k"
            << QByteArray("{\"2025-01-02|<i>\\\"x\\\"|y|5\": {\"avgPrice\": \"4\"}}");
    }
    void resetRewritesTheRest() {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        if (before != "<none>") write(path(), before);
        std::string error;
        QVERIFY2(reset_override_in_file(path(), key, &error), error.c_str());
        QCOMPARE(read(path()), after);
        QCOMPARE(folder(), QStringList{"f.json"});
    }

    // A file that cannot be read as a JSON object is left as it is.
    void resetLeavesAnUnreadableFile_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blanks") << QByteArray("  \n");
        QTest::newRow("not JSON") << QByteArray("{\"a\":{\"avgPrice\":\"1\"");
        QTest::newRow("list") << QByteArray("[{\"a\":1}]");
        QTest::newRow("100,000 levels") << QByteArray("{\"a\":").repeated(100000) + QByteArray(100000, '}');
        QTest::newRow("not UTF-8") << QByteArray("{\"a\xff\":{}}");
    }
    void resetLeavesAnUnreadableFile() {
        QFETCH(QByteArray, before);
        write(path(), before);
        std::string error;
        QVERIFY(!reset_override_in_file(path(), "a", &error));
        QVERIFY(!error.empty());
        QCOMPARE(read(path()), before);
    }

    // Writes cut off part-way (a device that fills up) or refused at the
    // start leave the old file whole and no temporary file behind.
    void interruptedWritesKeepTheOldFile() {
        const QByteArray old = "{\"2025-01-02|A|500\":true}";
        write(path(), old);
        QString big = "{";
        for (int i = 0; i < 2000; ++i) big += QString("\"2025-01-02|종목%1|500\":true,").arg(i);
        big += "\"z\":true}";
        std::string error;
        {
            FileSizeLimit limit(4096);
            QVERIFY(!save_own_trade_file(path(), big, &error));
        }
        QVERIFY(!error.empty());
        QCOMPARE(read(path()), old);
        QCOMPARE(folder(), QStringList{"f.json"});

        // The same for a reset whose result does not fit.
        QByteArray overrides = "{";
        for (int i = 0; i < 500; ++i) overrides += "\"k" + QByteArray::number(i) + "\":{\"avgPrice\":\"1\"},";
        overrides += "\"z\":{}}";
        write(path(), overrides);
        {
            FileSizeLimit limit(static_cast<rlim_t>(overrides.size()));  // the spaced form is longer
            QVERIFY(!reset_override_in_file(path(), "z", &error));
        }
        QCOMPARE(read(path()), overrides);
        QCOMPARE(folder(), QStringList{"f.json"});

        // A folder that cannot hold the file.
        write(path("plain"), "x");
        QVERIFY(!save_own_trade_file(path("plain") + "/f.json", "{}", &error));
        QVERIFY(!reset_override_in_file(path("plain") + "/f.json", "a", &error));
        QCOMPARE(read(path("plain")), QByteArray("x"));
    }

    // A file made read-only between two saves stays as it was (root may
    // write anyway, so this runs for other users only).
    void readOnlyFileIsKept() {
        if (geteuid() == 0) QSKIP("root writes read-only files");
        write(path(), "{\"a\":true}");
        QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner));
        std::string error;
        QVERIFY(!save_own_trade_file(path(), "{}", &error));
        QVERIFY(!reset_override_in_file(path(), "a", &error));
        QCOMPARE(read(path()), QByteArray("{\"a\":true}"));
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QTEST_GUILESS_MAIN(TestOwnTradeFiles)
#include "test_own_trade_files.moc"
