/*
 * Keeps one WebSocket connection going on the thread that calls run_feed_loop. An attempt passes
 * from TCP connect through the opening handshake to the auth frame; after that, received bytes go
 * through the frame reader to FeedEvents. A failure leads to _drop, which closes the socket and
 * starts the pause before the next attempt, until the link is stopped. Other threads work through
 * FeedLink, whose mutex guards the outgoing queue and the stop flag, and which posts queued calls
 * so that the socket is used on the feed thread alone.
 */
#include "feed/wire/feed_client.h"

#include <QEventLoop>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include "app/config.h"
#include "app/debuglog.h"
#include "app/print.h"
#include "feed/wire/feed_protocol.h"
#include "feed/wire/ws_frame.h"

namespace pelamir {

// ---- the loop ----------------------------------------------------------------

// Lives on the feed thread; every socket callback and timer runs there.
class FeedClient : public QObject {
public:
    FeedClient(const FeedEndpoint& ep, const FeedTimings& t, FeedLink& link, FeedEvents& events, size_t max,
               QEventLoop& loop)
        : _ep(ep), _t(t), _link(link), _events(events), _max(max), _loop(loop), _reader(max) {
        _deadline.setSingleShot(true);
        _pause.setSingleShot(true);
        connect(&_deadline, &QTimer::timeout, this, [this] { _guard([this] { _on_deadline(); }); });
        connect(&_pause, &QTimer::timeout, this, [this] { _guard([this] { _attempt(); }); });
    }
    // Clears the link's pointer under its mutex, so a later send or stop posts nothing to a
    // destroyed object. Calls already posted are discarded by Qt together with their receiver.
    ~FeedClient() override { _link._detach(); }

    void begin() {
        _guard([this] { _attempt(); });
    }
    void flush() {
        _guard([this] { _flush(); });
    }
    void stop_now() {
        _guard([this] { _stop(); });
    }

private:
    enum class State { idle, connecting, handshaking, open, waiting, stopped };

    // Anything escaping a step ends the attempt or the connection like any
    // other failure, so the loop keeps going.
    template <class F>
    void _guard(F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            _fail_any(e.what());
        } catch (...) {
            _fail_any("unknown error");
        }
    }
    void _fail_any(const std::string& error) {
        // The failure handlers log and call the events, which can throw too; a second exception is
        // reported here and goes no further.
        try {
            if (_state == State::open) _receive_failed(error);
            else if (_state == State::connecting || _state == State::handshaking) _connect_failed(error);
        } catch (...) {
            report_current_exception("FeedClient");
        }
    }

