/*
 * Ties the general CSV reader and writer to one column list and one row ceiling; without a path,
 * paths() supplies it. A failed load throws to the caller, a failed save prints and returns false.
 */
#include "store/ds_store.h"

#include "app/ceilings.h"
#include "app/config.h"
#include "app/print.h"

namespace pelamir {

std::vector<DsRow> load_ds_csv() { return load_ds_csv(paths().DS_CSV_FILE); }

std::vector<DsRow> load_ds_csv(const QString& path) {
    return read_csv_file(path, DS_CSV_HEADERS, kMaxStrongRows);
}

bool save_ds_csv(const std::vector<DsRow>& rows) { return save_ds_csv(rows, paths().DS_CSV_FILE); }

bool save_ds_csv(const std::vector<DsRow>& rows, const QString& path) {
    std::string error;
    if (write_csv_file(path, rows, DS_CSV_HEADERS, &error, kMaxStrongRows)) return true;
    print_failure("당일강세 CSV 저장 오류: " + error);
    return false;
}

}  // namespace pelamir
