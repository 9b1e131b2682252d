// A frozen copy of the live path as it was before it was made fast: the
// DOM-based reading of "data" and "ds_data" frames into stock records, the
// live-list selection and the JSON of its rows. Kept only so that the
// equivalence test can hold the program's path against it, frame by frame;
// nothing of the program uses it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/json.h"

namespace liveref {

struct Number {
    bool is_integer = true;
    int64_t integer = 0;
    double decimal = 0.0;
    static Number of_integer(int64_t v) {
        Number n;
        n.integer = v;
        return n;
    }
    static Number of_decimal(double v) {
        Number n;
        n.is_integer = false;
        n.decimal = v;
        return n;
    }
    double value() const { return is_integer ? static_cast<double>(integer) : decimal; }
};

struct FeedStock {
    std::string code, name;
    Number price, rate, value, m_cap;
    std::string zone;
    bool has_code = false, has_name = false, has_price = false, has_rate = false, has_value = false,
         has_m_cap = false, has_zone = false;
    std::string fault;
    unsigned bad = 0;
    enum : unsigned {
        BAD_CODE = 1, BAD_NAME = 2, BAD_PRICE = 4, BAD_RATE = 8, BAD_VALUE = 16, BAD_M_CAP = 32, BAD_ZONE = 64,
        BAD_ALL = 127
    };
};

struct FeedStocks {
    std::vector<FeedStock> stocks;
    std::string fault;
};

class FeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one message meant for the live path and the strong-stock analysis.
struct Message {
    enum Kind { ignored, data, ds_data, ds_skipped, other } kind = ignored;
    FeedStocks stocks;        // data, ds_data
    bool has_zone = false;    // data: "zone" present and truthy
    pelamir::Json zone;       // data, when has_zone
    std::string session;      // ds_data
    std::string session_fault;
};

// One whole message. Throws FeedError as the connection-ending messages did.
Message read_message(const char* data, size_t len);

struct LiveStock {
    std::string code, name;
    Number price, rate, value, m_cap;
    int r_s = 0, v_s = 0, t_s = 0;
    std::string zone, zone_color, size_class;
};

class LiveListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LiveAlert {
    std::vector<std::string> names;
    std::string mode;
};

struct LiveUpdate {
    std::vector<LiveStock> ordered, top;
    std::unordered_set<std::string> major_codes;
    std::vector<LiveStock> major_list;
    std::vector<LiveAlert> alerts;
    std::string rows_json, status;
};

LiveUpdate select_live(const FeedStocks& in, const std::unordered_set<std::string>& prev_major_codes,
                       const std::vector<LiveStock>& prev_major_list, bool alerts_on);

// Every member of a live stock, in order, as the timeline writes it.
void append_live_stock(std::string& out, const LiveStock& s);

}  // namespace liveref
