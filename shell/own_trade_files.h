// The user's two own-trade files: the check file (the picks marked as own
// trades) and the override file (the user's own prices per pick). Each holds
// one JSON object keyed by "저장일|종목명|종가".
#pragma once

#include <QString>
#include <string>

namespace pelamir {

// Replaces the file at `path` with `data` exactly as the page encoded it
// (UTF-8, no line end added). Text that is not one JSON object is refused and
// the old file kept; so is every save over a file that exists but does not
// read as a JSON object (blank aside), which the page could not have shown.
// False with a description in `error` when nothing was written.
bool save_own_trade_file(const QString& path, const QString& data, std::string* error);

// The override file's whole text as stored, untrimmed, after a leading
// byte-order mark (an empty file gives the empty text), or "{}" when the file
// does not exist, cannot be read as UTF-8 or nests past the JSON bound.
QString load_overrides_file(const QString& path);

// Removes `key` from the override file and writes what remains with ", "
// between members and ": " after names, member order and number forms kept,
// non-ASCII characters as themselves. Written also when the key was absent,
// so a missing file becomes "{}". A file that cannot be read or does not hold
// a JSON object is left as it is. False with a description in `error`.
bool reset_override_in_file(const QString& path, const QString& key, std::string* error);

}  // namespace pelamir
