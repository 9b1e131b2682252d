// The two looks, dark (default) and light: one process-wide choice, saved in
// the theme file. GUI thread only.
#pragma once

#include <QString>

namespace pelamir {

struct Palette {
    QString name;
    QString bg_main;
};

class ThemeManager {
public:
    static const Palette DARK;
    static const Palette LIGHT;

    static void init();
    static const Palette& current();
    static bool is_dark();
    // False when the choice could not be saved (printed and logged).
    static bool toggle();
    static QString _load_pref();
    static bool _save_pref(const QString& name);
    // Forget the choice (tests start each case unset).
    static void _reset();

private:
    static const Palette* _current;
};

}  // namespace pelamir
