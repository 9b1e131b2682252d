// The bar that tells of stocks entering or leaving the main zone: a blinking
// dot, what happened, the names, over the upper edge of the main window for
// three seconds.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace pelamir {

struct AlertLook {
    const char* bar;      // bar background
    const char* border;   // bar border and separator
    const char* dot;
    const char* label_color;
    const char* label;    // what happened
    const char* timer_color;
};

// "leave", "first", and the entry look for every other mode.
const AlertLook& alert_look(const QString& mode);
// The first five names joined with ", ", then " 외 N개" for the rest.
QString alert_names_text(const QStringList& names);
// Where the bar goes for the main window's geometry (floor division).
QPoint alert_toast_pos(const QRect& window);

constexpr int kAlertToastWidth = 560;
constexpr int kAlertToastHeight = 48;

// One bar, shown at once and closed (and destroyed) `close_ms` later; its dot
// blinks every `blink_ms`. The parent is the main window.
QDialog* show_alert_toast(QWidget* parent, const QStringList& names, const QString& mode, int blink_ms = 500,
                          int close_ms = 3000);

}  // namespace pelamir
