// The screen-saver plans stepped in the harness: idling near the middle of the screen facing the user; walking off
// screen for a new prop (or out to the backyard) and setting it down near the middle; carrying the prop off screen
// and handing it back.
#include "../PlanHarness.h"

#include "Kovi/behaviour/plans/ScreenSaverPlans.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/ToySprite.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace behaviourtest {
namespace {

class ScreenSaverPlansProp : public GoalToy {
public:
    ScreenSaverPlansProp() : GoalToy(310, "prop") { SetAdjValue(eAdjType, 6); }
};

// A pet whose drawn rectangle the test places, and whose screen-saver services it records.
class ScreenSaverPlansSaverPet : public GoalPet {
public:
    ScreenSaverPlansSaverPet() { InitPetSprite_SetUtilitySprites(); }
    XRect GetSpriteDrawRect1(VrelSprite* sprite) override
    {
        return sprite == this ? drawn : GoalPet::GetSpriteDrawRect1(sprite);
    }
    bool AmIAttachedToSprite1(VrelSprite* sprite) const override { return sprite && sprite == holding; }
    ToySprite* GetNewSSProp() override
    {
        ++fetched;
        return newProp;
    }
    void ReturnSSProp() override { ++returned; }
    void EnterBackyard() override { ++backyards; }
    void LookAtUser() override { ++looks; }
    void PushEvent(EventName event, VrelSprite* subject, VrelSprite* actor) override
    {
        events.emplace_back(int(event), subject);
        GoalPet::PushEvent(event, subject, actor);
    }

    XRect drawn{100, 100, 200, 200};
    VrelSprite* holding = nullptr;
    ToySprite* newProp = nullptr;
    int fetched = 0, returned = 0, backyards = 0, looks = 0;
    std::vector<std::pair<int, VrelSprite*>> events;
};

class NewProp : public ToySprite {
public:
    NewProp() { SetLoadInfo(LoadInfo(-1, "new prop")); }
};

// The point of a "Loco(x,y)" record.
XPoint PointOf(const std::string& record)
{
    XPoint at;
    int x = 0, y = 0;
    EXPECT_EQ(std::sscanf(record.c_str(), "Loco(%d,%d)", &x, &y), 2) << record;
    at.x = x;
    at.y = y;
    return at;
}

class ScreenSaverPlansTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1000, 600);
        commands = std::make_unique<ScriptedCommands>();
    }
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }
    // Runs the plan under a goal that ends with it; `each` may move the pet each frame.
    void RunPlan(ScreenSaverPlansSaverPet& pet, int plan, int parameter1, VrelSprite* target1, int frames,
                 std::function<void(int)> each = {})
    {
        ended = -1;
        InstallGoal(eGoalSSBringProp, [this, plan, parameter1, target1](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
                token.plan.parameters[0] = parameter1;
                token.plan.target1 = target1;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(eGoalSSBringProp, 99, target1, nullptr, parameter1, -1, -1));
        int frame = 0;
        RunFrames({&pet}, *commands, frames, mFrame + 1, [&] {
            ++frame;
            if (each) each(frame);
            return pet.Goals().GetGoal(0).kind == -1;
        });
        mFrame += uint32_t(frames) + 2;
    }
    std::vector<std::string>& Said(ScreenSaverPlansSaverPet& pet) { return commands->records[&pet]; }

    std::unique_ptr<ScriptedCommands> commands;
    int ended = -1;
    uint32_t mFrame = 1;
    const XRect kOffLeft = XRect(-300, 100, -200, 200);
};

TEST_F(ScreenSaverPlansTest, AnIdlingPetWalksNearTheMiddleLookingAtTheUserAndPlaysAnIdle)
{
    commands->Script("Loco", {6, ePlanStepSucceeded});
    std::set<std::string> idles;
    for (int run = 0; run < 20; ++run) {
        commands->records.clear();
        ScreenSaverPlansSaverPet pet;
        RunPlan(pet, ePlanSSIdle, -1, nullptr, 40);
        const std::vector<std::string>& said = Said(pet);
        ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
        // Centre (500, 300): within 200 across and 100 up or down.
        const XPoint to = PointOf(said[0]);
        EXPECT_GE(to.x, 300);
        EXPECT_LE(to.x, 700);
        EXPECT_GE(to.y, 200);
        EXPECT_LE(to.y, 400);
        EXPECT_TRUE(pet.Perception().locomotion.moreFlags[2]);
        idles.insert(said[1]);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
    }
    EXPECT_EQ(idles, (std::set<std::string>{"Act(479)", "Act(505)"}));
}

