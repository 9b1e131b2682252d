// One live list: filters, scores, ordering, alert state and the 15 rows as
// JSON, for lists of 20 to 2,000 stocks; and sequences of frames taken in
// order from a fresh state, so that the alert state advances as in a
// session, each list timed on its own with the heap allocations it makes.
//   bench_live_list [--frames=FILE] [Google Benchmark flags]
// FILE holds one "data" frame's JSON text per line; without it the sequences
// are sessions of the sample stocks (200 stocks, 300 frames; 2,000 stocks,
// 40 frames), each with its texts as raw UTF-8 and as \u escapes, run in turn,
// followed by the steady-state benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench/alloc_count.h"
#include "bench/feed_sink.h"
#include "bench/frames_main.h"
#include "bench/live_frames.h"
#include "feed/wire/feed_protocol.h"
#include "feed/live/live_list.h"

using namespace pelamir;

namespace {

FeedStocks make_list(int n) {
    FeedStocks list;
    std::string code, name;
    const char* zones[] = {"주력 영역", "매매 영역", "관찰 영역", "비매매 영역"};
    for (int i = 0; i < n; ++i) {
        FeedStock f;
        code = std::to_string(100000 + i) + (i % 3 == 0 ? "_AL" : "");
        name = (i % 17 == 0 ? "KODEX 종목" : "종목") + std::to_string(i);
        f.code = code;
        f.name = name;
        f.price = FeedNumber::of_integer(10000 + i * 37);
        f.rate = FeedNumber::of_decimal(0.5 + (i * 7919 % 2500) / 100.0);
        f.value = FeedNumber::of_decimal(300 + (i * 104729 % 30000));
        f.m_cap = FeedNumber::of_integer(5000 + (i * 15485863 % 400000));
        f.zone = zones[i % 4];
        f.has_code = f.has_name = f.has_price = f.has_rate = f.has_value = f.has_m_cap = f.has_zone = true;
        list.add(f);
    }
    return list;
}

// What the window keeps from one list to the next.
struct Session {
    CodeSet major_codes;
    LiveStockList major_list, top;
    LiveUpdate u;
    size_t rows_bytes = 0;
};

// One list as the window takes it: the selection, then the kept state.
// Returns the number of alerts raised.
size_t step(Session& s, const FeedStocksPtr& list) {
    LiveUpdate& u = s.u;
    select_live(list, s.major_codes, s.major_list, true, u);
    std::swap(s.top, u.top);
    std::swap(s.major_codes, u.major_codes);
    std::swap(s.major_list, u.major_list);
    s.rows_bytes += u.rows_json.size() + u.status.size();
    return u.alerts.size();
}

void BM_select_live(benchmark::State& state) {
    const FeedStocksPtr list = std::make_shared<const FeedStocks>(make_list(static_cast<int>(state.range(0))));
    Session s;
    for (auto _ : state) {
        step(s, list);
        benchmark::DoNotOptimize(s.rows_bytes);
    }
    benchalloc::Counting c;
    step(s, list);
    state.counters["allocs"] = static_cast<double>(c.allocs());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every frame's list of each sequence in order from a fresh state, the
// sequences in turn, as often as it takes to fill about a second each (at
// least 5 times); each list's time is its median over the runs. Frames that
// do not parse or are no "data" message are left out; lists the live list
// refuses count as runs that change nothing.
void run_sequences(const std::vector<benchlive::Sequence>& sequences) {
    using clock = std::chrono::steady_clock;
    struct Figures {
        std::vector<FeedStocksPtr> lists;
        std::vector<std::vector<double>> times;
        std::vector<double> allocs;
        size_t refused = 0, alerts = 0;
    };
    std::vector<Figures> figures(sequences.size());
    for (size_t k = 0; k < sequences.size(); ++k) {
        FeedDispatcher d;
        benchlive::FeedSink t;
        for (const std::string& f : sequences[k].frames) {
            try {
                const int before = t.data_lists;
                d.dispatch(f.data(), f.size(), t);
                if (t.data_lists > before) figures[k].lists.push_back(t.data.get_or(nullptr));
            } catch (const FeedError&) {
            }
        }
        figures[k].times.resize(figures[k].lists.size());
    }
    benchlive::interleaved_rounds(sequences.size(), [&](size_t k, int run) {
        Figures& fig = figures[k];
        Session s;
        for (size_t i = 0; i < fig.lists.size(); ++i) {
            long made = 0;
            size_t raised = 0;
            const auto t0 = clock::now();
            try {
                benchalloc::Counting c;
                raised = step(s, fig.lists[i]);
                made = c.allocs();
            } catch (const LiveListError&) {
                if (run == 0) ++fig.refused;
            }
            const auto t1 = clock::now();
            fig.times[i].push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            if (run == 0) {
                fig.allocs.push_back(static_cast<double>(made));
                fig.alerts += raised;
            }
        }
    });
    for (size_t k = 0; k < sequences.size(); ++k) {
        const Figures& fig = figures[k];
        if (fig.lists.empty()) continue;
        size_t stocks = 0;
        for (const FeedStocksPtr& l : fig.lists) stocks += l->stocks.size();
        std::vector<double> per_frame;
        for (const auto& v : fig.times) per_frame.push_back(benchlive::spread(v).median);
        const benchlive::Spread t = benchlive::spread(per_frame), a = benchlive::spread(fig.allocs);
        std::printf("%-36s %6zu lists %6.0f stocks/list | us/list median %8.2f min %8.2f p90 %8.2f max %8.2f | "
                    "allocs/list median %5.0f max %5.0f | %zu alerts%s\n",
                    sequences[k].label.c_str(), fig.lists.size(), double(stocks) / fig.lists.size(), t.median, t.min,
                    t.p90, t.max, a.median, a.max, fig.alerts,
                    fig.refused ? (", " + std::to_string(fig.refused) + " lists refused").c_str() : "");
    }
    std::fflush(stdout);
}

}  // namespace

BENCHMARK(BM_select_live)->Arg(20)->Arg(100)->Arg(200)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return benchlive::frames_main(argc, argv, "select_live with the 15 rows, the status and the kept state, one list at a time", run_sequences);
}
