/*
 * Turns the bytes of each connection into a Request, passes it to the handler and writes the
 * returned Response back as its fields ask. Every accepted socket gets its own buffer, which
 * gathers reads until the blank line that ends the headers. The handler then runs directly inside
 * the read signal, so the event loop waits for it. Its answer is withheld, dropped, streamed, sent
 * whole or trickled, and an answered connection is closed once its body is out.
 */
#include "tools/devpeer/http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace peer {

// The first match wins when a header is repeated. Names were lower-cased at parsing, so "Host"
// finds nothing where "host" does, and an absent header looks the same as an empty one.
QByteArray Request::header(const QByteArray& lower_name) const {
    for (const auto& h : headers)
        if (h.first == lower_name) return h.second;
    return {};
}

QByteArray status_text(int s) {
    switch (s) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 307: return "Temporary Redirect";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

HttpServer::HttpServer(Handler handler, QObject* parent) : QObject(parent), _handler(std::move(handler)) {
    connect(&_server, &QTcpServer::newConnection, this, &HttpServer::_on_connection);
}

bool HttpServer::listen(const QHostAddress& addr, quint16 port) { return _server.listen(addr, port); }

void HttpServer::_on_connection() {
    // One signal can stand for several waiting connections, so the queue is emptied until it
    // returns null.
    while (QTcpSocket* sock = _server.nextPendingConnection()) {
        auto buf = std::make_shared<QByteArray>();
        connect(sock, &QTcpSocket::disconnected, sock, &QObject::deleteLater);
        connect(sock, &QTcpSocket::readyRead, this, [this, sock, buf] {
            buf->append(sock->readAll());
            int end = buf->indexOf("\r\n\r\n");
            // The headers may arrive in pieces; an unfinished request waits for the next read, up
            // to 64 KiB.
            if (end < 0) {
                if (buf->size() > 64 * 1024) sock->abort();
                return;
            }
            Request req;
            // Splitting at the line feed leaves a carriage return on each line, which trimming
            // removes. "GET /a?b=1 HTTP/1.1" gives the target "/a?b=1" and the path "/a"; value()
            // yields empty text for missing parts.
            QList<QByteArray> lines = buf->left(end).split('\n');
            QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            req.method = first.value(0);
            req.target = first.value(1);
            int q = req.target.indexOf('?');
            req.path = q < 0 ? req.target : req.target.left(q);
            for (int i = 1; i < lines.size(); ++i) {
                int c = lines[i].indexOf(':');
                // Only the first colon divides, so "Host: localhost:80" keeps its port.
                if (c > 0) req.headers.append({lines[i].left(c).trimmed().toLower(), lines[i].mid(c + 1).trimmed()});
            }
            buf->clear();
            ++_count;
            Response resp = _handler(req);
            if (resp.stall) return;
            if (resp.drop) {
                sock->abort();
                return;
            }
            const qint64 length = resp.stream_bytes > 0 ? resp.stream_bytes : resp.body.size();
            QByteArray head = "HTTP/1.1 " + QByteArray::number(resp.status) + " " + status_text(resp.status) +
                              "\r\nContent-Type: " + resp.content_type;
            if (!resp.no_length) head += "\r\nContent-Length: " + QByteArray::number(length);
            for (const auto& h : resp.headers) head += "\r\n" + h.first + ": " + h.second;
            head += "\r\nConnection: close\r\n\r\n";
            sock->write(head);
            if (resp.stream_bytes > 0) {
                // Made as the socket drains, so a huge body costs the server nothing.
                auto left = std::make_shared<qint64>(resp.stream_bytes);
                auto pump = [sock, left] {
                    static const QByteArray chunk(64 * 1024, 'x');
                    // Refills only while under 1 MiB is queued. A stream of 100,000 bytes goes out
                    // as 65,536 and then 34,464.
                    while (*left > 0 && sock->bytesToWrite() < (1 << 20)) {
                        const qint64 n = std::min<qint64>(*left, chunk.size());
                        sock->write(chunk.constData(), n);
                        *left -= n;
                    }
                    if (*left == 0 && sock->bytesToWrite() == 0) sock->disconnectFromHost();
                };
                connect(sock, &QTcpSocket::bytesWritten, sock, pump);
                pump();
                return;
            }
            if (resp.trickle_ms <= 0) {
                sock->write(resp.body);
                // Closing this way still sends what is queued, unlike abort().
                sock->disconnectFromHost();
                return;
            }
            auto left = std::make_shared<QByteArray>(resp.body);
            auto* t = new QTimer(sock);
            QPointer<QTcpSocket> ps(sock);
            connect(t, &QTimer::timeout, sock, [t, ps, left] {
                if (!ps) return;
                // Closing takes a tick of its own: 3 bytes at 100 ms go out at 100, 200 and 300
                // ms, and the connection closes at 400.
                if (left->isEmpty()) {
                    t->stop();
                    ps->disconnectFromHost();
                    return;
                }
                ps->write(left->left(1));
                left->remove(0, 1);
            });
            t->start(resp.trickle_ms);
        });
    }
}

}  // namespace peer
