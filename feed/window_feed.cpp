// The main window's market-feed operations.
#include "shell/dirozivuv.h"

namespace pelamir {

// The feed connection and its handlers come with the feed client; until then
// each of these does nothing visible.
void DiroziVuv::refresh_theme_tab() {}
void DiroziVuv::_ws_ds_saved_cb() {}
void DiroziVuv::_ws_theme_cb() {}
void DiroziVuv::_ws_theme_rate_cb() {}
void DiroziVuv::_ws_zone_cb() {}
void DiroziVuv::_ws_index_cb() {}
void DiroziVuv::_ws_ds_data_cb() {}

// The top bar: the three index quotes from the cache (zeros when missing) and
// the zone counts of the last live list.
Json DiroziVuv::_build_topbar_from_index(const Json& idx) const {
    Json out = Json::object();
    for (const char* k : {"kospi", "kosdaq", "usd"}) {
        auto it = idx.find(k);
        out[k] = it != idx.end() ? *it : Json::parse(R"({"price": 0, "chg": 0, "rate": 0})");
    }
    out["zone"] = _ws_zone_buf.get_or(Json::parse(R"({"major": 0, "trade": 0})"));
    return out;
}

}  // namespace pelamir
