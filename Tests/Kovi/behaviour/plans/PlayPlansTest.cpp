// The play plans stepped in the harness: fetch with the hand and with another pet, picking a sprite up (from the
// floor, from a shelf, already in the mouth), playing with a held sprite and nudging a toy along.
#include "../PlanHarness.h"

#include "Kovi/behaviour/plans/MissedPounces.h"
#include "Kovi/behaviour/plans/PlayPlans.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"

#include <algorithm>
#include <array>
#include <optional>

namespace behaviourtest {
namespace {

class PlayPlansPlayPet : public GoalPet {
public:
    explicit PlayPlansPlayPet(int16_t id = 7) : GoalPet(id)
    {
        InitPetSprite_SetUtilitySprites();
        SetAdjValue(eAdjChrz, 1);
        Age(40);
    }
    void Age(int age) { PetSprite::SetPetBiorhythm3(this, eBioAge, age); }
    bool AmIAttachedToSprite1(VrelSprite* sprite) const override { return sprite && sprite == holding; }
    ScriptSprite* GetControlSprite() override { return holding; }
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite*) const override { return holder; }
    bool IsSpriteBeingHeldBySprite2(VrelSprite*, VrelSprite* by) const override { return by && by == holder; }
    bool IsLocomotionTargetReached(VrelSprite*) override { return true; }
    bool CanIPounce() const override { return pouncer; }
    int GetDistanceToSprite1(VrelSprite*) const override { return distance; }
    int MapTraitToRange(BehaviorTrait trait, int a, int b) const override
    {
        return trait == 2 ? chance : GoalPet::MapTraitToRange(trait, a, b);
    }
    void PushEvent(EventName event, VrelSprite* a, VrelSprite* b) override
    {
        events.push_back(int(event));
        GoalPet::PushEvent(event, a, b);
    }

    // Where the toy was drawn this frame and the frame before, when the test says.
    XPoint GetSpriteDrawPointLog(VrelSprite* sprite, int frames) override
    {
        if (toyLog) return (*toyLog)[frames == 0 ? 0 : 1];
        return GoalPet::GetSpriteDrawPointLog(sprite, frames);
    }

    // The sprite comes into the mouth as the pick-up starts.
    bool PickUpSprite4(VrelSprite* sprite, UAction action, VrelSprite* from, bool load) override
    {
        holding = sprite;
        return GoalPet::PickUpSprite4(sprite, action, from, load);
    }

    VrelSprite* holding = nullptr;
    VrelSprite* holder = nullptr;
    int distance = 0;
    int chance = 0;
    bool pouncer = false;
    std::vector<int> events;
    std::optional<std::array<XPoint, 2>> toyLog;
};

class Ball : public GoalToy {
public:
    explicit Ball(const char* name = "ball") : GoalToy(300, name) {}
    void PutOnLedge(Ledge* ledge) { mCurrentLedge = ledge; }
};

class PlayPlansTest : public GoalTest, protected PlanRunner {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
    }
    void RunPlan(PlayPlansPlayPet& pet, int plan, VrelSprite* target1, VrelSprite* target2, int frames = 400,
                 std::function<void(const std::string& said)> eachCommand = {}, int parameter1 = -1,
                 int parameter2 = -1)
    {
        onCommand = std::move(eachCommand);
        RunPlanOn(pet, plan, target1, target2, {parameter1, parameter2, -1}, frames);
    }
    // Runs one step of the fetch once, with scripted commands, and returns what the pet was told.
    const std::vector<std::string>& RunFetchStep(PlayPlansPlayPet& pet, VrelSprite* toy, VrelSprite* partner, int step)
    {
        commands = std::make_unique<ScriptedCommands>();
        PlanPlayFetch fetch;
        PlanToken token;
        token.target1 = toy;
        token.target2 = partner;
        token.status = ePlanRunning;
        token.stepIndex = SteppedPlan::Enter(step);
        fetch.Execute(pet, token);
        return Said(pet);
    }
    static bool Has(const std::vector<std::string>& said, const std::string& prefix)
    {
        return std::any_of(said.begin(), said.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }

    CursorSprite cursor;
};

// The pet picks the toy up when told to and lets go when it drops or throws it.
std::function<void(const std::string&)> Handles(PlayPlansPlayPet& pet, Ball& ball)
{
    return [&pet, &ball](const std::string& said) {
        if (said.rfind("PickUp", 0) == 0) pet.holding = &ball;
        if (said.rfind("Drop", 0) == 0 || said.rfind("Throw", 0) == 0) pet.holding = nullptr;
    };
}

TEST_F(PlayPlansTest, FetchWithTheHandEndsEachExchangeWithADropAtTheHand)
{
    PlayPlansPlayPet pet;
    pet.SetAdjValue(eAdjChrz, 0); // a cat never plays keep-away
    pet.chance = 100;             // the game ends after its second wait
    Ball ball;
    RunPlan(pet, ePlanPlayFetch, &ball, &cursor, 400, Handles(pet, ball));
    const std::vector<std::string>& said = Said(pet);
    ASSERT_GE(said.size(), 5u);
    EXPECT_EQ(said[0], "Loco(ball)") << "chases the loose toy";
    EXPECT_EQ(said[1], "Dock(ball,-1)") << "no pouncer: bounces onto it";
    EXPECT_TRUE(said[2].rfind("PickUp", 0) == 0) << said[2];
    EXPECT_EQ(said[3], "Loco(Cursor)") << "brings it back";
    EXPECT_TRUE(said[4].rfind("Drop", 0) == 0) << said[4];
    EXPECT_FALSE(Has(said, "Throw"));
    EXPECT_EQ(ended, eGoalPlanSucceeded);
}

TEST_F(PlayPlansTest, FetchWithAPetThrowsTheToyAndTellsThePartnerEachExchange)
{
    PlayPlansPlayPet pet, partner(8);
    pet.SetAdjValue(eAdjChrz, 0);
    pet.chance = 100;
    Ball ball;
    RunPlan(pet, ePlanPlayFetch, &ball, &partner, 400, Handles(pet, ball));
    EXPECT_TRUE(Has(Said(pet), "Throw"));
    EXPECT_FALSE(Has(Said(pet), "Drop"));
    EXPECT_EQ(std::count(partner.events.begin(), partner.events.end(), 24), 2) << "one per wait that ended";
    EXPECT_EQ(ended, eGoalPlanSucceeded);
}

TEST_F(PlayPlansTest, AfterFifteenSecondsAGoodExchangeCanEndTheGame)
{
    for (const auto& [walkFrames, endsAtTheDrop] : {std::pair{20, false}, {16 * 20, true}}) {
        SCOPED_TRACE(walkFrames);
        PlayPlansPlayPet pet;
        pet.SetAdjValue(eAdjChrz, 0);
        pet.chance = 100;
        Ball ball;
        scripts["Loco"] = {walkFrames, ePlanStepSucceeded};
        RunPlan(pet, ePlanPlayFetch, &ball, &cursor, 1200, Handles(pet, ball));
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        // Ended at the drop: no wait for the next throw.
        EXPECT_EQ(Said(pet).back().rfind("Drop", 0) == 0, endsAtTheDrop) << Said(pet).back();
    }
}

// The catch of a rolling toy jumps to where the toy will be seven frames on, from its last two drawn points: that
// is the point the jump dock aims at, whatever an earlier jump left there.
TEST_F(PlayPlansTest, TheCatchJumpsToWhereTheRollingToyWillBe)
{
    PlayPlansPlayPet pet;
    Ball ball;
    pet.toyLog = std::array<XPoint, 2>{XPoint(300, 400), XPoint(290, 403)};
    pet.Perception().ledges.targetPoint = XPoint(10, 10);
    const auto& said = RunFetchStep(pet, &ball, &cursor, 16);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "SkidorJumpDock(ball)");
    EXPECT_EQ(pet.Perception().action, 57);
    EXPECT_EQ(pet.Perception().ledges.targetPoint, XPoint(300 + 7 * 10, 400 - 7 * 3));
}

