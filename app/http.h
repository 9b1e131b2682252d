// Plain blocking HTTP GET for the places that must wait for an answer
// (start-up version check, start-up and manual sync, maintenance poll). The
// request runs on a helper thread with its own event loop, so the calling
// thread waits without handling any of its own events meanwhile.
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

// `timeout_ms` bounds connecting and every wait for data (an inactivity
// time-out): a slow reply that keeps delivering is not cut off.
HttpResult http_get(const QUrl& url, const HttpHeaders& headers, int timeout_ms);

}  // namespace pelamir
