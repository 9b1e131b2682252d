#include "views/history_view.h"

#include <algorithm>

#include "app/json.h"
#include "app/numtext.h"
#include "store/scoring.h"
#include "views/view_rules.h"

namespace pelamir {

const char* const HISTORY_EMPTY_SCRIPT =
    "updateHistory(JSON.stringify({dateLabel:\"저장된 데이터 없음\",rows:[],summary:\"\"}))";

namespace {

enum Cell : size_t {
    DAY = 0, NAME = 2, CLOSE = 3, RATE = 4, VALUE = 5, SCORE = 7, ZONE = 8, SIZE = 9, RET1 = 14, RET2 = 15,
    FINAL = 18,
};
const std::string& cell(const PickRow& row, Cell c) { return row.get(CSV_HEADERS[c], c); }

int zone_group(const std::string& zone) {
    if (has_word(zone, "주력")) return 0;
    if (has_word(zone, "매매")) return 1;
    return 2;
}

}  // namespace

int history_position(int idx, int count) {
    if (idx >= count) idx = 0;
    if (idx < 0) idx = count - 1;
    return idx;
}

std::vector<const PickRow*> history_order(const std::vector<const PickRow*>& picks) {
    struct Keyed {
        int group;
        double minus_score;
        const PickRow* row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(picks.size());
    for (const PickRow* p : picks) keyed.push_back({zone_group(cell(*p, ZONE)), -read_score(cell(*p, SCORE)), p});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.group != b.group) return a.group < b.group;
        return a.minus_score < b.minus_score;
    });
    std::vector<const PickRow*> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed) out.push_back(k.row);
    return out;
}

std::string history_summary(const std::vector<const PickRow*>& picks) {
    int64_t wins = 0, losses = 0, pending = 0, major = 0, trade = 0;
    for (const PickRow* p : picks) {
        const std::string& fw = cell(*p, FINAL);
        if (fw == MARK_WIN) ++wins;
        else if (fw == MARK_LOSS) ++losses;
        else ++pending;
        const std::string& zone = cell(*p, ZONE);
        if (has_word(zone, "주력")) ++major;
        if (has_word(zone, "매매")) ++trade;
    }
    std::string s = "총 " + number_text(static_cast<int64_t>(picks.size())) + "개  |  주력 " + number_text(major) +
                    "개  |  매매 " + number_text(trade) + "개";
    if (wins + losses > 0) {
        const double rate = static_cast<double>(wins) / static_cast<double>(wins + losses) * 100.0;
        s += "  |  승 " + number_text(wins) + " / 패 " + number_text(losses) + " (승률 " + fixed_text(rate, 1) + "%)";
    }
    if (pending > 0) s += "  |  판정 대기 " + number_text(pending) + "개";
    return s;
}

HistoryPayload build_history_payload(const std::vector<PickRow>& rows, const std::vector<std::string>& days,
                                     const std::string& day) {
    std::vector<const PickRow*> of_day;
    for (const PickRow& r : rows)
        if (cell(r, DAY) == day) of_day.push_back(&r);
    const std::vector<const PickRow*> ordered = history_order(of_day);

    HistoryPayload p;
    p.dateLabel = day;
    p.curDate = day;
    p.allDates = days;
    for (const PickRow* r : ordered) {
        p.rows.push_back(HistoryRow{cell(*r, NAME), cell(*r, CLOSE), without_percent_signs(cell(*r, RATE)),
                                    cell(*r, VALUE), cell(*r, SCORE), cell(*r, ZONE), cell(*r, SIZE), cell(*r, RET1),
                                    cell(*r, RET2), cell(*r, FINAL)});
    }
    p.summary = history_summary(ordered);
    return p;
}

std::string history_payload_json(const HistoryPayload& p) {
    Json rows = Json::array();
    for (const HistoryRow& r : p.rows) {
        Json j = Json::object();
        j["name"] = r.name;
        j["close"] = r.close;
        j["rate"] = r.rate;
        j["vol"] = r.vol;
        j["pts"] = r.pts;
        j["zone"] = r.zone;
        j["size"] = r.size;
        j["r1"] = r.r1;
        j["r2"] = r.r2;
        j["fw"] = r.fw;
        rows.push_back(std::move(j));
    }
    Json doc = Json::object();
    doc["dateLabel"] = p.dateLabel;
    doc["rows"] = std::move(rows);
    doc["summary"] = p.summary;
    doc["allDates"] = p.allDates;
    doc["curDate"] = p.curDate;
    return json_dump_page(doc);
}

std::string history_script(const HistoryPayload& payload) {
    return "updateHistory(JSON.stringify(" + history_payload_json(payload) + "))";
}

}  // namespace pelamir
