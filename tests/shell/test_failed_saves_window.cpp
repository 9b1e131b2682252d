// Every file's save on a data folder that takes no more writes (a read-only
// file system where this process may mount one, else a folder without write
// permission): the real window and page, the line printed with the system's
// reason, the same line in the debug log at ERROR, the page's word where the
// page asked for the save, and every file left as it was.
#include <QtTest>
#include <QWebEngineView>
#include <sys/mount.h>
#include <unistd.h>

#include "app/application.h"
#include "app/config.h"
#include "app/debuglog.h"
#include "shell/theme_manager.h"
#include "store/ds_store.h"
#include "store/pick_store.h"
#include "tests/peers/engine_main.h"
#include "tests/shell/observed_window.h"
#include "tests/shell/window_page.h"
#include "tests/store/store_fixture.h"

using namespace pelamir;

namespace {

PickRow pick(const std::string& date, const std::string& name) {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, std::string());
    r.set("저장일", date);
    r.set("종목코드", "000001");
    r.set("종목명", name);
    r.set("종가", "500");
    r.set("1일차고가", "520");
    return r;
}

LiveStock stock(const std::string& code) {
    LiveStock s;
    s.code = code;
    s.name = "종목";
    s.price = FeedNumber::of_integer(1000);
    s.rate = FeedNumber::of_decimal(10.0);
    s.value = FeedNumber::of_integer(1500);
    s.m_cap = FeedNumber::of_integer(5000);
    s.zone = "주력 영역";
    s.size_class = "중소형";
    return s;
}

QString logText() { return QString::fromUtf8(storetest::read_bytes(QString::fromStdString(_get_debug_log_path()))); }

}  // namespace

class TestFailedSavesWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString reason;  // the system's reason every write gets
    QByteArray mounted;
    QMap<QString, QByteArray> before;  // every file of the folder, as it was

    static QVariant page(DiroziVuv& w, const QString& code) { return windowtest::page_eval(w.web, code); }
    static QString str(DiroziVuv& w, const QString& code) { return page(w, code).toString(); }

    QMap<QString, QByteArray> files() const {
        QMap<QString, QByteArray> out;
        for (const QString& f : QDir(data_dir()).entryList(QDir::Files | QDir::Hidden))
            out[f] = storetest::read_bytes(data_dir() + "/" + f);
        return out;
    }

    // The one line printed, also in the debug log at ERROR.
    void checkReported(const QString& printed, const QString& prefix, const QString& file) {
        const QStringList lines = printed.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        const QString line = lines[0];
        QVERIFY2(line.startsWith(prefix + data_dir() + "/" + file) && line.endsWith(reason), qPrintable(line));
        QVERIFY2(logText().contains("] [ERROR] " + line + "\r\n"), qPrintable(logText().right(400)));
    }

