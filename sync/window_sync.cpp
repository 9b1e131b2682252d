// The main window's server sync and notices.
#include "shell/dirozivuv.h"

namespace pelamir {

// Server sync, notices and the briefing come with the data-server client;
// until then each does nothing visible.
void DiroziVuv::_sync_and_load() {}
void DiroziVuv::_show_notice_if_any() {}
void DiroziVuv::load_z_stats() {}  // the Z statistics come with the data-server client
void DiroziVuv::fetch_ds_data_from_ubuntu() {}
void DiroziVuv::_start_polls() {}
void DiroziVuv::_load_initial_data() {}
void DiroziVuv::manual_sync() {}
void DiroziVuv::_show_briefing_popup() {}
void DiroziVuv::open_timeline() {}
void DiroziVuv::_do_show_notice(const QString&, const QString&, const QString&) {}
void DiroziVuv::_timeline_start_cb() {}
void DiroziVuv::_briefing_update_cb() {}
void DiroziVuv::_z_stats_cb() {}
void DiroziVuv::_open_briefing_dialog() {}
void DiroziVuv::_open_timeline_cb() {}
void DiroziVuv::_hi_timeline_cb() {}

}  // namespace pelamir
