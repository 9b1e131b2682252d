// The feed's "data" messages read straight into typed records: simdjson's
// on-demand parser walks the text once and the records are written as it
// goes, without a document tree in between. Anything out of the ordinary is
// left to the dispatcher's general parse, which reads every message the same
// way this reader does.
#pragma once

#include <cstddef>
#include <memory>

#include "app/ceilings.h"
#include "app/json.h"
#include "feed/live/feed_stock.h"

namespace pelamir {

struct DataFrame {
    std::shared_ptr<FeedStocks> stocks;
    bool has_zone = false;  // "zone" there and neither null, false, 0, "", [] nor {}
    Json zone;
    size_t dropped = 0;  // entries of "stocks" past the reader's ceiling, read past and not kept
};

// One per feed thread: it keeps the parser and its buffers between messages.
class DataFrameReader {
public:
    // A list keeps its first `max_stocks` entries; the rest are read past
    // (still checked as JSON) and counted.
    explicit DataFrameReader(size_t max_stocks = kMaxListedStocks);
    ~DataFrameReader();
    DataFrameReader(const DataFrameReader&) = delete;
    DataFrameReader& operator=(const DataFrameReader&) = delete;

    // True with `out` filled when the text is one whole valid "data" message,
    // read to its end; escaped texts and member names are decoded as the
    // general parse decodes them. False, with `out` to be ignored, for
    // anything else: another message, text that is not JSON, or what this
    // reader leaves to the general parse (a lone surrogate, numbers beyond a
    // 64-bit integer or a double, values nested deeper than it walks).
    bool read(const char* data, size_t len, DataFrame* out);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace pelamir
