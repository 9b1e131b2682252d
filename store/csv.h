// The CSV form both record stores use, and the row record they hold.
//
// On disk: UTF-8, a byte-order mark first (optional when reading), a header
// line of column names, then one line per row. Cells are separated by commas;
// a cell is quoted only when it holds a comma, a double quote, CR or LF, and a
// quote inside it is doubled. Lines end in CR LF when written; CR LF, LF and a
// lone CR all end a line when read, and a line break inside a quoted cell
// reads back as one LF.
#pragma once

#include <QString>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelamir {

// A failed load: the file could not be read, is not UTF-8, or is not CSV.
class CsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed load of a document with more rows (or a file with more bytes)
// than its reader takes.
class CsvTooLong : public CsvError {
public:
    using CsvError::CsvError;
};

// No ceiling on the rows.
constexpr size_t kCsvAnyRows = static_cast<size_t>(-1);
// The bytes a file may hold per row of its ceiling before it is not even read:
// a real row is about 150.
constexpr size_t kCsvMaxRowBytes = 1024;

// One row: column name to text value (UTF-8), in the order the columns were
// added. A row may lack columns; reading a missing column gives the empty text.
// Rows read from one file share a single list of column names; a row that
// gains or loses a column gets a list of its own.
class CsvRow {
public:
    using Cell = std::pair<std::string, std::string>;

    CsvRow() = default;
    CsvRow(std::initializer_list<Cell> cells);

    // `hint`, where given, is the position the column usually has (for the
    // stores, its place in the store's header list): it is looked at first,
    // which spares a search on rows read in the usual column order.
    bool has(std::string_view column, size_t hint = 0) const { return find(column, hint) != nullptr; }
    // The value, or null when the row lacks the column.
    const std::string* find(std::string_view column, size_t hint = 0) const;
    // The value, or the empty text when the row lacks the column.
    const std::string& get(std::string_view column, size_t hint = 0) const;
    // Sets a column, adding it at the end when the row lacks it.
    void set(std::string_view column, std::string value, size_t hint = 0);
    std::string& operator[](std::string_view column);
    bool remove(std::string_view column);

    size_t size() const { return values_.size(); }
    // The i-th column's name and value, 0 <= i < size().
    const std::string& column(size_t i) const { return (*names_)[i]; }
    const std::string& value(size_t i) const { return values_[i]; }

    // Same columns with the same values, in any order.
    bool operator==(const CsvRow& other) const;
    bool operator!=(const CsvRow& other) const { return !(*this == other); }

private:
    friend struct CsvRowAccess;
    using Names = std::vector<std::string>;

    size_t index(std::string_view column, size_t hint) const;
    Names& own_names();

    std::shared_ptr<Names> names_;       // shared by the rows of one load
    std::vector<std::string> values_;    // in the order of names_
};

// Reads a whole document. Every row holds the header's columns (cells matched
// by position, missing cells empty, surplus cells dropped) and every name of
// `columns` (empty when the header lacks it). Completely empty lines are
// skipped. Fails as a whole (CsvError) on invalid UTF-8 or a quoted cell that
// is never closed, and (CsvTooLong) as soon as a row beyond `max_rows` shows,
// so that a longer document costs no more than one at the ceiling.
std::vector<CsvRow> parse_csv(std::string_view data, const std::vector<std::string>& columns,
                              size_t max_rows = kCsvAnyRows);

// The whole document: byte-order mark, header of `columns`, one line per row
// with the row's values for `columns` only. Fails (CsvError) when a value is
// not valid UTF-8, since such a file could never be read back.
std::string format_csv(const std::vector<CsvRow>& rows, const std::vector<std::string>& columns);

// The rows parse_csv makes of `data`, counted without keeping a cell, from its
// bytes fed in any pieces (the byte-order mark left out).
class CsvRowCount {
public:
    CsvRowCount();
    ~CsvRowCount();
    CsvRowCount(const CsvRowCount&) = delete;
    CsvRowCount& operator=(const CsvRowCount&) = delete;
    void feed(std::string_view piece);
    size_t rows() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// parse_csv of the file at `path`; a missing file gives no rows and creates
// nothing. Throws CsvError when the file cannot be read or parsed, and
// CsvTooLong (with one WARN line in the debug log) when it holds more than
// `max_rows` rows or more than kCsvMaxRowBytes bytes for each of them: such a
// file is never read in part, so no writer can save a part of it over it.
std::vector<CsvRow> read_csv_file(const QString& path, const std::vector<std::string>& columns,
                                  size_t max_rows = kCsvAnyRows);

// Writes format_csv(rows) to `path` through a temporary file that replaces the
// old one only once complete, so a failure leaves the old content whole.
// More than `max_rows` rows are refused: the file would not read back.
// Returns false with a description in `error` when anything fails.
bool write_csv_file(const QString& path, const std::vector<CsvRow>& rows, const std::vector<std::string>& columns,
                    std::string* error, size_t max_rows = kCsvAnyRows);

}  // namespace pelamir
