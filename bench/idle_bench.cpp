// The program on an empty lawn, run headless as a user would run it: the cost of one frame when nothing moves
// (the difference between a long and a short run, over the extra frames) and the run's peak resident memory,
// against memcpy of one whole 1024 x 768 frame of 32-bit pixels measured in the same run.
#include "HeadlessRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

benchstage::ProgramRun RunProgram(long frames, const std::filesystem::path& user)
{
    return benchstage::SpawnProgram({KOVI_PROGRAM, "--root", KOVI_BUILD_ROOT, "--user", user.string(), "--headless",
                                     "--frames", std::to_string(frames)},
                                    benchstage::EnvironmentWithout({}));
}

double MemcpyNs(size_t bytes)
{
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    double best = 1e30;
    for (int batch = 0; batch < 7; ++batch) {
        const auto t0 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    }
    return best;
}

void BM_HeadlessEmptyLawnFrame(benchmark::State& state)
{
    const long extra = state.range(0);
    const std::filesystem::path user = std::filesystem::temp_directory_path() / "kovi5-idle-bench-user";
    double shortest = 1e30, longest = 1e30;
    long peakKb = 0;
    for (auto _ : state) {
        const benchstage::ProgramRun few = RunProgram(2, user), many = RunProgram(2 + extra, user);
        if (few.ns < 0 || many.ns < 0) {
            state.SkipWithError("the program did not run");
            break;
        }
        shortest = std::min(shortest, few.ns);
        longest = std::min(longest, many.ns);
        peakKb = std::max({peakKb, few.peakKb, many.peakKb});
    }
    std::error_code ec;
    std::filesystem::remove_all(user, ec);
    const double frame = std::max(0.0, longest - shortest) / double(extra);
    const double copy = MemcpyNs(size_t(1024) * 768 * 4);
    state.counters["frame_ns"] = frame;
    state.counters["memcpy_frame_ns"] = copy;
    state.counters["ratio"] = frame / copy;
    state.counters["peak_rss_kb"] = double(peakKb);
}

} // namespace

BENCHMARK(BM_HeadlessEmptyLawnFrame)->ArgName("frames")->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
