// The theme-card capture's rules: the page's measure of the card grid, the
// part of the grabbed view that is kept, and where the picture goes.
#pragma once

#include <QDateTime>
#include <QString>
#include <string>

#include "app/json.h"

namespace pelamir {

// Evaluated in the page: null without the card grid, else the JSON text of
// {"x", "y", "w", "h", "dpr"}: the grid's box relative to the view in device
// pixels (edges rounded down, sizes up) and the page's device-pixel ratio.
extern const char* const THEME_GRID_RECT_SCRIPT;

struct ThemeGridRect {
    qint64 x = 0, y = 0, w = 0, h = 0;
    Json dpr;  // as the page sent it; null when missing
};

// Throws std::runtime_error for a text that is not a JSON object, or whose
// "x", "y", "w" or "h" is missing, not a whole number or out of range.
ThemeGridRect parse_theme_grid_rect(const std::string& text);
// The ratio: 1 when missing or false (0 included); throws for a value that
// is neither a number nor false.
double capture_dpr(const Json& dpr);

// The kept part of the grabbed image: the grid with about 28 CSS pixels on
// the left and right and 8 above and below, kept whole where the near edge
// is clamped and cut at the image's far edges.
struct CaptureCrop {
    qint64 x = 0, y = 0, w = 0, h = 0;
};
CaptureCrop theme_capture_crop(const ThemeGridRect& r, double dpr, qint64 full_w, qint64 full_h);

// "Downloads" in the home folder when that is a folder, else the home folder.
QString capture_folder(const QString& home);
// 테마포착_YYYYMMDD_HHMMSS.png
QString capture_file_name(const QDateTime& now);
// Whether `name` has that form.
bool is_capture_file_name(const QString& name);

}  // namespace pelamir
