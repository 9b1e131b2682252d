// The statistics refresh on the program side: the 17 records and their script
// from the rows in memory, and the whole run from the store file on disk.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "bench/profit_sample.h"
#include "views/stats_view.h"

using namespace pelamir;

static void BM_StatsScriptFromRows(benchmark::State& state) {
    const std::vector<PickRow> rows = benchprofit::sample_store(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = stats_script(build_stats_records(rows));
        bytes = s.size();
        benchmark::DoNotOptimize(s);
    }
    state.counters["script_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StatsScriptFromRows)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_StatsScriptFromStore(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("profit_tracker.csv");
    if (!save_csv(benchprofit::sample_store(static_cast<int>(state.range(0))), path)) {
        state.SkipWithError("cannot write the store");
        return;
    }
    for (auto _ : state) {
        std::string s = stats_script(build_stats_records(load_csv(path)));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_StatsScriptFromStore)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
