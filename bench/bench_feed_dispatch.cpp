// One "data" frame of the feed: parse, typed stocks, mailbox write and the
// queued handler, for 20, 200 and 2,000 stocks (200 and 2,000 also with
// their texts as \u escapes); and sequences of frames, each
// frame timed on its own from a fresh dispatcher, with the heap allocations
// each one makes.
//   bench_feed_dispatch [--frames=FILE] [Google Benchmark flags]
// FILE holds one "data" frame's JSON text per line; without it the sequences
// are sessions of the sample stocks (200 stocks, 300 frames; 2,000 stocks,
// 40 frames), each with its texts as raw UTF-8 and as \u escapes, run in turn,
// followed by the steady-state benchmarks.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/alloc_count.h"
#include "bench/feed_sink.h"
#include "bench/frames_main.h"
#include "bench/live_frames.h"
#include "feed/wire/feed_protocol.h"

using namespace pelamir;

namespace {

std::string data_frame(int n) {
    static const char* names[] = {"삼성전자", "SK하이닉스", "한미반도체", "에코프로비엠", "두산에너빌리티", "KODEX 레버리지"};
    static const char* zones[] = {"주력 영역", "매매 영역", "관찰 영역", "비매매 영역"};
    std::string s = R"({"type": "data", "stocks": [)";
    for (int i = 0; i < n; ++i) {
        if (i) s += ", ";
        s += R"({"code": ")" + std::to_string(100000 + i) + (i % 7 == 0 ? "_AL" : "") + R"(", "name": ")" +
             names[i % 6] + std::to_string(i) + R"(", "price": )" + std::to_string(1000 + i * 37) +
             R"(, "rate": )" + std::to_string(i % 30) + "." + std::to_string(i % 100) + R"(, "value": )" +
             std::to_string(500 + i * 13) + "." + std::to_string(i % 10) + R"(, "m_cap": )" +
             std::to_string(3000 + i * 611) + R"(, "zone": ")" + zones[i % 4] + R"("})";
    }
    return s + R"(], "zone": {"major": 4, "trade": 9}})";
}

// The frame as given, or with its texts as \u escapes.
void data_frame_case(benchmark::State& state, bool escaped) {
    const std::string raw = data_frame(static_cast<int>(state.range(0)));
    const std::string frame = escaped ? benchlive::escaped_frame(raw) : raw;
    FeedDispatcher d;
    benchlive::FeedSink t;
    for (auto _ : state) {
        d.dispatch(frame.data(), frame.size(), t);
        benchmark::DoNotOptimize(t.data.get());
    }
    // One more, counted: the mailbox already holds a list, as in a session.
    benchalloc::Counting c;
    d.dispatch(frame.data(), frame.size(), t);
    state.counters["allocs"] = static_cast<double>(c.allocs());
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
}
void BM_DataFrame(benchmark::State& state) { data_frame_case(state, false); }
void BM_DataFrameEscaped(benchmark::State& state) { data_frame_case(state, true); }

// The parse alone, for comparison: what simdjson itself takes.
void BM_ParseOnly(benchmark::State& state) {
    const std::string frame = data_frame(static_cast<int>(state.range(0)));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        benchmark::DoNotOptimize(parser.parse(frame.data(), frame.size()).get(doc));
    }
}

// Every frame of each sequence in order, from a fresh dispatcher and
// mailbox, the sequences in turn, as often as it takes to fill about a second
// each (at least 5 times); each frame's time is its median over the runs.
void run_sequences(const std::vector<benchlive::Sequence>& sequences) {
    using clock = std::chrono::steady_clock;
    struct Figures {
        std::vector<std::vector<double>> times;
        std::vector<double> allocs;
        size_t failed = 0;
    };
    std::vector<Figures> figures(sequences.size());
    for (size_t k = 0; k < sequences.size(); ++k) figures[k].times.resize(sequences[k].frames.size());
    benchlive::interleaved_rounds(sequences.size(), [&](size_t k, int run) {
        const std::vector<std::string>& frames = sequences[k].frames;
        Figures& fig = figures[k];
        FeedDispatcher d;
        benchlive::FeedSink t;
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::string& f = frames[i];
            long made = 0;
            const auto t0 = clock::now();
            try {
                benchalloc::Counting c;
                d.dispatch(f.data(), f.size(), t);
                made = c.allocs();
            } catch (const FeedError&) {
                if (run == 0) ++fig.failed;
            }
            const auto t1 = clock::now();
            fig.times[i].push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            if (run == 0) fig.allocs.push_back(static_cast<double>(made));
        }
    });
    for (size_t k = 0; k < sequences.size(); ++k) {
        const std::vector<std::string>& frames = sequences[k].frames;
        if (frames.empty()) continue;
        size_t bytes = 0;
        for (const std::string& f : frames) bytes += f.size();
        std::vector<double> per_frame;
        for (const auto& v : figures[k].times) per_frame.push_back(benchlive::spread(v).median);
        const benchlive::Spread t = benchlive::spread(per_frame), a = benchlive::spread(figures[k].allocs);
        const size_t failed = figures[k].failed;
        std::printf("%-36s %6zu frames %7.1f KB/frame | us/frame median %8.2f min %8.2f p90 %8.2f max %8.2f | "
                    "allocs/frame median %5.0f max %5.0f%s\n",
                    sequences[k].label.c_str(), frames.size(), bytes / 1024.0 / frames.size(), t.median, t.min, t.p90,
                    t.max, a.median, a.max, failed ? (" | " + std::to_string(failed) + " frames failed").c_str() : "");
    }
    std::fflush(stdout);
}

}  // namespace

BENCHMARK(BM_ParseOnly)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataFrame)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataFrameEscaped)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return benchlive::frames_main(argc, argv, "frame text to typed stocks in the mailbox, one frame at a time", run_sequences);
}
