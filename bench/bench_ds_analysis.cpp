// One strong-stock session of 20 stocks analysed into a store of 60 rows
// (three sessions of the day), with the load and the rewrite of the file;
// and the analysis alone for comparison.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "feed/strong/ds_analysis.h"
#include "store/ds_store.h"

using namespace pelamir;

namespace {

const char* const SESSIONS[] = {"NXT 탑픽", "오전장 탑픽", "오후장 탑픽"};

FeedStocks session(int salt) {
    static const char* names[] = {"삼성전자", "SK하이닉스", "에코프로비엠", "한미반도체", "LG에너지솔루션", "카카오", "셀트리온", "HLB"};
    FeedStocks s;
    for (int i = 0; i < 20; ++i) {
        FeedStock f;
        const std::string code = std::to_string(100000 + i * 7 + salt);
        const std::string name = std::string(names[i % 8]) + std::to_string(i);
        f.code = code;
        f.name = name;
        f.price = FeedNumber::of_integer(1000 + i * 137);
        f.rate = FeedNumber::of_decimal(3.5 + (i * 7 + salt) % 17);
        f.value = FeedNumber::of_decimal(300.5 + i * 611);
        f.m_cap = FeedNumber::of_integer(2000 + i * 2900);
        f.has_code = f.has_name = f.has_price = f.has_rate = f.has_value = f.has_m_cap = true;
        s.add(f);
    }
    return s;
}

// A store of three sessions of 20 rows each, all of one day (every stock of
// a session qualifies, so the store keeps its 60 rows from run to run).
std::vector<DsRow> store_rows() {
    std::vector<DsRow> rows;
    for (int k = 0; k < 3; ++k) {
        rows = ds_store_with_session(std::move(rows), "2026-03-09", SESSIONS[k], "10:00:00", analyse_ds_stocks(session(k)));
    }
    return rows;
}

void BM_SessionIntoStore(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("daily_strong.csv");
    const std::vector<DsRow> initial = store_rows();
    if (initial.size() != 60 || !save_ds_csv(initial, path)) {
        state.SkipWithError("store not made");
        return;
    }
    const FeedStocks stocks = session(1);
    for (auto _ : state) {
        const std::vector<DsScored> scored = analyse_ds_stocks(stocks);
        std::vector<DsRow> rows = ds_store_with_session(load_ds_csv(path), "2026-03-09", "오전장 탑픽", "10:30:00", scored);
        if (!save_ds_csv(rows, path)) state.SkipWithError("save failed");
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["store_rows"] = static_cast<double>(load_ds_csv(path).size());
}

void BM_AnalysisOnly(benchmark::State& state) {
    const FeedStocks stocks = session(1);
    for (auto _ : state) benchmark::DoNotOptimize(analyse_ds_stocks(stocks));
}

}  // namespace

BENCHMARK(BM_AnalysisOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionIntoStore)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
