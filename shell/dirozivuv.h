// The main window and the one object that holds the program's run-time state.
// Members are grouped by the part of the program that keeps them current; the
// bodies of each group's operations live in that group's folder.
#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "app/json.h"
#include "feed/strong/ds_pending.h"
#include "feed/wire/feed_client.h"
#include "feed/live/feed_stock.h"
#include "feed/picks/high_price.h"
#include "feed/live/live_json.h"
#include "feed/live/live_list.h"
#include "feed/live/live_stock.h"
#include "feed/picks/price_refresh.h"
#include "feed/themes/theme_rate_pending.h"
#include "feed/wire/liveness.h"
#include "shell/mailbox.h"
#include "sync/sync_workers.h"

class QImage;
class QSizeGrip;
class QVariant;
class QTimer;
class QThread;
class QWebChannel;
class QWebEngineView;

namespace pelamir {

class WebBridge;
class BriefingDlg;
struct FeedRun;

// Stand-in for the refresh-interval selector.
class _DummyCombo {
public:
    int currentIndex() const { return _idx; }
    void setCurrentIndex(int i) { _idx = i; }

private:
    int _idx = 1;
};

class DiroziVuv : public QMainWindow {
    Q_OBJECT
public:
    DiroziVuv();
    ~DiroziVuv() override;

    // ---- main window and page -------------------------------------------
    std::optional<QPoint> oldPos;
    std::optional<QPoint> _drag_pos;
    int _web_tab = 1;
    bool alert_cb_state = true;
    // The settings popup's mute switch, kept for the run (never saved): the
    // alert sound stays silent while it is on.
    bool mute_cb_state = false;
    bool _is_light_mode = false;
    bool saved_today = false;
    bool fetched_high_today = false;
    _DummyCombo interval_combo;
    QTimer* clock_timer = nullptr;

    QWebEngineView* web = nullptr;
    QWebChannel* channel = nullptr;
    WebBridge* bridge = nullptr;
    QSizeGrip* sizegrip = nullptr;
    QString _html_file;
    bool _web_loaded_once = false;
    // The page's uncaught errors and failed calls of this run (the newest
    // ones, bounded), for a look after the fact; each also goes to the
    // engine's own console output.
    QStringList _page_errors;
    void _page_error(const QString& text);
    // The page draws only while the window can be seen: minimised, hidden or
    // not on the screen (a window manager unmaps a window it hides), the
    // engine is told the page is hidden and makes no frames; scripts still
    // run, so the page holds the newest state when it shows again.
    void _follow_visibility();
    bool _visibility_queued = false;
    // Gone first thing when the window goes: page answers that come later
    // find nothing to call.
    std::shared_ptr<const int> _page_life = std::make_shared<const int>(0);

