// The strong stocks of one session: the server's candidate list of a trading
// session cut at 20 entries, filtered, scored, zoned and ordered, and the
// store rows that replace that session's rows of the day.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "app/json.h"
#include "feed/live/feed_stock.h"
#include "feed/live/live_stock.h"
#include "store/ds_store.h"

namespace pelamir {

// Entries of a session's list that are examined; the rest are never read.
constexpr size_t kDsExamined = 20;

// A list the analysis cannot read (not a list, an entry that is not an
// object, a member of the wrong kind); nothing of the store changes.
class DsAnalysisError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One kept stock of one analysis.
struct DsScored {
    std::string code, name;
    FeedNumber price, rate, value, m_cap;  // as received; 0 for a missing price, value or market cap
    int r_s = 0, v_s = 0, t_s = 0;
    std::string zone;        // "주력" or "관찰"
    std::string size_class;  // "대형", "중형" or "중소형"
};

// Size class by market capitalisation in 억 won.
const char* ds_size_class(double m_cap);
int ds_rate_score(double rate);
int ds_value_score(const std::string& size_class, double value);
// "주력" for a rate score of 3 with a trading score of at least 2, else "관찰".
const char* ds_zone(int r_s, int v_s);

// The session's strong stocks, main zone first, then by falling trading
// value (equal keys keep the received order). Throws DsAnalysisError at the
// first entry among those examined that cannot be read.
std::vector<DsScored> analyse_ds_stocks(const FeedStocks& stocks);

// The store with the group (day, session) replaced: every other row in its
// place, then one row per scored stock, all with the same time.
std::vector<DsRow> ds_store_with_session(std::vector<DsRow> rows, const std::string& day, const std::string& session,
                                         const std::string& time, const std::vector<DsScored>& scored);

// "당일강세 분석 완료 (" session ", " count "개)".
std::string ds_done_status(const std::string& session, size_t count);

// A list of stocks as plain JSON (a saved session, a data-server session)
// read into the same records the feed's own lists use. A value that is not a
// list gives a list with `fault` set.
FeedStocks feed_stocks_from_json(const Json& list);

}  // namespace pelamir
