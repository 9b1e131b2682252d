/*
 * Checks where the data folder and the debug log are placed, what a log entry looks like, and how
 * repeated or excessive output is held back in the log and on standard error. init gives a case an
 * empty temp tree with its own HOME and working folder, and cleanup restores both before the next
 * one. The repeat window and the output caps outlive a case, so a case that changes one sets the
 * default again at its end.
 */
#include <QtTest>

#include "app/config.h"
#include "app/debuglog.h"
#include "tests/store/store_fixture.h"

using namespace pelamir;

// Each case runs with its own HOME, APPDATA and working folder.
class TestConfig : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QByteArray savedHome;
    QString savedCwd;

    QString home() const { return tmp.path() + "/home"; }
    // Gives empty text when the log cannot be opened. The file is read without text mode, so the
    // carriage returns that the cases look for are still there.
    QString logText() {
        QFile f(QString::fromStdString(_get_debug_log_path()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void init() {
        QVERIFY(tmp.isValid());
        savedHome = qgetenv("HOME");
        savedCwd = QDir::currentPath();
        // This deletes the temp folder itself too, and mkpath makes it again along with the
        // missing parents. It relies on cleanup having moved the working folder out of the tree.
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
        // Set but empty is not the same as unset: the folder becomes the relative path "Pelamir",
        // made in the working folder, while an unset APPDATA leads to HOME.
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
        // "@" has become the temp root by now, so "@/a/b/c" asks for a/b/c under it. In the first
        // row APPDATA stays unset as init left it.
        if (set) qputenv("APPDATA", appdata.toUtf8());
        QString dir = data_dir();
        if (expected.startsWith("cwd:")) {
            // mid(4) cuts off "cwd:". The returned path must itself be relative, so its existence
            // is checked separately under the working folder.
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

    // A plain file that holds the folder's name makes data_dir throw. APPDATA is unset here, so
    // the name it meets is the one in HOME.
    void dataFolderBlockedByFile() {
        QFile f(home() + "/Pelamir");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY_EXCEPTION_THROWN(data_dir(), OsError);
    }

    void pathConstantsFollowTheFolder() {
        qputenv("APPDATA", (tmp.path() + "/r").toUtf8());
        // Must follow the change of APPDATA, since the expected paths lie under the new value.
        init_paths();
        QCOMPARE(paths().CSV_FILE, tmp.path() + "/r/Pelamir/profit_tracker.csv");
        QCOMPARE(paths().THEME_FILE, tmp.path() + "/r/Pelamir/theme_pref.json");
        QCOMPARE(paths().DS_CSV_FILE, tmp.path() + "/r/Pelamir/daily_strong.csv");
    }

    void logPathPrefersDesktop() {
        // HOME has no Desktop folder yet, so the log goes into HOME itself. Once the folder exists
        // the next call picks it, which shows that the place is looked up again and not kept from
        // the first call.
        QCOMPARE(QString::fromStdString(_get_debug_log_path()), home() + QString::fromUtf8("/Pelamir_디버그.txt"));
        QDir().mkpath(home() + "/Desktop");
        QCOMPARE(QString::fromStdString(_get_debug_log_path()),
                 home() + QString::fromUtf8("/Desktop/Pelamir_디버그.txt"));
        QCOMPARE(desktop_dir(), home() + "/Desktop");
    }

    void logEntryForm() {
        debug_log("first");
        debug_log("warned", "WARN");
        // The inner line feed is written as a carriage return and line feed. The one at the end is
        // kept beside the entry's own line end, so the entry closes with an empty line.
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
        // Must return without throwing even though the log cannot be opened for writing.
        debug_log("lost");
        QVERIFY(QFileInfo(QString::fromStdString(_get_debug_log_path())).isDir());
    }

    // A flood of one entry is written once, then one line with its count; two
    // entries taking turns are each counted; after the window an entry is
    // written again.
    void repeatsAreWrittenOnceWithACount() {
        // Of 1000 equal entries one is written and 999 are counted. The ten turns below give one
        // written and nine counted for each of the two texts, although no two equal entries follow
        // each other.
        for (int i = 0; i < 1000; ++i) debug_log("WS 수신 오류 (연결 끊김): bad frame", "WARN");
        for (int i = 0; i < 10; ++i) {
            debug_log("turn A");
            debug_log("turn B\nsecond line");
        }
        // Brings out the counts still held back, so that the count lines can be compared.
        debug_log_flush();
        QStringList lines = logText().split("\r\n", Qt::SkipEmptyParts);
        // The time stamp with its brackets and the blank after it is 22 characters long: 1 + 19 +
        // 1 + 1. "second line" has no stamp and stays as it is.
        for (QString& l : lines)
            if (l.startsWith('[')) l = l.mid(22);
        QCOMPARE(lines, QStringList({QString::fromUtf8("[WARN] WS 수신 오류 (연결 끊김): bad frame"), "[INFO] turn A",
                                     "[INFO] turn B", "second line",
                                     QString::fromUtf8("[WARN] (같은 항목 999회 반복: WS 수신 오류 (연결 끊김): bad frame)"),
                                     QString::fromUtf8("[INFO] (같은 항목 9회 반복: turn A)"),
                                     QString::fromUtf8("[INFO] (같은 항목 9회 반복: turn B)")}));
        // The wait of 80 ms is longer than this window of 50 ms, so the second "again" is written
        // as a new entry and leaves no repeat count.
        set_debug_log_repeat_window(50);
        QFile::remove(QString::fromStdString(_get_debug_log_path()));
        debug_log("again");
        QTest::qWait(80);
        debug_log("again");
        debug_log_flush();
        QCOMPARE(logText().count("] [INFO] again\r\n"), 2);
        QVERIFY(!logText().contains(QString::fromUtf8("반복")));
        set_debug_log_repeat_window(kDebugLogRepeatWindowMs);
    }

    // One run's log stops growing at its cap; the last line says so.
    void logStopsAtTheRunCap() {
        set_debug_log_run_cap(2000);
        // The number makes each text different, so the repeat rule does not hold these back. An
        // entry takes about 80 bytes, and 200 of them would need nearly 16,000, far past the cap.
        // The 300 bytes allowed below leave room for the closing notice.
        for (int i = 0; i < 200; ++i) debug_log("entry " + std::to_string(i) + std::string(40, '.'));
        const QString text = logText();
        QVERIFY2(text.toUtf8().size() < 2000 + 300, qPrintable(QString::number(text.toUtf8().size())));
        QVERIFY(text.contains("entry 0."));
        QVERIFY(!text.contains("entry 199"));
        QVERIFY(text.split("\r\n", Qt::SkipEmptyParts).last().contains(QString::fromUtf8("한도")));
        // Past the cap the file must stay unchanged, so the notice is not written a second time
        // either.
        debug_log("after the cap");
        QCOMPARE(logText(), text);
        set_debug_log_run_cap(kDebugLogRunCap);
        QCOMPARE(debug_log_run_cap(), kDebugLogRunCap);
    }

    // Standard error under the log's rule: a flood of one error is written
    // once, then one line with its count naming the error; after the window
    // it is written again; one run stops at its cap.
    void standardErrorRepeatsAndCap() {
        const std::string trace = "Traceback (most recent call last):\n  caught in X\nstd::runtime_error: bad frame\n";
        // 2 is the descriptor of standard error.
        storetest::StdoutCapture err(2);
        for (int i = 0; i < 500; ++i) {
            try {
                throw std::runtime_error("bad frame");
            } catch (...) {
                // Has to be called inside the handler, because the current exception exists only
                // there.
                report_current_exception("DiroziVuv::_ws_data_cb");
            }
        }
        for (int i = 0; i < 100; ++i) error_output(trace);
        debug_log_flush();
        const QString text = err.take();
        // One traceback comes from the 500 reports and one from the 100 direct writes; 499 and 99
        // are counted. The texts differ in their "caught in" line, so they are counted apart even
        // though both count lines name the same error.
        QCOMPARE(text.count("Traceback (most recent call last):"), 2);
        QCOMPARE(text.count("caught in DiroziVuv::_ws_data_cb"), 1);
        QVERIFY2(text.endsWith(QString::fromUtf8("(같은 항목 499회 반복: std::runtime_error: bad frame)\n"
                                                 "(같은 항목 99회 반복: std::runtime_error: bad frame)\n")),
                 qPrintable(text.right(300)));
        // The log counts the same way.
        QCOMPARE(logText().count(QString::fromUtf8("] [ERROR] ★ 비정상 종료 (Unhandled Exception)\r\n")), 1);
        QVERIFY(logText().contains(QString::fromUtf8("] [ERROR] (같은 항목 499회 반복: ★ 비정상 종료 (Unhandled Exception))\r\n")));

        set_debug_log_repeat_window(50);
        storetest::StdoutCapture again(2);
        error_output("one");
        QTest::qWait(80);
        error_output("one");
        debug_log_flush();
        QCOMPARE(again.take(), QString("one\none\n"));
        set_debug_log_repeat_window(kDebugLogRepeatWindowMs);

        // Standard error has a cap of its own, set apart from the log's, with the same default
        // value.
        set_error_output_run_cap(2000);
        storetest::StdoutCapture capped(2);
        for (int i = 0; i < 200; ++i) error_output("entry " + std::to_string(i) + std::string(40, '.'));
        const QString out = capped.take();
        QVERIFY2(out.toUtf8().size() < 2000 + 300, qPrintable(QString::number(out.toUtf8().size())));
        QVERIFY(out.startsWith("entry 0."));
        QVERIFY(!out.contains("entry 199"));
        QVERIFY(out.split('\n', Qt::SkipEmptyParts).last().startsWith(QString::fromUtf8("표준 오류 출력이 이번 실행의 한도(2000 바이트)")));
        set_error_output_run_cap(kDebugLogRunCap);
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
        // The kind is written with its namespace, and an empty line closes the report.
        QVERIFY(text.contains("pelamir::OsError: disk full\r\n\r\n"));
    }

    void loggableUrlDropsSecrets() {
        // User name, password, query and fragment go; scheme, host, port and path stay.
        QCOMPARE(loggable_url("ws://user:pw@10.0.0.1:9000/?token=abc"), QString("ws://10.0.0.1:9000/"));
        QCOMPARE(loggable_url("http://h:8001/data?key=k#f"), QString("http://h:8001/data"));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "test_config.moc"
