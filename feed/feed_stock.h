// One stock as the feed server sends it in its live lists and strong-stock
// sessions, read straight from the frame into typed fields.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "feed/live_stock.h"

namespace pelamir {

// Members the server may leave out carry a presence flag: each reader applies
// its own default to a missing one. Numbers keep whether they came as an
// integer or a decimal.
struct FeedStock {
    std::string code;  // may end in a venue suffix after "_" ("_AL", "_NX")
    std::string name;
    FeedNumber price;  // won
    FeedNumber rate;   // the day's change, percent
    FeedNumber value;  // trading value, 억 won
    FeedNumber m_cap;  // market capitalisation, 억 won
    std::string zone;  // the server's zone label ("data" lists only)
    bool has_code = false, has_name = false, has_price = false, has_rate = false, has_value = false,
         has_m_cap = false, has_zone = false;
    // Empty for a sound record. Otherwise the entry is not an object, or one
    // of its members has a kind no reader can take (a text or null where a
    // number belongs, a number where a text belongs, an integer beyond 64
    // bits); the text names the first such member. The record stays in its
    // list so that the reader fails at it, in list order.
    std::string fault;
    // Which members had the wrong kind (the FeedStock::BAD_* bits), so each
    // reader can fail only on the members it reads; a record that is not an
    // object has every bit set.
    unsigned bad = 0;
    enum : unsigned {
        BAD_CODE = 1, BAD_NAME = 2, BAD_PRICE = 4, BAD_RATE = 8, BAD_VALUE = 16, BAD_M_CAP = 32, BAD_ZONE = 64,
        BAD_ALL = 127
    };
};

// The "stocks" of one "data" message. `fault` is non-empty when the member
// was there but was not a list (the reader fails on it); a missing member is
// an empty, sound list.
struct FeedStocks {
    std::vector<FeedStock> stocks;
    std::string fault;
};

// What the live-list mailbox holds: shared, never changed after it is made.
using FeedStocksPtr = std::shared_ptr<const FeedStocks>;

}  // namespace pelamir
