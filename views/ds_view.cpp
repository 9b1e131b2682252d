/*
 * Turns stored rows into one day's table for one session, then into the script call that shows it.
 * build_ds_view keeps today's rows, settles the session and fills the payload; ds_script wraps
 * that payload's JSON in an updateDs call, or falls back to a fixed script when there is none.
 */
#include "views/ds_view.h"

#include <algorithm>

#include "app/json.h"
#include "views/view_rules.h"

namespace pelamir {

// Carries the same keys as ds_payload_json and repeats the names in DS_SESSION_LIST, so a change
// to either belongs here too.
const char* const DS_EMPTY_SCRIPT =
    "updateDs(JSON.stringify({dateLabel:\"오늘 데이터 없음\",sessions:[\"NXT 탑픽\",\"오전장 탑픽\",\"오후장 탑픽\"],"
    "available:[],activeSession:\"\",rows:[],summary:\"\"}))";

const std::vector<std::string> DS_SESSION_LIST = {"NXT 탑픽", "오전장 탑픽", "오후장 탑픽"};

namespace {

// Store cells the view reads, by their position in DS_CSV_HEADERS.
enum Cell : size_t { DAY = 0, SESSION = 1, NAME = 4, PRICE = 5, RATE = 6, VALUE = 7, M_CAP = 8, R_S = 9, V_S = 10,
                     T_S = 11, ZONE = 12 };
const std::string& cell(const DsRow& row, Cell c) { return row.get(DS_CSV_HEADERS[c], c); }

}  // namespace

DsView build_ds_view(const std::vector<DsRow>& rows, const std::string& today, const std::string& session) {
    DsView v;
    v.session = session;
    for (const DsRow& r : rows) {
        // Rows of other days are only left out here and flagged through prune.
        if (cell(r, DAY) == today) v.today_rows.push_back(r);
        else v.prune = true;
    }
    // The payload stays unset, which ds_script answers with the empty script.
    if (v.today_rows.empty()) return v;

    DsPayload p;
    p.dateLabel = today;
    p.sessions = DS_SESSION_LIST;
    for (const DsRow& r : v.today_rows) {
        const std::string& s = cell(r, SESSION);
        // Session names are listed once each, in order of first appearance; blank ones are
        // skipped.
        if (!s.empty() && std::find(p.available.begin(), p.available.end(), s) == p.available.end())
            p.available.push_back(s);
    }
    // A session without rows today gives way to the first available one. If no row names a
    // session, the requested one stays.
    if (!p.available.empty() && std::find(p.available.begin(), p.available.end(), v.session) == p.available.end())
        v.session = p.available.front();
    p.activeSession = v.session;

    size_t major = 0;
    for (const DsRow& r : v.today_rows) {
        if (cell(r, SESSION) != v.session) continue;
        DsViewRow row;
        row.name = cell(r, NAME);
        row.price = cell(r, PRICE);
        row.rate = without_percent_signs(cell(r, RATE));
        row.mcap = cell(r, M_CAP);
        row.vol = cell(r, VALUE);
        row.rs = cell(r, R_S);
        row.vs = cell(r, V_S);
        row.pts = cell(r, T_S);
        row.zone = cell(r, ZONE);
        // The comparison adds 1 or 0.
        major += row.zone == "주력";
        p.rows.push_back(std::move(row));
    }
    // Rows and 주력 count the active session, the last number the whole day: 5 rows, 2 of them 주력,
    // and 3 sessions give "총 5개", "주력 2개", "3개 시간대".
    p.summary = v.session + "  |  총 " + std::to_string(p.rows.size()) + "개  |  주력 " + std::to_string(major) +
                "개  |  " + std::to_string(p.available.size()) + "개 시간대 분석 완료";
    v.payload = std::move(p);
    return v;
}

std::string ds_payload_json(const DsPayload& p) {
    auto list = [](const std::vector<std::string>& xs) {
        Json a = Json::array();
        for (const std::string& x : xs) a.push_back(x);
        return a;
    };
    Json rows = Json::array();
    for (const DsViewRow& r : p.rows) {
        Json j = Json::object();
        j["name"] = r.name;
        j["price"] = r.price;
        j["rate"] = r.rate;
        j["mcap"] = r.mcap;
        j["vol"] = r.vol;
        j["rs"] = r.rs;
        j["vs"] = r.vs;
        j["pts"] = r.pts;
        j["zone"] = r.zone;
        rows.push_back(std::move(j));
    }
    Json doc = Json::object();
    doc["dateLabel"] = p.dateLabel;
    doc["sessions"] = list(p.sessions);
    doc["available"] = list(p.available);
    doc["activeSession"] = p.activeSession;
    doc["rows"] = std::move(rows);
    doc["summary"] = p.summary;
    return json_dump_page(doc);
}

// The JSON goes in as a script literal that the page stringifies again, so updateDs receives one
// string.
std::string ds_script(const std::optional<DsPayload>& payload) {
    if (!payload) return DS_EMPTY_SCRIPT;
    return "updateDs(JSON.stringify(" + ds_payload_json(*payload) + "))";
}

}  // namespace pelamir
