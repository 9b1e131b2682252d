// The local peer: the maker's version document, the feed, the data server and
// the briefing document on 127.0.0.1.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "tools/devpeer/briefing_doc.h"
#include "tools/devpeer/control.h"
#include "tools/devpeer/data_server.h"
#include "tools/devpeer/feed_server.h"
#include "tools/devpeer/http_server.h"
#include "tools/devpeer/market.h"
#include "tools/devpeer/version_doc.h"

// The steps depend on their order: the options are read, the market clock is set, the shared state
// is filled from both, and only then do the servers start listening. The port files and the
// printed addresses come after the binding, because a requested port of 0 becomes a real number
// only then. The exit code is 2 when the market time cannot be read or either port cannot be
// bound.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devpeer"));
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Local peer for Pelamir: serves the version document, the data server and the feed on 127.0.0.1.\n\n") +
        QString::fromUtf8(devpeer::CONTROL_HELP) + QStringLiteral("\n\n") + QString::fromUtf8(devpeer::BRIEFING_HELP));
    p.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("HTTP port (0: any free port)."),
                               QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption portFileOpt(QStringLiteral("port-file"), QStringLiteral("Write the chosen port here."),
                                   QStringLiteral("file"));
    // This option takes a value, so the default message has to be asked for with an explicit empty
    // argument.
    QCommandLineOption maintOpt(QStringLiteral("maintenance"),
                                QStringLiteral("Publish emergency maintenance with this message (\"\" for the default)."),
                                QStringLiteral("message"));
    QCommandLineOption verOpt(QStringLiteral("publish-version"),
                              QStringLiteral("Publish this version (default: the program's own)."),
                              QStringLiteral("version"));
    QCommandLineOption noticeOpt(QStringLiteral("notice"), QStringLiteral("Publish a notice."),
                                 QStringLiteral("text"));
    QCommandLineOption noticeTitleOpt(QStringLiteral("notice-title"),
                                      QStringLiteral("The notice's title (default: \"공지\")."), QStringLiteral("text"));
    QCommandLineOption noticeLinkOpt(QStringLiteral("notice-link"),
                                     QStringLiteral("The notice's patch-notes link (default: none)."),
                                     QStringLiteral("url"));
    QCommandLineOption themeOpt(QStringLiteral("theme-access"), QStringLiteral("Theme-tab switch (on/off)."),
                                QStringLiteral("value"), QStringLiteral("on"));
    QCommandLineOption refuseOpt(QStringLiteral("refuse"), QStringLiteral("Answer /version with HTTP 503."));
    QCommandLineOption stallOpt(QStringLiteral("stall"), QStringLiteral("Never answer /version."));
    QCommandLineOption docOpt(QStringLiteral("version-body"),
                              QStringLiteral("Serve this exact body for /version."), QStringLiteral("body"));
    QCommandLineOption keyOpt(QStringLiteral("api-key"),
                              QStringLiteral("Data-server key the peer accepts (default: UBUNTU_API_KEY)."),
                              QStringLiteral("key"));
    QCommandLineOption wsPortOpt(QStringLiteral("ws-port"), QStringLiteral("Feed (WebSocket) port (0: any free port)."),
                                 QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption wsPortFileOpt(QStringLiteral("ws-port-file"), QStringLiteral("Write the feed's port here."),
                                     QStringLiteral("file"));
    QCommandLineOption tokenOpt(QStringLiteral("feed-token"),
                                QStringLiteral("Feed token the peer accepts (default: KIWOOM_SERVER_TOKEN)."),
                                QStringLiteral("token"));
    QCommandLineOption dsFirstOpt(QStringLiteral("ds-first"),
                                  QStringLiteral("Seconds after the start until the first strong-stock session is out."),
                                  QStringLiteral("seconds"), QStringLiteral("8"));
    QCommandLineOption dsEveryOpt(QStringLiteral("ds-every"),
                                  QStringLiteral("Seconds between the day's three strong-stock sessions."),
                                  QStringLiteral("seconds"), QStringLiteral("45"));
    QCommandLineOption briefingEveryOpt(QStringLiteral("briefing-every"),
                                        QStringLiteral("A new briefing every this many minutes of the day (default 3)."),
                                        QStringLiteral("minutes"), QStringLiteral("3"));
    QCommandLineOption feedUtf8Opt(QStringLiteral("feed-utf8"),
                                   QStringLiteral("Send the feed's texts as raw UTF-8 (default: every non-ASCII character "
                                                  "as a \\u escape, as a server in a dynamic runtime sends it)."));
    QCommandLineOption marketTimeOpt(
        QStringLiteral("market-time"),
        QStringLiteral("The time of day (HH:MM) the peer's clock reads at its start, running on from there; \"wall\" "
                       "for the wall clock (default: the wall clock from 09:00 to 15:30, else 13:00, so the "
                       "market moves whenever the peer runs)."),
        QStringLiteral("time"));
    p.addOption(briefingEveryOpt);
    p.addOption(marketTimeOpt);
    p.addOption(feedUtf8Opt);
    p.addOptions({portOpt, portFileOpt, maintOpt, verOpt, noticeOpt, noticeTitleOpt, noticeLinkOpt, themeOpt, refuseOpt, stallOpt, docOpt, keyOpt,
                  wsPortOpt, wsPortFileOpt, tokenOpt, dsFirstOpt, dsEveryOpt});
    // Ends the program by itself for --help or an unknown option, so every option has to be
    // registered before this call.
    p.process(app);
    const QString marketTime = p.value(marketTimeOpt);
    // "wall" leaves the market clock unshifted. With no option, a start at 20:15 falls outside the
    // session and becomes 13:00, which puts the market clock 7 h 15 min behind the wall clock for
    // the whole run.
    if (marketTime != QStringLiteral("wall")) {
        const QTime at = marketTime.isEmpty() ? devpeer::market_start_time(QTime::currentTime())
                                              : QTime::fromString(marketTime, QStringLiteral("HH:mm"));
        if (!at.isValid()) {
            std::fprintf(stderr, "devpeer: --market-time takes HH:MM or wall, not %s\n", qPrintable(marketTime));
            return 2;
        }
        // Must come before the first market_now() below; otherwise the strong-stock day would
        // start on the wall clock while later readings are shifted.
        devpeer::set_market_time(at);
    }

    // Changed at run time through /control.
    auto vop = std::make_shared<devpeer::VersionOptions>();
    // The reference only shortens the lines below. The request handler holds the shared pointer,
    // so a change made through the control route shows in the next /version answer.
    devpeer::VersionOptions& vo = *vop;
    // Being set is what counts, not the text: an empty message still switches maintenance on.
    vo.maintenance = p.isSet(maintOpt);
    vo.maint_msg = p.value(maintOpt);
    vo.version = p.isSet(verOpt) ? p.value(verOpt) : QStringLiteral("2.5.0");
    vo.notice = p.value(noticeOpt);
    // Without the option the title keeps the default from the options struct, which an
    // unconditional assignment would replace with empty text.
    if (p.isSet(noticeTitleOpt)) vo.notice_title = p.value(noticeTitleOpt);
    vo.notice_link = p.value(noticeLinkOpt);
    vo.theme_access = p.value(themeOpt);
    vo.refuse = p.isSet(refuseOpt);
    vo.stall = p.isSet(stallOpt);
    // Kept apart from the body itself, so that an empty body can be served on purpose.
    vo.has_body = p.isSet(docOpt);
    vo.body = p.value(docOpt).toUtf8();

    // The strong-stock sessions come out as the peer runs, the same on the
    // feed and from the data server.
    devpeer::DsDay dsDay;
    // Taken from the market clock, the same clock the data server's requests are answered by. With
    // the defaults the sessions come out 8, 53 and 98 seconds after this moment.
    dsDay.start = devpeer::market_now();
    dsDay.first_s = p.value(dsFirstOpt).toInt();
    dsDay.every_s = p.value(dsEveryOpt).toInt();

    // An option given on the command line wins over the environment, even when its value is empty.
    const QString apiKey = p.isSet(keyOpt) ? p.value(keyOpt) : qEnvironmentVariable("UBUNTU_API_KEY");
    auto versionRequests = std::make_shared<int>(0);
    auto briefing = std::make_shared<devpeer::BriefingOptions>();
    // At least one minute: both "0" and text that is no number, which toInt() reads as 0, become
    // 1.
    briefing->every_min = std::max(1, p.value(briefingEveryOpt).toInt());
    // The day and the key are copied into the handler, so both must be final here; the version
    // options, the counter and the briefing options are shared and can change while the peer runs.
    peer::HttpServer http([vop, versionRequests, apiKey, dsDay, briefing](const peer::Request& r) {
        if (r.path == "/version") {
            // Counted before the answer is made, so refused and stalled version requests count
            // too; the control route is given this number.
            ++*versionRequests;
            return devpeer::version_response(*vop);
        }
        peer::Response resp;
        // Briefings follow the wall clock, not the market clock, so --market-time does not move
        // them.
        if (r.path == "/briefing_status.json") return devpeer::briefing_response(briefing.get(), QDateTime::currentDateTime());
        // From here each responder either fills the response and returns true, or leaves the
        // request to the next one. Their order therefore decides who answers a path that two of
        // them would accept.
        if (devpeer::briefing_control_response(r, briefing.get(), QDateTime::currentDateTime(), &resp)) return resp;
        if (devpeer::control_response(r, vop.get(), *versionRequests, &resp)) return resp;
        if (devpeer::data_server_response(r, apiKey, devpeer::market_now(), &resp, dsDay)) return resp;
        resp.status = 404;
        resp.body = "{\"error\": \"not found\"}";
        return resp;
    });
    // Port 0, also the result of text that is no number, lets the system choose a free port.
    if (!http.listen(QHostAddress::LocalHost, static_cast<quint16>(p.value(portOpt).toUInt()))) {
        std::fprintf(stderr, "devpeer: cannot listen on 127.0.0.1:%s\n", qPrintable(p.value(portOpt)));
        return 2;
    }
    if (p.isSet(portFileOpt)) {
        QFile f(p.value(portFileOpt));
        // Truncating removes an earlier run's number, so a longer old port leaves no digits
        // behind.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QByteArray::number(http.port()) + "\n");
    }
    devpeer::FeedServer feed(p.isSet(tokenOpt) ? p.value(tokenOpt) : qEnvironmentVariable("KIWOOM_SERVER_TOKEN"));
    // Replaces the day the feed began for itself when it was made. The data server has a copy of
    // the same day, and the two must match for a session to come out on both at once.
    feed.set_ds_day(dsDay);
    feed.set_encoding(p.isSet(feedUtf8Opt) ? devpeer::FeedEncoding::utf8 : devpeer::FeedEncoding::escaped);
    if (!feed.listen(QHostAddress::LocalHost, static_cast<quint16>(p.value(wsPortOpt).toUInt()))) {
        std::fprintf(stderr, "devpeer: cannot listen on 127.0.0.1:%s\n", qPrintable(p.value(wsPortOpt)));
        return 2;
    }
    if (p.isSet(wsPortFileOpt)) {
        QFile f(p.value(wsPortFileOpt));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QByteArray::number(feed.port()) + "\n");
    }
    std::printf("devpeer listening on http://127.0.0.1:%u\n", http.port());
    std::printf("devpeer feed on ws://127.0.0.1:%u\n", feed.port());
    // Output to a pipe or file is buffered in blocks, and exec() does not return while the peer
    // runs; without the flush a waiting parent process might not see the ports.
    std::fflush(stdout);
    // Both servers are locals of main and live until this returns; requests are handled only while
    // this loop runs.
    return app.exec();
}