    // ---- market feed ------------------------------------------------------
    std::atomic<bool> _ws_connected{false};
    // The feed thread's connection as the other threads reach it (sends,
    // close); made by _start_websocket.
    std::shared_ptr<FeedLink> _ws;
    QThread* _ws_thread = nullptr;
    // Ended first thing when the window goes: the feed thread writes the
    // mailboxes and queues handlers only through it.
    std::shared_ptr<Liveness> _ws_life = std::make_shared<Liveness>();
    FeedTimings _ws_timings;  // tests shorten them before the feed starts
    std::optional<QString> _index_cache_file;
    Mailbox<Json> _ws_index_buf;  // merged by the feed thread
    // Set by the feed thread after a merge; the cache file is rewritten from
    // the GUI thread at most once a second (and when the window goes).
    std::atomic<bool> _index_cache_dirty{false};
    QTimer* _index_cache_timer = nullptr;
    bool _index_cache_failing = false;  // the last write failed (and was reported)
    // The broker's desktop control; this platform has none (tests put a
    // recording one in its place).
    std::unique_ptr<BrokerControl> kiwoom = std::make_unique<AbsentBrokerControl>();
    LiveStockList current_top_stocks;
    CodeSet prev_major_codes;
    LiveStockList prev_major_list;
    Mailbox<Timeline> timeline_data;  // read by a sync worker
    std::vector<HighPriceJob> high_price_queue;
    bool auto_refresh_active = false;
    std::vector<RefreshJob> refresh_queue;
    // The price request that waits for its reply, and the queue it was sent
    // for (the queue's generation grows with every rebuild).
    struct SentRefresh {
        RefreshJob job;
        int generation = 0;
        qint64 sent_ms = 0;  // QDateTime::currentMSecsSinceEpoch() when sent
    };
    std::optional<SentRefresh> _refresh_sent;
    int _refresh_generation = 0;
    bool _refresh_waiting = false;  // a rebuilt queue waits for the old reply first
    bool _refresh_save_failed = false;  // a pick of this run could not be written
    QTimer* high_price_timer = nullptr;
    QTimer* auto_refresh_timer = nullptr;
    bool _ws_display = true;
    // One live-list update in the page at a time: while one is being drawn,
    // only the newest list after it waits (rows script, status script).
    LiveUpdate _live_update;  // the last list's results; its room serves the next list
    bool _rt_in_flight = false;
    unsigned _rt_seq = 0;  // the update in the page
    std::optional<std::pair<QString, QString>> _rt_next;
    QTimer* _rt_guard = nullptr;  // a page that never answers does not stop the list
    int _rt_guard_ms = 3000;
    Mailbox<Json> _ws_theme_buf, _ws_zone_buf;
    Mailbox<ThemeRatePending> _ws_theme_rate_pending;
    // One theme-rate batch in the page at a time; later updates wait pending.
    bool _theme_rate_in_flight = false;
    unsigned _theme_rate_seq = 0;  // the batch in the page
    QTimer* _theme_rate_guard = nullptr;  // a page that never answers does not stop the rates
    int _theme_rate_guard_ms = 3000;
    Mailbox<FeedStocksPtr> _ws_data_buf;  // the newest live list
    // The strong-stock sessions not analysed yet (every one arrived, none lost
    // to a later one); taken whole by their handler.
    Mailbox<DsPending> _ws_ds_buf;
    Mailbox<Json> _ws_price_buf, _ws_support_line_buf, _ws_min_chart_buf, _ws_today_buf, _ws_all_close_buf,
        _ws_ds_saved_buf;
    // The code of the latest edge-chart request (written on the GUI thread,
    // read by the request's worker): a late reply for another stock is
    // neither stored nor drawn.
    Mailbox<std::string> _edge_code;

    // ---- result views -----------------------------------------------------
    QStringList history_dates;
    int history_date_idx = 0;
    QString ds_current_session_view = QStringLiteral("NXT 탑픽");
    int ds_date_idx = 0;

    // ---- server sync and notices -------------------------------------------
    std::atomic<bool> _notice_shown{false};  // written once by the notice worker
    bool _briefing_popup_open = false;
    Mailbox<Json> _briefing_ua_buf, _z_stats_buf, _briefing_major, _briefing_trade, _briefing_stats,
        _briefing_monthly, _briefing_msgs;
    // Timelines as JSON text for page script: today's from the server, the
    // popup's overlay, and a history day's with the date it was asked for.
    Mailbox<std::string> _tl_start_buf, _tl_buf;
    Mailbox<std::pair<std::string, QString>> _hi_tl_buf;
    QTimer* _maint_timer = nullptr;
    QTimer* _briefing_timer = nullptr;
    // The sync's worker threads: ended and waited for when the window goes,
    // before the members above that they reach.
    SyncWorkers _sync_workers;

    // ---- page host --------------------------------------------------------
    // Runs script text in the page without waiting; safe from any thread,
    // calls from one thread reach the page in the order made.
    void run_js(const QString& code);
    void _on_web_loaded(bool ok);

    // ---- bridge targets, tabs, themes -------------------------------------
    void on_tab_changed(int index);
    void refresh_current_tab();
    void _theme_tab_rule();
    void toggle_theme();
    void apply_all_theme_styles();
    void toggle_topmost(int state);

