/*
 * Works out the data, resource and desktop locations and supplies the server settings. The shared
 * values live in function-local statics, made on first use. init_paths has to run before paths()
 * returns anything but empty strings. settings() loads once and keeps the result, so later changes
 * to the environment do not reach it, while load_settings reads afresh on every call.
 */
#include "app/config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include "app/debuglog.h"

namespace pelamir {

const char* const CURRENT_VERSION = "2.5.0";

// Callers get a reference to the one holder, so a value stored through it is seen by all of them.
ThemeAccess& THEME_ACCESS() {
    static ThemeAccess holder;
    return holder;
}

static QString join(const QString& a, const QString& b) {
    // An empty first part adds no slash, which keeps the result relative instead of placing it
    // under the root.
    if (a.isEmpty()) return b;
    if (a.endsWith(QLatin1Char('/'))) return a + b;
    return a + QLatin1Char('/') + b;
}

QString data_dir_path(bool appdata_set, const QString& appdata, const QString& home) {
    // With APPDATA set but empty the result is plain "Pelamir", relative to the working folder.
    return join(appdata_set ? appdata : home, QStringLiteral("Pelamir"));
}

QString data_dir() {
    QString path;
    try {
        bool set = qEnvironmentVariableIsSet("APPDATA");
        path = data_dir_path(set, qEnvironmentVariable("APPDATA"), QString::fromStdString(home_dir()));
    } catch (...) {
        // If composing the path throws, the working folder itself is used, without a "Pelamir"
        // part.
        path = QDir::currentPath();
    }
    QFileInfo fi(path);
    // Checked first so that a plain file in the way gets its own message.
    if (fi.exists() && !fi.isDir()) throw OsError("data folder is not a directory: " + path.toStdString());
    if (!fi.isDir() && !QDir().mkpath(path)) throw OsError("cannot create data folder: " + path.toStdString());
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

QString resource_path(const QString& relative_path) {
    // Resources ship beside the program (share/ when installed); else the
    // working folder.
    QString base;
    // applicationDirPath needs an application object; before one exists the working folder is
    // taken.
    if (QCoreApplication::instance()) {
        QString appdir = QCoreApplication::applicationDirPath();
        if (QFileInfo(join(appdir, relative_path)).exists()) base = appdir;
    }
    if (base.isEmpty()) base = QDir::currentPath();
    // The program's folder is chosen only if the resource is there, so a returned path is no
    // promise that the file exists.
    return join(base, relative_path);
}

QString desktop_dir() {
    QString home = QString::fromStdString(home_dir());
    QString desk = join(home, QStringLiteral("Desktop"));
    return QFileInfo(desk).isDir() ? desk : home;
}

bool is_data_file_name(const QString& name) {
    static const char* const kNames[] = {"profit_tracker.csv", "daily_strong.csv", "my_trade_checked.json",
                                         "my_trade_overrides.json", "buy_calc.json", "journal.json",
                                         "theme_pref.json", "index_cache.json"};
    for (const char* n : kNames)
        if (name == QLatin1String(n)) return true;
    return false;
}

static Paths& paths_mut() {
    static Paths p;
    return p;
}
const Paths& paths() { return paths_mut(); }

// Each data_dir() call may create the folder and may throw OsError, which leaves the remaining
// fields as they were.
void init_paths() {
    Paths& p = paths_mut();
    p.CSV_FILE = join(data_dir(), QStringLiteral("profit_tracker.csv"));
    p.MY_TRADE_FILE = join(data_dir(), QStringLiteral("my_trade_checked.json"));
    p.MY_OVERRIDE_FILE = join(data_dir(), QStringLiteral("my_trade_overrides.json"));
    p.DS_CSV_FILE = join(data_dir(), QStringLiteral("daily_strong.csv"));
    p.BUY_CALC_FILE = join(data_dir(), QStringLiteral("buy_calc.json"));
    p.THEME_FILE = join(data_dir(), QStringLiteral("theme_pref.json"));
}

ServerSettings load_settings() {
    QSettings store(QStringLiteral("Pelamir"), QStringLiteral("settings"));
    store.beginGroup(QStringLiteral("server"));
    auto get = [&](const char* name) {
        // Presence decides, not content: a variable set to nothing hides the stored value.
        if (qEnvironmentVariableIsSet(name)) return qEnvironmentVariable(name);
        return store.value(QLatin1String(name)).toString();
    };
    ServerSettings s;
    s.KIWOOM_SERVER_URL = get("KIWOOM_SERVER_URL");
    s.KIWOOM_SERVER_TOKEN = get("KIWOOM_SERVER_TOKEN");
    s.UBUNTU_API_URL = get("UBUNTU_API_URL");
    s.UBUNTU_API_KEY = get("UBUNTU_API_KEY");
    s.BRIEFING_STATUS_URL = get("BRIEFING_STATUS_URL");
    s.AUTH_SERVER_URL = get("AUTH_SERVER_URL");
    return s;
}

const ServerSettings& settings() {
    static const ServerSettings s = load_settings();
    return s;
}

QString loggable_url(const QString& url) {
    QUrl u(url);
    // The text of an address that does not parse is not echoed, since its private parts could not
    // be told apart.
    if (!u.isValid()) return QStringLiteral("<invalid address>");
    return u.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

}  // namespace pelamir
