/*
 * Reads user files in layers: read_user_text checks existence, size and encoding, and the two JSON
 * functions parse what it returns. A missing file counts as success, so callers of the readers
 * must look at `exists` too. `error` may be null.
 */
#include "app/user_file.h"

#include <QFileInfo>

#include "app/atomic_file.h"
#include "app/ceilings.h"
#include "app/debuglog.h"
#include "app/text.h"

namespace pelamir {

QByteArray without_bom(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

bool read_user_text(const QString& path, bool* exists, QByteArray* text, std::string* error) {
    const QFileInfo info(path);
    *exists = info.exists();
    text->clear();
    if (!*exists) return true;
    // The size is checked before reading, so an oversized file is never loaded. A file of exactly
    // the limit passes.
    if (info.size() > kMaxUserFileBytes) {
        const std::string why = path.toStdString() + ": larger than " + std::to_string(kMaxUserFileBytes >> 20) + " MiB";
        debug_log("파일 한도 초과 — " + why + ", 읽지 않고 그대로 둠", "WARN");
        if (error) *error = why;
        return false;
    }
    QByteArray bytes;
    if (!read_whole_file(path, &bytes, error)) return false;
    // Checked with the byte-order mark still in place, which is itself valid UTF-8.
    if (!is_valid_utf8(bytes.constData(), static_cast<size_t>(bytes.size()))) {
        if (error) *error = path.toStdString() + ": not UTF-8";
        return false;
    }
    *text = without_bom(bytes);
    return true;
}

bool read_user_json(const QString& path, bool* exists, Json* doc, std::string* error) {
    QByteArray text;
    if (!read_user_text(path, exists, &text, error)) return false;
    // `doc` is left untouched when there is no file.
    if (!*exists) return true;
    QString why;
    if (!json_parse(text, doc, &why)) {
        if (error) *error = path.toStdString() + ": not JSON (" + why.toStdString() + ")";
        return false;
    }
    return true;
}

bool user_object_file_replaceable(const QString& path, size_t ceiling, std::string* error) {
    bool exists = false;
    QByteArray text;
    if (!read_user_text(path, &exists, &text, error)) return false;
    // Blank text would fail as JSON, so it has to be accepted before the parse.
    if (!exists || trim(text.toStdString()).empty()) return true;
    Json doc;
    QString why;
    if (!json_parse(text, &doc, &why)) {
        if (error) *error = path.toStdString() + ": not JSON (" + why.toStdString() + ")";
        return false;
    }
    // An array or a bare number parses as well, so the type needs its own test.
    if (!doc.is_object()) {
        if (error) *error = path.toStdString() + ": not a JSON object";
        return false;
    }
    if (!within_file_ceiling(doc, ceiling, path)) {
        if (error) *error = path.toStdString() + ": more than " + std::to_string(ceiling) + " entries";
        return false;
    }
    return true;
}

}  // namespace pelamir
