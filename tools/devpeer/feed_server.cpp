/*
 * Generates the frames of a simulated market feed and serves them over a WebSocket. The feed_
 * functions compute each message from the moment passed in and keep no state, so a given moment
 * yields the same figures again. FeedServer adds the connections: _on_text admits a client by its
 * token and answers its requests, while _tick pushes to admitted clients once a second. The two
 * share the client list and the DsDay, which decides how many strong-stock sessions are out.
 */
#include "tools/devpeer/feed_server.h"

#include <QWebSocket>
#include <algorithm>
#include <cmath>

#include "app/numtext.h"
#include "store/scoring.h"
#include "tools/devpeer/market.h"

namespace devpeer {

using pelamir::Json;

namespace {

double seconds_of_day(const QDateTime& now) { return now.time().msecsSinceStartOfDay() / 1000.0; }

Json stock_json(const Quote& q, bool with_zone) {
    Json s = Json::object();
    s["code"] = q.l->code;
    s["name"] = q.l->name;
    s["price"] = q.price;
    s["rate"] = q.rate;
    s["value"] = q.value;
    s["m_cap"] = q.l->m_cap;
    if (with_zone) s["zone"] = server_zone(q);
    return s;
}

std::vector<Quote> by_value(const QDateTime& now) {
    std::vector<Quote> all;
    for (size_t i = 0; i < market_pool().size(); ++i) all.push_back(quote(i, now));
    // A stable sort keeps stocks of equal value in pool order, so the ranking does not depend on
    // the sort's internals.
    std::stable_sort(all.begin(), all.end(), [](const Quote& a, const Quote& b) { return a.value > b.value; });
    return all;
}

Json msg(const char* type) {
    Json m = Json::object();
    m["type"] = type;
    return m;
}

}  // namespace

Json feed_data(const QDateTime& now) {
    const std::vector<Quote> all = by_value(now);
    // The list length swings between 30 and 60 with the time of day, one full wave in about nine
    // and a half minutes; at midnight the sine is 0 and the length is 45. Stocks thus enter and
    // leave the list while the client watches.
    const size_t n = std::min(all.size(), static_cast<size_t>(30 + std::lround(15 + 15 * std::sin(seconds_of_day(now) / 90))));
    Json stocks = Json::array();
    int major = 0, trade = 0;
    for (size_t i = 0; i < n; ++i) {
        stocks.push_back(stock_json(all[i], true));
        const std::string z = server_zone(all[i]);
        // The zones are counted over the stocks sent, not the whole pool, so the totals agree with
        // the list in the same frame.
        major += z == "주력 영역";
        trade += z == "매매 영역";
    }
    Json m = msg("data");
    m["stocks"] = stocks;
    m["zone"] = Json::object({{"major", major}, {"trade", trade}});
    return m;
}

Json feed_index(const QDateTime& now) {
    const double t = seconds_of_day(now);
    const quint64 seed = static_cast<quint64>(now.date().toJulianDay());
    auto quote_of = [&](double prev, double amp, int salt) {
        // The noise part is fixed for the day, and the sine moves the figure around it, one wave
        // in about 31 minutes; salt also shifts the phase so the three do not move in step. Price
        // and rate are both taken from the rounded change: 2585.4 with a change of 25.85 gives
        // 2611.25 and 1.0 percent.
        const double chg = pelamir::round_to(amp * (noise(seed, salt) - 0.5) * 2 + amp * 0.3 * std::sin(t / 300 + salt), 2);
        Json q = Json::object();
        q["price"] = pelamir::round_to(prev + chg, 2);
        q["chg"] = chg;
        q["rate"] = pelamir::round_to(chg * 100 / prev, 2);
        return q;
    };
    Json data = Json::object();
    data["kospi"] = quote_of(2585.4, 30, 1);
    data["kosdaq"] = quote_of(742.8, 12, 2);
    data["usd"] = quote_of(1381.5, 8, 3);
    Json m = msg("index_data");
    m["data"] = data;
    return m;
}

Json feed_themes(const QDateTime& now) {
    Json list = Json::array();
    for (const Theme& th : themes()) {
        Json card = Json::object();
        card["themenm"] = th.name;
        if (th.summary[0]) {
            card["smry"] = th.summary;
            card["link"] = "https://news.example.com/theme?name=" + std::string(th.name);
        }
        double sum = 0;
        Json stocks = Json::array();
        for (size_t i : th.members) {
            if (i >= market_pool().size()) continue;
            const Quote q = quote(i, now);
            sum += q.rate;
            Json s = Json::object();
            s["code"] = q.l->code;
            s["dp_nm"] = q.l->name;
            s["drate"] = q.rate;
            s["price"] = q.price;
            s["value"] = q.value;
            stocks.push_back(s);
        }
        // The lower bound of 1 gives a theme without members a rate of 0 instead of a division by
        // zero.
        card["drate"] = pelamir::round_to(sum / std::max<size_t>(1, th.members.size()), 2);
        card["stocks"] = stocks;
        list.push_back(card);
    }
    Json m = msg("theme_ranking");
    m["theme_ranking"] = list;
    return m;
}

Json feed_theme_rates(const QDateTime& now) {
    Json out = Json::array();
    for (const Theme& th : themes())
        for (size_t i : th.members) {
            if (i >= market_pool().size()) continue;
            const Quote q = quote(i, now);
            Json u = msg("theme_rate_update");
            // A stock that belongs to two themes gets two updates here, one for each membership.
            u["code"] = q.l->code;
            u["rate"] = q.rate;
            u["value"] = q.value;
            u["price"] = q.price;
            out.push_back(u);
        }
    return out;
}

Json feed_theme_rate_burst(const QDateTime& now, int rounds) {
    Json out = Json::array();
    // Runs from the oldest moment to the newest, so the last update of a stock is its current one.
    // With 8 rounds the first lies 1750 ms before now and the last at now itself.
    for (int k = rounds - 1; k >= 0; --k)
        for (Json& u : feed_theme_rates(now.addMSecs(-250 * k))) out.push_back(std::move(u));
    return out;
}

// A day's picks as the server sends them.
static Json server_picks(const QDate& day, bool with_edges) {
    Json stocks = Json::array();
    for (const Pick& p : day_picks(day)) {
        Json s = stock_json(p.q, false);
        // These records carry the price under "close", so the "price" that stock_json put in is
        // taken out again.
        s["close"] = p.q.price;
        s.erase("price");
        s["t_s"] = p.t_s;
        s["zone"] = p.zone;
        s["size"] = p.q.l->m_cap >= 100000 ? "대형" : "중소형";
        if (with_edges) {
            // Both levels are cut to whole numbers, not rounded: a price of 12345 gives 11974 and
            // 11604.
            s["A107"] = static_cast<int>(p.q.price * 0.97);
            s["A103"] = static_cast<int>(p.q.price * 0.94);
        }
        stocks.push_back(s);
    }
    return stocks;
}

Json feed_today_stocks(const QDateTime& now) {
    Json m = msg("today_stocks");
    m["date"] = now.date().toString(Qt::ISODate).toStdString();
    // The server saves the day's picks at its close.
    m["stocks"] = now.time() >= QTime(15, 30) ? server_picks(now.date(), true) : Json::array();
    return m;
}

Json feed_all_close(const QDate& today) {
    Json data = Json::object();
    QDate d = today;
    for (int n = 0; n < 5;) {
        d = d.addDays(-1);
        // Weekends do not count towards the five, so on a Monday this covers Friday back to Monday
        // of the week before. Today itself is never included.
        if (d.dayOfWeek() > 5) continue;
        ++n;
        data[d.toString(Qt::ISODate).toStdString()] = server_picks(d, false);
    }
    Json m = msg("all_close_data");
    m["data"] = data;
    return m;
}

const char* const DS_SESSION_NAMES[3] = {"NXT 탑픽", "오전장 탑픽", "오후장 탑픽"};

int DsDay::published(const QDateTime& now) const {
    // Without a valid start the elapsed time is 0. With first_s 2 and every_s 4, one session is
    // out after 2 seconds, two after 6 and all three after 10; the cap of 3 also keeps callers
    // inside DS_SESSION_NAMES.
    const qint64 up = start.isValid() ? start.secsTo(now) : 0;
    if (up < first_s) return 0;
    // No interval means that all sessions come out together; this also guards the division below.
    if (every_s <= 0) return 3;
    return static_cast<int>(std::min<qint64>(3, 1 + (up - first_s) / every_s));
}

Json ds_session_stocks(const QDate& date, int session) {
    // Each session is ranked at its own fixed time, not at the moment of asking. The pushed frame,
    // the saved sessions and the data server's reply therefore hold the same stocks, even when the
    // session is published earlier or later than that time.
    static const QTime at[3] = {QTime(9, 40), QTime(11, 0), QTime(14, 30)};
    const std::vector<Quote> all = by_value(QDateTime(date, at[std::clamp(session, 0, 2)]));
    Json stocks = Json::array();
    for (size_t i = 0; i < all.size() && stocks.size() < 24; ++i) stocks.push_back(stock_json(all[i], false));
    return stocks;
}

Json ds_sessions(const DsDay& day, const QDateTime& now) {
    Json sessions = Json::object();
    for (int i = 0; i < day.published(now); ++i) sessions[DS_SESSION_NAMES[i]] = ds_session_stocks(now.date(), i);
    return sessions;
}

Json feed_ds_saved(const DsDay& day, const QDateTime& now) {
    Json m = msg("ds_saved");
    m["date"] = now.date().toString(Qt::ISODate).toStdString();
    m["sessions"] = ds_sessions(day, now);
    return m;
}

Json feed_ds_data(const QDate& date, int session) {
    Json m = msg("ds_data");
    // The name is clamped like the time in ds_session_stocks, so an index out of range still gets
    // a name and a list that belong together.
    m["session"] = DS_SESSION_NAMES[std::clamp(session, 0, 2)];
    m["stocks"] = ds_session_stocks(date, session);
    return m;
}

// Looks a code up without its suffix: "123456_X" is searched as "123456", and a code without "_"
// is taken whole. The index is left untouched when nothing matches.
static bool pool_index(const std::string& code, size_t* index) {
    const std::string bare = code.substr(0, code.find('_'));
    for (size_t i = 0; i < market_pool().size(); ++i)
        if (bare == market_pool()[i].code) {
            *index = i;
            return true;
        }
    return false;
}

// Answers a price request for the trading day that its req_id points to. The req_id doubles as the
// pick's saved date and is sent back unchanged with the codes, so the client can match the reply
// to its request.
Json feed_price(const Json& request, const QDateTime& now) {
    const std::string code = request.value("code", std::string());
    const std::string saved = request.value("req_id", std::string());
    Json m = msg("price_result");
    m["code"] = code;
    m["req_id"] = saved;
    m["orig_code"] = request.value("orig_code", std::string());
    size_t i = 0;
    if (!pool_index(code, &i)) {
        // An unknown code still gets a reply: a flat price, with a high up to 8 percent above it
        // that stays the same all day.
        const int base = 10000;
        m["price"] = base;
        m["high"] = static_cast<int>(base * (1.0 + noise(static_cast<quint64>(now.date().toJulianDay()), 1) * 0.08));
        return m;
    }
    // The day the pick's next result stands for, as the client counts it
    // (day 1, else day 2, however late it asks); today's for anything else.
    QDate day = now.date();
    const int count = pelamir::get_biz_days_diff(saved, now.date());
    // The saved date is read as the client reads it, so every form it takes
    // counts from the same day.
    const std::optional<QDate> saved_day = pelamir::parse_save_date(saved);
    // In a week without holidays, a pick saved on Monday is priced for Tuesday when asked on
    // Tuesday, and for Wednesday when asked on Wednesday or on Friday.
    if (count >= 1 && saved_day) day = next_business(*saved_day, count == 1 ? 1 : 2);
    // That day's price and high so far; before its session nothing has traded.
    const StockDay d(i, day);
    // A past day counts as fully traded; today counts up to now, but never beyond the close.
    const double sec = day < now.date() ? kCloseSec : std::min(seconds_of_day(now), static_cast<double>(kCloseSec));
    if (sec < kOpenSec) {
        m["price"] = quote(i, now).price;
        m["high"] = 0;
        return m;
    }
    // One bar from the open to that moment gives both figures: its close is the price and its high
    // the day's high so far.
    const StockDay::Bar b = d.bar(kOpenSec, sec);
    m["price"] = b.c;
    m["high"] = b.h;
    return m;
}

// ---- 5-minute charts --------------------------------------------------------------

namespace {

// One day's bars from 09:00 up to `until` (seconds of the day; the whole
// session when it is later), the last one ending at the price of that moment.
Json day_candles(size_t i, const QDate& day, double until) {
    const StockDay d(i, day);
    Json bars = Json::array();
    const QString date = day.toString(QStringLiteral("yyyyMMdd"));
    // The last bar is cut at until. At 09:07 there are two bars, 0900 and 0905, the second
    // covering two minutes; with until at or before the open the list is empty.
    for (int t = kOpenSec; t < kCloseSec && t < until; t += 300) {
        const StockDay::Bar b = d.bar(t, std::min<double>(t + 300, until));
        Json k = Json::object();
        k["o"] = b.o;
        k["h"] = b.h;
        k["l"] = b.l;
        k["c"] = b.c;
        // A bar is stamped with its start, date and time run together.
        k["t"] = (date + QTime(0, 0).addSecs(t).toString(QStringLiteral("HHmm"))).toStdString();
        bars.push_back(k);
    }
    return bars;
}

}  // namespace

Json feed_min_chart(const Json& request, const QDateTime& now) {
    const std::string code = request.is_object() ? request.value("code", std::string()) : std::string();
    Json m = msg("min_chart_result");
    // The req_id is echoed as whatever JSON value it was, unlike in feed_price, which reads it as
    // text.
    m["req_id"] = request.is_object() ? request.value("req_id", Json("")) : Json("");
    size_t i = 0;
    if (!pool_index(code, &i)) {
        m["candles"] = Json::array();
        return m;
    }
    // The end of the day before, then the day the market shows.
    double until = 0;
    const QDate day = market_day(now, &until);
    Json before = day_candles(i, day.addDays(-1), kCloseSec), candles = Json::array();
    // Keeps at most the last 30 bars, two and a half hours. The size is compared first because the
    // subtraction is unsigned and would wrap round for a shorter list.
    for (size_t k = before.size() > 30 ? before.size() - 30 : 0; k < before.size(); ++k) candles.push_back(before[k]);
    for (const Json& k : day_candles(i, day, until)) candles.push_back(k);
    m["candles"] = candles;
    return m;
}

// Unlike feed_min_chart, this gives candles for the shown day only and sums up the day before in
// its high, low and close. An unknown code gets "found" false and no other field.
Json edge_chart_reply(const std::string& code, const QDateTime& now) {
    Json r = Json::object();
    size_t i = 0;
    if (!pool_index(code, &i)) {
        r["found"] = false;
        return r;
    }
    double until = 0;
    const QDate day = market_day(now, &until);
    const StockDay::Bar prev = StockDay(i, day.addDays(-1)).session();
    r["found"] = true;
    r["code"] = code;
    r["candles"] = day_candles(i, day, until);
    r["prev_h"] = prev.h;
    r["prev_l"] = prev.l;
    r["prev_c"] = prev.c;
    return r;
}

// ---- the server -----------------------------------------------------------------

FeedServer::FeedServer(QString token)
    : _token(std::move(token)), _server(QStringLiteral("devpeer-feed"), QWebSocketServer::NonSecureMode) {
    QObject::connect(&_server, &QWebSocketServer::newConnection, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied. Each
        // client starts unauthorised, and _tick passes it over until its token has been accepted.
        while (QWebSocket* ws = _server.nextPendingConnection()) {
            _clients.append({ws, false});
            QObject::connect(ws, &QWebSocket::textMessageReceived, [this, ws](const QString& t) { _on_text(ws, t); });
            QObject::connect(ws, &QWebSocket::disconnected, [this, ws] {
                for (int i = 0; i < _clients.size(); ++i)
                    if (_clients[i].ws == ws) _clients.removeAt(i--);
                // The socket is still emitting its own signal here, so it must not be deleted on
                // the spot.
                ws->deleteLater();
            });
        }
    });
    QObject::connect(&_timer, &QTimer::timeout, [this] { _tick(); });
    _timer.start(1000);
    // Session times count from the start of this server, not from the market's opening.
    _ds_day.start = market_now();
}

