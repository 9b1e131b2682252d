/*
 * Checks the rules behind the main window as plain functions, from input to exact result: where
 * the window goes, how far the page is zoomed, how page text is altered and written, which tab a
 * name selects, which addresses may be opened, and which script a saved JSON file turns into. The
 * table tests take their inputs from a _data method. The file tests write into one temporary
 * directory that the whole class shares, so a test sets the bytes it needs before it asks for a
 * script.
 */
#include <QtTest>

#include "app/ceilings.h"
#include "app/config.h"
#include "shell/dirozivuv.h"
#include "shell/web_bridge.h"

using namespace pelamir;

class TestWindowRules : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    void write(const QString& name, const QByteArray& bytes) {
        QFile f(tmp.path() + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void geometry_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("window");
        // The window is centred in the available area: x is (1920 - 1420) / 2 = 250 and y is (1040
        // - 790) / 2 = 125.
        QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << QRect(250, 125, 1420, 790);
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QRect(250, 130, 1420, 820);
        QTest::newRow("1366x728 lower bounds") << QRect(0, 0, 1366, 728) << QRect(3, 4, 1360, 720);
        QTest::newRow("1707x1067 no bound") << QRect(0, 0, 1707, 1067) << QRect(154, 128, 1399, 810);
        // The minimum size wins over the area: 1360 wide on 1280 gives x = (1280 - 1360) / 2 =
        // -40, so the window overhangs on both sides.
        QTest::newRow("1280x680 overhangs") << QRect(0, 0, 1280, 680) << QRect(-40, -20, 1360, 720);
        // Halves round down, not towards zero: (1279 - 1360) / 2 is -40.5 and must give -41, where
        // C++ integer division would give -40.
        QTest::newRow("1279x679 odd floors") << QRect(0, 0, 1279, 679) << QRect(-41, -21, 1360, 720);
        // The area's own origin is added, 1920 + 250 = 2170; without it the window would open on
        // the first screen.
        QTest::newRow("second screen") << QRect(1920, 0, 1920, 1040) << QRect(2170, 125, 1420, 790);
    }
    void geometry() {
        QFETCH(QRect, available);
        QFETCH(QRect, window);
        QCOMPARE(main_window_geometry(available), window);
    }

    void zoom_data() {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("zoom");
        QTest::newRow("96") << 96.0 << 1.0;
        QTest::newRow("120") << 120.0 << 0.8;
        QTest::newRow("144") << 144.0 << 96.0 / 144.0;
        // A low dpi doesn't enlarge the page: 96 / 72 would be 1.33, but the result stays at 1.
        QTest::newRow("72") << 72.0 << 1.0;
    }
    void zoom() {
        QFETCH(double, dpi);
        QFETCH(double, zoom);
        QCOMPARE(zoom_for_dpi(dpi), zoom);
    }

    void alertMarker() {
        // The id stands twice in the text, so that changing just the first button would be
        // noticed.
        const QString html = "<a><button class=\"tb-pill on\" id=\"cbAlert\">x</button>"
                             "<button class=\"tb-pill on\" id=\"cbAlert\"></a>";
        QCOMPARE(apply_alert_marker(html, true), html);
        QCOMPARE(apply_alert_marker(html, false), QString("<a><button class=\"tb-pill\" id=\"cbAlert\">x</button>"
                                                          "<button class=\"tb-pill\" id=\"cbAlert\"></a>"));
    }

