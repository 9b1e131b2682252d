// The feed connection: one loop on the feed thread that connects, sends the
// token, receives and hands every message on, and reconnects after any
// failure, forever, until it is stopped.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace pelamir {

// The loop's times; the real ones by default, shorter ones in tests.
struct FeedTimings {
    int connect_timeout_ms = 10000;   // TCP connect plus opening handshake
    int receive_timeout_ms = 10000;   // longest silence of an open connection
    int reconnect_delay_ms = 5000;    // pause after a drop or a failed attempt
};

// The largest message accepted; a bigger one is a protocol error.
constexpr size_t kFeedMaxMessageBytes = size_t(32) << 20;

struct FeedEndpoint {
    QString url;    // "ws://host:port"
    QString token;  // sent in "auth" only; never logged
};

// What the loop tells its owner, on the feed thread.
class FeedEvents {
public:
    virtual ~FeedEvents() = default;
    // The connection opened (before "auth") or dropped.
    virtual void set_connected(bool on) = 0;
    // "auth" went out.
    virtual void connected() = 0;
    // After every drop and every failed attempt.
    virtual void disconnected() = 0;
    // One whole non-empty message; an exception ends the connection.
    virtual void message(const char* data, size_t len) = 0;
};

class FeedClient;
class FeedLink;

// Runs the loop on the calling thread (which needs no event loop of its
// own) until `link` is stopped.
void run_feed_loop(const FeedEndpoint& endpoint, const FeedTimings& timings, FeedLink& link, FeedEvents& events,
                   size_t max_message_bytes = kFeedMaxMessageBytes);

// The thread-safe handle on the loop's connection for every other thread.
class FeedLink {
public:
    // Queues one text frame for the connection open now and returns true; with
    // no open connection the text is dropped and the answer is false.
    bool send(std::string text);
    bool is_open() const;
    // Ends the loop: the open connection gets a close frame and no new
    // attempt is made; run_feed_loop returns soon after.
    void stop();
    bool stopped() const;

private:
    friend class FeedClient;
    friend void run_feed_loop(const FeedEndpoint&, const FeedTimings&, FeedLink&, FeedEvents&, size_t);
    struct Out {
        uint64_t connection;
        std::string text;
    };
    bool _attach(FeedClient* c);
    void _detach();
    void _opened(uint64_t connection);
    void _closed();
    std::deque<Out> _take();

    mutable std::mutex _m;
    FeedClient* _client = nullptr;
    bool _stopped = false;
    uint64_t _open = 0;  // id of the open connection, 0 while none
    bool _flush_posted = false;
    std::deque<Out> _out;
};

}  // namespace pelamir
