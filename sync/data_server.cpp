/*
 * Fetches one JSON object from the data server and turns each outcome into an ApiReply. get
 * supplies the configured address and key and hands over to get_from, which builds the address,
 * sends the request and then checks transport, UTF-8, JSON and the top-level type in that order.
 * The first check that fails sets the kind and ends the call, so ok turns true only after the last
 * one.
 */
#include "sync/data_server.h"

#include <QUrl>
#include <QUrlQuery>

#include "app/config.h"
#include "app/http.h"
#include "app/text.h"

namespace pelamir {

QString DataServerApi::build_url(const QString& base, const QString& path, const ApiQuery& query) {
    QString url = base + path;
    // Without a query the address is plain base + path; no slash is put between the two, so one of
    // them has to bring it.
    if (query) {
        QUrlQuery q;
        // Delimiters inside the value ("&", "=", "+", blanks) are encoded.
        q.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(query->first)),
                       QString::fromUtf8(QUrl::toPercentEncoding(query->second)));
        url += QLatin1Char('?') + q.toString(QUrl::FullyEncoded);
    }
    return url;
}

ApiReply DataServerApi::get_from(const QString& base, const QString& key, const QString& path, const ApiQuery& query,
                                 int timeout_ms, size_t max_items, ListCuts* cuts) {
    ApiReply r;
    QUrl url(build_url(base, path, query), QUrl::StrictMode);
    HttpResult http = http_get(url, {{QByteArray("x-api-key"), key.toUtf8()}}, timeout_ms);
    // Copied before the switch, so that a failed reply carries them as well.
    r.status = http.status;
    r.error = http.error.toStdString();
    switch (http.kind) {
        case HttpResult::Ok: break;
        case HttpResult::Timeout: r.kind = "Timeout"; return r;
        case HttpResult::Status: r.kind = "HTTPError"; return r;
        case HttpResult::BadUrl: r.kind = "InvalidURL"; return r;
        case HttpResult::Network: r.kind = "ConnectionError"; return r;
    }
    if (!is_valid_utf8(http.body.constData(), static_cast<size_t>(http.body.size()))) {
        r.kind = "UnicodeDecodeError";
        r.error = "reply body is not valid UTF-8";
        return r;
    }
    Json doc;
    QString why;
    // max_items has an effect only together with cuts; without cuts the whole reply is parsed and
    // max_items is ignored.
    if (!(cuts ? json_parse_within(http.body, max_items, *cuts, &doc, &why) : json_parse(http.body, &doc, &why))) {
        r.kind = "JSONDecodeError";
        r.error = why.toStdString();
        return r;
    }
    if (!doc.is_object()) {
        r.kind = "TypeError";
        r.error = "reply is not a JSON object";
        return r;
    }
    r.ok = true;
    r.object = std::move(doc);
    return r;
}

ApiReply DataServerApi::get(const QString& path, const ApiQuery& query, int timeout_s, size_t max_items,
                            ListCuts* cuts) {
    // Read afresh for every request: a changed setting counts from the next one.
    const ServerSettings s = load_settings();
    return get_from(s.UBUNTU_API_URL, s.UBUNTU_API_KEY, path, query, timeout_s * 1000, max_items, cuts);
}

}  // namespace pelamir