    // ---- clock and daily schedule ---------------------------------------------
    void update_clock();
    // One tick at the given local time (the clock's reading, injectable).
    void update_clock_at(const QDateTime& now);
    void toggle_timer();
    void set_btn_style_running();
    void set_btn_style_stopped();
    int get_interval_ms() const;
    void on_interval_changed(int idx);

    // ---- own-trade files, journal, calculator ------------------------------
    // True once the file holds `data` (or no longer holds `key`).
    bool save_overrides_text(const QString& data);
    QString load_overrides_text();
    bool reset_override(const QString& key);
    // True once the file holds `data`.
    bool save_buy_calc_text(const QString& data);
    QString load_buy_calc_text();
    // True once the file holds `data`.
    bool save_my_checked_text(const QString& data);
    // Reads the journal on a thread of its own and hands it to the page.
    void load_journal_async();
    // True once the file holds the memo.
    bool save_journal(const QString& date, const QString& memo);
    // The journal's load threads and their hold on the window: ended, and
    // the threads waited for, when the window goes.
    std::shared_ptr<Liveness> _jnl_life = std::make_shared<Liveness>();
    QList<QThread*> _jnl_threads;
    void _stop_journal_loads();

    // ---- market feed operations --------------------------------------------
    // (virtual where tests observe the start-up and tab-routing contracts)
    virtual void _start_websocket();
    virtual void auto_save_stocks();
    virtual void auto_fetch_high_prices();
    virtual void _capture_timeline(int hour);
    void _process_ws_data(const FeedStocksPtr& stocks);
    void _draw_live(QString rows_script, QString status_script);
    void _live_drawn(unsigned seq);
    // Entry and exit alerts of the main zone: mode "first", "enter" or "leave".
    virtual void show_alert(const QStringList& names, const QString& mode);
    virtual void request_data();
    void _schedule_pick_views();
    void _close_feed();
    // Returns at once; the message goes out on the open connection, or is
    // dropped without a trace while there is none.
    virtual void _ws_send(const Json& msg_dict);
    // Body of the feed thread; returns once the feed is stopped.
    static void _ws_run(std::shared_ptr<FeedRun> run);
    // Ends the window's hold on the feed: nothing is written or queued any
    // more, the connection closes, and the thread is joined (bounded).
    void _stop_feed();
    virtual void _request_index();
    // The feed thread's word that the index map changed (any thread).
    void _index_changed();
    void _write_index_cache();
    void manual_save_stocks();
    void manual_fetch_high_prices();
    void toggle_auto_refresh();
    void auto_refresh_prices();
    void fetch_next_refresh();
    void _stop_auto_refresh();
    void _refresh_done_status();
    // The footer status text (any text: it is JSON-encoded into the script).
    void _status(const std::string& text);
    // A member run later on the GUI thread under the error guard.
    void _later(int ms, const char* place, void (DiroziVuv::*fn)());
    void start_high_price_fetch(bool force = false);
    void fetch_next_high_price();
    void request_support_line(const QString& code);
    virtual void refresh_theme_tab();
    Json _build_topbar_from_index(const Json& idx) const;
    void _theme_rates_drawn(unsigned seq);
    // Replaces today's rows of the session in the strong-stock store with the
    // analysis of `stocks`. Throws when the list or the store cannot be read
    // (the store is then untouched).
    void process_ds_data_from_ws(const std::string& session_name, const FeedStocks& stocks);

    // ---- result views operations --------------------------------------------
    virtual void refresh_ds_tab();
    virtual void refresh_profit_table();
    virtual void refresh_stats_table();
    virtual void refresh_history_tab();
    virtual void refresh_today_tab();
    void ds_select_session(const QString& session_name);
    void history_select_date(const QString& date_str);
    void history_prev_date();
    void history_next_date();

