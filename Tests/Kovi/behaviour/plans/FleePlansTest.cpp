// The running, rolling, fleeing, scaring, claw-sharpening and riding plans stepped in the harness.
#include "../MeetingTestSupport.h"

#include "Engine/core/XRegion.h"
#include "Kovi/behaviour/plans/FleePlans.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <algorithm>
#include <cstdlib>

namespace behaviourtest {
namespace {

// A pet whose view of the world is set by plain fields. The overrides answer the plans' questions
// about distance, containers, holders, speed and rectangles from those fields, so a test can
// change one answer in the middle of a run without moving real sprites.
class FleePet : public MeetPet {
public:
    // The kind goes into the species value the plans read: 1 is a dog and 0 a cat. It is set at
    // construction so that it stands before a plan starts.
    explicit FleePet(int16_t id = 7, int kind = 1) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    int GetDistanceToSprite1(VrelSprite*) const override { return distance; }
    // Only the sprite named in boxed is inside a container. A null sprite is answered with no,
    // even while boxed is null too.
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return sprite && sprite == boxed; }
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite* sprite) const override
    {
        return sprite && sprite == heldThing ? holder : nullptr;
    }
    // Hands out the fixed corner for whatever sprite is avoided, so a run to a corner is recorded
    // as "Loco(20,700)" and can be counted.
    bool TargetACornerToAvoidSprite(VrelSprite*, XTPoint<int>* point) override
    {
        *point = XTPoint<int>(corner.x, corner.y);
        return true;
    }
    // Always answers no, so the point passed in is left alone and the pet's place on the screen
    // plays no part in these tests.
    bool GetOnscreenIfNeeded(XTPoint<int>*) override { return false; }
    int GetSpriteSpeed1(VrelSprite*) const override { return speed; }
    // Only the sprite named in toy gets the made-up rectangle; others fall back to the harness, so
    // partners and markers keep their real places.
    XRect GetSpriteDrawRect1(VrelSprite* sprite) override
    {
        return sprite && sprite == toy ? toyRect : MeetPet::GetSpriteDrawRect1(sprite);
    }
    // Counts the call and still lets go through the base class, so the count is added without
    // changing what happens.
    void DetachSprites(int speed, int angle) override
    {
        ++detached;
        MeetPet::DetachSprites(speed, angle);
    }

    int distance = 500;
    VrelSprite* boxed = nullptr;
    VrelSprite* heldThing = nullptr;
    VrelSprite* holder = nullptr;
    XPoint corner{20, 700};
    int speed = 10;
    VrelSprite* toy = nullptr;
    XRect toyRect;
    int detached = 0;
};

// A room with nothing in it but the region rectangles a test adds: its setup and origin do nothing
// and it makes no holes.
class FleePlansFleeRoom : public Area {
public:
    FleePlansFleeRoom() : Area("Flee Room") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
};

// The fixture joins the meeting harness with a plan runner, which keeps the scripted outcomes, the
// records of each pet, the outcome and the frames taken. Scripts and hooks stay in force from one
// run to the next, so a test that runs again, or whose hook refers to its locals, has to clear
// them itself.
class FleePlansTest : public MeetingTest, protected PlanRunner {
protected:
    // The room is taken off the area list before it is destroyed, since the list was given the
    // object itself and would otherwise point at a dead area. Tests without a room skip that step.
    void TearDown() override
    {
        commands.reset();
        if (room) g_Oberon.RemArea(*room);
        room.reset();
        MeetingTest::TearDown();
    }
    // The pet stands in a scene with these rectangles in the given region.
    void EnterRoom(std::initializer_list<std::pair<int, XRect>> regions)
    {
        room = std::make_unique<FleePlansFleeRoom>();
        for (const auto& [adj, rect] : regions) room->AddAdjRegionRect(adj, rect);
        g_Oberon.AddArea(*room);
        room->InitHost(eOpenAll, false, 0);
        // The area is looked up by name, so this text has to equal the one given in the room's
        // constructor.
        g_Oberon.SetNextArea("Flee Room");
        g_Oberon.RunTransitions();
        // A fatal check inside a helper leaves only the helper: the test body still runs on after
        // a failure here.
        ASSERT_EQ(g_Oberon.GetCurrentArea(), room.get());
    }
    // Runs the plan on the pet under a stand-in goal; the other pets step in lockstep with it.
    void RunPlan(FleePet& pet, int plan, VrelSprite* target1, VrelSprite* target2, int parameter1, int frames = 600,
                 std::vector<GoalPet*> also = {})
    {
        RunPlanOn(pet, plan, target1, target2, {parameter1, -1, -1}, frames, also, [&](int) {
            if (eachFrame) eachFrame();
            // The plan's age is read while slot 0 is still in use, because the emptied slot no
            // longer tells it. After the run the value is that of the last frame in which the plan
            // was seen.
            if (pet.Goals().GetGoal(0).kind != -1) lastSeconds = pet.Goals().GetGoal(0).plan.planSeconds;
        });
    }
    // The points of the walks to a point, in order.
    std::vector<XPoint> WalkPoints(FleePet& pet)
    {
        std::vector<XPoint> points;
        for (const std::string& s : Said(pet)) {
            int x = 0, y = 0;
            // Only walks to coordinates give two numbers. A walk to a sprite, such as "Loco(car)",
            // gives none and is left out.
            if (std::sscanf(s.c_str(), "Loco(%d,%d)", &x, &y) == 2) points.emplace_back(x, y);
        }
        return points;
    }

