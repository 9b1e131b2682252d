#include "shell/own_trade_files.h"

#include <QFile>
#include <QFileInfo>

#include "app/ceilings.h"
#include "app/json.h"
#include "app/text.h"
#include "app/atomic_file.h"

namespace pelamir {

namespace {

const char kBom[] = "\xEF\xBB\xBF";

bool has_bom(const QByteArray& bytes) { return bytes.startsWith(kBom); }

// Whether the file at `path` is a JSON document of more entries than a pick
// file may hold (one WARN line then).
bool holds_too_many(const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    QByteArray bytes;
    std::string ignored;
    Json doc;
    return read_whole_file(path, &bytes, &ignored) && json_parse(bytes, &doc) &&
           !within_file_ceiling(doc, kMaxPickRows, path);
}

}  // namespace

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
    // A map beyond the ceiling would not read back; a file beyond it was read
    // by the page as empty, so what the page sends is not all of it.
    if (doc.size() > kMaxPickRows || holds_too_many(path)) {
        if (error) *error = "more than " + std::to_string(kMaxPickRows) + " entries, " + path.toStdString() + " kept";
        return false;
    }
    return write_file_atomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
}

QString load_overrides_file(const QString& path) {
    try {
        if (!QFileInfo::exists(path)) return QStringLiteral("{}");
        QByteArray bytes;
        std::string ignored;
        if (!read_whole_file(path, &bytes, &ignored)) return QStringLiteral("{}");
        if (!is_valid_utf8(bytes.constData(), static_cast<size_t>(bytes.size()))) return QStringLiteral("{}");
        if (Json doc; json_parse(bytes, &doc) && !within_file_ceiling(doc, kMaxPickRows, path))
            return QStringLiteral("{}");
        // QString::fromUtf8 drops a leading byte-order mark; the page must see
        // it, so that such a file reads as no JSON there.
        if (has_bom(bytes)) return QChar(0xFEFF) + QString::fromUtf8(bytes.mid(3));
        return QString::fromUtf8(bytes);
    } catch (...) {
        return QStringLiteral("{}");
    }
}

bool reset_override_in_file(const QString& path, const QString& key, std::string* error) {
    std::string why;
    Json map = Json::object();
    if (QFileInfo::exists(path)) {
        QByteArray bytes;
        if (!read_whole_file(path, &bytes, &why)) {
            if (error) *error = why;
            return false;
        }
        QString parse_error;
        if (!json_parse(bytes, &map, &parse_error)) {
            if (error) *error = path.toStdString() + ": not JSON (" + parse_error.toStdString() + ")";
            return false;
        }
        if (!map.is_object()) {
            if (error) *error = path.toStdString() + ": not a JSON object";
            return false;
        }
        if (!within_file_ceiling(map, kMaxPickRows, path)) {
            if (error)
                *error = path.toStdString() + ": more than " + std::to_string(kMaxPickRows) + " entries, left as it is";
            return false;
        }
    }
    map.erase(key.toStdString());
    JsonWriteOptions o;
    o.ascii = false;
    const std::string text = json_dump(map, o);
    return write_file_atomically(path, text, error);
}

}  // namespace pelamir
