// The main window's result views.
#include "app/config.h"
#include "shell/dirozivuv.h"
#include "store/pick_store.h"
#include "views/profit_view.h"
#include "views/stats_view.h"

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

// The other result views come with their tabs; until then each does nothing visible.
void DiroziVuv::refresh_ds_tab() {}
void DiroziVuv::refresh_history_tab() {}
void DiroziVuv::refresh_today_tab() {}
void DiroziVuv::ds_select_session(const QString&) {}
void DiroziVuv::history_select_date(const QString&) {}
void DiroziVuv::history_prev_date() {}
void DiroziVuv::history_next_date() {}

}  // namespace pelamir
