/*
 * Stores a list's texts in a chain of heap blocks and copies whole lists with them. Texts fill the
 * newest block; when one doesn't fit, another block is linked in front, and earlier ones stay put
 * until release, so views hold.
 */
#include "feed/live/feed_stock.h"

#include <algorithm>
#include <new>

namespace pelamir {

namespace {
// A list's texts come to a few dozen bytes a record; blocks start at this
// size and double, unless a size was asked for.
constexpr size_t kFirstBlock = 4096;
}  // namespace

// The blocks change owner without moving; the source is emptied so its destructor frees nothing.
FeedTexts& FeedTexts::operator=(FeedTexts&& o) noexcept {
    if (this != &o) {
        release();
        _last = o._last;
        _at = o._at;
        _left = o._left;
        _kept = o._kept;
        o._last = nullptr;
        o._at = nullptr;
        o._left = o._kept = 0;
    }
    return *this;
}

void FeedTexts::reserve(size_t bytes) {
    if (bytes > _left) grow(bytes);
}

void FeedTexts::grow(size_t at_least) {
    // With 10000 bytes kept, a 20-byte text that doesn't fit gets a 10000-byte block.
    const size_t size = std::max({at_least, kFirstBlock, _kept});
    void* raw = ::operator new(sizeof(Block) + size);
    Block* b = static_cast<Block*>(raw);
    b->previous = _last;
    _last = b;
    _at = reinterpret_cast<char*>(b + 1);
    _left = size;
}

void FeedTexts::release() {
    while (_last) {
        Block* previous = _last->previous;
        ::operator delete(_last);
        _last = previous;
    }
    _at = nullptr;
    _left = 0;
}

FeedStocks& FeedStocks::operator=(const FeedStocks& o) {
    if (this == &o) return *this;
    // Built aside, so a failed allocation leaves the target untouched.
    FeedStocks copy;
    copy.fault = o.fault;
    copy.stocks.reserve(o.stocks.size());
    // One block then holds every text.
    copy.texts.reserve(o.texts.kept());
    for (const FeedStock& s : o.stocks) copy.add(s);
    return *this = std::move(copy);
}

std::string_view feed_stock_fault(unsigned bad) {
    static const std::pair<unsigned, std::string_view> names[] = {
        {FeedStock::BAD_CODE, "\"code\" is not a text"},     {FeedStock::BAD_NAME, "\"name\" is not a text"},
        {FeedStock::BAD_PRICE, "\"price\" is not a number"}, {FeedStock::BAD_RATE, "\"rate\" is not a number"},
        {FeedStock::BAD_VALUE, "\"value\" is not a number"}, {FeedStock::BAD_M_CAP, "\"m_cap\" is not a number"},
        {FeedStock::BAD_ZONE, "\"zone\" is not a text"},
    };
    // Table order decides: 6 (name and price) reports the name; 0 gives an empty view.
    for (const auto& [bit, text] : names)
        if (bad & bit) return text;
    return {};
}

}  // namespace pelamir
