// One live list: filters, scores, ordering, alert state and the 15 rows as
// JSON, for lists of 20 to 2,000 stocks.
#include <benchmark/benchmark.h>

#include "feed/live_list.h"

using namespace pelamir;

static FeedStocks make_list(int n) {
    FeedStocks list;
    const char* zones[] = {"주력 영역", "매매 영역", "관찰 영역", "비매매 영역"};
    for (int i = 0; i < n; ++i) {
        FeedStock f;
        f.code = std::to_string(100000 + i) + (i % 3 == 0 ? "_AL" : "");
        f.name = (i % 17 == 0 ? "KODEX 종목" : "종목") + std::to_string(i);
        f.price = FeedNumber::of_integer(10000 + i * 37);
        f.rate = FeedNumber::of_decimal(0.5 + (i * 7919 % 2500) / 100.0);
        f.value = FeedNumber::of_decimal(300 + (i * 104729 % 30000));
        f.m_cap = FeedNumber::of_integer(5000 + (i * 15485863 % 400000));
        f.zone = zones[i % 4];
        f.has_code = f.has_name = f.has_price = f.has_rate = f.has_value = f.has_m_cap = f.has_zone = true;
        list.stocks.push_back(f);
    }
    return list;
}

static void BM_select_live(benchmark::State& state) {
    const FeedStocks list = make_list(static_cast<int>(state.range(0)));
    std::unordered_set<std::string> prev;
    std::vector<LiveStock> prev_list;
    for (auto _ : state) {
        LiveUpdate u = select_live(list, prev, prev_list, true);
        benchmark::DoNotOptimize(u.rows_json.data());
        prev = std::move(u.major_codes);
        prev_list = std::move(u.major_list);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_select_live)->Arg(20)->Arg(100)->Arg(200)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
