/*
 * Holds the capture's calculations apart from any window. The script measures the grid in the
 * page, parse_theme_grid_rect checks its answer, and theme_capture_crop turns that and the ratio
 * from capture_dpr into a rectangle of the image. Bad values end in std::runtime_error, which the
 * caller must catch.
 */
#include "popups/theme_capture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace pelamir {

const char* const THEME_GRID_RECT_SCRIPT =
    "(function(){var g=document.getElementById('thm-grid');if(!g)return null;"
    "var r=g.getBoundingClientRect();var d=window.devicePixelRatio||1;"
    "return JSON.stringify({x:Math.floor(r.left*d),y:Math.floor(r.top*d),"
    "w:Math.ceil(r.width*d),h:Math.ceil(r.height*d),dpr:d});})()";

namespace {

// Far beyond any screen; keeps the arithmetic below well inside 64 bits.
constexpr qint64 kMaxMeasure = 1000000000;

// Accepts whole numbers in any JSON form: 12 and 12.0 pass, 12.5 and "12" throw.
qint64 measure(const Json& rect, const char* key) {
    auto it = rect.find(key);
    if (it == rect.end()) throw std::runtime_error(std::string("\"") + key + "\" is missing");
    const std::string range = std::string("\"") + key + "\" is out of range";
    // Tested first because the JSON library counts unsigned values as integers too, and a huge one
    // could wrap to a negative.
    if (it->is_number_unsigned()) {
        const auto u = it->get<Json::number_unsigned_t>();
        if (u > static_cast<Json::number_unsigned_t>(kMaxMeasure)) throw std::runtime_error(range);
        return static_cast<qint64>(u);
    }
    if (it->is_number_integer()) {
        const auto i = it->get<Json::number_integer_t>();
        if (i > kMaxMeasure || i < -kMaxMeasure) throw std::runtime_error(range);
        return i;
    }
    if (!it->is_number_float()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    const double v = it->get<double>();
    // The range check must precede the cast, as converting a double that doesn't fit is undefined.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(kMaxMeasure)) throw std::runtime_error(range);
    if (v != std::trunc(v)) throw std::runtime_error(std::string("\"") + key + "\" is not a whole number");
    return static_cast<qint64>(v);
}

// At a ratio of 1.25, 28 becomes 35; at 1.1 it becomes 30.8, cut to 30.
qint64 pad(int css, double dpr) {
    const double p = css * dpr;
    if (!std::isfinite(p) || std::fabs(p) > static_cast<double>(kMaxMeasure))
        throw std::runtime_error("the device-pixel ratio is out of range");
    return static_cast<qint64>(p);  // toward zero
}

}  // namespace

ThemeGridRect parse_theme_grid_rect(const std::string& text) {
    Json v;
    QString why;
    if (!json_parse(text, &v, &why)) throw std::runtime_error("not JSON: " + why.toStdString());
    if (!v.is_object()) throw std::runtime_error("not a JSON object");
    ThemeGridRect r;
    r.x = measure(v, "x");
    r.y = measure(v, "y");
    r.w = measure(v, "w");
    r.h = measure(v, "h");
    auto it = v.find("dpr");
    if (it != v.end()) r.dpr = *it;
    return r;
}

double capture_dpr(const Json& dpr) {
    if (!json_truthy(dpr)) return 1.0;
    if (!dpr.is_number()) throw std::runtime_error("\"dpr\" is not a number");
    return dpr.get<double>();
}

// With x 10, width 600, ratio 1 and an image 640 wide, x is clamped to 0 and the width is min(640,
// 656) = 640. A grid beyond the far edge gives a width or height of zero or less, which the caller
// must test.
CaptureCrop theme_capture_crop(const ThemeGridRect& r, double dpr, qint64 full_w, qint64 full_h) {
    const qint64 pad_x = pad(28, dpr), pad_y = pad(8, dpr);
    CaptureCrop c;
    c.x = std::max<qint64>(0, r.x - pad_x);
    c.y = std::max<qint64>(0, r.y - pad_y);
    c.w = std::min(full_w - c.x, r.w + 2 * pad_x);
    c.h = std::min(full_h - c.y, r.h + 2 * pad_y);
    return c;
}

QString capture_folder(const QString& home) {
    const QString downloads = QDir(home).filePath(QStringLiteral("Downloads"));
    return QFileInfo(downloads).isDir() ? downloads : home;
}

// Precise to the second, so two captures within one second get the same name.
QString capture_file_name(const QDateTime& now) {
    return QStringLiteral("테마포착_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".png");
}

// Checks digits only, so an impossible date still matches.
bool is_capture_file_name(const QString& name) {
    static const QRegularExpression form(QStringLiteral("^테마포착_[0-9]{8}_[0-9]{6}\\.png$"));
    return form.match(name).hasMatch();
}

}  // namespace pelamir
