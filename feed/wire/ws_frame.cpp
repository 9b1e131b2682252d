/*
 * Builds and reads the bytes of a WebSocket client connection. A connection starts with new_key,
 * whose result goes into handshake_request and again into check_handshake_reply, which returns the
 * offset where frames begin. Bytes from that offset on belong in FrameReader::feed, which decodes
 * as far as it can and queues events for next. Outgoing frames are built by client_frame and share
 * no state with the reader.
 */
#include "feed/wire/ws_frame.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

#include <cstring>

namespace pelamir::ws {

QByteArray new_key() {
    // Four 32-bit words give the 16 bytes, which base64 turns into 24 characters.
    quint32 raw[4];
    QRandomGenerator::system()->fillRange(raw);
    return QByteArray(reinterpret_cast<const char*>(raw), sizeof raw).toBase64();
}

// The key is hashed as its base64 text, not decoded first. The 20-byte SHA-1 digest becomes 28
// base64 characters.
QByteArray accept_for(const QByteArray& key) {
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

QByteArray handshake_request(const QByteArray& host_port, const QByteArray& resource, const QByteArray& key) {
    QByteArray r;
    r += "GET " + resource + " HTTP/1.1\r\n";
    r += "Host: " + host_port + "\r\n";
    r += "Upgrade: websocket\r\n";
    r += "Connection: Upgrade\r\n";
    r += "Sec-WebSocket-Key: " + key + "\r\n";
    r += "Sec-WebSocket-Version: 13\r\n";
    // The blank line ends the request header; without it the server would keep waiting for more
    // header lines.
    r += "\r\n";
    return r;
}

// Looks for one entry in a comma-separated header value, ignoring case and surrounding spaces, so
// "keep-alive, Upgrade" contains "upgrade". The token itself must be given in lower case.
static bool has_token(const QByteArray& list, const char* token) {
    for (const QByteArray& part : list.split(','))
        if (part.trimmed().toLower() == token) return true;
    return false;
}

size_t check_handshake_reply(const char* data, size_t len, const QByteArray& key, size_t max_header) {
    // The view borrows the caller's bytes without copying. Its four extra bytes let a header of
    // exactly max_header bytes still be found together with its terminator.
    const QByteArray view = QByteArray::fromRawData(data, static_cast<int>(std::min(len, max_header + 4)));
    const int end = view.indexOf("\r\n\r\n");
    if (end < 0) {
        if (len > max_header) throw ProtocolError("handshake: answer header too long");
        return 0;
    }
    // Splitting on the line feed leaves a carriage return on each line but the last, which
    // trimmed() removes.
    const QList<QByteArray> lines = QByteArray(data, end).split('\n');
    const QByteArray status = lines.value(0).trimmed();
    const QList<QByteArray> parts = status.split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/1."))
        throw ProtocolError("handshake: not an HTTP answer");
    if (parts[1] != "101") throw ProtocolError("handshake: status " + parts[1].toStdString());
    // A header that never appears stays empty and fails its check below; one that is repeated
    // keeps its last value.
    QByteArray upgrade, connection, accept;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        // Refuses a line with no colon (-1) as well as one with an empty name (0).
        if (colon <= 0) throw ProtocolError("handshake: malformed header line");
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "upgrade") upgrade = value;
        else if (name == "connection") connection = value;
        else if (name == "sec-websocket-accept") accept = value;
    }
    if (upgrade.toLower() != "websocket") throw ProtocolError("handshake: no websocket upgrade");
    if (!has_token(connection, "upgrade")) throw ProtocolError("handshake: no connection upgrade");
    // Compared exactly, because upper and lower case differ in base64.
    if (accept != accept_for(key)) throw ProtocolError("handshake: wrong accept key");
    return static_cast<size_t>(end) + 4;
}

QByteArray client_frame(Opcode op, const char* payload, size_t len, uint32_t mask_key) {
    QByteArray f;
    // 14 is the largest header: 2 fixed bytes, 8 of extended length and 4 of mask.
    f.reserve(static_cast<int>(len + 14));
    f.append(static_cast<char>(0x80 | static_cast<uint8_t>(op)));
    // The top bit of the second byte marks the frame as masked, and the low seven hold the length
    // or the marker 126 or 127. A length of 5 gives 0x85; a length of 300 gives 0xFE 0x01 0x2C.
    if (len < 126) {
        f.append(static_cast<char>(0x80 | len));
    } else if (len <= 0xFFFF) {
        f.append(static_cast<char>(0x80 | 126));
        f.append(static_cast<char>((len >> 8) & 0xFF));
        f.append(static_cast<char>(len & 0xFF));
    } else {
        f.append(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8) f.append(static_cast<char>((static_cast<uint64_t>(len) >> shift) & 0xFF));
    }
    // The mask goes out high byte first, so 0x11223344 is sent as 11 22 33 44. The payload must be
    // XORed in that same order for the server to undo it.
    const uint8_t mask[4] = {static_cast<uint8_t>(mask_key >> 24), static_cast<uint8_t>(mask_key >> 16),
                             static_cast<uint8_t>(mask_key >> 8), static_cast<uint8_t>(mask_key)};
    f.append(reinterpret_cast<const char*>(mask), 4);
    const int start = f.size();
    f.resize(start + static_cast<int>(len));
    char* out = f.data() + start;
    for (size_t i = 0; i < len; ++i) out[i] = static_cast<char>(static_cast<uint8_t>(payload[i]) ^ mask[i & 3]);
    return f;
}