    // Called once a frame before the plan's age is read. An empty function is skipped.
    std::function<void()> eachFrame;
    std::unique_ptr<FleePlansFleeRoom> room;
    // The plan's age in seconds when last seen running.
    int lastSeconds = 0;
};

// ---- Rolling ----

TEST_F(FleePlansTest, APetRollsAtARandomPointOfARollingSpot)
{
    EnterRoom({{8, XRect(200, 500, 260, 540)}});
    for (int seed = 0; seed < 6; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        FleePet pet;
        RunPlan(pet, ePlanRollOnGround, Get_EmptySprite(), Get_EmptySprite(), -1);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        const std::vector<XPoint> walks = WalkPoints(pet);
        ASSERT_EQ(walks.size(), 1u);
        EXPECT_GE(walks[0].x, 200);
        EXPECT_LE(walks[0].x, 260);
        EXPECT_GE(walks[0].y, 500);
        EXPECT_LE(walks[0].y, 540);
        ASSERT_EQ(Said(pet).size(), 2u);
        EXPECT_EQ(Said(pet)[1], "Act(426)");
    }
}

// No room is entered, so there is no spot to find. The walk is left out and the plan still ends
// well.
TEST_F(FleePlansTest, WithoutARollingSpotThePetRollsWhereItStands)
{
    FleePet pet;
    RunPlan(pet, ePlanRollOnGround, Get_EmptySprite(), Get_EmptySprite(), -1);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    ASSERT_EQ(Said(pet).size(), 1u);
    EXPECT_EQ(Said(pet)[0], "Act(426)");
}

// ---- Running about ----

TEST_F(FleePlansTest, ARunInAScheneWithoutRunningBoxesFailsAtOnce)
{
    FleePet pet;
    RunPlan(pet, ePlanRunAround, Get_EmptySprite(), Get_EmptySprite(), -1, 40);
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_TRUE(Said(pet).empty());
}

TEST_F(FleePlansTest, DashesAlternateBetweenTheSidesOfTheBoxForAtLeastFifteenSeconds)
{
    EnterRoom({{4, XRect(100, 500, 400, 600)}});
    // A dash has to last some frames here, because one that is over as soon as it begins ends the
    // run.
    scripts["Loco"] = {10, ePlanStepSucceeded};
    FleePet pet;
    RunPlan(pet, ePlanRunAround, Get_EmptySprite(), Get_EmptySprite(), -1, 2000);
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    const std::vector<XPoint> walks = WalkPoints(pet);
    EXPECT_GE(lastSeconds, PlanRunAround::kLeastBoxSeconds);
    for (size_t i = 0; i < walks.size(); ++i) {
        SCOPED_TRACE(i);
        // A dash aims at the box's own corners and not at points inside it: x is 100 or 400 and y
        // is 500 or 600.
        EXPECT_TRUE(walks[i].x == 100 || walks[i].x == 400);
        EXPECT_TRUE(walks[i].y == 500 || walks[i].y == 600);
        if (i > 0) {
            EXPECT_NE(walks[i].x, walks[i - 1].x) << "each dash goes to the other side";
        }
    }
    EXPECT_EQ(pet.Perception().locomotion.distance, 2 * pet.mBodySize);
}

// A box side the pet cannot reach (or already stands at) ends each dash at once: the run ends well instead of
// dashing on and on within one tick.
TEST_F(FleePlansTest, DashesThatEndTheMomentTheyBeginEndTheRun)
{
    EnterRoom({{4, XRect(100, 500, 400, 600)}});
    // A duration of -1 ends the walk inside its own command, before a frame has passed.
    scripts["Loco"] = {-1, ePlanStepSucceeded};
    FleePet pet;
    RunPlan(pet, ePlanRunAround, Get_EmptySprite(), Get_EmptySprite(), -1, 40);
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    // One walk shows that the plan stopped after the first dash that took no time.
    EXPECT_EQ(WalkPoints(pet).size(), 1u);
}

// This run is chosen by its parameter and needs no room, since it uses the play area in place of a
// running box.
TEST_F(FleePlansTest, ThePlayAreaRunLastsFourToSevenSecondsAcrossTheBottomOfThePlayArea)
{
    scripts["Loco"] = {10, ePlanStepSucceeded};
    int flourishes = 0;
    for (int seed = 0; seed < 10; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        FleePet pet;
        RunPlan(pet, ePlanRunAround, Get_EmptySprite(), Get_EmptySprite(), PlanRunAround::kPlayAreaRun, 800);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        const std::vector<XPoint> walks = WalkPoints(pet);
        // The 1024 x 768 play area shrunk: 50 in from the sides, between 50 and 25 above its bottom.
        for (const XPoint& p : walks) {
            // 50 in from the left is 50 and from the right 1024 - 50 = 974; the heights are 768 -
            // 50 = 718 and 768 - 25 = 743.
            EXPECT_TRUE(p.x == 50 || p.x == 974) << p.x;
            EXPECT_TRUE(p.y == 718 || p.y == 743) << p.y;
        }
        EXPECT_GE(lastSeconds, 4);
        // The last dash may begin just before the limit and still has to finish, hence the eighth
        // second.
        EXPECT_LE(lastSeconds, 8) << "no dash begins after seven seconds";
        flourishes += int(Count(pet, "DogAct(125)"));
        Sprite_Util* marker = pet.GetUtilitySprite(0);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetDrawPoint(), XPoint(512, 768 + 1000)) << "the pet looks down past the floor";
    }
    // The flourish is left to chance. Over ten fixed seeds it has to show up at least once but not
    // ten times, which rules out a plan that never or always does it.
    EXPECT_GT(flourishes, 0) << "a dog sometimes ends with its flourish";
    EXPECT_LT(flourishes, 10);
}

// ---- Fleeing a sprite ----

TEST_F(FleePlansTest, ASpriteAlreadyNearSendsThePetStraightToItsCorner)
{
    GoalToy bear(300, "bear");
    for (int seed = 0; seed < 8; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        FleePet pet;
        // One less than twice the margin, so the sprite is just within the near distance. Then the
        // flight is the first command whatever the seed, and action 476 does not appear.
        pet.distance = 2 * pet.GetInternals().edgeMarginX - 1;
        RunPlan(pet, ePlanRunAwayFromSprite, &bear, Get_EmptySprite(), 0, 40);
        ASSERT_FALSE(Said(pet).empty());
        EXPECT_EQ(Said(pet)[0], "Loco(20,700)");
        EXPECT_EQ(Count(pet, "Act(476)"), 0);
    }
}

// Three cases share the test: an unchased flight that ends by its time limit, one kept going by a
// chasing pet, and one that ends within three frames because the sprite is in a container.
TEST_F(FleePlansTest, AFlightEndsWellAfterTenSecondsUnlessAPetChasesThePet)
{
    {
        GoalToy bear(300, "bear");
        FleePet pet;
        RunPlan(pet, ePlanRunAwayFromSprite, &bear, Get_EmptySprite(), 0, 600);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_GE(lastSeconds, PlanRunAwayFromSprite::kLongestFlightSeconds);
        EXPECT_LE(lastSeconds, PlanRunAwayFromSprite::kLongestFlightSeconds + 1);
    }
    {
        FleePet pet(1), chaser(2);
        chaser.Goals().SetGoalProcessingFlag(true);
        InstallGoal(eGoalChaseSprite, RunsPlan(ePlanChaseSprite));
        InstallPlan(ePlanChaseSprite, [](CharacterSprite&, PlanToken& token) { token.status = ePlanRunning; });
        // Added before the fleeing starts and aimed at the fleeing pet as first target, so the
        // chase can be seen from the first tick.
        chaser.Goals().AddGoal(GoalToken(eGoalChaseSprite, 80, &pet, nullptr, -1, -1, -1));
        RunPlan(pet, ePlanRunAwayFromSprite, &chaser, Get_EmptySprite(), 0, 600, {&chaser});
        // The runner leaves -1 when the plan has not ended. At 20 frames a second, 600 frames are
        // thirty seconds, three times the limit of an unchased flight.
        EXPECT_EQ(ended, -1) << "still fleeing the chasing pet after thirty seconds";
    }
    {
        GoalToy bear(300, "bear");
        FleePet pet;
        pet.boxed = &bear;
        RunPlan(pet, ePlanRunAwayFromSprite, &bear, Get_EmptySprite(), 0, 100);
        EXPECT_EQ(ended, eGoalPlanSucceeded) << "a boxed sprite is no threat";
        EXPECT_LE(took, 3);
    }
}

TEST_F(FleePlansTest, ATimidDogBoltsForItsFirstSecondThenRunsAsUsual)
{
    GoalToy bear(300, "bear");
    struct Row {
        int kind;
        int parameter;
        int first;
    };
    // Only the dog with parameter 1 gets the faster mode 33. The other two rows change one of
    // these conditions each and must begin with the ordinary 22.
    for (const Row& r : {Row{1, 1, 33}, Row{1, 0, 22}, Row{0, 1, 22}}) {
        SCOPED_TRACE(r.kind * 10 + r.parameter);
        FleePet pet(7, r.kind);
        pet.distance = 0;
        // Longer than the 50 frames of the run, so the change of mode can't be owed to a walk that
        // ended.
        scripts["Loco"] = {60, ePlanStepSucceeded};
        std::vector<int> modes;
        eachFrame = [&] { modes.push_back(pet.Perception().locomotion.words[2]); };
        RunPlan(pet, ePlanRunAwayFromSprite, &bear, Get_EmptySprite(), r.parameter, 50);
        eachFrame = {};
        scripts.clear();
        ASSERT_GE(modes.size(), 50u);
        // Entry 5 lies about a quarter of a second into the run and entry 45 more than two seconds
        // in, one on each side of the first second. The size is checked before, so both indexes
        // exist.
        EXPECT_EQ(modes[5], r.first);
        EXPECT_EQ(modes[45], 22) << "after the first second";
    }
}

