// Tab routing, themes, the window frame, the clock and the daily schedule.
#include <QChildEvent>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include "app/config.h"
#include "app/debuglog.h"
#include "app/guard.h"
#include "shell/dirozivuv.h"
#include "shell/theme_manager.h"

namespace pelamir {

// Switching draws only tabs 0 and 6 from here; refresh_current_tab covers more of them and goes by
// _web_tab instead of an argument.
void DiroziVuv::on_tab_changed(int index) {
    if (index == 0) refresh_ds_tab();
    else if (index == 6) _theme_tab_rule();
}

void DiroziVuv::refresh_current_tab() {
    switch (_web_tab) {
        case 0: refresh_ds_tab(); break;
        case 2: refresh_profit_table(); break;
        case 3: refresh_stats_table(); break;
        case 4: refresh_history_tab(); break;
        case 5: refresh_today_tab(); break;
        case 6: _theme_tab_rule(); break;
        default: break;
    }
}

void DiroziVuv::_theme_tab_rule() {
    // Both ways of refreshing tab 6 come through here. Any value of the slot other than "on" shows
    // the lock and returns before the tab is refreshed or the index requested.
    if (THEME_ACCESS().slot[0] != QLatin1String("on")) {
        run_js(QStringLiteral("showThemeLock();"));
        return;
    }
    refresh_theme_tab();
    _request_index();
}

void DiroziVuv::apply_all_theme_styles() {
    run_js(QStringLiteral("setTheme(") + (ThemeManager::is_dark() ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(",true)"));
    // Qt WebEngine paints this colour behind the document, so it has to follow the look along with
    // the page's own styles.
    if (web) web->page()->setBackgroundColor(QColor(ThemeManager::current().bg_main));
}

void DiroziVuv::toggle_theme() {
    // The look has changed even when saving failed, so everything below runs either way.
    if (!ThemeManager::toggle()) _status("테마 저장 실패");
    _is_light_mode = !ThemeManager::is_dark();
    apply_all_theme_styles();
    const JsonWriteOptions kept = page_json_options();
    // get_or gives a copy, so the mailbox's lock is not held while the cards are dumped. An empty
    // buffer sends nothing. The JSON stands in the script as a literal, and JSON.stringify turns
    // it into the string that updateTheme is given.
    Json cards = _ws_theme_buf.get_or(Json::array());
    if (cards.is_array() && !cards.empty())
        run_js(QStringLiteral("updateTheme(JSON.stringify(") + QString::fromStdString(json_dump(cards, kept)) +
               QStringLiteral("))"));
    Json idx = _ws_index_buf.get_or(Json::object());
    if (idx.is_object() && !idx.empty())
        run_js(QStringLiteral("updateTopbar(JSON.stringify(") +
               QString::fromStdString(json_dump(_build_topbar_from_index(idx), kept)) + QStringLiteral("))"));
}

void DiroziVuv::_status(const std::string& text) {
    // Quoting makes the text a script string literal, so a quote mark or line break inside it
    // cannot end the argument.
    run_js(QStringLiteral("updateStatus(") + QString::fromStdString(json_quote(text)) + QStringLiteral(")"));
}

void DiroziVuv::_later(int ms, const char* place, void (DiroziVuv::*fn)()) {
    // With `this` as context the call is dropped when the window is destroyed first. `place` is
    // held as a bare pointer until the timer fires, so the string has to live that long, as a
    // literal does.
    QTimer::singleShot(ms, this, [this, place, fn] { guarded(place, [&] { (this->*fn)(); }); });
}

// ---- window frame -------------------------------------------------------------

void DiroziVuv::resizeEvent(QResizeEvent* event) {
    if (sizegrip) sizegrip->move(width() - 22, height() - 22);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width(), height()), 16, 16);
    // The mask clips the window to this exact size; without a new one on each resize, a grown
    // window would stay cut at its old edge.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    QMainWindow::resizeEvent(event);
}

bool DiroziVuv::eventFilter(QObject* obj, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            // The view makes the widget that takes the page's mouse input only
            // once the page renders; watch it as soon as it exists.
            if (obj == web) {
                auto* child = static_cast<QChildEvent*>(event)->child();
                if (child && child->isWidgetType()) child->installEventFilter(this);
            }
            break;
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                if (me->pos().y() < 60) {
                    // The offset from the window's corner to the cursor stays fixed for the whole
                    // drag. With the window at (400, 300) and a press at (500, 320) it is (100,
                    // 20); a move to (530, 340) puts the window at (430, 320). Returning false
                    // lets the page have the press too, so controls in the top 60 pixels still
                    // work.
                    _drag_pos = me->globalPos() - pos();
                    return false;
                }
                return QMainWindow::eventFilter(obj, event);
            }
            break;
        }
        case QEvent::MouseMove:
            if (_drag_pos) {
                auto* me = static_cast<QMouseEvent*>(event);
                // The button is checked again because its release may not have come through this
                // filter. A move that drags the window is consumed, so the page does not see it.
                if (me->buttons() & Qt::LeftButton) {
                    move(me->globalPos() - *_drag_pos);
                    return true;
                }
                return QMainWindow::eventFilter(obj, event);
            }
            break;
        case QEvent::MouseButtonRelease:
            _drag_pos.reset();
            return QMainWindow::eventFilter(obj, event);
        case QEvent::Expose:
            if (obj == windowHandle()) _queue_visibility();
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(obj, event);
}

