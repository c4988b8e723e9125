// The program with our two adopted dogs out, as a user runs it in a window, against the same run headless: the
// processor time of one frame in each (the difference between a long and a short run, over the extra frames).
// The window is opened on the display the environment names, else on the window library's display-less driver,
// which leaves out only the display's own copy. A window frame waits for the 50 ms tick, so the window runs are
// short; the headless ones run as fast as they can.
#include "HeadlessRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct FrameCost {
    double ns = -1;
};

// Processor time a frame: the least of each run length over the repeats, so that other work on the machine
// only ever adds to what is left out.
FrameCost MeasureFrames(const benchstage::HeadlessRun& run, bool headless, long few, long many, int repeats,
                        const std::vector<std::string>& environment)
{
    double shortest = 1e30, longest = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const benchstage::ProgramRun a = run.Spawn(few, 21, headless, {}, environment);
        const benchstage::ProgramRun b = run.Spawn(many, 21, headless, {}, environment);
        if (a.cpuNs < 0 || b.cpuNs < 0) return {};
        shortest = std::min(shortest, a.cpuNs);
        longest = std::min(longest, b.cpuNs);
    }
    return {std::max(0.0, longest - shortest) / double(many - few)};
}

void BM_WindowFrameAgainstHeadless(benchmark::State& state)
{
    const benchstage::HeadlessRun run("kovi5-window-frame-bench", KOVI_PET_FIXTURE);
    if (!run.ok) {
        state.SkipWithError("the pets were not made");
        return;
    }
    std::vector<std::string> environment{"SDL_AUDIODRIVER=dummy"};
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    if (!display) environment.push_back("SDL_VIDEODRIVER=dummy");
    FrameCost window, headless;
    for (auto _ : state) {
        // Both dogs are out after frame 80; the frames between 200 and 600 are measured.
        window = MeasureFrames(run, false, 200, 600, 2, environment);
        headless = MeasureFrames(run, true, 200, 600, 3, {});
        if (window.ns < 0 || headless.ns < 0) {
            state.SkipWithError("the program did not run");
            break;
        }
    }
    state.counters["window_frame_ns"] = window.ns;
    state.counters["headless_frame_ns"] = headless.ns;
    state.counters["ratio"] = headless.ns > 0 ? window.ns / headless.ns : 0;
    state.counters["on_display"] = display ? 1 : 0;
    state.SetLabel(display ? "on the display" : "display-less driver");
}

} // namespace

BENCHMARK(BM_WindowFrameAgainstHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
