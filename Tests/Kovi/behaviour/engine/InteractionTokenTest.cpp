/*
 * These tests pin how tokens behave as values: what copying, assignment and Initialize each carry
 * over, keep or reset. Those three differ on purpose-built fields such as ledges and the second
 * flag, so swapping one operation for another changes the result. The last two tests cover the
 * date of a history token and the equality and defaults of the prototype classes. Each test builds
 * its own objects; the clock source is the one piece of global state set here, and it is put back
 * at once.
 */
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/State.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A plan token with every field set away from its initial value.
PlanToken FilledPlan(VrelSprite& a, VrelSprite& b, Ledge& l1, Ledge& l2)
{
    PlanToken t(12, &a, &b, 1, 2, 3);
    t.status = ePlanStepFailed;
    // Packs to 9, the number checked after the assignment below.
    t.stepIndex = MakePlanStepIndex(2, eStepRun);
    t.planSeconds = 4, t.stepSeconds = 5, t.planUpdates = 80, t.stepUpdates = 100;
    t.goToStep = 8;
    t.values[2] = 7;
    t.moreValues[3] = 9;
    t.flags[1] = true;
    t.variables[19] = 42;
    t.ledges[0] = &l1;
    t.ledges[1] = &l2;
    t.planValue = 3;
    t.target3 = &a;
    return t;
}

TEST(InteractionTokenTest, PlanTokenCopyTakesTheLedgeTargetsButAssignmentKeepsItsOwn)
{
    VrelSprite a, b;
    Ledge l1, l2, mine;
    const PlanToken source = FilledPlan(a, b, l1, l2);

    const PlanToken copy(source);
    EXPECT_EQ(copy.ledges[0].get(), &l1);
    EXPECT_EQ(copy.ledges[1].get(), &l2);
    EXPECT_EQ(copy.variables[19], 42);
    EXPECT_EQ(copy.target3.get(), &a);

    PlanToken assigned;
    // Only the first ledge is set, so the checks cover both a kept pointer and a kept null.
    assigned.ledges[0] = &mine;
    assigned = source;
    EXPECT_EQ(assigned.ledges[0].get(), &mine);
    EXPECT_EQ(assigned.ledges[1].get(), nullptr);
    // Everything else came over.
    EXPECT_EQ(assigned.kind, 12);
    EXPECT_EQ(assigned.target2.get(), &b);
    EXPECT_EQ(assigned.parameters[2], 3);
    EXPECT_EQ(assigned.status, ePlanStepFailed);
    EXPECT_EQ(assigned.stepIndex, 9);
    EXPECT_EQ(assigned.goToStep, 8);
    EXPECT_EQ(assigned.values[2], 7);
    EXPECT_EQ(assigned.moreValues[3], 9);
    EXPECT_TRUE(assigned.flags[1]);
    EXPECT_EQ(assigned.planValue, 3);
    EXPECT_EQ(assigned.target3.get(), &a);

    // A goal token's plan is assigned the same way; its copy takes the ledges.
    GoalToken goal;
    goal.plan = source;
    // Set by hand because the plan assignment just above left the goal's ledges empty.
    goal.plan.ledges[0] = &l1;
    GoalToken other;
    other.plan.ledges[1] = &mine;
    other = goal;
    EXPECT_EQ(other.plan.ledges[1].get(), &mine);
    EXPECT_EQ(other.plan.ledges[0].get(), nullptr);
    EXPECT_EQ(GoalToken(goal).plan.ledges[0].get(), &l1);

    // Initialize empties every field; targets that die read as null.
    PlanToken reset = source;
    reset.Initialize();
    EXPECT_EQ(reset.kind, -1);
    EXPECT_EQ(reset.target1.get(), nullptr);
    EXPECT_EQ(reset.parameters[0], -1);
    EXPECT_EQ(reset.stepIndex, -1);
    EXPECT_EQ(reset.goToStep, -1);
    EXPECT_EQ(reset.planValue, -1);
    // Variables go back to 0, unlike the fields above that go to -1.
    EXPECT_EQ(reset.variables[19], 0);
    EXPECT_EQ(reset.ledges[0].get(), nullptr);
    PlanToken dangling;
    {
        // Both objects die at the closing brace while the token still refers to them. The token
        // does not keep them alive, and its fields must then read null.
        auto gone = std::make_unique<VrelSprite>();
        auto ledge = std::make_unique<Ledge>();
        dangling.target3 = gone.get();
        dangling.ledges[0] = ledge.get();
    }
    EXPECT_EQ(dangling.target3.get(), nullptr);
    EXPECT_EQ(dangling.ledges[0].get(), nullptr);
}

TEST(InteractionTokenTest, GoalRequestInitializeResetsOnlyWeightAndPriority)
{
    VrelSprite a, b;
    // The arguments start with weight 30, kind 33 and priority 75; after Initialize the weight is
    // -1 and the priority 0, while kind 33 stays.
    GoalRequestToken request(30, 33, 75, &a, &b, 4, 5, 6);
    request.Initialize();
    EXPECT_EQ(request.weight, -1);
    EXPECT_EQ(request.priority, 0);
    EXPECT_EQ(request.kind, 33);
    EXPECT_EQ(request.target1.get(), &a);
    EXPECT_EQ(request.target2.get(), &b);
    EXPECT_EQ(request.parameters[0], 4);
    EXPECT_EQ(request.parameters[2], 6);
}

TEST(InteractionTokenTest, GoalTokenFromARequestStartsNewWithAFreshPlanAndAClearSecondFlag)
{
    VrelSprite a;
    const GoalRequestToken request(30, 33, 75, &a, nullptr, 4, 5, 6);
    const GoalToken goal(request);
    EXPECT_EQ(goal.kind, 33);
    EXPECT_EQ(goal.priority, 75);
    EXPECT_EQ(goal.target1.get(), &a);
    EXPECT_EQ(goal.parameters[1], 5);
    EXPECT_EQ(goal.status, eGoalNew);
    EXPECT_EQ(goal.plan.stepIndex, -1);
    EXPECT_EQ(goal.plan.kind, -1);
    // The OR is 0 only if all three values are 0.
    EXPECT_EQ(goal.goalValue1 | goal.goalValue2 | goal.goalValue3, 0);
    EXPECT_FALSE(goal.replace);

    // The second flag byte starts clear in every constructor, even over memory that held something.
    alignas(GoalToken) unsigned char storage[sizeof(GoalToken)];
    // The fill makes a skipped field visible: a constructor that left the flag alone would show
    // 0xA5 instead of 0. The storage is refilled before each constructor under test, so an earlier
    // 0 cannot pass for a new one.
    std::memset(storage, 0xA5, sizeof storage);
    auto* fresh = new (storage) GoalToken(request);
    EXPECT_EQ(fresh->secondFlag, 0);
    fresh->secondFlag = 1;
    // Placement new leaves destruction to the caller, and it must happen before the bytes are
    // overwritten.
    fresh->~GoalToken();
    std::memset(storage, 0xA5, sizeof storage);
    // The source flag is 1, so reading 0 from the copy shows that copying clears the flag rather
    // than carrying it.
    GoalToken flagged;
    flagged.secondFlag = 1;
    auto* copied = new (storage) GoalToken(flagged);
    EXPECT_EQ(copied->secondFlag, 0);
    copied->~GoalToken();
    std::memset(storage, 0xA5, sizeof storage);
    auto* plain = new (storage) GoalToken(10, 50, nullptr, nullptr, -1, -1, -1);
    EXPECT_EQ(plain->secondFlag, 0);
    plain->~GoalToken();
    // Assignment and Initialize leave it to the goal that set it.
    GoalToken target;
    // The value 2 tells the outcomes apart: assignment carrying the flag would leave 1, and
    // Initialize clearing it would leave 0.
    target.secondFlag = 2;
    target = flagged;
    target.Initialize();
    EXPECT_EQ(target.secondFlag, 2);
}

TEST(InteractionTokenTest, AGoalHistoryTokenIsDatedByTheProgramsClock)
{
    platform::VirtualClock clock(0, 1767225600);
    // The token must be built while this source is installed, since it takes its time on
    // construction. The source is removed before the local clock goes out of scope.
    platform::SetClockSource(&clock);
    const GoalHistoryToken now;
    platform::SetClockSource(nullptr);
    EXPECT_EQ(now.goal, -1);
    EXPECT_EQ(now.time.GetTime(), 1767225600);
    // A time passed in is kept as given, here 5, without regard to the clock.
    const GoalHistoryToken given(33, XTimestamp(5));
    EXPECT_EQ(given.goal, 33);
    EXPECT_EQ(given.time.GetTime(), 5);
}

TEST(InteractionTokenTest, PrototypesCompareByClassAndOwnerAndPlansByNameText)
{
    // The name and the bool differ, yet the goals are equal; a different owner alone makes them
    // unequal.
    EXPECT_TRUE(Goal(20001, "a", true, 1) == Goal(20001, "b", false, 1));
    EXPECT_FALSE(Goal(20001, "a", true, 1) == Goal(20001, "a", true, 2));
    EXPECT_TRUE(State(3, 1) == State(3, 1));
    EXPECT_FALSE(State(3, 1) == State(3, 2));
    // A separate array has its own address, so equality here can only come from comparing the
    // characters, not the pointers.
    char copy[] = "playFetch";
    EXPECT_TRUE(Plan(eNoPlan, "playFetch", 1) == Plan(eNoPlan, copy, 1));
    EXPECT_FALSE(Plan(eNoPlan, "playFetch", 1) == Plan(eNoPlan, "playFetch", 2));
    EXPECT_FALSE(Plan(eNoPlan, "playFetch", 1) == Plan(eNoPlan, "chase", 1));

    // The defaults of the three bases.
    const Goal goal;
    EXPECT_EQ(goal.GetClassID(), 20000);
    EXPECT_STREQ(goal.GetName(), "NOTAGOALNAME");
    EXPECT_TRUE(goal.GetFlag(Goal::kKeepFlag));
    EXPECT_EQ(goal.GetOwnerTag(), kDefaultOwnerTag);
    const Plan plan;
    EXPECT_STREQ(plan.GetName(), "NOTAPLANNAME");
    // A default plan returns from GetID the same default tag that a goal returns from GetOwnerTag.
    EXPECT_EQ(plan.GetID(), kDefaultOwnerTag);
    EXPECT_EQ(plan.GetPlanName(), eNoPlan);
    const State state;
    EXPECT_EQ(state.GetClassID(), 25000);
    EXPECT_EQ(state.GetRegistryIndex(), -1);
}

} // namespace
