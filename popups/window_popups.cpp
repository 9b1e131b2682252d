// The main window's popups.
#include "shell/dirozivuv.h"

namespace pelamir {

void DiroziVuv::capture_theme_cards() {}  // the theme-card capture comes with the alerts and captures

}  // namespace pelamir
