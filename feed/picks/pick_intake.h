// The feed server's own saved picks ("today_stocks", "all_close_data") as
// rows of the pick store.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "app/json.h"
#include "store/pick_store.h"

namespace pelamir {

class IntakeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A server value as store text: texts unchanged, integers as digits,
// decimals in the number text form; missing (or null) gives `fallback`.
std::string server_text(const Json& entry, const char* field, const char* fallback);

// A new store row for one server pick of `date`; the edge levels only when
// `with_edges` (today's picks carry them).
PickRow server_pick_row(const std::string& date, const Json& entry, bool with_edges);

// Appends today's picks whose (save day, code) the store does not hold yet;
// returns how many were added. Throws IntakeError for an entry that is not
// an object.
int intake_today(const std::string& date, const Json& stocks, std::vector<PickRow>& rows);

struct AllCloseCounts {
    int added = 0, updated = 0;
};
// Rewrites 종가 and 등락률 of known picks and appends the others.
AllCloseCounts intake_all_close(const Json& data, std::vector<PickRow>& rows);

// The console listing of an "all_close_data" message. Throws IntakeError for
// a date whose value is not a list of objects.
std::vector<std::string> all_close_listing(const Json& data);

}  // namespace pelamir
