// Sequences of "data" frames for the live-path benchmarks: a session of the
// sample stocks whose rates, values and prices move from frame to frame, so
// that the order changes, stocks enter and leave the two trading zones and
// the main-zone alerts fire; the same frames as a server sends them with
// every non-ASCII character escaped; and the reading of a file of recorded
// frames, one frame's JSON text per line.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/json.h"
#include "app/text.h"
#include "bench/live_sample.h"
#include "bench/spread.h"

namespace benchlive {

// One frame of a session: `n` stocks at step `frame`, listed by falling
// trading value as the feed server lists them. A few names carry the fund
// words the live list drops, a few codes a venue suffix; some rates are
// whole numbers and come as integers, some stocks fall or trade too little,
// and a few carry a zone the scores would not give, or none.
inline std::string session_frame(const std::vector<SampleStock>& pool, int frame) {
    struct Row {
        const SampleStock* s;
        size_t i;
        double rate, value;
        int64_t price;
    };
    std::vector<Row> rows;
    rows.reserve(pool.size());
    for (size_t i = 0; i < pool.size(); ++i) {
        const SampleStock& s = pool[i];
        const double phase = static_cast<double>((i * 2654435761u) % 1000) / 159.0;
        double rate = s.rate + 4.0 * std::sin(frame / 23.0 + phase) + ((frame + static_cast<int>(i)) % 11 == 0 ? 1.5 : 0);
        if (i % 29 == 5) rate = -std::fabs(rate);  // falling today
        rate = std::round(std::min(29.99, rate) * 100) / 100;
        if (i % 31 == 3) rate = std::round(rate);  // a whole number, sent as an integer
        double value = static_cast<double>(s.value) * (0.6 + 0.4 * std::min(1.0, frame / 300.0)) + (frame % 7) * 3.5;
        if (i % 37 == 11) value = 120 + i % 300;  // trades too little
        value = std::round(value * 10) / 10;
        const int64_t price = s.price + ((frame + static_cast<int>(i)) % 9 - 4) * 10;
        rows.push_back({&s, i, rate, value, price});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.value > b.value; });
    std::string out;
    out.reserve(pool.size() * 150 + 64);
    out += R"({"type": "data", "stocks": [)";
    char buf[320];
    int major = 0, trade = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        const int rs = rise_score(r.rate), vs = value_score(r.value, static_cast<double>(r.s->m_cap));
        const char* zone = zone_of(rs, vs);
        if (r.i % 13 == 7) zone = "관찰 영역";
        major += std::string(zone) == "주력 영역";
        trade += std::string(zone) == "매매 영역";
        std::string name = r.s->name;
        if (r.i % 41 == 17) name = "KODEX " + name;
        if (r.i % 43 == 19) name += "스팩";
        std::string code = r.s->code;
        if (r.i % 7 == 2) code += "_AL";
        if (r.i % 11 == 4) code += "_NX";
        char rate[32], value[32];
        if (r.i % 31 == 3) std::snprintf(rate, sizeof rate, "%lld", static_cast<long long>(r.rate));
        else std::snprintf(rate, sizeof rate, "%.2f", r.rate);
        if (r.i % 5 == 0) std::snprintf(value, sizeof value, "%lld", static_cast<long long>(r.value));
        else std::snprintf(value, sizeof value, "%.1f", r.value);
        std::snprintf(buf, sizeof buf, R"(%s{"code": "%s", "name": "%s", "price": %lld, "rate": %s, "value": %s, "m_cap": %lld)",
                      k ? ", " : "", code.c_str(), name.c_str(), static_cast<long long>(r.price), rate, value,
                      static_cast<long long>(r.s->m_cap));
        out += buf;
        if (r.i % 47 != 23) {
            out += R"(, "zone": ")";
            out += zone;
            out += '"';
        }
        out += '}';
    }
    std::snprintf(buf, sizeof buf, R"(], "zone": {"major": %d, "trade": %d}})", major, trade);
    out += buf;
    return out;
}

// `frames` frames of a session over `n` sample stocks.
inline std::vector<std::string> session_frames(int n, int frames) {
    const std::vector<SampleStock> pool = sample_stocks(n);
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f) out.push_back(session_frame(pool, f));
    return out;
}

// A frame's text as a server written in a dynamic runtime sends it by
// default: every non-ASCII character inside a string as a \u escape (a
// surrogate pair beyond the basic plane), everything else as it was. Bytes
// that are no UTF-8, and anything outside strings, are left alone, so that a
// broken frame stays broken the same way.
inline std::string escaped_frame(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    bool in_string = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x80 || !in_string) {
            if (in_string && c == '\\' && i + 1 < text.size()) {
                out.append(text, i, 2);
                i += 2;
                continue;
            }
            if (c == '"') in_string = !in_string;
            out += c;
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && static_cast<unsigned char>(text[j]) >= 0x80) ++j;
        const std::string run = text.substr(i, j - i);
        if (pelamir::is_valid_utf8(run)) {
            const std::string quoted = pelamir::json_quote(run);  // escapes exactly these characters
            out.append(quoted, 1, quoted.size() - 2);
        } else {
            out += run;
        }
        i = j;
    }
    return out;
}
inline std::vector<std::string> escaped_frames(const std::vector<std::string>& frames) {
    std::vector<std::string> out;
    out.reserve(frames.size());
    for (const std::string& f : frames) out.push_back(escaped_frame(f));
    return out;
}

// The frames of a file, one per line (empty lines skipped). Empty when the
// file cannot be read.
inline std::vector<std::string> read_frames(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

// Takes "--frames=PATH" out of the command line; empty when not given.
inline std::string take_frames_flag(int& argc, char** argv) {
    std::string path;
    int w = 1;
    for (int r = 1; r < argc; ++r) {
        const std::string a = argv[r];
        if (a.rfind("--frames=", 0) == 0) path = a.substr(9);
        else argv[w++] = argv[r];
    }
    argc = w;
    return path;
}

using bench::Spread;
using bench::spread;

}  // namespace benchlive
