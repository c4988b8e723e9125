// One world frame (Oberon::Run) of our Family Room with 10 of our pets, built by our breed module from adopted
// pet files as the carrying case builds them, and 20 of our toys: the pets' updates, behaviour and scripts, the
// toys, the stage's drawing and its compositing. Measured against the same room's frame with nothing in it, in the
// same run. Reports the frame, the empty frame, their difference and the frame's share of the 50 ms tick; the goal
// is under 2.5 ms.
// Beside it, the program run headless as a user runs it with two of our dogs out in the Family Room: the cost of one
// frame (the difference between a long and a short run, over the extra frames) as a multiple of real time, where
// the goal is 200 or more.
#include "HeadlessRun.h"
#include "PetWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPets = 10;
constexpr int kToys = 20;
constexpr double kTickNs = 50e6;

struct World : benchstage::PetWorld {
    World() : PetWorld("kovi-pet-frame-bench", KOVI_PET_FIXTURE, kPets) {}

    // The pets, come in through the door, and the toys, spread over the floor; false when a pet does not come in.
    bool Fill()
    {
        if (!FillRoom(kToys)) return false;
        for (int i = 0; i < 20; ++i) benchstage::NextFrame();
        return true;
    }

    double emptyNs = 0;
};

void BM_PetFrame(benchmark::State& state)
{
    static World* world = new World;
    World& w = *world;
    if (!w.Ready()) {
        state.SkipWithError("the Family Room or the adopted pets did not load");
        return;
    }
    if (w.pets.empty()) {
        w.emptyNs = benchstage::BestNs(40, benchstage::NextFrame);
        if (!w.Fill()) {
            state.SkipWithError("a pet was not built or did not come in through the door");
            return;
        }
    }
    int64_t pixels = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        benchstage::NextFrame();
        pixels += w.stage.GetLastPixels();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = w.emptyNs;
    state.counters["pets_cost_ns"] = per - w.emptyNs;
    state.counters["tick_pct"] = 100.0 * per / kTickNs;
    state.counters["pets_in_room"] = w.InRoom();
    state.counters["pixels_copied"] = double(pixels) / state.iterations();
}


void BM_HeadlessTwoPetsRealTime(benchmark::State& state)
{
    const long extra = state.range(0);
    const benchstage::HeadlessRun dogs("kovi-pet-frame-bench-run", KOVI_PET_FIXTURE);
    if (!dogs.ok) {
        state.SkipWithError("the two dogs could not be made");
        return;
    }
    // Both are out from frame 80 on; the short run ends after that.
    constexpr long kShort = 100;
    double shortest = 1e30, longest = 1e30;
    for (auto _ : state) {
        const double few = dogs.Run(kShort, 5), many = dogs.Run(kShort + extra, 5);
        if (few < 0 || many < 0) {
            state.SkipWithError("the program did not run");
            break;
        }
        shortest = std::min(shortest, few);
        longest = std::min(longest, many);
    }
    // A frame too cheap to show against the start-up's spread counts as the spread over the frames.
    const double frame = std::max(longest - shortest, 1e6) / double(extra);
    state.counters["frame_ns"] = frame;
    state.counters["times_real_time"] = kTickNs / frame;
    state.counters["short_run_ms"] = shortest / 1e6;
    state.counters["long_run_ms"] = longest / 1e6;
}

} // namespace

BENCHMARK(BM_PetFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessTwoPetsRealTime)->ArgName("frames")->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