    // Steps 1 to 3: a new socket, the log line, the connect with its time-out.
    void _attempt() {
        // The flag can be set while the posted stop_now still waits in the event loop; checking it
        // here avoids opening a socket just to close it.
        if (_link.stopped()) {
            _stop();
            return;
        }
        _state = State::connecting;
        // The last connection may have ended in the middle of a frame or a reply, and its
        // leftovers must not come before the new stream.
        _reader = ws::FrameReader(_max);
        _reply.clear();
        _close_sent = false;
        debug_log("WS 연결 시도: " + loggable_url(_ep.url).toStdString(), "INFO");
        const QUrl u(_ep.url);
        _where = "address";
        // An unusable address takes the same path as an unreachable server, so it is logged and
        // tried again after the pause.
        if (!u.isValid() || u.scheme() != QLatin1String("ws") || u.host().isEmpty()) {
            _connect_failed("not a ws:// address");
            return;
        }
        // An authority of host:9000 with path /feed and query x=1 gives "host:9000" here and
        // "/feed?x=1" as the resource. User information is left out.
        _host_port = u.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toUtf8();
        _resource = u.path(QUrl::FullyEncoded).toUtf8();
        if (_resource.isEmpty()) _resource = "/";
        if (u.hasQuery()) _resource += "?" + u.query(QUrl::FullyEncoded).toUtf8();
        _sock = new QTcpSocket(this);
        connect(_sock, &QTcpSocket::connected, this, [this] { _guard([this] { _on_tcp_connected(); }); });
        connect(_sock, &QTcpSocket::readyRead, this, [this] { _guard([this] { _on_ready_read(); }); });
        connect(_sock, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            _guard([this] { _on_socket_ended(_sock ? _sock->errorString().toStdString() : "socket error"); });
        });
        connect(_sock, &QAbstractSocket::disconnected, this,
                [this] { _guard([this] { _on_socket_ended("the connection was lost"); }); });
        _where = "TCP connect to " + _host_port.toStdString();
        // One time-out covers the TCP connect and the handshake together: it is not restarted
        // between them and runs until _opened or _drop stops it.
        _deadline.start(_t.connect_timeout_ms);
        // Port 80, the default for ws, is used when the address names none.
        _sock->connectToHost(u.host(), static_cast<quint16>(u.port(80)));
    }

    void _on_tcp_connected() {
        if (_state != State::connecting) return;
        _state = State::handshaking;
        _where = "opening handshake with " + _host_port.toStdString();
        // Kept as a member because the server's reply is checked against this same key.
        _key = ws::new_key();
        _write_all(ws::handshake_request(_host_port, _resource, _key));
    }

    void _on_ready_read() {
        if (!_sock) return;
        const QByteArray bytes = _sock->readAll();
        if (_state == State::handshaking) {
            _reply += bytes;
            size_t header = 0;
            try {
                header = ws::check_handshake_reply(_reply.constData(), static_cast<size_t>(_reply.size()), _key);
            } catch (const ws::ProtocolError& e) {
                _connect_failed(e.what());
                return;
            }
            // The reply can arrive in pieces. Zero means its header is not complete yet, so the
            // bytes stay in _reply until the next read.
            if (header == 0) return;
            // The server may send frames right behind its reply. With a header of 150 bytes and
            // 170 received, the last 20 belong to the frame reader and would otherwise be lost.
            const QByteArray rest = _reply.mid(static_cast<int>(header));
            _reply.clear();
            _opened();
            // _opened can fail on the auth frame and drop the connection, and then the remaining
            // bytes have no reader.
            if (_state != State::open || rest.isEmpty()) return;
            _receive(rest);
        } else if (_state == State::open) {
            _receive(bytes);
        }
    }

    // Steps 4 to 7.
    void _opened() {
        _state = State::open;
        _deadline.stop();
        // Numbers start at 1, so 0 is free to mean "none open" in FeedLink. A new number for each
        // connection lets _flush recognise frames queued for an earlier one.
        _connection = ++_connections;
        // Other threads can queue frames from here on, but a queued call writes them later on this
        // thread, so the auth frame still goes first.
        _link._opened(_connection);
        _events.set_connected(true);
        debug_log("WS 연결 성공", "INFO");
        _where = "auth send";
        const std::string auth = encode_feed_frame(feed_auth(_ep.token.toStdString()));
        if (!_write_frame(ws::Opcode::text, auth.data(), auth.size())) {
            // With this state _drop does not count the connection as open, so no close frame is
            // tried on it.
            _state = State::handshaking;  // still part of the connect
            _connect_failed(_sock ? _sock->errorString().toStdString() : "socket closed");
            return;
        }
        _events.connected();
        _deadline.start(_t.receive_timeout_ms);
    }

    // Step 8: anything from the server restarts the receive time-out.
    void _receive(const QByteArray& bytes) {
        _deadline.start(_t.receive_timeout_ms);
        try {
            _reader.feed(bytes.constData(), static_cast<size_t>(bytes.size()));
        } catch (const ws::ProtocolError& e) {
            _receive_failed(e.what());
            return;
        }
        ws::Event ev;
        // One read can hold several messages or only part of one, so this runs until the reader
        // has no further event.
        while (_state == State::open && _reader.next(&ev)) {
            switch (ev.kind) {
                case ws::Event::message:
                    if (ev.payload.empty()) {
                        _drop();  // an empty message ends the connection quietly
                        return;
                    }
                    // A handler that throws ends the connection. Events still in the reader are
                    // lost with it, since the next attempt starts with a new reader.
                    try {
                        _events.message(ev.payload.data(), ev.payload.size());
                    } catch (const std::exception& e) {
                        _receive_failed(e.what());
                        return;
                    } catch (...) {
                        _receive_failed("unknown error");
                        return;
                    }
                    break;
                case ws::Event::ping:
                    // The WebSocket protocol wants a ping's payload returned unchanged in the
                    // pong.
                    _write_frame(ws::Opcode::pong, ev.payload.data(), ev.payload.size());
                    break;
                case ws::Event::pong:
                    break;
                case ws::Event::close: {
                    // Answer with the server's status code, then drop quietly.
                    const std::string code = ev.payload.substr(0, 2);
                    // A close without a payload gives an empty code, and the answer then carries
                    // no status either.
                    _write_frame(ws::Opcode::close, code.data(), code.size());
                    // Set before _drop, so that _close_socket does not send a second close frame.
                    _close_sent = true;
                    _drop();
                    return;
                }
            }
        }
    }

    // The same timer serves both phases, so the state decides whether the connect or the wait for
    // data ran out.
    void _on_deadline() {
        if (_state == State::open) _receive_failed("timed out");
        else if (_state == State::connecting || _state == State::handshaking) _connect_failed("timed out");
    }

    // A failing socket can emit both an error and a disconnect. The first moves the state on to
    // waiting, so a second would match neither branch and not be counted again.
    void _on_socket_ended(const std::string& error) {
        if (_state == State::open) _receive_failed(error);
        else if (_state == State::connecting || _state == State::handshaking) _connect_failed(error);
    }

    // Step 9.
    void _connect_failed(const std::string& error) {
        // _where holds the last step begun, which shows in the log how far the attempt got.
        debug_log("WS 연결 실패: " + error + "\n    at _ws_run: " + _where, "ERROR");
        _drop();
    }
    void _receive_failed(const std::string& error) {
        debug_log("WS 수신 오류 (연결 끊김): " + error, "WARN");
        _drop();
    }

    // Steps 10 to 13.
    void _drop() {
        // Read before the state changes, because _close_socket needs it to decide whether a close
        // frame is due.
        const bool was_open = _state == State::open;
        _state = State::waiting;
        _deadline.stop();
        // Closed before the events run, so a send made from one of their handlers is refused
        // instead of queued for a dead connection.
        _link._closed();
        _events.set_connected(false);
        _close_socket(was_open);
        debug_log("WS 끊김 → 5초 후 재연결 시도", "WARN");
        _events.disconnected();
        if (_link.stopped()) {
            _stop();
            return;
        }
        _pause.start(_t.reconnect_delay_ms);
    }

    void _close_socket(bool was_open) {
        if (!_sock) return;
        QTcpSocket* s = _sock;
        _sock = nullptr;
        // Cut off before the shutdown below, whose own signals would otherwise come back into this
        // client as another failure.
        s->disconnect(this);
        if (was_open && !_close_sent && s->state() == QAbstractSocket::ConnectedState) {
            // The status code goes high byte first: 3 * 256 + 232 = 1000, a normal closure.
            const char normal[2] = {0x03, static_cast<char>(0xE8)};  // 1000
            s->write(ws::client_frame(ws::Opcode::close, normal, 2, QRandomGenerator::global()->generate()));
            _close_sent = true;
        }
        s->flush();
        s->disconnectFromHost();
        // Deleted later because this can run inside one of the socket's own signals.
        s->deleteLater();
    }

    // Frames handed over by other threads; those meant for a connection that
    // is gone fail like a send on a closed connection.
    void _flush() {
        for (FeedLink::Out& o : _link._take()) {
            // A frame queued on connection 3 but flushed while 4 is open is logged as failed, not
            // sent on the new connection.
            if (_state == State::open && o.connection == _connection) {
                if (!_write_frame(ws::Opcode::text, o.text.data(), o.text.size()))
                    _send_failed(_sock ? _sock->errorString().toStdString() : "socket closed");
            } else {
                _send_failed("the connection is closed");
            }
        }
    }
    static void _send_failed(const std::string& error) {
        debug_log("WS 전송 오류: " + error, "ERROR");
        print_line("[WS] 전송 오류: " + error);
    }

    void _stop() {
        if (_state == State::stopped) return;
        // Must come before the state changes, so that frames queued before the stop still go out
        // on an open connection.
        _flush();
        const bool was_open = _state == State::open;
        const bool was_trying = was_open || _state == State::connecting || _state == State::handshaking;
        _state = State::stopped;
        _deadline.stop();
        _pause.stop();
        _link._closed();
        // From the waiting state there is nothing to announce, as _drop has already reported the
        // connection as down.
        if (was_trying) _events.set_connected(false);
        _close_socket(was_open);
        _loop.quit();
    }

    bool _write_frame(ws::Opcode op, const char* data, size_t len) {
        return _write_all(ws::client_frame(op, data, len, QRandomGenerator::global()->generate()));
    }
    bool _write_all(const QByteArray& bytes) {
        if (!_sock || _sock->state() != QAbstractSocket::ConnectedState) return false;
        // True means that Qt has taken all the bytes into its buffer, not that the server has
        // received them.
        return _sock->write(bytes) == bytes.size();
    }

    const FeedEndpoint _ep;
    const FeedTimings _t;
    FeedLink& _link;
    FeedEvents& _events;
    const size_t _max;
    QEventLoop& _loop;

    State _state = State::idle;
    QTcpSocket* _sock = nullptr;
    QTimer _deadline;  // connect time-out, then receive time-out
    QTimer _pause;     // the wait before the next attempt
    ws::FrameReader _reader;
    QByteArray _host_port, _resource, _key, _reply;
    std::string _where;
    uint64_t _connection = 0;
    uint64_t _connections = 0;
    bool _close_sent = false;
};

