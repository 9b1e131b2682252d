// The whole program against the local peer for a compressed market day, the
// way a user goes through it: every tab, every popup and dialog, both looks,
// the clock's daily moments. The page must record no uncaught error and no
// call of a function it lacks, from the first script to the last.
#include <QtTest>
#include <QDialog>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/application.h"
#include "app/config.h"
#include "shell/dirozivuv.h"
#include "shell/web_bridge.h"
#include "tests/peers/engine_main.h"
#include "tests/shell/window_page.h"

using namespace pelamir;

class TestFullDay : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QProcess peer;
    QStringList dialogsSeen;

    static QString readPort(const QString& file) {
        for (int i = 0; i < 100; ++i) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray p = f.readAll().trimmed();
                if (!p.isEmpty()) return QString::fromLatin1(p);
            }
            QTest::qWait(100);
        }
        return QString();
    }

    // Runs a script in the window's page and waits for its answer.
    static QVariant js(DiroziVuv& w, const QString& code) { return windowtest::page_eval(w.web, code, 10000); }
    static void click(DiroziVuv& w, const QString& selector) {
        js(w, QStringLiteral("(function(){var e=document.querySelector(%1);if(e)e.click();return !!e;})()")
                  .arg(QString::fromStdString(json_quote(selector.toStdString()))));
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        const QString portFile = tmp.path() + "/port", wsFile = tmp.path() + "/ws";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("UBUNTU_API_KEY", "full_day_key_0123456789abcdefgh");
        env.insert("KIWOOM_SERVER_TOKEN", "full_day_token_012345");
        peer.setProcessEnvironment(env);
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(PELAMIR_BUILD_DIR "/devpeer",
                   {"--port-file", portFile, "--ws-port-file", wsFile, "--ds-first", "2", "--ds-every", "4",
                    "--briefing-every", "1", "--notice", "<b>점검</b> 안내\n두 번째 줄", "--notice-link",
                    "https://example.com/notes"});
        QVERIFY(peer.waitForStarted());
        const QString port = readPort(portFile), ws = readPort(wsFile);
        QVERIFY(!port.isEmpty() && !ws.isEmpty());
        const QString base = "http://127.0.0.1:" + port;
        qputenv("APPDATA", tmp.path().toUtf8());
        qputenv("AUTH_SERVER_URL", base.toUtf8());
        qputenv("UBUNTU_API_URL", base.toUtf8());
        qputenv("BRIEFING_STATUS_URL", (base + "/briefing_status.json").toUtf8());
        qputenv("KIWOOM_SERVER_URL", ("ws://127.0.0.1:" + ws).toUtf8());
        qputenv("UBUNTU_API_KEY", "full_day_key_0123456789abcdefgh");
        qputenv("KIWOOM_SERVER_TOKEN", "full_day_token_012345");
        init_paths();
    }
    void cleanupTestCase() {
        peer.kill();
        peer.waitForFinished();
    }

    void aDayWithoutPageErrors() {
        // The user reads each dialog for a moment and closes it.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [this] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                if (!m->property("seen").toBool()) {
                    m->setProperty("seen", true);
                    dialogsSeen << m->metaObject()->className();
                    return;
                }
                m->close();
            }
        });
        closer.start(700);

        auto* win = new DiroziVuv;
        DiroziVuv& w = *win;
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w._web_loaded_once, 20000);
        // Start-up sync, the notice, the feed's first lists and sessions.
        QTRY_VERIFY_WITH_TIMEOUT(w._ws_connected, 15000);
        QTest::qWait(8000);

        const char* tabs[] = {"당일강세", "테마포착", "실시간", "Z분석", "수익률 집계", "내 매매 집계",
                              "통계", "일별 히스토리", "오늘의 관심종목"};
        for (int look = 0; look < 2; ++look) {
            for (const char* t : tabs) {
                click(w, QStringLiteral("[data-t=\"%1\"]").arg(QString::fromUtf8(t)));
                QTest::qWait(700);
            }
            // Live tab: the timeline popup, an edge chart, a signal popup.
            click(w, "[data-t=\"실시간\"]");
            QTest::qWait(500);
            click(w, "#btnTimeline");
            QTest::qWait(800);
            js(w, "typeof closeTimelinePopup==='function'&&closeTimelinePopup()");
            click(w, "#rtB .edge-btn");
            QTest::qWait(1500);
            js(w, "typeof closeEdgeChart==='function'&&closeEdgeChart()");
            click(w, "#rtB .ai-pick");
            QTest::qWait(500);
            click(w, "#aiPickCloseBtn");
            // Strong stocks: every session; the theme tab's capture.
            click(w, "[data-t=\"당일강세\"]");
            for (int i = 0; i < 3; ++i) {
                js(w, QStringLiteral("(function(){var b=document.querySelectorAll('#dsSess button')[%1];if(b)b.click();})()").arg(i));
                QTest::qWait(400);
            }
            click(w, "[data-t=\"테마포착\"]");
            QTest::qWait(500);
            click(w, "#thmCapture");
            QTest::qWait(1500);
            // Profit: selection mode, a mark, on to the own trades and back.
            click(w, "[data-t=\"수익률 집계\"]");
            QTest::qWait(500);
            click(w, "#btnMyFilter");
            click(w, "#pfB tr");
            click(w, "#pfPeriodBtn");
            click(w, "#selGoMy");
            QTest::qWait(700);
            click(w, "#myB tr");
            QTest::qWait(300);
            for (const char* b : {"#myBuyCalcBtn", "#myAvgCalcBtn", "#myJournalBtn"}) {
                click(w, b);
                QTest::qWait(700);
                js(w, "['closeBuyCalc','closeAvgCalc','closeJournal'].forEach(function(f){if(typeof window[f]==='function')window[f]();})");
            }
            click(w, "#myBackBtn");
            // Statistics: its refresh and a detail view; history: both ways
            // and the calendar; today: the support-line popup.
            click(w, "[data-t=\"통계\"]");
            click(w, "#stInsightRefreshBtn");
            QTest::qWait(3500);
            click(w, "[data-t=\"일별 히스토리\"]");
            for (const char* b : {"#hiPrevBtn", "#hiPrevBtn", "#hiNextBtn", "#hiCalBtn"}) {
                click(w, b);
                QTest::qWait(500);
            }
            click(w, "[data-t=\"오늘의 관심종목\"]");
            QTest::qWait(500);
            js(w, "(function(){var h=document.querySelector('#tdAccWrap [class*=head]');if(h)h.click();})()");
            click(w, "#tdAccWrap .edge-btn");
            QTest::qWait(1500);
            js(w, "typeof closeSupportLine==='function'&&closeSupportLine()");
            // The settings popup, then the briefing, then the other look.
            js(w, "typeof openSettings==='function'&&openSettings()");
            QTest::qWait(300);
            js(w, "typeof closeSettings==='function'&&closeSettings()");
            w.bridge->onShowBriefing();
            QTest::qWait(3000);
            w.bridge->onToggleTheme();
            QTest::qWait(800);
        }
        // The clock's moments of a day, and the live display off and on.
        const QDate today = QDate::currentDate();
        for (const QTime& t : {QTime(10, 0), QTime(15, 30), QTime(15, 32), QTime(0, 0)}) {
            w.update_clock_at(QDateTime(today, t));
            QTest::qWait(300);
        }
        w.bridge->onToggleTimer();
        QTest::qWait(1500);
        w.bridge->onToggleTimer();
        w.bridge->onManualSync();
        QTest::qWait(3000);
        closer.stop();
        qInfo("dialogs seen: %s", qPrintable(dialogsSeen.join(",")));

        const QStringList errors = w._page_errors;
        delete win;
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        // The notice at start, the capture's alert, the briefing in both looks.
        for (const char* d : {"pelamir::NoticePopupDialog", "QMessageBox", "pelamir::BriefingDlg"})
            QVERIFY2(dialogsSeen.contains(d), qPrintable(dialogsSeen.join(',')));
        QCOMPARE(dialogsSeen.count("pelamir::BriefingDlg"), 2);
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestFullDay, Application)
#include "test_full_day.moc"
