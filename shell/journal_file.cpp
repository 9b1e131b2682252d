/*
 * Reads and writes the day-keyed journal and reads the calculator's text, without touching the
 * window. Loading goes through read_journal, which the page variant wraps to turn a failure into
 * an empty object. Saving reads the file again, refuses what it cannot keep whole, changes one day
 * and passes the text with CR LF line ends to the atomic writer.
 */
#include "shell/journal_file.h"

#include "app/ceilings.h"
#include "app/atomic_file.h"
#include "app/user_file.h"

namespace pelamir {

bool read_journal(const QString& path, Json* out) {
    try {
        bool exists = false;
        Json journal;
        std::string ignored;
        if (!read_user_json(path, &exists, &journal, &ignored)) return false;
        if (!exists) journal = Json::object();
        else if (!within_file_ceiling(journal, kMaxJournalDays, path)) return false;
        *out = std::move(journal);
        return true;
    } catch (...) {
        return false;
    }
}

Json read_journal_for_page(const QString& path) {
    Json journal;
    // read_journal moves into `journal` only on success, so a failed read leaves nothing half
    // filled to hand over.
    return read_journal(path, &journal) ? journal : Json::object();
}

std::string journal_literal(const Json& journal) { return json_quote(json_dump_kept(journal), true); }

std::string journal_file_text(const Json& journal) {
    JsonWriteOptions o;
    o.ascii = false;
    o.indent = 2;
    const std::string lf = json_dump(journal, o);
    // Line breaks inside texts are escaped, so every raw LF is a line end.
    std::string out;
    // One extra byte per 16 is a guess at the added CRs; a text with more line ends just makes the
    // string grow.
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
    bool exists = false;
    std::string why;
    if (!read_user_json(path, &exists, &journal, &why)) return fail(why + ", left as it is");
    if (!exists) journal = Json::object();
    else if (!journal.is_object()) return fail(path.toStdString() + ": not a JSON object, left as it is");
    else if (!within_file_ceiling(journal, kMaxJournalDays, path))
        return fail(path.toStdString() + ": more than " + std::to_string(kMaxJournalDays) + " days, left as it is");
    // A day stored as null counts as present, so it is refused by the object check below instead
    // of being replaced by a new entry.
    if (!journal.contains(date)) journal[date] = Json::object();
    Json& entry = journal[date];
    if (!entry.is_object()) return fail(path.toStdString() + ": the entry of " + date + " is not an object, left as it is");
    entry["memo"] = memo;
    entry["savedAt"] = saved_at;
    const std::string text = journal_file_text(journal);
    return write_file_atomically(path, text, error);
}

bool read_buy_calc_file(const QString& path, bool* exists, QString* text, std::string* error) {
    QByteArray bytes;
    if (!read_user_text(path, exists, &bytes, error)) return false;
    *text = QString::fromUtf8(bytes);
    return true;
}

}  // namespace pelamir