// ---- the handle other threads hold ----------------------------------------------

bool FeedLink::send(std::string text) {
    std::lock_guard<std::mutex> l(_m);
    // A true result only promises that the text was queued for the connection open now; a later
    // write failure shows up in the log.
    if (_stopped || _open == 0) return false;
    _out.push_back({_open, std::move(text)});
    // One posted flush takes the whole queue, so three quick sends can cost a single queued call.
    if (_client && !_flush_posted) {
        _flush_posted = true;
        FeedClient* c = _client;
        QMetaObject::invokeMethod(c, [c] { c->flush(); }, Qt::QueuedConnection);
    }
    return true;
}

bool FeedLink::is_open() const {
    std::lock_guard<std::mutex> l(_m);
    return _open != 0 && !_stopped;
}

void FeedLink::stop() {
    std::lock_guard<std::mutex> l(_m);
    if (_stopped) return;
    _stopped = true;
    if (_client) {
        FeedClient* c = _client;
        // Posted with the mutex held: the client's destructor needs it in _detach, so the client
        // cannot go away between the check and the post.
        QMetaObject::invokeMethod(c, [c] { c->stop_now(); }, Qt::QueuedConnection);
    }
}

bool FeedLink::stopped() const {
    std::lock_guard<std::mutex> l(_m);
    return _stopped;
}

