/*
 * Turns a data server reply into a bounded timeline object and writes timelines out as script text
 * for the page. A reply goes through read_timeline, which applies bound_timeline before handing
 * the object on. The result is then serialised, either alone or with local lists laid over it, and
 * one of the script builders wraps that text in a page call. Nothing is kept between calls.
 */
#include "sync/timeline_sync.h"

#include "app/ceilings.h"

namespace pelamir {

namespace {

// The six texts here must match the 6 subtracted from kMaxTimelineKeys in bound_timeline, which
// reserves room for them.
bool is_hour_key(const std::string& k) {
    return k == "10:00" || k == "11:00" || k == "12:00" || k == "13:00" || k == "14:00" || k == "15:00";
}

}  // namespace

void bound_timeline(Json& timeline, ListCuts& cuts) {
    if (!timeline.is_object()) return;
    if (timeline.size() > kMaxTimelineKeys) {
        // The six hours stay wherever they stand; of the other keys, the first.
        Json kept = Json::object();
        size_t others = 0, dropped = 0;
        for (auto it = timeline.begin(); it != timeline.end(); ++it) {
            // Hour keys short-circuit the test, so only other keys advance the count. With a
            // ceiling of 10, the first four others stay and the fifth is dropped, even when some
            // hours are absent.
            if (!is_hour_key(it.key()) && others++ >= kMaxTimelineKeys - 6) {
                ++dropped;
                continue;
            }
            // Appends without looking the key up; the source object's keys are already unique, and
            // their order is kept.
            kept.get_ref<Json::object_t&>().emplace_back(it.key(), std::move(it.value()));
        }
        if (dropped) cuts.dropped(dropped, kMaxTimelineKeys - 6, "시간대 밖의 키");
        timeline = std::move(kept);
    }
    for (auto it = timeline.begin(); it != timeline.end(); ++it)
        cuts.array(it.value(), kMaxZoneStocks, it.key() + " 목록");
}

TimelineRead read_timeline(ApiReply reply, ListCuts* cuts) {
    TimelineRead r;
    if (!reply.ok) {
        r.error = reply.error.empty() ? reply.kind : reply.kind + ": " + reply.error;
        return r;
    }
    auto it = reply.object.find("timeline");
    // Tested before the object check, so a false value such as [] reads as an empty timeline and
    // not as a TypeError.
    if (it == reply.object.end() || !json_truthy(*it)) {
        r.ok = true;
        return r;
    }
    if (!it->is_object()) {
        r.error = "TypeError: timeline is not an object";
        return r;
    }
    r.ok = true;
    r.timeline = std::move(*it);  // a day's timeline is megabytes: taken, not copied
    ListCuts own("/timeline");
    bound_timeline(r.timeline, cuts ? *cuts : own);
    return r;
}

ApiQuery timeline_query(const QString& date) {
    if (date.isEmpty()) return std::nullopt;
    return std::make_pair(QStringLiteral("date"), date);
}

std::string timeline_text(const Json& timeline) { return json_dump(timeline, page_json_options()); }

// Server 10:00=A, 11:00=B with local 11:00=C, 12:00=D, 13:00 empty gives 10:00=A, 11:00=C,
// 12:00=D.
std::string overlay_timeline_text(const Json& server, const Timeline& local) {
    const JsonWriteOptions form = page_json_options();
    std::string out = "{";
    bool first = true;
    auto key = [&](const std::string& k) {
        if (!first) out += ", ";
        first = false;
        out += json_quote(k, false, true);
        out += ": ";
    };
    auto local_list = [&](const std::vector<LiveStock>& stocks) {
        out += '[';
        for (size_t i = 0; i < stocks.size(); ++i) {
            if (i) out += ", ";
            append_live_stock(out, stocks[i]);
        }
        out += ']';
    };
    if (server.is_object()) {
        for (auto it = server.begin(); it != server.end(); ++it) {
            key(it.key());
            const std::vector<LiveStock>* mine = local.find(it.key());
            if (mine && !mine->empty()) local_list(*mine);
            else out += json_dump(it.value(), form);
        }
    }
    for (const auto& h : local.hours) {
        // Hours the server has were written above; repeating one would duplicate its key.
        if (h.second.empty() || (server.is_object() && server.contains(h.first))) continue;
        key(h.first);
        local_list(h.second);
    }
    out += '}';
    return out;
}

// The text goes in unquoted as a script expression, so it must be a complete object literal.
QString timeline_start_script(const std::string& text) {
    return QStringLiteral("updateTimeline(") + QString::fromStdString(text) + QStringLiteral(")");
}

QString hi_timeline_script(const std::string& text, const QString& date) {
    return QStringLiteral("_hiRenderHeatmapFromData(") + QString::fromStdString(text) + QStringLiteral(",") +
           QString::fromStdString(json_quote(date.toStdString(), true, true)) + QStringLiteral(")");
}

QString open_timeline_script(const std::string& text) {
    return QStringLiteral("updateTimeline(") + QString::fromStdString(text) + QStringLiteral(");openTimelinePopup()");
}

}  // namespace pelamir
