// Own trades end to end: the real window and page over a pick store, the
// marks and the user's prices written by the page through the bridge into
// their files, printed errors for what is refused, and everything back after
// a restart.
#include <QtTest>
#include <QWebEngineView>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "app/application.h"
#include "app/ceilings.h"
#include "app/config.h"
#include "app/debuglog.h"
#include "shell/theme_manager.h"
#include "shell/web_bridge.h"
#include "store/pick_store.h"
#include "tests/peers/engine_main.h"
#include "tests/shell/observed_window.h"
#include "tests/shell/window_page.h"
#include "tests/store/store_fixture.h"

using namespace pelamir;

namespace {

PickRow pick(const std::string& date, const std::string& name, const std::string& close, const std::string& h1) {
    PickRow r;
    for (const std::string& c : CSV_HEADERS) r.set(c, std::string());
    r.set("저장일", date);
    r.set("종목코드", "000001");
    r.set("종목명", name);
    r.set("종가", close);
    r.set("등락률", "7.5%");
    r.set("규모", "중소형");
    r.set("1일차고가", h1);
    return r;
}

}  // namespace

class TestOwnTradesWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    static QVariant page(DiroziVuv& w, const QString& code) { return windowtest::page_eval(w.web, code); }
    static bool ready(DiroziVuv& w) { return windowtest::page_ready(w); }

    // A row of the table body `body` by its key.
    static QString rowOf(const char* body, const std::string& key) {
        return QStringLiteral("[].filter.call(%1.rows,function(t){return t.getAttribute('data-key')===%2})[0]")
            .arg(body, QString::fromStdString("\"" + key + "\""));
    }

    // The profit tab in selection mode, with no marks shown; a click on the
    // row `key` asks for a save that is refused. The printed line once the
    // page shows "저장 실패", else what went otherwise.
    static QString refusedMark(DiroziVuv& w, const std::string& key) {
        w.DiroziVuv::refresh_profit_table();
        page(w, "document.querySelector('[data-t=\"수익률 집계\"]').click();btnMyFilter.click()");
        if (page(w, "selCount.textContent").toString() != "0") return "marks shown";
        storetest::StdoutCapture out;
        page(w, rowOf("pfB", key) + ".click()");
        if (!QTest::qWaitFor([&] { return page(w, "selFail.textContent").toString() == QString::fromUtf8("저장 실패"); }))
            return "no failure shown";
        return out.take().trimmed();
    }

