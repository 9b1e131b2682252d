// Runs build/pelamir against the local peer with its own HOME and APPDATA and
// reads the exit code, the debug log and the data folder.
#include <QtTest>
#include <QTcpServer>
#include <atomic>
#include <csignal>
#include <unistd.h>

#include "store/pick_store.h"
#include "store/scoring.h"
#include "tests/peers/feed_peer.h"
#include "tests/peers/server_thread.h"
#include "tests/store/store_fixture.h"

class TestStartupProcess : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QProcess peer;

    QString home() const { return tmp.path() + "/home"; }
    QString logPath() const { return home() + QString::fromUtf8("/Desktop/Pelamir_디버그.txt"); }
    QStringList logMessages() {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        for (const QString& line : QString::fromUtf8(f.readAll()).split("\r\n")) {
            QRegularExpressionMatch m = QRegularExpression("^\\[[^\\]]+\\] \\[(\\w+)\\] (.*)$").match(line);
            // The feed's own connection lines come and go with its thread.
            if (m.hasMatch() && !m.captured(2).startsWith("WS ")) out << m.captured(1) + " " + m.captured(2);
        }
        return out;
    }

    quint16 startPeer(const QStringList& args) {
        QString portFile = tmp.path() + "/port";
        QFile::remove(portFile);
        peer.start(PELAMIR_BUILD_DIR "/devpeer", QStringList{"--port-file", portFile} + args);
        if (!peer.waitForStarted(5000)) return 0;
        for (int i = 0; i < 100 && QFileInfo(portFile).size() == 0; ++i) QThread::msleep(50);
        QFile f(portFile);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return static_cast<quint16>(f.readAll().trimmed().toUInt());
    }

    QProcessEnvironment env(const QString& authUrl) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("HOME", home());
        e.insert("APPDATA", tmp.path() + "/appdata");
        e.insert("TMPDIR", tmp.path() + "/tmp");
        e.insert("XDG_RUNTIME_DIR", tmp.path() + "/tmp");
        e.insert("XDG_CONFIG_HOME", home() + "/.config");
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("QT_QUICK_BACKEND", "software");
        if (geteuid() == 0) e.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        e.insert("AUTH_SERVER_URL", authUrl);
        for (const char* k : {"KIWOOM_SERVER_URL", "UBUNTU_API_URL", "BRIEFING_STATUS_URL"}) e.insert(k, "");
        return e;
    }

    // Starts the program, lets it reach its first window, asks it to end the
    // orderly way (SIGTERM closes the open window) and returns the exit code.
    int runProgram(const QProcessEnvironment& e, bool terminate = true) {
        QProcess p;
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(PELAMIR_BUILD_DIR "/pelamir", QStringList{});
        if (!p.waitForStarted(5000)) return -100;
        if (terminate) {
            for (int i = 0; i < 200 && !logMessages().join("\n").contains(QString::fromUtf8("앱 시작")); ++i)
                QThread::msleep(25);
            QThread::msleep(1500);
            p.terminate();
        }
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -101;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -102;
    }

    QStringList startEntries() {
        return {QString("INFO ") + QString(38, QChar(0x2550)), QString::fromUtf8("INFO 앱 시작 (버전: 2.5.0)")};
    }