TEST_F(FleePlansTest, APetHoldingWhatItFleesLetsGoFirst)
{
    GoalToy bear(300, "bear");
    FleePet pet;
    pet.heldThing = &bear;
    // The pet itself is named as the holder. Two frames are enough, as letting go comes at the
    // start of the plan.
    pet.holder = &pet;
    RunPlan(pet, ePlanRunAwayFromSprite, &bear, Get_EmptySprite(), 0, 2);
    EXPECT_EQ(pet.detached, 1);
}

// ---- Scaring ----

TEST_F(FleePlansTest, AScarerWhosePartnerFacesAwayGivesUpBeforeClosingIn)
{
    for (int rotation : {51, -51, 50}) {
        SCOPED_TRACE(rotation);
        FleePet pet(1), other(2);
        other.rotation = rotation;
        // The other pet lies scared, at its step 12, in its side of the scare.
        GoalToken& theirs = other.Goals().GetGoal(0);
        theirs = GoalToken(eGoalScarePet, 80, Get_EmptySprite(), &pet, 0, -1, -1);
        theirs.status = eGoalRunning;
        theirs.plan.kind = ePlanScarePet;
        theirs.plan.status = ePlanRunning;
        // The index counts four to a step, so step 12 begins at 48 and this is 49.
        theirs.plan.stepIndex = 12 * 4 + 1;
        RunPlan(pet, ePlanScarePet, Get_EmptySprite(), &other, 1, 600);
        const bool closedIn = Count(pet, "Loco(Cy)") > 0;
        if (std::abs(rotation) > 50) {
            EXPECT_EQ(ended, eGoalPlanFailed);
            EXPECT_FALSE(closedIn);
        } else {
            EXPECT_EQ(ended, eGoalPlanSucceeded);
            EXPECT_TRUE(closedIn);
            EXPECT_EQ(Count(pet, "Act(469)"), 1) << "the pounce once they touch";
        }
        ASSERT_FALSE(other.pushed.empty());
        EXPECT_EQ(other.pushed[0].first, 30) << "the scarer tells the other pet";
        EXPECT_EQ(other.pushed[0].second, Get_EmptySprite());
        other.Goals().ClearGoal(0);
    }
}

// The parameter 0 is the scared side. The other pet has no goal at all, which counts as having
// left the scare.
TEST_F(FleePlansTest, TheScaredPetWhosePartnerLeftTheScareFailsAtTheNextTick)
{
    FleePet pet(1), other(2);
    RunPlan(pet, ePlanScarePet, Get_EmptySprite(), &other, 0, 60);
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_LE(took, 3);
}

TEST_F(FleePlansTest, AScaredPetWhoseTurnKeepsFailingGivesUpAfterFiveTries)
{
    FleePet pet(1), other(2);
    // Turned away from the front, so that the plan has a turn to make.
    pet.rotation = 40;
    GoalToken& theirs = other.Goals().GetGoal(0);
    // The partner is given a live scarer's goal, so its absence can't be what ends the plan and
    // only the failing turns are left as the reason.
    theirs = GoalToken(eGoalScarePet, 80, Get_EmptySprite(), &pet, 1, -1, -1);
    theirs.status = eGoalRunning;
    theirs.plan.kind = ePlanScarePet;
    theirs.plan.status = ePlanRunning;
    theirs.plan.stepIndex = 1;
    scripts["BounceToRotation"] = {1, ePlanStepFailed};
    RunPlan(pet, ePlanScarePet, Get_EmptySprite(), &other, 0, 600);
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_EQ(CountPrefix(pet, "BounceToRotation"), PlanScarePet::kMostTurns);
    // The tries must be stopped by their number and not by the clock, so the plan has to end
    // before the time allowed for turning is up.
    EXPECT_LT(lastSeconds, PlanScarePet::kTurnSeconds) << "the tries in one tick gain no time";
    other.Goals().ClearGoal(0);
}

// A null partner is tried in both roles. Nothing may be said before the failure.
TEST_F(FleePlansTest, AScareOfAPetThatIsGoneFails)
{
    FleePet pet(1);
    for (int role : {0, 1}) {
        RunPlan(pet, ePlanScarePet, Get_EmptySprite(), nullptr, role, 20);
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_TRUE(Said(pet).empty());
    }
}

