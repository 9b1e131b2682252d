#include "feed/live_json.h"

#include "app/json.h"
#include "app/numtext.h"

#include <cmath>

namespace pelamir {

void append_feed_number(std::string& out, const FeedNumber& n) {
    if (n.is_integer) out += std::to_string(n.integer);
    else if (std::isfinite(n.decimal)) out += number_text(n.decimal);
    else out += std::isnan(n.decimal) ? "NaN" : (n.decimal > 0 ? "Infinity" : "-Infinity");
}

void append_json_text(std::string& out, const std::string& text) {
    bool plain = true;
    for (unsigned char c : text)
        if (c < 0x20 || c == '"' || c == '\\' || c == 0xE2) {
            plain = false;
            break;
        }
    if (plain) {
        out += '"';
        out += text;
        out += '"';
    } else {
        out += json_quote(text, false, true);
    }
}

static void key(std::string& out, const char* k, bool first = false) {
    if (!first) out += ", ";
    out += '"';
    out += k;
    out += "\": ";
}

void append_live_stock(std::string& out, const LiveStock& s) {
    out += '{';
    key(out, "name", true);
    append_json_text(out, s.name);
    key(out, "code");
    append_json_text(out, s.code);
    key(out, "price");
    append_feed_number(out, s.price);
    key(out, "rate");
    append_feed_number(out, s.rate);
    key(out, "m_cap");
    append_feed_number(out, s.m_cap);
    key(out, "value");
    append_feed_number(out, s.value);
    key(out, "r_s");
    out += std::to_string(s.r_s);
    key(out, "v_s");
    out += std::to_string(s.v_s);
    key(out, "t_s");
    out += std::to_string(s.t_s);
    key(out, "zone");
    append_json_text(out, s.zone);
    key(out, "zone_color");
    append_json_text(out, s.zone_color);
    key(out, "size_class");
    append_json_text(out, s.size_class);
    out += '}';
}

void append_realtime_row(std::string& out, const LiveStock& s) {
    out += '{';
    key(out, "code", true);
    append_json_text(out, s.code);
    key(out, "name");
    append_json_text(out, s.name);
    key(out, "price");
    append_feed_number(out, s.price);
    key(out, "rate");
    append_feed_number(out, s.rate);
    key(out, "m_cap");
    append_feed_number(out, s.m_cap);
    key(out, "value");
    append_feed_number(out, s.value);
    key(out, "r_s");
    out += std::to_string(s.r_s);
    key(out, "v_s");
    out += std::to_string(s.v_s);
    key(out, "t_s");
    out += std::to_string(s.t_s);
    key(out, "zone");
    append_json_text(out, s.zone);
    out += '}';
}

void Timeline::set(const std::string& k, std::vector<LiveStock> stocks) {
    for (auto& h : hours)
        if (h.first == k) {
            h.second = std::move(stocks);
            return;
        }
    hours.emplace_back(k, std::move(stocks));
}

const std::vector<LiveStock>* Timeline::find(const std::string& k) const {
    for (const auto& h : hours)
        if (h.first == k) return &h.second;
    return nullptr;
}

std::string timeline_json(const Timeline& t) {
    std::string out = "{";
    bool first = true;
    for (const auto& h : t.hours) {
        if (!first) out += ", ";
        first = false;
        append_json_text(out, h.first);
        out += ": [";
        for (size_t i = 0; i < h.second.size(); ++i) {
            if (i) out += ", ";
            append_live_stock(out, h.second[i]);
        }
        out += ']';
    }
    out += '}';
    return out;
}

}  // namespace pelamir
