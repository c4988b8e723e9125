// What the goal-manager and plan-step tests share: goals and plans whose Execute and Filter the test writes,
// installed over the registry's placeholders, and a pet whose answers to the goal manager the test sets.
#pragma once
#include "BehaviourTestSupport.h"
#include "Kovi/behaviour/engine/BehaviorChecker.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/GoalTokenLink.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/Personality.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "Support/TestBreed.h"

namespace behaviourtest {

class ScriptedGoal : public Goal {
public:
    using ExecuteFn = std::function<void(CharacterSprite&, GoalToken&)>;
    // Answers the desire and may set the priority.
    using FilterFn = std::function<int(int& priority)>;

    ScriptedGoal(short classID, const char* name) : Goal(classID, name, true, kDefaultOwnerTag) {}
    Goal* Clone() const override { return new ScriptedGoal(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override
    {
        if (execute) execute(pet, token);
    }
    int Filter(CharacterSprite&, GoalSearchContext, EventName, int& priority, XTSmartPtr<VrelSprite>&,
               XTSmartPtr<VrelSprite>&, int&, int&, int&) override
    {
        return filter ? filter(priority) : 0;
    }
    void SetFlag(int flag, bool on) { mFlags[flag] = on; }

    ExecuteFn execute;
    FilterFn filter;
};

class ScriptedPlan : public Plan {
public:
    using ExecuteFn = std::function<void(CharacterSprite&, PlanToken&)>;
    using Plan::Plan;
    Plan* Clone() const override { return new ScriptedPlan(*this); }
    void Execute(CharacterSprite& pet, PlanToken& token) override
    {
        if (execute) execute(pet, token);
    }
    ExecuteFn execute;
};

// Puts a scripted goal in place of the registered one at the number (same class id and name).
inline void InstallGoal(int number, ScriptedGoal::ExecuteFn execute, ScriptedGoal::FilterFn filter = {},
                        bool blocksSearch = false, bool keepWhenInterrupted = true)
{
    ScriptedGoal goal(GetGoalClassID(number), SBehaviorRegistry::GetGoalStringName(number));
    goal.execute = std::move(execute);
    goal.filter = std::move(filter);
    goal.SetFlag(Goal::kBlockSearchFlag, blocksSearch);
    goal.SetFlag(Goal::kKeepFlag, keepWhenInterrupted);
    delete SBehaviorRegistry::ReplaceGoal(goal, number);
}

inline void InstallPlan(int number, ScriptedPlan::ExecuteFn execute)
{
    ScriptedPlan plan(eNoPlan, SBehaviorRegistry::GetPlanStringName(number), kDefaultOwnerTag);
    plan.execute = std::move(execute);
    delete SBehaviorRegistry::ReplacePlan(plan, number);
}

// A goal Execute that starts the plan and lets it run.
inline ScriptedGoal::ExecuteFn RunsPlan(int plan)
{
    return [plan](CharacterSprite&, GoalToken& token) {
        if (token.status == eGoalNew) {
            token.plan.kind = plan;
            token.status = eGoalRunning;
        } else {
            token.status = eGoalFinished;
        }
    };
}

inline ScriptedGoal::ExecuteFn FinishesAtOnce()
{
    return [](CharacterSprite&, GoalToken& token) { token.status = eGoalFinished; };
}

// A pet with a record to learn in, whose answers to the goal manager the test sets.
class GoalPet : public TestBreed<> {
public:
    explicit GoalPet(int16_t id = 7)
    {
        SetSessionID(id);
        record.associations = std::make_unique<AssociationMatrix>();
        SetKoviInfo(&record);
    }

    bool AreWeAsleep() const override { return asleep; }
    bool IsSpriteInContainer1(VrelSprite*) const override { return inContainer; }
    void GenerateNewGoal() override
    {
        ++generated;
        if (generate) generate(*this);
    }
    void FilterGoal(int goal, int* priority, VrelSprite*, VrelSprite*) override
    {
        if (filter) filter(goal, *priority);
    }
    bool MaybeAddPauseGoal(int goal) override
    {
        pauses.push_back(goal);
        return pauseAnswer;
    }
    void CleanUpAfterPreviousGoal() override { ++cleanUps; }

    GoalManager& Goals() { return *GetGoalManager(); }
    // The pet's attitude towards the goal (with no target) becomes 50 + delta.
    void LearnGoal(int goal, int delta)
    {
        record.associations->ReinforceAssociation(static_cast<const VrelSprite*>(nullptr),
                                                  GetGoalClassID(goal), delta);
    }

    KoviInfo record;
    bool asleep = false;
    bool inContainer = false;
    bool pauseAnswer = false;
    int generated = 0;
    int cleanUps = 0;
    std::vector<int> pauses;
    std::function<void(GoalPet&)> generate;
    std::function<void(int goal, int& priority)> filter;
};

// A stage object the pet may know.
class GoalToy : public VrelSprite {
public:
    explicit GoalToy(uint16_t classID, const char* name = "toy")
    {
        SetLoadInfo(LoadInfo(-1, name));
        mClassID = classID;
    }
};

// The used slots as (goal, priority), top first.
inline std::vector<std::pair<int, int>> Slots(const GoalManager& goals)
{
    std::vector<std::pair<int, int>> used;
    for (int i = 0; i < GoalManager::kSlots; ++i)
        if (goals.GetGoal(i).kind != -1) used.emplace_back(goals.GetGoal(i).kind, goals.GetGoal(i).priority);
    return used;
}

inline GoalToken MakeGoal(int goal, int priority, VrelSprite* target1 = nullptr, VrelSprite* target2 = nullptr)
{
    return GoalToken(goal, priority, target1, target2, -1, -1, -1);
}

// The registry filled, a virtual clock, a seeded generator and the behaviour trace lines collected.
class GoalTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        mPrevious = platform::SetClockSource(&clock);
        platform::GlobalRandom().Seed(1234);
        platform::SetTraceSink([this](unsigned, const char* line) { traced.emplace_back(line); },
                               platform::kTraceBehaviour);
    }
    void TearDown() override
    {
        platform::SetTraceSink({});
        BehaviorChecker::Stop();
        BehaviorTrace::Close();
        platform::SetClockSource(mPrevious);
        BehaviourTest::TearDown();
    }
    bool Traced(const std::string& part) const
    {
        for (const std::string& line : traced)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    platform::VirtualClock clock{1000, 1700000000};
    std::vector<std::string> traced;

private:
    platform::ClockSource* mPrevious = nullptr;
};

} // namespace behaviourtest
