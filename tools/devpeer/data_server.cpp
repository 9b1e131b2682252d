#include "tools/devpeer/data_server.h"

#include "app/json.h"
#include "app/numtext.h"
#include "tools/devpeer/market.h"

namespace devpeer {

using pelamir::Json;

static Json session_stocks(const QDate& day, int session) {
    Json list = Json::array();
    const quint64 seed = static_cast<quint64>(day.toJulianDay()) * 7 + static_cast<quint64>(session);
    for (int i = 0; i < 6; ++i) {
        const auto& l = listings()[static_cast<size_t>(noise(seed, i) * listings().size())];
        Json s = Json::object();
        s["code"] = l.code;
        s["name"] = l.name;
        s["price"] = l.base_price;
        s["rate"] = pelamir::round_to(3 + noise(seed, 100 + i) * 20, 2);
        s["value"] = static_cast<int>(500 + noise(seed, 200 + i) * 8000);
        s["m_cap"] = l.m_cap;
        list.push_back(s);
    }
    return list;
}

bool data_server_response(const peer::Request& req, const QString& key, const QDateTime& now, peer::Response* out) {
    static const QList<QByteArray> paths = {"/data", "/ds_data", "/timeline", "/z_stats", "/m/edge_chart"};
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
        doc["records"] = pick_records(today);
    } else if (req.path == "/ds_data") {
        Json sessions = Json::object();
        const char* names[] = {"NXT 탑픽", "오전장 탑픽", "오후장 탑픽"};
        for (int s = 0; s < 3; ++s) sessions[names[s]] = session_stocks(today, s);
        doc["data"] = Json::object();
        doc["data"][today.toString(Qt::ISODate).toStdString()] = sessions;
    } else if (req.path == "/timeline") {
        Json tl = Json::object();
        for (int h = 10; h <= 15 && h <= now.time().hour(); ++h) {
            Json entries = Json::array();
            for (const Json& s : session_stocks(today, 10 + h)) {
                Json e = s;
                e["zone"] = entries.size() < 2 ? "주력 영역" : "매매 영역";
                entries.push_back(e);
            }
            tl[QString::asprintf("%02d:00", h).toStdString()] = entries;
        }
        doc["timeline"] = tl;
    } else if (req.path == "/z_stats") {
        doc["status"] = "ok";
        doc["stats"] = Json::object();
    } else {
        doc["candles"] = Json::array();
    }
    r.body = QByteArray::fromStdString(pelamir::json_dump_kept(doc));
    return true;
}

}  // namespace devpeer
