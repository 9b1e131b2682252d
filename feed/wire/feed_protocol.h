// The feed's messages: the client's frames, and the parse and hand-over of
// every server message into the main window's mailboxes.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/ceilings.h"
#include "app/json.h"
#include "feed/strong/ds_pending.h"
#include "feed/live/feed_stock.h"
#include "feed/themes/theme_rate_pending.h"
#include "shell/mailbox.h"

namespace pelamir {

// ---- client to server -------------------------------------------------------

Json feed_auth(const std::string& token);
// A request without members: "request_today_stocks", "request_ds_saved",
// "request_data", "request_index".
Json feed_request(const char* type);
Json feed_price_request(const std::string& code, const std::string& req_id, const std::string& orig_code);
Json feed_min_chart_request(const std::string& code);
// The text of one client frame: members in order, ", " and ": ", every
// non-ASCII character escaped.
std::string encode_feed_frame(const Json& msg);

// ---- server to client -------------------------------------------------------

// A received message that ends the connection: text that is not JSON, JSON
// that is not an object, or a member the hand-over cannot take.
class FeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The mailboxes the messages are written into (the main window's members).
struct FeedMailboxes {
    Mailbox<FeedStocksPtr>* data = nullptr;
    Mailbox<Json>* zone = nullptr;
    Mailbox<DsPending>* ds = nullptr;  // added to, never replaced
    Mailbox<Json>* price = nullptr;
    Mailbox<Json>* support_line = nullptr;
    Mailbox<Json>* min_chart = nullptr;
    Mailbox<Json>* today = nullptr;
    Mailbox<Json>* all_close = nullptr;
    Mailbox<Json>* index = nullptr;  // merged, never replaced
    Mailbox<ThemeRatePending>* theme_rate_pending = nullptr;
    Mailbox<Json>* theme = nullptr;
    Mailbox<Json>* ds_saved = nullptr;
};

// Up to two GUI-thread handlers, queued in this order.
struct FeedHandlers {
    const char* first = nullptr;
    const char* second = nullptr;
};

// Where parsed messages go.
class FeedTarget {
public:
    virtual ~FeedTarget() = default;
    // Runs `write` on the mailboxes (when given) and then queues `handlers`,
    // as one step with respect to the receiver's end of life: once the
    // receiver is gone, nothing is written or queued and the answer is false.
    virtual bool hand_over(const std::function<void(const FeedMailboxes&)>& write, FeedHandlers handlers) = 0;
    // The whole merged index map after an "index_data" (a copy), for the
    // cache file. Called on the feed thread between the merge and the queuing.
    virtual void index_merged(const Json& index) = 0;
};

// Parses received messages and hands them over. One per feed thread (it keeps
// the parser's buffers between messages).
// Index names the top bar reads are always kept; of any other names in
// "index_data" only this many are.
constexpr size_t kIndexMaxOtherKeys = 32;

class FeedDispatcher {
public:
    // `fast_data` false reads "data" messages with the general parse too (the
    // tests and the fuzz target hold the two readers against each other).
    // A "data" or "ds_data" list keeps its first `max_stocks` entries; the
    // rest are read past, not kept, and counted in one WARN line.
    explicit FeedDispatcher(bool fast_data = true, size_t max_stocks = kMaxListedStocks);
    ~FeedDispatcher();
    FeedDispatcher(const FeedDispatcher&) = delete;
    FeedDispatcher& operator=(const FeedDispatcher&) = delete;

    // One whole message (UTF-8 JSON text). Everything is parsed before a
    // mailbox is touched, so a failing message writes nothing. Messages of
    // an unknown type or without a text "type" are ignored. A number beyond
    // what a 64-bit integer or a double holds reads as null: a member that
    // cannot be read, not a broken message. Throws FeedError.
    void dispatch(const char* data, size_t len, FeedTarget& target);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace pelamir
