/*
 * Brings the server's pick records into the local CSV store. fetch_close_data_from_ubuntu asks for
 * "/data" and passes the reply to merge_reply_into_store, which checks it, loads the rows, has
 * merge_pick_records change them in memory, and then sorts and saves them if anything changed. The
 * merge first drops local rows that the server contradicts, then updates or adds one record at a
 * time. Rows and records meet through text keys made of date and code, or date and name. Failures
 * end as a MergeResult with a message.
 */
#include "sync/pick_merge.h"

#include <QDate>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "app/ceilings.h"
#include "app/config.h"
#include "app/print.h"
#include "app/text.h"
#include "store/csv.h"

namespace pelamir {

namespace {

const char* const KEY_DATE = "저장일";
const char* const KEY_CODE = "종목코드";
const char* const KEY_NAME = "종목명";

const std::vector<std::string> BASE_COLS = {"종가", "등락률", "거래대금억", "시가총액억", "총점",
                                            "영역", "규모", "1차엣지", "2차엣지"};
const std::vector<std::string> RATE_COLS = {"1일차고가", "2일차고가", "1일차수익률", "2일차수익률",
                                            "1일차승패", "2일차승패", "최종승패"};

// A member that takes part in a key must be a text (or absent).
std::string key_member(const Json& record, const char* col) {
    auto it = record.find(col);
    if (it == record.end()) return std::string();
    if (!it->is_string()) throw MergeShapeError(std::string(col) + " is not a text");
    return it->get<std::string>();
}

// Has to build the same text as make_key does for a local row, or known picks would be added
// again. The code is trimmed and the name stands in when it is blank: code " 000010 " gives
// "<date>|000010", no code gives "<date>|<name>". The date is taken untrimmed on both sides.
std::string record_key(const Json& r) {
    std::string code = trim(key_member(r, KEY_CODE));
    return key_member(r, KEY_DATE) + "|" + (code.empty() ? trim(key_member(r, KEY_NAME)) : code);
}

std::string record_name_key(const Json& r) { return key_member(r, KEY_DATE) + "|" + trim(key_member(r, KEY_NAME)); }

// Maps keys to positions in rows, so the maps must be rebuilt whenever rows are removed or
// reordered. Rows without a date get no entry and are never matched; of rows with the same key the
// last one wins.
void build_maps(const std::vector<PickRow>& rows, std::unordered_map<std::string, size_t>& by_key,
                std::unordered_map<std::string, size_t>& by_name) {
    by_key.clear();
    by_name.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].get(KEY_DATE).empty()) continue;
        by_key[make_key(rows[i])] = i;
        by_name[make_name_key(rows[i])] = i;
    }
}

}  // namespace

std::string make_key(const PickRow& row) {
    std::string code = trim(row.get(KEY_CODE));
    return row.get(KEY_DATE) + "|" + (code.empty() ? trim(row.get(KEY_NAME)) : code);
}

std::string make_name_key(const PickRow& row) { return row.get(KEY_DATE) + "|" + trim(row.get(KEY_NAME)); }

MergeCounts merge_pick_records(const Json& records, std::vector<PickRow>& local, std::vector<std::string>& printed,
                               const std::string& today) {
    MergeCounts c;
    // All records are checked before the first local row is touched.
    for (const Json& r : records)
        if (!r.is_object()) throw MergeShapeError("record is not an object");

    std::unordered_map<std::string, size_t> local_map, local_name_map;
    build_maps(local, local_map, local_name_map);

    std::unordered_map<std::string, std::string> server_name_to_code;
    std::unordered_set<std::string> server_dates;
    for (const Json& r : records) {
        const std::string date = key_member(r, KEY_DATE);
        const std::string code = key_member(r, KEY_CODE);
        // Only records with both date and code can prove a local code wrong. If a name comes twice
        // on one day, the later record's code counts.
        if (!date.empty() && !code.empty()) server_name_to_code[record_name_key(r)] = trim(code);
        if (!date.empty()) server_dates.insert(date);
    }

    // A date missing from the server counts as invalid only when the records cover at least five
    // different dates. With four, no row is dropped for its date; with five, a local row of a
    // sixth date goes unless that date is today, which the server may not have yet.
    const bool cleanup_holidays = server_dates.size() >= 5;
    std::vector<PickRow> kept;
    kept.reserve(local.size());
    for (PickRow& row : local) {
        const std::string& date = row.get(KEY_DATE);
        if (cleanup_holidays && !date.empty() && date != today && !server_dates.count(date)) {
            printed.push_back("[동기화] 휴일/유효하지 않은 날짜 행 제거: " + date + " " + row.get(KEY_NAME));
            ++c.removed;
            continue;
        }
        // Same date and name but another code on the server: the local row is dropped here, and
        // the server's record is merged in the loop below.
        auto it = server_name_to_code.find(make_name_key(row));
        if (it != server_name_to_code.end() && it->second != trim(row.get(KEY_CODE))) {
            printed.push_back("[동기화] 잘못된 코드 행 제거: " + date + " " + row.get(KEY_NAME) + " " +
                              row.get(KEY_CODE));
            ++c.removed;
            continue;
        }
        kept.push_back(std::move(row));
    }
    local = std::move(kept);
    // Removing rows shifted the positions, so the maps from before the clean-up no longer fit.
    build_maps(local, local_map, local_name_map);

    for (const Json& r : records) {
        if (key_member(r, KEY_DATE).empty()) continue;
        const std::string key = record_key(r);
        const std::string name_key = record_name_key(r);
        auto k = local_map.find(key);
        if (k == local_map.end()) {
            auto n = local_name_map.find(name_key);
            if (n != local_name_map.end()) {  // the same pick under another code
                PickRow& row = local[n->second];
                // A record without the code member leaves the row's code alone. The base columns
                // are not touched in this branch, while the rate columns are overwritten even with
                // empty texts.
                if (r.contains(KEY_CODE)) row.set(KEY_CODE, key_member(r, KEY_CODE));
                for (size_t i = 0; i < RATE_COLS.size(); ++i)
                    row.set(RATE_COLS[i], trim(json_member_text(r, RATE_COLS[i].c_str())));
                ++c.filled;
            } else {  // a pick the store does not have
                PickRow row;
                for (size_t i = 0; i < CSV_HEADERS.size(); ++i) row.set(CSV_HEADERS[i], json_member_text(r, CSV_HEADERS[i].c_str()));
                local.push_back(std::move(row));
                // Lets a later record with the same key update this row instead of adding a second
                // one. Positions stay valid when the vector grows, which pointers to rows would
                // not.
                local_map[key] = local.size() - 1;
                ++c.added;
            }
            continue;
        }
        PickRow& row = local[k->second];
        bool changed = false;
        for (size_t i = 0; i < BASE_COLS.size(); ++i) {
            std::string sv = trim(json_member_text(r, BASE_COLS[i].c_str()));
            // An empty server text never erases a base figure, and a difference in surrounding
            // blanks alone is no change.
            if (!sv.empty() && sv != trim(row.get(BASE_COLS[i]))) {
                row.set(BASE_COLS[i], sv);
                changed = true;
            }
        }
        for (size_t i = 0; i < RATE_COLS.size(); ++i) {
            std::string sv = trim(json_member_text(r, RATE_COLS[i].c_str()));
            // Unlike the base columns, an empty server text counts here and clears the local
            // value.
            if (sv != trim(row.get(RATE_COLS[i]))) {
                row.set(RATE_COLS[i], sv);
                changed = true;
            }
        }
        if (changed) ++c.filled;
    }
    return c;
}

