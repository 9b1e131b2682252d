#include "views/today_view.h"

#include <algorithm>

#include "app/json.h"
#include "views/view_rules.h"

namespace pelamir {

const char* const TODAY_EMPTY_SCRIPT = "updateToday(JSON.stringify({rows:[],summary:\"저장된 데이터가 없습니다.\"}))";
const char* const TODAY_RISE_LABEL = "상승 기대";
const char* const TODAY_DAY2_LABEL = "2일차 고가 매도 (2일전 종목)";
const char* const TODAY_CLOSEBET_LABEL = "종가베팅 결과체크";

namespace {

const std::string MAJOR_ZONE = "주력 영역";
const std::string TRADE_ZONE = "매매 영역";

// Store cells the view reads, by their position in CSV_HEADERS.
enum Cell : size_t {
    DAY = 0, CODE = 1, NAME = 2, CLOSE = 3, RATE = 4, SCORE = 7, ZONE = 8, SIZE = 9, EDGE1 = 10, EDGE2 = 11,
};
const std::string& cell(const PickRow& row, Cell c) { return row.get(CSV_HEADERS[c], c); }

TodayEntry row_entry(const PickRow& p, std::string strategy, bool check) {
    TodayEntry e;
    e.kind = TodayEntry::Kind::Row;
    e.strategy = std::move(strategy);
    e.name = cell(p, NAME);
    e.close = cell(p, CLOSE);
    e.rate = without_percent_signs(cell(p, RATE));
    e.pts = cell(p, SCORE);
    e.zone = cell(p, ZONE);
    e.size = cell(p, SIZE);
    e.check = check;
    if (check) {
        e.code = cell(p, CODE);
        e.a107 = cell(p, EDGE1);
        e.a103 = cell(p, EDGE2);
    }
    return e;
}

bool main_zone(const std::string& zone) { return zone == MAJOR_ZONE || zone == TRADE_ZONE; }

// "규모 주력" / "규모 매매" inside a strategy's brackets.
std::string size_and_word(const PickRow& p) {
    return cell(p, SIZE) + " " + (has_word(cell(p, ZONE), "주력") ? "주력" : "매매");
}

// 대형 before the rest, 주력 before the rest within each, read from the
// strategy text; equal keys keep their order.
void sort_by_strategy(std::vector<TodayEntry>& section) {
    auto key = [](const TodayEntry& e) {
        return std::make_pair(has_word(e.strategy, "대형") ? 0 : 1, has_word(e.strategy, "주력") ? 0 : 1);
    };
    std::stable_sort(section.begin(), section.end(),
                     [&](const TodayEntry& a, const TodayEntry& b) { return key(a) < key(b); });
}

}  // namespace

std::optional<TodayPayload> build_today_payload(const std::vector<PickRow>& rows) {
    const std::vector<std::string> days = save_days(rows);
    if (days.empty()) return std::nullopt;
    const std::string& yesterday = days[0];
    const std::string* day_before = days.size() > 1 ? &days[1] : nullptr;

    std::vector<TodayEntry> rise, day2, closebet;
    for (const PickRow& p : rows) {
        const std::string& day = cell(p, DAY);
        if (day == yesterday) {
            const std::string& zone = cell(p, ZONE);
            const double pts = read_score(cell(p, SCORE));
            if (has_word(zone, "주력") && pts >= 6) rise.push_back(row_entry(p, "상승기대 (전일 주력 6점)", false));
            else if (has_word(zone, "매매") && pts >= 5) rise.push_back(row_entry(p, "상승기대 (전일 매매 5점)", false));
            if (main_zone(zone)) closebet.push_back(row_entry(p, "종가베팅 1일차 (" + size_and_word(p) + ")", true));
        } else if (day_before && day == *day_before && main_zone(cell(p, ZONE))) {
            day2.push_back(row_entry(p, "2일차 고가매도 (" + size_and_word(p) + ")", false));
        }
    }
    sort_by_strategy(day2);
    sort_by_strategy(closebet);

    TodayPayload out;
    size_t count = 0;
    const std::pair<const char*, std::vector<TodayEntry>*> sections[] = {
        {TODAY_RISE_LABEL, &rise}, {TODAY_DAY2_LABEL, &day2}, {TODAY_CLOSEBET_LABEL, &closebet}};
    for (const auto& [label, list] : sections) {
        if (list->empty()) continue;
        TodayEntry head;
        head.kind = TodayEntry::Kind::Section;
        head.label = label;
        out.rows.push_back(std::move(head));
        count += list->size();
        for (TodayEntry& e : *list) out.rows.push_back(std::move(e));
        TodayEntry sep;
        sep.kind = TodayEntry::Kind::Sep;
        out.rows.push_back(std::move(sep));
    }
    while (!out.rows.empty() && out.rows.back().kind == TodayEntry::Kind::Sep) out.rows.pop_back();

    out.summary = "오늘의 관심종목 총 " + std::to_string(count) + "개  (기준: 전일 " + yesterday;
    if (day_before) out.summary += ", 2일전 " + *day_before;
    out.summary += ")";
    return out;
}

std::string today_payload_json(const TodayPayload& payload) {
    Json list = Json::array();
    for (const TodayEntry& e : payload.rows) {
        Json j = Json::object();
        switch (e.kind) {
            case TodayEntry::Kind::Section:
                j["type"] = "section";
                j["label"] = e.label;
                break;
            case TodayEntry::Kind::Sep:
                j["type"] = "sep";
                break;
            case TodayEntry::Kind::Row:
                j["type"] = "row";
                j["strategy"] = e.strategy;
                j["name"] = e.name;
                j["close"] = e.close;
                j["rate"] = e.rate;
                j["pts"] = e.pts;
                j["zone"] = e.zone;
                j["size"] = e.size;
                if (e.check) {
                    j["code"] = e.code;
                    j["A107"] = e.a107;
                    j["A103"] = e.a103;
                }
                break;
        }
        list.push_back(std::move(j));
    }
    Json doc = Json::object();
    doc["rows"] = std::move(list);
    doc["summary"] = payload.summary;
    return json_dump_page(doc);
}

std::string today_script(const std::optional<TodayPayload>& payload) {
    if (!payload) return TODAY_EMPTY_SCRIPT;
    return "updateToday(JSON.stringify(" + today_payload_json(*payload) + "))";
}

}  // namespace pelamir
