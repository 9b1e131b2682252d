// Rules the day-based result views share: the list of save days and the way
// a pick's 총점 is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/pick_store.h"

namespace pelamir {

// The distinct non-empty 저장일 texts of `rows`, greatest first (for
// "YYYY-MM-DD" texts: newest first). Texts are compared as they stand.
std::vector<std::string> save_days(const std::vector<PickRow>& rows);

// A 총점 text as a number: blanks around it and a sign are accepted, a
// decimal reads as its value ("5.0" is 5), and what is no finite number
// (empty, "6점", "nan") counts as 0.
double read_score(std::string_view text);

// Whether `text` holds `word` anywhere ("비매매 영역" holds "매매").
inline bool has_word(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// The text with every "%" removed.
std::string without_percent_signs(std::string_view text);

}  // namespace pelamir
