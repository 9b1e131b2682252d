/*
 * Builds the briefing status document that the local peer serves, and answers the control path
 * that republishes or replaces it. A request first settles the publication time in
 * briefing_published_at, then briefing_document draws the stocks, figures and texts from noise
 * seeded with that time. BriefingOptions is the state both responders share: a control POST writes
 * a time or a fixed body into it, and later requests read it. Nothing is cached, so the document
 * is rebuilt for each reply that needs it.
 */
#include "tools/devpeer/briefing_doc.h"

#include <QUrlQuery>
#include <algorithm>

#include "app/numtext.h"
#include "tools/devpeer/market.h"

namespace devpeer {

using pelamir::Json;

const char* const BRIEFING_HELP =
    "The briefing document (/briefing_status.json) gets a new briefing every --briefing-every minutes, and:\n"
    "  POST /control/briefing              publish a new briefing now\n"
    "  POST /control/briefing?body=TEXT    serve this exact body (the next plain publish ends it)\n"
    "  GET  /control/briefing              the document served now and the number of requests";

namespace {

QString stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// "1,234억"
std::string value_text(int eok) {
    QString digits = QString::number(eok);
    // Commas go in from the right and never at position 0: 1234 gets one at position 1, while 600
    // stays as it is.
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return (digits + QStringLiteral("억")).toStdString();
}

double rate1(double x) { return pelamir::round_to(x, 1); }

}  // namespace

QDateTime briefing_published_at(const BriefingOptions& o, const QDateTime& now) {
    // Slots are counted from midnight. With every_min 3, 10:07:30 is second 36450, and 36450 / 180
    // * 180 gives 36360, the slot of 10:06:00. The lower bound keeps a setting of 0 from dividing
    // by zero.
    const int period = std::max(1, o.every_min) * 60;
    const int secs = now.time().msecsSinceStartOfDay() / 1000;
    const QDateTime slot(now.date(), QTime(0, 0).addSecs(secs / period * period));
    // A publication through the control holds only until the next slot starts; an unset one, or
    // one later than now, is passed over.
    return o.published.isValid() && o.published > slot && o.published <= now ? o.published : slot;
}

Json briefing_document(const QDateTime& published) {
    // The seed is in whole seconds, so repeated requests within one publication get the same
    // document.
    const quint64 seed = static_cast<quint64>(published.toSecsSinceEpoch());
    // Stocks without repeats, funds left out (the first 40 of the pool).
    std::vector<int> picks;
    // A draw that repeats an index is thrown away. The limit of 200 ends the loop even if the
    // draws keep repeating; picks may then hold fewer than nine, which is why the loop over k
    // checks its size too.
    for (int salt = 0; picks.size() < 9 && salt < 200; ++salt) {
        const int i = static_cast<int>(noise(seed, static_cast<quint64>(salt)) * 40);
        if (std::find(picks.begin(), picks.end(), i) == picks.end()) picks.push_back(i);
    }
    // With noise from 0 up to but not including 1 this makes 1 to 3 major and 2 to 6 trade stocks,
    // so at most the nine picked above. Each figure has its own salt, so no draw depends on
    // another.
    const int n_major = 1 + static_cast<int>(noise(seed, 300) * 3);
    const int n_trade = 2 + static_cast<int>(noise(seed, 301) * 5);
    Json major = Json::array(), trade = Json::array();
    for (int k = 0; k < n_major + n_trade && k < static_cast<int>(picks.size()); ++k) {
        const Listing& l = listings()[static_cast<size_t>(picks[static_cast<size_t>(k)])];
        const double rate = pelamir::round_to(4 + noise(seed, 400 + k) * 22, 2);
        const int value = static_cast<int>(600 + noise(seed, 500 + k) * 9000);
        Json s = Json::object();
        if (k < n_major) {
            s["name"] = l.name;
            s["rate"] = rate;
            s["value_str"] = value_text(value);
            major.push_back(s);
        } else if (k == n_major + 1) {
            // The older form of the server's records.
            s["종목명"] = l.name;
            // The rate is text in this record and a number in the others, so a reader of the
            // document must take both.
            s["등락률"] = pelamir::number_text(rate);
            s["거래대금문자"] = value_text(value);
            trade.push_back(s);
        } else if (k == n_major + n_trade - 1 && n_trade > 3) {
            // With n_major 2 and n_trade 4 this is k 5, while the older form sat at k 3.
            trade.push_back(l.name);  // a name alone
        } else {
            s["name"] = l.name;
            s["rate"] = rate;
            // In the other case the field is present but empty.
            s["value_str"] = noise(seed, 600 + k) < 0.7 ? value_text(value) : "";
            trade.push_back(s);
        }
    }
    Json stats = Json::object();
    const char* areas[] = {"major", "trade", "d1", "d2"};
    for (int a = 0; a < 4; ++a) {
        stats[std::string(areas[a]) + "_rate"] = rate1(35 + noise(seed, 700 + a) * 45);
        stats[std::string(areas[a]) + "_total"] = 12 + static_cast<int>(noise(seed, 710 + a) * 80);
    }
    const int count = static_cast<int>(major.size() + trade.size());
    Json msgs = Json::object();
    msgs["intro_msg"] = (published.toString(QStringLiteral("HH:mm")) + QStringLiteral(" 기준 종가매매 브리핑이에요")).toStdString();
    msgs["all_msg"] = "오늘 총 " + std::to_string(count) + "종목이 포착됐어요. 반도체 & 방산 쪽 거래대금이 컸어요.";
    msgs["major_msg"] = "주력 영역은 거래대금과 상승률이 모두 높은 종목이에요.";
    msgs["trade_msg"] = "매매 영역은 눌림을 기다려 보는 종목이에요.";
    msgs["mwr_msg"] = "최근 주력 영역 승률이에요.";
    msgs["d1_msg"] = "다음 날 고가 기준 1일차 승률이에요.";
    // twr_msg and d2_msg are left out: those slides show their default texts.
    Json doc = Json::object();
    doc["created_at"] = stamp(QDateTime(published.date(), QTime(8, 0))).toStdString();
    doc["updated_at"] = stamp(published).toStdString();
    doc["major"] = major;
    doc["trade"] = trade;
    doc["stats"] = stats;
    doc["msgs"] = msgs;
    return doc;
}

peer::Response briefing_response(BriefingOptions* o, const QDateTime& now) {
    ++o->requests;
    peer::Response r;
    // A fixed body goes out byte for byte, without a check that it is JSON.
    r.body = o->has_body ? o->body
                         : QByteArray::fromStdString(pelamir::json_dump_kept(briefing_document(briefing_published_at(*o, now))));
    return r;
}

bool briefing_control_response(const peer::Request& req, BriefingOptions* o, const QDateTime& now,
                               peer::Response* out) {
    if (req.path != "/control/briefing") return false;
    peer::Response& r = *out;
    if (req.method == "POST") {
        const int q = req.target.indexOf('?');
        // Form encoding: "+" is a blank.
        const QUrlQuery query(q < 0 ? QString() : QString::fromUtf8(req.target.mid(q + 1).replace('+', "%20")));
        // The time is set even when a fixed body comes along. A POST without "body" clears
        // has_body, which ends an earlier fixed body; an empty "body=" still counts as one.
        o->published = now;
        o->has_body = query.hasQueryItem(QStringLiteral("body"));
        o->body = o->has_body ? query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).toUtf8() : QByteArray();
    } else if (req.method != "GET") {
        r.status = 405;
        r.body = "{\"error\": \"use GET or POST\"}";
        return true;
    }
    Json status = Json::object();
    status["briefing_requests"] = o->requests;
    const QByteArray body = o->has_body ? o->body
                                        : QByteArray::fromStdString(pelamir::json_dump_kept(
                                              briefing_document(briefing_published_at(*o, now))));
    Json parsed;
    // A body that does not parse is shown as a string, so the status reply itself stays valid
    // JSON. Looking here does not raise the request count.
    if (pelamir::json_parse(body, &parsed)) status["briefing"] = parsed;
    else status["briefing"] = body.toStdString();
    r.body = QByteArray::fromStdString(pelamir::json_dump_kept(status));
    return true;
}

}  // namespace devpeer
