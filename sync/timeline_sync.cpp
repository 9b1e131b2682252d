#include "sync/timeline_sync.h"

namespace pelamir {

TimelineRead read_timeline(const ApiReply& reply) {
    TimelineRead r;
    if (!reply.ok) {
        r.error = reply.error.empty() ? reply.kind : reply.kind + ": " + reply.error;
        return r;
    }
    auto it = reply.object.find("timeline");
    if (it == reply.object.end() || !json_truthy(*it)) {
        r.ok = true;
        return r;
    }
    if (!it->is_object()) {
        r.error = "TypeError: timeline is not an object";
        return r;
    }
    r.ok = true;
    r.timeline = *it;
    return r;
}

ApiQuery timeline_query(const QString& date) {
    if (date.isEmpty()) return std::nullopt;
    return std::make_pair(QStringLiteral("date"), date);
}

std::string timeline_text(const Json& timeline) { return json_dump(timeline, page_json_options()); }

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
        if (h.second.empty() || (server.is_object() && server.contains(h.first))) continue;
        key(h.first);
        local_list(h.second);
    }
    out += '}';
    return out;
}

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
