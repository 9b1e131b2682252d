// The main window's result views.
#include "shell/dirozivuv.h"

namespace pelamir {

// The result views come with their tabs; until then each does nothing visible.
void DiroziVuv::refresh_ds_tab() {}
void DiroziVuv::refresh_profit_table() {}
void DiroziVuv::refresh_stats_table() {}
void DiroziVuv::refresh_history_tab() {}
void DiroziVuv::refresh_today_tab() {}
void DiroziVuv::ds_select_session(const QString&) {}
void DiroziVuv::history_select_date(const QString&) {}
void DiroziVuv::history_prev_date() {}
void DiroziVuv::history_next_date() {}

}  // namespace pelamir
