#include "shell/journal_file.h"

#include <QFile>
#include <QFileInfo>

#include "app/ceilings.h"
#include "app/text.h"
#include "app/atomic_file.h"

namespace pelamir {

Json read_journal_for_page(const QString& path) {
    try {
        if (!QFileInfo::exists(path)) return Json::object();
        QByteArray bytes;
        std::string ignored;
        Json journal;
        if (!read_whole_file(path, &bytes, &ignored) ||
            !is_valid_utf8(bytes.constData(), static_cast<size_t>(bytes.size())) || !json_parse(bytes, &journal) ||
            !within_file_ceiling(journal, kMaxJournalDays, path))
            return Json::object();
        return journal;
    } catch (...) {
        return Json::object();
    }
}

std::string journal_literal(const Json& journal) { return json_quote(json_dump_kept(journal), true); }

std::string journal_file_text(const Json& journal) {
    JsonWriteOptions o;
    o.ascii = false;
    o.indent = 2;
    const std::string lf = json_dump(journal, o);
    // Line breaks inside texts are escaped, so every raw LF is a line end.
    std::string out;
    out.reserve(lf.size() + lf.size() / 16);
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool save_journal_entry(const QString& path, const std::string& date, const std::string& memo,
                        const std::string& saved_at, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    Json journal = Json::object();
    if (QFileInfo::exists(path)) {
        QByteArray bytes;
        std::string why;
        if (!read_whole_file(path, &bytes, &why)) return fail(why);
        if (!is_valid_utf8(bytes.constData(), static_cast<size_t>(bytes.size())))
            return fail(path.toStdString() + ": not UTF-8, left as it is");
        QString parse_error;
        if (!json_parse(bytes, &journal, &parse_error))
            return fail(path.toStdString() + ": not JSON (" + parse_error.toStdString() + "), left as it is");
        if (!journal.is_object()) return fail(path.toStdString() + ": not a JSON object, left as it is");
        if (!within_file_ceiling(journal, kMaxJournalDays, path))
            return fail(path.toStdString() + ": more than " + std::to_string(kMaxJournalDays) + " days, left as it is");
    }
    if (!journal.contains(date)) journal[date] = Json::object();
    Json& entry = journal[date];
    if (!entry.is_object()) return fail(path.toStdString() + ": the entry of " + date + " is not an object, left as it is");
    entry["memo"] = memo;
    entry["savedAt"] = saved_at;
    const std::string text = journal_file_text(journal);
    return write_file_atomically(path, text, error);
}

bool read_buy_calc_file(const QString& path, bool* exists, QString* text, std::string* error) {
    *exists = QFileInfo::exists(path);
    if (!*exists) return true;
    QByteArray bytes;
    if (!read_whole_file(path, &bytes, error)) return false;
    if (!is_valid_utf8(bytes.constData(), static_cast<size_t>(bytes.size()))) {
        *error = path.toStdString() + ": not UTF-8";
        return false;
    }
    // QString::fromUtf8 would drop a leading byte-order mark unseen.
    if (bytes.startsWith("\xEF\xBB\xBF")) *text = QChar(0xFEFF) + QString::fromUtf8(bytes.mid(3));
    else *text = QString::fromUtf8(bytes);
    return true;
}

}  // namespace pelamir
