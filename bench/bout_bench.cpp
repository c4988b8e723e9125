// Five pairs of our dogs in two-pet bouts (three cat fights, two tugs over a toy) among 20 of our toys in the
// Family Room: one world frame (Oberon::Run) against the same room with the ten pets standing in state 0 and
// against the room with nothing in it, measured in the same run. A bout that ends is started again at once, so
// every measured frame has five bouts running. Reports the three frames and the bouts' own cost per frame
// (bouts minus standing pets); the goal is under 0.3 ms.
#include "Kovi/behaviour/engine/GoalManager.h"
#include "PetWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPairs = 5;
constexpr int kToys = 20;

struct World : benchstage::PetWorld {
    World() : PetWorld("kovi-bout-bench", KOVI_PET_FIXTURE, 2 * kPairs) {}

    // The pets, come in through the door, stand in pairs along the floor among the toys; false when a pet does
    // not come in.
    bool Fill()
    {
        if (!BringInPets([](int i) { return XPoint(120 + (i / 2) * 180 + (i % 2) * 60, 560); })) return false;
        toys = AddToys(kToys);
        for (int i = 0; i < 40; ++i) benchstage::NextFrame();
        Stand();
        return true;
    }

    // Every pet standing in state 0 with goal processing off: what the bouts are measured against.
    void Stand()
    {
        for (PetSprite* pet : pets) {
            pet->NewState(0);
            pet->DetachSprites(-1, 666);
            pet->mBouts = BoutRecord();
            if (GoalManager* goals = pet->GetGoalManager()) goals->SetGoalProcessing(false);
        }
    }

    // Pairs 0, 2 and 4 fight as cats, pairs 1 and 3 tug over a toy; a pair whose bout ended starts again.
    void KeepBoutsRunning()
    {
        for (int p = 0; p < kPairs; ++p) {
            PetSprite& a = *pets[2 * p];
            PetSprite& b = *pets[2 * p + 1];
            const bool tug = p % 2 == 1;
            auto inBout = [tug](PetSprite& pet) {
                const int s = pet.GetCurrentState();
                return tug ? s >= eStateTuggingToSnagging && s <= eStateTugEnd
                           : s >= eStateCatFighter && s <= eStateCatFightEnd;
            };
            if (inBout(a) && inBout(b)) continue;
            a.NewState(0);
            b.NewState(0);
            if (tug) {
                ToySprite* toy = toys[p];
                if (!toy) continue;
                b.DetachSprites(-1, 666);
                a.AttachSprite(toy, a.MapFromUBall(UBall(3)), 1, -1, nullptr, true, eStackModePlain);
                a.Perception().target = &b;
                a.NewState(eStateTugger);
                b.TugOfWarWithSprite1(&a);
            } else {
                a.mBouts.catFighting = b.mBouts.catFighting = true;
                a.CatFight2(&b, true);
                b.CatFight2(&a, false);
            }
        }
    }

    std::vector<ToySprite*> toys;
};

// Nanoseconds of one world frame, the best of several timed batches; `between` runs before each frame, untimed.
template <class Between>
double BestFrameNs(Between between)
{
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        double total = 0;
        for (int i = 0; i < 40; ++i) {
            between();
            const auto t0 = Clock::now();
            benchstage::NextFrame();
            benchmark::ClobberMemory();
            total += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        }
        best = std::min(best, total / 40);
    }
    return best;
}

void BM_BoutFrame(benchmark::State& state)
{
    static World* world = new World;
    World& w = *world;
    if (!w.Ready()) {
        state.SkipWithError("the Family Room or the adopted pets did not load");
        return;
    }
    static double emptyNs = 0, standingNs = 0;
    if (w.pets.empty()) {
        emptyNs = BestFrameNs([] {});
        if (!w.Fill()) {
            state.SkipWithError("a pet was not built or did not come in through the door");
            return;
        }
        standingNs = BestFrameNs([&w] { w.Stand(); });
    }
    double total = 0;
    int bouts = 0;
    for (auto _ : state) {
        w.KeepBoutsRunning();
        const auto t0 = Clock::now();
        benchstage::NextFrame();
        benchmark::ClobberMemory();
        total += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        for (PetSprite* pet : w.pets) bouts += pet->GetCurrentState() >= eStateTuggingToSnagging;
    }
    const double per = total / double(state.iterations());
    state.counters["bout_frame_ns"] = per;
    state.counters["standing_frame_ns"] = standingNs;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["bouts_cost_ns"] = per - standingNs;
    state.counters["pets_in_bouts"] = double(bouts) / double(state.iterations());
    state.counters["pets_in_room"] = w.InRoom();
}
BENCHMARK(BM_BoutFrame)->Iterations(400);

} // namespace

BENCHMARK_MAIN();
