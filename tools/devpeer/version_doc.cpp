/*
 * Turns a set of options into the peer's reply: a stall, a 503, a body passed on as given, or a
 * JSON document built from the fields. The first that applies wins, in that order.
 */
#include "tools/devpeer/version_doc.h"

#include "app/json.h"

namespace devpeer {
peer::Response version_response(const VersionOptions& o) {
    peer::Response r;
    if (o.stall) {
        r.stall = true;
        return r;
    }
    if (o.refuse) {
        r.status = 503;
        r.body = "{\"error\": \"unavailable\"}";
        return r;
    }
    if (o.has_body) {
        r.body = o.body;
        return r;
    }
    pelamir::Json doc = pelamir::Json::object();
    doc["최신버전"] = o.version.toStdString();
    doc["긴급점검"] = o.maintenance ? "on" : "off";
    doc["점검멘트"] = o.maint_msg.toStdString();
    doc["공지사항"] = o.notice.toStdString();
    // Tests for null, not empty: a title set to "" is sent empty even beside a notice.
    doc["공지제목"] = !o.notice_title.isNull() ? o.notice_title.toStdString() : o.notice.isEmpty() ? "" : "공지";
    doc["패치노트링크"] = o.notice_link.toStdString();
    doc["테마포착접속"] = o.theme_access.toStdString();
    r.body = QByteArray::fromStdString(pelamir::json_dump_kept(doc));
    return r;
}
}  // namespace devpeer
