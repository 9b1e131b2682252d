/*
 * Builds a frameless window around a web view and gives the page its start-up state. The
 * constructor reads settings, theme and index cache before setup_ui, which writes the page to a
 * temporary file and starts loading it. The first successful load starts the clock and the feed,
 * then sends scripts built from the user's files; a builder with nothing usable returns an empty
 * string, which is skipped. run_js queues scripts from other threads to the GUI thread. The
 * destructor cuts off late page answers and stops the feed and journal loads before it deletes the
 * view.
 */
#include "shell/dirozivuv.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSettings>
#include <QSizeGrip>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cmath>
#include <stdexcept>

#include "app/ceilings.h"
#include "app/config.h"
#include "app/debuglog.h"
#include "app/guard.h"
#include "app/numtext.h"
#include "app/text.h"
#include "app/user_file.h"
#include "page/page.h"
#include "shell/journal_file.h"
#include "shell/theme_manager.h"
#include "shell/web_bridge.h"
#include "store/pick_upkeep.h"

namespace pelamir {

// ---- pure rules -------------------------------------------------------------

QRect main_window_geometry(const QRect& a) {
    const int sw = a.width(), sh = a.height();
    // The bounds win over the screen share: on 1920x1040, 82% is 1574, capped to 1420, and 76% is
    // 790, kept, which puts the window at (250, 125). On a 1280 px wide area the floor of 1360
    // applies and x comes out 40 px left of the area.
    const int w = std::max(1360, std::min(1420, static_cast<int>(std::trunc(sw * 0.82))));
    const int h = std::max(720, std::min(820, static_cast<int>(std::trunc(sh * 0.76))));
    const int x = a.x() + static_cast<int>(floor_div(sw - w, 2));
    const int y = a.y() + static_cast<int>(floor_div(sh - h, 2));
    return QRect(x, y, w, h);
}

// Undoes the enlargement of a high-DPI screen: 120 dpi gives 0.8. At 96 or below the page keeps
// its own size.
double zoom_for_dpi(double dpi) { return dpi > 96.0 ? 96.0 / dpi : 1.0; }

// The template carries the button in its "on" state, so just the off case needs an edit. The match
// is literal: if the template's button markup changes, nothing is replaced and the button shows as
// on.
QString apply_alert_marker(QString html, bool alert_on) {
    if (!alert_on)
        html.replace(QStringLiteral("<button class=\"tb-pill on\" id=\"cbAlert\""),
                     QStringLiteral("<button class=\"tb-pill\" id=\"cbAlert\""));
    return html;
}

int tab_index(const QString& n) {
    static const std::map<QString, int> tabs = {
        {QStringLiteral("당일강세"), 0},         {QStringLiteral("실시간"), 1},
        {QStringLiteral("수익률 집계"), 2},      {QStringLiteral("내 매매 집계"), 2},
        {QStringLiteral("통계"), 3},             {QStringLiteral("일별 히스토리"), 4},
        {QStringLiteral("오늘의 관심종목"), 5}, {QStringLiteral("테마포착"), 6},
        {QStringLiteral("Z분석"), 7},
    };
    // Two names share index 2, so an index cannot be turned back into one name. An unknown name
    // looks the same as the first tab.
    auto it = tabs.find(n);
    return it == tabs.end() ? 0 : it->second;
}

QString write_page_file(const QString& html) {
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/pelamir_XXXXXX.html"));
    // The page is loaded by path after this object is gone, so the file must outlive it; the
    // window's destructor removes it.
    f.setAutoRemove(false);
    if (!f.open()) throw std::runtime_error("cannot create the page file: " + f.errorString().toStdString());
    QByteArray bytes = html.toUtf8();
    // Line ends are first reduced to LF, then expanded. Expanding directly would turn an existing
    // CR LF into CR CR LF; this way "a\r\nb\rc" becomes "a\r\nb\r\nc".
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    bytes.replace("\n", "\r\n");
    // The flush matters because write() may just fill a buffer; a full disk can show up only here.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw std::runtime_error("cannot write the page file: " + f.errorString().toStdString());
    QString path = f.fileName();
    f.close();
    return path;
}

QString journal_preload_script(const QString& dir) {
    try {
        Json journal;
        if (!read_journal(dir + QStringLiteral("/journal.json"), &journal)) return QString();
        // The page function is looked up when the 500 ms timer fires, not when the script is sent,
        // so the page has time to define it; if it is still undefined, nothing is called.
        return QStringLiteral("setTimeout(function(){if(typeof _jnlPreload==='function')_jnlPreload(") +
               QString::fromStdString(journal_literal(journal)) + QStringLiteral(");},500)");
    } catch (...) {
        return QString();
    }
}

QString my_checked_script(const QString& path) {
    try {
        bool exists = false;
        QByteArray bytes;
        std::string ignored;
        if (!read_user_text(path, &exists, &bytes, &ignored) || !exists) return QString();
        std::string text = trim(bytes.toStdString());
        if (text.empty()) return QString();
        Json v;
        // The script is built from the parsed value, not from the file's own text, so content that
        // is not JSON is dropped here instead of reaching the page as code.
        if (!json_parse(text, &v) || !within_file_ceiling(v, kMaxPickRows, path)) return QString();
        return QStringLiteral("loadMyChecked(") + QString::fromStdString(json_dump(v, page_json_options())) +
               QStringLiteral(")");
    } catch (...) {
        return QString();
    }
}

QString buy_calc_script(const QString& path) {
    try {
        bool exists = false;
        Json v;
        std::string ignored;
        if (!read_user_json(path, &exists, &v, &ignored) || !exists || !v.is_object()) return QString();
        auto text_of = [&](const char* key) {
            auto it = v.find(key);
            // A missing key becomes an empty string, so the page finds both fields whenever the
            // file holds an object.
            return it == v.end() ? std::string() : json_text_form(*it);
        };
        Json saved = Json::object();
        saved["invest"] = text_of("invest");
        saved["target"] = text_of("target");
        return QStringLiteral("window._bcSaved=") + QString::fromStdString(json_dump(saved, page_json_options())) +
               QStringLiteral(";");
    } catch (...) {
        return QString();
    }
}

namespace {
// The main window's page: its script errors are noted by the window.
class MainWebPage : public QWebEnginePage {
public:
    MainWebPage(DiroziVuv* win, QObject* parent) : QWebEnginePage(parent), _win(win) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override {
        // Warnings and plain log lines are not kept. An error is stored with its place, as in "x
        // is not defined (page.html:40)".
        if (level == ErrorMessageLevel)
            _win->_page_error(message + QStringLiteral(" (") + QUrl(source).fileName() + QLatin1Char(':') +
                              QString::number(line) + QLatin1Char(')'));
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }

private:
    DiroziVuv* _win;
};
}  // namespace

// ---- construction -------------------------------------------------------------

DiroziVuv::DiroziVuv() : QMainWindow(nullptr) {
    setWindowTitle(QStringLiteral("Pelamir"));
    QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(main_window_geometry(screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1040)));
    setMinimumSize(MAIN_WINDOW_MIN_WIDTH, MAIN_WINDOW_MIN_HEIGHT);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);

    QSettings store(QStringLiteral("Pelamir"), QStringLiteral("settings"));
    // Must be read before setup_ui, which writes this switch into the page file. With no stored
    // value the alert is on.
    alert_cb_state = store.value(QStringLiteral("alert_on"), true).toBool();

    ThemeManager::init();
    cleanup_wrong_data();
    _load_index_cache();

    // Single shot: it fires once per start, so each further fetch needs the timer started again.
    high_price_timer = new QTimer(this);
    high_price_timer->setSingleShot(true);
    connect(high_price_timer, &QTimer::timeout, this,
            [this] { guarded("DiroziVuv::fetch_next_high_price", [&] { fetch_next_high_price(); }); });
    _is_light_mode = !ThemeManager::is_dark();
    auto_refresh_timer = new QTimer(this);
    connect(auto_refresh_timer, &QTimer::timeout, this,
            [this] { guarded("DiroziVuv::auto_refresh_prices", [&] { auto_refresh_prices(); }); });
    // Created here but started by _on_web_loaded, so no tick comes before the page has loaded.
    clock_timer = new QTimer(this);
    connect(clock_timer, &QTimer::timeout, this, [this] { guarded("DiroziVuv::update_clock", [&] { update_clock(); }); });

    setup_ui();
}