FeedServer::~FeedServer() {
    _timer.stop();
    for (const Client& c : _clients) {
        // The handlers go first: abort could otherwise fire the disconnected handler, which would
        // remove entries from _clients during this loop and schedule a second deletion of the
        // socket.
        QObject::disconnect(c.ws, nullptr, nullptr, nullptr);
        c.ws->abort();
        delete c.ws;
    }
    _clients.clear();
    _server.close();
}

bool FeedServer::listen(const QHostAddress& addr, quint16 port) { return _server.listen(addr, port); }

std::string feed_frame_text(const Json& msg, FeedEncoding encoding) {
    return encoding == FeedEncoding::utf8 ? pelamir::json_dump_kept(msg) : pelamir::json_dump(msg);
}

void FeedServer::_send(QWebSocket* ws, const Json& m) {
    ws->sendTextMessage(QString::fromStdString(feed_frame_text(m, _encoding)));
}

void FeedServer::_on_text(QWebSocket* ws, const QString& text) {
    Client* c = nullptr;
    for (Client& x : _clients)
        if (x.ws == ws) c = &x;
    if (!c) return;
    Json m;
    // A frame that is not a JSON object is dropped without a reply, before and after authorisation
    // alike.
    if (!pelamir::json_parse(text.toStdString(), &m) || !m.is_object()) return;
    const std::string type = m.value("type", std::string());
    const QDateTime now = market_now();
    if (!c->authed) {
        // The first frame must carry the token; anything else ends the connection.
        if (type == "auth" && m.value("token", std::string()) == _token.toStdString() && !_token.isEmpty()) {
            // The opening frames go out at once; by the ticks alone a new client could wait up to
            // 30 seconds for the themes.
            c->authed = true;
            _send(ws, feed_themes(now));
            _send(ws, feed_index(now));
            _send(ws, feed_data(now));
        } else {
            ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("bad token"));
        }
        return;
    }
    // This one request brings two frames, today's picks and then the closing data of the past
    // days.
    if (type == "request_today_stocks") {
        _send(ws, feed_today_stocks(now));
        // The server's closing data of the past days follows once per connection.
        _send(ws, feed_all_close(now.date()));
    }
    else if (type == "request_ds_saved") _send(ws, feed_ds_saved(_ds_day, now));
    else if (type == "request_data") _send(ws, feed_data(now));
    else if (type == "request_index") _send(ws, feed_index(now));
    else if (type == "request_price") _send(ws, feed_price(m, now));
    else if (type == "request_min_chart") _send(ws, feed_min_chart(m, now));
}

