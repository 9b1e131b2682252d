// Feed records as text, every member with its presence and kind, the same way
// for the program's records and for any other reader's: two readers agree on
// a list when its dumps are equal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline std::string number_dump(bool is_integer, int64_t i, double d) {
    char b[64];
    if (is_integer) std::snprintf(b, sizeof b, "i%lld", static_cast<long long>(i));
    else {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        std::snprintf(b, sizeof b, "d%016llx", static_cast<unsigned long long>(bits));
    }
    return b;
}
template <class N>
std::string num(const N& n) {
    return number_dump(n.is_integer, n.integer, n.decimal);
}

template <class S>
std::string feed_stock_dump(const S& s) {
    std::string o;
    o += "code=" + std::string(s.code) + "|name=" + std::string(s.name) + "|zone=" + std::string(s.zone);
    o += "|price=" + num(s.price) + "|rate=" + num(s.rate) + "|value=" + num(s.value) + "|m_cap=" + num(s.m_cap);
    o += "|has=" + std::to_string(s.has_code) + std::to_string(s.has_name) + std::to_string(s.has_price) +
         std::to_string(s.has_rate) + std::to_string(s.has_value) + std::to_string(s.has_m_cap) + std::to_string(s.has_zone);
    o += "|bad=" + std::to_string(s.bad) + "|fault=" + std::string(s.fault);
    return o;
}
template <class L>
std::vector<std::string> feed_list_dump(const L& l) {
    std::vector<std::string> out{"fault=" + std::string(l.fault)};
    for (const auto& s : l.stocks) out.push_back(feed_stock_dump(s));
    return out;
}