QByteArray client_frame(Opcode op, const QByteArray& payload) {
    return client_frame(op, payload.constData(), static_cast<size_t>(payload.size()), QRandomGenerator::global()->generate());
}

void FrameReader::feed(const char* data, size_t len) {
    // Decoded bytes are dropped only once they make up at least half the buffer, so many small
    // frames don't each move the remainder. With 600 of 1000 bytes read, 400 are moved.
    if (_pos > 0 && _pos * 2 >= _buf.size()) {
        _buf.erase(0, _pos);
        _pos = 0;
    }
    _buf.append(data, len);
    // If a frame throws, events queued from earlier frames can still be taken with next, while
    // _pos stays at the offending frame.
    while (_decode_one()) {
    }
}

bool FrameReader::next(Event* out) {
    if (_events.empty()) return false;
    *out = std::move(_events.front());
    _events.pop_front();
    return true;
}

// Decodes the frame at the read position when it is complete.
bool FrameReader::_decode_one() {
    // Returning false leaves _pos and the message state untouched, so the same frame is parsed
    // again from its first byte after more data arrives.
    const size_t avail = _buf.size() - _pos;
    if (avail < 2) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(_buf.data() + _pos);
    const bool fin = p[0] & 0x80;
    if (p[0] & 0x70) throw ProtocolError("reserved bits set in a frame");
    const uint8_t op = p[0] & 0x0F;
    if (p[1] & 0x80) throw ProtocolError("masked frame from the server");
    uint64_t plen = p[1] & 0x7F;
    size_t header = 2;
    if (plen == 126) {
        if (avail < 4) return false;
        // The extended length is big-endian: bytes 0x01 0x00 mean 256.
        plen = (static_cast<uint64_t>(p[2]) << 8) | p[3];
        header = 4;
    } else if (plen == 127) {
        if (avail < 10) return false;
        plen = 0;
        for (int i = 0; i < 8; ++i) plen = (plen << 8) | p[2 + i];
        if (plen >> 63) throw ProtocolError("frame length out of range");
        header = 10;
    }
    const bool control = op >= 0x8;
    if (control) {
        if (op != 0x8 && op != 0x9 && op != 0xA) throw ProtocolError("unknown control opcode");
        if (!fin) throw ProtocolError("fragmented control frame");
        if (plen > 125) throw ProtocolError("control frame too long");
    } else {
        if (op != 0x0 && op != 0x1 && op != 0x2) throw ProtocolError("unknown data opcode");
        if (op == 0x0 && !_in_message) throw ProtocolError("continuation without a message");
        if (op != 0x0 && _in_message) throw ProtocolError("new message inside a fragmented one");
        // A continuation counts together with the fragments already joined: with a limit of 100,
        // 60 bytes kept and 50 more announced are refused.
        const uint64_t kept = op == 0x0 ? _message.size() : 0;
        if (plen > _max || kept + plen > _max) throw ProtocolError("message too large");
    }
    // avail is at least header here, so the subtraction can't wrap.
    if (avail - header < plen) return false;
    const char* body = _buf.data() + _pos + header;
    const size_t n = static_cast<size_t>(plen);
    // A control frame leaves _message alone, so a ping between two fragments is queued ahead of
    // the message it interrupts.
    if (control) {
        Event e;
        e.kind = op == 0x8 ? Event::close : op == 0x9 ? Event::ping : Event::pong;
        // A close body is either empty or starts with a two-byte code, so a single byte can't be
        // valid.
        if (e.kind == Event::close && n == 1) throw ProtocolError("close frame with a one-byte body");
        e.payload.assign(body, n);
        _events.push_back(std::move(e));
    } else {
        if (op != 0x0) {
            _in_message = true;
            // Only the first fragment carries the message type; continuations have opcode 0, so it
            // is remembered until the final one.
            _message_binary = op == 0x2;
            _message.clear();
        }
        _message.append(body, n);
        if (fin) {
            Event e;
            e.kind = Event::message;
            e.binary = _message_binary;
            e.payload.swap(_message);
            _message.clear();
            _in_message = false;
            _events.push_back(std::move(e));
        }
    }
    _pos += header + n;
    return true;
}

}  // namespace pelamir::ws
