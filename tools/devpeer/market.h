// The local peer's simulated market: a fixed pool of listed stocks that trade
// every day from 09:00 to 15:30, each day's session running from the day
// before's close along a path of its own, and the picks saved from it.
// Everything is derived from the date and a seed, so runs are repeatable.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

#include "app/json.h"

namespace devpeer {

struct Listing {
    const char* code;
    const char* name;
    int base_price;     // won
    int m_cap;          // 억 won
};

// The pick pool: companies first, then funds (from kFirstFund on).
const std::vector<Listing>& listings();
constexpr size_t kFirstFund = 40, kEndFunds = 48;
// Every stock the market lists: the pick pool, then a few more companies,
// some of whose names the live list's word filter drops ("KB", "파워").
const std::vector<Listing>& market_pool();

struct Theme {
    const char* name;
    const char* summary;
    std::vector<size_t> members;  // indexes into market_pool()
};
const std::vector<Theme>& themes();

// Deterministic pseudo-random in [0, 1) from a seed and a salt.
double noise(quint64 seed, quint64 salt);

// The session, in seconds of the day.
constexpr int kOpenSec = 9 * 3600, kCloseSec = 15 * 3600 + 30 * 60;

// One stock's session of one day. It opens near the day before's close (at
// a strong close or above it up to the second business day after, so that a
// pick made then trades at its price again), moves along a path of
// points 30 s apart and ends at the day's close; prices between two points
// lie on the line between them. Its trading value grows through the session
// from 0 to the day's whole.
class StockDay {
public:
    StockDay(size_t index, const QDate& day);
    const Listing& listing() const { return *_l; }
    int ref() const { return _ref; }      // the day before's close, the base of the day's rate
    int close() const { return _close; }
    int tick() const { return _tick; }
    // The price at `sec` (seconds of the day, clamped to the session).
    int price_at(double sec) const;
    // The change against the day before's close of a price, in percent (2 decimals).
    double rate_of(int price) const;
    // The trading value from the opening to `sec`, 억 won (never falls as `sec` grows).
    double value_at(double sec) const;
    double value() const { return _value; }
    struct Bar {
        int o, h, l, c;
    };
    // Open, extremes and last price from `from` to `to` (seconds of the day).
    Bar bar(double from, double to) const;
    Bar session() const { return bar(kOpenSec, kCloseSec); }

private:
    int _point(int k) const;  // the price of the path's point k (0 at the opening)
    const Listing* _l;
    quint64 _seed;
    int _tick, _ref, _close, _open, _lo_limit, _hi_limit;
    double _value;
    double _open_rate, _close_rate, _shape, _swing, _cycles, _phase, _jitter;
    bool _runner;
    double _lock;  // where a runner reaches its close and stays (0..1 of the session)
};

// The peer's clock, read by everything it serves. Until the peer sets a time
// of day of its own it is the wall clock; set_market_time(t) makes it read `t`
// today now and run on from there (the peer's --market-time).
void set_market_time(const QTime& t);
QDateTime market_now();
// The time of day the peer starts its market at: the wall clock's during the
// session; outside it 13:00, so that the market moves whenever the peer runs
// with the day's lists already full.
QTime market_start_time(const QTime& wall);

// The day the market shows at `now` and the moment of it: today's session as
// far as it has gone, the whole of today's after the closing, the whole of the
// day before's before the opening.
QDate market_day(const QDateTime& now, double* sec);

// The n-th business day (Monday to Friday) after d.
QDate next_business(QDate d, int n);

// One stock as the market shows it at a moment.
struct Quote {
    const Listing* l;
    int price;
    double rate;    // percent against the day before's close
    double value;   // 억 won, one decimal
};
Quote quote(size_t index, const QDateTime& now);

// The zone the server gives a stock: the zone of the two scores the live
// list gives it, "비매매 영역" for a name the live list drops.
const char* server_zone(const Quote& q);
// The total score the live list gives it.
int total_score(const Quote& q);

// The server's picks of a day: the stocks of the two trading zones at its
// close, in the live list's order (a business day's only; none for a weekend).
struct Pick {
    size_t index;
    Quote q;        // at the close
    int t_s;
    const char* zone;
};
std::vector<Pick> day_picks(const QDate& day);

// The server's saved picks of the business days before `today`, with their
// day-1/day-2 highs, returns and results where those days have passed.
pelamir::Json pick_records(const QDate& today, int days = 15);

// The server's hourly timeline of `day` as it stands at `now`: the hours from
// 10:00 to the last one begun today (the simulated market trades every day),
// all six for a past business day, nothing for a past weekend or a day to
// come. The day's picks stand in it from their hour on, in their saved zone
// by 15:00.
pelamir::Json day_timeline(const QDate& day, const QDateTime& now);

}  // namespace devpeer
