#include "tools/devpeer/market.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/numtext.h"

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

static QDate next_business(QDate d, int n) {
    while (n > 0) {
        d = d.addDays(1);
        if (weekday(d)) --n;
    }
    return d;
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
        const quint64 seed = static_cast<quint64>(day.toJulianDay());
        const int count = 3 + static_cast<int>(noise(seed, 1) * 3);
        for (int i = 0; i < count; ++i) {
            const auto& l = listings()[static_cast<size_t>(noise(seed, 10 + i) * 40)];  // no funds among picks
            const double rate = 4.0 + std::floor(noise(seed, 20 + i) * 2400) / 100.0;
            const int close = static_cast<int>(l.base_price * (0.8 + 0.4 * noise(seed, 30 + i)) / 10) * 10;
            const bool large = l.m_cap >= 100000;
            Json r = Json::object();
            r["저장일"] = day.toString(Qt::ISODate).toStdString();
            r["종목코드"] = l.code;
            r["종목명"] = l.name;
            r["종가"] = close;
            r["등락률"] = pelamir::number_text(pelamir::round_to(rate, 2)) + "%";
            r["거래대금억"] = static_cast<int>(600 + noise(seed, 40 + i) * 9000);
            r["시가총액억"] = l.m_cap;
            // The day's first pick is a 6-point main-zone pick, so the today
            // tab's rise section has a row whichever day is the newest.
            r["총점"] = i == 0 ? 6 : 3 + static_cast<int>(noise(seed, 50 + i) * 4);
            r["영역"] = i == 0 || noise(seed, 60 + i) < 0.5 ? "주력 영역" : "매매 영역";
            r["규모"] = large ? "대형" : "중소형";
            r["1차엣지"] = static_cast<int>(close * 0.97);
            r["2차엣지"] = static_cast<int>(close * 0.94);
            std::string results[7];
            double best = -1e9;
            for (int k = 1; k <= 2; ++k) {
                if (next_business(day, k) > today || (next_business(day, k) == today)) continue;
                const int high = static_cast<int>(close * (0.99 + noise(seed, 70 + 10 * k + i) * 0.09));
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
    for (const Listing& l : listings())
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
        const Listing* l = &listings()[static_cast<size_t>(noise(seed, 400 + k) * 40)];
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
