/*
 * Writes live stocks as JSON text onto the end of a string the caller owns, and keeps the timeline
 * that holds them by hour. Writers for single numbers and texts feed one shared run of members,
 * and two object writers put their own members around it: the full form, which the timeline uses,
 * and a shorter one for a live row.
 */
#include "feed/live_json.h"

#include "app/json.h"
#include "app/numtext.h"

#include <charconv>
#include <cmath>

namespace pelamir {

// Decimals that are not finite become the bare words NaN, Infinity or -Infinity, which a script
// reads as values but a strict JSON parser refuses.
void append_feed_number(std::string& out, const FeedNumber& n) {
    if (n.is_integer) {
        char b[24];
        auto r = std::to_chars(b, b + sizeof b, n.integer);
        out.append(b, static_cast<size_t>(r.ptr - b));
    }
    else if (std::isfinite(n.decimal)) out += number_text(n.decimal);
    else out += std::isnan(n.decimal) ? "NaN" : (n.decimal > 0 ? "Infinity" : "-Infinity");
}

// Byte 0xE2 sends a text to json_quote because it leads U+2028 and U+2029 in UTF-8. Hangul
// syllables start with 0xEA to 0xED, so ordinary Korean names are still copied whole.
void append_json_text(std::string& out, const std::string& text) {
    bool plain = true;
    for (unsigned char c : text)
        if (c < 0x20 || c == '"' || c == '\\' || c == 0xE2) {
            plain = false;
            break;
        }
    if (plain) {
        out += '"';
        out.append(text);
        out += '"';
    } else {
        out += json_quote(text, false, true);
    }
}

// Appends a string literal without measuring it at run time.
template <size_t N>
static inline void lit(std::string& out, const char (&s)[N]) {
    out.append(s, N - 1);
}

static inline void int_text(std::string& out, int v) {
    char b[16];
    auto r = std::to_chars(b, b + sizeof b, v);
    out.append(b, static_cast<size_t>(r.ptr - b));
}

// The members both forms share, from "price" to "zone", in order.
static void append_figures_and_zone(std::string& out, const LiveStock& s) {
    // Starts with a comma, so the caller must already have written a member.
    lit(out, ", \"price\": ");
    append_feed_number(out, s.price);
    lit(out, ", \"rate\": ");
    append_feed_number(out, s.rate);
    lit(out, ", \"m_cap\": ");
    append_feed_number(out, s.m_cap);
    lit(out, ", \"value\": ");
    append_feed_number(out, s.value);
    lit(out, ", \"r_s\": ");
    int_text(out, s.r_s);
    lit(out, ", \"v_s\": ");
    int_text(out, s.v_s);
    lit(out, ", \"t_s\": ");
    int_text(out, s.t_s);
    lit(out, ", \"zone\": ");
    append_json_text(out, s.zone);
}

void append_live_stock(std::string& out, const LiveStock& s) {
    lit(out, "{\"name\": ");
    append_json_text(out, s.name);
    lit(out, ", \"code\": ");
    append_json_text(out, s.code);
    append_figures_and_zone(out, s);
    lit(out, ", \"zone_color\": ");
    append_json_text(out, s.zone_color);
    lit(out, ", \"size_class\": ");
    append_json_text(out, s.size_class);
    out += '}';
}

void append_realtime_row(std::string& out, const LiveStock& s) {
    lit(out, "{\"code\": ");
    append_json_text(out, s.code);
    lit(out, ", \"name\": ");
    append_json_text(out, s.name);
    append_figures_and_zone(out, s);
    out += '}';
}

void Timeline::set(const std::string& k, std::vector<LiveStock> stocks) {
    for (auto& h : hours)
        if (h.first == k) {
            // An hour set again keeps its place and only its stocks are replaced; a new hour goes
            // to the end.
            h.second = std::move(stocks);
            return;
        }
    hours.emplace_back(k, std::move(stocks));
}

const std::vector<LiveStock>* Timeline::find(const std::string& k) const {
    for (const auto& h : hours)
        if (h.first == k) return &h.second;
    // The pointer found above leads into the timeline itself, so a later set can change what it
    // shows.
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
