// The local peer's data server: picks, strong-stock sessions, timelines and
// Z statistics, each request checked for the key.
#pragma once

#include <QDateTime>
#include <QString>

#include "tools/devpeer/feed_server.h"
#include "tools/devpeer/http_server.h"

namespace devpeer {

// Answers a data-server path, or returns false when the path is not one. The
// strong-stock sessions are those of `ds_day` out at `now`, as on the feed.
bool data_server_response(const peer::Request& req, const QString& key, const QDateTime& now, peer::Response* out,
                          const DsDay& ds_day = DsDay());

}  // namespace devpeer
