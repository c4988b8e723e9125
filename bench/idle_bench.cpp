// The program on an empty lawn, run headless as a user would run it: the cost of one frame when nothing moves
// (the difference between a long and a short run, over the extra frames) and the run's peak resident memory,
// against memcpy of one whole 1024 x 768 frame of 32-bit pixels measured in the same run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double ns = 0;
    long peakKb = 0;
    bool ok = false;
};

Run RunProgram(long frames, const std::filesystem::path& user)
{
    std::vector<std::string> args{KOVI_PROGRAM, "--root", KOVI_BUILD_ROOT, "--user", user.string(), "--headless",
                                  "--frames", std::to_string(frames)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid;
    const auto t0 = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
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
        const Run few = RunProgram(2, user), many = RunProgram(2 + extra, user);
        if (!few.ok || !many.ok) {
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
