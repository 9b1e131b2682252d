#include "store/csv.h"

#include "app/atomic_file.h"
#include "app/ceilings.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <unordered_map>

#include "app/text.h"

namespace pelamir {

namespace {

constexpr size_t npos = static_cast<size_t>(-1);

// Column names are short: from 8 to 16 bytes two overlapping word compares
// settle it without a call.
inline bool same(const std::string& a, std::string_view b) {
    const size_t n = b.size();
    if (a.size() != n) return false;
    if (n >= 8 && n <= 16) {
        uint64_t x0, y0, x1, y1;
        std::memcpy(&x0, a.data(), 8);
        std::memcpy(&y0, b.data(), 8);
        std::memcpy(&x1, a.data() + n - 8, 8);
        std::memcpy(&y1, b.data() + n - 8, 8);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    return std::memcmp(a.data(), b.data(), n) == 0;
}

}  // namespace

// ---- CsvRow ----

CsvRow::CsvRow(std::initializer_list<Cell> cells) {
    for (const Cell& c : cells) set(c.first, c.second);
}

size_t CsvRow::index(std::string_view column, size_t hint) const {
    const size_t n = values_.size();
    if (n == 0) return npos;
    const Names& names = *names_;
    if (hint < n && same(names[hint], column)) return hint;
    for (size_t i = 0; i < n; ++i)
        if (same(names[i], column)) return i;
    return npos;
}

CsvRow::Names& CsvRow::own_names() {
    if (!names_) names_ = std::make_shared<Names>();
    else if (names_.use_count() > 1) names_ = std::make_shared<Names>(*names_);
    return *names_;
}

const std::string* CsvRow::find(std::string_view column, size_t hint) const {
    size_t i = index(column, hint);
    return i == npos ? nullptr : &values_[i];
}

const std::string& CsvRow::get(std::string_view column, size_t hint) const {
    static const std::string empty;
    const std::string* v = find(column, hint);
    return v ? *v : empty;
}

void CsvRow::set(std::string_view column, std::string value, size_t hint) {
    size_t i = index(column, hint);
    if (i != npos) values_[i] = std::move(value);
    else (*this)[column] = std::move(value);
}

std::string& CsvRow::operator[](std::string_view column) {
    size_t i = index(column, 0);
    if (i != npos) return values_[i];
    own_names().emplace_back(column);
    values_.emplace_back();
    return values_.back();
}

bool CsvRow::remove(std::string_view column) {
    size_t i = index(column, 0);
    if (i == npos) return false;
    Names& names = own_names();
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

bool CsvRow::operator==(const CsvRow& other) const {
    if (size() != other.size()) return false;
    for (size_t i = 0; i < size(); ++i) {
        size_t j = other.index(column(i), i);
        if (j == npos || other.values_[j] != values_[i]) return false;
    }
    return true;
}

struct CsvRowAccess {
    static CsvRow make(const std::shared_ptr<CsvRow::Names>& names, std::vector<std::string>&& values) {
        CsvRow r;
        r.names_ = names;
        r.values_ = std::move(values);
        return r;
    }
    static const void* names(const CsvRow& r) { return r.names_.get(); }
    static size_t index(const CsvRow& r, std::string_view column, size_t hint) { return r.index(column, hint); }
};

namespace {

const char BOM[] = "\xEF\xBB\xBF";

// Files longer than this are counted as they are read.
constexpr qint64 kCsvCountFromBytes = qint64(16) << 20;

// Byte classes: what ends an unquoted cell and what stops a quoted one when
// reading; what makes a cell need quotes, and what is not ASCII.
enum : uint8_t { ENDS_CELL = 1, NEEDS_QUOTES = 2, NOT_ASCII = 4, STOPS_QUOTED = 8 };
constexpr std::array<uint8_t, 256> make_byte_classes() {
    std::array<uint8_t, 256> of{};
    of[','] = ENDS_CELL | NEEDS_QUOTES;
    of['\r'] = of['\n'] = ENDS_CELL | NEEDS_QUOTES | STOPS_QUOTED;
    of['"'] = NEEDS_QUOTES | STOPS_QUOTED;
    for (size_t b = 0x80; b < 0x100; ++b) of[b] = NOT_ASCII;
    return of;
}
constexpr std::array<uint8_t, 256> byte_classes = make_byte_classes();
inline uint8_t class_of(char c) { return byte_classes[static_cast<unsigned char>(c)]; }

// ---- Reading ----

// Reads one line at a time into a list of cells.
class Reader {
public:
    explicit Reader(std::string_view data) : p_(data.data()), end_(data.data() + data.size()) {}

    // Appends the next line's cells to `cells`. Returns false at the end of
    // the data; an empty line adds no cell.
    bool next(std::vector<std::string>& cells) {
        if (p_ == end_) return false;
        ++line_;
        if (*p_ == '\n' || *p_ == '\r') {
            skip_line_end();
            return true;
        }
        const size_t first_line = line_;
        for (;;) {
            std::string& cell = cells.emplace_back();
            // Each piece is checked apart: only ASCII stands between pieces
            // and cells, so this checks the whole text. (The quoted part and
            // what follows its closing quote are joined in the cell, so they
            // must not be checked together.)
            if (p_ != end_ && *p_ == '"') {
                ++p_;
                if ((read_quoted(cell, first_line) & NOT_ASCII) && !is_valid_utf8(cell.data(), cell.size()))
                    not_utf8(first_line);
            }
            const size_t plain = cell.size();
            if ((read_plain(cell) & NOT_ASCII) && !is_valid_utf8(cell.data() + plain, cell.size() - plain))
                not_utf8(first_line);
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
    [[noreturn]] static void not_utf8(size_t line) {
        throw CsvError("line " + std::to_string(line) + ": the text is not valid UTF-8");
    }

    // Up to the next comma or line end; quotes here are ordinary characters.
    // Returns the classes of the bytes taken.
    uint8_t read_plain(std::string& cell) {
        const char* s = p_;
        uint8_t seen = 0, c = 0;
        while (p_ != end_ && !((c = class_of(*p_)) & ENDS_CELL)) {
            seen |= c;
            ++p_;
        }
        cell.append(s, static_cast<size_t>(p_ - s));
        return seen;
    }

    // After the opening quote, up to and including the closing one. A doubled
    // quote is one quote; any line break inside is one LF.
    uint8_t read_quoted(std::string& cell, size_t first_line) {
        uint8_t seen = 0, c = 0;
        for (;;) {
            const char* s = p_;
            while (p_ != end_ && !((c = class_of(*p_)) & STOPS_QUOTED)) {
                seen |= c;
                ++p_;
            }
            cell.append(s, static_cast<size_t>(p_ - s));
            if (p_ == end_) throw CsvError("line " + std::to_string(first_line) + ": a quoted cell is not closed");
            if (*p_ == '"') {
                ++p_;
                if (p_ != end_ && *p_ == '"') {
                    cell += '"';
                    ++p_;
                    continue;
                }
                return seen;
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

// Counts the rows the reader makes of a document (without its byte-order
// mark), the header not counted, from its bytes in any number of pieces: the
// same cells and line ends as Reader::next, without keeping a cell.
class RowCounter {
public:
    void feed(const char* p, size_t n) {
        const char* const end = p + n;
        while (p != end) {
            if (_quoted && !_quote) {  // inside a quoted cell: on to its next quote
                p = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
                if (!p) return;
                ++p;
                _quote = true;
                continue;
            }
            if (!_quoted && !_line_start && !_cell_start && !_cr) {  // inside a plain cell: on to its end
                while (p != end && !(class_of(*p) & ENDS_CELL)) ++p;
                if (p == end) return;
            }
            byte(*p++);
        }
    }
    size_t rows() const { return _rows; }

private:
    void byte(char c) {
        if (_cr) {  // the LF of a CR LF line end
            _cr = false;
            if (c == '\n') return;
        }
        if (_quoted) {
            if (!_quote) {
                _quote = c == '"';
                return;  // line breaks and all belong to the cell
            }
            _quote = false;
            if (c == '"') return;  // a doubled quote
            _quoted = false;       // closed: what follows is plain
        }
        if (_line_start) {
            if (c == '\r' || c == '\n') {  // an empty line: no row (the header still)
                _header = false;
                _cr = c == '\r';
                return;
            }
            _line_start = false;
            _cell_start = true;
            if (_header) _header = false;
            else ++_rows;
        }
        if (_cell_start) {
            _cell_start = false;
            if (c == '"') {
                _quoted = true;
                return;
            }
        }
        if (c == ',') {
            _cell_start = true;
        } else if (c == '\r' || c == '\n') {
            _line_start = true;
            _cr = c == '\r';
        }
    }

    size_t _rows = 0;
    bool _header = true, _line_start = true, _cell_start = false, _quoted = false, _quote = false, _cr = false;
};

std::vector<CsvRow> parse_rows(std::string_view data, const std::vector<std::string>& columns, size_t max_rows);

}  // namespace

struct CsvRowCount::Impl {
    RowCounter count;
};
CsvRowCount::CsvRowCount() : _impl(std::make_unique<Impl>()) {}
CsvRowCount::~CsvRowCount() = default;
void CsvRowCount::feed(std::string_view piece) { _impl->count.feed(piece.data(), piece.size()); }
size_t CsvRowCount::rows() const { return _impl->count.rows(); }

std::vector<CsvRow> parse_csv(std::string_view data, const std::vector<std::string>& columns, size_t max_rows) {
    if (data.substr(0, 3) == BOM) data.remove_prefix(3);
    // Counted first, so that a longer document is refused before a row of it
    // is made.
    if (max_rows != kCsvAnyRows) {
        RowCounter count;
        count.feed(data.data(), data.size());
        if (count.rows() > max_rows) throw CsvTooLong("more than " + std::to_string(max_rows) + " rows");
    }
    return parse_rows(data, columns, max_rows);
}

namespace {

// The rows of a document without its byte-order mark; the first row beyond
// `max_rows` fails it.
std::vector<CsvRow> parse_rows(std::string_view data, const std::vector<std::string>& columns, size_t max_rows) {
    Reader reader(data);
    std::vector<CsvRow> rows;
    std::vector<std::string> header;
    if (!reader.next(header)) return rows;

    // Every row's columns: the header's names (a repeated name once, where it
    // first stands, holding its last cell), then the wanted columns it lacks.
    auto names = std::make_shared<std::vector<std::string>>();
    std::vector<size_t> slot(header.size());
    {
        std::unordered_map<std::string, size_t> seen;
        for (size_t i = 0; i < header.size(); ++i) {
            auto it = seen.emplace(header[i], names->size()).first;
            if (it->second == names->size()) names->push_back(header[i]);
            slot[i] = it->second;
        }
        for (const std::string& c : columns)
            if (!seen.count(c)) names->push_back(c);
    }
    const size_t width = names->size(), cells = header.size();
    const bool in_place = cells == 0 || slot.back() == cells - 1;  // no repeated names

    std::vector<std::string> values, read;
    for (;;) {
        if (in_place) {
            // Cells by position are the row's values.
            if (values.capacity() == 0) values.reserve(width);
            if (!reader.next(values)) break;
            if (values.empty()) continue;  // a completely empty line
            values.resize(cells);          // surplus cells go, missing ones are empty
            values.resize(width);
        } else {
            read.clear();
            if (!reader.next(read)) break;
            if (read.empty()) continue;
            values.assign(width, std::string());
            for (size_t i = 0; i < cells && i < read.size(); ++i) values[slot[i]] = std::move(read[i]);
        }
        if (rows.size() == max_rows)
            throw CsvTooLong("more than " + std::to_string(max_rows) + " rows");
        rows.push_back(CsvRowAccess::make(names, std::move(values)));
        values = std::vector<std::string>();
    }
    return rows;
}

}  // namespace

// ---- Writing ----

namespace {

// The document being written: grows by doubling, written through a cursor.
class Out {
public:
    // Room for at least `n` more bytes; returns where they go.
    char* room(size_t n) {
        if (used_ + n > buf_.size()) buf_.resize(std::max(buf_.size() * 2, used_ + n));
        return &buf_[used_];
    }
    void wrote(char* end) { used_ = static_cast<size_t>(end - buf_.data()); }
    std::string take() {
        buf_.resize(used_);
        return std::move(buf_);
    }

private:
    std::string buf_;
    size_t used_ = 0;
};

// Writes one cell at `p`, quoted when it must be (room: 2 * size + 2).
// Returns the end, or null when the value is not valid UTF-8.
char* put_cell(char* p, std::string_view v) {
    uint8_t seen = 0;
    for (char c : v) seen |= class_of(c);
    if ((seen & NOT_ASCII) && !is_valid_utf8(v.data(), v.size())) return nullptr;
    if (!(seen & NEEDS_QUOTES)) {
        if (!v.empty()) std::memcpy(p, v.data(), v.size());
        return p + v.size();
    }
    *p++ = '"';
    for (char c : v) {
        if (c == '"') *p++ = '"';
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

}  // namespace

std::string format_csv(const std::vector<CsvRow>& rows, const std::vector<std::string>& columns) {
    Out out;
    size_t first = 0;
    if (!rows.empty())
        for (size_t i = 0; i < rows.front().size(); ++i) first += rows.front().value(i).size() + 1;
    out.room(64 + (rows.size() + 1) * (first + first / 4 + columns.size() + 2));  // rows like the first, and some

    size_t bound = 3 + 2;
    for (const std::string& c : columns) bound += 2 * c.size() + 3;
    char* p = out.room(bound);
    std::memcpy(p, BOM, 3);
    p += 3;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) *p++ = ',';
        if (!(p = put_cell(p, columns[i]))) throw CsvError("a column name is not valid UTF-8");
    }
    *p++ = '\r';
    *p++ = '\n';
    out.wrote(p);

    // Where each column stands in a row; worked out again only when a row has
    // another list of names than the one before (rows of one load share it).
    std::vector<size_t> where(columns.size());
    const void* names = nullptr;
    for (size_t r = 0; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        if (r == 0 || CsvRowAccess::names(row) != names) {
            names = CsvRowAccess::names(row);
            for (size_t i = 0; i < columns.size(); ++i) where[i] = CsvRowAccess::index(row, columns[i], i);
        }
        bound = 2 + 3 * columns.size();
        for (size_t i = 0; i < columns.size(); ++i)
            if (where[i] != npos) bound += 2 * row.value(where[i]).size();
        p = out.room(bound);
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) *p++ = ',';
            if (where[i] != npos && !(p = put_cell(p, row.value(where[i]))))
                throw CsvError("row " + std::to_string(r + 1) + ", column " + columns[i] + ": not valid UTF-8");
        }
        *p++ = '\r';
        *p++ = '\n';
        out.wrote(p);
    }
    return out.take();
}

// ---- Files ----

std::vector<CsvRow> read_csv_file(const QString& path, const std::vector<std::string>& columns, size_t max_rows) {
    QFileInfo info(path);
    if (!info.exists()) return {};
    if (info.isDir()) throw CsvError(path.toStdString() + ": is a folder");
    // A file far longer than its ceiling of rows could fill is not even read.
    if (max_rows != kCsvAnyRows && static_cast<quint64>(info.size()) > quint64(max_rows) * kCsvMaxRowBytes)
        throw CsvTooLong(refuse_over_ceiling(path.toStdString(), max_rows));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CsvError(path.toStdString() + ": " + file.errorString().toStdString());
    // A long file is read in pieces and counted as it comes, so that one
    // beyond the ceiling is refused once its rows pass it, never held whole;
    // a shorter one costs little even when its rows are too many, and the
    // reader's own count refuses it.
    const bool counted = max_rows != kCsvAnyRows && info.size() > kCsvCountFromBytes;
    QByteArray bytes;
    bytes.reserve(static_cast<int>(std::min<qint64>(info.size(), qint64(1) << 30)));
    RowCounter count;
    for (;;) {
        const QByteArray piece = file.read(qint64(1) << 20);
        if (piece.isEmpty()) break;
        const int from = bytes.size();
        bytes += piece;
        if (!counted) continue;
        int at = from;
        if (from < 3 && bytes.size() >= 3 && bytes.startsWith(BOM)) at = 3;  // the mark is no text
        if (at < bytes.size()) count.feed(bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
        if (count.rows() > max_rows) throw CsvTooLong(refuse_over_ceiling(path.toStdString(), max_rows));
    }
    if (file.error() != QFileDevice::NoError)
        throw CsvError(path.toStdString() + ": " + file.errorString().toStdString());
    std::string_view data(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (data.substr(0, 3) == BOM) data.remove_prefix(3);
    try {
        return parse_rows(data, columns, max_rows);
    } catch (const CsvTooLong&) {
        throw CsvTooLong(refuse_over_ceiling(path.toStdString(), max_rows));
    } catch (const CsvError& e) {
        throw CsvError(path.toStdString() + ": " + e.what());
    }
}

bool write_csv_file(const QString& path, const std::vector<CsvRow>& rows, const std::vector<std::string>& columns,
                    std::string* error, size_t max_rows) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path.toStdString() + ": " + why;
        return false;
    };
    if (rows.size() > max_rows)
        return fail(std::to_string(rows.size()) + " rows, more than the " + std::to_string(max_rows) +
                    " it would read back; the file is left as it was");
    std::string data;
    try {
        data = format_csv(rows, columns);
    } catch (const CsvError& e) {
        return fail(e.what());
    }
    return write_file_atomically(path, data, error);
}

}  // namespace pelamir