// ---- The flirting run-away ----

TEST_F(FleePlansTest, TheFlirtingPetHandsItsPartnerTheChaseAimedAtItself)
{
    FleePet pet(1), other(2);
    other.Goals().SetGoalProcessingFlag(true);
    InstallGoal(eGoalChaseFlirt, [](CharacterSprite&, GoalToken& token) {
        if (token.status == eGoalNew) token.plan.kind = ePlanChaseFlirt;
    });
    InstallPlan(ePlanChaseFlirt, [](CharacterSprite&, PlanToken& token) { token.status = ePlanRunning; });
    RunPlan(pet, ePlanRunAwayFlirt, Get_EmptySprite(), &other, 1, 3, {&other});
    const GoalToken& theirs = other.Goals().GetGoal(0);
    EXPECT_EQ(theirs.kind, eGoalChaseFlirt);
    EXPECT_EQ(theirs.priority, 80) << "the priority of the flirting pet's goal";
    // The chased pet is handed over as the second target, not the first.
    EXPECT_EQ(theirs.target2.get(), &pet);
}

// With parameter 0 no chase is handed out, and the idle partner never counts as chasing. So the
// first run ends by the unchased limit, while the second shows that a null partner is a failure
// and not a long wait.
TEST_F(FleePlansTest, AFlirtWhosePartnerStopsChasingEndsWellAfterTenSeconds)
{
    FleePet pet(1), other(2);
    RunPlan(pet, ePlanRunAwayFlirt, Get_EmptySprite(), &other, 0, 600);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_GE(lastSeconds, PlanRunAwayFlirt::kLongestUnchasedSeconds);
    EXPECT_LE(lastSeconds, PlanRunAwayFlirt::kLongestUnchasedSeconds + 1);
    RunPlan(pet, ePlanRunAwayFlirt, Get_EmptySprite(), nullptr, 0, 20);
    EXPECT_EQ(ended, eGoalPlanFailed) << "no partner";
}

TEST_F(FleePlansTest, TheDodgeLoopsOfAFlirtStopAfterThreeRepeatsEach)
{
    // The partner keeps chasing, so only the loops' own bounds end the flirt.
    for (int seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        FleePet pet(1), other(2);
        other.Goals().SetGoalProcessingFlag(true);
        InstallGoal(eGoalChaseFlirt, [](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) token.plan.kind = ePlanChaseFlirt;
        });
        InstallPlan(ePlanChaseFlirt, [](CharacterSprite&, PlanToken& token) { token.status = ePlanRunning; });
        // Here the chase is given by the test and not by the flirting pet, whose parameter is 0.
        // It never ends, which keeps the unchased limit from cutting the loops short.
        other.Goals().AddGoal(GoalToken(eGoalChaseFlirt, 80, nullptr, &pet, 0, -1, -1));
        RunPlan(pet, ePlanRunAwayFlirt, Get_EmptySprite(), &other, 0, 3000, {&other});
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        // Step 4's run and step 5's repeats, then step 8's and step 9's: one walk each.
        const long runs = CountPrefix(pet, "Loco(20,700)");
        EXPECT_GE(runs, 4);
        // The most there can be is 2 + 3 + 2 + 6 = 13 walks to the corner; a loop without its
        // bound would go past it.
        EXPECT_LE(runs, 2 + 3 + 2 + 2 * 3);
        EXPECT_EQ(Count(pet, "Act(470)"), 3) << "pleased at the start, the look back and the end";
    }
}

// ---- Sharpening claws ----

TEST_F(FleePlansTest, ACatScratchesAToyAtItsSideAndTellsItselfSo)
{
    GoalToy post(300, "post");
    post.SetAdjValue(eAdjSize, 100);
    FleePet cat(7, 0);
    cat.toy = &post;
    cat.toyRect = XRect(400, 300, 460, 560);
    std::vector<XPoint> markers;
    onCommand = [&](const std::string& said) {
        // The marker is read at the moment the dock is given, so a later move of the same utility
        // sprite can't change what was seen. The search from position 0 tests for a prefix.
        if (said.rfind("Dock", 0) == 0) markers.push_back(cat.GetUtilitySprite(0)->GetDrawPoint());
    };
    RunPlan(cat, ePlanSharpenClawsOnSprite, &post, Get_EmptySprite(), -1);
    // The hook refers to locals of this test and is emptied before they go.
    onCommand = {};
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    const std::vector<XPoint> walks = WalkPoints(cat);
    ASSERT_EQ(walks.size(), 1u);
    const int close = cat.GetInternals().edgeMarginX;
    EXPECT_TRUE(walks[0] == XPoint(400 - close, 560) || walks[0] == XPoint(460 + close, 560)) << walks[0].x;
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].x, walks[0].x < 400 ? 400 : 460) << "the paws go on the side the cat walked to";
    // Half of the height of 260 is 130, which puts the marker at 430.
    EXPECT_EQ(markers[0].y, 300 + 260 / 2) << "half way up the toy";
    EXPECT_EQ(Count(cat, "Act(419)"), 1);
    EXPECT_NE(std::find(cat.pushed.begin(), cat.pushed.end(), std::make_pair(21, static_cast<VrelSprite*>(
                                                                                      Get_EmptySprite()))),
              cat.pushed.end());
}

