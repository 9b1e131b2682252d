#include <QtTest>

#include "app/config.h"
#include "app/debuglog.h"

using namespace pelamir;

// Each case runs with its own HOME, APPDATA and working folder.
class TestConfig : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QByteArray savedHome;
    QString savedCwd;

    QString home() const { return tmp.path() + "/home"; }
    QString logText() {
        QFile f(QString::fromStdString(_get_debug_log_path()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void init() {
        QVERIFY(tmp.isValid());
        savedHome = qgetenv("HOME");
        savedCwd = QDir::currentPath();
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(home());
        QDir().mkpath(tmp.path() + "/cwd");
        QDir::setCurrent(tmp.path() + "/cwd");
        qputenv("HOME", home().toUtf8());
        qunsetenv("APPDATA");
    }
    void cleanup() {
        QDir::setCurrent(savedCwd);
        qputenv("HOME", savedHome);
        qunsetenv("APPDATA");
    }

    void dataFolderRule_data() {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("appdata");
        QTest::addColumn<QString>("expected");  // relative to the temp root; "cwd:" for the working folder
        QTest::newRow("unset: home") << false << "" << "home/Pelamir";
        QTest::newRow("empty: relative to working folder") << true << "" << "cwd:Pelamir";
        QTest::newRow("set") << true << "@/roaming" << "roaming/Pelamir";
        QTest::newRow("set with slash") << true << "@/roaming/" << "roaming/Pelamir";
        QTest::newRow("missing parents made") << true << "@/a/b/c" << "a/b/c/Pelamir";
    }
    void dataFolderRule() {
        QFETCH(bool, set);
        QFETCH(QString, appdata);
        QFETCH(QString, expected);
        appdata.replace("@", tmp.path());
        if (set) qputenv("APPDATA", appdata.toUtf8());
        QString dir = data_dir();
        if (expected.startsWith("cwd:")) {
            QCOMPARE(dir, expected.mid(4));
            QVERIFY(QFileInfo(tmp.path() + "/cwd/" + expected.mid(4)).isDir());
        } else {
            QCOMPARE(dir, tmp.path() + "/" + expected);
            QVERIFY(QFileInfo(dir).isDir());
        }
        // An existing folder is used as it is, with its files.
        QFile f(dir + "/keep.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QCOMPARE(data_dir(), dir);
        QVERIFY(QFile::exists(dir + "/keep.txt"));
    }

    void dataFolderBlockedByFile() {
        QFile f(home() + "/Pelamir");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY_EXCEPTION_THROWN(data_dir(), OsError);
    }

    void pathConstantsFollowTheFolder() {
        qputenv("APPDATA", (tmp.path() + "/r").toUtf8());
        init_paths();
        QCOMPARE(paths().CSV_FILE, tmp.path() + "/r/Pelamir/profit_tracker.csv");
        QCOMPARE(paths().THEME_FILE, tmp.path() + "/r/Pelamir/theme_pref.json");
        QCOMPARE(paths().DS_CSV_FILE, tmp.path() + "/r/Pelamir/daily_strong.csv");
    }

    void logPathPrefersDesktop() {
        QCOMPARE(QString::fromStdString(_get_debug_log_path()), home() + QString::fromUtf8("/Pelamir_디버그.txt"));
        QDir().mkpath(home() + "/Desktop");
        QCOMPARE(QString::fromStdString(_get_debug_log_path()),
                 home() + QString::fromUtf8("/Desktop/Pelamir_디버그.txt"));
        QCOMPARE(desktop_dir(), home() + "/Desktop");
    }

    void logEntryForm() {
        debug_log("first");
        debug_log("warned", "WARN");
        debug_log("line one\nline two\n");
        QString text = logText();
        QRegularExpression re(
            "^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] \\[INFO\\] first\\r\\n"
            "\\[[^\\]]+\\] \\[WARN\\] warned\\r\\n"
            "\\[[^\\]]+\\] \\[INFO\\] line one\\r\\nline two\\r\\n\\r\\n$");
        QVERIFY2(re.match(text).hasMatch(), qPrintable(text));
        QVERIFY(!text.contains(QRegularExpression("[^\\r]\\n")));
    }

    void logRecreatedAndFailuresSilent() {
        debug_log("a");
        QFile::remove(QString::fromStdString(_get_debug_log_path()));
        debug_log("b");
        QVERIFY(logText().endsWith("] [INFO] b\r\n"));
        QVERIFY(!logText().contains("] a"));
        // A folder in the file's place: entries are lost, nothing else happens.
        QFile::remove(QString::fromStdString(_get_debug_log_path()));
        QDir().mkpath(QString::fromStdString(_get_debug_log_path()));
        debug_log("lost");
        QVERIFY(QFileInfo(QString::fromStdString(_get_debug_log_path())).isDir());
    }

    void hookWritesKindMessageAndPlace() {
        try {
            throw OsError("disk full");
        } catch (...) {
            report_current_exception("DiroziVuv::_ws_data_cb");
        }
        QString text = logText();
        QVERIFY(text.contains(QString::fromUtf8("] [ERROR] ★ 비정상 종료 (Unhandled Exception)\r\n")));
        QVERIFY(text.contains("DiroziVuv::_ws_data_cb"));
        QVERIFY(text.contains("pelamir::OsError: disk full\r\n\r\n"));
    }

    void loggableUrlDropsSecrets() {
        QCOMPARE(loggable_url("ws://user:pw@10.0.0.1:9000/?token=abc"), QString("ws://10.0.0.1:9000/"));
        QCOMPARE(loggable_url("http://h:8001/data?key=k#f"), QString("http://h:8001/data"));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "test_config.moc"
