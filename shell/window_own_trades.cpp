// The main window's side of the own-trade marks and the user's own prices:
// the bridge hands the page's requests here, the files are kept in
// own_trade_files.cpp.
#include "app/config.h"
#include "app/print.h"
#include "shell/dirozivuv.h"
#include "shell/own_trade_files.h"

namespace pelamir {

// Each save tells the page whether the file now holds what it sent; a
// failure is printed and logged with its reason.
bool DiroziVuv::save_my_checked_text(const QString& data) {
    std::string error;
    if (save_own_trade_file(paths().MY_TRADE_FILE, data, &error)) return true;
    print_failure("onSaveMyChecked error: " + error);
    return false;
}

bool DiroziVuv::save_overrides_text(const QString& data) {
    std::string error;
    if (save_own_trade_file(paths().MY_OVERRIDE_FILE, data, &error)) return true;
    print_failure("onSaveOverride error: " + error);
    return false;
}

QString DiroziVuv::load_overrides_text() { return load_overrides_file(paths().MY_OVERRIDE_FILE); }

bool DiroziVuv::reset_override(const QString& key) {
    std::string error;
    if (reset_override_in_file(paths().MY_OVERRIDE_FILE, key, &error)) return true;
    print_failure("onResetOverride error: " + error);
    return false;
}

}  // namespace pelamir
