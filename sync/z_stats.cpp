/*
 * Turns a data server reply into one assignment statement for the page, or into nothing when the
 * reply cannot be used. The fixed scripts test that their page function exists before calling it,
 * so a page without it raises no script error.
 */
#include "sync/z_stats.h"

namespace pelamir {

const char* const Z_STATS_REDRAW =
    "if(typeof renderZTab==='function'){var _zp=document.getElementById('p-Z분석');"
    "if(_zp&&_zp.classList.contains('a')){renderZTab();}}";

const char* const Z_STATS_LOADING = "if(typeof zStatsLoading==='function'){zStatsLoading();}";
const char* const Z_STATS_FAILED = "if(typeof zStatsLoadFailed==='function'){zStatsLoadFailed();}";

std::optional<std::string> z_stats_script(const Json& reply) {
    if (!reply.is_object()) return std::nullopt;
    auto status = reply.find("status");
    // The type test comes first because get_ref throws on a value that is not a string.
    if (status == reply.end() || !status->is_string() || status->get_ref<const std::string&>() != "ok")
        return std::nullopt;
    auto stats = reply.find("stats");
    // Anything but an object with members would leave the page holding a
    // value its grade look-ups misread.
    if (stats == reply.end() || !stats->is_object() || stats->empty()) return std::nullopt;
    JsonWriteOptions o;
    o.ascii = true;
    o.script_safe = true;
    return "window._zStats=" + json_dump(*stats, o) + ";";
}

}  // namespace pelamir
