/*
 * Saves the index as JSON text, reporting any failure, exceptions included, as false.
 */
#include "feed/index_cache.h"

#include <QSaveFile>

namespace pelamir {

std::string index_cache_text(const Json& index) { return json_dump_kept(index); }

bool write_index_cache(const QString& path, const Json& index) {
    try {
        const std::string text = index_cache_text(index);
        // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed
        // write leaves the earlier cache intact.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return false;
        if (f.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
            f.cancelWriting();
            return false;
        }
        return f.commit();
    } catch (...) {
        return false;
    }
}

}  // namespace pelamir