// The chase's jump at a rolling toy aims where the chase meets it (the point it walked to), whatever an earlier
// dock left as the jump dock's target point.
TEST_F(PlayPlansTest, TheChasesJumpAimsWhereTheChaseMeetsTheToyNotAtAnEarlierDocksPoint)
{
    PlayPlansPlayPet pet;
    Ball ball;
    ball.SetDrawPoint(XPoint(300, 400));
    pet.Perception().ledges.targetPoint = XPoint(10, 10);
    pet.Perception().locomotion.marker = 83;
    pet.SetLocomoteDestination(XPoint(360, 390));
    const auto& said = RunFetchStep(pet, &ball, &cursor, 4);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "SkidorJumpDock(ball)");
    EXPECT_EQ(pet.Perception().action, 83);
    EXPECT_EQ(pet.Perception().ledges.targetPoint, XPoint(360, 390));
}

// Keep-away: the dog runs off with the toy to the corner away from its partner, and the walk is told whom it keeps
// clear of.
TEST_F(PlayPlansTest, AKeepAwayRunGivesTheWalkThePartnerToKeepClearOf)
{
    PlayPlansPlayPet pet, partner(8);
    Ball ball;
    const auto& said = RunFetchStep(pet, &ball, &partner, 10);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("Loco(", 0), 0u) << said[0];
    EXPECT_EQ(pet.Perception().locomotion.avoidSprite.get(), &partner);
}

TEST_F(PlayPlansTest, FetchFailsWhenItsPartnerIsGoneOrTheToyIsPutAway)
{
    {
        PlayPlansPlayPet pet;
        Ball ball;
        auto partner = std::make_unique<PlayPlansPlayPet>(8);
        scripts["Loco"] = {100, ePlanStepSucceeded};
        RunPlan(pet, ePlanPlayFetch, &ball, partner.get(), 400, [&](const std::string&) { partner.reset(); });
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
    }
    {
        PlayPlansPlayPet pet;
        Ball ball;
        scripts["Loco"] = {100, ePlanStepSucceeded};
        RunPlan(pet, ePlanPlayFetch, &ball, &cursor, 400, [&](const std::string&) { pet.inContainer = true; });
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
    }
}

