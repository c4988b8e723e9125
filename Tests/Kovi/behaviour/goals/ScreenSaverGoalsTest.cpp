// The screen-saver goals: idling runs the idle plan; bringing a prop runs the fetch plan; taking the prop away
// picks it up first when the pet does not hold it, and ends at once when there is no prop; neither goal comes
// back once another goal displaces it. Plans are stood in for by recorders that end as told.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/ScreenSaverGoals.h"
#include "Kovi/toys/EmptySprite.h"

#include <set>

namespace behaviourtest {
namespace {

// These tests drive the two screen-saver goals through the goal manager and compare the plans run,
// with their targets, against fixed lists. The pet's view of the world is three plain pointers:
// what a search finds, what it finds while the pet holds something, and what is held. The pick-up
// recorder writes the held pointer before it reports success, so the goal sees the changed world
// when it chooses its next step. The last two tests look at the goals' registered properties and
// at a pet placed outside the play area.
class ScreenSaverGoalsSaverPet : public GoalPet {
public:
    ScreenSaverGoalsSaverPet() { InitPetSprite_SetUtilitySprites(); }
    using PetSprite::StartOutsidePlayRect;
    // The search may find another prop first while the pet holds one.
    VrelSprite* MyGet1VrelByAdj(bool, VrelSprite*, ...) const override
    {
        // Ignores the search terms. While the pet holds something the second pointer wins if it is
        // set; otherwise the answer stays the same as with nothing held.
        return holding && onScreenWhileHolding ? onScreenWhileHolding : onScreen;
    }
    VrelSprite* GetWhatThisSpriteIsHolding1(VrelSprite* sprite) const override
    {
        // Answers for this pet alone; a question about another sprite's holdings gets null.
        return sprite == this ? holding : nullptr;
    }

    VrelSprite* onScreen = nullptr;
    VrelSprite* onScreenWhileHolding = nullptr;
    VrelSprite* holding = nullptr;
};

class ScreenSaverGoalsProp : public GoalToy {
public:
    ScreenSaverGoalsProp() : GoalToy(310, "prop") { SetAdjValue(eAdjType, 6); }
};

struct ScreenSaverPlanRun {
    int plan;
    int p1, p2;
    VrelSprite* target1;
    bool operator==(const ScreenSaverPlanRun& o) const
    {
        // Targets are compared by address, which is how a test tells one prop from another that
        // looks just like it.
        return plan == o.plan && p1 == o.p1 && p2 == o.p2 && target1 == o.target1;
    }
};

std::ostream& operator<<(std::ostream& out, const ScreenSaverPlanRun& r)
{
    return out << "plan " << r.plan << " (" << r.p1 << ", " << r.p2 << ") on " << r.target1;
}

class ScreenSaverGoalTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        for (int plan : {ePlanPickUpSprite, ePlanSSBringProp, ePlanSSIdle})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                // The held pointer belongs to this test's own pet class, so the cast must reach
                // it; a reference cast throws if some other sprite runs the plan.
                auto& pet = dynamic_cast<ScreenSaverGoalsSaverPet&>(character);
                runs.push_back({token.kind, token.parameters[0], token.parameters[1], token.target1.get()});
                // Must come before the result is reported: the goal moves on from a pet that
                // already holds the prop.
                if (token.kind == ePlanPickUpSprite) pet.holding = token.target1.get();
                GoalManager* goals = pet.GetGoalManager();
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }

    std::vector<ScreenSaverPlanRun> RunGoal(ScreenSaverGoalsSaverPet& pet, const GoalToken& token, int frames = 50)
    {
        runs.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        // Sets the clock before the goal is added, so the token is queued on this frame and the
        // updates begin on the next.
        SetFrame(mFrame);
        pet.Goals().AddGoal(token);
        // Stops as soon as slot 0 is empty. Nothing here complains when the frames run out, so the
        // callers check the slots themselves.
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        mFrame += uint32_t(frames) + 2;
        return runs;
    }

    ScriptedCommands commands;
    std::vector<ScreenSaverPlanRun> runs;
    std::set<int> failing;
    uint32_t mFrame = 1;
};

GoalToken SaverGoal(int goal, int parameter1)
{
    return GoalToken(goal, 99, Get_EmptySprite(), Get_EmptySprite(), parameter1, -1, -1);
}

