// build/pelamir against the local peer: the notice is asked for once after
// start, the maintenance poll comes every 30 s, and once the peer switches
// maintenance on, the dialog holds the run without further polls.
#include <QtTest>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <csignal>
#include <unistd.h>

#include "app/json.h"

class TestPollsProcess : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QProcess peer;
    QProcess app;
    quint16 port = 0;

    QString home() const { return tmp.path() + "/home"; }
    QString log() const {
        QFile f(home() + QString::fromUtf8("/Desktop/Pelamir_디버그.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QUrl control(const QString& path) const { return QUrl(QString("http://127.0.0.1:%1%2").arg(port).arg(path)); }

    QByteArray exchange(const QUrl& url, bool post) {
        QNetworkAccessManager nam;
        QNetworkRequest req(url);
        QNetworkReply* r = post ? nam.post(req, QByteArray()) : nam.get(req);
        QEventLoop loop;
        connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        QByteArray body = r->readAll();
        delete r;
        return body;
    }
    int versionRequests() {
        pelamir::Json j;
        if (!pelamir::json_parse(exchange(control("/control/status"), false), &j) || !j.is_object()) return -1;
        return j.value("version_requests", -1);
    }
    // Waits until the peer has seen `n` requests for the version document;
    // the seconds it took, or -1.
    double waitForRequests(int n, int timeout_s) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeout_s * 1000) {
            if (versionRequests() >= n) return t.elapsed() / 1000.0;
            QThread::msleep(200);
        }
        return -1;
    }

private slots:
    void init() {
        QVERIFY(tmp.isValid());
        QDir().mkpath(home() + "/Desktop");
        QDir().mkpath(tmp.path() + "/tmp");
        QFile::setPermissions(tmp.path() + "/tmp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QString portFile = tmp.path() + "/port";
        peer.start(PELAMIR_BUILD_DIR "/devpeer",
                   {"--port-file", portFile, "--notice", QString::fromUtf8("점검 안내"), "--notice-link", "https://x.kr/n"});
        QVERIFY(peer.waitForStarted(5000));
        for (int i = 0; i < 100 && QFileInfo(portFile).size() == 0; ++i) QThread::msleep(50);
        QFile f(portFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        port = static_cast<quint16>(f.readAll().trimmed().toUInt());
        QVERIFY(port != 0);
    }
    void cleanup() {
        for (QProcess* p : {&app, &peer}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished();
        }
    }

    void maintenanceSwitchedOnWhileRunning() {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("HOME", home());
        e.insert("APPDATA", tmp.path() + "/appdata");
        e.insert("TMPDIR", tmp.path() + "/tmp");
        e.insert("XDG_RUNTIME_DIR", tmp.path() + "/tmp");
        e.insert("XDG_CONFIG_HOME", home() + "/.config");
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("QT_QUICK_BACKEND", "software");
        if (geteuid() == 0) e.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        e.insert("AUTH_SERVER_URL", QString("http://127.0.0.1:%1").arg(port));
        // No feed and no data server: the polls start all the same.
        for (const char* k : {"KIWOOM_SERVER_URL", "UBUNTU_API_URL", "BRIEFING_STATUS_URL"}) e.insert(k, "");
        app.setProcessEnvironment(e);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(PELAMIR_BUILD_DIR "/pelamir", QStringList{});
        QVERIFY(app.waitForStarted(5000));

        // The start-up check, then the notice shortly after the page loads.
        QVERIFY(waitForRequests(2, 40) >= 0);
        QElapsedTimer sinceNotice;
        sinceNotice.start();
        QByteArray on = exchange(control("/control/maintenance?on=1&message=%EC%A0%90%EA%B2%80%20%EC%A4%91"), true);
        QVERIFY2(on.contains("\"긴급점검\": \"on\""), on.constData());
        QCOMPARE(versionRequests(), 2);  // the notice is asked for once

        // The first poll comes some 30 s after the start-up sync, not at once.
        double waited = waitForRequests(3, 45);
        QVERIFY2(waited >= 0, "no maintenance poll");
        QVERIFY2(sinceNotice.elapsed() >= 20000, qPrintable(QString::number(sinceNotice.elapsed())));
        // The dialog now holds the run: no further poll.
        QThread::msleep(32000);
        QCOMPARE(versionRequests(), 3);
        QCOMPARE(app.state(), QProcess::Running);

        app.terminate();
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(log().contains(QString::fromUtf8("프로세스 종료 (atexit)")));
    }
};

QTEST_GUILESS_MAIN(TestPollsProcess)
#include "test_polls_process.moc"