private slots:
    void init() {
        QVERIFY(tmp.isValid());
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(home() + "/Desktop");
        QDir().mkpath(tmp.path() + "/tmp");
        QFile::setPermissions(tmp.path() + "/tmp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void cleanup() {
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished();
        }
    }

    // Every gate ends with exit code 0, the two start entries and the
    // process-end entry, and never opens the main window.
    void gates_data() {
        QTest::addColumn<QStringList>("peerArgs");
        QTest::newRow("site unreachable") << QStringList{"--refuse-all"};
        QTest::newRow("error status") << QStringList{"--refuse"};
        QTest::newRow("not an object") << QStringList{"--version-body", "[1, 2]"};
        QTest::newRow("emergency maintenance") << QStringList{"--maintenance", ""};
        QTest::newRow("emergency and another version") << QStringList{"--maintenance", "점검", "--publish-version", "9.9.9"};
        QTest::newRow("another version") << QStringList{"--publish-version", "2.6.0"};
        QTest::newRow("older version") << QStringList{"--publish-version", "2.4.0"};
    }
    void gates() {
        QFETCH(QStringList, peerArgs);
        QString url;
        if (peerArgs == QStringList{"--refuse-all"}) {
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost));
            url = QString("http://127.0.0.1:%1").arg(s.serverPort());
        } else {
            quint16 port = startPeer(peerArgs);
            QVERIFY(port != 0);
            url = QString("http://127.0.0.1:%1").arg(port);
        }
        QCOMPARE(runProgram(env(url)), 0);
        QCOMPARE(logMessages(), startEntries() << QString::fromUtf8("INFO 프로세스 종료 (atexit)"));
    }

    void normalRunAndClose() {
        quint16 port = startPeer({});
        QVERIFY(port != 0);
        QCOMPARE(runProgram(env(QString("http://127.0.0.1:%1").arg(port))), 0);
        QCOMPARE(logMessages(), startEntries() << QString::fromUtf8("INFO 앱 정상 종료 (closeEvent)")
                                               << QString::fromUtf8("INFO 앱 종료 (aboutToQuit)")
                                               << QString::fromUtf8("INFO 프로세스 종료 (atexit)"));
        QVERIFY(QFileInfo(tmp.path() + "/appdata/Pelamir").isDir());
    }

    // The page file cannot be made (a temporary folder that takes no files,
    // even for root): the window's construction fails.
    void errorInStartUpEndsWithOne() {
        quint16 port = startPeer({});
        QVERIFY(port != 0);
        QProcessEnvironment e = env(QString("http://127.0.0.1:%1").arg(port));
        e.insert("TMPDIR", "/proc");
        QCOMPARE(runProgram(e, false), 1);
        QStringList log = logMessages();
        QCOMPARE(log.size(), 4);
        QCOMPARE(log.mid(0, 2), startEntries());
        QVERIFY(log[2].startsWith(QString::fromUtf8("ERROR ★ 비정상 종료 (Unhandled Exception)")));
        QCOMPARE(log[3], QString::fromUtf8("INFO 프로세스 종료 (atexit)"));
        QFile f(logPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("page file"));
    }

    void dataFolderBlockedEndsWithOne() {
        QDir().mkpath(tmp.path() + "/appdata");
        QFile block(tmp.path() + "/appdata/Pelamir");
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        QCOMPARE(runProgram(env("http://127.0.0.1:1"), false), 1);
        QStringList log = logMessages();
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].startsWith(QString::fromUtf8("ERROR ★ 비정상 종료 (Unhandled Exception)")));
    }

    // Text nested 100,000 levels deep in every JSON file the program reads,
    // in every reply of the data server and the briefing document, and in a
    // feed frame after every message the program sends: the program runs on,
    // leaves every file as it was and ends the orderly way.
    void deeplyNestedInputKeepsTheProgramRunning() {
        const QByteArray deep = QByteArray("{\"a\":").repeated(100000) + "1" + QByteArray(100000, '}');
        const QString data = tmp.path() + "/appdata/Pelamir";
        QVERIFY(QDir().mkpath(data));
        QMap<QString, QByteArray> files;
        for (const char* name : {"my_trade_checked.json", "my_trade_overrides.json", "buy_calc.json", "journal.json",
                                 "theme_pref.json", "index_cache.json"}) {
            QFile f(data + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(deep);
            files[name] = deep;
        }
        std::atomic<int> replies{0};
        ServerThread server([&](const peer::Request&) {
            ++replies;
            peer::Response r;
            r.body = deep;
            return r;
        });
        FeedPeer feed;
        int frames = 0;
        feed.on_text = [&](int, QWebSocket* ws, const QString&) {
            ws->sendTextMessage(QString::fromUtf8("{\"type\": \"price_result\", \"high\": " + deep + "}"));
            ++frames;
        };
        const quint16 port = startPeer({});
        QVERIFY(port != 0);
        QProcessEnvironment e = env(QString("http://127.0.0.1:%1").arg(port));
        e.insert("UBUNTU_API_URL", server.base());
        e.insert("UBUNTU_API_KEY", "k");
        e.insert("BRIEFING_STATUS_URL", server.base() + "/briefing_status.json");
        e.insert("KIWOOM_SERVER_URL", feed.url());
        e.insert("KIWOOM_SERVER_TOKEN", "t");
        QProcess p;
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(PELAMIR_BUILD_DIR "/pelamir", QStringList{});
        QVERIFY(p.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(replies >= 2 && frames >= 2, 30000);
        QTest::qWait(2000);
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!logMessages().join("\n").contains(QString::fromUtf8("비정상 종료")));
        for (auto it = files.begin(); it != files.end(); ++it) {
            QFile f(data + "/" + it.key());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(f.readAll() == it.value(), qPrintable(it.key()));
        }
    }

    // A kill while a save writes leaves no temporary file: the bytes go to an
    // unnamed file that gets a name only when complete. Leftovers of a run
    // where that was not to be had go at the next start, by their exact name
    // form and only the program's own.
    void killInTheMiddleOfASaveLeavesNoTemporaryFile() {
        const QString data = tmp.path() + "/appdata/Pelamir";
        QVERIFY(QDir().mkpath(data));
        // A large store with one day-2 high recorded too early: the start
        // rewrites the whole store.
        QDate prev = QDate::currentDate().addDays(-1);
        while (pelamir::get_biz_days_diff(prev.toString(Qt::ISODate).toStdString()) != 1) prev = prev.addDays(-1);
        std::vector<pelamir::PickRow> rows;
        for (int i = 0; i < 40000; ++i) {
            pelamir::PickRow r;
            for (const std::string& c : pelamir::CSV_HEADERS) r.set(c, "12345");
            r.set("저장일", "2020-01-02");
            r.set("종목명", "종목" + std::to_string(i));
            rows.push_back(r);
        }
        rows.back().set("저장일", prev.toString(Qt::ISODate).toStdString());
        const QString store = data + "/profit_tracker.csv";
        QVERIFY(pelamir::save_csv(rows, store));
        const QByteArray before = storetest::read_bytes(store);

        const quint16 port = startPeer({});
        QVERIFY(port != 0);
        const QProcessEnvironment e = env(QString("http://127.0.0.1:%1").arg(port));
        int caught = 0;
        for (int attempt = 0; attempt < 6 && caught < 2; ++attempt) {
            QProcess p;
            p.setProcessEnvironment(e);
            p.start(PELAMIR_BUILD_DIR "/pelamir", QStringList{});
            QVERIFY(p.waitForStarted(5000));
            // The program's open files: a file being written into the data
            // folder shows there while the save runs.
            const QString fds = QString("/proc/%1/fd").arg(p.processId());
            const ino_t ino = storetest::inode(store);
            bool writing = false, missed = false;
            QElapsedTimer t;
            t.start();
            while (!writing && !missed && t.elapsed() < 20000 && p.state() == QProcess::Running) {
                for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
                    const QString target = QFile::symLinkTarget(fds + "/" + fd);
                    if (target.startsWith(data + "/") && target != store) writing = true;
                }
                missed = storetest::inode(store) != ino;
            }
            ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(10000));
            if (writing) ++caught;
            QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList{"profit_tracker.csv"});
            // The old store whole, or (killed just after) the new one whole.
            if (storetest::read_bytes(store) != before) {
                QCOMPARE(pelamir::load_csv(store).size(), rows.size());
                storetest::write_bytes(store, before);
            }
        }
        QVERIFY2(caught > 0, "no kill came while the store was written");

        // Leftovers of named temporary files: the program's own go at the
        // start, anything else stays.
        QVERIFY(QDir().mkpath(home() + "/Downloads"));
        const QStringList own = {data + "/profit_tracker.csv.tmpAbC123", data + "/journal.json.tmp0UB08a",
                                 home() + QString::fromUtf8("/Downloads/테마포착_20250114_153207.png.tmpZZZZZZ")};
        const QStringList others = {data + "/notes.txt.tmpAbC123", data + "/journal.json.tmp0UB08",
                                    home() + "/Downloads/photo.png.tmpAbC123"};
        for (const QString& f : own + others) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(runProgram(e), 0);
        for (const QString& f : own) QVERIFY2(!QFile::exists(f), qPrintable(f));
        for (const QString& f : others) QVERIFY2(QFile::exists(f), qPrintable(f));
    }

    // A feed whose frames have members of the wrong kind, 50 a second: each
    // fails in its handler, and standard error holds each error's trace once
    // per repeat window and a line with its count, not a trace per frame.
    void wrongTypedFeedKeepsStandardErrorBounded() {
        FeedPeer feed;
        QTimer timer;
        const QStringList frames = {R"({"type":"all_close_data","data":{"x":1}})",
                                    R"({"type":"data","stocks":[{"code":1,"name":2,"price":"x","zone":5}],"zone":"x"})"};
        int sent = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (int i = 0; i < feed.count(); ++i)
                if (QWebSocket* ws = feed.ws(i)) ws->sendTextMessage(frames[sent++ % frames.size()]);
        });
        timer.start(20);
        const quint16 port = startPeer({});
        QVERIFY(port != 0);
        QProcessEnvironment e = env(QString("http://127.0.0.1:%1").arg(port));
        e.insert("KIWOOM_SERVER_URL", feed.url());
        e.insert("KIWOOM_SERVER_TOKEN", "t");
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(PELAMIR_BUILD_DIR "/pelamir", QStringList{});
        QVERIFY(p.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(sent > 0, 30000);
        QTest::qWait(8000);
        timer.stop();
        p.terminate();
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const int traces = err.count("Traceback (most recent call last):");
        qInfo("%d frames of the wrong kind, %d bytes and %d traces on standard error", sent, int(err.toUtf8().size()), traces);
        QVERIFY2(sent >= 200, qPrintable(QString::number(sent)));
        // Two errors, each at most once per 2 s window of the 8 s and a few more.
        QVERIFY2(traces >= 2 && traces <= 12, qPrintable(QString::number(traces)));
        QVERIFY2(err.contains(QRegularExpression(QString::fromUtf8("\\(같은 항목 \\d+회 반복: pelamir::\\w+: "))),
                 qPrintable(err.right(500)));
    }

    void unwritableLogLeavesProgramUnaffected() {
        QDir().mkpath(logPath());  // a folder where the log file should be
        quint16 port = startPeer({"--publish-version", "2.6.0"});
        QVERIFY(port != 0);
        QCOMPARE(runProgram(env(QString("http://127.0.0.1:%1").arg(port))), 0);
    }
};

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "test_startup_process.moc"
