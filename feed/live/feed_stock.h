// One stock as the feed server sends it in its live lists and strong-stock
// sessions, read straight from the frame into typed fields.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "feed/live/live_stock.h"

namespace pelamir {

// The texts of one list's records, kept together in a few blocks: a record's
// texts are views into them, so a list of any length is made with a handful
// of allocations. Moving a store keeps every view valid; a store is never
// copied.
class FeedTexts {
public:
    FeedTexts() = default;
    FeedTexts(FeedTexts&& o) noexcept { *this = std::move(o); }
    FeedTexts& operator=(FeedTexts&& o) noexcept;
    FeedTexts(const FeedTexts&) = delete;
    FeedTexts& operator=(const FeedTexts&) = delete;
    ~FeedTexts() { release(); }

    // Makes room for `bytes` more before another block is needed.
    void reserve(size_t bytes);
    // A copy of `text` that lives as long as the store.
    std::string_view keep(std::string_view text) {
        if (text.empty()) return {};
        if (text.size() > _left) grow(text.size());
        char* at = _at;
        std::char_traits<char>::copy(at, text.data(), text.size());
        _at += text.size();
        _left -= text.size();
        _kept += text.size();
        return {at, text.size()};
    }
    // The same for a text with at least 32 readable bytes from its start
    // (one inside a padded buffer): a short one is copied as a whole block.
    std::string_view keep_padded(std::string_view text) {
        if (text.size() > 32 || _left < 32) return keep(text);
        char* at = _at;
        char block[32];
        std::char_traits<char>::copy(block, text.data(), 32);
        std::char_traits<char>::copy(at, block, 32);
        _at += text.size();
        _left -= text.size();
        _kept += text.size();
        return {at, text.size()};
    }
    // Bytes kept so far.
    size_t kept() const { return _kept; }

private:
    struct Block {
        Block* previous;
    };
    void grow(size_t at_least);
    void release();
    Block* _last = nullptr;
    char* _at = nullptr;
    size_t _left = 0, _kept = 0;
};

// Members the server may leave out carry a presence flag: each reader applies
// its own default to a missing one. Numbers keep whether they came as an
// integer or a decimal. Texts are views into the list's FeedTexts.
struct FeedStock {
    std::string_view code;  // may end in a venue suffix after "_" ("_AL", "_NX")
    std::string_view name;
    std::string_view zone;  // the server's zone label ("data" lists only)
    FeedNumber price;       // won
    FeedNumber rate;        // the day's change, percent
    FeedNumber value;       // trading value, 억 won
    FeedNumber m_cap;       // market capitalisation, 억 won
    bool has_code = false, has_name = false, has_price = false, has_rate = false, has_value = false,
         has_m_cap = false, has_zone = false;
    // Empty for a sound record. Otherwise the entry is not an object, or one
    // of its members has a kind no reader can take (a text or null where a
    // number belongs, a number where a text belongs, an integer beyond 64
    // bits); the text names the first such member. The record stays in its
    // list so that the reader fails at it, in list order.
    std::string_view fault;
    // Which members had the wrong kind (the FeedStock::BAD_* bits), so each
    // reader can fail only on the members it reads; a record that is not an
    // object has every bit set.
    unsigned bad = 0;
    enum : unsigned {
        BAD_CODE = 1, BAD_NAME = 2, BAD_PRICE = 4, BAD_RATE = 8, BAD_VALUE = 16, BAD_M_CAP = 32, BAD_ZONE = 64,
        BAD_ALL = 127
    };
};

// The fault of a record that is no object, and that of an object from its
// BAD_* bits: the first faulty member, in the order code, name, price, rate,
// value, m_cap, zone.
inline constexpr std::string_view kNotAnObject = "a stock that is not an object";
std::string_view feed_stock_fault(unsigned bad);

// The "stocks" of one "data" message. `fault` is non-empty when the member
// was there but was not a list (the reader fails on it); a missing member is
// an empty, sound list.
struct FeedStocks {
    std::vector<FeedStock> stocks;
    std::string fault;
    FeedTexts texts;  // what the records' texts point into

    FeedStocks() = default;
    FeedStocks(FeedStocks&&) = default;
    FeedStocks& operator=(FeedStocks&&) = default;
    // A copy keeps its texts in a store of its own.
    FeedStocks(const FeedStocks& o) { *this = o; }
    FeedStocks& operator=(const FeedStocks& o);

    // Appends a record whose texts are copied into this list.
    FeedStock& add(FeedStock s) {
        s.code = texts.keep(s.code);
        s.name = texts.keep(s.name);
        s.zone = texts.keep(s.zone);
        stocks.push_back(s);
        return stocks.back();
    }
};

// What the live-list mailbox holds: shared, never changed after it is made.
using FeedStocksPtr = std::shared_ptr<const FeedStocks>;

}  // namespace pelamir
