/*
 * Turns the briefing document into a slide deck and a finished HTML page, and its timestamp into a
 * script for a badge. read_briefing_document checks and parses the reply; briefing_ua_script_for
 * goes on from there to the badge, while briefing_status_from picks out the parts the deck needs.
 * monthly_result counts the wins of one month from the pick records. briefing_deck joins these
 * parts into plain rows, areas and texts, and briefing_page_html writes them out with the fixed
 * style and script. Missing or wrongly typed display members mostly fall back to 0 or a default
 * text, so a partial document still gives a page.
 */
#include "sync/briefing.h"

#include <cmath>

#include "app/ceilings.h"
#include "app/numtext.h"
#include "app/text.h"
#include "store/scoring.h"

namespace pelamir {

namespace {

bool is_number(const Json& v) { return v.is_number(); }  // booleans are not numbers here

// The type test comes first because reading a number from a JSON value of another type throws.
double as_double(const Json& v) { return v.is_number() ? v.get<double>() : 0.0; }

// A member of an object, or nothing (also when `obj` is no object).
const Json* member(const Json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// A number member, 0 when missing or of another type.
Json number_member(const Json& obj, const char* key) {
    const Json* v = member(obj, key);
    return v && is_number(*v) ? *v : Json(0);
}

// The text form of a value shown as a name or a value text; null shows
// nothing.
QString shown_text(const Json& v) {
    if (v.is_null()) return QString();
    return QString::fromStdString(json_text_form(v));
}

// The first of `key` (when truthy) and `fallback` (when present), else null.
Json with_fallback(const Json& obj, const char* key, const char* fallback, const Json& otherwise) {
    // The first key must be truthy, the second only present: a "name" of "" gives way to "종목명",
    // and a "rate" of 0 gives way to "등락률" when that exists. When neither serves, the caller's
    // `otherwise` is returned.
    const Json* a = member(obj, key);
    if (a && json_truthy(*a)) return *a;
    const Json* b = member(obj, fallback);
    return b ? *b : otherwise;
}

// Rounded half-even to an integer; 0 for what no integer can hold.
int64_t round_even(double x) {
    // nearbyint follows the current rounding mode, which is half-even by default: 2.5 gives 2 and
    // 3.5 gives 4. The bound of 9.0e15 lies below 2^53, so what passes converts to int64_t
    // exactly; NaN and infinity give 0.
    const double r = std::nearbyint(x);
    if (!std::isfinite(r) || std::fabs(r) > 9.0e15) return 0;
    return static_cast<int64_t>(r);
}

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

std::optional<Json> read_briefing_document(const HttpResult& reply) {
    if (!reply.ok()) return std::nullopt;
    // The encoding is tested on the raw bytes before parsing, so that the texts later handed to
    // QString::fromStdString are valid UTF-8.
    if (!is_valid_utf8(reply.body.constData(), static_cast<size_t>(reply.body.size()))) return std::nullopt;
    Json doc;
    // The zone lists are the longest of it.
    ListCuts cuts("briefing_status.json");
    // Besides text that cannot be parsed, a document whose top level is a list or a single value
    // is refused, because the readers below look up members by key.
    if (!json_parse_within(reply.body, kMaxZoneStocks, cuts, &doc) || !doc.is_object()) return std::nullopt;
    return doc;
}

// ---- the badge ------------------------------------------------------------------

std::optional<Json> briefing_timestamp(const Json& doc) {
    // "updated_at" wins; an empty text, null or 0 there counts as absent and lets "created_at"
    // serve. The value is returned in its own JSON type, so a number stays a number in the script.
    for (const char* key : {"updated_at", "created_at"}) {
        const Json* v = member(doc, key);
        if (v && json_truthy(*v)) return *v;
    }
    return std::nullopt;
}

// Both forms write the timestamp as a JavaScript literal made by json_dump. With `init` the same
// value becomes the latest and the last seen one, so the page starts with nothing new; without it
// only the latest is set and checkBriefingNew is called to compare.
QString briefing_ua_script(const Json& ua, bool init) {
    JsonWriteOptions o;
    o.ascii = true;
    o.script_safe = true;
    const QString j = QString::fromStdString(json_dump(ua, o));
    // The bare _briefingLastSeen is assigned as well as the window property, because in a page
    // that declares the name with let these are two separate variables.
    if (init)
        return QStringLiteral("window._briefingUpdatedAt=") + j + QStringLiteral(";window._briefingLastSeen=") + j +
               QStringLiteral(";_briefingLastSeen=") + j + QStringLiteral(";");
    return QStringLiteral("window._briefingUpdatedAt=") + j + QStringLiteral(";checkBriefingNew(") + j +
           QStringLiteral(");");
}

// There is no script in two cases: the reply holds no usable document, or the document has no
// truthy timestamp.
std::optional<QString> briefing_ua_script_for(const HttpResult& reply, bool init) {
    std::optional<Json> doc = read_briefing_document(reply);
    if (!doc) return std::nullopt;
    std::optional<Json> ua = briefing_timestamp(*doc);
    if (!ua) return std::nullopt;
    return briefing_ua_script(*ua, init);
}

// ---- the briefing's data ----------------------------------------------------------

Json briefing_stats_default() {
    // The d2 rate and the totals are left out here; briefing_area reads a missing member as 0.
    Json s = Json::object();
    s["major_rate"] = 0;
    s["trade_rate"] = 0;
    s["d1_rate"] = 0;
    return s;
}

// Has the same four keys as the result of monthly_result, so that either can be passed to
// briefing_deck.
Json monthly_default() {
    Json m = Json::object();
    m["total"] = 0;
    m["win"] = 0;
    m["loss"] = 0;
    m["rate"] = 0;
    return m;
}

BriefingStatus briefing_status_from(const Json& doc) {
    BriefingStatus b;
    // Each part is taken on its own: a member that is missing or of the wrong type leaves the
    // initial value of that field and does not spoil the others.
    if (const Json* v = member(doc, "major"); v && v->is_array()) b.major = *v;
    if (const Json* v = member(doc, "trade"); v && v->is_array()) b.trade = *v;
    if (const Json* v = member(doc, "stats"); v && v->is_object()) b.stats = *v;
    if (const Json* v = member(doc, "msgs"); v && v->is_object()) b.msgs = *v;
    return b;
}

// Counts the decided picks whose save day begins with `month`, a text such as "2024-05". Missing
// or null records give a result of zeros, whereas records of an unexpected shape give no result,
// so the caller can tell an empty month from an unusable reply.
std::optional<Json> monthly_result(const Json& reply, const QString& month) {
    const Json* records = member(reply, "records");
    int64_t total = 0, win = 0;
    const std::string prefix = month.toStdString();
    // A list over the limit is refused as a whole. Counting only its first part would give totals
    // and a rate that look right but are not.
    if (records && records->is_array() && records->size() > kMaxPickRows) {
        ListCuts cuts("/data");
        cuts.dropped(records->size() - kMaxPickRows, kMaxPickRows, "records");
        cuts.refuse();
        return std::nullopt;
    }
    if (records && records->is_array()) {
        for (const Json& r : *records) {
            // One entry that is no object, or a save day that is no text, voids the whole count,
            // while an entry without a save day is only skipped below.
            if (!r.is_object()) return std::nullopt;
            const Json* day = member(r, "저장일");
            if (day && !day->is_string()) return std::nullopt;
            // rfind with start position 0 matches only at the beginning, so this is a starts-with
            // test. The null test must stand first, since `day` is dereferenced after it.
            if (!day || day->get_ref<const std::string&>().rfind(prefix, 0) != 0) continue;
            const Json* fin = member(r, "최종승패");
            if (!fin || !fin->is_string()) continue;
            const std::string& mark = fin->get_ref<const std::string&>();
            // Undecided picks, whose mark is empty, stay out of the total as well, so the rate is
            // wins among decided picks and the losses are simply the rest.
            if (mark != MARK_WIN && mark != MARK_LOSS) continue;
            ++total;
            if (mark == MARK_WIN) ++win;
        }
    } else if (records && !records->is_null()) {
        return std::nullopt;
    }
    Json m = Json::object();
    m["total"] = total;
    m["win"] = win;
    m["loss"] = total - win;
    // Two wins of three give 66.666..., rounded to 66.7. The test for a positive total keeps the
    // division from running with zero.
    if (total > 0) m["rate"] = round_to(static_cast<double>(win) / static_cast<double>(total) * 100.0, 1);
    else m["rate"] = 0;
    return m;
}

// ---- the deck -------------------------------------------------------------------------

BriefingRow briefing_row(const Json& item, bool major) {
    BriefingRow row;
    row.major = major;
    // An entry that is a bare value, such as a plain text, still becomes a row: its text form is
    // the name, the rate is 0 and the value text stays empty.
    if (!item.is_object()) {
        row.name = shown_text(item);
        row.rate = 0;
        return row;
    }
    row.name = shown_text(with_fallback(item, "name", "종목명", Json("")));
    // The rate stays a JSON value here, since it may be a number or a text; briefing_rate_text
    // tells them apart when the row is written.
    row.rate = with_fallback(item, "rate", "등락률", Json(0));
    // An empty value text makes major_row and trade_row leave out the value chip.
    row.value = shown_text(with_fallback(item, "value_str", "거래대금문자", Json("")));
    return row;
}

// Accepts a number or a number text and gives a signed text with two decimals: 3.5 and "3.5" both
// become "+3.50%". Other types and texts that are no number show "-".
QString briefing_rate_text(const Json& rate) {
    std::optional<double> v;
    if (rate.is_number()) {
        v = rate.get<double>();
    } else if (rate.is_string()) {
        const std::string t = trim(rate.get<std::string>());
        // A decimal number alone: a per-cent sign makes it no number.
        if (t.find('%') == std::string::npos) v = parse_rate(t);
    }
    // The finite test is needed for texts too, because parse_rate accepts "inf" and "nan" as
    // numbers.
    if (!v || !std::isfinite(*v)) return QStringLiteral("-");
    const double x = *v + 0.0;  // no "-0.00" for a negative zero
    return QString::fromStdString((x >= 0 ? "+" : "") + fixed_text(x, 2) + "%");
}

QString briefing_number_text(const Json& n) { return QString::fromStdString(json_text_form(n)); }

// Reads the "_rate" and "_total" members of one area and derives the rest. With total 40 and rate
// 62.5 the wins are 25, the losses 15, and the gauge is 62.5 * 3.45 = 215.625, rounded to 216.
BriefingArea briefing_area(const Json& stats, const std::string& area) {
    BriefingArea a;
    a.rate = number_member(stats, (area + "_rate").c_str());
    a.total = number_member(stats, (area + "_total").c_str());
    const double total = as_double(a.total), rate = as_double(a.rate);
    // The wins are worked back from the rate, so rounding has to absorb the rate's own rounding: 3
    // picks at 66.7 % give 2.001 and thus 2 wins.
    const int64_t wins = total != 0.0 ? round_even(total * rate / 100.0) : 0;
    a.wins = wins;
    // The losses keep the total's kind: an integer total gives an integer.
    if (a.total.is_number_float()) a.losses = total - static_cast<double>(wins);
    else a.losses = a.total.get<int64_t>() - wins;
    // Nothing below an empty arc; above 100 % the arc closes the circle.
    const int64_t len = round_even(rate * 3.45);
    // A rate of 100 gives 345, just under the 345.6 or so around a circle of radius 55, the one
    // gauge_slide draws. The clamp to 0..1000 is done in int64_t, before the value is narrowed to
    // int.
    a.gauge = static_cast<int>(len < 0 ? 0 : len > 1000 ? 1000 : len);
    return a;
}

// The order here is the order of paging. Each name must equal the data-k attribute of a slide in
// the page, because the page script finds the slide to show by that text. The two list slides drop
// out when they have no rows; the others are present whatever the data.
QStringList briefing_active_slides(bool any_major, bool any_trade) {
    QStringList s{QStringLiteral("intro"), QStringLiteral("all")};
    if (any_major) s << QStringLiteral("major");
    if (any_trade) s << QStringLiteral("trade");
    s << QStringLiteral("mwr") << QStringLiteral("twr") << QStringLiteral("d1") << QStringLiteral("d2")
      << QStringLiteral("month");
    return s;
}

// Brings the loosely typed JSON into a form the page writer can use without further checks. A list
// that is no array gives no rows, and an area whose figures are missing shows zeros.
BriefingDeck briefing_deck(const Json& major, const Json& trade, const Json& stats, const Json& monthly,
                           const Json& msgs, const QDate& today) {
    BriefingDeck d;
    if (major.is_array())
        for (const Json& item : major) d.major.push_back(briefing_row(item, true));
    if (trade.is_array())
        for (const Json& item : trade) d.trade.push_back(briefing_row(item, false));
    d.mwr = briefing_area(stats, "major");
    d.twr = briefing_area(stats, "trade");
    d.d1 = briefing_area(stats, "d1");
    d.d2 = briefing_area(stats, "d2");
    d.monthly = Json::object();
    // Copies just these four members, each forced to a number, so a null or a text in `monthly`
    // shows as 0.
    for (const char* k : {"total", "win", "loss", "rate"}) d.monthly[k] = number_member(monthly, k);

    const QString count = QString::number(d.major.size() + d.trade.size());
    // The keys serve twice: with "_msg" added they name the member looked up in `msgs`, and as
    // they stand they are what briefing_page_html asks for. The texts are built after the areas
    // because four of them quote a rate. The month slide has no text and so no entry.
    const std::map<std::string, QString> defaults = {
        {"intro", S("Z뉴스 데일리 리포트")},
        {"all", S("오늘 총 ") + count + S("종목이 포착됐어요.")},
        {"major", S("주력 영역 종목입니다.")},
        {"trade", S("매매 영역 종목입니다.")},
        {"mwr", S("주력 영역 승률 ") + briefing_number_text(d.mwr.rate) + S("%입니다.")},
        {"twr", S("매매 영역 승률 ") + briefing_number_text(d.twr.rate) + S("%입니다.")},
        {"d1", S("1일차 승률 ") + briefing_number_text(d.d1.rate) + S("%입니다.")},
        {"d2", S("2일차 승률 ") + briefing_number_text(d.d2.rate) + S("%입니다.")},
    };
    for (const auto& [key, text] : defaults) {
        const Json* m = member(msgs, (key + "_msg").c_str());
        // Present as a text (even an empty one): it replaces the default.
        d.texts[key] = m && m->is_string() ? QString::fromStdString(m->get<std::string>()) : text;
    }
    d.date_text = today.toString(QStringLiteral("yyyy . MM . dd"));
    // Must follow the filling of both row lists, since their being empty decides which slides take
    // part.
    d.slides = briefing_active_slides(!d.major.empty(), !d.trade.empty());
    return d;
}

// Works in one pass over the characters, so the "&" of an inserted "&lt;" is not escaped again, as
// it could be with successive replacements. Both kinds of quotes are covered, which makes the
// result fit for attribute values as well as for element text.
QString html_escape(const QString& text) {
    QString out;
    // Leaves an eighth of spare room, so a text with few special characters grows without a new
    // allocation.
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
            case '&': out += QLatin1String("&amp;"); break;
            case '<': out += QLatin1String("&lt;"); break;
            case '>': out += QLatin1String("&gt;"); break;
            case '"': out += QLatin1String("&quot;"); break;
            case '\'': out += QLatin1String("&#x27;"); break;
            default: out += c;
        }
    }
    return out;
}

// ---- the page ------------------------------------------------------------------------------

namespace {

// The slides lie on top of one another and are told apart by opacity alone; pointer-events is off
// for those not active, so a hidden slide on top takes no clicks. The class and id names are
// shared with the markup functions and PAGE_SCRIPT and must be changed in all of them together.
const char* const PAGE_STYLE = R"CSS(
*{box-sizing:border-box;}
html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:transparent;}
body{font-family:'맑은 고딕','Malgun Gothic',-apple-system,sans-serif;color:#e2e8f0;}
.outer{height:100%;display:flex;flex-direction:column;background:#07080e;border:1px solid rgba(255,255,255,0.08);border-radius:16px;overflow:hidden;}
#tb{display:flex;align-items:center;justify-content:space-between;flex-shrink:0;padding:10px 16px;background:#0a0c18;border-bottom:1px solid rgba(255,255,255,0.06);}
.brand{font-size:12px;font-weight:800;color:#a78bfa;letter-spacing:3px;}
.tb-r{display:flex;align-items:center;gap:14px;}
#ctr{color:#94a3b8;font-size:11px;font-weight:600;}
#cb{color:#64748b;font-size:14px;cursor:pointer;line-height:1;}
#cb:hover{color:#e2e8f0;}
.body{flex:1;position:relative;background:#000;overflow:hidden;}
.nav{position:absolute;top:50%;margin-top:-15px;width:30px;height:30px;padding:0;border:none;border-radius:50%;background:transparent;cursor:pointer;z-index:3;display:flex;align-items:center;justify-content:center;outline:none;}
#pv{left:14px;}
#nx{right:14px;}
.nav svg{width:20px;height:20px;fill:none;stroke:#cbd5e1;stroke-width:2;stroke-linecap:round;stroke-linejoin:round;}
.nav:hover{background:rgba(124,58,237,0.4);}
.nav:hover svg{stroke:#fff;}
.nav:disabled{opacity:0.3;cursor:not-allowed;}
.slide{position:absolute;left:0;top:0;right:0;bottom:0;opacity:0;pointer-events:none;transition:opacity 0.4s ease;overflow:hidden;background-color:#000;}
.slide.active{opacity:1;pointer-events:auto;}
#dotsWrap{position:absolute;left:0;right:0;bottom:14px;display:flex;justify-content:center;z-index:3;}
.dot{width:6px;height:6px;margin:0 3px;border-radius:3px;background:rgba(255,255,255,0.2);cursor:pointer;transition:all 0.3s;}
.dot:hover{background:rgba(255,255,255,0.4);}
.dot.active{width:18px;background:#a78bfa;}
.intro{display:flex;flex-direction:column;align-items:center;justify-content:center;text-align:center;}
.i-date{font-size:11px;color:#cbd5e1;letter-spacing:3px;font-weight:700;}
.i-title{margin-top:18px;font-size:48px;font-weight:800;letter-spacing:-2px;line-height:1.15;background:linear-gradient(135deg,#fff,#a78bfa);-webkit-background-clip:text;background-clip:text;-webkit-text-fill-color:transparent;color:transparent;}
.i-line{margin-top:14px;width:80px;height:2px;background:linear-gradient(90deg,transparent,#a78bfa,transparent);}
.i-text{margin-top:18px;font-size:15px;color:#e2e8f0;font-weight:500;letter-spacing:0.5px;}
.std{display:flex;flex-direction:column;padding:24px 60px;}
.inner{margin:auto 0;}
.hdr{display:flex;align-items:center;gap:12px;margin-bottom:18px;}
.tag{flex-shrink:0;font-size:10px;font-weight:700;padding:3px 10px;border-radius:4px;letter-spacing:1px;}
.hl{flex:1;height:1px;}
.cnt{flex-shrink:0;color:#cbd5e1;font-size:11px;}
.bbox{margin-top:14px;padding:9px 14px;background:rgba(255,255,255,0.025);border-radius:6px;border-left:2px solid rgba(168,85,247,0.5);}
.blbl{color:#cbd5e1;font-size:9px;letter-spacing:1px;font-weight:700;}
.btxt{margin-top:3px;color:#e2e8f0;font-size:12px;line-height:1.5;}
.grid2{display:grid;grid-template-columns:1fr 1fr;gap:8px;}
.ra{display:flex;align-items:center;justify-content:space-between;padding:9px 14px;border-radius:5px;min-width:0;}
.ra-l{display:flex;align-items:center;min-width:0;}
.ra.mj{background:rgba(248,113,113,0.07);border-left:2px solid #f87171;}
.ra.tr{background:rgba(129,140,248,0.07);border-left:2px solid #818cf8;}
.chip{flex-shrink:0;font-size:8px;font-weight:700;padding:2px 6px;border-radius:3px;margin-right:10px;}
.ra.mj .chip{background:rgba(248,113,113,0.3);color:#fecaca;}
.ra.tr .chip{background:rgba(129,140,248,0.3);color:#e0e7ff;}
.ra .nm{font-size:12px;font-weight:600;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;}
.ra.mj .nm{color:#fecaca;}
.ra.tr .nm{color:#e0e7ff;}
.rt{flex-shrink:0;color:#f87171;white-space:nowrap;}
.ra .rt{font-size:12px;font-weight:600;margin-left:14px;}
.mlist{display:flex;flex-direction:column;gap:6px;}
.rm{display:flex;align-items:center;padding:12px 16px;background:rgba(248,113,113,0.08);border-left:3px solid #f87171;border-radius:6px;margin-bottom:8px;}
.rm .nm{flex:1;min-width:0;font-size:18px;font-weight:700;color:#fecaca;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;}
.vchip{flex-shrink:0;white-space:nowrap;background:rgba(251,191,36,0.18);color:#fde68a;font-weight:700;border:1px solid rgba(251,191,36,0.3);}
.rm .vchip{font-size:11px;padding:3px 10px;border-radius:5px;letter-spacing:0.3px;margin:0 14px 0 10px;}
.rm .rt{font-size:17px;font-weight:700;}
.rtr{display:flex;align-items:center;padding:9px 13px;background:rgba(129,140,248,0.08);border-left:2px solid #818cf8;border-radius:5px;min-width:0;}
.rtr .nm{flex:1;min-width:0;margin-right:10px;color:#e0e7ff;font-size:13px;font-weight:600;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;}
.rtr .vchip{font-size:10px;padding:3px 8px;border-radius:4px;margin-right:10px;}
.rtr .rt{font-size:12px;font-weight:600;}
.gwrap{display:flex;align-items:center;justify-content:center;gap:30px;margin-bottom:20px;}
.gauge{position:relative;width:130px;height:130px;flex-shrink:0;}
.gauge svg{position:absolute;left:0;top:0;transform:rotate(-90deg);}
.gc{position:absolute;left:0;top:0;right:0;bottom:0;display:flex;flex-direction:column;align-items:center;justify-content:center;}
.gpct{font-size:32px;font-weight:700;letter-spacing:-1.5px;line-height:1.1;}
.glbl{font-size:10px;color:#cbd5e1;}
.gside{display:flex;flex-direction:column;gap:8px;min-width:130px;}
.gr{display:flex;align-items:center;justify-content:space-between;gap:24px;padding:10px 14px;border-radius:6px;}
.gr .l{color:#cbd5e1;font-size:12px;}
.gr .v{font-size:14px;font-weight:700;}
.month .inner{text-align:center;}
.mcards{display:grid;grid-template-columns:repeat(4,1fr);gap:14px;margin-bottom:16px;}
.mc{text-align:center;padding:14px 10px;border-radius:8px;border:0.5px solid transparent;}
.mc .l{font-size:10px;}
.mc .v{margin-top:4px;font-size:22px;font-weight:700;}
.mc .u{font-size:11px;font-weight:400;margin-left:1px;}
.grad{background:linear-gradient(90deg,#6366f1,#a78bfa);-webkit-background-clip:text;background-clip:text;-webkit-text-fill-color:transparent;color:transparent;}
)CSS";

// Runs as soon as it is read and expects ACTIVE_SLIDES to be defined before it and the page
// elements to exist. `cur` is an index into ACTIVE_SLIDES, not into the slides of the document,
// which may be more; those not listed are hidden at the end. Each dot's handler gets its own copy
// of the index, since `var i` is shared by the whole loop. Gauge texts can be measured while their
// slide is not active, because opacity 0 keeps the layout. The close button works only where the
// web channel offers an object named bc.
const char* const PAGE_SCRIPT = R"JS(
var cur = 0;
var total = ACTIVE_SLIDES.length;
function buildDots() {
  var wrap = document.getElementById('dotsWrap');
  while (wrap.firstChild) wrap.removeChild(wrap.firstChild);
  for (var i = 0; i < total; i++) {
    var d = document.createElement('span');
    d.className = i === 0 ? 'dot active' : 'dot';
    d.onclick = (function (k) { return function () { goTo(k); }; })(i);
    wrap.appendChild(d);
  }
}
function update() {
  var slides = document.querySelectorAll('.slide');
  for (var i = 0; i < slides.length; i++)
    slides[i].classList.toggle('active', slides[i].getAttribute('data-k') === ACTIVE_SLIDES[cur]);
  var dots = document.getElementById('dotsWrap').children;
  for (var j = 0; j < dots.length; j++) dots[j].classList.toggle('active', j === cur);
  document.getElementById('ctr').textContent = (cur + 1) + ' / ' + total;
  document.getElementById('pv').disabled = cur === 0;
  document.getElementById('nx').disabled = cur === total - 1;
}
function goPrev() { if (cur > 0) cur--; update(); }
function goNext() { if (cur < total - 1) cur++; update(); }
function goTo(i) { cur = i; update(); }
document.getElementById('pv').onclick = goPrev;
document.getElementById('nx').onclick = goNext;
buildDots();
update();
// A rate's text takes its full size where it fits inside its gauge's ring
// (radius 55, stroke 10: an opening of radius 50, 2 px kept clear) and is
// made smaller until it does.
function fitGaugeTexts() {
  var gauges = document.querySelectorAll('.gauge');
  for (var i = 0; i < gauges.length; i++) {
    var t = gauges[i].querySelector('.gpct');
    if (!t) continue;
    var g = gauges[i].getBoundingClientRect(), cx = g.left + g.width / 2, cy = g.top + g.height / 2;
    var size = parseFloat(getComputedStyle(t).fontSize);
    for (;;) {
      var r = t.getBoundingClientRect();
      var dx = Math.max(Math.abs(r.left - cx), Math.abs(r.right - cx));
      var dy = Math.max(Math.abs(r.top - cy), Math.abs(r.bottom - cy));
      if (dx * dx + dy * dy <= 48 * 48 || size <= 10) break;
      size -= 1;
      t.style.fontSize = size + 'px';
    }
  }
}
fitGaugeTexts();
(function () {
  var slides = document.querySelectorAll('.slide');
  for (var i = 0; i < slides.length; i++)
    if (ACTIVE_SLIDES.indexOf(slides[i].getAttribute('data-k')) < 0) slides[i].style.display = 'none';
})();
if (typeof QWebChannel !== 'undefined' && typeof qt !== 'undefined' && qt.webChannelTransport) {
  new QWebChannel(qt.webChannelTransport, function (ch) {
    var bc = ch.objects.bc;
    document.getElementById('cb').onclick = function () { bc.close(); };
  });
}
)JS";

// The look of one slide that has the common header. The key also becomes the slide's data-k and,
// on gauge slides, part of the gradient's id.
struct SlideLook {
    const char* key;
    const char* glow_at;  // CSS position of the glow
    const char* glow;     // its colour
    const char* tag;      // tag text
    const char* tag_rgb;  // "r,g,b" of the tag's background
    const char* tag_fg;   // tag text colour
};

// briefing_page_html picks entries by position, from 0 for "all" to 7 for "month", so a new or
// moved entry means changing the indexes there. The intro slide writes its own markup and has no
// entry.
const SlideLook LOOKS[] = {
    {"all", "top", "rgba(168,85,247,0.15)", "오늘의 포착", "168,85,247", "#d8b4fe"},
    {"major", "top right", "rgba(248,113,113,0.18)", "주력 영역", "248,113,113", "#fecaca"},
    {"trade", "top left", "rgba(129,140,248,0.18)", "매매 영역", "129,140,248", "#e0e7ff"},
    {"mwr", "center", "rgba(248,113,113,0.18)", "주력 영역 승률", "248,113,113", "#fecaca"},
    {"twr", "center", "rgba(129,140,248,0.18)", "매매 영역 승률", "129,140,248", "#e0e7ff"},
    {"d1", "center", "rgba(52,211,153,0.18)", "1일차 승률", "52,211,153", "#86efac"},
    {"d2", "center", "rgba(99,102,241,0.18)", "2일차 승률", "99,102,241", "#c7d2fe"},
    {"month", "bottom right", "rgba(168,85,247,0.15)", "이번달 성과", "168,85,247", "#d8b4fe"},
};

// The colours of one gauge slide: the arc, the rate in its middle, and the two rows beside it.
struct GaugeLook {
    // The arc is drawn with a gradient running from this colour to the next.
    const char* from;
    const char* to;
    // Colour of the rate text inside the ring.
    const char* pct;
    // Background and value colour of the win row; the two fields after them do the same for the
    // loss row.
    const char* win_bg;
    const char* win_fg;
    const char* loss_bg;
    const char* loss_fg;
};

// Here the wins are red, so the loss row is grey; the day gauges further down use red for the
// losses instead.
const GaugeLook GAUGE_MWR = {"#f87171", "#fca5a5", "#f87171", "rgba(248,113,113,0.06)", "#f87171",
                             "rgba(100,116,139,0.08)", "#94a3b8"};
const GaugeLook GAUGE_TWR = {"#818cf8", "#a5b4fc", "#818cf8", "rgba(129,140,248,0.06)", "#a5b4fc",
                             "rgba(100,116,139,0.08)", "#94a3b8"};
const GaugeLook GAUGE_D1 = {"#34d399", "#6ee7b7", "#34d399", "rgba(52,211,153,0.06)", "#34d399",
                            "rgba(248,113,113,0.06)", "#f87171"};
const GaugeLook GAUGE_D2 = {"#6366f1", "#a5b4fc", "#a5b4fc", "rgba(99,102,241,0.06)", "#a5b4fc",
                            "rgba(248,113,113,0.06)", "#f87171"};

QString E(const QString& s) { return html_escape(s); }

// The two-argument form of arg fills both markers in one pass. The "60%" needs no escaping,
// because a percent sign not followed by a digit is no marker.
QString glow_style(const SlideLook& l) {
    return QStringLiteral("background-image:radial-gradient(ellipse at %1,%2,transparent 60%);")
        .arg(QLatin1String(l.glow_at), QLatin1String(l.glow));
}

// Opening of a slide of the common form with its header row.
QString open_slide(const SlideLook& l, const QString& count, const QString& extra_class = QString()) {
    // Leaves two elements open, the slide and its inner box, so that the caller can add content;
    // CLOSE_SLIDE has to end each slide begun here. The glow is passed in the same arg call as the
    // other texts, so its own percent sign is not scanned again.
    QString h = QStringLiteral("<div class=\"slide std %1\" data-k=\"%2\" style=\"%3\"><div class=\"inner\">")
                    .arg(extra_class, QLatin1String(l.key), glow_style(l));
    h += QStringLiteral("<div class=\"hdr\"><span class=\"tag\" style=\"background:rgba(%1,0.25);color:%2\">%3</span>")
             .arg(QLatin1String(l.tag_rgb), QLatin1String(l.tag_fg), S(l.tag));
    h += QStringLiteral("<span class=\"hl\" style=\"background:linear-gradient(90deg,rgba(%1,0.3),transparent)\"></span>")
             .arg(QLatin1String(l.tag_rgb));
    // A null count leaves the element out, which is different from an empty one: the month slide
    // passes QString() to have no count at all.
    if (!count.isNull()) h += QStringLiteral("<span class=\"cnt\">") + E(count) + QStringLiteral("</span>");
    return h + QStringLiteral("</div>");
}

// The text may come from the document's msgs, so it is escaped and any markup in it is shown as
// written.
QString briefing_box(const QString& text) {
    return QStringLiteral("<div class=\"bbox\"><div class=\"blbl\">💬 BRIEFING</div><div class=\"btxt\">") + E(text) +
           QStringLiteral("</div></div>");
}

// Ends the inner box and the slide, the two elements open_slide leaves open.
const QString CLOSE_SLIDE = QStringLiteral("</div></div>");

// arg is applied to the fixed part alone and the name is joined on afterwards, so a name that
// contains "%1" is kept as it is. The class "mj" or "tr" selects the colours in PAGE_STYLE.
QString all_row(const BriefingRow& r) {
    return QStringLiteral("<div class=\"ra %1\"><div class=\"ra-l\"><span class=\"chip\">%2</span><span class=\"nm\">")
               .arg(r.major ? QStringLiteral("mj") : QStringLiteral("tr"), r.major ? S("주력") : S("매매")) +
           E(r.name) + QStringLiteral("</span></div><span class=\"rt\">") + E(briefing_rate_text(r.rate)) +
           QStringLiteral("</span></div>");
}

QString major_row(const BriefingRow& r) {
    QString h = QStringLiteral("<div class=\"rm\"><span class=\"nm\">") + E(r.name) + QStringLiteral("</span>");
    // Without a value text the chip is left out altogether, as an empty one would still show its
    // border and padding.
    if (!r.value.isEmpty()) h += QStringLiteral("<span class=\"vchip\">") + E(S("💰 ") + r.value) + QStringLiteral("</span>");
    return h + QStringLiteral("<span class=\"rt\">") + E(briefing_rate_text(r.rate)) + QStringLiteral("</span></div>");
}

// Differs from major_row in its class, which gives the narrower form used in the two-column grid,
// and in showing the value without a symbol.
QString trade_row(const BriefingRow& r) {
    QString h = QStringLiteral("<div class=\"rtr\"><span class=\"nm\">") + E(r.name) + QStringLiteral("</span>");
    if (!r.value.isEmpty()) h += QStringLiteral("<span class=\"vchip\">") + E(r.value) + QStringLiteral("</span>");
    return h + QStringLiteral("<span class=\"rt\">") + E(briefing_rate_text(r.rate)) + QStringLiteral("</span></div>");
}

// Writes a complete slide: header with the total, ring with the rate, win and loss rows, and the
// message box. The area's figures come ready from briefing_area; only their text form is made
// here.
QString gauge_slide(const SlideLook& l, const GaugeLook& g, const BriefingArea& a, const QString& text) {
    QString h = open_slide(l, briefing_number_text(a.total) + S("건 기준"));
    // Ids must be unique in the page and the gauge slides are all in it together, so the gradient
    // is named after the slide, for example "g_mwr".
    const QString id = QStringLiteral("g_") + QLatin1String(l.key);
    h += QStringLiteral("<div class=\"gwrap\"><div class=\"gauge\">");
    // The second circle is a single dash of a.gauge units followed by a gap of 1000, longer than
    // the ring, so the dash is not repeated. PAGE_STYLE turns the drawing by -90 degrees, which
    // makes the arc begin at the top. The marker %1 occurs twice, and arg fills both places with
    // the same id.
    h += QStringLiteral(
             "<svg width=\"130\" height=\"130\" viewBox=\"0 0 130 130\"><defs><linearGradient id=\"%1\" x1=\"0\" y1=\"0\" "
             "x2=\"1\" y2=\"1\"><stop offset=\"0%\" stop-color=\"%2\"/><stop offset=\"100%\" stop-color=\"%3\"/>"
             "</linearGradient></defs>"
             "<circle cx=\"65\" cy=\"65\" r=\"55\" fill=\"none\" stroke=\"rgba(255,255,255,0.06)\" stroke-width=\"10\"/>"
             "<circle class=\"arc\" cx=\"65\" cy=\"65\" r=\"55\" fill=\"none\" stroke=\"url(#%1)\" stroke-width=\"10\" "
             "stroke-linecap=\"round\" stroke-dasharray=\"%4 1000\"/></svg>")
             .arg(id, QLatin1String(g.from), QLatin1String(g.to), QString::number(a.gauge));
    // The element class gpct is what fitGaugeTexts looks for when it shrinks a long rate, such as
    // one with several decimals, to fit the ring.
    h += QStringLiteral("<div class=\"gc\"><div class=\"gpct\" style=\"color:%1\">").arg(QLatin1String(g.pct)) +
         E(briefing_number_text(a.rate) + QStringLiteral("%")) +
         QStringLiteral("</div><div class=\"glbl\">승률</div></div></div>");
    h += QStringLiteral("<div class=\"gside\">");
    h += QStringLiteral("<div class=\"gr win\" style=\"background:%1\"><span class=\"l\">승</span><span class=\"v\" "
                        "style=\"color:%2\">")
             .arg(QLatin1String(g.win_bg), QLatin1String(g.win_fg)) +
         E(briefing_number_text(a.wins) + S("건")) + QStringLiteral("</span></div>");
    h += QStringLiteral("<div class=\"gr loss\" style=\"background:%1\"><span class=\"l\">패</span><span class=\"v\" "
                        "style=\"color:%2\">")
             .arg(QLatin1String(g.loss_bg), QLatin1String(g.loss_fg)) +
         E(briefing_number_text(a.losses) + S("건")) + QStringLiteral("</span></div>");
    h += QStringLiteral("</div></div>");
    return h + briefing_box(text) + CLOSE_SLIDE;
}

// `value_fg` may be null; the value then gets the gradient class instead of a plain colour. The
// other colours are passed on without a test and must be given.
QString month_card(const char* label, const QString& value, const char* unit, const char* bg, const char* border,
                   const char* label_fg, const char* value_fg, const char* unit_fg) {
    QString h = QStringLiteral("<div class=\"mc\" style=\"background:%1;border-color:%2\">")
                    .arg(QLatin1String(bg), QLatin1String(border));
    h += QStringLiteral("<div class=\"l\" style=\"color:%1\">%2</div>").arg(QLatin1String(label_fg), S(label));
    // Both branches leave the value's div open, so that the unit written below stands on the same
    // line; the closing tags after the unit end that div and the card.
    if (value_fg)
        h += QStringLiteral("<div class=\"v\" style=\"color:%1\">").arg(QLatin1String(value_fg)) + E(value);
    else
        h += QStringLiteral("<div class=\"v\"><span class=\"grad\">") + E(value) + QStringLiteral("</span>");
    h += QStringLiteral("<span class=\"u\" style=\"color:%1\">%2</span></div></div>")
             .arg(QLatin1String(unit_fg), S(unit));
    return h;
}

}  // namespace

// Writes the page in one string: style, title bar, all slides, then the script. The slides for
// major and trade are written even with no rows; the script hides them because d.slides does not
// name them. Texts from the deck pass through html_escape on the way in.
QString briefing_page_html(const BriefingDeck& d) {
    // Looks the key up with find because the deck is const and operator[] would insert. A key that
    // is absent gives an empty text, so a deck without texts still makes a page.
    auto text = [&](const char* key) {
        auto it = d.texts.find(key);
        return it == d.texts.end() ? QString() : it->second;
    };
    QString h;
    h.reserve(24000);
    // The web channel library is loaded in the head, ahead of the page script that tests for
    // QWebChannel. Under a name that cannot be loaded the page still pages through its slides, but
    // the close button does nothing.
    h += QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>") + S(PAGE_STYLE) +
         QStringLiteral("</style><script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script></head><body>");
    h += QStringLiteral("<div class=\"outer\"><div id=\"tb\"><span class=\"brand\">Z NEWS</span><div class=\"tb-r\">"
                        "<span id=\"ctr\"></span><span id=\"cb\">✕</span></div></div><div class=\"body\">");
    // A template used twice: arg returns a new string and leaves this one unchanged, so each
    // button fills in its own points.
    const QString chevron = QStringLiteral("<svg viewBox=\"0 0 20 20\"><polyline points=\"%1\"/></svg>");
    h += QStringLiteral("<button class=\"nav\" id=\"pv\">") + chevron.arg(QStringLiteral("12.5,4 6.5,10 12.5,16")) +
         QStringLiteral("</button>");
    h += QStringLiteral("<button class=\"nav\" id=\"nx\">") + chevron.arg(QStringLiteral("7.5,4 13.5,10 7.5,16")) +
         QStringLiteral("</button>");

    // intro
    h += QStringLiteral("<div class=\"slide intro\" data-k=\"intro\" style=\"background-image:radial-gradient(ellipse at "
                        "center,rgba(168,85,247,0.18),transparent 60%)\">");
    // The intro slide closes itself with the last line of its text, so CLOSE_SLIDE is not used for
    // it.
    h += QStringLiteral("<div class=\"i-date\">") + E(d.date_text) + QStringLiteral("</div>");
    h += QStringLiteral("<div class=\"i-title\">Z뉴스</div><div class=\"i-line\"></div>");
    h += QStringLiteral("<div class=\"i-text\">") + E(text("intro")) + QStringLiteral("</div></div>");

    // all
    const size_t count = d.major.size() + d.trade.size();
    h += open_slide(LOOKS[0], S("총 ") + QString::number(count) + S("종목"));
    h += QStringLiteral("<div class=\"grid2\">");
    // Major rows come first, then trade rows, each in the order of the document; the grid fills
    // line by line, two to a line.
    for (const BriefingRow& r : d.major) h += all_row(r);
    for (const BriefingRow& r : d.trade) h += all_row(r);
    h += QStringLiteral("</div>") + briefing_box(text("all")) + CLOSE_SLIDE;

    // major
    h += open_slide(LOOKS[1], QString::number(d.major.size()) + S("종목"));
    h += QStringLiteral("<div class=\"mlist\">");
    for (const BriefingRow& r : d.major) h += major_row(r);
    h += QStringLiteral("</div>") + briefing_box(text("major")) + CLOSE_SLIDE;

    // trade
    h += open_slide(LOOKS[2], QString::number(d.trade.size()) + S("종목"));
    h += QStringLiteral("<div class=\"grid2\">");
    for (const BriefingRow& r : d.trade) h += trade_row(r);
    h += QStringLiteral("</div>") + briefing_box(text("trade")) + CLOSE_SLIDE;

    // Look, colours, area and text are matched by hand in these four calls. The look's key must
    // agree with the name in briefing_active_slides, or the slide is never shown.
    h += gauge_slide(LOOKS[3], GAUGE_MWR, d.mwr, text("mwr"));
    h += gauge_slide(LOOKS[4], GAUGE_TWR, d.twr, text("twr"));
    h += gauge_slide(LOOKS[5], GAUGE_D1, d.d1, text("d1"));
    h += gauge_slide(LOOKS[6], GAUGE_D2, d.d2, text("d2"));

    // month
    const Json& m = d.monthly;
    // The extra class "month" centres the content through PAGE_STYLE, and the null count leaves
    // the right end of the header empty.
    h += open_slide(LOOKS[7], QString(), QStringLiteral("month"));
    h += QStringLiteral("<div class=\"mcards\">");
    // A key missing from the object reads as 0, though briefing_deck sets all four. value() needs
    // an object and throws on other types, so d.monthly must be one.
    h += month_card("포착", briefing_number_text(m.value("total", Json(0))), "개", "rgba(255,255,255,0.025)",
                    "rgba(255,255,255,0.08)", "#cbd5e1", "#fff", "#cbd5e1");
    h += month_card("승", briefing_number_text(m.value("win", Json(0))), "건", "rgba(52,211,153,0.06)",
                    "rgba(52,211,153,0.25)", "#86efac", "#34d399", "#86efac");
    h += month_card("패", briefing_number_text(m.value("loss", Json(0))), "건", "rgba(248,113,113,0.06)",
                    "rgba(248,113,113,0.25)", "#fca5a5", "#f87171", "#fca5a5");
    // The null argument is the value colour, which makes this the one card whose figure is drawn
    // with the gradient.
    h += month_card("승률", briefing_number_text(m.value("rate", Json(0))), "%",
                    "linear-gradient(135deg,rgba(99,102,241,0.15),rgba(168,85,247,0.1))", "rgba(99,102,241,0.4)",
                    "#c4b5fd", nullptr, "#c4b5fd");
    h += QStringLiteral("</div>") + CLOSE_SLIDE;

    // The dots' container is written empty and filled by buildDots, one dot for each active slide.
    // The two closing tags after it end the body area and the outer frame.
    h += QStringLiteral("<div id=\"dotsWrap\"></div></div></div>");
    JsonWriteOptions o;
    // The list is placed inside a script element, so it is written in the form meant for that
    // place.
    o.script_safe = true;
    Json keys = Json::array();
    for (const QString& k : d.slides) keys.push_back(k.toStdString());
    // The list is defined first because PAGE_SCRIPT reads its length at once. The script stands at
    // the end of the body, so the buttons, counter and slides it looks up already exist when it
    // runs.
    h += QStringLiteral("<script>var ACTIVE_SLIDES = ") + QString::fromStdString(json_dump(keys, o)) +
         QStringLiteral(";") + S(PAGE_SCRIPT) + QStringLiteral("</script></body></html>");
    return h;
}

}  // namespace pelamir
