// The live list: one "data" message's stocks filtered, scored, ordered and
// split into what the window keeps, the alerts it raises and the rows the
// live tab shows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "feed/live/feed_stock.h"
#include "feed/live/live_stock.h"

namespace pelamir {

// The 33 words whose presence in a name keeps a stock out of the live list.
extern const std::vector<std::string> forbidden;

// A list the live list cannot read; nothing of the window changes.
class LiveListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LiveAlert {
    std::vector<std::string> names;
    std::string mode;  // "first", "enter" or "leave"
};

// The codes of one list's main zone, looked up by hash. Codes of a
// processed list are that list's texts (the set keeps the list alive);
// codes inserted one by one are copied.
class CodeSet {
public:
    CodeSet() = default;
    CodeSet(std::initializer_list<std::string> codes);
    CodeSet(const CodeSet& o) { *this = o; }
    CodeSet& operator=(const CodeSet& o);
    CodeSet(CodeSet&&) = default;
    CodeSet& operator=(CodeSet&&) = default;

    bool empty() const { return _codes.empty(); }
    size_t size() const { return _codes.size(); }
    size_t count(std::string_view code) const;
    void insert(std::string_view code);
    void clear();
    // In the order they were first inserted.
    std::vector<std::string_view>::const_iterator begin() const { return _codes.begin(); }
    std::vector<std::string_view>::const_iterator end() const { return _codes.end(); }

    // The codes of `list`, added with their hashes (each once).
    void reset(FeedStocksPtr list);
    void add_from_list(std::string_view code, uint64_t hash);

private:
    void add(std::string_view code, uint64_t hash);
    FeedStocksPtr _from;
    std::vector<std::unique_ptr<std::string>> _own;  // the texts of inserted codes
    std::vector<std::string_view> _codes;
    std::vector<uint64_t> _hashes;
    std::vector<uint32_t> _slots;  // index + 1 into _codes; 0 is empty
};

// One stock of the live list as it was ranked: the received record it came
// from and its scores.
struct LiveEntry {
    const FeedStock* f = nullptr;
    double rate = 0;     // as compared
    uint64_t hash = 0;   // of the code
    uint8_t r_s = 0;     // rise score, 1 to 3
    uint8_t v_s = 0;     // trading-value score, 1 to 3
    uint8_t bucket = 0;
    uint8_t zone = 0;    // main zone, trade zone or another (see live_list.cpp)
    bool large = false;  // a market cap of 100000 or more
    bool major = false;  // its code is one of the main zone's
};

// Live stocks the window keeps: those of a processed list are made into
// LiveStocks only when they are read (the 15:32 save, the hourly timeline),
// from the list's records, which the list keeps alive; stocks put together
// otherwise are kept as they are.
class LiveStockList {
public:
    LiveStockList() = default;
    LiveStockList(std::initializer_list<LiveStock> stocks) : _own(stocks) {}
    LiveStockList(std::vector<LiveStock> stocks) : _own(std::move(stocks)) {}

    bool empty() const { return size() == 0; }
    size_t size() const { return _from ? _entries.size() : _own.size(); }
    // Every stock, in order.
    std::vector<LiveStock> stocks() const;
    LiveStock operator[](size_t i) const;
    // Read in place, without making the stock.
    std::string_view code(size_t i) const;
    std::string_view name(size_t i) const;
    // Changing the list makes its stocks first.
    LiveStock& operator[](size_t i);
    void push_back(LiveStock s);

    // The stocks of one list, in order: `entries` point into `list`.
    void reset(FeedStocksPtr list);
    void add(const LiveEntry& e) { _entries.push_back(e); }

private:
    void own();
    FeedStocksPtr _from;
    std::vector<LiveEntry> _entries;
    std::vector<LiveStock> _own;
};

struct LiveUpdate {
    FeedStocksPtr list;              // the list taken; what follows points into it
    std::vector<LiveEntry> kept;     // the whole live list, in the order received
    // The entries the window keeps or alerts on, in order: the two trading
    // zones and every entry whose code is in the main zone. The rest of the
    // list is only counted, and searched for the first rows.
    std::vector<LiveEntry> ordered;
    LiveStockList top;               // the two trading zones, in order
    CodeSet major_codes;
    LiveStockList major_list;
    std::vector<LiveAlert> alerts;   // at most "first", or "enter" then "leave"
    std::string rows_json;           // the first 15 rows, as a JSON array
    std::string status;              // the footer status

    // The whole live list: its length, and its i-th stock in order (the
    // whole list is ordered only when a stock of it is asked for).
    size_t size() const { return kept.size(); }
    LiveStock stock(size_t i) const;

    // Room reused from one list to the next.
    std::vector<LiveEntry> work_entries, work_before;
    mutable std::vector<LiveEntry> whole;  // the whole list in order, once asked for
    mutable bool whole_ordered = false;
    std::vector<const LiveEntry*> work_codes, work_current;
    std::vector<uint8_t> work_placed;
    std::vector<uint32_t> work_slots;
    struct RankKey {
        double rate;
        uint32_t at;    // place in the list received
        uint32_t seed;  // place in the list before last, where it was there
    };
    std::vector<RankKey> work_keys, work_keys_tmp;
    std::vector<std::pair<uint64_t, uint32_t>> work_seeds;  // code hash, place + 1
    // What the word filter found of the names seen before (the same names
    // come list after list), in a table by hash over their texts.
    struct NameSeen {
        uint64_t hash = 0;
        uint32_t at = 0, size = 0;
        bool used = false, forbidden = false;
    };
    std::vector<NameSeen> names_seen;
    std::string names_text;
    size_t names_count = 0;
};

// Zone colour of a server zone text ("#404040" for any other text).
const char* zone_color(std::string_view zone);
// The rise score of a rate and the trading-value score of a value at a
// market cap, 1 to 3 each.
int rise_score(double rate);
int value_score(double value, double m_cap);
// Sort bucket 0..3 from the two scores.
int live_bucket(int r_s, int v_s);
// True when the name holds a forbidden word (Latin letters compared in upper case).
bool is_forbidden_name(std::string_view name);

// Processes one list against the previous main-zone state into `out`, whose
// room is kept from one list to the next (the window swaps what it keeps
// with it). Throws LiveListError at the first record it cannot read; `out`
// is then half written and the caller keeps its state.
void select_live(const FeedStocksPtr& in, const CodeSet& prev_major_codes, const LiveStockList& prev_major_list,
                 bool alerts_on, LiveUpdate& out);
// The same into a fresh result.
LiveUpdate select_live(const FeedStocksPtr& in, const CodeSet& prev_major_codes,
                       const LiveStockList& prev_major_list, bool alerts_on);

}  // namespace pelamir
