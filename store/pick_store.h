// The pick store: every saved pick, one row each, in profit_tracker.csv.
// A load-and-rewrite file: load_csv reads it whole, the caller changes the
// list, save_csv writes the whole list back. Nothing is kept in memory.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "store/csv.h"

namespace pelamir {

// The 19 columns in file order.
inline const std::vector<std::string> CSV_HEADERS = {
    "저장일", "종목코드", "종목명", "종가", "등락률", "거래대금억", "시가총액억",
    "총점", "영역", "규모", "1차엣지", "2차엣지", "1일차고가", "2일차고가",
    "1일차수익률", "2일차수익률", "1일차승패", "2일차승패", "최종승패",
};

// Positions in CSV_HEADERS of the columns the store's own rules read, as
// lookup hints (see CsvRow).
namespace pick_col {
enum : size_t {
    SAVE_DAY = 0, CODE = 1, SIZE = 9, HIGH2 = 13, RATE1 = 14, RATE2 = 15, MARK1 = 16, MARK2 = 17, FINAL = 18,
};
}  // namespace pick_col

// One pick. After a load it holds all 19 columns, plus any further column the
// file's header names (kept in memory, never written back).
using PickRow = CsvRow;

// Every row of the store in file order; no rows when the file does not exist
// (nothing is created). Throws CsvError when the file cannot be read, is not
// UTF-8 or is not CSV, or holds more than kMaxPickRows rows; then nothing is
// returned and the file is left alone (so no writer's cycle rewrites it).
std::vector<PickRow> load_csv();
std::vector<PickRow> load_csv(const QString& path);

// Replaces the whole store with the header and `rows` (19 cells each, in
// CSV_HEADERS order). The old file stays whole until the new one is complete.
// More than kMaxPickRows rows are not written. On failure prints
// "CSV 저장 오류: " with the reason and returns false.
[[nodiscard]] bool save_csv(const std::vector<PickRow>& rows);
[[nodiscard]] bool save_csv(const std::vector<PickRow>& rows, const QString& path);

}  // namespace pelamir
