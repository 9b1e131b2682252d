// The local peer's feed: a WebSocket server on loopback that checks the token
// of each connection's first frame, answers the client's requests and pushes
// a simulated market (the top-trading-value list with zone counts, index
// quotes, theme cards and their live rates).
#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWebSocketServer>

#include "app/json.h"

class QWebSocket;

namespace devpeer {

// The strong-stock sessions of the peer's simulated day. They are published
// one after another while the peer runs (the first `first_s` seconds after
// its start, then one every `every_s` seconds), so that a program started
// with the peer sees the sessions arrive on the feed, and one started later
// gets them replayed. Their stocks depend only on the date.
struct DsDay {
    QDateTime start;
    int first_s = 8;
    int every_s = 45;
    // How many of the three sessions are out at `now` (0 to 3).
    int published(const QDateTime& now) const;
};
extern const char* const DS_SESSION_NAMES[3];
// Session i's candidate list of `date` as the server sends it: the 24 stocks
// of the highest trading value at the session's hour, in that order (some
// with small rates, some fund names, more than the 20 a client examines).
pelamir::Json ds_session_stocks(const QDate& date, int session);
// Name -> list of the sessions out at `now`, in session order.
pelamir::Json ds_sessions(const DsDay& day, const QDateTime& now);

// The simulated market at a moment; pure, so that it can be tested.
pelamir::Json feed_data(const QDateTime& now);            // "data"
pelamir::Json feed_index(const QDateTime& now);           // "index_data"
pelamir::Json feed_themes(const QDateTime& now);          // "theme_ranking"
pelamir::Json feed_theme_rates(const QDateTime& now);     // list of "theme_rate_update"
// `rounds` rounds of every theme stock's update, the last round the values at `now`.
pelamir::Json feed_theme_rate_burst(const QDateTime& now, int rounds);
// "today_stocks": the picks the server saved today, which it does at the close.
pelamir::Json feed_today_stocks(const QDateTime& now);
pelamir::Json feed_ds_saved(const DsDay& day, const QDateTime& now);  // "ds_saved"
pelamir::Json feed_ds_data(const QDate& date, int session);           // "ds_data"
pelamir::Json feed_all_close(const QDate& today);         // "all_close_data": the last five business days
// "price_result": the price and high of the day whose result the pick saved
// on the request's "req_id" stands for next (day 1, else day 2), so far when
// that day is today (a high of 0 before its session); today's for any other.
pelamir::Json feed_price(const pelamir::Json& request, const QDateTime& now);
pelamir::Json feed_min_chart(const pelamir::Json& request, const QDateTime& now);  // "min_chart_result"
// The charts show the day the market shows (market_day): its 5-minute bars up
// to the moment, the last one ending at the live price.
// The data server's "/m/edge_chart" reply for a code: the day's 5-minute bars
// and the day before's high, low and close.
pelamir::Json edge_chart_reply(const std::string& code, const QDateTime& now);

// How the feed's frames carry text beyond ASCII: every such character as a
// \u escape (a surrogate pair beyond the basic plane), as a server written in
// a dynamic runtime sends them by default, or as raw UTF-8.
enum class FeedEncoding { escaped, utf8 };
// The text of one frame as the peer sends it.
std::string feed_frame_text(const pelamir::Json& msg, FeedEncoding encoding);

class FeedServer {
public:
    explicit FeedServer(QString token);
    ~FeedServer();
    bool listen(const QHostAddress& addr = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return _server.serverPort(); }
    // The strong-stock day (by default: starting when the server was made).
    void set_ds_day(const DsDay& day) { _ds_day = day; }
    const DsDay& ds_day() const { return _ds_day; }
    // How every frame is written (by default: escaped).
    void set_encoding(FeedEncoding e) { _encoding = e; }

private:
    struct Client {
        QWebSocket* ws;
        bool authed;
    };
    void _on_text(QWebSocket* ws, const QString& text);
    void _tick();
    void _send(QWebSocket* ws, const pelamir::Json& msg);

    QString _token;
    QWebSocketServer _server;
    QList<Client> _clients;
    QTimer _timer;
    int _ticks = 0;
    DsDay _ds_day;
    int _ds_pushed = 0;  // sessions pushed as "ds_data" on `_ds_date`
    QDate _ds_date;
    FeedEncoding _encoding = FeedEncoding::escaped;
};

}  // namespace devpeer