    void tabMap_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        const char* names[] = {"당일강세", "실시간", "수익률 집계", "내 매매 집계", "통계", "일별 히스토리",
                               "오늘의 관심종목", "테마포착", "Z분석", "없는탭", ""};
        const int idx[] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 0, 0};
        // Both arrays are read by the same index, so a new tab needs an entry in each and a higher
        // bound here. The last two rows, an unknown name and an empty one, fall back to tab 0.
        for (int i = 0; i < 11; ++i) QTest::newRow(names[i]) << QString::fromUtf8(names[i]) << idx[i];
    }
    void tabMap() {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(tab_index(name), index);
    }

    void pageFileIsUtf8WithCrLf() {
        qputenv("TMPDIR", tmp.path().toUtf8());
        // One line end of each kind: LF and a lone CR become CR LF, while the CR LF already there
        // must not become CR CR LF.
        QString path = write_page_file(QString::fromUtf8("<p>가\n나\r\n다\r</p>"));
        QVERIFY(path.endsWith(".html"));
        QVERIFY(path.startsWith(tmp.path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("<p>\xea\xb0\x80\r\n\xeb\x82\x98\r\n\xeb\x8b\xa4\r\n</p>"));
        // Each start leaves a new file behind.
        QVERIFY(write_page_file("x") != path);
    }

    void journalLiteralIsAscii() {
        QCOMPARE(journal_preload_script(tmp.path()),
                 QString("setTimeout(function(){if(typeof _jnlPreload==='function')_jnlPreload(\"{}\");},500)"));
        write("journal.json", "{\"2026-12-01\": {\"memo\": \"매수 \\\"good\\\"\\n\"}}");
        QString s = journal_preload_script(tmp.path());
        QCOMPARE(s, QString("setTimeout(function(){if(typeof _jnlPreload==='function')_jnlPreload("
                            "\"{\\\"2026-12-01\\\": {\\\"memo\\\": \\\"\\ub9e4\\uc218 \\\\\\\"good\\\\\\\"\\\\n\\\"}}\""
                            ");},500)"));
        for (QChar c : s) QVERIFY(c.unicode() < 128);
        write("journal.json", "{broken");
        QCOMPARE(journal_preload_script(tmp.path()), QString());
        // The brackets balance, so this is well-formed JSON that is turned down for its depth
        // alone.
        write("journal.json", QByteArray(100000, '[') + QByteArray(100000, ']'));
        QCOMPARE(journal_preload_script(tmp.path()), QString());
        write("journal.json", "\xEF\xBB\xBF{\"d\": 1}");
        QCOMPARE(journal_preload_script(tmp.path()),
                 QString("setTimeout(function(){if(typeof _jnlPreload==='function')_jnlPreload(\"{\\\"d\\\": 1}\");},500)"));
        QByteArray days = "{";
        // Counting from 0 up to and including the ceiling makes one day too many, and the whole
        // file is then dropped rather than cut.
        for (size_t i = 0; i <= kMaxJournalDays; ++i) days += (i ? ", \"d" : "\"d") + QByteArray::number(qulonglong(i)) + "\": {}";
        write("journal.json", days + "}");
        QCOMPARE(journal_preload_script(tmp.path()), QString());
    }

    void checkedFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("script");
        QTest::newRow("blanks only") << QByteArray(" \r\n\t ") << "";
        QTest::newRow("empty object") << QByteArray("{}") << "loadMyChecked({})";
        QTest::newRow("list kept as is") << QByteArray(" [\"2026-12-01|삼성|1000\"]\n")
                                         << QString::fromUtf8("loadMyChecked([\"2026-12-01|삼성|1000\"])");
        QTest::newRow("not json") << QByteArray("[1,") << "";
        // U+2028 ends a line in older JavaScript string literals, so it is escaped, whereas the
        // Korean text of the list row stays as it is.
        QTest::newRow("line separator escaped") << QByteArray("[\"a\xe2\x80\xa8\"]") << "loadMyChecked([\"a\\u2028\"])";
        QTest::newRow("byte-order mark: the text after it")
            << QByteArray("\xEF\xBB\xBF{\"2026-12-01|a|1\":true,\"2026-12-02|b|2\":1}")
            << "loadMyChecked({\"2026-12-01|a|1\": true, \"2026-12-02|b|2\": 1})";
        QTest::newRow("not UTF-8") << QByteArray("{\"a\xff\":true}") << "";
        QTest::newRow("100,000 levels") << QByteArray("{\"a\":").repeated(100000) + "true" + QByteArray(100000, '}') << "";
        QByteArray many = "{";
        for (size_t i = 0; i <= kMaxPickRows; ++i) many += (i ? ", \"k" : "\"k") + QByteArray::number(qulonglong(i)) + "\": true";
        QTest::newRow("more marks than the ceiling") << many + "}" << "";
    }
    void checkedFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, script);
        write("checked.json", content);
        QCOMPARE(my_checked_script(tmp.path() + "/checked.json"), script);
        QCOMPARE(my_checked_script(tmp.path() + "/missing.json"), QString());
    }

    void buyCalcFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("script");
        // The result has invest first and target second, whatever order the file uses.
        QTest::newRow("both") << QByteArray("{\"target\": \"3\", \"invest\": \"1000000\"}")
                              << "window._bcSaved={\"invest\": \"1000000\", \"target\": \"3\"};";
        QTest::newRow("no target") << QByteArray("{\"invest\": \"500\"}") << "window._bcSaved={\"invest\": \"500\", \"target\": \"\"};";
        QTest::newRow("quote and line end stay text") << QByteArray("{\"invest\": \"a'b\\nc\"}")
                                                      << "window._bcSaved={\"invest\": \"a'b\\nc\", \"target\": \"\"};";
        QTest::newRow("number becomes text") << QByteArray("{\"invest\": 5}") << "window._bcSaved={\"invest\": \"5\", \"target\": \"\"};";
        QTest::newRow("broken") << QByteArray("{") << "";
        QTest::newRow("byte-order mark: the text after it") << QByteArray("\xEF\xBB\xBF{\"invest\": \"7\"}")
                                                          << "window._bcSaved={\"invest\": \"7\", \"target\": \"\"};";
        QTest::newRow("100,000 levels") << QByteArray("{\"invest\": ") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
                                        << "";
    }
    void buyCalcFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, script);
        write("buy_calc.json", content);
        QCOMPARE(buy_calc_script(tmp.path() + "/buy_calc.json"), script);
    }

    void openableUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::newRow("https") << "https://news.example.com/a?b=1" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("relative") << "/local/path" << false;
        // The right scheme isn't enough: an address without a host is refused too.
        QTest::newRow("no host") << "http://" << false;
        QTest::newRow("garbage") << "not a url" << false;
    }
    void openableUrls() {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        QCOMPARE(is_openable_url(url), ok);
    }
};

QTEST_GUILESS_MAIN(TestWindowRules)
#include "test_window_rules.moc"
