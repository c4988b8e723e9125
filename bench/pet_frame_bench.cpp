// One world frame (Oberon::Run) of our Family Room with 10 of our pets, built by our breed module from adopted
// pet files as the carrying case builds them, and 20 of our toys: the pets' updates, behaviour and scripts, the
// toys, the stage's drawing and its compositing. Measured against the same room's frame with nothing in it, in the
// same run. Reports the frame, the empty frame, their difference and the frame's share of the 50 ms tick, beside
// the goal (under 250 us) and the frame's share of it. The same frame with 1 and with 40 pets shows how it grows:
// each pet's share stays the same (linear), and 40 pets stay under 1 ms.
// Beside it, the program run headless as a user runs it with two of our dogs out in the Family Room: the cost of one
// frame (the difference between a long and a short run, over the extra frames) as a multiple of real time, where
// the goal is 2000 or more; its start to the first frame (processor time, goal under 0.1 s) and what it holds
// with both dogs out (peak resident memory, goal under 50 MB).
#include "HeadlessRun.h"
#include "PetWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPets = 10;
constexpr int kMostPets = 40;
constexpr int kToys = 20;
constexpr double kTickNs = 50e6;
constexpr double kGoalFrameNs = 250e3;
constexpr double kGoalMostPetsNs = 1e6;
constexpr double kGoalTimesRealTime = 2000;
constexpr double kGoalStartNs = 0.1e9;
constexpr double kGoalResidentMb = 50;

// Adopted copies enough for the largest case; the cases bring in as many as they need, in the order registered
// (1, 10, then 40), so that one world serves them all.
struct World : benchstage::PetWorld {
    World() : PetWorld("kovi-pet-frame-bench", KOVI_PET_FIXTURE, kMostPets) { wanted = 0; }

    // At least `count` pets in the room, come in through the door, and the toys, spread over the floor; false when
    // a pet does not come in.
    bool Fill(int count)
    {
        if (toys.empty()) toys = AddToys(kToys);
        if (wanted >= count) return true;
        wanted = count;
        if (!BringInPets(benchstage::FloorPoint)) return false;
        for (int i = 0; i < 20; ++i) benchstage::NextFrame();
        return true;
    }

    double emptyNs = 0;
    std::vector<ToySprite*> toys;
};

World& TheWorld()
{
    static World* world = [] {
        auto* w = new World;
        // The empty room first, before a toy or a pet is in it.
        if (w->area) w->emptyNs = benchstage::BestNs(40, benchstage::NextFrame);
        return w;
    }();
    return *world;
}

// The frame with `count` pets; false (the case skipped) when they are not there.
bool FramesWithPets(benchmark::State& state, int count, double goalNs)
{
    World& w = TheWorld();
    if (!w.area || KoviInfo::s_AdoptedPetLoadInfo.GetCount() < kMostPets) {
        state.SkipWithError("the Family Room or the adopted pets did not load");
        return false;
    }
    if (!w.Fill(count)) {
        state.SkipWithError("a pet was not built or did not come in through the door");
        return false;
    }
    int64_t pixels = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        benchstage::NextFrame();
        pixels += w.stage.GetLastPixels();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    const int in = w.InRoom();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = w.emptyNs;
    state.counters["pets_cost_ns"] = per - w.emptyNs;
    state.counters["per_pet_ns"] = in > 0 ? (per - w.emptyNs) / in : 0;
    state.counters["tick_pct"] = 100.0 * per / kTickNs;
    state.counters["goal_ns"] = goalNs;
    state.counters["of_goal"] = per / goalNs;
    state.counters["pets_in_room"] = in;
    state.counters["pixels_copied"] = double(pixels) / state.iterations();
    return true;
}

void BM_PetFrame(benchmark::State& state) { FramesWithPets(state, kPets, kGoalFrameNs); }

// The frame's growth: 1 pet, then 40 (the 10 of BM_PetFrame between them); the goal is 25 us a pet.
void BM_PetFrameGrowth(benchmark::State& state)
{
    const int count = int(state.range(0));
    FramesWithPets(state, count, count == kMostPets ? kGoalMostPetsNs : kGoalFrameNs * count / kPets);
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
    state.counters["goal_times"] = kGoalTimesRealTime;
    state.counters["of_goal"] = kGoalTimesRealTime / (kTickNs / frame);
    state.counters["short_run_ms"] = shortest / 1e6;
    state.counters["long_run_ms"] = longest / 1e6;
}

// The program's start to its first frame (one frame and its end), headless, with the two dogs: the processor
// time of the best of the runs; and the peak resident memory of a run until both dogs are out.
void BM_StartTwoPets(benchmark::State& state)
{
    const benchstage::HeadlessRun dogs("kovi-pet-frame-bench-start", KOVI_PET_FIXTURE);
    if (!dogs.ok) {
        state.SkipWithError("the two dogs could not be made");
        return;
    }
    double cpu = 1e30;
    long peakKb = 0;
    for (auto _ : state) {
        const benchstage::ProgramRun first = dogs.Spawn(1, 5, true), out = dogs.SpawnWatchingMemory(100, 5);
        if (first.ns < 0 || out.ns < 0) {
            state.SkipWithError("the program did not run");
            break;
        }
        cpu = std::min(cpu, first.cpuNs);
        peakKb = std::max(peakKb, out.peakKb);
    }
    state.counters["start_cpu_s"] = cpu / 1e9;
    state.counters["start_goal_s"] = kGoalStartNs / 1e9;
    state.counters["start_of_goal"] = cpu / kGoalStartNs;
    state.counters["resident_mb"] = double(peakKb) / 1024;
    state.counters["resident_goal_mb"] = kGoalResidentMb;
    state.counters["resident_of_goal"] = double(peakKb) / 1024 / kGoalResidentMb;
}

} // namespace

BENCHMARK(BM_PetFrameGrowth)->ArgName("pets")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PetFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PetFrameGrowth)->ArgName("pets")->Arg(kMostPets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartTwoPets)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessTwoPetsRealTime)->ArgName("frames")->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
