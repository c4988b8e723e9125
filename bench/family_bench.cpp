// Ten of our dogs among 20 of our toys in the Family Room, each kept on one goal: one world frame (Oberon::Run)
// against the same room with nothing in it, measured in the same run. A goal that ends is given again at once, so
// every measured frame has all ten at it. Three mixes: misbehaving (making a mess of the toys or a naughty action);
// fleeing a toy, racing across the play area, rolling and tossing a toy in pairs; and five mothers nursing their
// newborns, the newborns being five of the same dogs made newborn by their age alone. The goal for each is under
// 0.3 ms a frame over the same dogs standing about (the empty room's frame is reported beside it). Beside them, a
// toss set-up: where the thrower's toy will land and where the catcher must stand for it, as the toss plan works
// them out (goal: under 0.1 ms).
#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "PetWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchstage::NextFrame;

constexpr int kPets = 10;
constexpr int kToys = 20;
constexpr int kPriority = 100;

struct Order {
    int goal;
    int with;      // the pet's partner (index), or -1
    int toy;       // the toy (index), or -1
    int parameter; // the goal's first parameter
    bool partnerFirst = false; // the partner is the first target too, as a mother hands her newborn its nursing
};

struct World : benchstage::PetWorld {
    explicit World(const char* name) : PetWorld(name, KOVI_PET_FIXTURE, kPets) {}

    // The pets come in and spread over the floor among the toys; their frame standing about is measured, then
    // their goals go on.
    bool Fill()
    {
        if (!BringInPets(benchstage::FloorPoint)) return false;
        toys = AddToys(kToys);
        for (PetSprite* pet : pets)
            if (GoalManager* goals = pet->GetGoalManager()) goals->SetGoalProcessing(false);
        for (int i = 0; i < 20; ++i) NextFrame();
        idleNs = benchstage::BestNs(40, NextFrame);
        for (PetSprite* pet : pets)
            if (GoalManager* goals = pet->GetGoalManager()) goals->SetGoalProcessing(true);
        return true;
    }

    // Each pet whose active goal is not its order's gets it again, on top.
    void KeepGoals(const std::vector<Order>& orders)
    {
        for (size_t i = 0; i < pets.size() && i < orders.size(); ++i) {
            // A pet that left the room through its door is gone from the list; the others keep their orders.
            GoalManager* goals = pets[i] ? pets[i]->GetGoalManager() : nullptr;
            const GoalToken* top = goals ? goals->GetActiveGoalToken() : nullptr;
            if (!goals || (top && top->kind == orders[i].goal)) continue;
            if (orders[i].with >= 0 && !pets[size_t(orders[i].with)]) continue;
            const Order& o = orders[i];
            VrelSprite* target2 = o.with >= 0 ? static_cast<VrelSprite*>(pets[size_t(o.with)]) : Get_EmptySprite();
            VrelSprite* target1 = o.toy >= 0        ? static_cast<VrelSprite*>(toys[size_t(o.toy)])
                                  : o.partnerFirst ? target2
                                                   : Get_EmptySprite();
            goals->AddGoal(GoalToken(o.goal, kPriority, target1, target2, o.parameter, -1, -1));
        }
    }

    int Running(const std::vector<Order>& orders) const
    {
        int n = 0;
        for (size_t i = 0; i < pets.size() && i < orders.size(); ++i) {
            GoalManager* goals = pets[i] ? pets[i]->GetGoalManager() : nullptr;
            const GoalToken* top = goals ? goals->GetActiveGoalToken() : nullptr;
            n += top && top->kind == orders[i].goal;
        }
        return n;
    }

    std::vector<ToySprite*> toys;
    double idleNs = 0;
};

// One world for the executable (the world is global): the empty room is measured before the pets come in.
World& TheWorld(double*& emptyNs)
{
    static World* world = new World("kovi-family-bench");
    static double empty = 0;
    if (world->pets.empty() && world->Ready()) {
        empty = benchstage::BestNs(40, NextFrame);
        if (!world->Fill()) world->pets.clear();
    }
    emptyNs = &empty;
    return *world;
}

