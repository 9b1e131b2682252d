// The price refresh of saved picks: which picks still miss the high of their
// current day, and what a price reply writes into them.
#pragma once

#include <QDate>
#include <cstdint>
#include <string>
#include <vector>

#include "app/json.h"
#include "store/pick_store.h"

namespace pelamir {

struct RefreshJob {
    std::string code;       // 종목코드 as stored
    std::string save_date;  // 저장일 as stored
    int64_t close_price = 0;
    int days_diff = 1;      // the day whose columns the reply completes
};

// A stored 종가 as whole won: digits (with an optional sign and surrounding
// blanks), or a decimal text with nothing after the point but zeros ("987.0");
// anything else reads as 0.
int64_t read_close_price(const std::string& text);

// Every pick whose current day (1 or 2 business days after its save day;
// later days count as day 2) has no high yet, in store order.
std::vector<RefreshJob> build_refresh_queue(const std::vector<PickRow>& rows, const QDate& today);

// The request's code: the stored code before its first "_", trimmed.
std::string request_code(const RefreshJob& job);

// The return of high H over close C in percent, rounded to 2 decimals
// (ties to even), as "+3.5%", "0.0%", "-0.25%", "-0.0%".
struct DayResult {
    std::string high, ret, mark;
};
DayResult day_result(const Json& high, int64_t close);

// Writes the reply's high into every row of the job's pick. Returns whether
// any row changed.
bool apply_price_reply(std::vector<PickRow>& rows, const RefreshJob& job, const Json& high);

// The reply's high as a number (0 when missing or not a number).
double reply_high(const Json& reply);

// Whether a reply names another pick than `job` (replies that echo the
// request's "req_id" or "orig_code").
bool reply_names_other_pick(const Json& reply, const RefreshJob& job);

}  // namespace pelamir
