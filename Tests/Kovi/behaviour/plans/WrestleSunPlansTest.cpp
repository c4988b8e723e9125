// The wrestling, sunning and cloud-watching plans stepped in the harness: the two sides of a wrestle, a wrestle
// resumed after it ended, a partner taken away, and where the pet goes to lie in the sun or watch the sky.
#include "../MeetingTestSupport.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/goals/SunGoals.h"
#include "Kovi/behaviour/plans/SunPlans.h"
#include "Kovi/behaviour/plans/WrestlePlans.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <cstdio>

namespace behaviourtest {
namespace {

// A pet that reports itself as neither newborn nor infant. Tests set its container answer through
// boxed and its starting pose through Neutral, and read back how often it was rewarded.
class WrestlePet : public MeetPet {
public:
    explicit WrestlePet(int16_t id) : MeetPet(id) { SetAdjValue(eAdjChrz, 1); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    // The null check comes first because boxed is null by default: without it, asking about a null
    // sprite would answer true.
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return sprite && sprite == boxed; }
    void HandleRewarded(VrelSprite* sprite, VrelSprite* by, bool a, bool b) override
    {
        // Counts the reward and still passes it on, so whatever the base pet does with a reward
        // happens as well.
        ++rewards;
        MeetPet::HandleRewarded(sprite, by, a, b);
    }
    // Where the last action left the pet; as between actions in the program, no action is current.
    void Neutral(int n)
    {
        mCurPos = MapFromUNeutral(n);
        mCurAction = -1;
    }
    void Standing() { Neutral(1); }

    VrelSprite* boxed = nullptr;
    int rewards = 0;
};

// A room whose horizon lies at 300 + x / 10.
class SkyRoom : public Area {
public:
    // EnterRoom selects the room by this same name, so the two strings must stay equal.
    SkyRoom() : Area("Sky Room") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
    // The horizon slopes so that a test can tell at which x it was asked for: 354 at x 540, but
    // 394 at x 940.
    int GetHorizonAt(const XPoint& p) const override { return 300 + p.x / 10; }
};

class WrestleSunPlansTest : public GoalTest, protected PlanRunner {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // The left edge is 100 rather than 0, so the middle of the screen (740) differs from half
        // its width (640).
        Get_ShlGlobals()->mShlRect = XRect(100, 0, 1380, 1024);
    }
    void TearDown() override
    {
        commands.reset();
        // The room leaves g_Oberon before it is destroyed, since g_Oberon was given the object
        // itself in EnterRoom. Tests that never enter a room have none to remove.
        if (room) g_Oberon.RemArea(*room);
        room.reset();
        GoalTest::TearDown();
    }
    // Call this at most once per test: a second call would destroy the earlier room while it is
    // still registered. The same region may be listed more than once, one rectangle for each
    // entry.
    void EnterRoom(std::initializer_list<std::pair<int, XRect>> regions)
    {
        room = std::make_unique<SkyRoom>();
        for (const auto& [region, rect] : regions) room->AddAdjRegionRect(region, rect);
        g_Oberon.AddArea(*room);
        room->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Sky Room");
        g_Oberon.RunTransitions();
        // A fatal assertion in a helper returns only from the helper, so the calling test would go
        // on and fail in its own checks too.
        ASSERT_EQ(g_Oberon.GetCurrentArea(), room.get());
    }
    // The first target is the empty sprite for these plans, and p1 goes in as the first of three
    // parameters, the others being -1. The outcome is then read from ended, took and Said(pet).
    void RunPlan(WrestlePet& pet, int plan, VrelSprite* target2, int p1, int frames = 200)
    {
        RunPlanOn(pet, plan, Get_EmptySprite(), target2, {p1, -1, -1}, frames);
    }

    std::unique_ptr<SkyRoom> room;
};

// ---- Wrestling ----

TEST_F(WrestleSunPlansTest, TheStarterInvitesAndWrestlesFromItsCrouchAndThePartnerAnswersAsWrestlee)
{
    struct Case {
        const char* what;
        // Goes in as the plan's first parameter: 1 starts the wrestle, 0 answers it.
        int role;
        bool crouched;
        int ended;
        std::vector<std::string> said;
        bool invited;
    };
    const Case cases[] = {
        {"the starter", 1, true, eGoalPlanSucceeded, {"Wrestler(Bo)"}, true},
        {"the starter not crouched", 1, false, eGoalPlanFailed, {}, false},
        {"the answering pet", 0, false, eGoalPlanSucceeded, {"Wrestlee(Bo)"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WrestlePet pet(0), other(1);
        // Neutral 16 is the crouch the starter must already be in. The answering pet is left
        // standing and succeeds all the same.
        if (c.crouched) pet.Neutral(16);
        else pet.Standing();
        RunPlan(pet, ePlanWrestlePet, &other, c.role);
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(Said(pet), c.said);
        // Holds for the starter that fails too, so the flag must be raised before the crouch is
        // checked.
        EXPECT_TRUE(pet.mBouts.wrestling) << "the wrestle is pending from the start";
        EXPECT_EQ(pet.rewards, c.ended == eGoalPlanSucceeded ? 1 : 0);
        // Fatal because the lines below index the first entry.
        ASSERT_EQ(other.pushed.size(), c.invited ? 1u : 0u);
        if (c.invited) {
            EXPECT_EQ(other.pushed[0].first, 40);
            EXPECT_EQ(other.pushed[0].second, &pet);
        }
    }
}

TEST_F(WrestleSunPlansTest, AWrestleResumedAfterTheBoutEndedCompletesWithoutWrestlingAgain)
{
    // The interrupting goal ends as soon as it runs, which lets the wrestle goal resume.
    InstallGoal(eGoalPause, FinishesAtOnce());
    for (int role : {1, 0}) {
        SCOPED_TRACE(role);
        WrestlePet pet(0), other(1);
        pet.Neutral(16);
        // While the bout runs, it ends (its clean-up clears the pending flag) and a more urgent goal interrupts.
        scripts[role ? "Wrestler" : "Wrestlee"] = {100, ePlanStepSucceeded};
        onCommand = [&](const std::string&) {
            // Cleared before the interruption, so the resumed plan finds no wrestle pending and
            // completes instead of issuing its command a second time.
            pet.mBouts.wrestling = false;
            pet.Goals().AddGoal(GoalToken(eGoalPause, 95, nullptr, nullptr, -1, -1, -1));
        };
        RunPlan(pet, ePlanWrestlePet, &other, role);
        scripts.clear();
        // The callback refers to this round's pet, which is destroyed at the end of the loop body.
        onCommand = {};
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(Said(pet), std::vector<std::string>{role ? "Wrestler(Bo)" : "Wrestlee(Bo)"});
        EXPECT_EQ(pet.rewards, 1);
        // The command is scripted for 100 frames, so ending in under 50 shows that the plan did
        // not wait it out.
        EXPECT_LT(took, 50);
    }
}

TEST_F(WrestleSunPlansTest, TheWrestleFailsWhenThePartnerIsTakenUpBoxedOrGone)
{
    struct Case {
        const char* what;
        std::function<void(WrestlePet& pet, WrestlePet& other)> takeAway;
    };
    const Case cases[] = {
        {"picked up", [](WrestlePet& pet, WrestlePet& other) { pet.held.insert(&other); }},
        {"put in a box", [](WrestlePet& pet, WrestlePet& other) { pet.boxed = &other; }},
        {"on its way out", [](WrestlePet&, WrestlePet& other) { other.mExitFlag = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WrestlePet pet(0), other(1);
        pet.Neutral(16);
        scripts["Wrestler"] = {100, ePlanStepSucceeded};
        // The partner is taken away only once the wrestle command has been issued, so the failure
        // comes from a check made during the step, not at the start.
        onCommand = [&](const std::string&) { c.takeAway(pet, other); };
        RunPlan(pet, ePlanWrestlePet, &other, 1);
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_LT(took, 10);
        EXPECT_EQ(pet.rewards, 0);
    }
    scripts.clear();
    // The last callback refers to a case and pets that no longer exist, so it must go before the
    // next run.
    onCommand = {};
    // No partner at all.
    WrestlePet pet(0);
    pet.Neutral(16);
    RunPlan(pet, ePlanWrestlePet, Get_EmptySprite(), 1);
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_TRUE(Said(pet).empty());
}

// ---- Sunning and cloud watching ----

TEST_F(WrestleSunPlansTest, ThePetLiesDownAtAPointInsideOneOfTheSunnyPatchesAndRests)
{
    // The patches differ in size on purpose. Picked by area, 12 to 1, the second would get only
    // about 15 of the 200 runs, yet each must get more than 50.
    const XRect patches[] = {XRect(100, 500, 104, 503), XRect(600, 650, 601, 651)};
    EnterRoom({{sun::kSunnyRegion, patches[0]}, {sun::kSunnyRegion, patches[1]}});
    int inPatch[2] = {};
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        WrestlePet pet(0);
        RunPlan(pet, ePlanSunYourself, Get_EmptySprite(), -1);
        ASSERT_EQ(ended, eGoalPlanSucceeded);
        const std::vector<std::string>& said = Said(pet);
        ASSERT_EQ(said.size(), 3u);
        int x = 0, y = 0;
        // Two converted numbers mean that the pet walked to a point; a walk to a sprite is
        // recorded with the sprite's name instead.
        ASSERT_EQ(std::sscanf(said[0].c_str(), "Loco(%d,%d)", &x, &y), 2) << said[0];
        EXPECT_EQ(said[1], "Act(1)");
        EXPECT_EQ(said[2], "Act(424)");
        EXPECT_EQ(pet.rewards, 1);
        EXPECT_EQ(pet.Perception().locomotion.angles[0], -64);
        EXPECT_EQ(pet.Perception().locomotion.angles[1], 64);
        bool inside = false;
        for (int i = 0; i < 2; ++i) {
            const XRect& r = patches[i];
            // All four edges count as inside.
            if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) {
                ++inPatch[i];
                inside = true;
            }
        }
        EXPECT_TRUE(inside) << x << "," << y;
    }
    EXPECT_GT(inPatch[0], 50);
    EXPECT_GT(inPatch[1], 50);
}

TEST_F(WrestleSunPlansTest, TheCloudSpotIsNearTheMiddleOfTheScreenThirtyBelowTheHorizon)
{
    EnterRoom({{sun::kSkyRegion, XRect(0, 0, 1024, 200)}});
    // 100 + 1280 / 2 = 740, so the spots allowed below run from 540 to 940.
    const int middle = 100 + (1380 - 100) / 2;
    int least = middle, most = middle;
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        WrestlePet pet(0);
        RunPlan(pet, ePlanWatchClouds, Get_EmptySprite(), -1);
        ASSERT_EQ(ended, eGoalPlanSucceeded);
        const std::vector<std::string>& said = Said(pet);
        ASSERT_EQ(said.size(), 2u);
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(said[0].c_str(), "Loco(%d,%d)", &x, &y), 2) << said[0];
        EXPECT_EQ(said[1], "Act(425)");
        EXPECT_LE(std::abs(x - middle), 200);
        // The horizon must be taken at the chosen x, not at the middle: x 740 gives 300 + 74 + 30
        // = 404, while x 900 gives 420.
        EXPECT_EQ(y, 300 + x / 10 + 30);
        least = std::min(least, x), most = std::max(most, x);
        EXPECT_EQ(pet.Perception().locomotion.angles[0], 100);
        EXPECT_EQ(pet.Perception().locomotion.angles[1], -100);
    }
    // The spread reaches well out to both sides.
    EXPECT_LT(least, middle - 150);
    EXPECT_GT(most, middle + 150);
}

TEST_F(WrestleSunPlansTest, WithoutTheRegionBothPlansFailAtOnce)
{
    // The room is entered but has neither region, so the plans must fail before any command is
    // issued.
    EnterRoom({});
    for (int plan : {ePlanSunYourself, ePlanWatchClouds}) {
        SCOPED_TRACE(plan);
        WrestlePet pet(0);
        RunPlan(pet, plan, Get_EmptySprite(), -1);
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_TRUE(Said(pet).empty());
        EXPECT_EQ(pet.rewards, 0);
    }
}

// A pet that reaches its spot while circling it never faces the set way and heads at it at once: the walk ends
// where the pet stands within reach, for the sun as for the sky, instead of circling on until the step gives out.
TEST_F(WrestleSunPlansTest, AWalkThatCirclesItsSpotEndsOnceThePetIsWithinReach)
{
    class CirclingPet : public WrestlePet {
    public:
        using WrestlePet::WrestlePet;
        // Arrival by the walk's own test is ruled out, which leaves the distance as the way to
        // notice that the spot is reached.
        bool IsLocomotionTargetReached(VrelSprite*) override { return false; }
        int GetDistanceToSprite1(VrelSprite*) const override { return distance; }
        int distance = 600;
    };
    EnterRoom({{sun::kSunnyRegion, XRect(500, 600, 520, 620)}, {sun::kSkyRegion, XRect(0, 0, 1024, 200)}});
    const struct {
        int plan;
        std::vector<std::string> actions;
    } rows[] = {{ePlanSunYourself, {"Act(1)", "Act(424)"}}, {ePlanWatchClouds, {"Act(425)"}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.plan);
        // The walk itself never reports; the pet closes in at frame 20.
        scripts["Loco"] = {100000, ePlanStepSucceeded};
        CirclingPet pet(0);
        GoalToy spot(310, "spot");
        spot.SetDrawRect(XRect(500, 600, 502, 602));
        // Called directly because RunPlan takes no per-frame callback. The callback sets the
        // walk's target and mode again on every frame it runs, and brings the distance from 600 to
        // 0 at frame 20.
        RunPlanOn(pet, row.plan, Get_EmptySprite(), Get_EmptySprite(), {-1, -1, -1}, 400, {}, [&](int frame) {
            // What the walk's state does as it starts: walk to a marker in the blending style.
            pet.Perception().locomotionTarget = &spot;
            pet.Perception().locomotion.mode = 1;
            if (frame == 20) pet.distance = 0;
        });
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        // The pet is within reach from frame 20, which leaves about ten frames for the actions
        // that follow; the scripted walk would last 100000.
        EXPECT_LE(took, 30) << "ended where the spot was reached, not when the walk gave out";
        std::vector<std::string> said = Said(pet);
        ASSERT_FALSE(said.empty());
        // The first command is the walk, whose coordinates are drawn at random, so only the
        // actions after it are compared.
        said.erase(said.begin());
        EXPECT_EQ(said, row.actions);
        scripts.erase("Loco");
    }
}

} // namespace
} // namespace behaviourtest
