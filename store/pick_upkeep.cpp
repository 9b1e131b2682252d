/*
 * Edits the pick store in load, change, save cycles: one empties second-day results that stand too
 * early, the other appends a day's stocks. The inner functions change only the caller's list and
 * report what changed; the outer ones do the file work.
 */
#include "store/pick_upkeep.h"

#include <exception>
#include <unordered_set>

#include "app/numtext.h"
#include "app/print.h"
#include "store/scoring.h"

namespace pelamir {

namespace {

std::string date_text(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

std::string text_of(const FeedNumber& n) { return n.is_integer ? number_text(n.integer) : number_text(n.decimal); }

}  // namespace

bool clear_early_day2(std::vector<PickRow>& rows, const QDate& today) {
    bool changed = false;
    for (PickRow& row : rows) {
        const std::string& saved = row.get("저장일", pick_col::SAVE_DAY);
        if (saved.empty()) continue;
        // Only a difference of exactly 1 is cleared; a row at 0 or 2 keeps its second-day cells.
        if (get_biz_days_diff(saved, today) != 1) continue;
        // The high alone decides: once it is empty the row is passed over, so a second run reports
        // no change.
        if (row.get("2일차고가", pick_col::HIGH2).empty()) continue;
        row.set("2일차고가", std::string(), pick_col::HIGH2);
        row.set("2일차수익률", std::string(), pick_col::RATE2);
        row.set("2일차승패", std::string(), pick_col::MARK2);
        changed = true;
    }
    return changed;
}

void cleanup_wrong_data(const QDate& today) {
    try {
        std::vector<PickRow> rows = load_csv();
        // Without a change the file is not rewritten.
        if (!clear_early_day2(rows, today)) return;
        if (save_csv(rows)) print_line(std::string("잘못된 데이터 정리 완료"));
    } catch (const std::exception& e) {
        print_line(std::string("데이터 정리 오류: ") + e.what());
    } catch (...) {
        print_line(std::string("데이터 정리 오류: unknown error"));
    }
}

void cleanup_wrong_data() { cleanup_wrong_data(QDate::currentDate()); }

PickRow pick_row_from_live(const LiveStock& s, const QDate& today) {
    PickRow row;
    row.set("저장일", date_text(today));
    row.set("종목코드", s.code);
    row.set("종목명", s.name);
    row.set("종가", text_of(s.price));
    row.set("등락률", text_of(s.rate));
    row.set("거래대금억", text_of(s.value));
    row.set("시가총액억", text_of(s.m_cap));
    row.set("총점", number_text(static_cast<int64_t>(s.t_s)));
    row.set("영역", s.zone);
    row.set("규모", s.size_class);
    // Ten cells above and nine here make 19 in CSV_HEADERS order, so the pick_col positions also
    // hit on a new row, as HIGH2 does at 13.
    for (const char* c : {"1차엣지", "2차엣지", "1일차고가", "2일차고가", "1일차수익률", "2일차수익률", "1일차승패",
                          "2일차승패", "최종승패"})
        row.set(c, std::string());
    return row;
}

int append_top_stocks(std::vector<PickRow>& rows, const std::vector<LiveStock>& stocks, const QDate& today) {
    const std::string day = date_text(today);
    // Only codes stored under this same day block an addition; a code saved on an earlier day gets
    // a new row.
    std::unordered_set<std::string> saved_today;
    for (const PickRow& row : rows)
        if (row.get("저장일", pick_col::SAVE_DAY) == day) saved_today.emplace(row.get("종목코드", pick_col::CODE));
    int added = 0;
    for (const LiveStock& s : stocks) {
        if (saved_today.count(s.code)) continue;
        rows.push_back(pick_row_from_live(s, today));
        ++added;
    }
    return added;
}

StocksSaved save_stocks_to_csv(const std::vector<LiveStock>& stocks, const QDate& today) {
    std::vector<PickRow> rows = load_csv();
    StocksSaved r;
    // Counts rows added in memory, so it can be above 0 while written is false.
    r.added = append_top_stocks(rows, stocks, today);
    r.written = save_csv(rows);
    return r;
}

StocksSaved save_stocks_to_csv(const std::vector<LiveStock>& stocks) {
    return save_stocks_to_csv(stocks, QDate::currentDate());
}

}  // namespace pelamir
