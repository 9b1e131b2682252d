// The theme tab through the real feed thread: the index bar from the cache
// and from "index_data" (a partial message keeps the other quotes, in memory
// and in the file, and a restart shows them), the zone counts, the cards, the
// theme-rate batches (newest per code, one batch in the page at a time), the
// real page drawing what the feed sent, and the news links the program opens.
#include <QDesktopServices>
#include <QtTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/application.h"
#include "app/config.h"
#include "shell/dirozivuv.h"
#include "shell/web_bridge.h"
#include "tests/peers/engine_main.h"
#include "tests/shell/window_page.h"
#include "tests/peers/feed_peer.h"

using namespace pelamir;

static const char* kToken = "thm_tok0123456789abcd";
static const QString kZeroQuote = QStringLiteral(R"({"price": 0, "chg": 0, "rate": 0})");

// Records the theme tab's page calls; with `forward` they also reach the page.
// Page answers can be held back to play a page that is still busy.
class ThemeWindow : public DiroziVuv {
public:
    QStringList scripts;
    bool forward = false;
    bool holdAcks = false;
    std::vector<std::function<void()>> acks;
    void _sync_and_load() override {}
    void _show_notice_if_any() override {}
    QStringList themeScripts(const QString& prefix = QString()) const {
        QStringList out;
        for (const QString& s : scripts)
            if (s.startsWith(prefix.isEmpty() ? QStringLiteral("update") : prefix) &&
                (s.startsWith("updateTopbar") || s.startsWith("updateTheme")))
                out << s;
        return out;
    }

protected:
    void _run_js_now(const QString& code) override {
        scripts << code;
        if (forward) DiroziVuv::_run_js_now(code);
    }
    void _page_ack(std::function<void()> done) override {
        if (holdAcks) acks.push_back(std::move(done));
        else DiroziVuv::_page_ack(std::move(done));
    }
};

// Every address the program hands to the system, by scheme.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

