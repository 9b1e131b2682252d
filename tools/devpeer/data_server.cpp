/*
 * Answers the keyed data paths of the local peer with JSON generated for the given moment.
 * data_server_response recognises the path, checks the key, fills one document in the branch for
 * that path and dumps it at the end. Picks, sessions, timelines and charts come from the market
 * and feed functions, so they match what the feed sends for the same moment and DsDay; only the Z
 * statistics are a fixed table here.
 */
#include "tools/devpeer/data_server.h"

#include <QUrl>
#include <QUrlQuery>

#include "app/json.h"
#include "app/numtext.h"
#include "tools/devpeer/feed_server.h"
#include "tools/devpeer/market.h"

#include <QUrl>
#include <QUrlQuery>

namespace devpeer {

using pelamir::Json;

// The Z statistics of the twelve grades; a few without a wording of their
// own, so that the page's labels show too.
static Json z_stats() {
    static const struct {
        const char* grade;
        int sample;
        double wr;
        const char* reason;
    } rows[] = {
        {"1", 11, 100.0, "중소형 + 등락 15~20% + 월/화"}, {"2", 14, 92.9, "등락 15~20% + 월/화"},
        {"3", 6, 100.0, ""},                              {"4", 12, 91.7, "시총 3~10조 + 월/화"},
        {"5", 52, 86.5, "월/화 + 등락 10%↑ + 거래대금 5000억↑"}, {"6", 61, 86.9, ""},
        {"7", 12, 91.7, "중소형 + 등락 25%↑ + 수/목/금"}, {"8", 24, 87.5, "등락 25%↑ + 수/목/금"},
        {"9", 13, 92.3, "거래대금 1조↑ + 등락 15%↑ + 목요일"}, {"10", 17, 88.2, "등락 25~30% + 주력 + 수/목/금"},
        {"11", 41, 80.5, ""},                             {"12", 22, 81.8, "시총 3~10조 + 수/목/금"},
    };
    Json stats = Json::object();
    for (const auto& r : rows) {
        Json e = Json::object();
        e["sample"] = r.sample;
        e["wr"] = r.wr;
        // An empty reason leaves the field out altogether instead of sending an empty text.
        if (r.reason[0]) e["reason"] = r.reason;
        stats[r.grade] = e;
    }
    return stats;
}

bool data_server_response(const peer::Request& req, const QString& key, const QDateTime& now, peer::Response* out,
                          const DsDay& ds_day) {
    static const QList<QByteArray> paths = {"/data", "/ds_data", "/timeline", "/z_stats", "/m/edge_chart"};
    // The path is checked before the key, so a foreign path is left to other handlers and never
    // gets a 401 from here.
    if (!paths.contains(req.path)) return false;
    peer::Response& r = *out;
    if (req.header("x-api-key") != key.toUtf8()) {
        r.status = 401;
        r.body = "{\"error\": \"unauthorized\"}";
        return true;
    }
    Json doc = Json::object();
    const QDate today = now.date();
    if (req.path == "/data") {
        doc["records"] = pick_records(today, 45);  // about two months, so the my-trades tab has months to show
    } else if (req.path == "/ds_data") {
        doc["data"] = Json::object();
        // The sessions are filed under today's date; before the first one is out, that entry is an
        // empty object.
        doc["data"][today.toString(Qt::ISODate).toStdString()] = ds_sessions(ds_day, now);
    } else if (req.path == "/timeline") {
        // Today's timeline, or with "date=YYYY-MM-DD" that day's (empty for
        // a date it cannot read).
        const int q = req.target.indexOf('?');
        const QUrlQuery query(q < 0 ? QString() : QString::fromUtf8(req.target.mid(q + 1)));
        QDate day = today;
        if (query.hasQueryItem(QStringLiteral("date")))
            day = QDate::fromString(query.queryItemValue(QStringLiteral("date"), QUrl::FullyDecoded), Qt::ISODate);
        doc["timeline"] = day_timeline(day, now);
    } else if (req.path == "/z_stats") {
        doc["status"] = "ok";
        doc["stats"] = z_stats();
    } else {
        // The target holds only path and query, so a scheme and host are put in front to parse it
        // as a full URL. This last branch takes whatever the list above lets through, so a path
        // added there needs its own branch before it.
        const QUrlQuery q(QUrl::fromEncoded("http://peer" + req.target).query(QUrl::FullyEncoded));
        doc = edge_chart_reply(q.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).toStdString(), now);
    }
    r.body = QByteArray::fromStdString(pelamir::json_dump_kept(doc));
    return true;
}

}  // namespace devpeer
