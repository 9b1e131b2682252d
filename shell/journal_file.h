// The trading journal file journal.json: one JSON object from day
// "YYYY-MM-DD" to its entry {"memo", "savedAt", ...}, written indented by two
// blanks with CR LF line ends; and the calculator file buy_calc.json, which
// holds the page's text as it is.
#pragma once

#include <QString>
#include <string>

#include "app/json.h"

namespace pelamir {

// The journal file's value: an empty object when there is no file; false
// when the file does not read as JSON or is over its ceiling.
bool read_journal(const QString& path, Json* out);

// The journal as the page receives it: what the file holds when it reads as
// JSON (an object, or any other value as it is; after a byte-order mark),
// else an empty object; also an empty object when there is no file.
Json read_journal_for_page(const QString& path);

// One JSON string literal, ASCII only, whose content is the journal's JSON
// text (non-ASCII kept, ", " and ": "): every non-ASCII character as \u and
// four lower-case hex digits, beyond the basic plane as a surrogate pair.
std::string journal_literal(const Json& journal);

// The file's whole text: indent 2, "," at line ends, ": " after names,
// non-ASCII characters as they are, CR LF line ends, none after the last brace.
std::string journal_file_text(const Json& journal);

// Stores `memo` and `saved_at` ("HH:MM") as the entry of `date`: existing
// members keep their place, new ones go at the end (the day itself, then
// "memo", "savedAt"); every other day and key stays as it is. A file that
// does not read as a JSON object, or whose entry of that day is no object,
// is never overwritten. False with a description in `error` when nothing was
// written.
bool save_journal_entry(const QString& path, const std::string& date, const std::string& memo,
                        const std::string& saved_at, std::string* error);

// buy_calc.json's whole text as stored (after a leading byte-order mark);
// false with a description when it exists but cannot be read as UTF-8.
// `*exists` tells whether there is a file.
bool read_buy_calc_file(const QString& path, bool* exists, QString* text, std::string* error);

}  // namespace pelamir
