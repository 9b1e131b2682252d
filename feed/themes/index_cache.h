// The index cache file: the merged index quotes of the run, so that the next
// run starts with the last known values.
#pragma once

#include <QString>

#include "app/json.h"

namespace pelamir {

// The file's bytes: one line of UTF-8 JSON, non-ASCII kept, ", " and ": ".
std::string index_cache_text(const Json& index);
// Replaces the file whole (temporary file, then an atomic rename). False with
// the system's reason in `error` when it could not be written.
bool write_index_cache(const QString& path, const Json& index, std::string* error = nullptr);

}  // namespace pelamir
