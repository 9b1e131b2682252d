// The WebSocket wire: handshake, the exact bytes of client frames, and the
// reader's handling of whole, split, fragmented and broken server frames.
#include <QtTest>

#include "feed/wire/ws_frame.h"

using namespace pelamir::ws;

// Builds an unmasked frame as a server sends it. The caller gives the whole first byte, final bit
// and opcode together, so fragments and broken frames can be made too; the shortest length form
// that fits is chosen.
static QByteArray server_frame(uint8_t first, const QByteArray& payload) {
    QByteArray f;
    f.append(static_cast<char>(first));
    const int n = payload.size();
    if (n < 126) {
        // Below 126 the length fits the low seven bits, which leaves the top bit, the mask flag,
        // clear.
        f.append(static_cast<char>(n));
    } else if (n <= 0xFFFF) {
        // 126 announces a two-byte length, high byte first: 300 goes out as 0x01 0x2C.
        f.append(static_cast<char>(126));
        f.append(static_cast<char>(n >> 8));
        f.append(static_cast<char>(n & 0xFF));
    } else {
        f.append(static_cast<char>(127));
        // Eight bytes, high byte first. The widening to 64 bits must come before the shift, since
        // shifting a 32-bit int by 56 is undefined.
        for (int s = 56; s >= 0; s -= 8) f.append(static_cast<char>((static_cast<quint64>(n) >> s) & 0xFF));
    }
    return f + payload;
}

