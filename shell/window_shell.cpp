// Tab routing, themes, the window frame and the clock.
#include <QCloseEvent>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/config.h"
#include "app/debuglog.h"
#include "shell/dirozivuv.h"
#include "shell/theme_manager.h"

namespace pelamir {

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
    if (web) web->page()->setBackgroundColor(QColor(ThemeManager::current().bg_main));
}

void DiroziVuv::toggle_theme() {
    ThemeManager::toggle();
    _is_light_mode = !ThemeManager::is_dark();
    apply_all_theme_styles();
    JsonWriteOptions kept;
    kept.ascii = false;
    kept.script_safe = true;
    Json cards = _ws_theme_buf.get_or(Json::array());
    if (cards.is_array() && !cards.empty())
        run_js(QStringLiteral("updateTheme(JSON.stringify(") + QString::fromStdString(json_dump(cards, kept)) +
               QStringLiteral("))"));
    Json idx = _ws_index_buf.get_or(Json::object());
    if (idx.is_object() && !idx.empty())
        run_js(QStringLiteral("updateTopbar(JSON.stringify(") +
               QString::fromStdString(json_dump(_build_topbar_from_index(idx), kept)) + QStringLiteral("))"));
}

// ---- window frame -------------------------------------------------------------

void DiroziVuv::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (sizegrip) sizegrip->move(width() - sizegrip->width(), height() - sizegrip->height());
}

bool DiroziVuv::eventFilter(QObject* watched, QEvent* event) { return QMainWindow::eventFilter(watched, event); }
void DiroziVuv::mousePressEvent(QMouseEvent* event) { QMainWindow::mousePressEvent(event); }
void DiroziVuv::mouseMoveEvent(QMouseEvent* event) { QMainWindow::mouseMoveEvent(event); }
void DiroziVuv::mouseReleaseEvent(QMouseEvent* event) { QMainWindow::mouseReleaseEvent(event); }

void DiroziVuv::closeEvent(QCloseEvent* event) {
    debug_log("앱 정상 종료 (closeEvent)", "INFO");
    event->accept();
}

void DiroziVuv::toggle_topmost(int) {}  // pinning on top comes with the window frame

// ---- clock --------------------------------------------------------------------

void DiroziVuv::update_clock() {}  // the daily schedule comes with the clock
void DiroziVuv::toggle_timer() {}  // the live-display switch comes with the clock

// ---- own-trade files, journal, calculator ------------------------------------
// The user's files come with the my-trades tab; until then nothing is stored.

void DiroziVuv::save_overrides_text(const QString&) {}
QString DiroziVuv::load_overrides_text() { return QStringLiteral("{}"); }
void DiroziVuv::reset_override(const QString&) {}
void DiroziVuv::save_buy_calc_text(const QString&) {}
QString DiroziVuv::load_buy_calc_text() { return QStringLiteral("{}"); }
void DiroziVuv::save_my_checked_text(const QString&) {}
void DiroziVuv::load_journal_async() {}
void DiroziVuv::save_journal(const QString&, const QString&) {}

}  // namespace pelamir
