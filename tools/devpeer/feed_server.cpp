#include "tools/devpeer/feed_server.h"

#include <QWebSocket>
#include <algorithm>
#include <cmath>

#include "app/numtext.h"
#include "tools/devpeer/market.h"

namespace devpeer {

using pelamir::Json;

namespace {

// A few more names than the pick pool, some of which the live list's word
// filter drops ("KB", "파워").
const std::vector<Listing>& feed_pool() {
    static const std::vector<Listing> pool = [] {
        std::vector<Listing> p = listings();
        p.push_back({"105560", "KB금융", 78400, 310000});
        p.push_back({"322000", "파워로직스", 8450, 2900});
        p.push_back({"950170", "한빛로보틱스", 24300, 4100});
        p.push_back({"950180", "서해반도체", 15620, 6800});
        p.push_back({"950190", "청람바이오", 41250, 9900});
        p.push_back({"950200", "미래에너지솔루션", 33900, 12400});
        return p;
    }();
    return pool;
}

// Pool indexes of the two stocks that reach the daily limit (in the robot and
// the chip-equipment themes).
constexpr size_t kLimitUpA = 23, kLimitUpB = 20;

double seconds_of_day(const QDateTime& now) { return now.time().msecsSinceStartOfDay() / 1000.0; }

// One stock's moment: the rate swings slowly around a level of its own, the
// trading value grows through the day.
struct Quote {
    const Listing* l;
    int price;
    double rate;
    double value;
};

Quote quote(size_t i, const QDateTime& now) {
    const Listing& l = feed_pool()[i];
    const quint64 seed = static_cast<quint64>(now.date().toJulianDay()) * 131 + i;
    const double t = seconds_of_day(now);
    const double level = -4 + noise(seed, 1) * 20;
    const double swing = 1 + noise(seed, 2) * 5;
    double rate = pelamir::round_to(level + swing * std::sin(t / (40 + noise(seed, 3) * 200) + noise(seed, 4) * 6), 2);
    // Two theme stocks run up to the daily limit (+30%) and back now and then.
    if (i == kLimitUpA || i == kLimitUpB)
        rate = pelamir::round_to(std::min(30.0, 27 + 4.5 * std::sin(t / 150 + (i == kLimitUpA ? 0 : 2.5))), 2);
    const int tick = l.base_price >= 100000 ? 100 : l.base_price >= 10000 ? 10 : 5;
    const int price = static_cast<int>(std::llround(l.base_price * (1 + rate / 100) / tick)) * tick;
    const double day = std::clamp((t - 9 * 3600) / (6.5 * 3600), 0.05, 1.0);
    const double value = pelamir::round_to((300 + noise(seed, 5) * 14000) * day * (1 + std::max(rate, 0.0) / 15), 1);
    return {&l, price, rate, value};
}

const char* zone_of(const Quote& q) {
    if (q.rate >= 10 && q.value >= 1500) return "주력 영역";
    if (q.rate >= 5 && q.value >= 800) return "매매 영역";
    if (q.rate > 2) return "관찰 영역";
    return "비매매 영역";
}

Json stock_json(const Quote& q, bool with_zone) {
    Json s = Json::object();
    s["code"] = q.l->code;
    s["name"] = q.l->name;
    s["price"] = q.price;
    s["rate"] = q.rate;
    s["value"] = q.value;
    s["m_cap"] = q.l->m_cap;
    if (with_zone) s["zone"] = zone_of(q);
    return s;
}

std::vector<Quote> by_value(const QDateTime& now) {
    std::vector<Quote> all;
    for (size_t i = 0; i < feed_pool().size(); ++i) all.push_back(quote(i, now));
    std::stable_sort(all.begin(), all.end(), [](const Quote& a, const Quote& b) { return a.value > b.value; });
    return all;
}

Json msg(const char* type) {
    Json m = Json::object();
    m["type"] = type;
    return m;
}

struct Theme {
    const char* name;
    const char* summary;
    std::vector<size_t> members;  // indexes into the pool
};
const std::vector<Theme>& themes() {
    static const std::vector<Theme> t = {
        {"로봇", "휴머노이드 로봇 양산 기대감에 관련주 강세", {22, 23, 24, 58}},
        {"반도체 장비", "HBM 증설 소식에 장비주 동반 상승", {6, 18, 19, 20, 28, 29, 59}},
        {"2차전지", "리튬 가격 반등에 소재주 주목", {7, 8, 38, 39}},
        {"방산", "수출 계약 기대감 지속", {11, 33, 34, 35}},
        {"조선", "", {13, 17}},
        {"바이오", "신약 기술이전 계약 체결", {9, 10, 25, 26, 27, 60}},
        {"원전", "차세대 원전 수주 기대", {12, 14, 61}},
    };
    return t;
}

}  // namespace

Json feed_data(const QDateTime& now) {
    const std::vector<Quote> all = by_value(now);
    const size_t n = std::min(all.size(), static_cast<size_t>(30 + std::lround(15 + 15 * std::sin(seconds_of_day(now) / 90))));
    Json stocks = Json::array();
    int major = 0, trade = 0;
    for (size_t i = 0; i < n; ++i) {
        stocks.push_back(stock_json(all[i], true));
        const std::string z = zone_of(all[i]);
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
            if (i >= feed_pool().size()) continue;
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
            if (i >= feed_pool().size()) continue;
            const Quote q = quote(i, now);
            Json u = msg("theme_rate_update");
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
    for (int k = rounds - 1; k >= 0; --k)
        for (Json& u : feed_theme_rates(now.addMSecs(-250 * k))) out.push_back(std::move(u));
    return out;
}

Json feed_today_stocks(const QDate& today) {
    Json stocks = Json::array();
    const QDateTime close(today, QTime(15, 20));
    for (const Quote& q : by_value(close)) {
        const std::string z = zone_of(q);
        if (z != "주력 영역" && z != "매매 영역") continue;
        Json s = stock_json(q, false);
        s["close"] = q.price;
        s.erase("price");
        s["t_s"] = q.rate >= 10 ? 5 : 4;
        s["zone"] = z;
        s["size"] = q.l->m_cap >= 100000 ? "대형" : "중소형";
        s["A107"] = static_cast<int>(q.price * 0.97);
        s["A103"] = static_cast<int>(q.price * 0.94);
        stocks.push_back(s);
        if (stocks.size() >= 5) break;
    }
    Json m = msg("today_stocks");
    m["date"] = today.toString(Qt::ISODate).toStdString();
    m["stocks"] = stocks;
    return m;
}

Json feed_all_close(const QDate& today) {
    Json data = Json::object();
    QDate d = today;
    for (int n = 0; n < 5;) {
        d = d.addDays(-1);
        if (d.dayOfWeek() > 5) continue;
        ++n;
        Json stocks = feed_today_stocks(d)["stocks"];
        for (Json& s : stocks) {
            s.erase("A107");
            s.erase("A103");
        }
        data[d.toString(Qt::ISODate).toStdString()] = stocks;
    }
    Json m = msg("all_close_data");
    m["data"] = data;
    return m;
}

const char* const DS_SESSION_NAMES[3] = {"NXT 탑픽", "오전장 탑픽", "오후장 탑픽"};

int DsDay::published(const QDateTime& now) const {
    const qint64 up = start.isValid() ? start.secsTo(now) : 0;
    if (up < first_s) return 0;
    if (every_s <= 0) return 3;
    return static_cast<int>(std::min<qint64>(3, 1 + (up - first_s) / every_s));
}

Json ds_session_stocks(const QDate& date, int session) {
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
    m["session"] = DS_SESSION_NAMES[std::clamp(session, 0, 2)];
    m["stocks"] = ds_session_stocks(date, session);
    return m;
}

static const Listing* find_listing(const std::string& code) {
    for (const Listing& l : feed_pool())
        if (code == l.code) return &l;
    return nullptr;
}

Json feed_price(const Json& request, const QDateTime& now) {
    const std::string code = request.value("code", std::string());
    const Listing* l = find_listing(code);
    const quint64 seed = static_cast<quint64>(now.date().toJulianDay()) ^ std::hash<std::string>()(code);
    const int base = l ? l->base_price : 10000;
    Json m = msg("price_result");
    m["code"] = code;
    m["req_id"] = request.value("req_id", std::string());
    m["orig_code"] = request.value("orig_code", std::string());
    m["price"] = base;
    m["high"] = static_cast<int>(base * (1.0 + noise(seed, 1) * 0.08));
    return m;
}

// ---- 5-minute charts --------------------------------------------------------------

namespace {

const QTime kOpen(9, 0), kClose(15, 30);

// The listing of a code as the program may send it (a market ending after "_").
const Listing* chart_listing(const std::string& code, size_t* index) {
    const std::string bare = code.substr(0, code.find('_'));
    for (size_t i = 0; i < feed_pool().size(); ++i)
        if (bare == feed_pool()[i].code) {
            *index = i;
            return &feed_pool()[i];
        }
    return nullptr;
}

// One day's bars from 09:00 up to `until` (the whole session when it is
// later): the stock's rate level of that day with a slow swing and a little
// noise, so that the bars end near the live list's price.
Json day_candles(size_t i, const QDate& day, const QTime& until) {
    const Listing& l = feed_pool()[i];
    const quint64 seed = static_cast<quint64>(day.toJulianDay()) * 131 + i;  // the live list's seed
    const double level = -4 + noise(seed, 1) * 20, swing = 1 + noise(seed, 2) * 5, phase = noise(seed, 4) * 6;
    const int tick = l.base_price >= 100000 ? 100 : l.base_price >= 10000 ? 10 : 5;
    auto price_at = [&](int sec, int salt) {
        const double rate = level + swing * std::sin(sec / 2400.0 + phase) + (noise(seed, 1000 + salt) - 0.5) * 1.4;
        return static_cast<int>(std::llround(l.base_price * (1 + rate / 100) / tick)) * tick;
    };
    Json bars = Json::array();
    const QString date = day.toString(QStringLiteral("yyyyMMdd"));
    int c = price_at(kOpen.msecsSinceStartOfDay() / 1000, 0);
    for (QTime t = kOpen; t < kClose && t < until; t = t.addSecs(300)) {
        const int n = static_cast<int>(bars.size()), o = c;
        c = price_at(t.addSecs(300).msecsSinceStartOfDay() / 1000, n + 1);
        Json k = Json::object();
        k["o"] = o;
        const double wick = l.base_price * 0.004 / tick;
        k["h"] = std::max(o, c) + tick * static_cast<int>(noise(seed, 3000 + n) * wick);
        k["l"] = std::min(o, c) - tick * static_cast<int>(noise(seed, 5000 + n) * wick);
        k["c"] = c;
        k["t"] = (date + t.toString(QStringLiteral("HHmm"))).toStdString();
        bars.push_back(k);
    }
    return bars;
}

// The day the charts show: today once its session has begun, else the day
// before (the simulated market trades every day); and how far into it.
QDate chart_day(const QDateTime& now, QTime* until) {
    if (now.time() >= kOpen) {
        *until = now.time();
        return now.date();
    }
    *until = kClose;
    return now.date().addDays(-1);
}

}  // namespace

Json feed_min_chart(const Json& request, const QDateTime& now) {
    const std::string code = request.is_object() ? request.value("code", std::string()) : std::string();
    Json m = msg("min_chart_result");
    m["req_id"] = request.is_object() ? request.value("req_id", Json("")) : Json("");
    size_t i = 0;
    if (!chart_listing(code, &i)) {
        m["candles"] = Json::array();
        return m;
    }
    // The end of the day before, then the day itself.
    QTime until;
    const QDate day = chart_day(now, &until);
    Json before = day_candles(i, day.addDays(-1), kClose), candles = Json::array();
    for (size_t k = before.size() > 30 ? before.size() - 30 : 0; k < before.size(); ++k) candles.push_back(before[k]);
    for (const Json& k : day_candles(i, day, until)) candles.push_back(k);
    m["candles"] = candles;
    return m;
}

Json edge_chart_reply(const std::string& code, const QDateTime& now) {
    Json r = Json::object();
    size_t i = 0;
    if (!chart_listing(code, &i)) {
        r["found"] = false;
        return r;
    }
    QTime until;
    const QDate day = chart_day(now, &until);
    const Json prev = day_candles(i, day.addDays(-1), kClose);
    int h = 0, l = 0;
    for (const Json& k : prev) {
        h = std::max(h, k["h"].get<int>());
        l = l == 0 ? k["l"].get<int>() : std::min(l, k["l"].get<int>());
    }
    r["found"] = true;
    r["code"] = code;
    r["candles"] = day_candles(i, day, until);
    r["prev_h"] = h;
    r["prev_l"] = l;
    r["prev_c"] = prev.empty() ? 0 : prev.back()["c"].get<int>();
    return r;
}

// ---- the server -----------------------------------------------------------------

FeedServer::FeedServer(QString token)
    : _token(std::move(token)), _server(QStringLiteral("devpeer-feed"), QWebSocketServer::NonSecureMode) {
    QObject::connect(&_server, &QWebSocketServer::newConnection, [this] {
        while (QWebSocket* ws = _server.nextPendingConnection()) {
            _clients.append({ws, false});
            QObject::connect(ws, &QWebSocket::textMessageReceived, [this, ws](const QString& t) { _on_text(ws, t); });
            QObject::connect(ws, &QWebSocket::disconnected, [this, ws] {
                for (int i = 0; i < _clients.size(); ++i)
                    if (_clients[i].ws == ws) _clients.removeAt(i--);
                ws->deleteLater();
            });
        }
    });
    QObject::connect(&_timer, &QTimer::timeout, [this] { _tick(); });
    _timer.start(1000);
    _ds_day.start = QDateTime::currentDateTime();
}

FeedServer::~FeedServer() {
    _timer.stop();
    for (const Client& c : _clients) {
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
    if (!pelamir::json_parse(text.toStdString(), &m) || !m.is_object()) return;
    const std::string type = m.value("type", std::string());
    const QDateTime now = QDateTime::currentDateTime();
    if (!c->authed) {
        // The first frame must carry the token; anything else ends the connection.
        if (type == "auth" && m.value("token", std::string()) == _token.toStdString() && !_token.isEmpty()) {
            c->authed = true;
            _send(ws, feed_themes(now));
            _send(ws, feed_index(now));
            _send(ws, feed_data(now));
        } else {
            ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("bad token"));
        }
        return;
    }
    if (type == "request_today_stocks") {
        _send(ws, feed_today_stocks(now.date()));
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
    const QDateTime now = QDateTime::currentDateTime();
    // Sessions that came out since the last tick (a new day starts over),
    // pushed together when several did.
    if (_ds_date != now.date()) {
        _ds_date = now.date();
        _ds_pushed = 0;
    }
    const int out = _ds_day.published(now);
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
        for (size_t i = static_cast<size_t>(_ticks) % 4; i < rates.size(); i += 4) _send(c.ws, rates[i]);
        // Now and then a burst: every theme stock several times over within
        // one tick, as a busy market sends them.
        if (_ticks % 7 == 0)
            for (const Json& u : feed_theme_rate_burst(now, 8)) _send(c.ws, u);
        if (_ticks % 5 == 0) c.ws->ping();
    }
}

}  // namespace devpeer
