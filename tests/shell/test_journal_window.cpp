// The journal, the buy calculator's fixed values and the settings switches
// end to end: the real window and page, the files they write, the lines they
// print, what a failure shows, and what a restart brings back.
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <QWebEngineView>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "app/application.h"
#include "app/config.h"
#include "shell/theme_manager.h"
#include "shell/web_bridge.h"
#include "tests/peers/engine_main.h"
#include "tests/shell/observed_window.h"
#include "tests/shell/window_page.h"
#include "tests/store/store_fixture.h"

using namespace pelamir;

class TestJournalWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    static QVariant page(DiroziVuv& w, const QString& code) { return windowtest::page_eval(w.web, code); }
    static QString str(DiroziVuv& w, const QString& code) { return page(w, code).toString(); }
    static bool ready(DiroziVuv& w) { return windowtest::page_ready(w); }
    QString journal() const { return data_dir() + "/journal.json"; }

private slots:
    void initTestCase() {
        windowtest::first_start_in(tmp.path());
    }
    void init() { QFile::remove(journal()); }

    // A memo written in the popup is in the file in its exact form, and there
    // again after a restart, handed over as an ASCII literal.
    void memoLivesAcrossARestart() {
        const QString memo = QString::fromUtf8("익절 <b>\"좋음\"</b>\n내일 😀 확인");
        {
            ObservedWindow w;
            QVERIFY(ready(w));
            page(w, "openJournal()");
            // The load's answer comes from a worker through run_js, on the GUI thread.
            QTRY_VERIFY(w.scripts.contains("_jnlSetData(\"{}\")"));
            const QString day = str(w, "_jnlSel");
            QVERIFY(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(day).hasMatch());
            page(w, "jnlMemo.value=" + QString::fromUtf8("'익절 <b>\"좋음\"</b>\\n내일 😀 확인'") + ";jnlSaveBtn.click()");
            QTRY_VERIFY(str(w, "jnlSavedAt.textContent").startsWith(QString::fromUtf8("마지막 저장 ")));
            const QByteArray text = storetest::read_bytes(journal());
            const QRegularExpression form(QStringLiteral(
                "^\\{\r\n  \"%1\": \\{\r\n    \"memo\": \"익절 <b>\\\\\"좋음\\\\\"</b>\\\\n내일 😀 확인\",\r\n"
                "    \"savedAt\": \"(\\d\\d:\\d\\d)\"\r\n  \\}\r\n\\}$").arg(day));
            const QRegularExpressionMatch m = form.match(QString::fromUtf8(text));
            QVERIFY2(m.hasMatch(), text.constData());
            QCOMPARE(QTime::fromString(m.captured(1), "HH:mm").isValid(), true);
        }
        ObservedWindow w;
        QVERIFY(ready(w));
        QString preload;
        for (const QString& s : w.scripts)
            if (s.contains("_jnlPreload")) preload = s;
        QVERIFY(!preload.isEmpty());
        for (QChar c : preload) QVERIFY(c.unicode() < 128);
        QVERIFY(preload.contains("\\ud83d\\ude00"));
        QTRY_VERIFY_WITH_TIMEOUT(str(w, "JSON.stringify(_jnlData)").contains(QString::fromUtf8("😀")), 3000);
        page(w, "openJournal()");
        QCOMPARE(str(w, "jnlMemo.value"), memo);
        QCOMPARE(str(w, "document.querySelector('.jnl-item-preview').textContent"), QString::fromUtf8("익절 <b>\"좋음\"</"));  // its first 12 characters
    }

    // A journal that does not read is left as it is: the save prints why and
    // the popup says that it failed.
    void corruptJournalIsKept() {
        storetest::write_bytes(journal(), "{\"2025-03-14\": {\"memo\": \"ha");
        ObservedWindow w;
        QVERIFY(ready(w));
        page(w, "openJournal()");
        QTRY_VERIFY(w.scripts.contains("_jnlSetData(\"{}\")"));
        storetest::StdoutCapture out;
        page(w, "jnlMemo.value='x';jnlSaveBtn.click()");
        QTRY_COMPARE(str(w, "jnlSavedAt.textContent"), QString::fromUtf8("저장 실패"));
        const QString line = out.take();
        QVERIFY2(line.startsWith("onSaveJournal error: " + journal() + ": not JSON ("), qPrintable(line));
        QVERIFY2(line.endsWith("left as it is\n"), qPrintable(line));
        QCOMPARE(storetest::read_bytes(journal()), QByteArray("{\"2025-03-14\": {\"memo\": \"ha"));
        // The slot says so to any caller.
        QCOMPARE(w.bridge->onSaveJournal("2025-03-14", "y"), false);
        QFile::remove(journal());
        QCOMPARE(w.bridge->onSaveJournal("2025-03-14", "y"), true);
    }

    // The fixed values: the page's compact text in the file, printed; a write
    // that fails is printed and shown as such; a load prints what it read.
    void buyCalcValues() {
        QFile::remove(paths().BUY_CALC_FILE);
        {
            ObservedWindow w;
            QVERIFY(ready(w));
            storetest::StdoutCapture out;
            page(w, "openBuyCalc();bcInvest.value='1,000,000';bcTarget.value='2.5';bcSave.click()");
            QTRY_COMPARE(str(w, "bcSave.textContent"), QString::fromUtf8("저장 완료!"));
            QCOMPARE(storetest::read_bytes(paths().BUY_CALC_FILE), QByteArray("{\"invest\":\"1000000\",\"target\":\"2.5\"}"));
            page(w, "bcInvest.value='';bcReset.click()");
            QTRY_COMPARE(str(w, "bcInvest.value"), QString("1,000,000"));
            QCOMPARE(out.take(), QString::fromUtf8("[BuyCalc] 저장 완료: {\"invest\":\"1000000\",\"target\":\"2.5\"}\n"
                                                   "[BuyCalc] 로드: {\"invest\":\"1000000\",\"target\":\"2.5\"}\n"));
        }
        {
            // The next start fills the values in.
            ObservedWindow w;
            QVERIFY(ready(w));
            QVERIFY(w.scripts.contains("window._bcSaved={\"invest\": \"1000000\", \"target\": \"2.5\"};"));
            page(w, "openBuyCalc()");
            QCOMPARE(str(w, "bcInvest.value + ' ' + bcTarget.value"), QString("1,000,000 2.5"));

            // A file that cannot be replaced.
            QFile::remove(paths().BUY_CALC_FILE);
            QVERIFY(QDir().mkpath(paths().BUY_CALC_FILE));
            storetest::StdoutCapture out;
            page(w, "bcSave.textContent='고정값 저장';bcSave.click()");
            QTRY_COMPARE(str(w, "bcSave.textContent"), QString::fromUtf8("저장 실패"));
            const QString line = out.take();
            QVERIFY2(line.startsWith(QString::fromUtf8("[BuyCalc] 저장 실패: ") + paths().BUY_CALC_FILE), qPrintable(line));
            storetest::StdoutCapture out2;
            QCOMPARE(w.bridge->onLoadBuyCalc(), QString("{}"));
            QVERIFY(out2.take().startsWith(QString::fromUtf8("[BuyCalc] 로드 실패: ")));
            QDir(paths().BUY_CALC_FILE).removeRecursively();
            QCOMPARE(w.bridge->onLoadBuyCalc(), QString("{}"));  // no file: nothing printed
        }
    }

    // The alert switch is saved and the next start opens with it; the mute
    // switch reaches the program and lives for the run only.
    void switches() {
        {
            ObservedWindow w;
            QVERIFY(ready(w));
            QVERIFY(w.alert_cb_state);
            QVERIFY(!w.mute_cb_state);
            page(w, "openSettings();sAlert.click();sMute.click()");
            QTRY_VERIFY(w.mute_cb_state);
            QTRY_VERIFY(!w.alert_cb_state);
            page(w, "sMute.click()");
            QTRY_VERIFY(!w.mute_cb_state);
            page(w, "sMute.click()");
            QTRY_VERIFY(w.mute_cb_state);
        }
        {
            ObservedWindow w;
            QVERIFY(ready(w));
            QVERIFY(!w.alert_cb_state);
            QVERIFY(!w.mute_cb_state);  // never saved
            page(w, "openSettings()");
            QCOMPARE(str(w, "sAlert.className + ' ' + sMute.className"), QString("s-switch off s-switch off"));
            page(w, "sAlert.click()");
            QTRY_VERIFY(w.alert_cb_state);
        }
        ObservedWindow w;
        QVERIFY(ready(w));
        page(w, "openSettings()");
        QCOMPARE(str(w, "sAlert.className"), QString("s-switch on"));
        w.bridge->onToggleMute(2);  // only 1 means on
        QVERIFY(!w.mute_cb_state);
        w.bridge->onToggleMute(1);
        QVERIFY(w.mute_cb_state);
    }

    // Loads still running when the window goes are waited for, and queue nothing.
    void loadsEndWithTheWindow() {
        auto* w = new ObservedWindow;
        QVERIFY(ready(*w));
        for (int i = 0; i < 20; ++i) w->bridge->onLoadJournal();
        delete w;
        QTest::qWait(100);  // nothing queued for the gone window runs
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestJournalWindow, Application)
#include "test_journal_window.moc"
