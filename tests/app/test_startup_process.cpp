// Runs build/pelamir against the local peer with its own HOME and APPDATA and
// reads the exit code and the debug log.
#include <QtTest>
#include <QTcpServer>
#include <unistd.h>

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

    void unwritableLogLeavesProgramUnaffected() {
        QDir().mkpath(logPath());  // a folder where the log file should be
        quint16 port = startPeer({"--publish-version", "2.6.0"});
        QVERIFY(port != 0);
        QCOMPARE(runProgram(env(QString("http://127.0.0.1:%1").arg(port))), 0);
    }
};

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "test_startup_process.moc"
