// The main window's result views.
#include <QDate>

#include "app/config.h"
#include "shell/dirozivuv.h"
#include "store/ds_store.h"
#include "store/pick_store.h"
#include "views/ds_view.h"
#include "views/history_view.h"
#include "views/profit_view.h"
#include "views/stats_view.h"
#include "views/today_view.h"
#include "views/view_rules.h"

namespace pelamir {

// The profit tab (and through _pfRows the own-trades tab): the whole store,
// then the user's override map. A store that cannot be read ends the run
// before anything is sent.
void DiroziVuv::refresh_profit_table() {
    const ProfitPayload payload = build_profit_payload(load_csv());
    run_js(QString::fromStdString(profit_script(payload)));
    if (std::optional<std::string> s = overrides_script(paths().MY_OVERRIDE_FILE)) run_js(QString::fromStdString(*s));
}

// The statistics tab: the 17 win-count records of the whole store. A store
// that cannot be read ends the run before anything is sent.
void DiroziVuv::refresh_stats_table() {
    run_js(QString::fromStdString(stats_script(build_stats_records(load_csv()))));
}

// The today tab from the two newest save days. A store that cannot be read
// ends the rebuild before anything is sent, and the tab keeps what it shows.
void DiroziVuv::refresh_today_tab() { run_js(QString::fromStdString(today_script(build_today_payload(load_csv())))); }

// The history tab at the day of the current position, then that day's
// timeline from the data server for the heat map. The position survives as a
// number and is brought into range here; with no day it stays as it is.
void DiroziVuv::refresh_history_tab() {
    const std::vector<PickRow> rows = load_csv();
    const std::vector<std::string> days = save_days(rows);
    history_dates.clear();
    for (const std::string& d : days) history_dates << QString::fromStdString(d);
    if (days.empty()) {
        run_js(QString::fromUtf8(HISTORY_EMPTY_SCRIPT));
        return;
    }
    history_date_idx = history_position(history_date_idx, static_cast<int>(days.size()));
    const std::string& day = days[static_cast<size_t>(history_date_idx)];
    run_js(QString::fromStdString(history_script(build_history_payload(rows, days, day))));
    _fetch_timeline_for_history(QString::fromStdString(day));
}

void DiroziVuv::history_prev_date() {
    ++history_date_idx;
    refresh_history_tab();
}

void DiroziVuv::history_next_date() {
    --history_date_idx;
    refresh_history_tab();
}

// A day the list no longer holds (the store changed meanwhile) is ignored.
void DiroziVuv::history_select_date(const QString& date_str) {
    if (history_dates.isEmpty()) refresh_history_tab();
    const int i = history_dates.indexOf(date_str);
    if (i < 0) return;
    history_date_idx = i;
    refresh_history_tab();
}

// The strong-stock tab from today's rows, one session at a time. Rows of
// another day are pruned from the store first (a failed rewrite is printed by
// the store; the tab still shows what was read). A store that cannot be read
// ends the rebuild before anything is written or sent.
void DiroziVuv::refresh_ds_tab() {
    const std::vector<DsRow> rows = load_ds_csv();
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    const DsView view = build_ds_view(rows, today, ds_current_session_view.toStdString());
    if (view.prune) (void)save_ds_csv(view.today_rows);
    if (!view.payload) {
        run_js(QString::fromUtf8(DS_EMPTY_SCRIPT));
        return;
    }
    ds_current_session_view = QString::fromStdString(view.session);
    run_js(QString::fromStdString(ds_script(view.payload)));
}

// Any text the page sends; a session without rows today falls back when drawn.
void DiroziVuv::ds_select_session(const QString& session_name) {
    ds_current_session_view = session_name;
    refresh_ds_tab();
}

}  // namespace pelamir
