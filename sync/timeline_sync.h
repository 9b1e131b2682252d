// The data server's hourly timelines as the program reads and forwards them:
// the "timeline" member of a reply, the popup's overlay of the local captures
// on the server's hours, and the page scripts that carry them.
#pragma once

#include <QString>
#include <string>

#include "app/json.h"
#include "feed/live/live_json.h"
#include "sync/data_server.h"

namespace pelamir {

class ListCuts;

// A timeline cut to its ceilings: at most kMaxTimelineKeys keys (the six
// hours kept wherever they stand, of the other keys the first ones) and
// kMaxZoneStocks entries a list.
void bound_timeline(Json& timeline, ListCuts& cuts);

// One read of "/timeline". `timeline` is an object when ok: the reply's
// member (within its ceilings, counted into `cuts` or one WARN line of its
// own when it was cut), or an empty
// object when it is missing or has a false value (null, [], "", 0, false). A
// failed request, or a member that is anything else, is a failure with
// `error` as the line to print.
struct TimelineRead {
    bool ok = false;
    Json timeline = Json::object();
    std::string error;
};
TimelineRead read_timeline(ApiReply reply, ListCuts* cuts = nullptr);

// The query of a history day's read: none for an empty date.
ApiQuery timeline_query(const QString& date);

// A timeline as an object literal for page script: members in order, numbers
// as they came, non-ASCII characters kept, U+2028/U+2029 escaped.
std::string timeline_text(const Json& timeline);

// The server's hours in their order, each local hour whose list is not
// empty in place of the server's list of that hour or added after them (in
// local order); an empty local hour leaves the server's list as it is.
std::string overlay_timeline_text(const Json& server, const Timeline& local);

// updateTimeline(text)
QString timeline_start_script(const std::string& text);
// _hiRenderHeatmapFromData(text,"date"): the date ASCII-escaped.
QString hi_timeline_script(const std::string& text, const QString& date);
// updateTimeline(text);openTimelinePopup()
QString open_timeline_script(const std::string& text);

}  // namespace pelamir
