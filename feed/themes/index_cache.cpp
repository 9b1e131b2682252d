/*
 * Serialises the index map and hands the text to the atomic writer; an exception from either step
 * becomes false and a message that starts with the path.
 */
#include "feed/themes/index_cache.h"

#include "app/atomic_file.h"

namespace pelamir {

std::string index_cache_text(const Json& index) { return json_dump_kept(index); }

bool write_index_cache(const QString& path, const Json& index, std::string* error) {
    try {
        return write_file_atomically(path, index_cache_text(index), error);
    } catch (const std::exception& e) {
        if (error) *error = path.toStdString() + ": " + e.what();
        return false;
    }
}

}  // namespace pelamir
