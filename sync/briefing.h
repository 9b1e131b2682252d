// The daily briefing without any widget: the briefing status document with
// its defaults, the badge's time stamp script, this month's figures from the
// data server's pick records, and the slide deck with its generated page.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/http.h"
#include "app/json.h"

namespace pelamir {

// The briefing document is small (a day's stocks and a few texts); a longer
// body fails the read.
constexpr qint64 kBriefingDocMaxBody = qint64(4) << 20;

// The document of a reply: a success status, strict UTF-8 and a JSON object
// at the top; nothing otherwise. Each of its lists keeps its first
// kMaxZoneStocks entries (one WARN line).
std::optional<Json> read_briefing_document(const HttpResult& reply);

// ---- the badge ----------------------------------------------------------------

// The briefing's time stamp: `updated_at` when present and not empty, else
// `created_at` when present and not empty, else nothing. Kept in the type the
// document gives it; only ever compared for equality.
std::optional<Json> briefing_timestamp(const Json& doc);

// The page script that hands the time stamp over (every non-ASCII character
// escaped). At start-up it counts the briefing as seen; later it lets the
// page light the badge when the briefing is another one.
QString briefing_ua_script(const Json& ua, bool init);

// The script for a fetched document, or nothing (no document, no stamp).
std::optional<QString> briefing_ua_script_for(const HttpResult& reply, bool init);

// ---- the briefing's data --------------------------------------------------------

// What the dialog shows of the document. A member of another type than
// expected reads as its default: `major`/`trade` not a list give the empty
// list, `stats`/`msgs` not an object give their defaults.

// {"major_rate": 0, "trade_rate": 0, "d1_rate": 0}: what the worker starts from.
Json briefing_stats_default();
// All four figures 0 (the rate as the integer 0).
Json monthly_default();

struct BriefingStatus {
    Json major = Json::array();
    Json trade = Json::array();
    Json stats = briefing_stats_default();  // BriefingStats
    Json msgs = Json::object();             // BriefingMsgs
};
BriefingStatus briefing_status_from(const Json& doc);

// This month's decided picks of a "/data" reply: those whose 저장일 starts
// with `month` ("YYYY-MM") and whose 최종승패 is "승" or "패". The rate is
// win / total x 100 rounded half-even to one decimal, the integer 0 when
// nothing was decided. Nothing when the reply cannot be counted (a record
// that is not an object, or a 저장일 that is not a text, or more than
// kMaxPickRows records).
std::optional<Json> monthly_result(const Json& reply, const QString& month);

// ---- the deck ---------------------------------------------------------------------

struct BriefingRow {
    QString name;
    Json rate;      // as the document gives it (a number, a text, anything)
    QString value;  // ready-made trading value text, may be empty
    bool major = false;
};

// One stock of `major` or `trade`: an object with its fallbacks (종목명,
// 등락률, 거래대금문자), or any other value as the name alone.
BriefingRow briefing_row(const Json& item, bool major);

// "+3.50%", "-1.25%"; "-" when the rate is no number.
QString briefing_rate_text(const Json& rate);

// A number as the document wrote it: an integer without a point, any other
// number in its shortest form with at least one decimal.
QString briefing_number_text(const Json& n);

// One win-rate gauge: the area's rate and total as numbers (0 when missing or
// not a number), wins and losses of the total, and the arc length.
struct BriefingArea {
    Json rate = 0;
    Json total = 0;
    Json wins = 0;
    Json losses = 0;
    int gauge = 0;
};
// `area` is "major", "trade", "d1" or "d2".
BriefingArea briefing_area(const Json& stats, const std::string& area);

// The slide keys in order: intro, all, major and trade when they have rows,
// the four gauges, month.
QStringList briefing_active_slides(bool any_major, bool any_trade);

struct BriefingDeck {
    std::vector<BriefingRow> major, trade;
    BriefingArea mwr, twr, d1, d2;
    Json monthly;
    std::map<std::string, QString> texts;  // slide key -> its briefing text
    QString date_text;                     // "YYYY . MM . DD"
    QStringList slides;
};

// Everything the dialog shows, from the five values the worker handed over
// (each read with its default when of the wrong type) and the day it opens.
BriefingDeck briefing_deck(const Json& major, const Json& trade, const Json& stats, const Json& monthly,
                           const Json& msgs, const QDate& today);

// The dialog's page: every text from the document escaped for HTML, the
// slide keys as a JSON array, the channel object "bc" closing it.
QString briefing_page_html(const BriefingDeck& deck);

// HTML text escape (&, <, >, " and ').
QString html_escape(const QString& text);

}  // namespace pelamir
