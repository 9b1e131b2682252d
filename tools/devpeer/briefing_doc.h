// The local peer's briefing status document ("/briefing_status.json" on its
// HTTP port, no key): a new briefing is published every few minutes of the
// day, and one more whenever the control asks for it.
//   POST /control/briefing              publish a new briefing now
//   POST /control/briefing?body=TEXT    serve this exact body from now on
//                                       (the next plain publish ends it)
//   GET  /control/briefing              the document served now and how often
//                                       it was asked for
#pragma once

#include <QByteArray>
#include <QDateTime>

#include "app/json.h"
#include "tools/devpeer/http_server.h"

namespace devpeer {

extern const char* const BRIEFING_HELP;

struct BriefingOptions {
    int every_min = 3;    // a new briefing this often through the day
    QDateTime published;  // the newest one published through the control
    bool has_body = false;
    QByteArray body;
    int requests = 0;
};

// When the briefing served at `now` was published: the start of the current
// period of the day, or a later publication through the control.
QDateTime briefing_published_at(const BriefingOptions& o, const QDateTime& now);

// The document of a briefing published at `published`; its stocks, figures
// and texts follow from that moment, so every publication differs.
pelamir::Json briefing_document(const QDateTime& published);

// Serves the document (counting the request).
peer::Response briefing_response(BriefingOptions* o, const QDateTime& now);

// Answers /control/briefing, or returns false for any other path.
bool briefing_control_response(const peer::Request& req, BriefingOptions* o, const QDateTime& now,
                               peer::Response* out);

}  // namespace devpeer