static MergeResult failure(const std::string& kind) {
    MergeResult m;
    m.failed = true;
    m.message = QStringLiteral("Ubuntu 연결 실패 (") + QString::fromStdString(kind) + QStringLiteral(") — 로컬 데이터로 실행");
    return m;
}

MergeResult merge_reply_into_store(const ApiReply& reply, const QString& path, const std::string& today_given) {
    if (!reply.ok) return failure(reply.kind);
    try {
        Json records = Json::array();
        auto it = reply.object.find("records");
        if (it != reply.object.end() && !it->is_null()) {
            if (!it->is_array()) return failure("TypeError");
            records = *it;
        }
        MergeResult m;
        // Missing, null and empty "records" all end here, before the store is even loaded, so an
        // empty server never triggers the clean-up.
        if (records.empty()) {
            m.message = QStringLiteral("Ubuntu 서버에 데이터 없음");
            return m;
        }
        // A part of the server's records would make the clean-up drop the
        // local rows of the days left out: a longer list is not merged at all.
        if (records.size() > kMaxPickRows) {
            ListCuts cuts("/data");
            cuts.dropped(records.size() - kMaxPickRows, kMaxPickRows, "records");
            cuts.refuse();
            return failure("TooManyRecords");
        }
        std::vector<PickRow> local = load_csv(path);
        std::vector<std::string> printed;
        const std::string today = today_given.empty()
                                      ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString()
                                      : today_given;
        MergeCounts c = merge_pick_records(records, local, printed, today);
        for (const std::string& line : printed) print_line(line);
        if (c.added > 0 || c.filled > 0 || c.removed > 0) {
            // Newest day first; the dates are compared as text, which works for year-month-day
            // order. The stable sort keeps the order of rows within a day, and rows without a date
            // go last.
            std::stable_sort(local.begin(), local.end(), [](const PickRow& a, const PickRow& b) {
                return a.get(KEY_DATE) > b.get(KEY_DATE);
            });
            // A merge that could not be stored is no success.
            if (!save_csv(local, path)) return failure("SaveError");
        }
        // Removed rows are saved but not counted. With 3 added and 2 filled the count is 5, while
        // the message names only the 3 new ones.
        m.count = c.added + c.filled;
        if (c.added > 0) m.message = QStringLiteral("동기화 완료 — 신규 %1건 추가").arg(c.added);
        else if (c.filled > 0) m.message = QStringLiteral("동기화 완료 — %1건 업데이트").arg(c.filled);
        else m.message = QStringLiteral("최신 상태");
        return m;
    } catch (const CsvError&) {
        return failure("CsvError");
    } catch (const MergeShapeError&) {
        return failure("TypeError");
    } catch (const std::exception&) {
        return failure("Error");
    }
}

MergeResult fetch_close_data_from_ubuntu(int timeout_s) {
    // Read past one record beyond the ceiling, so that a longer list costs no
    // more and is still seen as too long.
    ListCuts cuts("/data");
    const ApiReply reply = DataServerApi::get(QStringLiteral("/data"), std::nullopt, timeout_s, kMaxPickRows + 1, &cuts);
    // Checked before the reply itself, since a shortened list must not reach the clean-up. A list
    // exactly one over the ceiling is not cut here; merge_reply_into_store refuses it by its size.
    if (cuts.any()) {
        cuts.refuse();
        return failure("TooManyRecords");
    }
    return merge_reply_into_store(reply, paths().CSV_FILE);
}

}  // namespace pelamir
