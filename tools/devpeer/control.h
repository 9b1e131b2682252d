// Changing the peer's version document while the program runs, on the peer's
// own loopback HTTP port (values form-encoded in the query):
//   POST /control/maintenance?on=1[&message=TEXT]   maintenance on (on=0: off)
//   POST /control/notice?text=TEXT[&title=TEXT][&link=URL]   publish a notice
//                                                   (text empty: none)
//   GET  /control/status   the document served now and how often /version
//                          was asked for
#pragma once

#include "tools/devpeer/http_server.h"
#include "tools/devpeer/version_doc.h"

namespace devpeer {

extern const char* const CONTROL_HELP;

// Answers a /control path (changing `vo`), or returns false for any other path.
bool control_response(const peer::Request& req, VersionOptions* vo, int version_requests, peer::Response* out);

}  // namespace devpeer
