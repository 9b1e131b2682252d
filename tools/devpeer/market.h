// The local peer's simulated market: a fixed pool of listed stocks whose
// prices, rates and values move with time, and a history of saved picks.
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

const std::vector<Listing>& listings();

// Deterministic pseudo-random in [0, 1) from a seed and a salt.
double noise(quint64 seed, quint64 salt);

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
