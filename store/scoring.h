// Reading rates and dates of picks, counting business days, and judging a
// pick a win or a loss.
#pragma once

#include <QDate>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/pick_store.h"

namespace pelamir {

// A return of this many percent or more wins, the threshold itself included.
inline constexpr double WIN_THRESHOLD = 3.0;

// Result marks: a win, a loss, or the empty text while undecided.
inline const std::string MARK_WIN = "승";
inline const std::string MARK_LOSS = "패";

// A rate text such as "+3.52%" as a number. Every "%" is dropped and white
// space around is trimmed; the rest must be a whole decimal number: optional
// sign, digits with an optional point and fraction, an optional exponent, a
// single "_" allowed between two digits; "inf", "infinity" and "nan" in any
// case. Anything else (empty, a lone sign, "1,000", "0x10") is no number.
std::optional<double> parse_rate(std::string_view s);
// A rate given as a number reads as that number.
inline std::optional<double> parse_rate(double x) { return x; }

// A save day "YYYY-M-D": four year digits; month 1-12 and day 1-31 with or
// without a leading zero (the day also with a blank in its place); nothing
// before or after; the date must exist.
std::optional<QDate> parse_save_date(std::string_view s);

// The Monday-to-Friday days d with save day < d <= today. 0 when the save day
// is today or later, or when the text is not a valid save day. Public
// holidays are not known and count as business days.
int get_biz_days_diff(std::string_view save_date_str, const QDate& today);
int get_biz_days_diff(std::string_view save_date_str);  // today from the local clock

struct WinLoss {
    std::string w1;     // day 1
    std::string w2;     // day 2
    std::string final;  // the pick as a whole
};

// Judges a pick from its 규모, 1일차수익률 and 2일차수익률 (a missing column
// counts as empty). A small or mid cap ("중소형") is decided by day 1 alone; a
// large cap ("대형") by the better of both days, a win already on day 1 when
// it reaches the threshold; any other size class has no final result.
WinLoss judge_win_loss(const PickRow& row);

// Re-judges every row; where any of the three marks differs (or is missing),
// sets all three. Returns whether any row changed.
bool rejudge_rows(std::vector<PickRow>& rows);

// Loads the pick store, re-judges every row and, when a mark changed, saves
// the whole store once; an unchanged store is not touched. Load errors
// (CsvError) reach the caller. Returns false only when the save failed (it
// has printed the reason).
[[nodiscard]] bool recalc_all_win_loss();

}  // namespace pelamir
