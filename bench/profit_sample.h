// A pick store of n picks for the profit benchmarks: eight picks a day going
// back from 2025-03-07, most of them done and judged, names in Korean.
#pragma once

#include <QDate>
#include <string>
#include <vector>

#include "app/numtext.h"
#include "store/pick_store.h"

namespace benchprofit {

// Builds each pick from its index alone, so the same n gives the same store on every run. Figures
// are remainders of i, and results are added from pick 16 on. n must not be negative, as it sizes
// the reserve.
inline std::vector<pelamir::PickRow> sample_store(int n) {
    static const char* const names[] = {"에코프로비엠", "한미반도체", "삼성전자", "HLB", "알테오젠", "레인보우로보틱스",
                                        "리노공업", "셀트리온", "카카오", "두산에너빌리티"};
    static const char* const zones[] = {"주력 영역", "매매 영역"};
    std::vector<pelamir::PickRow> rows;
    rows.reserve(static_cast<size_t>(n));
    const QDate last(2025, 3, 7);
    for (int i = 0; i < n; ++i) {
        pelamir::PickRow r;
        // Every header is set first, so an open pick still has its result columns, as empty text.
        for (const std::string& c : pelamir::CSV_HEADERS) r.set(c, std::string());
        const int close = 5000 + (i * 7919) % 300000;
        // Percent in tenths: r1 lies within -4.0 to 9.9, r2 within -5.0 to 6.9. Pick 18 gives 666
        // % 140 = 106, so r1 is 6.6.
        const double r1 = ((i * 37) % 140 - 40) / 10.0, r2 = ((i * 53) % 120 - 50) / 10.0;
        // Calendar days, weekends included: pick 15 falls one day back, pick 16 two.
        r.set("저장일", last.addDays(-(i / 8)).toString(Qt::ISODate).toStdString());
        r.set("종목코드", std::to_string(100000 + i));
        r.set("종목명", std::string(names[i % 10]) + std::to_string(i));
        r.set("종가", std::to_string(close));
        r.set("등락률", std::to_string(2 + i % 25) + ".5");
        r.set("거래대금억", std::to_string(500 + i % 20000));
        r.set("시가총액억", std::to_string(3000 + i % 400000));
        r.set("총점", std::to_string(2 + i % 5));
        r.set("영역", zones[i % 2]);
        r.set("규모", i % 3 ? "중소형" : "대형");
        if (i >= 16) {  // the last two days are still open
            r.set("1일차고가", std::to_string(close + close / 40));
            r.set("2일차고가", std::to_string(close + close / 50));
            r.set("1일차수익률", pelamir::number_text(r1) + "%");
            r.set("2일차수익률", pelamir::number_text(r2) + "%");
            // A return of 3 or more wins; the final verdict follows day one alone.
            r.set("1일차승패", r1 >= 3 ? "승" : "패");
            r.set("2일차승패", r2 >= 3 ? "승" : "패");
            r.set("최종승패", r1 >= 3 ? "승" : "패");
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace benchprofit
