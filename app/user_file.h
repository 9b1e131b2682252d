// The user's own files (the marks, the own prices, the journal, the
// calculator's values, the look, the index cache) as the program reads them.
// A file may start with a UTF-8 byte-order mark (Notepad saves one): it is
// read as the text after it. Nothing here writes.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "app/json.h"

namespace pelamir {

// The text after a leading UTF-8 byte-order mark, or all of `bytes`.
QByteArray without_bom(const QByteArray& bytes);

// The file's whole text (without a byte-order mark). `*exists` tells whether
// there is a file; a missing one reads as nothing, true. False with the
// reason, prefixed by the path, when it exists but cannot be read or is not
// UTF-8.
bool read_user_text(const QString& path, bool* exists, QByteArray* text, std::string* error);

// The same text read as one JSON document; false also when it is not JSON
// (nesting past the bound included).
bool read_user_json(const QString& path, bool* exists, Json* doc, std::string* error);

// Whether a save may replace the file with a new JSON object: there is no
// file, or it holds only white space, or it reads as one JSON object of at
// most `ceiling` members. Any other file holds something the program could
// not read, which a save would lose: false with the reason, and the file
// stays as it is.
bool user_object_file_replaceable(const QString& path, size_t ceiling, std::string* error);

}  // namespace pelamir