TEST_F(FleePlansTest, AToyMovedWhileTheCatWalksUpSendsItBackToTheStart)
{
    GoalToy post(300, "post");
    post.SetAdjValue(eAdjSize, 100);
    FleePet cat(7, 0);
    cat.toy = &post;
    cat.toyRect = XRect(400, 300, 460, 560);
    scripts["Loco"] = {10, ePlanStepSucceeded};
    int frames = 0;
    eachFrame = [&] {
        // Frame 5 falls in the middle of the first ten-frame walk. The toy jumps 100 to the right,
        // so the second walk must aim beside 500 or 560 and no longer beside 400 or 460.
        if (++frames == 5) cat.toyRect = XRect(500, 300, 560, 560);
    };
    RunPlan(cat, ePlanSharpenClawsOnSprite, &post, Get_EmptySprite(), -1);
    eachFrame = {};
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    const std::vector<XPoint> walks = WalkPoints(cat);
    ASSERT_EQ(walks.size(), 2u);
    const int close = cat.GetInternals().edgeMarginX;
    EXPECT_TRUE(walks[1].x == 500 - close || walks[1].x == 560 + close) << "the walk aims at where the toy is now";
}

// A dock that fails is tried up to the plan's own limit. After that only the scratching is left
// out, and the plan still ends as a success.
TEST_F(FleePlansTest, ThreeFailedDocksSkipTheScratchingAndEndWell)
{
    GoalToy post(300, "post");
    post.SetAdjValue(eAdjSize, 100);
    FleePet cat(7, 0);
    cat.toy = &post;
    cat.toyRect = XRect(400, 300, 460, 560);
    scripts["Dock"] = {1, ePlanStepFailed};
    RunPlan(cat, ePlanSharpenClawsOnSprite, &post, Get_EmptySprite(), -1);
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(CountPrefix(cat, "Dock"), PlanSharpenClawsOnSprite::kMostDocks);
    EXPECT_EQ(Count(cat, "Act(419)"), 0);
}

// When the target is a utility sprite, it is a bare place and not a toy. The test sets up what
// would stop or restart the scratching of a toy, a container and a rectangle that changes each
// frame, and expects neither to matter.
TEST_F(FleePlansTest, AScratchingSpotNeverChecksContainersOrRectangles)
{
    FleePet cat(7, 0);
    Sprite_Util* spot = cat.GetUtilitySprite(0);
    ASSERT_NE(spot, nullptr);
    spot->SetDrawPoint(XPoint(300, 450));
    cat.boxed = spot;
    cat.toy = spot;
    cat.toyRect = XRect(0, 0, 1, 1);
    int frames = 0;
    eachFrame = [&] { cat.toyRect = XRect(++frames, 0, 1, 1); };
    scripts["Loco"] = {5, ePlanStepSucceeded};
    RunPlan(cat, ePlanSharpenClawsOnSprite, spot, Get_EmptySprite(), -1);
    eachFrame = {};
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    // From (300,450) the cat's place is 50 lower, (300,500). The list holds one walk, so the
    // moving rectangle has not sent it back to the start.
    EXPECT_EQ(WalkPoints(cat), std::vector<XPoint>{XPoint(300, 500)}) << "50 below the spot";
    EXPECT_EQ(cat.Perception().docking.marker, PlanSharpenClawsOnSprite::kSpotDockValue);
    EXPECT_EQ(Count(cat, "Act(419)"), 1);
    EXPECT_TRUE(cat.pushed.empty()) << "a spot is told nothing";
}

// The ball is turned down before a command is given. The second toy has the size that serves for
// scratching elsewhere, so its container is the only reason left for the failure.
TEST_F(FleePlansTest, AToyWithNoPlaceToScratchOrInABoxIsGivenUp)
{
    GoalToy ball(300, "ball");
    ball.SetAdjValue(eAdjSize, 10);
    FleePet cat(7, 0);
    cat.toy = &ball;
    cat.toyRect = XRect(400, 500, 430, 530);
    RunPlan(cat, ePlanSharpenClawsOnSprite, &ball, Get_EmptySprite(), -1, 20);
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_TRUE(Said(cat).empty());

    GoalToy post(301, "post");
    post.SetAdjValue(eAdjSize, 100);
    cat.toy = &post;
    cat.boxed = &post;
    RunPlan(cat, ePlanSharpenClawsOnSprite, &post, Get_EmptySprite(), -1, 20);
    EXPECT_EQ(ended, eGoalPlanFailed);
}

// ---- Riding ----

