// The WebSocket wire (RFC 6455) as the feed client needs it: the opening
// handshake, masked client frames, and a reader that turns the server's byte
// stream into whole messages and control frames.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

namespace pelamir::ws {

enum class Opcode : uint8_t { continuation = 0x0, text = 0x1, binary = 0x2, close = 0x8, ping = 0x9, pong = 0xA };

// The peer broke the protocol; the connection cannot go on.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fresh random Sec-WebSocket-Key (16 random bytes, base64).
QByteArray new_key();
// The Sec-WebSocket-Accept value the server must answer for `key`.
QByteArray accept_for(const QByteArray& key);
// The client's opening request for `resource` ("/" or a path with query) on
// `host_port`; only the headers the protocol requires.
QByteArray handshake_request(const QByteArray& host_port, const QByteArray& resource, const QByteArray& key);
// Checks the server's answer to the opening request. Returns the length of
// the answer's header (the bytes after it are frames), or 0 while it is
// incomplete. Throws ProtocolError for a refusal or a malformed answer, and
// when the header grows beyond `max_header` bytes.
size_t check_handshake_reply(const char* data, size_t len, const QByteArray& key, size_t max_header = 16384);

// One client frame: FIN set, masked with `mask_key`.
QByteArray client_frame(Opcode op, const char* payload, size_t len, uint32_t mask_key);
// Same, with a random mask key.
QByteArray client_frame(Opcode op, const QByteArray& payload);

// What the reader yields, in stream order.
struct Event {
    enum Kind { message, ping, pong, close } kind = message;
    bool binary = false;     // message: it came as a binary message
    std::string payload;     // message: the joined fragments; ping/pong: the payload; close: code + reason
};

// Server frames from a byte stream. Rejects masked frames, reserved bits,
// unknown opcodes, oversized or fragmented control frames, stray
// continuations and messages beyond `max_message_bytes` (checked from the
// length field, before anything is kept).
class FrameReader {
public:
    explicit FrameReader(size_t max_message_bytes) : _max(max_message_bytes) {}
    // Appends received bytes and decodes every frame they complete; throws
    // ProtocolError at the first violation.
    void feed(const char* data, size_t len);
    bool next(Event* out);
    size_t buffered() const { return _buf.size() - _pos; }

private:
    bool _decode_one();
    size_t _max;
    std::string _buf;
    size_t _pos = 0;
    bool _in_message = false;
    bool _message_binary = false;
    std::string _message;
    std::deque<Event> _events;
};

}  // namespace pelamir::ws
