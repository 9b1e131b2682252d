// The store's CSV reader on any bytes: every input either loads or fails as a
// whole. What loads was UTF-8, holds every store column, and writes and reads
// back unchanged; a ceiling of as many rows as it has takes it, one fewer
// refuses it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/text.h"
#include "store/ds_store.h"
#include "store/pick_store.h"

using namespace pelamir;

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz_csv_reader: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first byte picks the store whose columns are wanted.
    const std::vector<std::string>& columns = size && (data[0] & 1) ? DS_CSV_HEADERS : CSV_HEADERS;
    std::vector<CsvRow> rows;
    try {
        rows = parse_csv(text, columns);
    } catch (const CsvError&) {
        return 0;
    }
    if (!is_valid_utf8(text.data(), text.size())) broken("text that is not UTF-8 loaded");
    try {
        if (parse_csv(text, columns, rows.size()).size() != rows.size()) broken("a ceiling changed the rows");
    } catch (const CsvError&) {
        broken("a ceiling of as many rows refused them");
    }
    {  // counted in two pieces, split where the second byte says
        std::string_view body = text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
        const size_t at = size > 1 ? data[1] % (body.size() + 1) : 0;
        CsvRowCount count;
        count.feed(body.substr(0, at));
        count.feed(body.substr(at));
        if (count.rows() != rows.size()) broken("the rows counted in pieces are not the rows read");
    }
    if (!rows.empty()) {
        bool refused = false;
        try {
            parse_csv(text, columns, rows.size() - 1);
        } catch (const CsvTooLong&) {
            refused = true;
        }
        if (!refused) broken("a ceiling of one row fewer took them");
    }
    for (const CsvRow& row : rows)
        for (const std::string& c : columns)
            if (!row.has(c)) broken("a loaded row lacks a store column");

    const std::string written = format_csv(rows, columns);
    std::vector<CsvRow> again;
    try {
        again = parse_csv(written, columns);
    } catch (const CsvError&) {
        broken("what was written does not load");
    }
    if (again.size() != rows.size()) broken("the row count changed on the way back");
    for (size_t i = 0; i < rows.size(); ++i)
        for (const std::string& c : columns)
            if (again[i].get(c) != rows[i].get(c)) broken("a value changed on the way back");
    if (format_csv(again, columns) != written) broken("writing again gave other bytes");
    return 0;
}
