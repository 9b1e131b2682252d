// The main() the live-path benchmarks share.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/live_frames.h"

namespace benchlive {

// The main() of the live-path benchmarks: with --frames=FILE only that file's
// sequence is run; else the built-in sessions (200 stocks, 300 frames; 2,000
// stocks, 40 frames), then the Google Benchmark cases.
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
    run_sequence("session of 200 stocks", session_frames(200, 300));
    run_sequence("session of 2,000 stocks", session_frames(2000, 40));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchlive
