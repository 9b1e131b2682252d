#include "tools/devpeer/market.h"

#include <cmath>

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
