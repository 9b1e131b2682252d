/*
 * Changes the version document while the peer runs, through paths under /control. A POST edits the
 * shared VersionOptions, and the reply is the status built from the changed options, so the caller
 * sees the effect at once. Rejected requests return before anything is changed.
 */
#include "tools/devpeer/control.h"

#include <QUrlQuery>

#include "app/json.h"

namespace devpeer {

const char* const CONTROL_HELP =
    "While it runs, the version document changes through its HTTP port (query values form-encoded):\n"
    "  POST /control/maintenance?on=1[&message=TEXT]   switch emergency maintenance on (on=0: off)\n"
    "  POST /control/notice?text=TEXT[&title=TEXT][&link=URL]   publish a notice (empty text: none)\n"
    "  GET  /control/status   the document served now and the number of /version requests\n"
    "for example: curl -X POST -G --data-urlencode 'text=점검 안내' "
    "--data-urlencode 'link=https://example.com/notes' http://127.0.0.1:PORT/control/notice";

namespace {

peer::Response answer(int status, const pelamir::Json& body) {
    peer::Response r;
    r.status = status;
    r.body = QByteArray::fromStdString(pelamir::json_dump_kept(body));
    return r;
}

pelamir::Json status_doc(const VersionOptions& vo, int version_requests) {
    pelamir::Json j = pelamir::Json::object();
    j["version_requests"] = version_requests;
    const peer::Response doc = version_response(vo);
    pelamir::Json parsed;
    // Only a 200 reply with valid JSON is nested as JSON. A stalled one has no body to show, and
    // any other is given as plain text.
    if (doc.stall) j["version"] = "(no answer)";
    else if (doc.status == 200 && pelamir::json_parse(doc.body, &parsed)) j["version"] = parsed;
    else j["version"] = doc.body.toStdString();
    return j;
}

}  // namespace

bool control_response(const peer::Request& req, VersionOptions* vo, int version_requests, peer::Response* out) {
    // This claims every path under /control, also those it does not know, so
    // briefing_control_response has to be asked first or its path ends here in a 405 or 404.
    if (req.path != "/control" && !req.path.startsWith("/control/")) return false;
    const int q = req.target.indexOf('?');
    // Form encoding: "+" is a blank.
    const QUrlQuery query(q < 0 ? QString() : QString::fromUtf8(req.target.mid(q + 1).replace('+', "%20")));
    auto value = [&](const char* key) { return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); };
    if (req.path == "/control/status") {
        *out = answer(200, status_doc(*vo, version_requests));
        // Status is answered before the method check, so it works with any method.
        return true;
    }
    if (req.method != "POST") {
        *out = answer(405, {{"error", "use POST"}});
        return true;
    }
    if (req.path == "/control/maintenance") {
        if (!query.hasQueryItem(QStringLiteral("on"))) {
            *out = answer(400, {{"error", "on=1 or on=0"}});
            return true;
        }
        // Any value other than "1" switches maintenance off. The message stays as it was unless a
        // new one is given.
        vo->maintenance = value("on") == QLatin1String("1");
        if (query.hasQueryItem(QStringLiteral("message"))) vo->maint_msg = value("message");
    } else if (req.path == "/control/notice") {
        vo->notice = value("text");
        vo->notice_title = query.hasQueryItem(QStringLiteral("title")) ? value("title") : QString();
        // Unlike the maintenance message, a title or link left out is cleared, so nothing of the
        // previous notice lingers.
        vo->notice_link = value("link");
    } else {
        *out = answer(404, {{"error", "not found"}});
        // Leaving here keeps the failure flags, which only an accepted change clears.
        return true;
    }
    // A document published at run time replaces the fixed failures.
    vo->refuse = vo->stall = vo->has_body = false;
    *out = answer(200, status_doc(*vo, version_requests));
    return true;
}

}  // namespace devpeer