TEST_F(PlayPlansTest, OnlyADogOfJuvenileAgeGoesAfterASpriteOnAShelf)
{
    Ledge shelf(XRect(0, 0, 200, 10));
    struct Case {
        const char* what;
        bool cat;
        int age;
        bool goes;
    } const cases[] = {
        {"a grown dog", false, 40, true},
        {"a juvenile dog", false, KoviInfo::GetJuvenileAge(), true},
        {"a dog too young", false, KoviInfo::GetJuvenileAge() - 1, false},
        {"a grown cat", true, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayPlansPlayPet pet;
        pet.SetAdjValue(eAdjChrz, c.cat ? 0 : 1);
        pet.Age(c.age);
        Ball ball;
        ball.PutOnLedge(&shelf);
        RunPlan(pet, ePlanPickUpSprite, &ball, nullptr, 400, Handles(pet, ball), 0, 0);
        EXPECT_EQ(ended, c.goes ? eGoalPlanSucceeded : eGoalPlanFailed);
        EXPECT_EQ(Said(pet).empty(), !c.goes);
    }
}

// A room whose floor begins lower to the right: at y 400 + x / 10.
class ShelfTestRoom : public Area {
public:
    ShelfTestRoom() : Area("Shelf Test Room") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
    int GetHorizonAt(const XPoint& p) const override { return 400 + p.x / 10; }
};

// After a sprite on a shelf whose first flag is set, a dog walks to the spot on the floor below it (the sprite's x,
// 5 below the floor line there), jumps at that spot, not at the sprite, and leans over the shelf's edge for it.
TEST_F(PlayPlansTest, ADogGoesAfterASpriteOnAFlaggedShelfFromTheFloorBelowIt)
{
    ShelfTestRoom room;
    g_Oberon.AddArea(room);
    struct Leave {
        Area& room;
        ~Leave() { g_Oberon.RemArea(room); }
    } leave{room};
    room.InitHost(eOpenAll, false, 0);
    g_Oberon.SetNextArea("Shelf Test Room");
    g_Oberon.RunTransitions();
    ASSERT_EQ(g_Oberon.GetCurrentArea(), &room);

    for (const int x : {80, 300}) {
        SCOPED_TRACE(x);
        Ledge shelf(XRect(0, 290, 500, 300), true);
        PlayPlansPlayPet pet;
        pet.SetDrawPoint(XPoint(700, 600));
        Ball ball;
        ball.SetDrawPoint(XPoint(x, 288));
        ball.PutOnLedge(&shelf);
        const XPoint at = pet.GetSpriteLocation1(&ball);
        std::optional<XPoint> spot;
        int slack = 0;
        RunPlan(pet, ePlanPickUpSprite, &ball, nullptr, 400, [&](const std::string& said) {
            if (said.rfind("Dock", 0) == 0 && pet.GetUtilitySprite(0)) {
                spot = pet.GetUtilitySprite(0)->GetDrawPoint();
                slack = pet.Perception().docking.marker;
            }
        }, 0, 0);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        ASSERT_EQ(Said(pet).size(), 3u) << ::testing::PrintToString(Said(pet));
        const std::string walk = Said(pet)[0];
        ASSERT_EQ(walk.rfind("Loco(", 0), 0u) << walk;
        const std::string target = walk.substr(5, walk.size() - 6);
        EXPECT_NE(target, "ball") << "the walk goes to the floor below, not to the ball";
        EXPECT_EQ(Said(pet)[1].rfind("Dock(" + target + ",", 0), 0u) << Said(pet)[1];
        EXPECT_EQ(Said(pet)[2].rfind("LeanOnLedge", 0), 0u) << Said(pet)[2];
        ASSERT_TRUE(spot.has_value());
        EXPECT_EQ(spot->x, at.x);
        EXPECT_EQ(spot->y, 400 + at.x / 10 + 5);
        EXPECT_EQ(slack, 128);
    }
}

// Bouncing onto a toy to take it (the pick-up's and fetch's bounce) is the toy's own dock, 74.
TEST_F(PlayPlansTest, TheBounceOntoAToyToTakeItIsTheToysDock)
{
    for (const int plan : {int(ePlanPickUpSprite), int(ePlanPlayFetch)}) {
        SCOPED_TRACE(plan);
        PlayPlansPlayPet pet;
        pet.SetAdjValue(eAdjChrz, 0);
        pet.chance = 100;
        Ball ball;
        std::vector<int> docks;
        const auto handles = Handles(pet, ball);
        RunPlan(pet, plan, &ball, plan == ePlanPlayFetch ? &cursor : nullptr, 400, [&](const std::string& said) {
            handles(said);
            if (said.rfind("Dock(", 0) == 0) docks.push_back(pet.Perception().docking.action);
        }, 0, 0);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        ASSERT_FALSE(docks.empty());
        for (const int action : docks) EXPECT_EQ(action, 74);
    }
}

// The pick-up hands its first parameter on as the hold kind (the tug's pick-up gives 1, others 0).
TEST_F(PlayPlansTest, APickUpHoldsTheSpriteTheWayItsFirstParameterSays)
{
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        PlayPlansPlayPet pet;
        Ball ball;
        std::optional<int> heldAs;
        RunPlan(pet, ePlanPickUpSprite, &ball, nullptr, 100, [&](const std::string& said) {
            if (said.rfind("PickUp", 0) == 0) heldAs = pet.Perception().pickUp.holdKind;
        }, kind, 0);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(heldAs, kind);
    }
}

TEST_F(PlayPlansTest, ASpriteAlreadyInTheMouthIsNotPickedUpAgain)
{
    {
        PlayPlansPlayPet pet;
        Ball ball;
        pet.holding = &ball;
        pet.mAttachBall = pet.MapFromUBall(UBall(3));
        RunPlan(pet, ePlanPickUpSprite, &ball, nullptr, 50, {}, 0, 0);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_TRUE(Said(pet).empty());
    }
    {
        // Held at the play ball: only the pick-up into the mouth.
        PlayPlansPlayPet pet;
        Ball ball;
        pet.holding = &ball;
        pet.mAttachBall = pet.MapFromUBall(UBall(20));
        RunPlan(pet, ePlanPickUpSprite, &ball, nullptr, 50, {}, 0, 0);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        ASSERT_EQ(Said(pet).size(), 1u);
        EXPECT_TRUE(Said(pet)[0].rfind("PickUp", 0) == 0) << Said(pet)[0];
    }
    {
        // Loose: walk up, dock, pick up.
        PlayPlansPlayPet pet;
        Ball ball;
        RunPlan(pet, ePlanPickUpSprite, &ball, nullptr, 100, {}, 0, 0);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        ASSERT_EQ(Said(pet).size(), 3u);
        EXPECT_EQ(Said(pet)[0], "Loco(ball)");
    }
}

TEST_F(PlayPlansTest, FetchGivesUpAToyThePetKeepsMissingButGoesOnAfterAPounceThatLands)
{
    // Walks and actions end where they start (the harness cannot cut one short), so each chase goes straight on
    // to the pounce.
    // Every pounce misses (a toy it cannot land on): the game ends instead of pouncing for ever.
    {
        PlayPlansPlayPet pet;
        pet.pouncer = true;
        Ball ball;
        scripts["Loco"] = {-1, ePlanStepSucceeded};
        scripts["Act"] = {-1, ePlanStepSucceeded};
        scripts["Pouncing"] = {1, ePlanStepFailed};
        RunPlan(pet, ePlanPlayFetch, &ball, &cursor, 2000, Handles(pet, ball));
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(Count(pet, "Pouncing(ball)"), pounce::kMostMissedPounces);
        EXPECT_FALSE(Has(Said(pet), "PickUp"));
    }
    // One miss fewer, then a pounce that lands: the toy is grabbed and brought back to the hand.
    {
        PlayPlansPlayPet pet;
        pet.pouncer = true;
        pet.SetAdjValue(eAdjChrz, 0);
        pet.chance = 100;
        Ball ball;
        scripts["Loco"] = {-1, ePlanStepSucceeded};
        scripts["Act"] = {-1, ePlanStepSucceeded};
        scripts["Pouncing"] = {1, ePlanStepFailed};
        int missed = 0;
        const auto handles = Handles(pet, ball);
        RunPlan(pet, ePlanPlayFetch, &ball, &cursor, 2000, [&](const std::string& said) {
            handles(said);
            if (said.rfind("Pouncing(", 0) == 0 && ++missed == pounce::kMostMissedPounces - 1)
                commands->Script("Pouncing", {1, ePlanStepSucceeded});
        });
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(Count(pet, "Pouncing(ball)"), pounce::kMostMissedPounces);
        EXPECT_TRUE(Has(Said(pet), "PickUp"));
        EXPECT_TRUE(Has(Said(pet), "Drop"));
    }
}

TEST_F(PlayPlansTest, APickUpWhoseDocksAreRefusedWalksUpAgainButGivesUpAfterFive)
{
    // The walk ends where the pet stands, so each approach goes straight on to the bounce.
    // Every dock refused (a ball at the foot of the wall by the case): the plan ends instead of walking up for ever.
    {
        PlayPlansPlayPet pet;
        Ball ball;
        scripts["Loco"] = {-1, ePlanStepSucceeded};
        scripts["Dock"] = {1, ePlanStepFailed};
        RunPlan(pet, ePlanPickUpSprite, &ball, nullptr, 400, {}, 0, 0);
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(Count(pet, "Dock(ball,-1)"), PlanPickUpSprite::kMostDockFailures);
        EXPECT_EQ(Count(pet, "Loco(ball)"), PlanPickUpSprite::kMostDockFailures);
        EXPECT_FALSE(Has(Said(pet), "PickUp"));
    }
    // One refusal fewer, then a dock that holds: the ball is still picked up.
    {
        PlayPlansPlayPet pet;
        Ball ball;
        scripts["Loco"] = {-1, ePlanStepSucceeded};
        scripts["Dock"] = {1, ePlanStepFailed};
        int refused = 0;
        RunPlan(pet, ePlanPickUpSprite, &ball, nullptr, 400,
                [&](const std::string& said) {
                    if (said.rfind("Dock(", 0) == 0 && ++refused == PlanPickUpSprite::kMostDockFailures - 1)
                        commands->Script("Dock", {1, ePlanStepSucceeded});
                },
                0, 0);
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(Count(pet, "Dock(ball,-1)"), PlanPickUpSprite::kMostDockFailures);
        EXPECT_TRUE(Has(Said(pet), "PickUp"));
    }
}

