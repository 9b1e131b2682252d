/*
 * Turns calls from the page into calls on the window. Each slot wraps its work in SLOT_BODY, which
 * runs it through `guarded` under the slot's own name. Slots that answer the page set a default
 * first, false or an empty JSON object, and the body replaces it once the window's method has
 * returned. A few do more than forward: they record the tab, check a link, pick a direction or
 * translate a switch's number.
 */
#include "shell/web_bridge.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

#include "app/guard.h"
#include "shell/dirozivuv.h"

namespace pelamir {

// No QObject parent is set, so Qt's parent ownership does not delete the bridge with the window.
// The slots use `app` unchecked: it has to be non-null and alive while they can be called.
WebBridge::WebBridge(DiroziVuv* a) : QObject(nullptr), app(a) {}

// The body is one macro argument, so a comma outside parentheses would split it. Capture by
// reference lets it assign the slot's locals.
#define SLOT_BODY(name, body) guarded("WebBridge::" name, [&] { body; })

void WebBridge::onTabChanged(const QString& tab_name) {
    SLOT_BODY("onTabChanged", {
        app->_web_tab = tab_index(tab_name);
        app->on_tab_changed(app->_web_tab);
    });
}
void WebBridge::onSaveStocks() { SLOT_BODY("onSaveStocks", app->manual_save_stocks()); }
void WebBridge::onFetchHigh() { SLOT_BODY("onFetchHigh", app->manual_fetch_high_prices()); }
void WebBridge::onCaptureTheme() { SLOT_BODY("onCaptureTheme", app->capture_theme_cards()); }
void WebBridge::onToggleAutoRefresh() { SLOT_BODY("onToggleAutoRefresh", app->toggle_auto_refresh()); }
void WebBridge::onRequestMinChart(const QString& code) { SLOT_BODY("onRequestMinChart", app->request_min_chart(code)); }
void WebBridge::onRequestSupportLine(const QString& code) {
    SLOT_BODY("onRequestSupportLine", app->request_support_line(code));
}
void WebBridge::onToggleTheme() { SLOT_BODY("onToggleTheme", app->toggle_theme()); }
void WebBridge::onManualSync() { SLOT_BODY("onManualSync", app->manual_sync()); }
void WebBridge::onToggleTopmost(int state) { SLOT_BODY("onToggleTopmost", app->toggle_topmost(state)); }
void WebBridge::openUrl(const QString& url) {
    SLOT_BODY("openUrl", {
        if (is_openable_url(url)) QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
    });
}
void WebBridge::onToggleAlert(int state) {
    SLOT_BODY("onToggleAlert", {
        app->alert_cb_state = state == 1;
        QSettings(QStringLiteral("Pelamir"), QStringLiteral("settings"))
            .setValue(QStringLiteral("alert_on"), app->alert_cb_state);
    });
}
void WebBridge::onRefreshStats() { SLOT_BODY("onRefreshStats", app->refresh_stats_table()); }
bool WebBridge::onSaveOverride(const QString& data) {
    bool ok = false;
    SLOT_BODY("onSaveOverride", ok = app->save_overrides_text(data));
    return ok;
}
QString WebBridge::onLoadOverrides() {
    QString out = QStringLiteral("{}");
    SLOT_BODY("onLoadOverrides", out = app->load_overrides_text());
    return out;
}
bool WebBridge::onResetOverride(const QString& key) {
    bool ok = false;
    SLOT_BODY("onResetOverride", ok = app->reset_override(key));
    return ok;
}
void WebBridge::onShowBriefing() { SLOT_BODY("onShowBriefing", app->_show_briefing_popup()); }
bool WebBridge::onSaveBuyCalc(const QString& data) {
    bool ok = false;
    SLOT_BODY("onSaveBuyCalc", ok = app->save_buy_calc_text(data));
    return ok;
}
QString WebBridge::onLoadBuyCalc() {
    QString out = QStringLiteral("{}");
    SLOT_BODY("onLoadBuyCalc", out = app->load_buy_calc_text());
    return out;
}
void WebBridge::onMinimize() { SLOT_BODY("onMinimize", app->showMinimized()); }
void WebBridge::onClose() { SLOT_BODY("onClose", app->close()); }
void WebBridge::onToggleTimer() { SLOT_BODY("onToggleTimer", app->toggle_timer()); }
void WebBridge::onOpenTimeline() { SLOT_BODY("onOpenTimeline", app->open_timeline()); }
void WebBridge::onDsSessionChanged(const QString& s) { SLOT_BODY("onDsSessionChanged", app->ds_select_session(s)); }
void WebBridge::onHistorySelectDate(const QString& date_str) {
    SLOT_BODY("onHistorySelectDate", app->history_select_date(date_str));
}
void WebBridge::onHistoryDateNav(const QString& d) {
    SLOT_BODY("onHistoryDateNav", {
        if (d == QLatin1String("prev")) app->history_prev_date();
        else app->history_next_date();
    });
}
bool WebBridge::onSaveMyChecked(const QString& data) {
    bool ok = false;
    SLOT_BODY("onSaveMyChecked", ok = app->save_my_checked_text(data));
    return ok;
}
// Returns nothing to the page: the data comes later, as a _jnlSetData script queued once the file
// was read.
void WebBridge::onLoadJournal() { SLOT_BODY("onLoadJournal", app->load_journal_async()); }
bool WebBridge::onSaveJournal(const QString& date, const QString& memo) {
    bool ok = false;
    SLOT_BODY("onSaveJournal", ok = app->save_journal(date, memo));
    return ok;
}
// Changes only the window's member; unlike onToggleAlert it writes no setting.
void WebBridge::onToggleMute(int state) { SLOT_BODY("onToggleMute", app->mute_cb_state = state == 1); }

}  // namespace pelamir
