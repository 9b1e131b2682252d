/*
 * Reads and rewrites the pick rows as a whole through the CSV layer.
 */
#include "store/pick_store.h"

#include "app/ceilings.h"
#include "app/config.h"
#include "app/print.h"

namespace pelamir {

std::vector<PickRow> load_csv() { return load_csv(paths().CSV_FILE); }

std::vector<PickRow> load_csv(const QString& path) { return read_csv_file(path, CSV_HEADERS, kMaxPickRows); }

bool save_csv(const std::vector<PickRow>& rows) { return save_csv(rows, paths().CSV_FILE); }

bool save_csv(const std::vector<PickRow>& rows, const QString& path) {
    std::string error;
    // Same ceiling as load_csv, so a saved list is not later refused for its number of rows.
    if (write_csv_file(path, rows, CSV_HEADERS, &error, kMaxPickRows)) return true;
    print_failure("CSV 저장 오류: " + error);
    return false;
}

}  // namespace pelamir
