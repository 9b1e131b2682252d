// The spread of a benchmark's sample: median, least, 90th percentile and
// most (the nearest sample at or below each point; zeros for none).
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

struct Spread {
    double median = 0, min = 0, p90 = 0, max = 0;
};

inline Spread spread(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.min = v.front();
    s.p90 = v[std::min(v.size() - 1, v.size() * 9 / 10)];
    s.max = v.back();
    return s;
}

}  // namespace bench
