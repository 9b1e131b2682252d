// Replacing a file whole: what is left in the folder, the old file's mode,
// and which leftovers of a killed run the start removes (those of the
// program's own files, of exactly the temporary name form, nothing else).
#include <QtTest>
#include <sys/stat.h>

#include "app/atomic_file.h"
#include "app/config.h"

using namespace pelamir;

class TestAtomicFile : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    QString path(const QString& name) const { return tmp.path() + "/" + name; }
    QStringList folder() const {
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray read(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void touch(const QString& p) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void init() {
        for (const QString& f : folder()) {
            QFileInfo i(path(f));
            if (i.isDir() && !i.isSymLink()) QDir(path(f)).removeRecursively();
            else QFile::remove(path(f));
        }
    }

    // A new file and a replaced one: the bytes exactly, the replaced file's
    // mode kept, and nothing else in the folder.
    void replacesWholeAndLeavesNothingElse() {
        std::string error;
        QVERIFY2(write_file_atomically(path("a.json"), "{\"x\": 1}", &error), error.c_str());
        QCOMPARE(read(path("a.json")), QByteArray("{\"x\": 1}"));
        QVERIFY(QFile::setPermissions(path("a.json"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path("a.json")).constData(), &before), 0);
        QVERIFY(write_file_atomically(path("a.json"), std::string(100000, 'y'), &error));
        QCOMPARE(read(path("a.json")), QByteArray(100000, 'y'));
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(path("a.json")).constData(), &after), 0);
        QVERIFY(after.st_ino != before.st_ino);
        QCOMPARE(after.st_mode & 07777, mode_t(0600));
        QVERIFY(write_file_atomically(path("b.csv"), "", &error));
        QCOMPARE(read(path("b.csv")), QByteArray());
        QCOMPARE(folder(), (QStringList{"a.json", "b.csv"}));
        // A folder in the file's place, a missing folder: the system's reason.
        QVERIFY(QDir().mkpath(path("dir.json")));
        QVERIFY(!write_file_atomically(path("dir.json"), "{}", &error));
        QCOMPARE(QString::fromStdString(error), path("dir.json") + ": Is a directory");
        QVERIFY(!write_file_atomically(path("none/c.json"), "{}", &error));
        QCOMPARE(QString::fromStdString(error), path("none/c.json") + ": No such file or directory");
    }

    void temporaryNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temp");
        QTest::newRow("store") << "daily_strong.csv.tmp0UB08a" << true;
        QTest::newRow("user file") << "my_trade_checked.json.tmpZZZZZZ" << true;
        QTest::newRow("the file itself") << "daily_strong.csv" << false;
        QTest::newRow("five characters") << "daily_strong.csv.tmp0UB08" << false;
        QTest::newRow("seven characters") << "daily_strong.csv.tmp0UB08ab" << false;
        QTest::newRow("not a letter or digit") << "daily_strong.csv.tmp0UB-8a" << false;
        QTest::newRow("no mark") << "daily_strong.csv0UB08a" << false;
        QTest::newRow("another file's") << "notes.txt.tmp0UB08a" << false;
        QTest::newRow("a copy of a file") << "daily_strong (1).csv.tmp0UB08a" << false;
        QTest::newRow("mark alone") << ".tmp0UB08a" << false;
    }
    void temporaryNames() {
        QFETCH(QString, name);
        QFETCH(bool, temp);
        QCOMPARE(is_temp_file_name(name, is_data_file_name), temp);
    }

    // Only regular files of the form go; a folder or a link of that name,
    // and everything else, stays.
    void leftoversRemoved() {
        touch(path("profit_tracker.csv"));
        touch(path("profit_tracker.csv.tmpAbC123"));
        touch(path("journal.json.tmp999999"));
        touch(path("journal.json.tmp99999"));
        touch(path("mine.json.tmpAbC123"));
        QVERIFY(QDir().mkpath(path("buy_calc.json.tmpAbC123")));
        QVERIFY(QFile::link(path("profit_tracker.csv"), path("theme_pref.json.tmpAbC123")));
        remove_temp_leftovers(tmp.path(), is_data_file_name);
        QCOMPARE(folder(), (QStringList{"buy_calc.json.tmpAbC123", "journal.json.tmp99999", "mine.json.tmpAbC123",
                                        "profit_tracker.csv", "theme_pref.json.tmpAbC123"}));
        remove_temp_leftovers(path("missing"), is_data_file_name);  // no folder: nothing happens
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
