// The main() the live-path benchmarks share.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "bench/live_frames.h"

namespace benchlive {

// The main() of the live-path benchmarks: with --frames=FILE only that file's
// sequence is run, as given; else the built-in sessions (200 stocks, 300
// frames; 2,000 stocks, 40 frames), each with its texts as raw UTF-8 and then
// as \u escapes, then the Google Benchmark cases.
template <class RunSequence>
int frames_main(int argc, char** argv, const char* title, RunSequence run_sequence) {
    const std::string file = take_frames_flag(argc, argv);
    std::printf("%s\n", title);
    if (!file.empty()) {
        const std::vector<std::string> frames = read_frames(file);
        if (frames.empty()) {
            std::fprintf(stderr, "no frames in %s\n", file.c_str());
            return 1;
        }
        run_sequence(file.c_str(), frames);
        return 0;
    }
    for (const auto& [label, n, count] : {std::make_tuple("session of 200 stocks", 200, 300),
                                          std::make_tuple("session of 2,000 stocks", 2000, 40)}) {
        const std::vector<std::string> frames = session_frames(n, count);
        run_sequence((std::string(label) + ", raw UTF-8").c_str(), frames);
        run_sequence((std::string(label) + ", \\u escapes").c_str(), escaped_frames(frames));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchlive
