#include "store/csv.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <unordered_set>

#include "app/text.h"

namespace pelamir {

// ---- CsvRow ----

CsvRow::CsvRow(std::initializer_list<Cell> cells) {
    for (const Cell& c : cells) set(c.first, c.second);
}

const std::string* CsvRow::find(std::string_view column) const { return find(column, 0); }

const std::string* CsvRow::find(std::string_view column, size_t hint) const {
    if (hint < cells_.size() && cells_[hint].first == column) return &cells_[hint].second;
    for (const Cell& c : cells_)
        if (c.first == column) return &c.second;
    return nullptr;
}

const std::string& CsvRow::get(std::string_view column) const {
    static const std::string empty;
    const std::string* v = find(column);
    return v ? *v : empty;
}

void CsvRow::set(std::string_view column, std::string value) { (*this)[column] = std::move(value); }

std::string& CsvRow::operator[](std::string_view column) {
    for (Cell& c : cells_)
        if (c.first == column) return c.second;
    cells_.emplace_back(std::string(column), std::string());
    return cells_.back().second;
}

bool CsvRow::remove(std::string_view column) {
    auto it = std::find_if(cells_.begin(), cells_.end(), [&](const Cell& c) { return c.first == column; });
    if (it == cells_.end()) return false;
    cells_.erase(it);
    return true;
}

bool CsvRow::operator==(const CsvRow& other) const {
    if (cells_.size() != other.cells_.size()) return false;
    for (size_t i = 0; i < cells_.size(); ++i) {
        const std::string* v = other.find(cells_[i].first, i);
        if (!v || *v != cells_[i].second) return false;
    }
    return true;
}

struct CsvRowAccess {
    static std::vector<CsvRow::Cell>& cells(CsvRow& r) { return r.cells_; }
    static const std::string* find(const CsvRow& r, std::string_view column, size_t hint) {
        return r.find(column, hint);
    }
};

// ---- Reading ----

namespace {

const char BOM[] = "\xEF\xBB\xBF";

class Reader {
public:
    explicit Reader(std::string_view data) : p_(data.data()), end_(data.data() + data.size()) {}

    // Reads the next line into `cells` (count in `n`, strings reused).
    // Returns false at the end of the data. An empty line gives n == 0.
    bool next(std::vector<std::string>& cells, size_t& n) {
        n = 0;
        if (p_ == end_) return false;
        ++line_;
        if (*p_ == '\n' || *p_ == '\r') {
            skip_line_end();
            return true;
        }
        for (;;) {
            if (n == cells.size()) cells.emplace_back();
            std::string& cell = cells[n++];
            cell.clear();
            if (p_ != end_ && *p_ == '"') {
                ++p_;
                read_quoted(cell);
            }
            read_plain(cell);
            if (p_ == end_) return true;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            skip_line_end();
            return true;
        }
    }

private:
    // Up to the next comma or line end; quotes here are ordinary characters.
    void read_plain(std::string& cell) {
        const char* s = p_;
        while (p_ != end_ && *p_ != ',' && *p_ != '\n' && *p_ != '\r') ++p_;
        cell.append(s, static_cast<size_t>(p_ - s));
    }

    // After the opening quote, up to and including the closing one. A doubled
    // quote is one quote; any line break inside is one LF.
    void read_quoted(std::string& cell) {
        size_t start_line = line_;
        for (;;) {
            const char* s = p_;
            while (p_ != end_ && *p_ != '"' && *p_ != '\r' && *p_ != '\n') ++p_;
            cell.append(s, static_cast<size_t>(p_ - s));
            if (p_ == end_)
                throw CsvError("line " + std::to_string(start_line) + ": a quoted cell is not closed");
            if (*p_ == '"') {
                ++p_;
                if (p_ != end_ && *p_ == '"') {
                    cell += '"';
                    ++p_;
                    continue;
                }
                return;
            }
            skip_line_end();
            ++line_;
            cell += '\n';
        }
    }