TEST_F(FleePlansTest, ARideChasesTheToyAndJumpsOnOnceCaughtUp)
{
    GoalToy car(300, "car");
    FleePet pet;
    onCommand = [&](const std::string& said) {
        // Stands in for the walk catching up: the ride reads a marker of 0 as caught. It is set
        // when the command is given, because the scripted walk moves nobody.
        if (said == "Loco(car)") pet.Perception().locomotion.marker = 0;
    };
    scripts["Loco"] = {20, ePlanStepSucceeded};
    RunPlan(pet, ePlanRideOnSprite, &car, Get_EmptySprite(), -1);
    onCommand = {};
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    ASSERT_EQ(Said(pet).size(), 2u);
    EXPECT_EQ(Said(pet)[0], "Loco(car)");
    EXPECT_EQ(Said(pet)[1], "JumpOnAndRideSprite(car)");
}

TEST_F(FleePlansTest, AToyThatStopsOrIsTakenDuringTheChaseFailsTheRide)
{
    GoalToy car(300, "car");
    FleePet cursorHolder(3);
    struct Row {
        const char* what;
        std::function<void(FleePet&)> during;
    };
    // Each row breaks one condition of the chase: the speed falls just below the stopping limit,
    // the toy goes into a container, or another pet holds it.
    const Row rows[] = {
        {"stopped", [](FleePet& p) { p.speed = PlanRideOnSprite::kStoppedSpeed - 1; }},
        {"boxed", [&](FleePet& p) { p.boxed = &car; }},
        {"held", [&](FleePet& p) {
             p.heldThing = &car;
             p.holder = &cursorHolder;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FleePet pet;
        int frames = 0;
        eachFrame = [&] {
            // The change comes at frame 10, and the plan must be over by frame 12. The walk is
            // scripted for 200 frames, so it can't be what ended.
            if (++frames == 10) r.during(pet);
        };
        scripts["Loco"] = {200, ePlanStepSucceeded};
        RunPlan(pet, ePlanRideOnSprite, &car, Get_EmptySprite(), -1, 100);
        eachFrame = {};
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_LE(took, 12);
    }
    // Here no hook sets the marker, so the walk ends normally with the toy still not caught, and
    // the ride fails.
    FleePet pet;
    RunPlan(pet, ePlanRideOnSprite, &car, Get_EmptySprite(), -1, 100);
    EXPECT_EQ(ended, eGoalPlanFailed) << "a walk that ends without catching up";
}

TEST_F(FleePlansTest, AfterAFirstFailedJumpThePetAlwaysChasesAgainAfterLaterOnesHalfTheTime)
{
    GoalToy car(300, "car");
    int again = 0, runs = 0;
    for (int seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        FleePet pet;
        onCommand = [&](const std::string& said) {
            if (said == "Loco(car)") pet.Perception().locomotion.marker = 0;
        };
        // With the jump failing each time, a run can end only by the pet giving up, so the number
        // of jumps tells how often it chased again.
        scripts["JumpOnAndRideSprite"] = {1, ePlanStepFailed};
        scripts["Loco"] = {20, ePlanStepSucceeded};
        RunPlan(pet, ePlanRideOnSprite, &car, Get_EmptySprite(), -1, 3000);
        onCommand = {};
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
        const long jumps = Count(pet, "JumpOnAndRideSprite(car)");
        EXPECT_GE(jumps, 2) << "the first failure always chases again";
        EXPECT_EQ(Count(pet, "Loco(car)"), jumps);
        // The first failure is left out because it always leads to another chase. With four jumps,
        // three failures count, and two of them were followed by a new chase.
        runs += int(jumps) - 1;
        again += int(jumps) - 2;
    }
    // Of the failures after the first, about half chase again.
    EXPECT_GT(again * 100, runs * 30);
    // A wide band around one half, in whole numbers: more than 30 and less than 70 in a hundred.
    // The seeds are fixed, so the result does not vary between runs.
    EXPECT_LT(again * 100, runs * 70);
}

// The ride on its real goal, with a walk that ends inside its command (the pet already stands at the toy): the walk
// never caught up, so each try of the ride fails and the goal tries again or swats. The jump on follows only a
// catch; before, a failed try ran on into the jump in the frame its goal waited to start it again.
TEST_F(FleePlansTest, AFailedChaseNeverRunsOnIntoTheJumpWhileItsGoalWaitsToStartAgain)
{
    for (int seed = 0; seed < 6; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        // The old commands are destroyed before the new ones are made; the assignment alone would
        // have both alive for a moment. Fresh commands also start each seed with empty records.
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        commands->Script("Loco", {-1, ePlanStepSucceeded});
        GoalToy car(300, "car");
        FleePet pet;
        pet.Goals().SetGoalProcessingFlag(true);
        Get_ShlGlobals()->mFrameCount = 1;
        pet.Goals().AddGoal(GoalToken(eGoalRideOnSprite, 80, &car, Get_EmptySprite(), -1, -1, -1));
        RunFrames({&pet}, *commands, 40, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        SCOPED_TRACE(::testing::PrintToString(Said(pet)));
        EXPECT_GE(Count(pet, "Loco(car)"), 1);
        EXPECT_EQ(Count(pet, "JumpOnAndRideSprite(car)"), 0);
        // The goal may still be running after 40 frames. Index -1 clears slot 0 as well, while the
        // toy and the pet it refers to are still there.
        pet.Goals().DeleteAllGoalsBeyondIndex(-1, true);
    }
}

// ---- In lockstep, on the real goals ----

// Steps both pets' real goals until both are over; answers the frames it took (or -1).
int RunBoth(FleePet& a, FleePet& b, ScriptedCommands& commands, int most, const std::function<void()>& each = {})
{
    int took = -1;
    RunFrames({&a, &b}, commands, most, 1, [&] {
        // Runs before the check for the end, so the caller also sees the frame in which both goals
        // are over.
        if (each) each();
        const bool over = a.Goals().GetGoal(0).kind == -1 && b.Goals().GetGoal(0).kind == -1;
        if (over) took = int(Get_ShlGlobals()->mFrameCount);
        return over;
    });
    return took;
}

// A pet that takes up the scared side the moment the scarer's event reaches it, as its event search does.
class ScaredPet : public FleePet {
public:
    explicit ScaredPet(int16_t id) : FleePet(id) {}
    void PushEvent(EventName event, VrelSprite* from, VrelSprite* actor) override
    {
        FleePet::PushEvent(event, from, actor);
        // The base class has recorded the event by now. The goal is taken up only while slot 0 is
        // empty, so a repeated event does not add a second one, and without a scarer the event is
        // merely recorded.
        if (int(event) == 30 && scarer && Goals().GetGoal(0).kind == -1)
            Goals().AddGoal(GoalToken(eGoalScarePet, 80, Get_EmptySprite(), scarer, 0, -1, -1));
    }
    FleePet* scarer = nullptr;
};

// Only the scarer is given a goal. The other side begins when event 30 arrives, so the test covers
// the hand-over as well as both plans, and each must free its slot within 4000 frames.
TEST_F(FleePlansTest, AScareInLockstepRunsBothSidesToTheirEnds)
{
    for (int seed = 0; seed < 8; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        FleePet scarer(1);
        ScaredPet scared(2);
        scared.scarer = &scarer;
        // The cast gives both entries the same type, which the list in the loop needs.
        for (FleePet* p : {&scarer, static_cast<FleePet*>(&scared)}) p->Goals().SetGoalProcessingFlag(true);
        scarer.Goals().AddGoal(GoalToken(eGoalScarePet, 80, Get_EmptySprite(), &scared, 1, -1, -1));
        const int took = RunBoth(scarer, scared, *commands, 4000);
        EXPECT_GT(took, 0) << "both sides end";
        SCOPED_TRACE(::testing::PrintToString(Said(scarer)) + " / " + ::testing::PrintToString(Said(scared)));
        ASSERT_FALSE(scared.pushed.empty());
        EXPECT_EQ(scared.pushed[0].first, 30);
        EXPECT_EQ(Count(scarer, "Act(469)"), 1) << "the pounce, once";
        EXPECT_GE(Count(scared, "Act(446)"), 1) << "the scared pet lies low until the pounce";
    }
}

TEST_F(FleePlansTest, AFlirtInLockstepHandsItsPartnerTheRealChaseAndBothEnd)
{
    for (int seed = 0; seed < 8; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        FleePet flirt(1), chaser(2);
        for (FleePet* p : {&flirt, &chaser}) p->Goals().SetGoalProcessingFlag(true);
        flirt.Goals().AddGoal(GoalToken(eGoalRunAwayFlirt, 80, Get_EmptySprite(), &chaser, 1, -1, -1));
        bool chased = false;
        const int took = RunBoth(flirt, chaser, *commands, 6000, [&] {
            // Gathered over all frames, since the chaser's slot is empty again by the time the run
            // is over. Both the goal and its plan have to be seen in the same frame.
            chased |= chaser.Goals().GetGoal(0).kind == eGoalChaseFlirt &&
                      chaser.Goals().GetGoal(0).plan.kind == ePlanChaseFlirt;
        });
        EXPECT_GT(took, 0) << "both sides end";
        SCOPED_TRACE(::testing::PrintToString(Said(flirt)) + " / " + ::testing::PrintToString(Said(chaser)));
        EXPECT_TRUE(chased) << "the partner runs the chase it was handed";
        EXPECT_GE(Count(chaser, "Act(470)"), 1);
        // Step 4's run and step 5's repeats, then step 8's and step 9's: the dodge loops stop at 3 each.
        const long runs = CountPrefix(flirt, "Loco(20,700)");
        EXPECT_GE(runs, 4);
        EXPECT_LE(runs, 2 + 3 + 2 + 2 * 3);
        EXPECT_EQ(Count(flirt, "Act(470)"), 3) << "pleased at the start, the look back and the end";
    }
}

} // namespace
} // namespace behaviourtest
