// The program's fixed configuration: version, theme-tab switch, the six server
// settings, the per-user file paths and the folder rules.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>

namespace pelamir {

extern const char* const CURRENT_VERSION;

// One slot, "on" at program start; the start-up stores the version
// document's theme-access value in it before any gate.
struct ThemeAccess {
    QString slot[1] = {QStringLiteral("on")};
};
ThemeAccess& THEME_ACCESS();

// Raised when the data folder cannot be made.
class OsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The data folder rule for a given environment (testable): APPDATA when set
// (even empty), else home; joined with "Pelamir".
QString data_dir_path(bool appdata_set, const QString& appdata, const QString& home);
// The per-user data folder, made with its parents when missing; throws OsError.
QString data_dir();
QString resource_path(const QString& relative_path);
// ~/Desktop when it is a folder, else the home folder.
QString desktop_dir();
// Whether `name` is one of the program's own files in the data folder (the
// two stores and the JSON files).
bool is_data_file_name(const QString& name);

struct Paths {
    QString CSV_FILE, MY_TRADE_FILE, MY_OVERRIDE_FILE, DS_CSV_FILE, BUY_CALC_FILE, THEME_FILE;
};
// Composed once by init_paths() while the program initialises.
const Paths& paths();
void init_paths();

// The six endpoint and credential settings: environment variables of these
// names, else the platform settings store (organisation "Pelamir", group
// "server"). No built-in values. Token and key are never logged.
struct ServerSettings {
    QString KIWOOM_SERVER_URL, KIWOOM_SERVER_TOKEN, UBUNTU_API_URL, UBUNTU_API_KEY, BRIEFING_STATUS_URL,
        AUTH_SERVER_URL;
};
const ServerSettings& settings();
ServerSettings load_settings();
// An address fit for a log line: no user info, no query, no fragment.
QString loggable_url(const QString& url);

}  // namespace pelamir