    // ---- server sync and notices operations ----------------------------------
    virtual void _sync_and_load();
    void _load_initial_data();
    virtual void _show_notice_if_any();
    void manual_sync();
    void load_z_stats();
    // Today's strong-stock sessions from the data server, replayed through the
    // analysis (GUI thread; waits up to `timeout` s per wait). Never throws.
    void fetch_ds_data_from_ubuntu(int timeout = 8);
    void _start_polls();
    void _check_maintenance();
    // The briefing's time stamp for the "Z뉴스" badge: returns at once, a
    // worker reads the briefing document (at start-up with `init`, which
    // counts the briefing as seen).
    virtual void _check_briefing_update(bool init = false);
    // Builds the briefing dialog over the window from a generated page.
    virtual std::unique_ptr<BriefingDlg> _make_briefing_dialog(const QString& html);
    void _show_briefing_popup();
    // The timelines: each returns at once, a worker reads the data server.
    virtual void _check_timeline_on_start();
    void open_timeline();
    // Returns at once; the day's timeline from the data server redraws the
    // history tab's heat map later.
    virtual void _fetch_timeline_for_history(const QString& cur_date = QString());

    // ---- popups ------------------------------------------------------------
    void capture_theme_cards();
    // The alert bar's blink and lifetime (tests shorten them).
    int _alert_blink_ms = 500;
    int _alert_close_ms = 3000;
    // The platform's exclamation sound; a failure is the caller's to ignore.
    virtual void _play_alert_sound();
    // The page's measure of the card grid (its JSON text, or an empty value).
    void _on_theme_grid_rect(const QVariant& rect_json);
    // The web view as it shows now (a null image when it cannot be grabbed).
    virtual QImage _grab_web_image();
    virtual QDateTime _capture_now() const;

public slots:
    // Continuations queued by name from the feed thread and the workers.
    void _ws_connected_cb();
    void _ws_ds_saved_cb();
    void _ws_today_cb();
    void _ws_all_close_cb();
    void _ws_disconnected_cb();
    void _ws_theme_cb();
    void _ws_theme_rate_cb();
    void _ws_zone_cb();
    void _ws_index_cb();
    void _ws_data_cb();
    void _ws_min_chart_cb();
    void _ws_support_line_cb();
    void _ws_ds_data_cb();
    void _ws_price_cb();
    void _do_show_notice(const QString& title, const QString& content, const QString& patch_url);
    void _timeline_start_cb();
    void _briefing_update_cb();
    void _z_stats_cb();
    void _z_stats_failed_cb();
    void _open_briefing_dialog();
    void _open_timeline_cb();
    void _hi_timeline_cb();
    void request_min_chart(const QString& code);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // The one place scripts reach the page (GUI thread).
    virtual void _run_js_now(const QString& code);
    // Calls `done` on the GUI thread once the page has run every script sent
    // before this call.
    virtual void _page_ack(std::function<void()> done);

private:
    void setup_ui();
    void _load_index_cache();
    void _queue_visibility();
};

// ---- pure rules of the main window (tested directly) -----------------------

// Window size and place on an available screen area.
QRect main_window_geometry(const QRect& available);
// The smallest the window may be made: the nine tabs and the title bar's
// controls stay in reach, and the settings popup (about 490 px high) fits.
inline constexpr int MAIN_WINDOW_MIN_WIDTH = 1000;
inline constexpr int MAIN_WINDOW_MIN_HEIGHT = 560;
// Page zoom for the screen's logical DPI.
double zoom_for_dpi(double dpi);
// The page text with the alert marker set to the saved alert switch.
QString apply_alert_marker(QString html, bool alert_on);
// Tab name reported by the page -> tab index (unknown names give 0).
int tab_index(const QString& tab_name);
// Writes `html` to a new uniquely named ".html" file in the temporary folder,
// UTF-8 without BOM, every line end as CR LF; returns its path. Throws when
// the file cannot be made or written.
QString write_page_file(const QString& html);
// The scripts sent once after the first successful load, from the user's
// files in `dir` (journal, checks, calculator), in order; empty entries are
// steps that send nothing.
QString journal_preload_script(const QString& dir);
QString my_checked_script(const QString& path);
QString buy_calc_script(const QString& path);

}  // namespace pelamir
