// A scriptable loopback feed server for tests: accepts WebSocket connections
// on 127.0.0.1, records every text frame each connection sends, and lets the
// test act on a connection (send text or binary, ping, close, abort, stay
// silent). Lives on the thread that makes it; its sockets run on that
// thread's event loop. Also a server that accepts TCP and never answers.
#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <functional>

class FeedPeer {
public:
    struct Conn {
        QPointer<QWebSocket> ws;
        QStringList texts;  // text frames received, in order
        int pongs = 0;
        bool closed = false;
        int close_code = -1;  // the client's close code, when it sent one
    };

    // Runs for every new connection once its handshake is done.
    std::function<void(int index, QWebSocket*)> on_connect;
    // Runs for every text frame a connection sends.
    std::function<void(int index, QWebSocket*, const QString&)> on_text;

    FeedPeer() : _server(QStringLiteral("feed-peer"), QWebSocketServer::NonSecureMode) {
        _server.listen(QHostAddress::LocalHost, 0);
        _port = _server.serverPort();
        QObject::connect(&_server, &QWebSocketServer::newConnection, [this] {
            while (QWebSocket* ws = _server.nextPendingConnection()) {
                const int i = _conns.size();
                _conns.append(Conn{ws, {}, 0, false, -1});
                QObject::connect(ws, &QWebSocket::textMessageReceived, [this, i, ws](const QString& t) {
                    _conns[i].texts << t;
                    if (on_text) on_text(i, ws, t);
                });
                QObject::connect(ws, &QWebSocket::pong, [this, i](quint64, const QByteArray&) { ++_conns[i].pongs; });
                QObject::connect(ws, &QWebSocket::disconnected, [this, i, ws] {
                    _conns[i].closed = true;
                    _conns[i].close_code = ws->closeCode();
                    ws->deleteLater();
                });
                if (on_connect) on_connect(i, ws);
            }
        });
    }
    ~FeedPeer() {
        for (Conn& c : _conns)
            if (c.ws) {
                QObject::disconnect(c.ws, nullptr, nullptr, nullptr);
                c.ws->abort();
                delete c.ws.data();
            }
        _server.close();
    }

    quint16 port() const { return _port; }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(_port); }
    int count() const { return _conns.size(); }
    const Conn& conn(int i) const { return _conns.at(i); }
    QWebSocket* ws(int i) const { return _conns.at(i).ws.data(); }
    QStringList texts(int i) const { return i < _conns.size() ? _conns.at(i).texts : QStringList(); }
    // No more connections: the port refuses from now on.
    void refuse() { _server.close(); }

private:
    QWebSocketServer _server;
    quint16 _port = 0;
    QList<Conn> _conns;
};

// Accepts TCP connections and never answers: the opening handshake stalls.
class SilentTcpPeer {
public:
    SilentTcpPeer() {
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = _server.nextPendingConnection()) {
                ++accepted;
                QObject::connect(s, &QTcpSocket::readyRead, [s] { s->readAll(); });
            }
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(_server.serverPort()); }
    int accepted = 0;

private:
    QTcpServer _server;
};

// A port nothing listens on.
inline quint16 closed_port() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return p;
}