class TestWsFrame : public QObject {
    Q_OBJECT
private slots:
    void acceptKeyAndRequest() {
        // The worked example of the protocol's own text.
        QCOMPARE(accept_for("dGhlIHNhbXBsZSBub25jZQ=="), QByteArray("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
        QCOMPARE(handshake_request("127.0.0.1:8765", "/", "a2V5"),
                 QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Key: a2V5\r\nSec-WebSocket-Version: 13\r\n\r\n"));
        // 24 characters are the base64 form of 16 bytes.
        QCOMPARE(new_key().size(), 24);
        QVERIFY(new_key() != new_key());
    }

    void handshakeReply_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("header");  // -1: refused
        const QByteArray key = "dGhlIHNhbXBsZSBub25jZQ==";
        const QByteArray ok = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
        // The result counts the header up to and including its blank line.
        QTest::newRow("complete") << ok << ok.size();
        // Bytes after the blank line are left out of the count, so a caller can tell where the
        // first frame starts.
        QTest::newRow("frames follow") << ok + QByteArray("\x81\x00", 2) << ok.size();
        // Without the last CRLF the header has not ended: 0 means more bytes are needed, not a
        // refusal.
        QTest::newRow("incomplete") << ok.left(ok.size() - 2) << 0;
        const QByteArray loose = "HTTP/1.1 101 OK\r\nupgrade: WebSocket\r\nconnection: keep-alive, Upgrade\r\n"
                                 "sec-websocket-accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
        QTest::newRow("header case and lists") << loose << loose.size();
        QTest::newRow("refused") << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n") << -1;
        QTest::newRow("wrong accept") << QByteArray(ok).replace("s3pP", "AAAA") << -1;
        // Only the Upgrade header goes; "Connection: Upgrade" stays, as the pattern includes
        // "websocket".
        QTest::newRow("no upgrade") << QByteArray(ok).replace("Upgrade: websocket\r\n", "") << -1;
        QTest::newRow("not http") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << -1;
        // 20,017 bytes with no blank line must be refused; answering 0 here would let a peer keep
        // the caller waiting and buffering.
        QTest::newRow("endless header") << QByteArray("HTTP/1.1 101 OK\r\n") + QByteArray(20000, 'x') << -1;
    }
    void handshakeReply() {
        QFETCH(QByteArray, reply);
        QFETCH(int, header);
        const QByteArray key = "dGhlIHNhbXBsZSBub25jZQ==";
        if (header < 0) {
            QVERIFY_EXCEPTION_THROWN(check_handshake_reply(reply.constData(), reply.size(), key), ProtocolError);
        } else {
            QCOMPARE(check_handshake_reply(reply.constData(), reply.size(), key), static_cast<size_t>(header));
        }
    }

    // In the first case 0x82 is the mask flag plus length 2, and 'H' 0x48 ^ 0x01 gives 0x49, 'i'
    // 0x69 ^ 0x02 gives 0x6B.
    void clientFrameBytes() {
        // Header, mask key, then the payload XOR the key.
        QCOMPARE(client_frame(Opcode::text, "Hi", 2, 0x01020304), QByteArray("\x81\x82\x01\x02\x03\x04\x49\x6b", 8));
        // An empty payload still carries the mask flag and the four key bytes.
        QCOMPARE(client_frame(Opcode::pong, "", 0, 0xAABBCCDD), QByteArray("\x8A\x80\xAA\xBB\xCC\xDD", 6));
        const QByteArray mid(300, 'a');
        // A zero key leaves the payload unchanged, so it can be compared directly. 0xFE is the
        // mask flag plus 126, and 300 is 0x012C.
        QByteArray f = client_frame(Opcode::text, mid.constData(), mid.size(), 0);
        QCOMPARE(f.left(8), QByteArray("\x81\xFE\x01\x2C\x00\x00\x00\x00", 8));
        QCOMPARE(f.mid(8), mid);
        const QByteArray big(70000, 'b');
        f = client_frame(Opcode::binary, big.constData(), big.size(), 0);
        // 2 header bytes, 8 of length (70000 is 0x11170) and 4 of key make the 14.
        QCOMPARE(f.left(14), QByteArray("\x82\xFF\x00\x00\x00\x00\x00\x01\x11\x70\x00\x00\x00\x00", 14));
        QCOMPARE(f.size(), 14 + 70000);
    }

    void readsWholeSplitAndFragmentedMessages() {
        FrameReader r(1 << 20);
        // 0x01 opens a text message, 0x00 continues it and 0x80 ends it, with a ping in between.
        // The space after \xE8 also ends the hex escape, which would otherwise swallow the 'b'.
        QByteArray stream = server_frame(0x81, "{\"a\": 1}") + server_frame(0x89, "p1") +
                            server_frame(0x01, "fra") + server_frame(0x89, "p2") + server_frame(0x00, "gm") +
                            server_frame(0x80, "ent") + server_frame(0x82, QByteArray(300, 'z')) +
                            server_frame(0x81, "") + server_frame(0x8A, "") + server_frame(0x88, "\x03\xE8 bye");
        // One byte at a time: nothing comes out before a frame is whole.
        for (char c : stream) r.feed(&c, 1);
        // feed() has already turned the bytes into queued events, before next() is called at all.
        QCOMPARE(r.buffered(), size_t(0));
        // Kind and binary flag are packed into one int, so a binary message gives its kind times
        // 10, plus 1.
        QList<QPair<int, QByteArray>> got;
        Event e;
        while (r.next(&e)) got.append({e.kind * 10 + (e.binary ? 1 : 0), QByteArray::fromStdString(e.payload)});
        // Ten frames give eight events: the three fragments become one message, placed after "p2"
        // because it is complete only then. The close payload keeps its two code bytes.
        QList<QPair<int, QByteArray>> want = {
            {Event::message * 10, "{\"a\": 1}"}, {Event::ping * 10, "p1"},  {Event::ping * 10, "p2"},
            {Event::message * 10, "fragment"},  {Event::message * 10 + 1, QByteArray(300, 'z')},
            {Event::message * 10, ""},          {Event::pong * 10, ""},    {Event::close * 10, "\x03\xE8 bye"},
        };
        QCOMPARE(got, want);
    }

    void rejectsBrokenFrames_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // The explicit sizes matter in these rows: many contain zero bytes, at which a plain
        // literal would be cut off.
        QTest::newRow("masked") << QByteArray("\x81\x81\x00\x00\x00\x00x", 7) << "masked frame from the server";
        QTest::newRow("reserved bit") << QByteArray("\xC1\x01x", 3) << "reserved bits set in a frame";
        QTest::newRow("unknown data opcode") << QByteArray("\x83\x00", 2) << "unknown data opcode";
        QTest::newRow("unknown control opcode") << QByteArray("\x8B\x00", 2) << "unknown control opcode";
        QTest::newRow("fragmented ping") << QByteArray("\x09\x00", 2) << "fragmented control frame";
        // 0x7E is the 126 marker, already past the 125 bytes a control frame may carry, so the
        // header alone is enough to refuse it.
        QTest::newRow("long ping") << QByteArray("\x89\x7E\x00\x7E", 4) << "control frame too long";
        QTest::newRow("stray continuation") << QByteArray("\x80\x01x", 3) << "continuation without a message";
        QTest::newRow("message inside message") << QByteArray("\x01\x01x\x81\x01y", 6)
                                                << "new message inside a fragmented one";
        QTest::newRow("one-byte close") << QByteArray("\x88\x01\x03", 3) << "close frame with a one-byte body";
        // Refused from the length field alone, before the payload arrives.
        QTest::newRow("too large") << QByteArray("\x81\x7F\x00\x00\x00\x01\x00\x00\x00\x00", 10) << "message too large";
        // 768 + 257 = 1025, one byte over the reader's limit of 1024, though neither fragment
        // exceeds it alone. The second header suffices; its payload is never supplied.
        QTest::newRow("fragments too large") << QByteArray("\x01\x7E\x03\x00", 4) + QByteArray(768, 'a') +
                                                    QByteArray("\x80\x7E\x01\x01", 4)
                                             << "message too large";
        // The top bit of the 64-bit length is set, which gets its own error rather than "message
        // too large".
        QTest::newRow("length beyond 63 bits") << QByteArray("\x81\x7F\x80\x00\x00\x00\x00\x00\x00\x00", 10)
                                               << "frame length out of range";
    }
    void rejectsBrokenFrames() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // The size rows are built around this limit of 1024.
        FrameReader r(1024);
        try {
            r.feed(bytes.constData(), bytes.size());
            // Reached only if feed() accepted the bytes; the error must come from feed() itself,
            // as next() is not called.
            QFAIL("no error");
        } catch (const ProtocolError& e) {
            QCOMPARE(QString(e.what()), error);
        }
    }
};

// The tests work on byte arrays alone, so no application object or event loop is created.
QTEST_APPLESS_MAIN(TestWsFrame)
#include "test_ws_frame.moc"
