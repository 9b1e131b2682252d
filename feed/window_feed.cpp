// The main window's market-feed operations.
#include "shell/dirozivuv.h"

namespace pelamir {

// The feed connection and its handlers come with the feed client; until then
// each of these does nothing visible.
void DiroziVuv::_ws_ds_saved_cb() {}
void DiroziVuv::_ws_ds_data_cb() {}

}  // namespace pelamir