void MeasureKeptGoals(benchmark::State& state, const std::vector<Order>& orders)
{
    double* emptyNs = nullptr;
    World& w = TheWorld(emptyNs);
    if (w.pets.size() < size_t(kPets)) {
        state.SkipWithError("the Family Room or our dogs did not load");
        return;
    }
    // Settle into the goals before measuring.
    for (int i = 0; i < 100; ++i) {
        w.KeepGoals(orders);
        NextFrame();
    }
    const auto t0 = Clock::now();
    for (auto _ : state) {
        w.KeepGoals(orders);
        NextFrame();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = *emptyNs;
    state.counters["over_empty_ms"] = (per - *emptyNs) / 1e6;
    state.counters["idle_frame_ns"] = w.idleNs;
    state.counters["over_idle_ms"] = (per - w.idleNs) / 1e6;
    state.counters["pets_on_their_goal"] = w.Running(orders);
    state.counters["pets_in_room"] = w.InRoom();
}

// Every pet misbehaves: the naughty goal makes a mess of the toys or plays a naughty action.
void BM_TenPetsMisbehavingAmongTwentyToys(benchmark::State& state)
{
    MeasureKeptGoals(state, std::vector<Order>(kPets, Order{eGoalNaughty, -1, -1, -1}));
}

// Four pets flee a toy, two race across the play area, two roll, and one pair tosses a toy to each other.
void BM_TenPetsFleeingRunningTossingAmongTwentyToys(benchmark::State& state)
{
    const std::vector<Order> orders = {
        {eGoalRunAwayFromSprite, -1, 0, 0}, {eGoalRunAwayFromSprite, -1, 1, 0}, {eGoalRunAwayFromSprite, -1, 2, 0},
        {eGoalRunAwayFromSprite, -1, 3, 0}, {eGoalRunAround, -1, -1, 36},       {eGoalRunAround, -1, -1, 36},
        {eGoalRollOnGround, -1, -1, -1},    {eGoalRollOnGround, -1, -1, -1},    {eGoalTossSpriteWithPet, 9, 4, 1},
        {eGoalTossSpriteWithPet, 8, 4, 0},
    };
    MeasureKeptGoals(state, orders);
}

// The toss's set-up: the thrower works out where its toy lands, the catcher where it must stand to take it.
void BM_TossSetUp(benchmark::State& state)
{
    double* emptyNs = nullptr;
    World& w = TheWorld(emptyNs);
    if (w.pets.size() < 2) {
        state.SkipWithError("the Family Room or our dogs did not load");
        return;
    }
    PetSprite& thrower = *w.pets[0];
    PetSprite& catcher = *w.pets[1];
    XPoint caught;
    for (auto _ : state) {
        const int mouth = thrower.MapFromUBall(UBall(20)), paw = thrower.MapFromUBall(UBall(4));
        const int throwAction = thrower.MapFromUAction(520);
        const XPoint landing = thrower.GetBallPointAfterSimulation(
            mouth, throwAction, -1, thrower.GetSpriteRotation1(&thrower), thrower.GetBallPoint(paw), paw);
        const int catchAngle = NormalizeAngleFunc(catcher.GetSpriteRotation1(&thrower) + 128);
        caught = catcher.GetBallPointAfterSimulation(catcher.MapFromUBall(UBall(4)), catcher.MapFromUAction(520), -1,
                                                     catchAngle, landing, catcher.MapFromUBall(UBall(20)));
        benchmark::DoNotOptimize(caught);
    }
    state.counters["catch_x"] = caught.x;
    state.counters["catch_y"] = caught.y;
}

// Five mothers nurse their newborns: each mother walks to hers, lies down beside it and waits, the newborn crawls
// to her and suckles, and both nurse. The odd dogs are newborns for this case only (it runs last all the same).
void BM_FivePairsNursingAmongTwentyToys(benchmark::State& state)
{
    double* emptyNs = nullptr;
    World& w = TheWorld(emptyNs);
    if (w.pets.size() < size_t(kPets)) {
        state.SkipWithError("the Family Room or our dogs did not load");
        return;
    }
    std::vector<int> ages;
    std::vector<Order> orders;
    for (int i = 0; i < kPets; ++i) {
        PetSprite* pet = w.pets[size_t(i)];
        ages.push_back(pet ? PetSprite::GetPetBiorhythm2(pet, eBioAge) : 0);
        const bool newborn = i % 2 == 1;
        if (newborn && pet) PetSprite::SetPetBiorhythm3(pet, eBioAge, KoviInfo::GetNewbornAge());
        orders.push_back(Order{eGoalNurse, newborn ? i - 1 : i + 1, -1, -1, newborn});
    }
    MeasureKeptGoals(state, orders);
    for (int i = 0; i < kPets; ++i)
        if (PetSprite* pet = w.pets[size_t(i)]) PetSprite::SetPetBiorhythm3(pet, eBioAge, ages[size_t(i)]);
}

} // namespace

BENCHMARK(BM_TenPetsMisbehavingAmongTwentyToys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenPetsFleeingRunningTossingAmongTwentyToys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TossSetUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FivePairsNursingAmongTwentyToys)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
