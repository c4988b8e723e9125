// One frame of perception for 10 pets in a play scene: each handles 5 events and runs its per-frame handlers
// and emotions, against an empty frame of the same world (each pet walks an empty queue). Goal: under 100 µs a
// frame.
#include "BenchScene.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/pet/EmotionManager.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPets = 10;

struct World : benchscene::Scene {
    World() : Scene("kovi5-perception-bench")
    {
        for (VrelSprite* toy : {&ball, &balloon}) {
            toy->SetAdjValue(eAdjType, 6);
            area.AddVrel(*toy, -1);
        }
        ball.SetSessionID(103);
        ball.SetDrawRect(XRect(300, 320, 310, 330));
        balloon.SetSessionID(104);
        balloon.SetDrawRect(XRect(900, 100, 910, 110));
        AddPets(kPets, [](int id) { return XRect(100 + id, 300, 140 + id, 340); });
    }

    VrelSprite ball, balloon;
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

void BM_EmptyFrame(benchmark::State& state) { benchscene::EmptyFrame(state, TheWorld()); }

void BM_PerceptionFrame(benchmark::State& state)
{
    World& w = TheWorld();
    int64_t queued = 0;
    for (auto _ : state) {
        for (auto& pet : w.pets) {
            pet->PushEvent(eEventGrabbed, &w.ball, &w.cursor);
            pet->PushEvent(eEventCursorUpdate, &w.empty, &w.cursor);
            pet->PushEvent(eEventLoudNoise, &w.balloon, &w.cursor);
            pet->PushEvent(eEventUsedSprite, &w.ball, w.pets.front().get());
            pet->PushEvent(eEventDropped, &w.ball, &w.cursor);
            queued += pet->GetEventList().GetEntries().GetCount();
            // The perception part of the pet's update, in its order.
            pet->HandleEvents();
            pet->HandleMiscEnvironment();
            pet->HandleMiscLayering();
            pet->HandleSocialAwareness();
            pet->HandleUserTugging();
            pet->HandlePetting();
            pet->HandleBiorhythms();
            pet->HandleEvents();
            pet->GetEmotionManager()->UpdateEmotions();
            // The requests of one frame would fill the stack for good; each frame starts from an empty one.
            pet->GetGoalManager()->DeleteAllGoalsBeyondIndex(-1, true);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    // Every push was queued: the pets stand in the scene.
    state.counters["events"] = benchmark::Counter(double(queued), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerceptionFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
