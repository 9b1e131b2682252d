/*
 * Runs one GET on a short-lived helper thread while the caller blocks. There an event loop drives
 * the reply, and the timers and the reply's signals can each end the exchange early through one
 * shared lambda that records why. After the loop, the recorded reason is looked at first, then the
 * HTTP status, then Qt's own error, to choose the result's kind. A process-wide counter lets other
 * threads end the requests in progress.
 */
#include "app/http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace pelamir {

// The port default applies only where the address names none: https without a port equals https
// with port 443, but not with 8443.
bool same_origin(const QUrl& a, const QUrl& b) {
    auto default_port = [](const QUrl& u) { return u.scheme() == QLatin1String("https") ? 443 : 80; };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(default_port(a)) == b.port(default_port(b));
}

// A counter needs no reset, as a flag would: each request compares it with the value it read at
// its own start.
static std::atomic<unsigned> g_abort_generation{0};

void http_abort_all() { ++g_abort_generation; }

static bool is_http_url(const QUrl& url) {
    return url.isValid() && !url.isRelative() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
}

static QString safe_error(const QString& text, const QUrl& url) {
    QString e = text;
    e.replace(url.toString(), url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    return e;
}

static HttpResult run_request(const QUrl& url, const HttpHeaders& headers, int timeout_ms, qint64 max_body) {
    HttpResult r;
    QNetworkAccessManager nam;
    QNetworkRequest req(url);
    // Every redirect is looked at before it is followed (below).
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    req.setMaximumRedirectsAllowed(10);
    for (const auto& h : headers) {
        // A null value would make Qt leave the header out.
        req.setRawHeader(h.first, h.second.isNull() ? QByteArray("") : h.second);
    }
    QNetworkReply* reply = nam.get(req);
    // Qt's own buffer stays small; the body collects here, once.
    reply->setReadBufferSize(qint64(1) << 20);
    const unsigned generation = g_abort_generation.load();
    QEventLoop loop;
    QTimer idle, overall, abort_check;
    idle.setSingleShot(true);
    overall.setSingleShot(true);
    enum { Running, TimedOut, TooLarge, Elsewhere, Aborted } stop = Running;
    QByteArray body;
    // The first reason wins. It is stored before abort(), because abort() makes the reply emit
    // finished, and handlers running from there must already see the request as stopped.
    auto end = [&](decltype(stop) why) {
        if (stop != Running) return;
        stop = why;
        reply->abort();
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] { end(TimedOut); });
    QObject::connect(&overall, &QTimer::timeout, &loop, [&] { end(TimedOut); });
    QObject::connect(&abort_check, &QTimer::timeout, &loop, [&] {
        if (g_abort_generation.load() != generation) end(Aborted);
    });
    // Restarts the inactivity timer but not the overall one: with 5000 ms, data every 4 s keeps
    // this one from firing, yet the exchange is cut at 15000 ms.
    auto touch = [&] { idle.start(timeout_ms); };
    // The reply waits here until redirectAllowed is emitted. Each hop is compared with the address
    // first asked for, not with the previous hop.
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl& to) {
        if (same_origin(url, to)) {
            touch();
            emit reply->redirectAllowed();
        } else {
            end(Elsewhere);
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        touch();
        const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit ends the request before its body is read; otherwise it
        // only sizes the buffer once.
        if (len.isValid()) {
            const qint64 n = len.toLongLong();
            if (n > max_body) end(TooLarge);
            else if (n > 0 && body.isEmpty()) body.reserve(static_cast<int>(n));
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        touch();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400) {
            reply->readAll();  // the body of a redirect is not ours
            return;
        }
        const qint64 avail = reply->bytesAvailable();
        // Checked before reading, so body never grows past max_body: 60 bytes held and 10 waiting
        // against a limit of 64 ends the request.
        if (body.size() + avail > max_body) {
            end(TooLarge);
            return;
        }
        body.append(reply->read(avail));
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    touch();
    overall.start(timeout_ms * kHttpOverallFactor);
    abort_check.start(50);
    // A reply that has already finished would not emit the signal that quits the loop.
    if (!reply->isFinished()) loop.exec();
    idle.stop();
    overall.stop();
    abort_check.stop();
    // Picks up bytes still buffered when the reply finished, under the same limit.
    if (stop == Running && reply->bytesAvailable() > 0) {
        if (body.size() + reply->bytesAvailable() > max_body) stop = TooLarge;
        else body.append(reply->readAll());
    }
    QVariant st = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.status = st.isValid() ? st.toInt() : 0;
    // Stop reasons come first because abort() leaves an error on the reply that would otherwise
    // pass for a network failure. Status precedes reply->error() since Qt reports 4xx and 5xx as
    // errors too.
    if (stop == TimedOut) {
        r.kind = HttpResult::Timeout;
        r.error = QStringLiteral("timed out");
    } else if (stop == Aborted) {
        r.kind = HttpResult::Network;
        r.error = QStringLiteral("aborted: the program is closing");
    } else if (stop == TooLarge) {
        r.kind = HttpResult::Network;
        r.error = QStringLiteral("reply body over %1 bytes").arg(max_body);
    } else if (stop == Elsewhere || (r.status >= 300 && r.status < 400)) {
        r.kind = HttpResult::Status;
        r.error = QStringLiteral("HTTP %1: redirect to another host not followed").arg(r.status);
    } else if (r.status >= 400) {
        r.kind = HttpResult::Status;
        r.error = QStringLiteral("HTTP %1").arg(r.status);
        r.body = std::move(body);
    } else if (reply->error() != QNetworkReply::NoError) {
        r.kind = HttpResult::Network;
        r.error = safe_error(reply->errorString(), url);
    } else {
        r.kind = HttpResult::Ok;
        r.body = std::move(body);
    }
    delete reply;
    return r;
}

HttpResult http_get(const QUrl& url, const HttpHeaders& headers, int timeout_ms, qint64 max_body) {
    if (!is_http_url(url)) {
        HttpResult r;
        r.kind = HttpResult::BadUrl;
        r.error = QStringLiteral("not an http(s) address");
        return r;
    }
    HttpResult result;
    // The network objects are created inside run_request, so they belong to the thread whose loop
    // serves them. Capturing locals by reference works because wait() returns only after the
    // helper has ended, and result is read after that. An exception leaving the thread function
    // would terminate the program, so it becomes a failed result.
    QThread* t = QThread::create([&] {
        try {
            result = run_request(url, headers, timeout_ms, max_body);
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
