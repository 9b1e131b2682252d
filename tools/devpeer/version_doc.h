/*
 * Holds the settings that shape the peer's version reply; the defaults give a plain document
 * without maintenance or notice.
 */
#pragma once
#include <QString>
#include "tools/devpeer/http_server.h"

namespace devpeer {
struct VersionOptions {
    bool maintenance = false;
    QString maint_msg;
    QString version = QStringLiteral("2.5.0");
    QString notice;
    QString notice_title;  // null: "공지" while there is a notice
    QString notice_link;
    QString theme_access = QStringLiteral("on");
    bool refuse = false;
    bool stall = false;
    // Kept apart from body so that an empty body can be served too.
    bool has_body = false;
    QByteArray body;
};
peer::Response version_response(const VersionOptions& o);
}  // namespace devpeer