void DiroziVuv::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) oldPos = e->globalPos();
}

void DiroziVuv::mouseMoveEvent(QMouseEvent* e) {
    if (!oldPos) return;
    // Unlike the filter's fixed offset, this adds the step since the last event, so oldPos has to
    // advance each time: from 500 to 510 moves the window by 10, and a stale 500 would add those
    // 10 again.
    move(pos() + e->globalPos() - *oldPos);
    oldPos = e->globalPos();
}

void DiroziVuv::mouseReleaseEvent(QMouseEvent*) { oldPos.reset(); }

void DiroziVuv::closeEvent(QCloseEvent* event) {
    debug_log("앱 정상 종료 (closeEvent)", "INFO");
    try {
        // An exception from ending the feed is swallowed, so the close is still accepted.
        _close_feed();
    } catch (...) {
    }
    event->accept();
}

// ---- drawing only while seen --------------------------------------------------

void DiroziVuv::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) _queue_visibility();
    QMainWindow::changeEvent(event);
}

void DiroziVuv::showEvent(QShowEvent* event) {
    // The native window exists from the first show on; a change of flags may
    // make a new one.
    if (QWindow* w = windowHandle()) w->installEventFilter(this);
    _queue_visibility();
    QMainWindow::showEvent(event);
}

void DiroziVuv::hideEvent(QHideEvent* event) {
    _queue_visibility();
    QMainWindow::hideEvent(event);
}

// Runs after the event at hand is done: the view shows and hides the page
// itself along with the window's state (and shows it again on an expose
// while the window is minimised), and this has the last word.
void DiroziVuv::_queue_visibility() {
    if (_visibility_queued) return;
    _visibility_queued = true;
    QTimer::singleShot(0, this, [this] {
        // Requests made before the timer fires share one run. The flag is cleared first, so a
        // change caused by the run itself can queue another.
        _visibility_queued = false;
        guarded("DiroziVuv::_follow_visibility", [&] { _follow_visibility(); });
    });
}

void DiroziVuv::_follow_visibility() {
    if (!web) return;
    const QWindow* w = windowHandle();
    // The native window may be missing before the first show, hence the null check; shown but not
    // exposed counts as unseen.
    const bool seen = isVisible() && !isMinimized() && w && w->isExposed();
    if (web->page()->isVisible() != seen) web->page()->setVisible(seen);
}

void DiroziVuv::toggle_topmost(int state) {
    Qt::WindowFlags f = windowFlags();
    if (state != 0) f |= Qt::WindowStaysOnTopHint;
    else f &= ~Qt::WindowStaysOnTopHint;
    setWindowFlags(f);
    // setWindowFlags hides the window, so it has to be shown again; showEvent then puts the event
    // filter on the native window, which may be new.
    show();
    raise();
    raise();
    activateWindow();
}

// ---- clock and daily schedule -----------------------------------------------------

void DiroziVuv::update_clock() { update_clock_at(QDateTime::currentDateTime()); }

void DiroziVuv::update_clock_at(const QDateTime& now) {
    const QString text = now.toString(QStringLiteral("yyyy-MM-dd  HH:mm:ss"));
    run_js(QStringLiteral("updateClock(") + QString::fromStdString(json_quote(text.toStdString(), false, true)) +
           QStringLiteral(")"));
    const int h = now.time().hour(), m = now.time().minute();
    // The flag stops later ticks of 15:32 from saving again. While the list is empty it stays
    // unset, so a tick later in that minute can still save. It is set after the call, so an
    // exception leaves it unset too.
    if (h == 15 && m == 32 && !saved_today && !current_top_stocks.empty()) {
        auto_save_stocks();
        saved_today = true;
    }
    if (h == 15 && m == 30 && !fetched_high_today) {
        auto_fetch_high_prices();
        fetched_high_today = true;
    }
    // No flag here: each tick within the first minute of hours 10 to 15 makes the call, so with
    // ticks at 10:00:05 and 10:00:06 it runs twice with h = 10.
    if (m == 0 && h >= 10 && h <= 15) _capture_timeline(h);
    // Clearing both flags in the minute after midnight lets a window left open overnight do the
    // daily work again.
    if (h == 0 && m == 0) {
        saved_today = false;
        fetched_high_today = false;
    }
}

void DiroziVuv::toggle_timer() {
    _ws_display = !_ws_display;
    if (_ws_display) {
        set_btn_style_running();
        // Data is requested only when display is turned on; turning it off just changes the flag
        // and the button.
        request_data();
    } else {
        set_btn_style_stopped();
    }
}

void DiroziVuv::set_btn_style_running() { run_js(QStringLiteral("updatePlayBtn(true)")); }
void DiroziVuv::set_btn_style_stopped() { run_js(QStringLiteral("updatePlayBtn(false)")); }

int DiroziVuv::get_interval_ms() const {
    static const int ms[] = {3000, 5000, 10000, 30000};
    int i = interval_combo.currentIndex();
    // Index 3 gives 30000 ms; an index outside the table, such as -1 for no selection, gives 5000.
    return (i >= 0 && i < 4) ? ms[i] : 5000;
}

void DiroziVuv::on_interval_changed(int) {
    // While auto refresh is off, the new interval is not applied here. The argument is ignored,
    // since get_interval_ms reads the selection itself.
    if (!auto_refresh_active) return;
    auto_refresh_timer->stop();
    auto_refresh_timer->start(get_interval_ms());
}

}  // namespace pelamir
