/*
 * Fetches the version document and turns it into a VersionResult. check_version passes the
 * configured server to check_version_at, which hands the reply to decide_version. Failed
 * transport, invalid UTF-8, text that is no JSON object and a wrongly typed switch or notice all
 * end in the same failure() value.
 */
#include "app/version.h"

#include "app/config.h"
#include "app/text.h"

namespace pelamir {

const char* const DEFAULT_MAINT_MSG =
    "현재 서버 긴급 점검이 진행 중입니다.\n점검 완료 후 다시 접속해 주세요.\n이용에 불편을 드려 죄송합니다.";

// is_failure() recognises this value by `ver_ok` and the notice text "network_error", so change
// them together. The theme switch stays "on" here.
VersionResult VersionResult::failure() {
    VersionResult r;
    r.ver_ok = false;
    r.latest_ver = QString::fromUtf8(CURRENT_VERSION);
    r.is_emergency = false;
    r.notice = QStringLiteral("network_error");
    r.maint_msg = "";
    r.theme_access = QStringLiteral("on");
    return r;
}

namespace {
// Carries no detail, since decide_version answers every exception with failure().
struct Fail {};

// A trimmed key must be a JSON string when present.
QString text_key(const Json& doc, const char* key, const char* fallback) {
    // Only a missing key gets the fallback; a key present as null is not a string and throws.
    auto it = doc.find(key);
    if (it == doc.end()) return QString::fromUtf8(fallback);
    if (!it->is_string()) throw Fail{};
    return QString::fromStdString(it->get<std::string>());
}
}  // namespace

VersionResult decide_version(const HttpResult& reply) {
    if (!reply.ok()) return VersionResult::failure();
    if (!is_valid_utf8(reply.body.constData(), static_cast<size_t>(reply.body.size())))
        return VersionResult::failure();
    Json doc;
    if (!json_parse(reply.body, &doc) || !doc.is_object()) return VersionResult::failure();
    try {
        VersionResult r;
        r.is_emergency = lower(trim(text_key(doc, "긴급점검", "off"))) == QLatin1String("on");
        r.notice = trim(text_key(doc, "공지사항", ""));
        auto m = doc.find("점검멘트");
        // A null or empty message that is present is kept, not replaced by the default.
        r.maint_msg = m == doc.end() ? Json(DEFAULT_MAINT_MSG) : *m;
        r.theme_access = lower(trim(text_key(doc, "테마포착접속", "on")));
        auto v = doc.find("최신버전");
        Json latest = v == doc.end() ? Json("") : *v;
        const QString current = QString::fromUtf8(CURRENT_VERSION);
        // A missing, null, empty or zero version makes no demand: the running version passes and
        // is reported as the latest.
        if (!json_truthy(latest)) {
            r.ver_ok = true;
            r.latest_ver = current;
            return r;
        }
        // The text form lets a version written as the number 1.5 match "1.5". The test is
        // equality, so a running version newer than the listed one fails too.
        r.latest_ver = QString::fromStdString(json_text_form(latest));
        r.ver_ok = trim(r.latest_ver) == trim(current);
        return r;
    } catch (...) {
        return VersionResult::failure();
    }
}

VersionResult check_version_at(const QString& base_url, int timeout_ms) {
    try {
        QUrl url(base_url + QStringLiteral("/version"));
        return decide_version(http_get(url, {}, timeout_ms, kVersionDocMaxBody));
    } catch (...) {
        return VersionResult::failure();
    }
}

VersionResult check_version() { return check_version_at(settings().AUTH_SERVER_URL, 10000); }

}  // namespace pelamir
