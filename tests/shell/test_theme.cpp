/*
 * Checks how the light or dark choice is loaded from a small JSON file, switched and saved again,
 * comparing the saved text byte for byte. The data folder is moved to a temporary directory before
 * the first test, since the file's path comes from paths(). ThemeManager is driven through static
 * calls, so one test's choice would carry into the next; the file is therefore removed and the
 * manager reset before each test.
 */
#include <QtTest>

#include "app/config.h"
#include "shell/theme_manager.h"

using namespace pelamir;

class TestTheme : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString file() const { return paths().THEME_FILE; }
    QByteArray content() {
        QFile f(file());
        // A missing file gives a marker text instead of no bytes, so it can't pass for the empty
        // file that one savedChoices row writes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    void write(const QByteArray& b) {
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }

private slots:
    void initTestCase() {
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
        QCOMPARE(file(), tmp.path() + "/Pelamir/theme_pref.json");
    }
    void init() {
        QFile::remove(file());
        ThemeManager::_reset();
    }

    void noFileIsDarkAndWritesNothing() {
        ThemeManager::init();
        QVERIFY(ThemeManager::is_dark());
        QCOMPARE(ThemeManager::current().bg_main, QString("#0a0b0f"));
        QVERIFY(!QFile::exists(file()));
    }

    void switchesWriteExactBytes() {
        ThemeManager::init();
        ThemeManager::toggle();
        QVERIFY(!ThemeManager::is_dark());
        QCOMPARE(ThemeManager::current().bg_main, QString("#fafbfc"));
        QCOMPARE(content(), QByteArray("{\"theme\": \"light\"}"));
        QCOMPARE(content().size(), 18);
        ThemeManager::toggle();
        QVERIFY(ThemeManager::is_dark());
        QCOMPARE(content(), QByteArray("{\"theme\": \"dark\"}"));
        QCOMPARE(content().size(), 17);
    }

    void savedChoices_data() {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << QByteArray("{\"theme\": \"light\"}") << false;
        QTest::newRow("light with more members") << QByteArray("{\"x\": 1, \"theme\": \"light\", \"y\": [2]}") << false;
        // The match is exact: a value other than the lower-case "light" falls back to dark.
        QTest::newRow("upper case") << QByteArray("{\"theme\": \"LIGHT\"}") << true;
        QTest::newRow("array") << QByteArray("[\"light\"]") << true;
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("broken") << QByteArray("{\"theme\": ") << true;
        QTest::newRow("null") << QByteArray("{\"theme\": null}") << true;
        QTest::newRow("no member") << QByteArray("{\"mode\": \"light\"}") << true;
        QTest::newRow("100,000 levels") << QByteArray("{\"theme\": ") + QByteArray(100000, '[') << true;
        // The mark is skipped before parsing; were it taken as broken JSON, this row would come
        // out dark.
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf{\"theme\": \"light\"}") << false;
    }
    void savedChoices() {
        QFETCH(QByteArray, saved);
        QFETCH(bool, dark);
        write(saved);
        ThemeManager::init();
        QCOMPARE(ThemeManager::is_dark(), dark);
        QCOMPARE(content(), saved);  // reading never repairs the file
        ThemeManager::toggle();      // the next switch writes the single member
        QCOMPARE(content(), dark ? QByteArray("{\"theme\": \"light\"}") : QByteArray("{\"theme\": \"dark\"}"));
    }

    void toggleBeforeInitLoadsFirst() {
        write("{\"theme\": \"light\"}");
        // The file says light, so one switch must end in dark. Starting from the default dark
        // instead would end in light.
        ThemeManager::toggle();
        QVERIFY(ThemeManager::is_dark());
    }

    void failedSaveStillSwitches() {
        const QString folder = tmp.path() + "/Pelamir";
        QDir(folder).removeRecursively();
        // A plain file now holds the folder's name, so nothing can be created below it and the
        // save has to fail.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ThemeManager::init();
        ThemeManager::toggle();
        QVERIFY(!ThemeManager::is_dark());
        QFile::remove(folder);
        QDir().mkpath(folder);
    }
};

QTEST_GUILESS_MAIN(TestTheme)
#include "test_theme.moc"