    void skip_line_end() {
        if (*p_ == '\r') {
            ++p_;
            if (p_ != end_ && *p_ == '\n') ++p_;
        } else {
            ++p_;
        }
    }

    const char* p_;
    const char* end_;
    size_t line_ = 0;
};

}  // namespace

std::vector<CsvRow> parse_csv(std::string_view data, const std::vector<std::string>& columns) {
    if (!is_valid_utf8(data.data(), data.size())) throw CsvError("the text is not valid UTF-8");
    if (data.substr(0, 3) == BOM) data.remove_prefix(3);

    Reader reader(data);
    std::vector<std::string> cells;
    size_t n = 0;
    std::vector<CsvRow> rows;
    if (!reader.next(cells, n)) return rows;
    const std::vector<std::string> header(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(n));

    const bool unique_names = std::unordered_set<std::string>(header.begin(), header.end()).size() == header.size();
    std::vector<std::string> missing;
    for (const std::string& c : columns)
        if (std::find(header.begin(), header.end(), c) == header.end()) missing.push_back(c);

    while (reader.next(cells, n)) {
        if (n == 0) continue;  // a completely empty line
        CsvRow row;
        auto& out = CsvRowAccess::cells(row);
        out.reserve(header.size() + missing.size());
        for (size_t i = 0; i < header.size(); ++i) {
            std::string value = i < n ? std::move(cells[i]) : std::string();
            if (unique_names) out.emplace_back(header[i], std::move(value));
            else row.set(header[i], std::move(value));
        }
        for (const std::string& c : missing) out.emplace_back(c, std::string());
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Writing ----

namespace {

void append_cell(std::string& out, const std::string& v) {
    bool quote = v.find_first_of(",\"\r\n") != std::string::npos;
    if (!quote) {
        out += v;
        return;
    }
    out += '"';
    for (char c : v) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string format_csv(const std::vector<CsvRow>& rows, const std::vector<std::string>& columns) {
    std::string out;
    size_t estimate = 64 + columns.size() * 16;
    if (!rows.empty()) estimate += rows.size() * (rows.front().size() * 8 + 32);
    out.reserve(estimate);
    out += BOM;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) out += ',';
        append_cell(out, columns[i]);
    }
    out += "\r\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) out += ',';
            const std::string* v = CsvRowAccess::find(rows[r], columns[i], i);
            if (!v) continue;
            if (!is_valid_utf8(v->data(), v->size()))
                throw CsvError("row " + std::to_string(r + 1) + ", column " + columns[i] + ": not valid UTF-8");
            append_cell(out, *v);
        }
        out += "\r\n";
    }
    return out;
}

// ---- Files ----

std::vector<CsvRow> read_csv_file(const QString& path, const std::vector<std::string>& columns) {
    QFileInfo info(path);
    if (!info.exists()) return {};
    if (info.isDir()) throw CsvError(path.toStdString() + ": is a folder");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CsvError(path.toStdString() + ": " + file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw CsvError(path.toStdString() + ": " + file.errorString().toStdString());
    try {
        return parse_csv(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), columns);
    } catch (const CsvError& e) {
        throw CsvError(path.toStdString() + ": " + e.what());
    }
}

bool write_csv_file(const QString& path, const std::vector<CsvRow>& rows, const std::vector<std::string>& columns,
                    std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path.toStdString() + ": " + why;
        return false;
    };
    std::string data;
    try {
        data = format_csv(rows, columns);
    } catch (const CsvError& e) {
        return fail(e.what());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString().toStdString());
    const qint64 size = static_cast<qint64>(data.size());
    // commit() of Qt 5 does not notice a failed final flush and would put the
    // cut-off temporary file in place of the store: flush and sync here, and
    // drop the temporary file (by not committing) when either fails.
    if (file.write(data.data(), size) != size || !file.flush()) return fail(file.errorString().toStdString());
    if (::fdatasync(file.handle()) != 0) return fail(std::strerror(errno));
    if (!file.commit()) return fail(file.errorString().toStdString());
    return true;
}

}  // namespace pelamir