void FeedServer::_tick() {
    ++_ticks;
    const QDateTime now = market_now();
    // Sessions that came out since the last tick (a new day starts over),
    // pushed together when several did.
    if (_ds_date != now.date()) {
        // On the first tick the stored date is still unset, so the count starts here too. After
        // midnight the sessions already out are pushed again with stocks of the new date.
        _ds_date = now.date();
        _ds_pushed = 0;
    }
    const int out = _ds_day.published(now);
    // The count moves on even when no client is admitted. One that joins later does not get these
    // frames again that day and has to ask with request_ds_saved.
    for (; _ds_pushed < out; ++_ds_pushed) {
        const Json m = feed_ds_data(now.date(), _ds_pushed);
        for (const Client& c : _clients)
            if (c.authed) _send(c.ws, m);
    }
    for (const Client& c : _clients) {
        if (!c.authed) continue;
        _send(c.ws, feed_data(now));
        if (_ticks % 3 == 0) _send(c.ws, feed_index(now));
        if (_ticks % 30 == 0) _send(c.ws, feed_themes(now));
        const Json rates = feed_theme_rates(now);
        // Each tick sends a quarter of the updates, so every one comes round once in four ticks:
        // tick 5 sends indexes 1, 5, 9 and so on.
        for (size_t i = static_cast<size_t>(_ticks) % 4; i < rates.size(); i += 4) _send(c.ws, rates[i]);
        // Now and then a burst: every theme stock several times over within
        // one tick, as a busy market sends them.
        if (_ticks % 7 == 0)
            for (const Json& u : feed_theme_rate_burst(now, 8)) _send(c.ws, u);
        if (_ticks % 5 == 0) c.ws->ping();
    }
}

}  // namespace devpeer