private slots:
    void initTestCase() {
        windowtest::first_start_in(tmp.path());
    }

    void marksAndPricesLiveAcrossARestart() {
        const std::string a = "2025-01-06|종목A|500", b = "2025-01-07|<b>B|C</b>|1000";
        QVERIFY(save_csv({pick("2025-01-08", "다", "700", "690"), pick("2025-01-07", "<b>B|C</b>", "1000", "1050"),
                          pick("2025-01-06", "종목A", "500", "520")}));
        const QString checked = paths().MY_TRADE_FILE, overrides = paths().MY_OVERRIDE_FILE;
        {
            ObservedWindow w;
            QVERIFY(ready(w));
            QVERIFY(!w.scripts.join('\n').contains("loadMyChecked"));  // no check file yet
            w.DiroziVuv::refresh_profit_table();
            page(w, "document.querySelector('[data-t=\"수익률 집계\"]').click();btnMyFilter.click()");
            page(w, rowOf("pfB", b) + ".click();" + rowOf("pfB", a) + ".querySelector('.cb-cell').click()");
            QTRY_COMPARE(storetest::read_bytes(checked),
                         QByteArray("{\"2025-01-07|<b>B|C</b>|1000\":true,\"2025-01-06|종목A|500\":true}"));

            // The drawer's apply writes the page's form of the whole map.
            page(w, "selGoMy.click();" + rowOf("myB", b) + ".click()");
            page(w, "document.querySelector('.my-drawer input[id^=\"mdi_avg_\"]').value='990';"
                    "document.querySelector('.my-drawer input[id^=\"mdi_h1_\"]').value='1,060';"
                    "document.querySelector('.my-btn-apply').click();" +
                        rowOf("myB", a) + ".click();"
                    "document.querySelector('.my-drawer input[id^=\"mdi_avg_\"]').value='4,90';"
                    "document.querySelector('.my-btn-apply').click()");
            QTRY_COMPARE(storetest::read_bytes(overrides), QByteArray("{\"2025-01-07|<b>B|C</b>|1000\":{\"avgPrice\":\"990\","
                                                         "\"realH1\":\"1060\"},\"2025-01-06|종목A|500\":{\"avgPrice\":\"490\"}}"));
            QCOMPARE(page(w, rowOf("myB", a) + ".cells[9].textContent").toString(), QString("+6.12%"));
            // Its reset writes the program's form of the rest.
            page(w, "document.querySelector('.my-btn-reset').click()");
            QTRY_COMPARE(storetest::read_bytes(overrides),
                         QByteArray("{\"2025-01-07|<b>B|C</b>|1000\": {\"avgPrice\": \"990\", \"realH1\": \"1060\"}}"));

            // What is no JSON object never replaces a file; the reason is printed.
            storetest::StdoutCapture out;
            w.bridge->onSaveMyChecked("[\"x\"]");
            w.bridge->onSaveOverride("{\"cut");
            const QStringList lines = out.take().split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], "onSaveMyChecked error: not a JSON object, " + checked + " kept");
            QVERIFY2(lines[1].startsWith("onSaveOverride error: not JSON (") && lines[1].endsWith(overrides + " kept"),
                     qPrintable(lines[1]));
            QCOMPARE(storetest::read_bytes(checked), QByteArray("{\"2025-01-07|<b>B|C</b>|1000\":true,\"2025-01-06|종목A|500\":true}"));
            QCOMPARE(w.bridge->onLoadOverrides(),
                     QString::fromUtf8("{\"2025-01-07|<b>B|C</b>|1000\": {\"avgPrice\": \"990\", \"realH1\": \"1060\"}}"));
        }

        // The next start hands the marks back and shows the user's prices.
        ObservedWindow w;
        QVERIFY(ready(w));
        QVERIFY(w.scripts.contains(
            QString::fromUtf8("loadMyChecked({\"2025-01-07|<b>B|C</b>|1000\": true, \"2025-01-06|종목A|500\": true})")));
        w.DiroziVuv::refresh_profit_table();
        page(w, "document.querySelector('[data-t=\"내 매매 집계\"]').click()");
        QCOMPARE(page(w, "[].map.call(myB.querySelectorAll('td.nm'),function(t){return t.textContent})").toStringList(),
                 (QStringList{"<b>B|C</b>", QString::fromUtf8("종목A")}));
        QCOMPARE(page(w, rowOf("myB", b) + ".cells[2].textContent").toString(), QString("1,000990"));
        QCOMPARE(page(w, rowOf("myB", b) + ".querySelectorAll('.my-modified-dot').length").toInt(), 1);
        QCOMPARE(page(w, rowOf("myB", a) + ".querySelectorAll('.my-modified-dot').length").toInt(), 0);
        QCOMPARE(page(w, "myCv0.textContent").toString(), QString("2"));
        QCOMPARE(page(w, "pfB.querySelectorAll('tr.my-checked-row').length").toInt(), 2);

        // A reset over an override file that does not read is refused and printed.
        QFile f(overrides);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\"k\":");
        f.close();
        storetest::StdoutCapture out;
        w.bridge->onResetOverride("k");
        const QString line = out.take();
        QVERIFY2(line.startsWith("onResetOverride error: " + overrides + ": not JSON ("), qPrintable(line));
        QCOMPARE(storetest::read_bytes(overrides), QByteArray("{\"k\":"));
        QCOMPARE(w.bridge->onLoadOverrides(), QString("{\"k\":"));
    }

    // Files saved by Notepad read whole: every mark and own price shows, and
    // the next change writes them all back, without the byte-order mark.
    void filesWithAByteOrderMarkReadWhole() {
        const std::string a = "2025-01-06|종목A|500", b = "2025-01-07|종목B|500";
        QVERIFY(save_csv({pick("2025-01-07", "종목B", "500", "520"), pick("2025-01-06", "종목A", "500", "520")}));
        const QString checked = paths().MY_TRADE_FILE, overrides = paths().MY_OVERRIDE_FILE;
        storetest::write_bytes(checked, "\xEF\xBB\xBF{\"2025-01-06|종목A|500\":true,\"old|x|1\":1}");
        storetest::write_bytes(overrides, "\xEF\xBB\xBF{\"2025-01-06|종목A|500\":{\"avgPrice\":\"490\"}}");
        ObservedWindow w;
        QVERIFY(ready(w));
        w.DiroziVuv::refresh_profit_table();
        page(w, "document.querySelector('[data-t=\"수익률 집계\"]').click();btnMyFilter.click()");
        QCOMPARE(page(w, "selCount.textContent").toString(), QString("2"));
        QCOMPARE(page(w, rowOf("pfB", a) + ".className").toString(), QString("my-checked-row"));
        page(w, rowOf("pfB", b) + ".click()");
        QTRY_COMPARE(storetest::read_bytes(checked),
                     QByteArray("{\"2025-01-06|종목A|500\":true,\"old|x|1\":1,\"2025-01-07|종목B|500\":true}"));
        page(w, "selGoMy.click()");
        QCOMPARE(page(w, rowOf("myB", a) + ".cells[2].textContent").toString(), QString("500490"));
        page(w, rowOf("myB", b) + ".click()");
        page(w, "document.querySelector('.my-drawer input[id^=\"mdi_avg_\"]').value='480';"
                "document.querySelector('.my-btn-apply').click()");
        QTRY_COMPARE(storetest::read_bytes(overrides), QByteArray("{\"2025-01-06|종목A|500\":{\"avgPrice\":\"490\"},"
                                                                  "\"2025-01-07|종목B|500\":{\"avgPrice\":\"480\"}}"));
        QFile::remove(checked);
        QFile::remove(overrides);
    }

    // A check or override file that exists but does not read (one byte that
    // is no UTF-8, a trailing comma) shows no marks and is never replaced by
    // a change in the page: the save is refused, printed and logged, and the
    // page says "저장 실패". Text nested past the bound from the page is no
    // JSON either; the program goes on.
    void unreadableFilesAreNeverReplaced() {
        set_debug_log_repeat_window(0);
        QVERIFY(save_csv({pick("2025-01-07", "종목B", "500", "520"), pick("2025-01-06", "종목A", "500", "520")}));
        const QString checked = paths().MY_TRADE_FILE, overrides = paths().MY_OVERRIDE_FILE;
        QByteArray marks = "{", prices = "{";
        for (int i = 1; i <= 50; ++i) {
            marks += "\"2024-01-" + QByteArray::number(i) + "|종목" + QByteArray::number(i) + "|500\":true,";
            prices += "\"2024-01-" + QByteArray::number(i) + "|종목" + QByteArray::number(i) + "|500\":{\"avgPrice\":\"1\"},";
        }
        marks += "\"2025-01-06|종목\xff|500\":true}";
        prices += "}";  // a trailing comma
        storetest::write_bytes(checked, marks);
        storetest::write_bytes(overrides, prices);
        auto logged = [](const QString& line) {
            return QString::fromUtf8(storetest::read_bytes(QString::fromStdString(_get_debug_log_path())))
                .contains("] [ERROR] " + line + "\r\n");
        };

        ObservedWindow w;
        QVERIFY(ready(w));
        QVERIFY(!w.scripts.join('\n').contains("loadMyChecked"));
        {
            const QString line = refusedMark(w, "2025-01-07|종목B|500");
            QCOMPARE(line, "onSaveMyChecked error: " + checked + ": not UTF-8, kept");
            QVERIFY(logged(line));
        }
        QCOMPARE(storetest::read_bytes(checked), marks);

        page(w, "selGoMy.click();" + rowOf("myB", "2025-01-07|종목B|500") + ".click()");
        {
            storetest::StdoutCapture out;
            page(w, "document.querySelector('.my-drawer input[id^=\"mdi_avg_\"]').value='480';"
                    "document.querySelector('.my-btn-apply').click()");
            QTRY_COMPARE(page(w, "document.querySelector('.my-btn-apply').textContent").toString(), QString::fromUtf8("저장 실패"));
            const QString line = out.take().trimmed();
            QVERIFY2(line.startsWith("onSaveOverride error: " + overrides + ": not JSON (") && line.endsWith("), kept"),
                     qPrintable(line));
            QVERIFY(logged(line));
        }
        QCOMPARE(storetest::read_bytes(overrides), prices);

        // 100,000 levels from the page, through the web channel.
        QFile::remove(checked);
        storetest::StdoutCapture out;
        page(w, "window.__deep=null;var t='{\"a\":'.repeat(100000)+'1'+'}'.repeat(100000);"
                "B.onSaveMyChecked(t,function(ok){window.__deep=ok});B.onSaveOverride(t,function(){})");
        QTRY_COMPARE(page(w, "String(window.__deep)").toString(), QString("false"));
        QCOMPARE(page(w, "1+1").toInt(), 2);  // the page and the program go on
        const QStringList lines = out.take().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], "onSaveMyChecked error: not JSON (nested deeper than 256 levels), " + checked + " kept");
        QVERIFY(!QFile::exists(checked));
        QCOMPARE(storetest::read_bytes(overrides), prices);
        QFile::remove(overrides);
        set_debug_log_repeat_window(kDebugLogRepeatWindowMs);
    }

    // A check file past the user files' byte bound (here a sparse one) is not
    // read at all: no marks show, a mark's save is refused and the file stays.
    void aFileBeyondItsSizeIsNeverRead() {
        QVERIFY(save_csv({pick("2025-01-07", "종목B", "500", "520")}));
        const QString checked = paths().MY_TRADE_FILE;
        {
            QFile f(checked);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("{\"2025-01-07|종목B|500\":true}");
            QVERIFY(f.resize(kMaxUserFileBytes + 1));
        }
        ObservedWindow w;
        QVERIFY(ready(w));
        QCOMPARE(refusedMark(w, "2025-01-07|종목B|500"),
                 "onSaveMyChecked error: " + checked + ": larger than 128 MiB, kept");
        QCOMPARE(QFileInfo(checked).size(), kMaxUserFileBytes + 1);
        QFile::remove(checked);
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestOwnTradesWindow, Application)
#include "test_own_trades_window.moc"
