#include "shell/theme_manager.h"

#include <QFile>
#include <QFileInfo>

#include "app/atomic_file.h"
#include "app/config.h"
#include "app/json.h"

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

void ThemeManager::toggle() {
    _current = is_dark() ? &LIGHT : &DARK;
    _save_pref(_current->name);
}

void ThemeManager::_reset() { _current = nullptr; }

QString ThemeManager::_load_pref() {
    try {
        const QString path = paths().THEME_FILE;
        if (path.isEmpty() || !QFileInfo::exists(path)) return QStringLiteral("dark");
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("dark");
        Json doc;
        if (!json_parse(f.readAll(), &doc) || !doc.is_object()) return QStringLiteral("dark");
        auto it = doc.find("theme");
        if (it == doc.end()) return QStringLiteral("dark");
        // Only the text "light" selects the light look; anything else is dark.
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    } catch (...) {
        return QStringLiteral("dark");
    }
}

void ThemeManager::_save_pref(const QString& name) {
    try {
        write_file_atomically(paths().THEME_FILE, "{\"theme\": " + json_quote(name.toStdString(), true) + "}");
    } catch (...) {
    }
}

}  // namespace pelamir
