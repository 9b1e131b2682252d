#include "views/stats_view.h"

#include <string_view>

#include "app/json.h"
#include "app/numtext.h"
#include "store/scoring.h"

namespace pelamir {

namespace {

constexpr size_t ZONE_HINT = 8;  // 영역's place in CSV_HEADERS

struct Count {
    int64_t total = 0, wins = 0;
    void add(std::string_view mark) {
        ++total;
        if (mark == MARK_WIN) ++wins;
    }
};

bool is_mark(std::string_view s) { return s == MARK_WIN || s == MARK_LOSS; }

StatRecord figure(const char* type, const char* label, const Count& c) {
    return StatRecord{type, label, c.total, c.wins, stat_rate(c.wins, c.total)};
}

StatRecord sep() { return StatRecord{"sep", "", 0, 0, ""}; }

void quoted(std::string& out, const std::string& s) { out += json_quote(s, false, true); }

void list_into(std::string& out, const std::vector<StatRecord>& records) {
    out += '[';
    bool first = true;
    for (const StatRecord& r : records) {
        if (!first) out += ", ";
        first = false;
        if (r.type == "sep") {
            out += "{\"type\": \"sep\"}";
        } else if (r.type == "section") {
            out += "{\"type\": \"section\", \"label\": ";
            quoted(out, r.label);
            out += '}';
        } else {
            out += "{\"label\": ";
            quoted(out, r.label);
            out += ", \"total\": " + number_text(r.total) + ", \"wins\": " + number_text(r.wins) + ", \"rate\": ";
            quoted(out, r.rate);
            out += ", \"type\": ";
            quoted(out, r.type);
            out += '}';
        }
    }
    out += ']';
}

}  // namespace

std::string stat_rate(int64_t wins, int64_t total) {
    if (total == 0) return "-";
    return fixed_text(static_cast<double>(wins) / static_cast<double>(total) * 100.0, 1) + "%";
}

std::vector<StatRecord> build_stats_records(const std::vector<PickRow>& rows) {
    Count all, major, major_small, major_big, trade, trade_small, trade_big, small_d1, small_d2, big_d1, big_d2;
    for (const PickRow& row : rows) {
        const std::string& fw = row.get(CSV_HEADERS[pick_col::FINAL], pick_col::FINAL);
        if (!is_mark(fw)) continue;
        all.add(fw);
        const std::string& zone = row.get(CSV_HEADERS[ZONE_HINT], ZONE_HINT);
        const std::string& size = row.get(CSV_HEADERS[pick_col::SIZE], pick_col::SIZE);
        const bool small = size == "중소형", big = size == "대형";
        if (zone.find("주력") != std::string::npos) {
            major.add(fw);
            if (small) major_small.add(fw);
            if (big) major_big.add(fw);
        }
        if (zone.find("매매") != std::string::npos) {
            trade.add(fw);
            if (small) trade_small.add(fw);
            if (big) trade_big.add(fw);
        }
        if (!small && !big) continue;
        const std::string& m1 = row.get(CSV_HEADERS[pick_col::MARK1], pick_col::MARK1);
        const std::string& m2 = row.get(CSV_HEADERS[pick_col::MARK2], pick_col::MARK2);
        if (is_mark(m1)) (small ? small_d1 : big_d1).add(m1);
        if (is_mark(m2)) (small ? small_d2 : big_d2).add(m2);
    }
    return {
        figure("header", "전 체  승 률", all),
        sep(),
        figure("sub", "주력 영역 전체", major),
        figure("detail", "    주력 - 중소형", major_small),
        figure("detail", "    주력 - 대형", major_big),
        sep(),
        figure("sub", "매매 영역 전체", trade),
        figure("detail", "    매매 - 중소형", trade_small),
        figure("detail", "    매매 - 대형", trade_big),
        sep(),
        StatRecord{"section", "1일차 / 2일차 승률", 0, 0, ""},
        sep(),
        figure("sub", "중소형 - 1일차", small_d1),
        figure("sub", "중소형 - 2일차", small_d2),
        sep(),
        figure("sub", "대형 - 1일차", big_d1),
        figure("sub", "대형 - 2일차", big_d2),
    };
}

std::string stats_json(const std::vector<StatRecord>& records) {
    std::string out;
    list_into(out, records);
    return out;
}

std::string stats_script(const std::vector<StatRecord>& records) {
    std::string out = "updateStats(JSON.stringify(";
    list_into(out, records);
    out += "))";
    return out;
}

}  // namespace pelamir
