// What the running program reads of the maker's version document: the notice
// shown once per run and the emergency-maintenance switch of the 30 s poll.
// Every failure reads as "nothing to do"; nothing is printed or logged here.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "app/http.h"

namespace pelamir {

struct ServerNotice {
    QString title;      // may be empty
    QString content;    // never empty
    QString patch_url;  // may be empty
};

// The notice of a fetched document: the three texts trimmed, or nothing when
// the notice text is empty, the reply failed, or any of the three values is
// present but not a text.
std::optional<ServerNotice> read_notice(const HttpResult& reply);

// The operators' maintenance message when the switch reads "on" (trimmed,
// lower-cased); nothing when it is off, when `current_version` is "test", or
// when the reply cannot be read or the switch is not a text. A message that is
// missing or not a text gives the default maintenance message.
std::optional<QString> read_maintenance(const HttpResult& reply, const QString& current_version);

// AUTH_SERVER_URL + "/version".
QUrl version_url();

}  // namespace pelamir
