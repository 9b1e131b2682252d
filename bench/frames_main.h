// The main() the live-path benchmarks share.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "bench/live_frames.h"

namespace benchlive {

// A sequence of frames and the label its figures are printed under.
struct Sequence {
    std::string label;
    std::vector<std::string> frames;
};

// Runs each of `count` sequences once a round, in turn, for as many rounds as
// it takes to fill about a second a sequence (at least 5, at most 200), so
// that a change of the core's speed falls on all of them alike. `run_once(k,
// round)` runs sequence k once.
template <class RunOnce>
void interleaved_rounds(size_t count, RunOnce run_once) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    for (int round = 0; round < 200 && (round < 5 || clock::now() - start < std::chrono::seconds(1) * count); ++round)
        for (size_t k = 0; k < count; ++k) run_once(k, round);
}

// The main() of the live-path benchmarks: with --frames=FILE only that file's
// sequence is run, as given; else the built-in sessions (200 stocks, 300
// frames; 2,000 stocks, 40 frames), each with its texts as raw UTF-8 and as
// \u escapes side by side, then the Google Benchmark cases. `run_sequences`
// takes the sequences to be compared, and runs and prints them.
template <class RunSequences>
int frames_main(int argc, char** argv, const char* title, RunSequences run_sequences) {
    const std::string file = take_frames_flag(argc, argv);
    std::printf("%s\n", title);
    if (!file.empty()) {
        std::vector<std::string> frames = read_frames(file);
        if (frames.empty()) {
            std::fprintf(stderr, "no frames in %s\n", file.c_str());
            return 1;
        }
        run_sequences(std::vector<Sequence>{{file, std::move(frames)}});
        return 0;
    }
    for (const auto& [label, n, count] : {std::make_tuple("session of 200 stocks", 200, 300),
                                          std::make_tuple("session of 2,000 stocks", 2000, 40)}) {
        std::vector<std::string> frames = session_frames(n, count);
        std::vector<std::string> escaped = escaped_frames(frames);
        run_sequences(std::vector<Sequence>{{std::string(label) + ", raw UTF-8", std::move(frames)},
                                            {std::string(label) + ", \\u escapes", std::move(escaped)}});
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchlive
