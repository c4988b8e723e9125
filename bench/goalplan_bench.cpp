// The goal and plan frame at its two hot spots. A full goal search for each of ten pets over every registered
// goal (each behind the common filter gates), with the behaviour test room's toys about (its table repeated to
// twenty), against an empty frame of the same ten pets (the goal: under 0.5 ms a frame); and ten pets stepping stepped plans through the common tail, against a
// memcpy of their goal slots (the goal: under 20 us a frame).
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/engine/SteppedPlan.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Random.h"
#include "Support/BehaviourTestRoom.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Every goal filters as a built one does: the gates, then a look at what its target is, and a weight.
class GatedGoal final : public Goal {
public:
    GatedGoal(const Goal& like) : Goal(like.GetClassID(), like.GetName(), true, like.GetOwnerTag())
    {
        SetFlagMask(like.GetFlagMask());
    }
    Goal* Clone() const override { return new GatedGoal(*this); }
    void Execute(CharacterSprite&, GoalToken& token) override
    {
        if (token.status == eGoalNew) token.plan.kind = ePlanWatchClouds;
        else token.status = eGoalFinished;
    }
    int Filter(CharacterSprite& pet, GoalSearchContext, EventName, int& priority, XTSmartPtr<VrelSprite>& target1,
               XTSmartPtr<VrelSprite>&, int&, int&, int&) override
    {
        if (!PassesFilterGates(pet)) return 0;
        if (!target1 || target1->GetAdjValue(EAdj(mRegistryIndex % eAdjCount)) < 10) return 0;
        priority = 60;
        return 10 + mRegistryIndex;
    }
};

// Four steps; each enters, waits a second and reports success, so the tail advances it; the last closes.
class TailPlan final : public SteppedPlan {
public:
    using SteppedPlan::SteppedPlan;
    Plan* Clone() const override { return new TailPlan(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override
    {
        if (PhaseOf(token.stepIndex) != eStepRun || token.stepSeconds < 1) return;
        if (StepOf(token.stepIndex) == 3) GoToStep(pet, token, 0);
        else pet.GetGoalManager()->SetPlanStepStatus(ePlanStepSucceeded);
    }
};

class BenchPet : public PetSprite {
public:
    BenchPet()
    {
        record.associations = std::make_unique<AssociationMatrix>();
        SetKoviInfo(&record);
    }
    void SetUpBreed(const LoadInfo&, bool) override {}
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
    // The pause after a goal is a goal like any other here; the bench keeps its stacks steady.
    bool MaybeAddPauseGoal(int) override { return false; }
    KoviInfo record;
};

// A toy of the room as its saved record has it: its name, its place and the adjectives that make it what it is.
class RoomToySprite : public VrelSprite {
public:
    RoomToySprite(const behaviourroom::RoomToy& toy, int16_t id, int shift)
    {
        SetSessionID(id);
        std::snprintf(GetLoadInfo().name, sizeof GetLoadInfo().name, "%s", toy.name.c_str());
        SetDrawRect(XRect(toy.rect.left + shift, toy.rect.top, toy.rect.right + shift, toy.rect.bottom));
        for (int a = 0; a < eAdjCount; ++a) SetAdjValue(EAdj(a), -1);
        SetAdjValue(eAdjDensity, 50);
        SetAdjValue(eAdjThickness, 0);
        for (const auto& [adj, value] : toy.adjectives) SetAdjValue(adj, value);
    }
};

struct Setup {
    static constexpr int kPets = 10;
    static constexpr int kToys = 20;

    Setup()
    {
        NewGlobals();
        SBehaviorRegistry::Initialize();
        for (int n = 0; n < SBehaviorRegistry::GetGoalCount(); ++n)
            delete SBehaviorRegistry::ReplaceGoal(GatedGoal(*SBehaviorRegistry::GetGoal(n)), n);
        delete SBehaviorRegistry::ReplacePlan(TailPlan(eNoPlan, "watchClouds", kDefaultOwnerTag), ePlanWatchClouds);
        platform::GlobalRandom().Seed(5);
        const std::vector<behaviourroom::RoomToy> room = behaviourroom::StandardRoomToys();
        if (room.empty()) std::abort();
        // The room's table over and over, each round a little further along the floor.
        for (int i = 0; i < kToys; ++i)
            toys.push_back(std::make_unique<RoomToySprite>(room[size_t(i) % room.size()], int16_t(300 + i),
                                                           20 * (i / int(room.size()))));
        for (int i = 0; i < kPets; ++i) {
            searchers.push_back(std::make_unique<BenchPet>());
            steppers.push_back(std::make_unique<BenchPet>());
            GoalManager& goals = *steppers.back()->GetGoalManager();
            goals.SetGoalProcessing(true);
            goals.AddGoal(GoalToken(eGoalWatchClouds, 80, nullptr, nullptr, -1, -1, -1));
        }
    }
    void NextFrame() { ++Get_ShlGlobals()->mFrameCount; }

    std::vector<std::unique_ptr<RoomToySprite>> toys;
    std::vector<std::unique_ptr<BenchPet>> searchers;
    std::vector<std::unique_ptr<BenchPet>> steppers;
};

Setup& TheSetup()
{
    static Setup* setup = new Setup;
    return *setup;
}

template <class F>
double BestNs(F&& work, int reps)
{
    double best = 1e30;
    for (int batch = 0; batch < 30; ++batch) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) work();
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps);
    }
    return best;
}

void Report(benchmark::State& state, double perNs, double baselineNs, const char* baseline)
{
    state.counters["us"] = perNs / 1000.0;
    state.counters[baseline] = baselineNs;
    state.counters["ratio"] = perNs / baselineNs;
}

void BM_SearchTenPetsAllGoalsTwentyToys(benchmark::State& state)
{
    Setup& s = TheSetup();
    // The frame with nothing to decide: each pet asked for its goal manager and its running goal.
    const double empty = BestNs(
        [&s] {
            for (auto& pet : s.searchers) benchmark::DoNotOptimize(pet->GetActiveGoal());
            benchmark::ClobberMemory();
        },
        1000);
    int turn = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        s.NextFrame();
        for (auto& pet : s.searchers) {
            GoalManager& goals = *pet->GetGoalManager();
            goals.NewResetToDoList();
            goals.SearchGoals(eSearchIdling, eNoEvent, s.toys[size_t(turn++ % Setup::kToys)].get(), nullptr);
            goals.NewAddGoalFromToDoList(false);
            goals.DeleteGoal(0, false);
        }
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(state.iterations()),
           empty, "empty_frame_ns");
}

void BM_StepTenPetsThroughTheTail(benchmark::State& state)
{
    Setup& s = TheSetup();
    std::vector<GoalToken> from(GoalManager::kSlots * Setup::kPets);
    std::vector<unsigned char> to(sizeof(GoalToken) * from.size());
    const double copy = BestNs(
        [&] {
            void* source = from.data();
            benchmark::DoNotOptimize(source);
            std::memcpy(to.data(), source, to.size());
            benchmark::ClobberMemory();
        },
        1000);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        s.NextFrame();
        for (auto& pet : s.steppers) pet->GetGoalManager()->UpdateGoals();
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(state.iterations()),
           copy, "slot_copy_ns");
}

} // namespace

BENCHMARK(BM_SearchTenPetsAllGoalsTwentyToys);
BENCHMARK(BM_StepTenPetsThroughTheTail);

BENCHMARK_MAIN();
