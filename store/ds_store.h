// The strong-stock store: the day's strong stocks per session, one row per
// stock and session, in daily_strong.csv. Same file form and load-and-rewrite
// use as the pick store.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "store/csv.h"

namespace pelamir {

// The 14 columns in file order.
inline const std::vector<std::string> DS_CSV_HEADERS = {
    "날짜", "시간대", "조회시각", "종목코드", "종목명", "현재가", "등락률",
    "거래대금억", "시가총액억", "등락점수", "거래점수", "총점", "영역", "규모",
};

// One strong stock of one session. After a load it holds all 14 columns, plus
// any further column the file's header names (never written back).
using DsRow = CsvRow;

// Every row in file order; no rows when the file does not exist. Throws
// CsvError when the file cannot be read, is not UTF-8 or is not CSV, or holds
// more than kMaxStrongRows rows (then nothing is rewritten from it).
std::vector<DsRow> load_ds_csv();
std::vector<DsRow> load_ds_csv(const QString& path);

// Replaces the whole store with the header and `rows`. The old file stays
// whole until the new one is complete. More than kMaxStrongRows rows are not
// written. On failure prints "당일강세 CSV 저장 오류: " with the reason and
// returns false.
[[nodiscard]] bool save_ds_csv(const std::vector<DsRow>& rows);
[[nodiscard]] bool save_ds_csv(const std::vector<DsRow>& rows, const QString& path);

}  // namespace pelamir