TEST_F(ScreenSaverGoalTest, EachRequestRunsItsPlansAndEnds)
{
    ScreenSaverGoalsProp prop;
    struct Case {
        const char* what;
        int goal;
        // For the prop goal, 1 asks for a prop to be brought and 0 for it to be taken away; idling
        // passes -1.
        int parameter1;
        bool propOnScreen;
        bool held;
        std::vector<ScreenSaverPlanRun> expected;
    };
    const std::vector<Case> cases = {
        {"idle", eGoalSSIdle, -1, false, false, {{ePlanSSIdle, -1, -1, nullptr}}},
        {"bring with none on screen", eGoalSSBringProp, 1, false, false, {{ePlanSSBringProp, 1, -1, nullptr}}},
        {"take away, none on screen", eGoalSSBringProp, 0, false, false, {}},
        {"take away, held", eGoalSSBringProp, 0, true, true, {{ePlanSSBringProp, 0, -1, &prop}}},
        // Picked up first, then carried off by the same goal.
        {"take away, lying about",
         eGoalSSBringProp,
         0,
         true,
         false,
         {{ePlanPickUpSprite, 0, 0, &prop}, {ePlanSSBringProp, 0, -1, &prop}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenSaverGoalsSaverPet pet;
        pet.onScreen = c.propOnScreen ? &prop : nullptr;
        pet.holding = c.held ? &prop : nullptr;
        EXPECT_EQ(RunGoal(pet, SaverGoal(c.goal, c.parameter1)), c.expected);
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
        // Looks at the whole queue, since a goal could leave slot 0 and still wait in another
        // slot.
        EXPECT_TRUE(Slots(pet.Goals()).empty());
    }
}

TEST_F(ScreenSaverGoalTest, WithTwoPropsOnScreenThePetCarriesOffTheOneItPickedUp)
{
    ScreenSaverGoalsProp first, second;
    for (const bool heldAtStart : {false, true}) {
        SCOPED_TRACE(heldAtStart);
        ScreenSaverGoalsSaverPet pet;
        pet.onScreen = &second;
        // From the moment the pet holds something, a search answers with the second prop. A goal
        // that searched again after the pick-up, instead of using what is held, would carry off
        // the wrong one.
        pet.onScreenWhileHolding = &second;
        // Held at the start, the first prop is never what a search finds; otherwise it is found
        // only while nothing is held, which forces the pick-up.
        if (heldAtStart) pet.holding = &first;
        else pet.onScreen = &first;
        const std::vector<ScreenSaverPlanRun> expected =
            heldAtStart ? std::vector<ScreenSaverPlanRun>{{ePlanSSBringProp, 0, -1, &first}}
                        : std::vector<ScreenSaverPlanRun>{{ePlanPickUpSprite, 0, 0, &first}, {ePlanSSBringProp, 0, -1, &first}};
        EXPECT_EQ(RunGoal(pet, SaverGoal(eGoalSSBringProp, 0)), expected);
        EXPECT_TRUE(Slots(pet.Goals()).empty());
    }
}

TEST_F(ScreenSaverGoalTest, AFailedPickUpOrCarryEndsTheGoalWithoutAnotherTry)
{
    ScreenSaverGoalsProp prop;
    for (int plan : {ePlanPickUpSprite, ePlanSSBringProp}) {
        SCOPED_TRACE(plan);
        failing = {plan};
        ScreenSaverGoalsSaverPet pet;
        pet.onScreen = &prop;
        const std::vector<ScreenSaverPlanRun> ran = RunGoal(pet, SaverGoal(eGoalSSBringProp, 0));
        // Must stop the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.back().plan, plan);
        // A failed pick-up leaves one run. A failed carry leaves two, since the pick-up before it
        // succeeded.
        EXPECT_EQ(ran.size(), plan == ePlanPickUpSprite ? 1u : 2u);
        EXPECT_TRUE(Slots(pet.Goals()).empty());
    }
}

TEST_F(ScreenSaverGoalTest, ScreenSaverGoalsAreNotKeptForLaterWhenInterruptedAndSuitAPairedPet)
{
    // Unlike the ordinary goals, which are kept.
    EXPECT_TRUE(SBehaviorRegistry::GetGoal(eGoalSleep)->GetKeepWhenInterrupted());
    for (int goal : {eGoalSSIdle, eGoalSSBringProp}) {
        SCOPED_TRACE(goal);
        const Goal* prototype = SBehaviorRegistry::GetGoal(goal);
        ASSERT_NE(prototype, nullptr);
        EXPECT_FALSE(prototype->GetKeepWhenInterrupted());
        EXPECT_TRUE(prototype->GetAllowWhenPaired());
        // Of the two, only idling is open to infants.
        EXPECT_EQ(prototype->GetAllowInfant(), goal == eGoalSSIdle);
    }
}

TEST_F(ScreenSaverGoalTest, APetSetUpForTheScreenSaverStartsOffScreenAndIdlesAtOnce)
{
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 1000, 600);
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        // A fixed seed makes each pass repeatable, and four seeds try several random starting
        // places.
        platform::GlobalRandom().Seed(seed);
        ScreenSaverGoalsSaverPet pet;
        pet.StartOutsidePlayRect();
        const XPoint at = pet.GetDrawPoint();
        // The point must lie at least 10000 beyond the play area on one axis or more: with a width
        // of 1000 the right bound is 11000, and with a height of 600 the lower one is 10600.
        EXPECT_TRUE(at.x <= -10000 || at.x >= 11000 || at.y <= -10000 || at.y >= 10600) << at.x << "," << at.y;
        EXPECT_EQ(Slots(pet.Goals()), (std::vector<std::pair<int, int>>{{eGoalSSIdle, 99}}));
        // Nothing else hands this pet to its goals: the idle starts on the next update.
        runs.clear();
        SetFrame(mFrame);
        // A single frame, and no call to turn goal processing on as RunGoal makes: the pet has to
        // be ready to idle by itself.
        RunFrames({&pet}, commands, 1, mFrame + 1);
        mFrame += 3;
        EXPECT_EQ(runs, (std::vector<ScreenSaverPlanRun>{{ePlanSSIdle, -1, -1, nullptr}}));
    }
}

} // namespace
} // namespace behaviourtest
