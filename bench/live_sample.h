// Sample stocks for the live-list benchmarks: unique Korean names free of the
// filtered words, a spread of rates, values and market caps, so that every
// zone occurs and the first rows are in the two trading zones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace benchlive {

struct SampleStock {
    std::string code, name;
    int64_t price = 0, m_cap = 0, value = 0;
    double rate = 0;
};

inline std::string sample_name(int i) {
    static const char* first[] = {"한", "대", "성", "동", "신", "삼", "현", "우", "제", "태",
                                  "광", "세", "영", "진", "미", "국", "일", "원", "금", "경"};
    static const char* second[] = {"림", "화", "양", "산", "보", "명", "전", "호", "천", "도",
                                   "정", "흥", "창", "운", "룡", "남", "북", "서", "강", "해"};
    static const char* kind[] = {"전자", "화학", "바이오", "제약", "건설", "중공업", "로보틱스", "에너지", "소재", "테크"};
    return std::string(first[i % 20]) + second[(i / 20) % 20] + kind[(i / 400) % 10];
}

// `n` stocks (n <= 4000), deterministic; rates fall with the index so the
// list's own order is roughly the live order.
inline std::vector<SampleStock> sample_stocks(int n) {
    std::vector<SampleStock> out;
    out.reserve(static_cast<size_t>(n));
    uint32_t x = 2463534242u;
    auto rnd = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int i = 0; i < n; ++i) {
        SampleStock s;
        char code[16];
        std::snprintf(code, sizeof code, "%06d", 100000 + i * 7);
        s.code = code;
        s.name = sample_name(i);
        s.rate = std::max(0.1, 29.9 - 29.8 * i / std::max(1, n - 1) - (rnd() % 100) / 100.0);
        s.rate = static_cast<int>(s.rate * 100) / 100.0;
        s.price = 1000 + static_cast<int64_t>(rnd() % 400000);
        s.m_cap = 500 + static_cast<int64_t>(rnd() % 300000);
        s.value = 500 + static_cast<int64_t>(rnd() % 40000);
        out.push_back(s);
    }
    return out;
}

inline int rise_score(double rate) { return rate >= 10.0 ? 3 : rate >= 5.0 ? 2 : 1; }
inline int value_score(double value, double m_cap) {
    if (m_cap >= 100000) return value >= 25000 ? 3 : value >= 10000 ? 2 : 1;
    return value >= 10000 ? 3 : value >= 5000 ? 2 : 1;
}
inline const char* zone_of(int r, int v) {
    if (r == 3 && v == 3) return "주력 영역";
    if (r >= 2 && v >= 2) return "매매 영역";
    if ((r == 1 && v >= 2) || (r >= 2 && v == 1)) return "관찰 영역";
    return "비매매 영역";
}

}  // namespace benchlive