DiroziVuv::~DiroziVuv() {
    // Drops the one strong reference, so a _page_ack answer arriving during the teardown finds its
    // weak pointer expired and does not call into the window.
    _page_life.reset();
    _stop_feed();
    _stop_journal_loads();
    // The view goes before the application object does.
    delete web;
    // _run_js_now and _page_ack test this pointer, so a script sent later in the teardown is
    // dropped instead of reaching a deleted view.
    web = nullptr;
    delete bridge;
    bridge = nullptr;
    // Each start writes a page file of its own; it is of no use after the run.
    if (!_html_file.isEmpty()) QFile::remove(_html_file);
}

void DiroziVuv::_load_index_cache() {
    try {
        QString path = data_dir() + QStringLiteral("/index_cache.json");
        // Set before the read so that a missing file still leaves a path. A file that cannot be
        // read or is not an object ends in the catch, which clears the path again.
        _index_cache_file = path;
        Json cache = Json::object();
        bool exists = false;
        std::string why;
        if (!read_user_json(path, &exists, &cache, &why)) throw std::runtime_error(why);
        // Everything downstream merges into an object; anything else is
        // treated like a broken file and left alone.
        if (!exists) cache = Json::object();
        else if (!cache.is_object()) throw std::runtime_error("index cache is not an object");
        _ws_index_buf.put(cache);
    } catch (...) {
        _ws_index_buf.put(Json::object());
        _index_cache_file.reset();
    }
}

