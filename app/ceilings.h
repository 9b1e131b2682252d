// The most entries a list read from a server, a feed message or a file may
// hold: about ten times the largest a real day or a real store has, so that
// no real case meets them while a broken or hostile peer or file costs a
// bounded amount. The README names each one and its reason.
//
// A server reply or a feed message keeps the first entries of a longer list
// and drops the rest, with one WARN line in the debug log per reply. A file
// (a store, a user file) that holds more is not read at all, through its
// reader's failure path, so that no save ever replaces it with a part of it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/json.h"

namespace pelamir {

// The stocks of one moment or one day in one list (the live list, a
// strong-stock session, the day's picks, the closing data of one day, a
// theme's stocks): every instrument listed on the Korean market, about
// 4,000, ten times.
constexpr size_t kMaxListedStocks = 40000;
// The stocks of the two trading zones at one moment (a timeline hour, the
// briefing's zone lists): rising stocks with 500억 won of trading value or
// more, about 300 on the busiest days, ten times.
constexpr size_t kMaxZoneStocks = 3000;
// The keys of a timeline: its six hours, ten times.
constexpr size_t kMaxTimelineKeys = 60;
// The candles of one chart: two days of five-minute bars of the longest
// session (08:00 to 20:00, 144 a day), 288, ten times and a little more.
constexpr size_t kMaxChartCandles = 3000;
// The strong-stock sessions of one day: three, ten times.
constexpr size_t kMaxDsSessions = 30;
// The themes of one ranking: the market's theme list has about 300.
constexpr size_t kMaxThemes = 3000;
// The Z-signal grades of the statistics: twelve, ten times.
constexpr size_t kMaxZGrades = 120;
// The picks of the pick store and of the servers' pick records (also the
// days of the closing data, and the entries of the check and override
// files, one per pick at most): ten picks a business day for ten years,
// 25,000, ten times.
constexpr size_t kMaxPickRows = 250000;
// The rows of the strong-stock store: 20 stocks of each of three sessions a
// day, for a year without a restart (the view keeps it to today at every
// start), 15,000, ten times.
constexpr size_t kMaxStrongRows = 150000;
// The days of the journal: every day of ten years, 3,650, ten times.
constexpr size_t kMaxJournalDays = 36500;
// The bytes of one JSON user file (checks, own prices, journal, calculator,
// look, index cache): the largest, ten years of the journal with a long note
// every day, is about 10 MB; a larger file is not read at all.
constexpr qint64 kMaxUserFileBytes = qint64(128) << 20;

// What the ceilings took from one reply, message or file. Each cut keeps the
// first `ceiling` entries; when anything was dropped, the destructor writes
// one WARN line naming the source, the first list cut and how many entries
// went in all.
class ListCuts {
public:
    explicit ListCuts(std::string source) : _source(std::move(source)) {}
    ~ListCuts();
    ListCuts(const ListCuts&) = delete;
    ListCuts& operator=(const ListCuts&) = delete;

    // An array's elements, an object's members (in their order); other values
    // are left alone. True when something was dropped.
    bool array(Json& list, size_t ceiling, const std::string& what);
    bool members(Json& object, size_t ceiling, const std::string& what);
    template <class T>
    bool vector(std::vector<T>& list, size_t ceiling, const std::string& what) {
        if (list.size() <= ceiling) return false;
        dropped(list.size() - ceiling, ceiling, what);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(ceiling), list.end());
        return true;
    }

    // A cut the caller made itself: `n` entries of `what` dropped.
    void dropped(size_t n, size_t ceiling, const std::string& what);

    size_t dropped_total() const { return _dropped; }
    bool any() const { return _dropped > 0; }

    // The reply is not used at all because a list of it was over its ceiling
    // (where a part would do harm): the line says so instead.
    void refuse() { _refused = true; }

private:
    std::string _source, _first_what;
    size_t _dropped = 0, _lists = 0, _first_ceiling = 0;
    bool _refused = false;
};

// A file that holds more than its ceiling and is therefore not read: writes
// one WARN line and returns the reason for the reader's failure.
std::string refuse_over_ceiling(const std::string& file, size_t ceiling);

// Whether a user file's document holds at most `ceiling` entries (members of
// its top object, elements of its top array). One that holds more is taken
// as a file that does not read (with refuse_over_ceiling's line), and no save
// replaces it.
bool within_file_ceiling(const Json& doc, size_t ceiling, const QString& file);

}  // namespace pelamir
