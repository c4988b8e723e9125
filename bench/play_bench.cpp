// Ten of our dogs, built from adopted pet files as the carrying case builds them, in our Family Room among twenty
// of our toys: one world frame (Oberon::Run) while they fetch with each other or stalk toys, and while they sleep,
// each against the same room's frame with nothing in it and with the same dogs standing about, measured in the same
// run. The goals are under 0.3 ms a frame for fetching or stalking and under 0.1 ms for sleeping: what the
// behaviour adds over the dogs standing about.
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/toys/EmptySprite.h"
#include "PetWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchstage::NextFrame;

constexpr int kPets = 10;
constexpr int kToys = 20;

struct Room : benchstage::PetWorld {
    Room() : PetWorld("kovi-play-bench", KOVI_PET_FIXTURE, kPets) {}

    // The dogs come in and stand spread over the floor among the toys, their own goals off; false when one is
    // not built or does not come in.
    bool Fill()
    {
        if (!BringInPets(benchstage::FloorPoint)) return false;
        for (ToySprite* toy : AddToys(kToys)) toys.push_back(toy);
        for (PetSprite* pet : pets)
            if (GoalManager* goals = pet->GetGoalManager()) goals->SetGoalProcessing(false);
        for (int i = 0; i < 20; ++i) NextFrame();
        return true;
    }

    // Each pet is given its goal afresh whenever it has none, so that the measured frames keep it busy.
    void Keep(const std::function<GoalToken(int)>& goal)
    {
        for (int i = 0; i < kPets; ++i) {
            GoalManager* goals = pets[size_t(i)]->GetGoalManager();
            if (!goals) continue;
            goals->SetGoalProcessing(true);
            if (goals->GetGoal(0).kind == -1) goals->AddGoal(goal(i));
        }
    }

    int Running(std::initializer_list<int> goals) const
    {
        int n = 0;
        for (PetSprite* pet : pets)
            if (const GoalManager* manager = pet->GetGoalManager())
                for (int goal : goals) n += manager->GetGoal(0).kind == goal;
        return n;
    }

    void StopAll()
    {
        for (PetSprite* pet : pets)
            if (GoalManager* goals = pet->GetGoalManager()) {
                goals->DeleteAllGoalsBeyondIndex(-1, true);
                goals->SetGoalProcessing(false);
            }
    }

    std::vector<ToySprite*> toys;
};

// The empty room's frame, and the frame of the same room with the pets standing about, goals off.
struct Baselines {
    double emptyNs = 0;
    double idleNs = 0;
};

Room& TheRoom(Baselines& baselines, bool& ok)
{
    static Room* room = nullptr;
    static Baselines measured;
    static bool filled = false;
    if (!room) {
        room = new Room;
        measured.emptyNs = benchstage::BestNs(40, NextFrame);
        filled = room->Fill();
        if (filled) measured.idleNs = benchstage::BestNs(40, NextFrame);
    }
    baselines = measured;
    ok = filled;
    return *room;
}

// Measures frames while `keep` gives the pets their goals; reports the frame over the empty room.
void Measure(benchmark::State& state, Room& room, const Baselines& baselines, const std::function<void()>& keep,
             const std::function<int()> busy)
{
    for (int i = 0; i < 40; ++i) {
        keep();
        NextFrame();
    }
    double spent = 0;
    long frames = 0;
    int busiest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        keep();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        NextFrame();
        spent += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        ++frames;
        benchmark::ClobberMemory();
        busiest = std::max(busiest, busy());
    }
    const double per = frames ? spent / double(frames) : 0;
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = baselines.emptyNs;
    state.counters["over_empty_ms"] = (per - baselines.emptyNs) / 1e6;
    state.counters["idle_frame_ns"] = baselines.idleNs;
    state.counters["over_idle_ms"] = (per - baselines.idleNs) / 1e6;
    state.counters["pets_busy"] = busiest;
    state.counters["pets_in_room"] = room.InRoom();
    room.StopAll();
}

void BM_TenPetsFetchingOrStalkingAmongTwentyToys(benchmark::State& state)
{
    Baselines baselines;
    bool ok = false;
    Room& room = TheRoom(baselines, ok);
    if (!ok) {
        state.SkipWithError("the Family Room or our dogs did not load");
        return;
    }
    // Pets 0-4 fetch toys 0-4 with pets 5-9 as their partners; pets 5-9 stalk toys 10-14.
    const auto goal = [&room](int i) {
        if (i < kPets / 2)
            return GoalToken(eGoalPlayFetch, 99, room.toys[size_t(i)], room.pets[size_t(i + kPets / 2)].get(), -1, -1,
                             -1);
        return GoalToken(eGoalStalkAttackSprite, 99, room.toys[size_t(i + 5)], Get_EmptySprite(), -1, -1, -1);
    };
    Measure(
        state, room, baselines, [&] { room.Keep(goal); },
        [&] { return room.Running({eGoalPlayFetch, eGoalStalkAttackSprite}); });
}

void BM_TenPetsSleeping(benchmark::State& state)
{
    Baselines baselines;
    bool ok = false;
    Room& room = TheRoom(baselines, ok);
    if (!ok) {
        state.SkipWithError("the Family Room or our dogs did not load");
        return;
    }
    // Tired enough never to wake while measured.
    const auto keep = [&room] {
        for (PetSprite* pet : room.pets) PetSprite::SetPetBiorhythm3(pet, eBioEnergy, 5);
        room.Keep([](int) { return GoalToken(eGoalSleep, 99, Get_EmptySprite(), Get_EmptySprite(), 1, -1, -1); });
    };
    Measure(state, room, baselines, keep, [&] { return room.Running({eGoalSleep}); });
}

} // namespace

BENCHMARK(BM_TenPetsFetchingOrStalkingAmongTwentyToys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenPetsSleeping)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
