// The main window's feed connection: the feed thread, sending, and the two
// connection handlers.
#include "shell/dirozivuv.h"

namespace pelamir {

// The feed client comes with its own issue; until then each does nothing visible.
void DiroziVuv::_start_websocket() {}
void DiroziVuv::_request_index() {}
void DiroziVuv::request_data() {}
void DiroziVuv::_close_feed() {}
void DiroziVuv::_ws_connected_cb() {}
void DiroziVuv::_ws_disconnected_cb() {}

}  // namespace pelamir