TEST_F(PlayPlansTest, PlayWithAHeldToyPlaysTheActionItWasGiven)
{
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "picked up first");
        PlayPlansPlayPet pet;
        Ball ball;
        if (held) {
            pet.holding = &ball;
            pet.mAttachBall = pet.MapFromUBall(UBall(20));
        }
        RunPlan(pet, ePlanPlayWithCapturedSprite, &ball, nullptr, 50, {}, 157);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        ASSERT_FALSE(Said(pet).empty());
        EXPECT_EQ(Said(pet).back(), "Act(157)");
        EXPECT_EQ(Said(pet).size(), held ? 1u : 2u);
    }
}

// The nudge docks the nose at the pet's spot, put where the toy lies as the dock starts, not at the toy itself,
// and the pet's turn is set at once to 100 before it.
TEST_F(PlayPlansTest, TheNudgeDocksAtASpotWhereTheToyLayWithTheTurnSetAtOnce)
{
    PlayPlansPlayPet pet;
    Ball ball;
    ball.SetDrawPoint(XPoint(250, 420));
    ASSERT_NE(pet.GetUtilitySprite(0), nullptr);
    const std::string spotName = pet.GetUtilitySprite(0)->GetLoadInfo().name;
    std::vector<std::string> docks;
    std::vector<XPoint> spots, toyAt;
    std::vector<long> turns;
    RunPlan(pet, ePlanPushWithNose, &ball, nullptr, 400, [&](const std::string& said) {
        if (said.rfind("Dock(", 0) != 0) return;
        docks.push_back(said);
        spots.push_back(pet.GetUtilitySprite(0)->GetDrawPoint());
        toyAt.push_back(pet.GetSpriteLocation1(&ball));
        turns.push_back(pet.GetFudger(kFudgerRotation).GetValue());
        ball.SetDrawPoint(ball.GetDrawPoint() + XPoint(7, 0)); // it rolls on a little
    });
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    ASSERT_FALSE(docks.empty());
    for (size_t i = 0; i < docks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(docks[i], "Dock(" + spotName + ",-1)");
        EXPECT_EQ(spots[i], toyAt[i]);
        EXPECT_EQ(turns[i], 100);
    }
}

TEST_F(PlayPlansTest, NudgingGivesUpAfterThreeFailedApproachesAndStopsAfterFourNudges)
{
    {
        PlayPlansPlayPet pet;
        Ball ball;
        scripts["Dock"] = {1, ePlanStepFailed};
        RunPlan(pet, ePlanPushWithNose, &ball, nullptr, 200);
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(CountPrefix(pet, "Dock("), PlanPushWithNose::kMostApproaches + 1);
    }
    // However the draws fall, nudging ends well after at most four nudges.
    for (int seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        PlayPlansPlayPet pet;
        Ball ball;
        RunPlan(pet, ePlanPushWithNose, &ball, nullptr, 400);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        const auto nudges = std::count(Said(pet).begin(), Said(pet).end(), "Act(86)");
        EXPECT_GE(nudges, 1);
        EXPECT_LE(nudges, PlanPushWithNose::kMostNudges);
    }
}

} // namespace
} // namespace behaviourtest
