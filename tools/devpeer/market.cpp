#include "tools/devpeer/market.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "app/numtext.h"
#include "feed/live/live_list.h"

namespace devpeer {

const std::vector<Listing>& listings() {
    static const std::vector<Listing> pool = {
        {"005930", "삼성전자", 71200, 4250000},   {"000660", "SK하이닉스", 178500, 1300000},
        {"373220", "LG에너지솔루션", 392000, 917000}, {"207940", "삼성바이오로직스", 812000, 578000},
        {"005380", "현대차", 248500, 520000},     {"035420", "NAVER", 189300, 300000},
        {"042700", "한미반도체", 132500, 128000}, {"086520", "에코프로", 98700, 131000},
        {"247540", "에코프로비엠", 245000, 239000}, {"028300", "HLB", 95600, 125000},
        {"196170", "알테오젠", 301500, 160000},   {"012450", "한화에어로스페이스", 352000, 178000},
        {"267260", "HD현대일렉트릭", 287000, 103000}, {"010140", "삼성중공업", 12850, 113000},
        {"034020", "두산에너빌리티", 21450, 137000}, {"000270", "기아", 98200, 390000},
        {"064350", "현대로템", 61300, 67000},     {"329180", "HD현대중공업", 212000, 188000},
        {"403870", "HPSP", 38750, 32000},         {"058470", "리노공업", 187600, 28600},
        {"039030", "이오테크닉스", 164300, 20100}, {"214150", "클래시스", 52300, 34200},
        {"277810", "레인보우로보틱스", 168900, 32700}, {"108490", "로보티즈", 61800, 8100},
        {"454910", "두산로보틱스", 72100, 46700}, {"000100", "유한양행", 118200, 94500},
        {"145020", "휴젤", 243000, 30600},        {"141080", "리가켐바이오", 96300, 35100},
        {"095340", "ISC", 71400, 15100},          {"240810", "원익IPS", 31650, 15500},
        {"036930", "주성엔지니어링", 33400, 16100}, {"222800", "심텍", 27850, 8900},
        {"090460", "비에이치", 18450, 6400},      {"272210", "한화시스템", 19870, 37500},
        {"079550", "LIG넥스원", 221500, 48700},   {"047810", "한국항공우주", 52300, 51000},
        {"011200", "HMM", 18230, 125000},         {"010950", "S-Oil", 62400, 70200},
        {"006400", "삼성SDI", 296500, 203000},    {"051910", "LG화학", 312000, 220000},
        {"069500", "KODEX 200", 35210, 68000},    {"229200", "KODEX 코스닥150", 12450, 21000},
        {"252670", "KODEX 200선물인버스2X", 2215, 19000}, {"122630", "KODEX 레버리지", 17830, 24000},
        {"091160", "KODEX 반도체", 38420, 9000},  {"305720", "KODEX 2차전지산업", 15630, 11000},
        {"550001", "신한 인버스 2X 천연가스 선물 ETN", 4350, 1200}, {"462330", "TIGER 미국나스닥100", 121000, 35000},
        {"035720", "카카오", 37850, 168000},      {"323410", "카카오뱅크", 21350, 101000},
        {"259960", "크래프톤", 312000, 150000},   {"293490", "카카오게임즈", 15970, 13200},
        {"041510", "에스엠", 78900, 18800},       {"352820", "하이브", 214000, 89000},
        {"018260", "삼성에스디에스", 146800, 113000}, {"066570", "LG전자", 92300, 151000},
    };
    return pool;
}

const std::vector<Listing>& market_pool() {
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

double noise(quint64 seed, quint64 salt) {
    quint64 x = seed * 0x9E3779B97F4A7C15ull ^ (salt + 0x632BE59BD9B4E019ull);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return static_cast<double>(x >> 11) / 9007199254740992.0;
}

static bool weekday(const QDate& d) { return d.dayOfWeek() <= 5; }

QDate next_business(QDate d, int n) {
    while (n > 0) {
        d = d.addDays(1);
        if (weekday(d)) --n;
    }
    return d;
}

// ---- the day-to-day level -------------------------------------------------------
//
// A stock's close of day d is its base price times exp(L(d)), with L(d) the
// sum of its moves M over the last kWindow days, weighted 1, 1 - 1/W, ... :
// the close-to-close change of a day is that day's move less the mean of the
// kWindow moves before it, so prices swing about their base rather than
// drift away. A move is drawn per stock and day; every day one or two stocks
// run to the daily limit (one of them a theme's), their move making up for
// that pull.

namespace {

constexpr int kWindow = 60;
constexpr double kLimitRun = 1.2985;  // a limit run's close against the day before's

quint64 day_seed(size_t i, qint64 jd) { return static_cast<quint64>(jd) * 131 + i; }

bool is_fund(size_t i) { return i >= kFirstFund && i < kEndFunds; }
bool can_be_picked(size_t i) { return !is_fund(i) && !pelamir::is_forbidden_name(market_pool()[i].name); }

// The stocks that run to the limit on day jd, companies under 10 trillion
// won: one of the themes' every day, on every other day one more (the first
// again when there is none).
std::pair<size_t, size_t> runners(qint64 jd) {
    static const std::pair<std::vector<size_t>, std::vector<size_t>> pools = [] {
        auto fits = [](size_t i) { return can_be_picked(i) && market_pool()[i].m_cap < 100000; };
        std::vector<size_t> themed, all;
        for (const Theme& t : themes())
            for (size_t i : t.members)
                if (fits(i) && std::find(themed.begin(), themed.end(), i) == themed.end()) themed.push_back(i);
        std::sort(themed.begin(), themed.end());
        for (size_t i = 0; i < market_pool().size(); ++i)
            if (fits(i)) all.push_back(i);
        return std::make_pair(themed, all);
    }();
    const quint64 s = static_cast<quint64>(jd) * 7 + 3;
    const size_t a = pools.first[static_cast<size_t>(noise(s, 1) * pools.first.size())];
    if (noise(s, 3) < 0.5) return {a, a};
    size_t b = pools.second[static_cast<size_t>(noise(s, 2) * pools.second.size())];
    if (b == a) b = pools.second[(static_cast<size_t>(noise(s, 2) * pools.second.size()) + 1) % pools.second.size()];
    return {a, b};
}
bool is_runner(size_t i, qint64 jd) {
    const auto r = runners(jd);
    return i == r.first || i == r.second;
}

// The place of company i in day jd's draw (remembered by the thread).
int day_rank(size_t i, qint64 jd) {
    thread_local std::unordered_map<qint64, std::vector<int>> known;
    auto hit = known.find(jd);
    if (hit == known.end()) {
        if (known.size() > 4000) known.clear();
        const quint64 day = static_cast<quint64>(jd) * 977 + 11;
        std::vector<int> ranks(market_pool().size(), 0);
        for (size_t a = 0; a < ranks.size(); ++a)
            for (size_t b = 0; b < ranks.size(); ++b) ranks[a] += !is_fund(b) && noise(day, b) < noise(day, a);
        hit = known.emplace(jd, std::move(ranks)).first;
    }
    return hit->second[i];
}

// The drawn move of a day, in percent. The companies are ranked afresh each
// day: the first few rise a lot, more of them some, about as many fall, so
// that every day has as many rises as the next. Funds move little.
double move_at_place(int rank, double x) {
    if (rank < 2) return 10 + 15 * x;
    if (rank < 8) return 5 + 3.5 * x;
    if (rank < 24) return 0.5 + 5 * x;
    if (rank < 43) return -0.3 - 4.7 * x;
    return -5 - 5 * x;
}
double drawn_move(size_t i, qint64 jd) {
    const quint64 s = day_seed(i, jd);
    if (is_fund(i)) return (noise(s, 10) - 0.5) * 6;
    return move_at_place(day_rank(i, jd), noise(s, 11));
}

// The move M of a day in log terms. A limit run's makes up for the pull of
// the moves before it, taken three runs deep (closer than a won).
double move(size_t i, qint64 jd, int depth = 3) {
    if (!is_runner(i, jd)) return std::log1p(drawn_move(i, jd) / 100);
    double pull = 0;
    for (int k = 1; depth > 0 && k <= kWindow; ++k) pull += move(i, jd - k, depth - 1);
    return std::log(kLimitRun) + pull / kWindow;
}

int tick_of(const Listing& l) { return l.base_price >= 100000 ? 100 : l.base_price >= 10000 ? 10 : 5; }
int on_tick(double price, int tick) { return static_cast<int>(std::llround(price / tick)) * tick; }

// What L comes to on average for stock i, so that its prices swing about its
// base price: the mean move, a limit run's included, times the weights' sum.
double usual_level(size_t i) {
    static const std::vector<double> levels = [] {
        // The mean drawn move of a company, over the draw's places and spans.
        int places = 0;
        for (size_t i = 0; i < market_pool().size(); ++i) places += !is_fund(i);
        double drawn = 0;
        const int steps = 100;
        for (int r = 0; r < places; ++r)
            for (int k = 0; k < steps; ++k) drawn += std::log1p(move_at_place(r, (k + 0.5) / steps) / 100) / places / steps;
        // How often each stock runs to the limit, over many days.
        std::vector<double> runs(market_pool().size(), 0);
        const int days = 4000;
        for (qint64 jd = 0; jd < days; ++jd) {
            const auto r = runners(2460000 + jd);
            runs[r.first] += 1.0 / days;
            if (r.second != r.first) runs[r.second] += 1.0 / days;
        }
        std::vector<double> out;
        for (size_t i = 0; i < runs.size(); ++i) {
            const double p = runs[i], mean = is_fund(i) ? 0 : (p * std::log(kLimitRun) + (1 - p) * drawn) / (1 - p);
            out.push_back(mean * (kWindow + 1) / 2);
        }
        return out;
    }();
    return levels[i];
}

// The closes of days jd - 1 and jd (remembered by the thread).
std::pair<int, int> closes(size_t i, qint64 jd) {
    thread_local std::unordered_map<quint64, std::pair<int, int>> known;
    const quint64 key = static_cast<quint64>(jd) * 1024 + i;
    const auto hit = known.find(key);
    if (hit != known.end()) return hit->second;
    if (known.size() > 100000) known.clear();
    double m[kWindow + 1];
    for (int k = 0; k <= kWindow; ++k) m[k] = move(i, jd - k);
    double now = 0, before = 0;
    for (int k = 0; k < kWindow; ++k) {
        now += (1 - static_cast<double>(k) / kWindow) * m[k];
        before += (1 - static_cast<double>(k) / kWindow) * m[k + 1];
    }
    const Listing& l = market_pool()[i];
    const double base = l.base_price * std::exp(-usual_level(i));
    const std::pair<int, int> c{on_tick(base * std::exp(before), tick_of(l)), on_tick(base * std::exp(now), tick_of(l))};
    known.emplace(key, c);
    return c;
}

// The share of a day's trading value done by `u` (0..1 of the session): brisk
// at the opening, steady through the day, busier again towards the closing.
double traded_share(double u) {
    u = std::clamp(u, 0.0, 1.0);
    return 0.35 * (1 - std::pow(1 - u, 4)) + 0.45 * u + 0.2 * std::pow(u, 4);
}

constexpr int kStep = 30;                                 // seconds between the path's points
constexpr int kPoints = (kCloseSec - kOpenSec) / kStep;  // the last point is the close

}  // namespace

StockDay::StockDay(size_t index, const QDate& day) : _l(&market_pool()[index]) {
    const qint64 jd = day.toJulianDay();
    _seed = day_seed(index, jd);
    _tick = tick_of(*_l);
    std::tie(_ref, _close) = closes(index, jd);
    _hi_limit = static_cast<int>(std::floor(_ref * 1.3 / _tick)) * _tick;
    _lo_limit = static_cast<int>(std::ceil(_ref * 0.7 / _tick)) * _tick;
    _close_rate = (static_cast<double>(_close) / _ref - 1) * 100;
    _runner = is_runner(index, jd);

    // The day's trading value: the stock's usual share of its market value
    // changing hands, many times that on a day of a big move, at most 1.5
    // times its market value and 2.5 to 5 trillion won.
    const bool large = _l->m_cap >= 100000;
    const double usual = noise(index * 977 + 5, 1), busy = 0.7 + 0.6 * noise(_seed, 20);
    const double turnover = is_fund(index) ? 0.04 + 0.08 * usual : large ? 0.002 + 0.006 * usual : 0.006 + 0.019 * usual;
    const double up = std::max(_close_rate, 0.0), down = std::max(-_close_rate, 0.0);
    const double heat = 1 + std::pow(up / 2, 2.2) + std::pow(down / 8, 1.5);
    const double most = std::min(1.5 * _l->m_cap, 25000 + 25000 * noise(_seed, 29));
    _value = _runner ? most * (0.5 + 0.4 * busy) : std::min(most, _l->m_cap * turnover * busy * heat);

    // The opening: part of the day's move, or a little either way.
    _open_rate = _close_rate * (_runner ? 0.1 + 0.4 * noise(_seed, 21) : 0.25 + 0.5 * noise(_seed, 21)) + (_runner ? 0 : (noise(_seed, 22) - 0.5) * 2);
    _open = std::clamp(on_tick(_ref * (1 + _open_rate / 100), _tick), _lo_limit, _hi_limit);
    // Up to the second business day after a strong close of a business day
    // the stock opens at that close or a little above it (past the daily
    // limit, should it have fallen that far).
    for (int k = 1; k <= 4; ++k) {
        const QDate d0 = day.addDays(-k);
        if (!weekday(d0) || day > next_business(d0, 2)) continue;
        const auto c = closes(index, jd - k);
        if (c.second >= c.first * 1.05)
            _open = std::max({_open, c.second, on_tick(c.second * (1 + 0.015 * noise(_seed, 30 + k)), _tick)});
    }
    _hi_limit = std::max(_hi_limit, _open);
    _open_rate = (static_cast<double>(_open) / _ref - 1) * 100;

    const double calm = is_fund(index) ? 0.3 : 1;
    _shape = 0.2 + 0.7 * noise(_seed, 23);  // most of a move comes in the morning
    _swing = (0.5 + 2.5 * noise(_seed, 24)) * calm;
    _cycles = 0.5 + 3.5 * noise(_seed, 25);
    _phase = 6.283185307179586 * noise(_seed, 26);
    _jitter = (0.2 + 0.5 * noise(_seed, 27)) * calm;
    _lock = 0.15 + 0.65 * noise(_seed, 28);
}

int StockDay::_point(int k) const {
    if (k <= 0) return _open;
    if (k >= kPoints) return _close;
    const double u = static_cast<double>(k) / kPoints;
    const double jitter = _jitter * (noise(_seed, 100 + static_cast<quint64>(k)) - 0.5) * 2;
    if (_runner) {
        // A limit run: up to the close in fits and starts, and there it stays.
        if (u >= _lock) return _close;
        const double v = u / _lock;
        const double r = _open_rate + (_close_rate - _open_rate) * std::pow(v, 1.3) +
                         _swing * std::sin(3.141592653589793 * v) * std::sin(6.283185307179586 * (_cycles + 1) * v + _phase) + jitter;
        return std::clamp(on_tick(_ref * (1 + r / 100), _tick), _lo_limit, _close);
    }
    const double r = _open_rate + (_close_rate - _open_rate) * std::pow(u, _shape) +
                     _swing * std::sin(3.141592653589793 * u) * std::sin(6.283185307179586 * _cycles * u + _phase) + jitter;
    return std::clamp(on_tick(_ref * (1 + r / 100), _tick), _lo_limit, _hi_limit);
}

int StockDay::price_at(double sec) const {
    const double x = (std::clamp(sec, static_cast<double>(kOpenSec), static_cast<double>(kCloseSec)) - kOpenSec) / kStep;
    const int k = static_cast<int>(std::floor(x));
    if (k >= kPoints) return _close;
    const int a = _point(k), b = _point(k + 1);
    return on_tick(a + (b - a) * (x - k), _tick);
}

double StockDay::rate_of(int price) const { return pelamir::round_to((price - _ref) * 100.0 / _ref, 2); }

double StockDay::value_at(double sec) const {
    return _value * traded_share((sec - kOpenSec) / (kCloseSec - kOpenSec));
}

StockDay::Bar StockDay::bar(double from, double to) const {
    from = std::clamp(from, static_cast<double>(kOpenSec), static_cast<double>(kCloseSec));
    to = std::clamp(to, from, static_cast<double>(kCloseSec));
    Bar b{price_at(from), 0, 0, price_at(to)};
    b.h = std::max(b.o, b.c);
    b.l = std::min(b.o, b.c);
    // Between two points prices lie on their line: the extremes are at points.
    for (int k = static_cast<int>(std::ceil((from - kOpenSec) / kStep)); k * kStep + kOpenSec <= to; ++k) {
        const int p = _point(k);
        b.h = std::max(b.h, p);
        b.l = std::min(b.l, p);
    }
    return b;
}

static qint64 market_offset_ms = 0;

void set_market_time(const QTime& t) {
    const QDateTime wall = QDateTime::currentDateTime();
    market_offset_ms = wall.msecsTo(QDateTime(wall.date(), t));
}

QDateTime market_now() { return QDateTime::currentDateTime().addMSecs(market_offset_ms); }

QTime market_start_time(const QTime& wall) {
    const int s = wall.msecsSinceStartOfDay() / 1000;
    return s >= kOpenSec && s < kCloseSec ? wall : QTime(13, 0);
}

QDate market_day(const QDateTime& now, double* sec) {
    const double s = now.time().msecsSinceStartOfDay() / 1000.0;
    if (s < kOpenSec) {
        *sec = kCloseSec;
        return now.date().addDays(-1);
    }
    *sec = std::min(s, static_cast<double>(kCloseSec));
    return now.date();
}

Quote quote(size_t index, const QDateTime& now) {
    double sec = 0;
    const StockDay day(index, market_day(now, &sec));
    const int price = day.price_at(sec);
    return {&day.listing(), price, day.rate_of(price), pelamir::round_to(day.value_at(sec), 1)};
}

const char* server_zone(const Quote& q) {
    static const char* const zones[4] = {"주력 영역", "매매 영역", "관찰 영역", "비매매 영역"};
    if (pelamir::is_forbidden_name(q.l->name)) return zones[3];
    return zones[pelamir::live_bucket(pelamir::rise_score(q.rate), pelamir::value_score(q.value, q.l->m_cap))];
}

int total_score(const Quote& q) { return pelamir::rise_score(q.rate) + pelamir::value_score(q.value, q.l->m_cap); }

std::vector<Pick> day_picks(const QDate& day) {
    std::vector<Pick> picks;
    if (!weekday(day)) return picks;
    const QDateTime close(day, QTime(15, 30));
    for (size_t i = 0; i < market_pool().size(); ++i) {
        if (!can_be_picked(i)) continue;
        const Quote q = quote(i, close);
        const char* zone = server_zone(q);
        if (std::strcmp(zone, "주력 영역") && std::strcmp(zone, "매매 영역")) continue;
        picks.push_back({i, q, total_score(q), zone});
    }
    // As the live list orders them: by the two scores' bucket, then the higher rate first.
    auto bucket = [](const Pick& p) {
        return pelamir::live_bucket(pelamir::rise_score(p.q.rate), pelamir::value_score(p.q.value, p.q.l->m_cap));
    };
    std::stable_sort(picks.begin(), picks.end(), [&](const Pick& a, const Pick& b) {
        const int x = bucket(a), y = bucket(b);
        return x != y ? x < y : a.q.rate > b.q.rate;
    });
    return picks;
}

// A stock's high of a day's whole session (remembered by the thread).
static int session_high(size_t i, const QDate& day) {
    thread_local std::unordered_map<quint64, int> known;
    const quint64 key = static_cast<quint64>(day.toJulianDay()) * 1024 + i;
    const auto hit = known.find(key);
    if (hit != known.end()) return hit->second;
    if (known.size() > 100000) known.clear();
    const int h = StockDay(i, day).session().h;
    known.emplace(key, h);
    return h;
}

pelamir::Json pick_records(const QDate& today, int days) {
    using pelamir::Json;
    Json records = Json::array();
    QDate d = today;
    std::vector<QDate> dates;
    while (static_cast<int>(dates.size()) < days) {
        d = d.addDays(-1);
        if (weekday(d)) dates.push_back(d);
    }
    for (const QDate& day : dates) {
        for (const Pick& p : day_picks(day)) {
            const int close = p.q.price;
            const bool large = p.q.l->m_cap >= 100000;
            Json r = Json::object();
            r["저장일"] = day.toString(Qt::ISODate).toStdString();
            r["종목코드"] = p.q.l->code;
            r["종목명"] = p.q.l->name;
            r["종가"] = close;
            r["등락률"] = pelamir::number_text(p.q.rate) + "%";
            r["거래대금억"] = static_cast<int>(std::lround(p.q.value));
            r["시가총액억"] = p.q.l->m_cap;
            r["총점"] = p.t_s;
            r["영역"] = p.zone;
            r["규모"] = large ? "대형" : "중소형";
            r["1차엣지"] = static_cast<int>(close * 0.97);
            r["2차엣지"] = static_cast<int>(close * 0.94);
            // The highs of the two business days after, where they are over.
            std::string results[7];
            double best = -1e9;
            for (int k = 1; k <= 2; ++k) {
                const QDate on = next_business(day, k);
                if (on >= today) continue;
                const int high = session_high(p.index, on);
                const double ret = pelamir::round_to((high - close) * 100.0 / close, 2);
                best = std::max(best, ret);
                results[k - 1] = std::to_string(high);
                results[k + 1] = pelamir::number_text(ret);
                results[k + 3] = ret >= 3.0 ? "승" : "패";
            }
            if (!results[4].empty()) results[6] = large ? (best >= 3.0 ? "승" : (results[5].empty() ? "" : "패")) : results[4];
            const char* cols[7] = {"1일차고가", "2일차고가", "1일차수익률", "2일차수익률", "1일차승패", "2일차승패", "최종승패"};
            for (int k = 0; k < 7; ++k) r[cols[k]] = results[k];
            records.push_back(r);
        }
    }
    return records;
}

}  // namespace devpeer

namespace devpeer {

namespace {

struct TimelineStock {
    const Listing* listing;
    double rate;     // at 15:00
    int value;       // at 15:00, 억 won
    int from_hour;   // first hour index (0 = 10:00) it stands in the list
    bool major;      // zone by the end of the day
    bool pick;
};

const Listing* listing_of(const std::string& code) {
    for (const Listing& l : market_pool())
        if (code == l.code) return &l;
    return nullptr;
}

}  // namespace

pelamir::Json day_timeline(const QDate& day, const QDateTime& now) {
    using pelamir::Json;
    Json tl = Json::object();
    // The simulated market trades today whatever the weekday; past weekends
    // have no timeline.
    if (!day.isValid() || day > now.date() || (day < now.date() && !weekday(day))) return tl;
    const int last = day < now.date() ? 5 : std::min(5, now.time().hour() - 10);
    if (last < 0) return tl;
    const quint64 seed = static_cast<quint64>(day.toJulianDay()) * 31 + 7;

    // The day's picks first, then other stocks of the pool (no funds).
    std::vector<TimelineStock> pool;
    for (const Json& r : pick_records(day.addDays(1), 1)) {
        if (r.value("저장일", std::string()) != day.toString(Qt::ISODate).toStdString()) continue;
        const Listing* l = listing_of(r.value("종목코드", std::string()));
        if (!l) continue;
        bool known = false;
        for (TimelineStock& s : pool)
            if (s.listing == l) {
                // picked twice: the main zone if either pick stood in it
                s.major = s.major || r.value("영역", std::string()) == "주력 영역";
                known = true;
            }
        if (known) continue;
        const std::string rate = r.value("등락률", std::string("0"));
        const int i = static_cast<int>(pool.size());
        pool.push_back({l, std::atof(rate.c_str()), r.value("거래대금억", 1000),
                        // the day's first pick stands from 10:00 on, so no hour is empty
                        i == 0 ? 0 : static_cast<int>(noise(seed, 300 + static_cast<quint64>(i)) * 4),
                        r.value("영역", std::string()) == "주력 영역", true});
    }
    for (quint64 k = 0; pool.size() < 9 && k < 40; ++k) {
        const Listing* l = &market_pool()[static_cast<size_t>(noise(seed, 400 + k) * 40)];
        bool known = false;
        for (const TimelineStock& s : pool) known = known || s.listing == l;
        if (known) continue;
        pool.push_back({l, pelamir::round_to(3 + noise(seed, 500 + k) * 18, 2),
                        600 + static_cast<int>(noise(seed, 600 + k) * 7000), static_cast<int>(noise(seed, 700 + k) * 6),
                        noise(seed, 800 + k) < 0.35, false});
    }

    for (int h = 0; h <= last; ++h) {
        struct Entry {
            Json json;
            bool major;
            int value;
        };
        std::vector<Entry> entries;
        for (size_t i = 0; i < pool.size(); ++i) {
            const TimelineStock& s = pool[i];
            if (h < s.from_hour) continue;
            // Stocks other than the picks drop out of the list now and then.
            if (!s.pick && noise(seed, 900 + 10 * i + static_cast<quint64>(h)) < 0.25) continue;
            const double share = 0.35 + 0.65 * (h + 1) / 6.0;
            const bool major = s.major && (h == 5 || noise(seed, 1000 + 10 * i + static_cast<quint64>(h)) < 0.7);
            const double rate = pelamir::round_to(s.rate * (0.6 + 0.4 * share) + (noise(seed, 1100 + 10 * i + static_cast<quint64>(h)) - 0.5), 2);
            const int value = std::max(500, static_cast<int>(s.value * share));
            const int r_s = major ? 3 : 2 + static_cast<int>(noise(seed, 1200 + 10 * i + static_cast<quint64>(h)) * 2);
            const int v_s = major ? 3 : 2;
            Json e = Json::object();
            e["name"] = s.listing->name;
            e["code"] = s.listing->code;
            e["price"] = s.listing->base_price;
            e["rate"] = rate;
            e["m_cap"] = s.listing->m_cap;
            e["value"] = value;
            e["r_s"] = r_s;
            e["v_s"] = v_s;
            e["t_s"] = r_s + v_s;
            e["zone"] = major ? "주력 영역" : "매매 영역";
            e["zone_color"] = major ? "#f87171" : "#818cf8";
            e["size_class"] = s.listing->m_cap >= 100000 ? "대형" : "중소형";
            entries.push_back({std::move(e), major, value});
        }
        // As the live list orders them: the main zone first, then by trading value.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.major != b.major) return a.major;
            return a.value > b.value;
        });
        Json list = Json::array();
        for (Entry& e : entries) list.push_back(std::move(e.json));
        tl[QString::asprintf("%02d:00", 10 + h).toStdString()] = std::move(list);
    }
    return tl;
}

}  // namespace devpeer
