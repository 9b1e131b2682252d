#include "shell/own_trade_files.h"

#include "app/ceilings.h"
#include "app/atomic_file.h"
#include "app/json.h"
#include "app/user_file.h"

namespace pelamir {

bool save_own_trade_file(const QString& path, const QString& data, std::string* error) {
    const QByteArray bytes = data.toUtf8();
    Json doc;
    QString why;
    if (!json_parse(bytes, &doc, &why)) {
        if (error) *error = "not JSON (" + why.toStdString() + "), " + path.toStdString() + " kept";
        return false;
    }
    if (!doc.is_object()) {
        if (error) *error = "not a JSON object, " + path.toStdString() + " kept";
        return false;
    }
    // A map beyond the ceiling would not read back.
    if (doc.size() > kMaxPickRows) {
        if (error) *error = "more than " + std::to_string(kMaxPickRows) + " entries, " + path.toStdString() + " kept";
        return false;
    }
    // The page's map came from the file; one that did not read (or was beyond
    // the ceiling, which the page was given as empty) would be lost.
    std::string unread;
    if (!user_object_file_replaceable(path, kMaxPickRows, &unread)) {
        if (error) *error = unread + ", kept";
        return false;
    }
    return write_file_atomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
}

QString load_overrides_file(const QString& path) {
    try {
        bool exists = false;
        QByteArray text;
        std::string ignored;
        if (!read_user_text(path, &exists, &text, &ignored) || !exists) return QStringLiteral("{}");
        // The page parses what it gets: text nested past the bound is no
        // JSON to hand it, and a map beyond the ceiling is given as none.
        if (!json_nesting_within(text.constData(), static_cast<size_t>(text.size()))) return QStringLiteral("{}");
        if (Json doc; json_parse(text, &doc) && !within_file_ceiling(doc, kMaxPickRows, path))
            return QStringLiteral("{}");
        return QString::fromUtf8(text);
    } catch (...) {
        return QStringLiteral("{}");
    }
}

bool reset_override_in_file(const QString& path, const QString& key, std::string* error) {
    Json map = Json::object();
    bool exists = false;
    if (!read_user_json(path, &exists, &map, error)) return false;
    if (!exists) {
        map = Json::object();
    } else if (!map.is_object()) {
        if (error) *error = path.toStdString() + ": not a JSON object";
        return false;
    } else if (!within_file_ceiling(map, kMaxPickRows, path)) {
        if (error) *error = path.toStdString() + ": more than " + std::to_string(kMaxPickRows) + " entries, left as it is";
        return false;
    }
    map.erase(key.toStdString());
    JsonWriteOptions o;
    o.ascii = false;
    const std::string text = json_dump(map, o);
    return write_file_atomically(path, text, error);
}

}  // namespace pelamir
