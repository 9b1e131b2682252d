#include "app/http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

namespace pelamir {

static HttpResult run_request(const QUrl& url, const HttpHeaders& headers, int timeout_ms) {
    HttpResult r;
    QNetworkAccessManager nam;
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& h : headers) req.setRawHeader(h.first, h.second);
    QNetworkReply* reply = nam.get(req);
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    bool timed_out = false;
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        timed_out = true;
        reply->abort();
    });
    auto touch = [&] { idle.start(timeout_ms); };
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, touch);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, touch);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    touch();
    if (!reply->isFinished()) loop.exec();
    idle.stop();
    QVariant st = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.status = st.isValid() ? st.toInt() : 0;
    if (timed_out) {
        r.kind = HttpResult::Timeout;
        r.error = QStringLiteral("timed out");
    } else if (r.status >= 400) {
        r.kind = HttpResult::Status;
        r.error = QStringLiteral("HTTP %1").arg(r.status);
        r.body = reply->readAll();
    } else if (reply->error() != QNetworkReply::NoError) {
        r.kind = HttpResult::Network;
        r.error = reply->errorString();
        r.error.replace(url.toString(), url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    } else {
        r.kind = HttpResult::Ok;
        r.body = reply->readAll();
    }
    delete reply;
    return r;
}

HttpResult http_get(const QUrl& url, const HttpHeaders& headers, int timeout_ms) {
    if (!url.isValid() || url.isRelative() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        HttpResult r;
        r.kind = HttpResult::BadUrl;
        r.error = QStringLiteral("not an http(s) address");
        return r;
    }
    HttpResult result;
    QThread* t = QThread::create([&] {
        try {
            result = run_request(url, headers, timeout_ms);
        } catch (...) {
            result.kind = HttpResult::Network;
            result.error = QStringLiteral("request failed");
        }
    });
    t->start();
    t->wait();
    delete t;
    return result;
}

}  // namespace pelamir