bool FeedLink::_attach(FeedClient* c) {
    std::lock_guard<std::mutex> l(_m);
    // A stop before this point had no client to post to, so the loop must not start: nothing would
    // tell it to quit.
    if (_stopped) return false;
    _client = c;
    return true;
}

void FeedLink::_detach() {
    std::lock_guard<std::mutex> l(_m);
    _client = nullptr;
    _open = 0;
}

void FeedLink::_opened(uint64_t connection) {
    std::lock_guard<std::mutex> l(_m);
    _open = connection;
}

void FeedLink::_closed() {
    std::lock_guard<std::mutex> l(_m);
    _open = 0;
}

std::deque<FeedLink::Out> FeedLink::_take() {
    std::lock_guard<std::mutex> l(_m);
    // Cleared under the same lock as the swap. A send after this posts its own flush; if the flag
    // were cleared later, its frame could be left waiting.
    _flush_posted = false;
    std::deque<Out> out;
    out.swap(_out);
    return out;
}

void run_feed_loop(const FeedEndpoint& endpoint, const FeedTimings& timings, FeedLink& link, FeedEvents& events,
                   size_t max_message_bytes) {
    QEventLoop loop;
    FeedClient client(endpoint, timings, link, events, max_message_bytes, loop);
    if (!link._attach(&client)) return;
    // Deferred until exec runs, because a quit before that has no effect: a stop found by the
    // first attempt would be lost and the loop would run on.
    QTimer::singleShot(0, &client, [&client] { client.begin(); });
    loop.exec();
}

}  // namespace pelamir
