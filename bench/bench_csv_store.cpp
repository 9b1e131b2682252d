// Load, save and one load-change-save cycle of the pick store at growing sizes.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "store/pick_store.h"
#include "store/scoring.h"

using namespace pelamir;

namespace {

// Picks shaped like a store after some months: most have both highs, returns
// and results; names, zones and figures vary.
std::vector<PickRow> make_rows(int n) {
    static const char* names[] = {"삼성전자", "SK하이닉스", "에코프로비엠", "한미반도체", "LG에너지솔루션", "카카오", "셀트리온", "HLB"};
    std::vector<PickRow> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        PickRow r;
        // Each 28 rows move on one month, so no day is invalid in February: i = 0 gives 2025-01-01
        // and i = 28 gives 2025-02-01. After 336 rows the dates start again.
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12;
        r.set("저장일", "2025-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "-" +
                           std::string(day < 10 ? "0" : "") + std::to_string(day));
        // The step of 7 keeps the numbers distinct and six digits long: i = 19999 gives 239993.
        // Each ninth row also carries the suffix.
        r.set("종목코드", std::to_string(100000 + i * 7) + (i % 9 == 0 ? "_AL" : ""));
        r.set("종목명", names[i % 8]);
        r.set("종가", std::to_string(1000 + i * 13));
        r.set("등락률", std::to_string(i % 30) + ".25");
        r.set("거래대금억", std::to_string(500 + i % 9000) + ".5");
        r.set("시가총액억", std::to_string(1000 + i * 31));
        r.set("총점", std::to_string(2 + i % 5));
        r.set("영역", i % 3 ? "매매 영역" : "주력 영역");
        r.set("규모", i % 4 ? "중소형" : "대형");
        r.set("1차엣지", i % 5 ? "" : std::to_string(990 + i));
        r.set("2차엣지", i % 5 ? "" : std::to_string(970 + i));
        r.set("1일차고가", std::to_string(1040 + i * 13));
        // The day-2 high and the day-2 return below are blank on the same rows, those where i
        // divides by 6.
        r.set("2일차고가", i % 6 ? std::to_string(1010 + i * 13) : "");
        // The fraction isn't padded: i = 107 gives +2.7%, not +2.07%.
        r.set("1일차수익률", "+" + std::to_string(i % 7) + "." + std::to_string(i % 100) + "%");
        r.set("2일차수익률", i % 6 ? "-0." + std::to_string(i % 90) + "%" : "");
        r.set("1일차승패", "");
        r.set("2일차승패", "");
        r.set("최종승패", "");
        rows.push_back(std::move(r));
    }
    rejudge_rows(rows);
    return rows;
}

// Owns the temporary directory, which is removed with the object. dir must stay declared before
// path, whose initialiser uses it.
struct StoreFile {
    QTemporaryDir dir;
    QString path = dir.filePath("profit_tracker.csv");
    explicit StoreFile(int n) {
        if (!save_csv(make_rows(n), path)) throw std::runtime_error("cannot write the benchmark store");
    }
};

// The store is built before the loop, so only the load and the release of its rows are timed.
void BM_LoadCsv(benchmark::State& state) {
    StoreFile store(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<PickRow> rows = load_csv(store.path);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SaveCsv(benchmark::State& state) {
    StoreFile store(static_cast<int>(state.range(0)));
    // Saves what a load returns, not the generated rows directly.
    const std::vector<PickRow> rows = load_csv(store.path);
    for (auto _ : state)
        if (!save_csv(rows, store.path)) state.SkipWithError("save failed");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The price refresh's cycle: load, fill one day-2 high and return, re-judge
// every pick, save.
void BM_LoadChangeSave(benchmark::State& state) {
    StoreFile store(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        std::vector<PickRow> rows = load_csv(store.path);
        // i is raised here, before the return is chosen: the first pass changes row 0 with i
        // already 1 and writes +3.10%, the second changes row 1 and writes -1.00%. Each pass loads
        // what the last one saved, so the changes build up in the file. The remainder needs at
        // least one loaded row.
        PickRow& r = rows[static_cast<size_t>(i++) % rows.size()];
        r.set("2일차고가", "12345");
        r.set("2일차수익률", i % 2 ? "+3.10%" : "-1.00%");
        rejudge_rows(rows);
        if (!save_csv(rows, store.path)) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Each Arg is the row count that state.range(0) reads.
BENCHMARK(BM_LoadCsv)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCsv)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadChangeSave)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