class TestThemeWindow : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    FeedPeer* peer = nullptr;

    QString cachePath() const { return tmp.path() + "/Pelamir/index_cache.json"; }
    void writeCache(const QByteArray& bytes) {
        QDir().mkpath(tmp.path() + "/Pelamir");
        QFile f(cachePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray cache() const {
        QFile f(cachePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static FeedTimings timings() {
        FeedTimings t;
        t.connect_timeout_ms = 2000;
        t.receive_timeout_ms = 5000;
        t.reconnect_delay_ms = 300;
        return t;
    }
    static QString topbar(const QString& kospi, const QString& kosdaq, const QString& usd,
                          const QString& zone = R"({"major": 0, "trade": 0})") {
        return QStringLiteral(R"(updateTopbar(JSON.stringify({"kospi": %1, "kosdaq": %2, "usd": %3, "zone": %4})))")
            .arg(kospi, kosdaq, usd, zone);
    }
    // Starts the feed and waits for the connection; `send` runs once it is up.
    bool startFeed(ThemeWindow& w, const std::function<void(QWebSocket*)>& send) {
        const int base = peer->count();
        peer->on_connect = [send](int, QWebSocket* ws) { send(ws); };
        w._ws_timings = timings();
        w._start_websocket();
        return QTest::qWaitFor([&] { return peer->texts(base).size() >= 3; }, 5000);
    }

private slots:
    void initTestCase() {
        peer = new FeedPeer;
        qputenv("APPDATA", tmp.path().toUtf8());
        qputenv("KIWOOM_SERVER_URL", peer->url().toUtf8());
        qputenv("KIWOOM_SERVER_TOKEN", kToken);
        init_paths();
    }
    void cleanupTestCase() { delete peer; }
    void init() {
        QFile::remove(cachePath());
        peer->on_connect = nullptr;
    }

    // With nothing cached and no quote yet, the handler sends nothing while
    // showing the tab still draws a bar of zeros (and no cards).
    void emptyMapSendsNothingButTheTabShowsZeros() {
        ThemeWindow w;
        w._ws_index_cb();
        w._ws_zone_cb();
        w._ws_theme_cb();
        w._ws_theme_rate_cb();
        QCOMPARE(w.themeScripts(), QStringList());
        w.bridge->onTabChanged(QStringLiteral("테마포착"));
        QCOMPARE(w.themeScripts(), QStringList({topbar(kZeroQuote, kZeroQuote, kZeroQuote)}));
    }

    // The cache is on the bar before the feed connects; a message with "usd"
    // alone keeps the cached kospi and kosdaq in memory and in the file; the
    // next run starts with all three.
    void cacheMergeAndRestart() {
        const QString kospi = R"({"price": 2585.4, "chg": -12.5, "rate": -0.47})";
        const QString kosdaq = R"({"price": 742.8, "chg": 3, "rate": 0.12})";
        const QString usd = R"({"price": 1381.5, "chg": 0.0, "rate": 0})";
        writeCache(QStringLiteral(R"({"kospi": %1, "kosdaq": %2})").arg(kospi, kosdaq).toUtf8());
        {
            ThemeWindow w;
            w.refresh_theme_tab();
            QCOMPARE(w.themeScripts(), QStringList({topbar(kospi, kosdaq, kZeroQuote)}));
            w.scripts.clear();
            QVERIFY(startFeed(w, [usd](QWebSocket* ws) {
                ws->sendTextMessage(QStringLiteral(R"({"type": "index_data", "data": {"usd": %1}})").arg(usd));
            }));
            QTRY_COMPARE(w.themeScripts(), QStringList({topbar(kospi, kosdaq, usd)}));
            QCOMPARE(QString::fromStdString(json_dump(*w._ws_index_buf.get())),
                     QStringLiteral(R"({"kospi": %1, "kosdaq": %2, "usd": %3})").arg(kospi, kosdaq, usd));
            QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(cache()),
                                      QStringLiteral(R"({"kospi": %1, "kosdaq": %2, "usd": %3})").arg(kospi, kosdaq, usd),
                                      3000);
            // An empty "data" redraws the bar from what the map holds.
            peer->ws(peer->count() - 1)->sendTextMessage(R"({"type": "index_data", "data": {}})");
            QTRY_COMPARE(w.themeScripts().size(), 2);
            QCOMPARE(w.themeScripts().last(), topbar(kospi, kosdaq, usd));
            w.close();
        }
        ThemeWindow again;  // the next run, before its feed connects
        again.refresh_theme_tab();
        QCOMPARE(again.themeScripts(), QStringList({topbar(kospi, kosdaq, usd)}));
    }

    void zoneCountsAndCards() {
        ThemeWindow w;
        QVERIFY(startFeed(w, [](QWebSocket* ws) {
            ws->sendTextMessage(R"({"type": "data", "stocks": [], "zone": {"major": 3, "trade": 4}})");
            ws->sendTextMessage(QString::fromUtf8(
                R"({"type": "theme_ranking", "theme_ranking": [{"themenm": "로봇 )" "\u2028" R"(<b>", "smry": "", "drate": 12.0, "stocks": [{"code": "A", "dp_nm": "가", "drate": 29.5, "price": 1000, "value": 12.0}]}]})"));
        }));
        const QString cards = QString::fromUtf8(
            R"(updateTheme(JSON.stringify([{"themenm": "로봇 \u2028<b>", "smry": "", "drate": 12.0, "stocks": [{"code": "A", "dp_nm": "가", "drate": 29.5, "price": 1000, "value": 12.0}]}])))");
        QTRY_COMPARE(w.themeScripts(), QStringList({R"(updateTopbarZone({"major": 3, "trade": 4}))", cards}));
        // The bar drawn next carries the counts; a "data" without counts keeps them.
        QWebSocket* ws = peer->ws(peer->count() - 1);
        ws->sendTextMessage(R"({"type": "data", "stocks": [], "zone": {}})");
        ws->sendTextMessage(R"({"type": "index_data", "data": {"kospi": {"price": 1}}})");
        QTRY_COMPARE(w.themeScripts().size(), 3);
        QCOMPARE(w.themeScripts().last(), topbar(R"({"price": 1})", kZeroQuote, kZeroQuote, R"({"major": 3, "trade": 4})"));
        // Empty or missing rankings leave the shown cards alone.
        ws->sendTextMessage(R"({"type": "theme_ranking", "theme_ranking": []})");
        ws->sendTextMessage(R"({"type": "theme_ranking"})");
        ws->sendTextMessage(R"({"type": "theme_ranking", "theme_ranking": {"themenm": "x"}})");
        ws->sendTextMessage(R"({"type": "index_data", "data": {}})");  // a marker after them
        QTRY_COMPARE(w.themeScripts().size(), 4);
        QVERIFY(w.themeScripts().last().startsWith("updateTopbar("));
        w.scripts.clear();
        w.refresh_theme_tab();  // the newest ranking is not a list: the bar alone
        QCOMPARE(w.themeScripts().size(), 1);
        QVERIFY(w.themeScripts().first().startsWith("updateTopbar("));
    }

    // Frames for the same code before the handler runs reach the page once,
    // with the newest values; members the frame lacks are 0.
    void rateBurstNewestWins() {
        ThemeWindow w;
        w._theme_rate_in_flight = true;  // the page is busy: everything waits
        QVERIFY(startFeed(w, [](QWebSocket* ws) {
            ws->sendTextMessage(R"({"type": "theme_rate_update", "code": "A", "rate": 1.5, "value": 10, "price": 100})");
            ws->sendTextMessage(R"({"type": "theme_rate_update", "code": "B"})");
            ws->sendTextMessage(R"({"type": "theme_rate_update", "code": "A", "rate": -1.234, "value": 0})");
            ws->sendTextMessage(R"({"type": "theme_rate_update", "code": "", "rate": 9})");
            ws->sendTextMessage(R"({"type": "theme_rate_update", "code": "A", "rate": 3, "value": 12.5, "price": 120})");
        }));
        QTRY_VERIFY(w._ws_theme_rate_pending.get() && w._ws_theme_rate_pending.get()->size() == 2 &&
                    json_dump(w._ws_theme_rate_pending.get()->updates()[0]["rate"]) == "3");
        QCOMPARE(w.themeScripts(), QStringList());
        w._theme_rate_in_flight = false;
        w._ws_theme_rate_cb();
        w._ws_theme_rate_cb();
        QTRY_COMPARE(w.themeScripts(),
                     QStringList({R"(updateThemeRateBatch([{"code": "A", "rate": 3, "value": 12.5, "price": 120}, )"
                                  R"({"code": "B", "rate": 0, "value": 0, "price": 0}]))"}));
        QVERIFY(w._ws_theme_rate_pending.get()->empty());
    }

    // While a batch is in the page the next waits and then goes whole; a page
    // that never answers holds the rates back only until the guard runs out.
    void oneBatchInThePage() {
        ThemeWindow w;
        w.holdAcks = true;
        w._theme_rate_guard_ms = 300;
        auto put = [&](const char* code, int rate) {
            Json u = Json::object();
            u["code"] = code;
            u["rate"] = rate;
            w._ws_theme_rate_pending.update([&](ThemeRatePending& p) { p.put(code, u); });
            w._ws_theme_rate_cb();
        };
        put("A", 1);
        QCOMPARE(w.themeScripts().size(), 1);
        put("B", 2);
        put("A", 3);
        QCOMPARE(w.themeScripts().size(), 1);  // waits for the page
        QCOMPARE(w.acks.size(), size_t(1));
        w.acks[0]();
        QCOMPARE(w.themeScripts(), QStringList({R"(updateThemeRateBatch([{"code": "A", "rate": 1}]))",
                                                R"(updateThemeRateBatch([{"code": "B", "rate": 2}, {"code": "A", "rate": 3}]))"}));
        w.acks[0]();  // a second answer for the same batch changes nothing
        put("C", 4);
        QCOMPARE(w.themeScripts().size(), 2);
        // No answer: the guard lets the waiting update go.
        QTRY_COMPARE_WITH_TIMEOUT(w.themeScripts().size(), 3, 2000);
        QCOMPARE(w.themeScripts().last(), QString(R"(updateThemeRateBatch([{"code": "C", "rate": 4}]))"));
        w.acks[1]();  // the late answer of the batch the guard gave up on
        put("D", 5);
        QCOMPARE(w.themeScripts().size(), 3);  // the batch of C is still in the page
    }

    // The real page draws what the feed sent: the bar, the cards and the
    // newest rates of a burst.
    void thePageDrawsTheFeed() {
        const int base = peer->count();
        ThemeWindow w;
        w.forward = true;
        w._ws_timings = timings();
        QSignalSpy loaded(w.web, &QWebEngineView::loadFinished);
        QVERIFY(loaded.wait(20000));  // the feed starts once the page is there
        QTRY_VERIFY_WITH_TIMEOUT(peer->texts(base).size() >= 3, 5000);
        QWebSocket* ws = peer->ws(base);
        ws->sendTextMessage(R"({"type": "index_data", "data": {"kospi": {"price": 2581.43, "chg": -12.5, "rate": -0.47}}})");
        ws->sendTextMessage(R"({"type": "theme_ranking", "theme_ranking": [{"themenm": "반도체", "stocks": [{"code": "005930", "dp_nm": "삼성전자", "drate": 1, "price": 70000, "value": 10}]}]})");
        for (int i = 0; i < 300; ++i)
            ws->sendTextMessage(QString(R"({"type": "theme_rate_update", "code": "005930", "rate": %1, "value": %2, "price": %3})")
                                    .arg(i / 100.0)
                                    .arg(100 + i)
                                    .arg(70000 + i));
        auto page = [&](const QString& code) { return windowtest::page_eval(w.web, code).toString(); };
        QTRY_COMPARE_WITH_TIMEOUT(page("document.querySelector('#thm-grid [data-code=\"005930\"]').textContent"),
                                  QString("+2.99%"), 10000);
        QCOMPARE(page("document.querySelector('#thm-grid [data-value-code=\"005930\"]').textContent"), QString::fromUtf8("399억"));
        QCOMPARE(page("document.querySelector('#thm-grid [data-price-code=\"005930\"]').textContent"), QString("70,299"));
        QCOMPARE(page("document.querySelectorAll('#thm-topbar .thm-tb-chg')[0].textContent"), QString("-12.50 (-0.47%)"));
        const int batches = w.themeScripts("updateThemeRateBatch").size();
        qInfo("300 rate frames reached the page in %d batches", batches);
        QVERIFY2(batches < 100, qPrintable(QString::number(batches)));
    }

    // News links: only absolute http and https addresses reach the system.
    void newsLinksOpenOnlyHttp() {
        UrlRecorder rec;
        const QStringList schemes = {"http", "https", "javascript", "file", "ftp"};
        for (const QString& s : schemes) QDesktopServices::setUrlHandler(s, &rec, "open");
        ThemeWindow w;
        for (const char* url : {"https://news.example.com/a?b=1", "http://news.example.com/", "javascript:alert(1)",
                                "file:///etc/passwd", "ftp://example.com/x", "https://", "/relative", ""})
            w.bridge->openUrl(QString::fromUtf8(url));
        for (const QString& s : schemes) QDesktopServices::unsetUrlHandler(s);
        QCOMPARE(rec.opened, QStringList({"https://news.example.com/a?b=1", "http://news.example.com/"}));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestThemeWindow, Application)
#include "test_theme_window.moc"