private slots:
    void initTestCase() {
        windowtest::first_start_in(tmp.path());
        set_debug_log_repeat_window(0);
        const QString dir = data_dir();
        // Root writes where permissions say no; a small memory file system
        // made read-only refuses everyone.
        bool ro = false;
        if (::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=1m") == 0) {
            mounted = QFile::encodeName(dir);
            ro = true;
        }
        QVERIFY(save_csv({pick("2025-01-06", "종목A"), pick("2025-01-07", "종목B")}));
        QVERIFY(save_ds_csv({}));
        storetest::write_bytes(paths().MY_TRADE_FILE, "{\"2025-01-06|종목A|500\":true}");
        storetest::write_bytes(paths().MY_OVERRIDE_FILE, "{\"2025-01-06|종목A|500\":{\"avgPrice\":\"490\"}}");
        storetest::write_bytes(paths().BUY_CALC_FILE, "{\"invest\":\"1000\",\"target\":\"\"}");
        storetest::write_bytes(dir + "/journal.json", "{}");
        storetest::write_bytes(paths().THEME_FILE, "{\"theme\": \"dark\"}");
        storetest::write_bytes(dir + "/index_cache.json", "{}");
        before = files();
        if (ro) {
            QCOMPARE(::mount("tmpfs", mounted.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0);
            reason = "Read-only file system";
        } else {
            QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            reason = "Permission denied";
        }
    }
    void cleanupTestCase() {
        if (!mounted.isEmpty()) ::umount2(mounted.constData(), MNT_DETACH);
        else QFile::setPermissions(data_dir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        set_debug_log_repeat_window(kDebugLogRepeatWindowMs);
    }
    void cleanup() { QCOMPARE(files(), before); }

    // Saves the page asks for: each says in the page that it failed.
    void pageSaves_data() {
        QTest::addColumn<QString>("action");  // page script
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("prefix");  // the printed line's start
        QTest::addColumn<QString>("shown");   // page expression
        QTest::addColumn<QString>("text");
        const QString mark = "document.querySelector('[data-t=\"수익률 집계\"]').click();btnMyFilter.click();"
                             "pfB.rows[0].click()";
        const QString drawer = "goMyTab();myB.rows[0].click();"
                               "document.querySelector('.my-drawer input[id^=\"mdi_avg_\"]').value='480';";
        QTest::newRow("check file") << mark << "my_trade_checked.json" << "onSaveMyChecked error: "
                                    << "selFail.textContent" << "저장 실패";
        QTest::newRow("override file") << drawer + "document.querySelector('.my-btn-apply').click()"
                                       << "my_trade_overrides.json" << "onSaveOverride error: "
                                       << "document.querySelector('.my-btn-apply').textContent" << "저장 실패";
        QTest::newRow("override reset") << drawer + "document.querySelector('.my-btn-reset').click()"
                                        << "my_trade_overrides.json" << "onResetOverride error: "
                                        << "document.querySelector('.my-btn-reset').textContent" << "저장 실패";
        // Drawn without the load that opening asks for, whose answer would draw again.
        QTest::newRow("journal") << "_jnlSel='2025-03-14';_jnlRender();jnlMemo.value='x';jnlSaveBtn.click()"
                                 << "journal.json" << "onSaveJournal error: " << "jnlSavedAt.textContent" << "저장 실패";
        QTest::newRow("calculator") << "openBuyCalc();bcInvest.value='5';bcSave.click()" << "buy_calc.json"
                                    << "[BuyCalc] 저장 실패: " << "bcSave.textContent" << "저장 실패";
        QTest::newRow("pick store (manual save)") << "pfSaveBtn.click()" << "profit_tracker.csv" << "CSV 저장 오류: "
                                                  << "fStat.textContent" << "수동 저장 실패";
        QTest::newRow("look") << "B.onToggleTheme()" << "theme_pref.json" << "테마 저장 오류: "
                              << "fStat.textContent" << "테마 저장 실패";
    }
    void pageSaves() {
        QFETCH(QString, action);
        QFETCH(QString, file);
        QFETCH(QString, prefix);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        ObservedWindow w;
        QVERIFY(windowtest::page_ready(w));
        w.DiroziVuv::refresh_profit_table();
        w.current_top_stocks = {stock("005930")};
        storetest::StdoutCapture out;
        page(w, action);
        const bool said = QTest::qWaitFor([&] { return str(w, shown) == text; }, 5000);
        const QString printed = out.take();
        QVERIFY2(said, qPrintable(str(w, shown)));
        checkReported(printed, prefix, file);
    }

    // Saves of the program's own: printed and logged; the index cache, which
    // is written every second while quotes come, says so once until a write
    // works again.
    void programSaves() {
        ObservedWindow w;
        QVERIFY(windowtest::page_ready(w));
        {
            storetest::StdoutCapture out;
            QVERIFY(!save_ds_csv({}));
            checkReported(out.take(), "당일강세 CSV 저장 오류: ", "daily_strong.csv");
        }
        storetest::StdoutCapture out;
        for (int i = 0; i < 3; ++i) {
            w._ws_index_buf.put(Json::parse("{\"usd\": {\"price\": " + std::to_string(1400 + i) + "}}"));
            w._index_cache_dirty = true;
            w._write_index_cache();
        }
        checkReported(out.take(), "지수 캐시 저장 오류: ", "index_cache.json");
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestFailedSavesWindow, Application)
#include "test_failed_saves_window.moc"
