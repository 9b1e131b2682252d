// One entry of the live list as the feed delivers it.
#pragma once

#include <cstdint>
#include <string>

namespace pelamir {

// A number kept the way the feed sent it: as an integer or as a decimal.
// Whether it was an integer decides how it is written back as text ("5" vs
// "5.0"), so the two kinds are never merged.
struct FeedNumber {
    bool is_integer = true;
    // For a decimal the feed reader read from at most 14 digits: how many of
    // them followed the point (the text is written back from that without
    // searching for it); -1 when not known. It never changes the value.
    int8_t places = -1;
    int64_t integer = 0;
    double decimal = 0.0;

    static FeedNumber of_integer(int64_t v) {
        FeedNumber n;
        n.integer = v;
        return n;
    }
    static FeedNumber of_decimal(double v) {
        FeedNumber n;
        n.is_integer = false;
        n.decimal = v;
        return n;
    }
    double value() const { return is_integer ? static_cast<double>(integer) : decimal; }
};

struct LiveStock {
    std::string code;         // stock code as the feed gives it; empty when it gave none
    std::string name;         // as the feed gives it
    FeedNumber price;         // won; 0 when the feed gave none
    FeedNumber rate;          // the day's change in percent
    FeedNumber value;         // trading value, 억 won
    FeedNumber m_cap;         // market capitalisation, 억 won; 0 when the feed gave none
    int r_s = 0;              // rise score, 1 to 3
    int v_s = 0;              // trading-value score, 1 to 3
    int t_s = 0;              // rate score plus trading score, 2 to 6
    std::string zone;         // zone label as the feed gives it
    std::string zone_color;   // the zone's colour
    std::string size_class;   // "대형" from a market cap of 100000 on, else "중소형"
};

}  // namespace pelamir
