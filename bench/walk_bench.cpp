// Ten of our dogs walking among twenty of our toys in the Family Room: one world frame (Oberon::Run) while every
// pet walks to a toy (a new one each time it arrives), against the same room's frame with nothing in it, in the
// same run; the goal for the walking pets is under 0.3 ms a frame. Beside it, the walk's blend-align trial (a
// snapshot of the script state, a transition tried out step by step, the snapshot restored) against a memcpy of
// the script state it saves.
#include "PetWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPets = 10;
constexpr int kToys = 20;

struct WalkWorld : benchstage::PetWorld {
    WalkWorld() : PetWorld("kovi-walk-bench", KOVI_PET_FIXTURE, kPets) {}

    // The pets, come in through the door, spread over the floor among the toys; false without a pet or a toy.
    bool Fill()
    {
        if (!FillRoom(kToys)) return false;
        pets[0]->GetAllToys(false, nullptr, toys, false, false);
        for (int i = 0; i < 20; ++i) Frame();
        return toys.GetCount() > 0;
    }

    // One world frame; a pet that is not walking is sent to the next toy.
    void Frame()
    {
        for (size_t i = 0; i < pets.size(); ++i) {
            PetSprite* pet = pets[i];
            const int s = pet->GetCurrentState();
            if (s == eStateLocomote || s == eStatePerformLocomote || s == eStateSpinOnAFoot ||
                s == eStateTripAndSkid)
                continue;
            pet->ResetLocomoteVariables0();
            pet->Perception().locomotion.mode = 0;
            pet->LocomoteToSprite1(toys[int(next++ % toys.GetCount())].get());
        }
        benchstage::NextFrame();
    }

    tlvector<XTSmartPtr<VrelSprite>> toys;
    size_t next = 0;
    double emptyNs = -1;
};

WalkWorld& World()
{
    static WalkWorld* world = new WalkWorld;
    return *world;
}

void BM_WalkingFrame(benchmark::State& state)
{
    WalkWorld& w = World();
    if (!w.Ready()) {
        state.SkipWithError("the Family Room or the adopted pets did not load");
        return;
    }
    if (w.pets.empty()) {
        w.emptyNs = benchstage::BestNs(40, benchstage::NextFrame);
        if (!w.Fill()) {
            state.SkipWithError("a pet did not come in through the door, or no toy");
            return;
        }
    }
    const auto t0 = Clock::now();
    for (auto _ : state) {
        w.Frame();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    int walking = 0;
    for (PetSprite* pet : w.pets) walking += pet->GetCurrentState() == eStatePerformLocomote;
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = w.emptyNs;
    state.counters["walking_cost_ns"] = per - w.emptyNs;
    state.counters["walking_now"] = walking;
    state.counters["pets_in_room"] = w.InRoom();
}

void BM_BlendAlignTrial(benchmark::State& state)
{
    WalkWorld& w = World();
    if (w.pets.empty() && (!w.Ready() || !w.Fill())) {
        state.SkipWithError("no pet");
        return;
    }
    PetSprite& pet = *w.pets[0];
    int steps = 0;
    for (auto _ : state) {
        pet.SaveEnvironment(false);
        pet.ResetStack(eResetSoft, 5);
        pet.PushTransitionToNeutralPos(pet.MapFromUNeutral(1));
        for (int i = 0; i < PetSprite::kMostBlendAlignPops; ++i, ++steps)
            if (pet.ScriptSprite::PopScript() & kStepStackRanOut) break;
        benchmark::DoNotOptimize(pet.GetBallPoint(0));
        pet.RestoreEnvironment();
    }
    state.counters["steps_per_trial"] = double(steps) / double(state.iterations());
}

void BM_ScriptStateMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> from(sizeof(ScriptSpriteState), 1), to(sizeof(ScriptSpriteState));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(from.size());
}

} // namespace

BENCHMARK(BM_WalkingFrame)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendAlignTrial)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptStateMemcpy)->Unit(benchmark::kNanosecond);
BENCHMARK_MAIN();
