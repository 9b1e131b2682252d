// A data-server "/timeline" reply for the timeline benchmarks.
#pragma once

#include <QByteArray>
#include <string>

namespace benchtl {

// A timeline of n entries over the six hours, each a stock of its own, with
// every member of a captured live-list entry; the first entry's name carries
// a round mark (see mark_round) when `marked` is true.
inline QByteArray timeline_reply_marked(int n, bool marked) {
    static const char* const hours[] = {"10:00", "11:00", "12:00", "13:00", "14:00", "15:00"};
    std::string out = "{\"timeline\": {";
    for (int h = 0; h < 6; ++h) {
        if (h) out += ", ";
        out += std::string("\"") + hours[h] + "\": [";
        const int from = n * h / 6, to = n * (h + 1) / 6;
        for (int i = from; i < to; ++i) {
            if (i > from) out += ", ";
            const bool major = i % 3 == 0;
            out += "{\"name\": \"종목" + std::to_string(i) + (marked && i == 0 ? "#000000" : "") + "\", \"code\": \"" +
                   std::to_string(100000 + i) + "\", \"price\": " + std::to_string(5000 + i % 90000) +
                   ", \"rate\": " + std::to_string(i % 29) + ".25, \"m_cap\": " + std::to_string(3000 + i) + ", \"value\": " + std::to_string(500 + i % 9000) +
                   ".5, \"r_s\": 3, \"v_s\": 2, \"t_s\": 5, \"zone\": \"" + (major ? "주력 영역" : "매매 영역") +
                   "\", \"zone_color\": \"" + (major ? "#f87171" : "#818cf8") + "\", \"size_class\": \"중소형\"}";
        }
        out += "]";
    }
    out += "}}";
    return QByteArray::fromStdString(out);
}

inline QByteArray timeline_reply(int n) { return timeline_reply_marked(n, false); }

// Writes `round` into a marked reply's six digits, in place: every round's
// reply, and so every page script, is a text of its own, as in a real day
// (the page engine keeps the compiled form of a script it has already run).
inline void mark_round(QByteArray& body, int round) {
    const int at = body.indexOf('#');  // the first entry's name comes before any colour
    if (at < 0) return;
    body.replace(at + 1, 6, QByteArray::number(round % 1000000).rightJustified(6, '0'));
}

}  // namespace benchtl
