// The main window in QtWebEngine: the once-only start after the page loads,
// the scripts it sends, run_js from other threads, tab routing and themes.
#include <QtTest>
#include <QSizeGrip>
#include <QWebEngineView>
#include <thread>
#include <unistd.h>

#include "app/application.h"
#include "app/config.h"
#include "shell/dirozivuv.h"
#include "shell/theme_manager.h"
#include "shell/web_bridge.h"
#include "tests/shell/observed_window.h"
#include "tests/peers/engine_main.h"

using namespace pelamir;

// Each test builds its own ObservedWindow and compares the lists it fills: scripts for what was
// sent to the page, calls for the methods that were started. The data folder is shared by the
// whole run, so a file written by one test is still there for the next ones. Tests that compare
// later scripts therefore clear the lists after the load, or look only at the first entry.
class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    // A failed QVERIFY returns from this helper only: the test is marked as failed, but its body
    // goes on.
    void writeData(const QString& name, const QByteArray& bytes) {
        QFile f(data_dir() + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The spy sees only signals sent after it is made, so call this right after building the
    // window or calling reload(), before events run. It gives false when 20 seconds pass without a
    // result and also when the page reports a failed load.
    static bool waitLoaded(DiroziVuv& w) {
        QSignalSpy spy(w.web, &QWebEngineView::loadFinished);
        return spy.wait(20000) && spy.first().first().toBool();
    }

private slots:
    void initTestCase() {
        // Set before init_paths(), which then already sees the temporary folder in the
        // environment.
        qputenv("APPDATA", tmp.path().toUtf8());
        init_paths();
    }
    void init() {
        // Runs before every test. The theme preference, the stored settings and the access slot
        // outlive a window, so a test that changes them would otherwise alter the next one's
        // start.
        ThemeManager::_reset();
        QFile::remove(paths().THEME_FILE);
        QSettings(QStringLiteral("Pelamir"), QStringLiteral("settings")).clear();
        THEME_ACCESS().slot[0] = "on";
    }

    void startRunsOnceAfterFirstGoodLoad() {
        writeData("journal.json", "{\"2026-12-19\": {\"memo\": \"익절\"}}");
        writeData("my_trade_checked.json", "  {}  ");
        writeData("buy_calc.json", "{\"invest\": \"1000000\"}");
        ObservedWindow w;
        QVERIFY(!w.clock_timer->isActive());
        w._on_web_loaded(false);  // a failed load starts nothing
        QVERIFY(w.scripts.isEmpty());
        // The failed load must not use up the once-only start, or the good load below would start
        // nothing.
        QVERIFY(!w._web_loaded_once);
        QVERIFY(waitLoaded(w));
        QVERIFY(w._web_loaded_once);
        QVERIFY(w.clock_timer->isActive());
        QCOMPARE(w.clock_timer->interval(), 1000);
        QCOMPARE(w.scripts, QStringList({
                                "setTheme(true,true)",
                                "setTimeout(function(){if(typeof _jnlPreload==='function')_jnlPreload("
                                "\"{\\\"2026-12-19\\\": {\\\"memo\\\": \\\"\\uc775\\uc808\\\"}}\");},500)",
                                "updateVersion(\"v2.5.0\")",
                                "loadMyChecked({})",
                                "window._bcSaved={\"invest\": \"1000000\", \"target\": \"\"};",
                            }));
        // The running clock may reach its daily schedule meanwhile (minute 0 of
        // an hour from 10 to 15, 15:30, 15:32); only the start's calls count.
        auto started = [&w] {
            QStringList out;
            for (const QString& c : w.calls)
                if (!c.startsWith("_capture_timeline(") && !c.startsWith("auto_")) out << c;
            return out;
        };
        QCOMPARE(started(), QStringList{"_start_websocket"});
        // Only the websocket start happens during the load itself; the other two follow later from
        // the event loop, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(started(), QStringList({"_start_websocket", "_sync_and_load", "_show_notice_if_any"}), 5000);
        // A second successful load starts nothing more.
        w._on_web_loaded(true);
        // The direct call above tests the handler alone; this reload sends a real second
        // loadFinished through the view.
        w.web->reload();
        QVERIFY(waitLoaded(w));
        // Longer than one clock interval of 1000 ms, so at least one tick falls within the wait.
        QTest::qWait(1700);
        // Only the clock keeps sending, once a second.
        QStringList others;
        for (const QString& s : w.scripts)
            if (!s.startsWith("updateClock(")) others << s;
        QCOMPARE(others.size(), 5);
        QVERIFY(w.scripts.size() > 5);
        QCOMPARE(started().size(), 3);
    }

    void pageShowsTheVersionAndTheme() {
        // Saved before the window exists, because the mode is already set when the constructor
        // returns.
        ThemeManager::_save_pref("light");
        ObservedWindow w;
        QVERIFY(w._is_light_mode);
        QVERIFY(waitLoaded(w));
        QCOMPARE(w.scripts.value(0), QString("setTheme(false,true)"));
        QCOMPARE(w.web->page()->backgroundColor(), QColor("#fafbfc"));
    }

    void runJsFromWorkerKeepsOrderOnGuiThread() {
        ObservedWindow w;
        w.forward = false;
        QVERIFY(waitLoaded(w));
        w.scripts.clear();
        w.scriptThreads.clear();
        // The worker is joined before this thread handles events again. Scripts that were queued
        // for the GUI thread thus cannot have run at the emptiness check; the waiting comparison
        // after it lets them through.
        std::thread worker([&] {
            for (int i = 0; i < 50; ++i) w.run_js(QString("step(%1)").arg(i));
        });
        worker.join();
        QVERIFY(w.scripts.isEmpty());  // nothing ran on the worker
        QTRY_COMPARE(w.scripts.size(), 50);
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(w.scripts[i], QString("step(%1)").arg(i));
            QCOMPARE(w.scriptThreads[i], QThread::currentThread());
        }
    }

    void tabRouting() {
        ObservedWindow w;
        w.forward = false;
        QVERIFY(waitLoaded(w));
        w.scripts.clear();
        w.calls.clear();
        QCOMPARE(w._web_tab, 1);
        // Changing to this tab only records its number; the table is refreshed by
        // refresh_current_tab(). An unknown name, below, falls back to tab 0 and refreshes that at
        // once.
        w.bridge->onTabChanged(QString::fromUtf8("수익률 집계"));
        QCOMPARE(w._web_tab, 2);
        QVERIFY(w.calls.isEmpty());
        w.refresh_current_tab();
        QCOMPARE(w.calls, QStringList{"refresh_profit_table"});
        w.calls.clear();
        w.bridge->onTabChanged("no such tab");
        QCOMPARE(w._web_tab, 0);
        QCOMPARE(w.calls, QStringList{"refresh_ds_tab"});
        w.calls.clear();
        for (const char* t : {"실시간", "Z분석"}) {
            w.bridge->onTabChanged(QString::fromUtf8(t));
            w.refresh_current_tab();
        }
        QVERIFY(w.calls.isEmpty());
        // The slot is compared with case: "On" is not "on", so the page gets the lock and no
        // refresh is started. With "on" back, the same tab refreshes both the themes and the
        // index.
        THEME_ACCESS().slot[0] = "On";
        w.bridge->onTabChanged(QString::fromUtf8("테마포착"));
        QCOMPARE(w._web_tab, 6);
        QCOMPARE(w.scripts, QStringList{"showThemeLock();"});
        QVERIFY(w.calls.isEmpty());
        THEME_ACCESS().slot[0] = "on";
        w.refresh_current_tab();
        QCOMPARE(w.calls, QStringList({"refresh_theme_tab", "_request_index"}));
    }

    void alertSwitchAndMarker() {
        QSettings(QStringLiteral("Pelamir"), QStringLiteral("settings")).setValue("alert_on", false);
        ObservedWindow w;
        QVERIFY(!w.alert_cb_state);
        // The switch state is already in the page file when the window is built, so no load is
        // needed to check it.
        QFile f(w._html_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray page = f.readAll();
        QVERIFY(!page.contains("<button class=\"tb-pill on\" id=\"cbAlert\""));
        QVERIFY(page.contains("<button class=\"tb-pill\" id=\"cbAlert\""));
        w.bridge->onToggleAlert(1);
        QVERIFY(w.alert_cb_state);
        QCOMPARE(QSettings(QStringLiteral("Pelamir"), QStringLiteral("settings")).value("alert_on").toBool(), true);
        // The argument is no plain truth value: 1 switches on, while 2 switches off although it is
        // not zero.
        w.bridge->onToggleAlert(2);
        QVERIFY(!w.alert_cb_state);
    }

    // The run's page file goes with the window.
    void pageFileRemovedWithTheWindow() {
        QString file;
        {
            ObservedWindow w;
            QVERIFY(waitLoaded(w));
            // Copied out, since the window and its member are gone when the path is checked after
            // the block.
            file = w._html_file;
            QVERIFY(QFileInfo::exists(file));
        }
        QVERIFY(!QFileInfo::exists(file));
    }

    void themeSwitchSendsLookThenCardsThenTopbar() {
        ObservedWindow w;
        w.forward = false;
        QVERIFY(waitLoaded(w));
        w.scripts.clear();
        w.bridge->onToggleTheme();  // nothing cached: only the look
        QCOMPARE(w.scripts, QStringList{"setTheme(false,true)"});
        QCOMPARE(w.web->page()->backgroundColor(), QColor("#fafbfc"));
        QVERIFY(w._is_light_mode);
        w.scripts.clear();
        w._ws_theme_buf.put(Json::parse("[{\"name\": \"반도체\"}]"));
        w._ws_index_buf.put(Json::parse("{\"kospi\": {\"price\": 2500.5, \"chg\": 1, \"rate\": 0.1}}"));
        w.bridge->onToggleTheme();
        // The second toggle goes back to dark. The cached index holds only kospi, so kosdaq, usd
        // and zone are filled with zeros, while the theme cards keep their Korean text unescaped.
        QCOMPARE(w.scripts, QStringList({"setTheme(true,true)",
                                         QString::fromUtf8("updateTheme(JSON.stringify([{\"name\": \"반도체\"}]))"),
                                         "updateTopbar(JSON.stringify({\"kospi\": {\"price\": 2500.5, \"chg\": 1, "
                                         "\"rate\": 0.1}, \"kosdaq\": {\"price\": 0, \"chg\": 0, \"rate\": 0}, "
                                         "\"usd\": {\"price\": 0, \"chg\": 0, \"rate\": 0}, \"zone\": {\"major\": 0, "
                                         "\"trade\": 0}}))"}));
        QCOMPARE(w.web->page()->backgroundColor(), QColor("#0a0b0f"));
    }

    void indexCacheLoading_data() {
        QTest::addColumn<QByteArray>("content");  // "<none>" for no file
        // Whether the window still holds the cache path after its start. A missing file keeps it;
        // a file that exists but does not read as an object drops it and leaves the buffer as {}.
        QTest::addColumn<bool>("pathKept");
        QTest::addColumn<QString>("buffer");
        QTest::newRow("no file") << QByteArray("<none>") << true << "{}";
        QTest::newRow("cache") << QByteArray("{\"usd\": {\"price\": 1450.2}}") << true << "{\"usd\": {\"price\": 1450.2}}";
        QTest::newRow("broken") << QByteArray("{\"usd\"") << false << "{}";
        QTest::newRow("not an object") << QByteArray("[1]") << false << "{}";
        QTest::newRow("byte-order mark: the text after it") << QByteArray("\xEF\xBB\xBF{\"usd\": 1}") << true << "{\"usd\": 1}";
        // The brackets are balanced, so it is the depth that gets this row refused, not a syntax
        // error.
        QTest::newRow("100,000 levels") << "{\"usd\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}" << false
                                        << "{}";
    }
    void indexCacheLoading() {
        QFETCH(QByteArray, content);
        QFETCH(bool, pathKept);
        QFETCH(QString, buffer);
        // The previous row's file would otherwise still be there for the "no file" case.
        QFile::remove(data_dir() + "/index_cache.json");
        if (content != "<none>") writeData("index_cache.json", content);
        ObservedWindow w;
        QCOMPARE(w._index_cache_file.has_value(), pathKept);
        if (pathKept) QCOMPARE(*w._index_cache_file, data_dir() + "/index_cache.json");
        QCOMPARE(QString::fromStdString(json_dump(w._ws_index_buf.get_or(Json()))), buffer);
    }

    void windowShape() {
        ObservedWindow w;
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.windowTitle(), QString("Pelamir"));
        QCOMPARE(w.interval_combo.currentIndex(), 1);
        // Arguments that do not fit the one-string signature give an empty text.
        QCOMPARE(w.kiwoom->dynamicCall("GetCommData(QString)", {1, 2.5}), QString());
        QCOMPARE(w.ds_current_session_view, QString::fromUtf8("NXT 탑픽"));
        QCOMPARE(w.sizegrip->size(), QSize(20, 20));
        QCOMPARE(w.web->contextMenuPolicy(), Qt::NoContextMenu);
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestMainWindow, Application)
#include "test_main_window.moc"
