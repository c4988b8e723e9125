/*
 * Checks the entries that stand in the registry for goals and plans not built yet, and the base
 * state. The tests walk the registry by number, pick out the placeholders with dynamic_cast and
 * dispatch each to a recording pet, so entries of other types are passed over. A placeholder goal
 * must finish on its first dispatch and a placeholder plan must report failure, so neither keeps a
 * pet waiting. The sink set in SetUp fills the list of lines that the first test compares.
 */
#include "../BehaviourTestSupport.h"

#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/goals/PlaceholderGoals.h"
#include "Kovi/behaviour/plans/PlaceholderPlans.h"
#include "Platform/Trace.h"

#include <string>

namespace behaviourtest {
namespace {

class PlaceholderBehaviourTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        platform::SetTraceSink([this](unsigned, const char* line) { traced.emplace_back(line); },
                               platform::kTraceBehaviour);
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it is removed before the base teardown runs and the
        // fixture goes away.
        platform::SetTraceSink({});
        BehaviourTest::TearDown();
    }
    std::vector<std::string> traced;
};

TEST_F(PlaceholderBehaviourTest, TheBaseStateOnlyTraces)
{
    RecordingPet pet;
    // Lines traced while the pet was built are dropped, so the comparison sees only what
    // UpdateState wrote.
    traced.clear();
    pet.UpdateState();
    EXPECT_EQ(traced, (std::vector<std::string>{"Not a state..."}));
    EXPECT_TRUE(pet.goals->calls.empty());
}

TEST_F(PlaceholderBehaviourTest, AGoalNotBuiltYetFinishesAtOnceAndIsNeverProposed)
{
    RecordingPet pet;
    for (int goal = 0; goal < ePetGoalCount; ++goal) {
        if (!dynamic_cast<PlaceholderGoal*>(SBehaviorRegistry::s_registeredGoals[goal])) continue;
        SCOPED_TRACE(SBehaviorRegistry::GetGoalStringName(goal));
        GoalToken token(goal, 75, nullptr, nullptr, -1, -1, -1);
        pet.DispatchGoals(goal, token);
        EXPECT_EQ(token.status, eGoalFinished);

        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> t1, t2;
        EXPECT_EQ(SBehaviorRegistry::s_registeredGoals[goal]->Filter(pet, eSearchIdling, eNoEvent, priority, t1, t2,
                                                                     p1, p2, p3),
                  0);
        EXPECT_EQ(priority, 0);
    }
    EXPECT_TRUE(pet.goals->calls.empty());
}

TEST_F(PlaceholderBehaviourTest, APlanNotBuiltYetReportsThePlanFailed)
{
    RecordingPet pet;
    size_t placeholders = 0;
    for (int plan = 0; plan < ePetPlanCount; ++plan) {
        if (!dynamic_cast<PlaceholderPlan*>(SBehaviorRegistry::s_registeredPlans[plan])) continue;
        ++placeholders;
        PlanToken token(plan, nullptr, nullptr, -1, -1, -1);
        pet.DispatchPlans(token);
    }
    // One report is expected for each placeholder dispatched; with none registered both lists are
    // empty and still match.
    EXPECT_EQ(pet.goals->calls, std::vector<std::string>(placeholders, "plan failure"));

    // A character that is no pet has no goal manager: nothing happens.
    CharacterSprite character;
    PlanToken token(ePlanTossSpriteWithPet, nullptr, nullptr, -1, -1, -1);
    SBehaviorRegistry::DispatchPlan(character, token, ePlanTossSpriteWithPet);
    SBehaviorRegistry::DispatchState(character, false, false, eStateLocomote);
}

} // namespace
} // namespace behaviourtest
