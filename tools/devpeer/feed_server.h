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

// The simulated market at a moment; pure, so that it can be tested.
pelamir::Json feed_data(const QDateTime& now);            // "data"
pelamir::Json feed_index(const QDateTime& now);           // "index_data"
pelamir::Json feed_themes(const QDateTime& now);          // "theme_ranking"
pelamir::Json feed_theme_rates(const QDateTime& now);     // list of "theme_rate_update"
// `rounds` rounds of every theme stock's update, the last round the values at `now`.
pelamir::Json feed_theme_rate_burst(const QDateTime& now, int rounds);
pelamir::Json feed_today_stocks(const QDate& today);      // "today_stocks"
pelamir::Json feed_ds_saved(const QDateTime& now);        // "ds_saved"
pelamir::Json feed_all_close(const QDate& today);         // "all_close_data": the last five business days
pelamir::Json feed_price(const pelamir::Json& request, const QDateTime& now);      // "price_result"
pelamir::Json feed_min_chart(const pelamir::Json& request, const QDateTime& now);  // "min_chart_result"
// The data server's "/m/edge_chart" reply for a code: the day's 5-minute bars
// and the day before's high, low and close.
pelamir::Json edge_chart_reply(const std::string& code, const QDateTime& now);

class FeedServer {
public:
    explicit FeedServer(QString token);
    ~FeedServer();
    bool listen(const QHostAddress& addr = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return _server.serverPort(); }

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
};

}  // namespace devpeer
