// The goal manager's frame work: UpdateGoals for ten pets whose goals run plans, and one goal search over every
// registered goal, each against a memcpy of the ten goal slots measured in the same run. Goals: a frame of ten
// pets under 20 us, a search under 50 us.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/GoalTokenLink.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A goal with a light filter (every third goal is wanted, with a desire of its own) whose Execute starts the
// watch plan and never finishes.
class BenchGoal final : public Goal {
public:
    using Goal::Goal;
    Goal* Clone() const override { return new BenchGoal(*this); }
    void Execute(CharacterSprite&, GoalToken& token) override
    {
        token.plan.kind = ePlanWatchClouds;
        token.status = eGoalRunning;
    }
    int Filter(CharacterSprite&, GoalSearchContext, EventName, int& priority, XTSmartPtr<VrelSprite>&,
               XTSmartPtr<VrelSprite>&, int&, int&, int&) override
    {
        if (mRegistryIndex % 3 != 0) return 0;
        priority = 40 + mRegistryIndex % 40;
        return 10 + mRegistryIndex;
    }
};

// A plan of four steps that each watch for a second of updates and then move on, the last one round again.
class BenchPlan final : public Plan {
public:
    using Plan::Plan;
    Plan* Clone() const override { return new BenchPlan(*this); }
    void Execute(CharacterSprite&, PlanToken& token) override
    {
        const int phase = token.stepIndex % 4;
        if (phase == eStepEnter) token.status = ePlanRunning;
        else if (phase == eStepRun && token.stepSeconds >= 1) token.status = ePlanAdvance;
        if (token.stepIndex >= 16) token.stepIndex = 0;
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
    KoviInfo record;
};

struct Setup {
    Setup()
    {
        NewGlobals();
        SBehaviorRegistry::Initialize();
        for (int n = 0; n < SBehaviorRegistry::GetGoalCount(); ++n) {
            const Goal* old = SBehaviorRegistry::s_registeredGoals[n];
            const BenchGoal goal(old->GetClassID(), old->GetName(), true, old->GetOwnerTag());
            delete SBehaviorRegistry::ReplaceGoal(goal, n);
        }
        delete SBehaviorRegistry::ReplacePlan(BenchPlan(eNoPlan, "watchClouds", kDefaultOwnerTag), ePlanWatchClouds);
        platform::GlobalRandom().Seed(99);
        for (int i = 0; i < kPets; ++i) {
            pets.push_back(std::make_unique<BenchPet>());
            GoalManager& goals = *pets.back()->GetGoalManager();
            goals.SetGoalProcessing(true);
            for (int g = 0; g < GoalManager::kSlots; ++g)
                goals.AddGoal(GoalToken(g * 3, 90 - g * 5, nullptr, nullptr, -1, -1, -1));
        }
        searcher = std::make_unique<BenchPet>();
        for (int n = 0; n < SBehaviorRegistry::GetGoalCount(); n += 3)
            searcher->record.associations->ReinforceAssociation(static_cast<const VrelSprite*>(nullptr),
                                                                GetGoalClassID(n), n % 7 - 3);
    }
    // A new frame for the goal managers' per-frame count.
    void NextFrame() { ++Get_ShlGlobals()->mFrameCount; }

    static constexpr int kPets = 10;
    std::vector<std::unique_ptr<BenchPet>> pets;
    std::unique_ptr<BenchPet> searcher;
};

Setup& TheSetup()
{
    static Setup* setup = new Setup;
    return *setup;
}

// Nanoseconds to copy the ten slots of one goal stack: the best of many timed batches.
double SlotCopyNs()
{
    std::vector<GoalToken> from(GoalManager::kSlots);
    std::vector<unsigned char> to(sizeof(GoalToken) * GoalManager::kSlots);
    constexpr int kCopies = 1000;
    double best = 1e30;
    for (int batch = 0; batch < 50; ++batch) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kCopies; ++i) {
            void* source = from.data();
            benchmark::DoNotOptimize(source);
            std::memcpy(to.data(), source, to.size());
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kCopies);
    }
    return best;
}

void Report(benchmark::State& state, double perNs, double baselineNs)
{
    state.counters["us"] = perNs / 1000.0;
    state.counters["slot_copy_ns"] = baselineNs;
    state.counters["ratio"] = perNs / baselineNs;
}

void BM_UpdateGoalsTenPets(benchmark::State& state)
{
    Setup& s = TheSetup();
    const double baseline = SlotCopyNs();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        s.NextFrame();
        for (auto& pet : s.pets) pet->GetGoalManager()->UpdateGoals();
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(state.iterations()),
           baseline);
}

void BM_SearchAllGoals(benchmark::State& state)
{
    Setup& s = TheSetup();
    const double baseline = SlotCopyNs();
    GoalManager& goals = *s.searcher->GetGoalManager();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        s.NextFrame();
        goals.SearchAndAddGoal(eSearchIdling, eNoEvent, nullptr, nullptr, false);
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(state.iterations()),
           baseline);
}

} // namespace

BENCHMARK(BM_UpdateGoalsTenPets);
BENCHMARK(BM_SearchAllGoals);

BENCHMARK_MAIN();
