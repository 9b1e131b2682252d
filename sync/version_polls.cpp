#include "sync/version_polls.h"

#include "app/config.h"
#include "app/json.h"
#include "app/text.h"
#include "app/version.h"

namespace pelamir {

namespace {

// The reply as a JSON object: a success status, strict UTF-8 without a
// byte-order mark, and an object at the top.
bool read_document(const HttpResult& reply, Json* doc) {
    if (!reply.ok()) return false;
    if (!is_valid_utf8(reply.body.constData(), static_cast<size_t>(reply.body.size()))) return false;
    return json_parse(reply.body, doc) && doc->is_object();
}

// A member that must be a text when present; `fallback` when missing.
bool text_member(const Json& doc, const char* key, const char* fallback, QString* out) {
    auto it = doc.find(key);
    if (it == doc.end()) {
        *out = QString::fromUtf8(fallback);
        return true;
    }
    if (!it->is_string()) return false;
    *out = QString::fromStdString(it->get<std::string>());
    return true;
}

}  // namespace

std::optional<ServerNotice> read_notice(const HttpResult& reply) {
    Json doc;
    if (!read_document(reply, &doc)) return std::nullopt;
    ServerNotice n;
    // All three are read and checked before the notice text decides.
    if (!text_member(doc, "공지사항", "", &n.content) || !text_member(doc, "공지제목", "", &n.title) ||
        !text_member(doc, "패치노트링크", "", &n.patch_url))
        return std::nullopt;
    n.content = trim(n.content);
    n.title = trim(n.title);
    n.patch_url = trim(n.patch_url);
    if (n.content.isEmpty()) return std::nullopt;
    return n;
}

std::optional<QString> read_maintenance(const HttpResult& reply, const QString& current_version) {
    Json doc;
    if (!read_document(reply, &doc)) return std::nullopt;
    // A test build asks but never acts on the switch.
    if (current_version == QLatin1String("test")) return std::nullopt;
    QString sw;
    if (!text_member(doc, "긴급점검", "off", &sw)) return std::nullopt;
    if (lower(trim(sw)) != QLatin1String("on")) return std::nullopt;
    // Not trimmed: the dialog shows it as published. A message that is not a
    // text shows the default one, as at the start-up gate.
    auto m = doc.find("점검멘트");
    if (m != doc.end() && m->is_string()) return QString::fromStdString(m->get<std::string>());
    return QString::fromUtf8(DEFAULT_MAINT_MSG);
}

QUrl version_url() { return QUrl(settings().AUTH_SERVER_URL + QStringLiteral("/version")); }

}  // namespace pelamir
