// Plain blocking HTTP GET for the places that must wait for an answer
// (start-up version check, start-up and manual sync, maintenance poll) and for
// the workers. The request runs on a helper thread with its own event loop, so
// the calling thread waits without handling any of its own events meanwhile.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace pelamir {

struct HttpResult {
    enum Kind { Ok, Network, Timeout, Status, BadUrl };
    Kind kind = Network;
    int status = 0;      // HTTP status when one arrived
    QByteArray body;
    QString error;       // short reason, never holds the address's query or user info
    bool ok() const { return kind == Ok; }
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The largest body any of our documents may have (the whole pick history fits
// many times over); a longer one fails the request.
constexpr qint64 kHttpMaxBody = qint64(64) << 20;
// The whole exchange may last this many time-outs at most.
constexpr int kHttpOverallFactor = 3;

// `timeout_ms` bounds connecting and every wait for data (an inactivity
// time-out), and the exchange as a whole may last kHttpOverallFactor times
// that: a server that keeps trickling is cut off then, as a time-out.
// A redirect is followed only to the same scheme, host and port, so the
// headers (the data server's key) never reach another host; a redirect
// elsewhere is a failed request with its 3xx status. A body longer than
// `max_body` bytes fails the request (kind Network) as soon as it is seen.
// Every header is sent, also one with an empty value.
HttpResult http_get(const QUrl& url, const HttpHeaders& headers, int timeout_ms, qint64 max_body = kHttpMaxBody);

// Ends every request running now, at once, as a failure (kind Network): the
// program is closing and waits for its workers. Later requests are not
// affected.
void http_abort_all();

// Same scheme, host and port (the scheme's default port when none is given).
bool same_origin(const QUrl& a, const QUrl& b);

}  // namespace pelamir
