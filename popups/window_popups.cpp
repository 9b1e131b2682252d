// The main window's popups.
#include "shell/dirozivuv.h"

namespace pelamir {

// The theme-card capture and the alert window with its sound come with the
// popups; until then each of these shows nothing.
void DiroziVuv::capture_theme_cards() {}
void DiroziVuv::show_alert(const QStringList&, const QString&) {}

}  // namespace pelamir
