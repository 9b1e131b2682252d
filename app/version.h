// The maker's version document: may this version run, maintenance, notice,
// theme-tab switch.
#pragma once

#include <QByteArray>
#include <QString>

#include "app/http.h"
#include "app/json.h"

namespace pelamir {

extern const char* const DEFAULT_MAINT_MSG;

// The version document is a few lines; anything near this is not one.
constexpr qint64 kVersionDocMaxBody = qint64(1) << 20;

struct VersionResult {
    bool ver_ok = false;
    QString latest_ver;
    bool is_emergency = false;
    QString notice;
    Json maint_msg;          // passed on whatever its type
    QString theme_access;

    static VersionResult failure();
    bool is_failure() const { return !ver_ok && notice == QLatin1String("network_error"); }
};

// Reads a fetched reply (transport result and body) by the document's rules.
VersionResult decide_version(const HttpResult& reply);
// GET base + "/version" with the given time-out.
VersionResult check_version_at(const QString& base_url, int timeout_ms);
// The start-up's check against AUTH_SERVER_URL, 10 s time-out.
VersionResult check_version();

}  // namespace pelamir