void DiroziVuv::setup_ui() {
    setWindowIcon(QIcon(resource_path(QStringLiteral("icon.ico"))));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    web = new QWebEngineView();
    // The page belongs to the view and is deleted with it, while the window it reports errors to
    // still exists. It has to be set first, since the channel and background below go to
    // web->page().
    web->setPage(new MainWebPage(this, web));
    web->setContextMenuPolicy(Qt::NoContextMenu);
    channel = new QWebChannel(web);
    bridge = new WebBridge(this);
    // Registered before the load starts, so the page's scripts can find the object under this
    // name.
    channel->registerObject(QStringLiteral("bridge"), bridge);
    web->page()->setWebChannel(channel);
    web->page()->setBackgroundColor(QColor(ThemeManager::current().bg_main));
    QScreen* screen = QGuiApplication::primaryScreen();
    web->setZoomFactor(zoom_for_dpi(screen ? screen->logicalDotsPerInch() : 96.0));

    _html_file = write_page_file(apply_alert_marker(get_html_template(), alert_cb_state));
    // Loading goes on in the background and loadFinished arrives through the event loop, so
    // connecting after this call does not miss it.
    web->load(QUrl::fromLocalFile(_html_file));
    connect(web, &QWebEngineView::loadFinished, this,
            [this](bool ok) { guarded("DiroziVuv::_on_web_loaded", [&] { _on_web_loaded(ok); }); });
    layout->addWidget(web);
    web->installEventFilter(this);
    // The engine delivers input to an inner widget, the focus proxy, so a filter on the view alone
    // would miss those events. The proxy may be null.
    if (QWidget* proxy = web->focusProxy()) proxy->installEventFilter(this);

    sizegrip = new QSizeGrip(this);
    sizegrip->setFixedSize(20, 20);
    sizegrip->setStyleSheet(QStringLiteral("background:transparent;"));
}

// ---- page host --------------------------------------------------------------


void DiroziVuv::_page_error(const QString& text) {
    _page_errors << text;
    // One entry is added per call, so removing one is enough to hold the list at 200.
    if (_page_errors.size() > 200) _page_errors.removeFirst();
}

void DiroziVuv::run_js(const QString& code) {
    // A call on the GUI thread runs at once and can overtake scripts other threads have queued;
    // order holds per calling thread. The queued lambda copies the code because the caller has
    // moved on by then.
    if (QThread::currentThread() == thread()) {
        _run_js_now(code);
        return;
    }
    // Queued events from one thread are delivered in the order posted.
    QMetaObject::invokeMethod(
        this, [this, code] { guarded("DiroziVuv::run_js", [&] { _run_js_now(code); }); }, Qt::QueuedConnection);
}

void DiroziVuv::_run_js_now(const QString& code) {
    if (web) web->page()->runJavaScript(code);
}

void DiroziVuv::_page_ack(std::function<void()> done) {
    // With no view there is nothing to wait for, so `done` runs before this call returns.
    if (!web) {
        done();
        return;
    }
    // Scripts run in the order sent; the answer to this one comes after them.
    // The page may answer while the window is being taken down: then nothing.
    std::weak_ptr<const int> life = _page_life;
    web->page()->runJavaScript(QStringLiteral("0"), [life, done](const QVariant&) {
        if (life.lock()) guarded("DiroziVuv::_page_ack", [&] { done(); });
    });
}

void DiroziVuv::_on_web_loaded(bool ok) {
    if (!ok) return;
    // A reload would otherwise start the feed and send the start-up scripts again. A failed load
    // does not set the flag, so a later success still counts as the first.
    if (_web_loaded_once) return;
    _web_loaded_once = true;
    clock_timer->start(1000);
    run_js(QStringLiteral("setTheme(") + (ThemeManager::is_dark() ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(",true)"));
    _start_websocket();
    // Stays empty when data_dir throws; the journal and calculator steps are then skipped and the
    // rest of the start-up goes on.
    QString dir;
    try {
        dir = data_dir();
    } catch (...) {
    }
    if (!dir.isEmpty()) {
        QString s = journal_preload_script(dir);
        if (!s.isEmpty()) run_js(s);
    }
    run_js(QStringLiteral("updateVersion(") +
           QString::fromStdString(json_quote(std::string("v") + CURRENT_VERSION, false, true)) + QStringLiteral(")"));
    if (QString s = my_checked_script(paths().MY_TRADE_FILE); !s.isEmpty()) run_js(s);
    if (!dir.isEmpty()) {
        if (QString s = buy_calc_script(dir + QStringLiteral("/buy_calc.json")); !s.isEmpty()) run_js(s);
    }
    // Both delays count from here: the sync is due at 300 ms and the notice at 1500 ms, whether or
    // not the sync has finished.
    _later(300, "DiroziVuv::_sync_and_load", &DiroziVuv::_sync_and_load);
    QTimer::singleShot(1500, this,
                       [this] { guarded("DiroziVuv::_show_notice_if_any", [&] { _show_notice_if_any(); }); });
}

}  // namespace pelamir
