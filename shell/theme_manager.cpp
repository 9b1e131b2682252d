/*
 * Keeps the chosen look as a pointer to one of two fixed palettes, where null means not chosen
 * yet. The first question about the look loads the saved choice, later ones reuse the pointer, and
 * toggling moves it before writing the new name out. No lock protects the pointer.
 */
#include "shell/theme_manager.h"

#include "app/atomic_file.h"
#include "app/config.h"
#include "app/json.h"
#include "app/print.h"
#include "app/user_file.h"

namespace pelamir {

const Palette ThemeManager::DARK{QStringLiteral("dark"), QStringLiteral("#0a0b0f")};
const Palette ThemeManager::LIGHT{QStringLiteral("light"), QStringLiteral("#fafbfc")};
const Palette* ThemeManager::_current = nullptr;

void ThemeManager::init() { _current = _load_pref() == QLatin1String("light") ? &LIGHT : &DARK; }

const Palette& ThemeManager::current() {
    if (!_current) init();
    return *_current;
}

bool ThemeManager::is_dark() { return current().name == QLatin1String("dark"); }

// is_dark() loads the saved choice first when none is set, so the flip starts from it. The look
// changes even when saving fails; the next load then goes by what the file still holds.
bool ThemeManager::toggle() {
    _current = is_dark() ? &LIGHT : &DARK;
    return _save_pref(_current->name);
}

void ThemeManager::_reset() { _current = nullptr; }

QString ThemeManager::_load_pref() {
    try {
        const QString path = paths().THEME_FILE;
        if (path.isEmpty()) return QStringLiteral("dark");
        bool exists = false;
        Json doc;
        std::string ignored;
        if (!read_user_json(path, &exists, &doc, &ignored) || !exists || !doc.is_object()) return QStringLiteral("dark");
        auto it = doc.find("theme");
        if (it == doc.end()) return QStringLiteral("dark");
        // Only the text "light" selects the light look; anything else is dark.
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    } catch (...) {
        return QStringLiteral("dark");
    }
}

bool ThemeManager::_save_pref(const QString& name) {
    try {
        std::string error;
        // For LIGHT the text is {"theme": "light"}, the form _load_pref looks up.
        if (write_file_atomically(paths().THEME_FILE, "{\"theme\": " + json_quote(name.toStdString(), true) + "}", &error))
            return true;
        print_failure("테마 저장 오류: " + error);
    } catch (...) {
    }
    return false;
}

}  // namespace pelamir
