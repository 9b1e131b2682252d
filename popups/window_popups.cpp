// The main window's popups.
#include <QApplication>

#include "popups/alert_toast.h"
#include "shell/dirozivuv.h"

namespace pelamir {

void DiroziVuv::_play_alert_sound() { QApplication::beep(); }

// One bar per call: calls that come faster than the bars close stack them at
// the same place, the newest on top.
void DiroziVuv::show_alert(const QStringList& names, const QString& mode) {
    if (names.isEmpty()) return;
    if (!mute_cb_state) {  // the settings popup's mute switch silences every alert
        try {
            _play_alert_sound();
        } catch (...) {
            // no sound; the bar still shows
        }
    }
    show_alert_toast(this, names, mode, _alert_blink_ms, _alert_close_ms);
}

}  // namespace pelamir
