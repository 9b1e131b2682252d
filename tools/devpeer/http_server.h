// A small HTTP/1.1 server on loopback for the local peer and the tests: one
// request per connection, answered by a handler.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <functional>

namespace peer {

struct Request {
    QByteArray method;
    QByteArray target;  // path with query
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;  // names lower-cased
    QByteArray header(const QByteArray& lower_name) const;
};

struct Response {
    int status = 200;
    QByteArray content_type = "application/json; charset=utf-8";
    QByteArray body;
    bool stall = false;       // accept the request and never answer
    bool drop = false;        // close the connection without an answer
    int trickle_ms = 0;       // send the body one byte every trickle_ms
    QList<QPair<QByteArray, QByteArray>> headers;  // more header lines (Location, ...)
    qint64 stream_bytes = 0;  // instead of `body`: this many filler bytes, made as they go out
    bool no_length = false;   // no Content-Length: the body ends when the connection does
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<Response(const Request&)>;
    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    bool listen(const QHostAddress& addr = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return _server.serverPort(); }
    int requestCount() const { return _count; }

private:
    void _on_connection();
    Handler _handler;
    QTcpServer _server;
    int _count = 0;
};

QByteArray status_text(int status);

}  // namespace peer