TEST_F(ScreenSaverPlansTest, APetOffScreenFetchesANewPropBringsItNearTheMiddleAndAnnouncesIt)
{
    // The walk off never ends by itself: only leaving the screen ends the step.
    commands->Script("Loco", {1000, ePlanStepSucceeded});
    NewProp prop;
    ScreenSaverPlansSaverPet pet;
    pet.newProp = &prop;
    pet.drawn = kOffLeft;
    RunPlan(pet, ePlanSSBringProp, 1, nullptr, 4000);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(pet.fetched, 1);
    const std::vector<std::string>& said = Said(pet);
    ASSERT_GE(said.size(), 3u);
    // Off already: the first walk is given up at once for the walk back, within 100 of the centre (500, 300).
    const XPoint back = PointOf(said[said.size() - 2]);
    EXPECT_GE(back.x, 400);
    EXPECT_LE(back.x, 600);
    EXPECT_GE(back.y, 200);
    EXPECT_LE(back.y, 400);
    EXPECT_EQ(said.back().rfind("DropSprite", 0), 0u) << said.back();
    EXPECT_EQ(pet.Perception().action, PlanSSBringProp::kDropAction);
    EXPECT_EQ(pet.events, (std::vector<std::pair<int, VrelSprite*>>{{21, &prop}}));
}

TEST_F(ScreenSaverPlansTest, ThreeInTenTimesOffScreenThePetGoesOutToTheBackyardAndStaysInTheStep)
{
    commands->Script("Loco", {100000, ePlanStepSucceeded});
    ScreenSaverPlansSaverPet pet;
    pet.drawn = kOffLeft;
    // No prop to fetch: each draw that does not send the pet out fails the plan.
    int backyards = 0, fetches = 0;
    for (int run = 0; run < 1000; ++run) {
        pet.backyards = pet.fetched = 0;
        Get_ShlGlobals()->mBackyardWord = 0;
        RunPlan(pet, ePlanSSBringProp, 1, nullptr, 100);
        // Every backyard trip keeps the plan running until the fetch that fails it.
        EXPECT_EQ(pet.fetched, 1);
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(Get_ShlGlobals()->mBackyardWord, pet.backyards > 0 ? 20 : 0);
        backyards += pet.backyards;
        fetches += pet.fetched;
    }
    const double share = double(backyards) / (backyards + fetches);
    EXPECT_NEAR(share, 0.30, 0.03);
}

TEST_F(ScreenSaverPlansTest, APetOnScreenKeepsWalkingUntilItHasLeft)
{
    commands->Script("Loco", {1000, ePlanStepSucceeded});
    NewProp prop;
    ScreenSaverPlansSaverPet pet;
    pet.newProp = &prop;
    // Each wholly-outside edge counts; touching the edge from inside does not.
    RunPlan(pet, ePlanSSBringProp, 1, nullptr, 30, [&](int frame) {
        if (frame == 10) pet.drawn = XRect(-100, 100, 1, 200);
    });
    EXPECT_EQ(pet.fetched + pet.backyards, 0);
    for (const XRect& off : {XRect(-100, 100, 0, 200), XRect(100, -100, 200, 0), XRect(1000, 100, 1100, 200),
                             XRect(100, 600, 200, 700)}) {
        pet.drawn = off;
        EXPECT_TRUE(PlanSSBringProp::IsOffScreen(pet));
    }
    pet.drawn = XRect(999, 599, 1100, 700);
    EXPECT_FALSE(PlanSSBringProp::IsOffScreen(pet));
}

TEST_F(ScreenSaverPlansTest, APropIsCarriedOffScreenAndHandedBack)
{
    ScreenSaverPlansProp prop;
    ScreenSaverPlansSaverPet pet;
    pet.holding = &prop;
    // The first walk ends on screen: the pet walks off again; the second takes it off.
    commands->Script("Loco", {5, ePlanStepSucceeded});
    RunPlan(pet, ePlanSSBringProp, 0, &prop, 200, [&](int frame) {
        if (frame == 8) {
            commands->Script("Loco", {1000, ePlanStepSucceeded});
            pet.drawn = XRect(1000, 100, 1100, 200);
        }
    });
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(pet.returned, 1);
    EXPECT_EQ(pet.fetched, 0);
    const std::vector<std::string>& said = Said(pet);
    ASSERT_GE(said.size(), 2u) << ::testing::PrintToString(said);
    for (const std::string& walk : said) {
        const XPoint to = PointOf(walk);
        // 1000 beyond an edge, or across the screen along one.
        const bool across = (to.y == -1000 || to.y == 1600) && to.x >= 0 && to.x <= 1000;
        const bool sideways = (to.x == -1000 || to.x == 2000) && to.y >= 0 && to.y <= 600;
        EXPECT_TRUE(across || sideways) << walk;
    }
}

TEST_F(ScreenSaverPlansTest, APropThePetDoesNotHoldOrThatIsPartOfTheSceneIsNotCarriedOff)
{
    ScreenSaverPlansProp prop;
    ScreenSaverPlansProp fixed;
    fixed.SetAdjValue(eAdjPart, 100);
    struct Case {
        const char* what;
        VrelSprite* target;
        VrelSprite* held;
    };
    for (const Case& c : {Case{"not held", &prop, nullptr}, Case{"part of the scene", &fixed, &fixed}}) {
        SCOPED_TRACE(c.what);
        ScreenSaverPlansSaverPet pet;
        pet.holding = c.held;
        RunPlan(pet, ePlanSSBringProp, 0, c.target, 20);
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_TRUE(Said(pet).empty());
        EXPECT_EQ(pet.returned, 0);
    }
}

} // namespace
} // namespace behaviourtest
