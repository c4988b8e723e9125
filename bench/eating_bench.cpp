// Ten of our dogs, built from adopted pet files as the carrying case builds them, each eating from a least bowl in
// our Family Room: one world frame (Oberon::Run) against the same room's frame with nothing in it and against the
// same dogs standing idle, measured in the same run. The goal is under 0.3 ms a frame for the eating over the
// empty room. Beside it, the program run headless as a user runs it with two of our dogs out and the hand
// picking one up, lifting it and letting it fall: N frames against N x 50 ms of real time, start-up included, and
// the frames alone (a long run over a short one); the goal is 200 or more.
#include "HeadlessRun.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/toys/Sprite_Food.h"
#include "PetWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchstage::NextFrame;

constexpr int kPets = 10;
constexpr double kTickNs = 50e6;

struct Room : benchstage::PetWorld {
    Room() : PetWorld("kovi-eating-bench", KOVI_PET_FIXTURE, kPets) {}

    // The dogs, come in through the door, on the floor, standing with their goals off; false when one is not
    // built or does not come in.
    bool Fill()
    {
        if (!BringInPets(benchstage::FloorPoint)) return false;
        for (PetSprite* pet : pets)
            if (GoalManager* goals = pet->GetGoalManager()) goals->SetGoalProcessing(false);
        for (int i = 0; i < 20; ++i) NextFrame();
        return true;
    }

    // Each dog gets a bowl under its chin that does not run out, and starts eating.
    void StartEating()
    {
        for (PetSprite* pet : pets) {
            const XPoint mouth = pet->GetBallPoint(pet->MapFromUBall(UBall(3)));
            // Food in bites that does not run out, standing as a bowl does.
            auto* bowl = new Sprite_Food(1 << 30);
            bowl->SetAdjValue(eAdjToyz, 5);
            bowl->SetDrawRect(XRect(mouth.x - 20, mouth.y - 10, mouth.x + 20, mouth.y + 60));
            bowl->SetPhysical(false);
            g_Oberon.AddVrel(*bowl);
            g_Oberon.MoveVrelToHere(*bowl, -1);
            bowls.push_back(bowl);
            pet->EatDrinkFromBowl1(bowl);
        }
    }

    int Eating() const
    {
        int n = 0;
        for (PetSprite* pet : pets) n += pet->GetCurrentState() == eStateEatDrinkFromBowl;
        return n;
    }

    std::vector<Sprite_Food*> bowls;
};

void BM_TenPetsEating(benchmark::State& state)
{
    static Room* room = new Room;
    Room& r = *room;
    static double emptyNs = 0, idleNs = 0;
    if (r.pets.empty()) {
        emptyNs = benchstage::BestNs(40, NextFrame);
        if (!r.Fill()) {
            state.SkipWithError("the Family Room or our dogs did not load");
            return;
        }
        idleNs = benchstage::BestNs(40, NextFrame);
        r.StartEating();
    }
    const auto t0 = Clock::now();
    for (auto _ : state) {
        NextFrame();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    int bitten = 0;
    for (Sprite_Food* bowl : r.bowls) bitten += (1 << 30) - bowl->GetEatenSize();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["idle_frame_ns"] = idleNs;
    state.counters["eating_over_empty_ms"] = (per - emptyNs) / 1e6;
    state.counters["eating_over_idle_ms"] = (per - idleNs) / 1e6;
    state.counters["pets_eating"] = r.Eating();
    state.counters["pets_in_room"] = r.InRoom();
    state.counters["bites"] = bitten;
}

void BM_HeldScenarioTwoPetsRealTime(benchmark::State& state)
{
    const long frames = state.range(0);
    const benchstage::HeadlessRun run("kovi-held-bench-run", KOVI_PET_FIXTURE);
    if (!run.ok) {
        state.SkipWithError("the two dogs could not be made");
        return;
    }
    // The scenario is over by frame 140; the short run ends just after it.
    constexpr long kShort = 200;
    double best = 1e30, shortest = 1e30;
    for (auto _ : state) {
        const std::vector<std::string> held{"--input", KOVI_HELD_INPUT};
        const double ns = run.Run(frames, 7, held), few = run.Run(kShort, 7, held);
        if (ns < 0 || few < 0) {
            state.SkipWithError("the program did not run");
            break;
        }
        best = std::min(best, ns);
        shortest = std::min(shortest, few);
    }
    // The whole run, start-up included, and the frames alone (the long run over the short one).
    state.counters["run_ms"] = best / 1e6;
    state.counters["times_real_time"] = double(frames) * kTickNs / best;
    state.counters["frames_times_real_time"] = double(frames - kShort) * kTickNs / std::max(best - shortest, 1e6);
}

} // namespace

BENCHMARK(BM_TenPetsEating)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeldScenarioTwoPetsRealTime)->ArgName("frames")->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
