// The chase, chew and dig plans stepped in the harness: a chase of a toy and of an invited pet, chewing a toy,
// and digging a hole up or burying into it.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/plans/ChasePlans.h"
#include "Kovi/behaviour/plans/DigPlans.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/toys/EmptySprite.h"

#include <algorithm>

namespace behaviourtest {
namespace {

// Steps the chase, chew, dig, circling and capture plans frame by frame and checks the commands
// they give and the status they end with. A test builds a pet and its toys, sets the pet's fields
// to what it should find around it, and may script how many frames a command takes and how it
// ends. RunPlan then drives the plan for at most the given frames, and the test reads the ended
// status and the command texts. Through onCommand a field can change in the middle of a run, which
// is how a toy gets lost halfway. Tests that set scripts or onCommand clear them after the run.
class ChasePlansPlayPet : public MeetPet {
public:
    // The id shows in the command texts: pet 1 appears as Bo and pet 2 as Cy. A test that counts
    // "Loco(Cy)" therefore has to build its partner with id 2.
    explicit ChasePlansPlayPet(int16_t id = 7) : MeetPet(id)
    {
        // A dog unless a test says otherwise: the shelf test writes 0 here to get a cat. Age 40
        // counts as grown, and Age() sets another one.
        SetAdjValue(eAdjChrz, 1);
        PetSprite::SetPetBiorhythm3(this, eBioAge, 40);
    }
    void Age(int age) { PetSprite::SetPetBiorhythm3(this, eBioAge, age); }
    // Gives the same holder whatever sprite is asked about, so a test that sets it makes
    // everything look held.
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite*) const override { return holder; }
    // The null check matters: while nothing is held, holding is null as well, and a question about
    // a null sprite would otherwise be answered with yes. IsSpriteInContainer1 guards boxed in the
    // same way.
    bool AmIAttachedToSprite1(VrelSprite* sprite) const override { return sprite && sprite == holding; }
    ScriptSprite* GetControlSprite() override { return holding; }
    int GetDistanceToSprite1(VrelSprite*) const override { return distance; }
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return sprite && sprite == boxed; }
    bool IsShelfHere0() const override { return shelf; }
    VrelSprite* GetHoleToBuryInto() override { return buryHole; }
    // Finds something only in the hole named by inHoleOf. The further arguments are not read, so
    // the answer is the same whatever kind of thing the plan looks for.
    VrelSprite* MyGet1VrelByAdj(bool, VrelSprite* host, ...) const override
    {
        return host && host == inHoleOf ? inHole : nullptr;
    }
    bool PickUpSprite4(VrelSprite* sprite, UAction action, VrelSprite* from, bool load) override
    {
        // Holding changes as soon as the command is given, not when its step ends, so
        // GetControlSprite and AmIAttachedToSprite1 answer with the new sprite from that frame on.
        // A test that takes the toy away must clear the field after this point.
        holding = sprite;
        return MeetPet::PickUpSprite4(sprite, action, from, load);
    }
    void PushEvent(EventName event, VrelSprite* a, VrelSprite* actor) override
    {
        events.push_back(int(event));
        MeetPet::PushEvent(event, a, actor);
    }

    VrelSprite* holding = nullptr;
    VrelSprite* holder = nullptr;
    VrelSprite* boxed = nullptr;
    VrelSprite* buryHole = nullptr;
    VrelSprite* inHoleOf = nullptr;
    VrelSprite* inHole = nullptr;
    bool shelf = false;
    int distance = 100;
    std::vector<int> events;
};

class Hole : public GoalToy {
public:
    // The body runs after the member initializers, so stuck is already false here and the call
    // goes through to GoalToy.
    Hole() : GoalToy(207, "hole") { SetAdjValue(eAdjToyz, 16); }
    // A hole whose depth stays put whatever is done to it.
    int SetAdjValue(EAdj adj, int value) override { return stuck && adj == eAdjSize ? value : GoalToy::SetAdjValue(adj, value); }
    // While set, a write to eAdjSize is dropped but still answered with the value asked for, so
    // the caller cannot tell from the result. Other values are stored as usual.
    bool stuck = false;
};

class ChasePlansTest : public GoalTest, protected PlanRunner {
protected:
    // Only the first plan parameter varies between these tests; the other two are passed as -1.
    // The default of 600 frames is thirty seconds at the 20 frames a second the tests reckon with.
    // A partner that must run goals of its own has to be listed in also.
    void RunPlan(ChasePlansPlayPet& pet, int plan, VrelSprite* target1, VrelSprite* target2, int parameter1, int frames = 600,
                 std::vector<GoalPet*> also = {})
    {
        RunPlanOn(pet, plan, target1, target2, {parameter1, -1, -1}, frames, also);
    }
    void TearDown() override
    {
        // Released ahead of the base teardown, so the commands object is destroyed while the base
        // fixture's state still stands.
        commands.reset();
        GoalTest::TearDown();
    }
};

// ---- Chasing ----

TEST_F(ChasePlansTest, AToyIsChasedAtOnceWithoutAnInvitation)
{
    ChasePlansPlayPet pet;
    GoalToy toy(300, "toy");
    // The last argument, 0, asks for a chase without an invitation. The invited chases below pass
    // 1.
    RunPlan(pet, ePlanChaseSprite, &toy, Get_EmptySprite(), 0);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    // Stops the test before the list is indexed, since reading element 0 of an empty vector is
    // undefined.
    ASSERT_GE(Said(pet).size(), 2u);
    EXPECT_EQ(Said(pet)[0], "Loco(toy)");
    EXPECT_EQ(Count(pet, "Act(463)"), 1) << "one look back at the end of the run";
}

TEST_F(ChasePlansTest, AnInvitedPetThatNeverRunsAwayEndsTheChaseAfterFiveSeconds)
{
    ChasePlansPlayPet pet(1), other(2);
    // One invitation lasts 10 frames, half a second, so the limit of five seconds takes about ten
    // of them. The 400 frames allowed leave the plan ample time to end by itself.
    scripts["Act"] = {10, ePlanStepSucceeded};
    RunPlan(pet, ePlanChaseSprite, &other, Get_EmptySprite(), 1, 400);
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_EQ(Count(pet, "Loco(Cy)"), 0) << "never ran after it";
    ASSERT_FALSE(other.pushed.empty());
    EXPECT_EQ(other.pushed[0].first, 34) << "the partner is invited";
    EXPECT_EQ(other.pushed[0].second, &pet);
    // Invitations of half a second each, repeated until more than five seconds went by.
    EXPECT_GT(took, PlanChaseSprite::kInviteSeconds * 20);
    // With five seconds the accepted span is 101 to 140 frames. The two extra seconds leave room
    // for an invitation that is still under way when the limit passes.
    EXPECT_LE(took, (PlanChaseSprite::kInviteSeconds + 2) * 20);
}

TEST_F(ChasePlansTest, AnInvitedPetThatRunsAwayIsChasedAndOneBoxedOrGoneEndsTheChase)
{
    {
        ChasePlansPlayPet pet(1), other(2);
        // The partner needs goal processing on and a place in the list passed to RunPlan;
        // otherwise the goal added below would sit there without being run.
        other.Goals().SetGoalProcessingFlag(true);
        InstallGoal(eGoalRunAwayFromSprite, RunsPlan(ePlanRunAwayFromSprite));
        // Stays running for good, so the partner is still fleeing whenever the chaser looks at it.
        InstallPlan(ePlanRunAwayFromSprite, [](CharacterSprite&, PlanToken& token) { token.status = ePlanRunning; });
        scripts["Act"] = {10, ePlanStepSucceeded};
        // Plays the partner's answer: the first invitation makes it run away. The check for an
        // empty goal list keeps later Act(463) commands from adding the same goal again while it
        // is fleeing.
        onCommand = [&](const std::string& said) {
            if (said == "Act(463)" && other.Goals().GetGoal(0).kind == -1)
                other.Goals().AddGoal(GoalToken(eGoalRunAwayFromSprite, 80, &pet, nullptr, -1, -1, -1));
        };
        RunPlan(pet, ePlanChaseSprite, &other, Get_EmptySprite(), 1, 400, {&other});
        scripts.clear();
        // The callback holds references to the two pets of this block, so it must be gone before
        // they are.
        onCommand = {};
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(Count(pet, "Loco(Cy)"), 1);
    }
    {
        ChasePlansPlayPet pet(1), other(2);
        pet.boxed = &other;
        // Passed without an invitation, so the failure comes from the box and not from a partner
        // that would not play.
        RunPlan(pet, ePlanChaseSprite, &other, Get_EmptySprite(), 0, 100);
        EXPECT_EQ(ended, eGoalPlanFailed) << "a boxed pet is not chased";
    }
    {
        ChasePlansPlayPet pet(1);
        RunPlan(pet, ePlanChaseSprite, nullptr, Get_EmptySprite(), 0, 100);
        EXPECT_EQ(ended, eGoalPlanFailed) << "nobody to chase";
    }
}

TEST_F(ChasePlansTest, TheEndOfTheRunFailsOnlyAtDistanceZero)
{
    // The goal's 0/1 pet flag stands where a distance would: only a distance below 1 fails.
    for (int distance : {0, 1, 50}) {
        SCOPED_TRACE(distance);
        ChasePlansPlayPet pet;
        GoalToy toy(300, "toy");
        // With the flag at 1 the comparison is distance < 1: 0 fails, while 1 and 50 pass. The
        // value 1 is there to pin the boundary.
        pet.distance = distance;
        scripts["Act"] = {5, ePlanStepSucceeded};
        RunPlan(pet, ePlanChaseSprite, &toy, Get_EmptySprite(), 1, 100);
        scripts.clear();
        EXPECT_EQ(ended, distance == 0 ? eGoalPlanFailed : eGoalPlanSucceeded);
    }
}

// ---- Chewing ----

TEST_F(ChasePlansTest, ChewingPicksTheToyUpUnlessInTheMouthThenChewsTwoToFourTimes)
{
    // The number of chews is drawn at random, so twelve fixed seeds are tried: the draws vary, yet
    // a failure can be repeated from the seed in the trace.
    for (int seed = 0; seed < 12; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        ChasePlansPlayPet pet;
        GoalToy toy(300, "toy");
        RunPlan(pet, ePlanChewOnSprite, &toy, Get_EmptySprite(), 0, 200);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        ASSERT_FALSE(Said(pet).empty());
        // rfind with position 0 tests for a prefix, so the arguments in the command text do not
        // matter. The same form is used throughout these tests.
        EXPECT_EQ(Said(pet)[0].rfind("PickUp", 0), 0u) << Said(pet)[0];
        const long chews = Count(pet, "Act(155)");
        EXPECT_GE(chews, PlanChewOnSprite::kFewestChews);
        EXPECT_LE(chews, PlanChewOnSprite::kMostChews);
    }
    ChasePlansPlayPet pet;
    GoalToy toy(300, "toy");
    // Two fields put the toy in the mouth: holding says that it is attached, mAttachBall says at
    // which ball. The pet then starts with a chew and gives no pick up command.
    pet.holding = &toy;
    pet.mAttachBall = pet.MapFromUBall(UBall(20));
    RunPlan(pet, ePlanChewOnSprite, &toy, Get_EmptySprite(), 0, 200);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    ASSERT_FALSE(Said(pet).empty());
    EXPECT_EQ(Said(pet)[0], "Act(155)") << "already in the mouth";
}

TEST_F(ChasePlansTest, AChewToyTakenAwayEndsTheChewing)
{
    ChasePlansPlayPet pet;
    GoalToy toy(300, "toy");
    scripts["Act"] = {10, ePlanStepSucceeded};
    onCommand = [&](const std::string& said) {
        // The toy was attached by the pick up and is lost as the first chew begins. The chew lasts
        // 10 frames, so the loss falls within the step, and the count of 1 shows that no second
        // chew follows.
        if (said == "Act(155)") pet.holding = nullptr;
    };
    RunPlan(pet, ePlanChewOnSprite, &toy, Get_EmptySprite(), 0, 200);
    scripts.clear();
    onCommand = {};
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_EQ(Count(pet, "Act(155)"), 1);
}

// ---- Digging ----

TEST_F(ChasePlansTest, DiggingUpDigsToFullDepthTakesWhatLiesThereAndFillsTheHole)
{
    ChasePlansPlayPet pet;
    Hole hole;
    GoalToy bone(301, "bone");
    // Both fields are needed: the hole that will be searched and what is found in it. Leaving them
    // null makes the hole empty, as in the next test.
    pet.inHoleOf = &hole;
    pet.inHole = &bone;
    // The last argument chooses the kind of dig: 0 digs up, 1 buries the first sprite. The hole
    // goes in as the second sprite in both cases.
    RunPlan(pet, ePlanDig, Get_EmptySprite(), &hole, 0);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    // Each dig deepens the hole by one step and each fill takes one step back, so a fresh hole
    // needs the same number of both. The empty hole test below spells that number out as 4.
    EXPECT_EQ(Count(pet, "Act(274)"), PlanDig::kFullDepth / PlanDig::kDepthStep);
    EXPECT_EQ(Count(pet, "Act(275)"), PlanDig::kFullDepth / PlanDig::kDepthStep);
    EXPECT_EQ(hole.GetAdjValue(eAdjSize), 0) << "filled again";
    EXPECT_EQ(pet.holding, &bone) << "took what lay in the hole";
    const auto dug = std::find(Said(pet).begin(), Said(pet).end(), "Act(274)");
    const auto took = std::find_if(Said(pet).begin(), Said(pet).end(),
                                   [](const std::string& s) { return s.rfind("PickUp", 0) == 0; });
    const auto filled = std::find(Said(pet).begin(), Said(pet).end(), "Act(275)");
    EXPECT_TRUE(Said(pet).front() == "Loco(hole)") << Said(pet).front();
    // A missing pick up would leave took at the end of the list and fail took < filled. A missing
    // fill would slip through here, but the count of Act(275) above catches it.
    EXPECT_TRUE(dug < took && took < filled) << "dig, take, fill";
}

TEST_F(ChasePlansTest, AnEmptyHoleGoesStraightFromDiggingToFilling)
{
    ChasePlansPlayPet pet;
    Hole hole;
    RunPlan(pet, ePlanDig, Get_EmptySprite(), &hole, 0);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_FALSE(std::any_of(Said(pet).begin(), Said(pet).end(),
                             [](const std::string& s) { return s.rfind("PickUp", 0) == 0; }));
    EXPECT_EQ(Count(pet, "Act(275)"), 4);
}

TEST_F(ChasePlansTest, WithNoHoleAndNoDigRegionTheDigFailsAtOnce)
{
    ChasePlansPlayPet pet;
    // With buryHole left null the pet has nowhere to dig, and the plan ends before giving a single
    // command.
    RunPlan(pet, ePlanDig, Get_EmptySprite(), nullptr, 0, 50);
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_TRUE(Said(pet).empty());

    // A hole to bury into is taken when none is given.
    ChasePlansPlayPet other;
    Hole hole;
    // The plan asks GetHoleToBuryInto when no hole is passed, although this run digs up and does
    // not bury.
    other.buryHole = &hole;
    RunPlan(other, ePlanDig, Get_EmptySprite(), nullptr, 0);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(Said(other).front(), "Loco(hole)");
}

TEST_F(ChasePlansTest, BuryingDropsTheObjectInTheHoleAndFailsWhenTheObjectIsDroppedOnTheWay)
{
    {
        ChasePlansPlayPet pet;
        Hole hole;
        GoalToy bone(301, "bone");
        // Burying starts with the object already held; the plan does not fetch it first.
        pet.holding = &bone;
        RunPlan(pet, ePlanDig, &bone, &hole, 1);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_TRUE(std::any_of(Said(pet).begin(), Said(pet).end(),
                                [](const std::string& s) { return s.rfind("Drop", 0) == 0; }));
    }
    // One case for each stage before the drop: walking to the hole, docking at it and digging. The
    // texts are matched as prefixes, so "Dock(hole," fits whatever arguments follow.
    for (const char* when : {"Loco(hole)", "Dock(hole,", "Act(274)"}) {
        SCOPED_TRACE(when);
        ChasePlansPlayPet pet;
        Hole hole;
        GoalToy bone(301, "bone");
        pet.holding = &bone;
        // With 5 frames for each command the object is lost while the step is still running, not
        // between two steps.
        scripts["Loco"] = {5, ePlanStepSucceeded};
        scripts["Dock"] = {5, ePlanStepSucceeded};
        scripts["Act"] = {5, ePlanStepSucceeded};
        onCommand = [&](const std::string& said) {
            if (said.rfind(when, 0) == 0) pet.holding = nullptr;
        };
        RunPlan(pet, ePlanDig, &bone, &hole, 1);
        scripts.clear();
        onCommand = {};
        EXPECT_EQ(ended, eGoalPlanFailed);
        // A failed burying leaves the hole as it is: no fill is given after the object is gone.
        EXPECT_EQ(Count(pet, "Act(275)"), 0);
    }
}

TEST_F(ChasePlansTest, AHoleWhoseDepthNeverMovesIsDugAndFilledEightTimesEach)
{
    ChasePlansPlayPet pet;
    Hole hole;
    // At 50 the hole is neither deep enough to end the digging nor empty enough to end the
    // filling. As the depth then stays put, just the two counters can stop the plan. The depth has
    // to be written before stuck is set, or at least past the override, as here.
    hole.GoalToy::SetAdjValue(eAdjSize, 50);
    hole.stuck = true;
    RunPlan(pet, ePlanDig, Get_EmptySprite(), &hole, 0, 2000);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(Count(pet, "Act(274)"), PlanDig::kMostDigs);
    EXPECT_EQ(Count(pet, "Act(275)"), PlanDig::kMostFills);
    EXPECT_TRUE(Traced("after 8 digs"));
    EXPECT_TRUE(Traced("after 8 fills"));
}

TEST_F(ChasePlansTest, DockingAtTheHoleIsRetriedForElevenSecondsThenGivenUp)
{
    ChasePlansPlayPet pet;
    Hole hole;
    // Each docking fails after 20 frames, one second, so retrying for eleven seconds gives about
    // eleven attempts. The range of 11 to 13 below allows for the frames between them.
    scripts["Dock"] = {20, ePlanStepFailed};
    RunPlan(pet, ePlanDig, Get_EmptySprite(), &hole, 0, 600);
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_EQ(Count(pet, "Act(274)"), 0);
    const long docks = std::count_if(Said(pet).begin(), Said(pet).end(),
                                     [](const std::string& s) { return s.rfind("Dock(hole", 0) == 0; });
    EXPECT_GE(docks, 11);
    EXPECT_LE(docks, 13);
}

// ---- The chase in two roles ----

namespace {
// A partner's running-away side: the plan of that number with its steps moved on by the test.
void RunAwayRuns()
{
    // Picks the plan when the goal is new. On the next call, which comes when the plan has ended,
    // it marks the goal finished so that it leaves the list.
    InstallGoal(eGoalRunAwayFlirt, [](CharacterSprite&, GoalToken& token) {
        if (token.status == eGoalNew) token.plan.kind = ePlanRunAwayFlirt;
        else token.status = eGoalFinished;
    });
    // Flees step by step and stops after a while.
    InstallPlan(ePlanRunAwayFlirt, [](CharacterSprite& character, PlanToken& token) {
        if (token.status == ePlanStart) token.status = ePlanRunning;
        // The step index rises by 2 with each update and stays at 60 from update 30 on. The plan
        // itself goes on until it has passed 150 updates, so the chaser has time to see the
        // partner far along and run after it.
        token.stepIndex = PlanStepIndex(std::min(token.planUpdates * 2, 60));
        if (token.planUpdates > 150) dynamic_cast<PetSprite&>(character).GetGoalManager()->PlanSuccess();
    });
}
} // namespace

TEST_F(ChasePlansTest, TheFlirtChaserFlirtsThenRunsAfterItsPartnerWhileThePartnerRunsAway)
{
    RunAwayRuns();
    ChasePlansPlayPet pet(1), other(2);
    other.Goals().SetGoalProcessingFlag(true);
    // The partner must be running away before the chase starts, with the chaser as its second
    // sprite. The next test shows the chase failing without this goal.
    other.Goals().AddGoal(GoalToken(eGoalRunAwayFlirt, 80, Get_EmptySprite(), &pet, 0, -1, -1));
    scripts["Act"] = {10, ePlanStepSucceeded};
    scripts["Loco"] = {10, ePlanStepSucceeded};
    RunPlan(pet, ePlanChaseFlirt, Get_EmptySprite(), &other, 1, 600, {&other});
    scripts.clear();
    ASSERT_GE(Said(pet).size(), 4u);
    EXPECT_EQ(Said(pet)[0].rfind("GimmeSpace", 0), 0u) << Said(pet)[0];
    EXPECT_EQ(Said(pet)[1], "Act(470)");
    EXPECT_EQ(Said(pet)[2], "Act(471)");
    EXPECT_EQ(Said(pet)[3], "Loco(Cy)") << "runs after the partner once it fled far enough";
    EXPECT_GE(Count(pet, "Act(506)"), 1);
}

TEST_F(ChasePlansTest, TheFlirtChaseFailsWhenThePartnerIsNotRunningAwayOrIsGone)
{
    for (bool gone : {false, true}) {
        SCOPED_TRACE(gone);
        ChasePlansPlayPet pet(1), other(2);
        // In the first round the partner exists but has no goal, in the second there is no partner
        // at all. Both must end without a run or an Act(506).
        RunPlan(pet, ePlanChaseFlirt, Get_EmptySprite(), gone ? nullptr : &other, 1, 100);
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(Count(pet, "Loco(Cy)"), 0) << ::testing::PrintToString(Said(pet));
        EXPECT_EQ(Count(pet, "Act(506)"), 0);
    }
}

// ---- Circling together ----

TEST_F(ChasePlansTest, TwoPetsCircleEachOtherAtMostThreeTimesEachWalkCutAtItsSeconds)
{
    // The partner's circling goal is not built yet: a stand-in runs the same plan.
    InstallGoal(eGoalCircleTogether, [](CharacterSprite&, GoalToken& token) {
        if (token.status == eGoalNew) {
            token.plan.kind = ePlanCircleTogether;
            // The parameters are handed on because they carry what the starting pet asks of its
            // partner; without them the partner's plan would not get its values.
            for (int i = 0; i < 3; ++i) token.plan.parameters[i] = token.parameters[i];
        } else {
            token.status = eGoalFinished;
        }
    });
    std::map<long, int> circles;
    for (int seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        ChasePlansPlayPet pet(1), other(2);
        other.Goals().SetGoalProcessingFlag(true);
        // A walk this long cannot finish within the 2000 frames of the run, so success shows that
        // the plan itself cuts each walk short.
        scripts["Loco"] = {100000, ePlanStepSucceeded};
        RunPlan(pet, ePlanCircleTogether, Get_EmptySprite(), &other, 1, 2000, {&other});
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        const long mine = Count(pet, "Loco(Cy)");
        EXPECT_GE(mine, 1);
        EXPECT_LE(mine, PlanCircleTogether::kMostCircles);
        // The partner's walks are read from its own list, where the first pet appears as Bo.
        const long theirs = Count(other, "Loco(Bo)");
        EXPECT_GE(theirs, 1) << "the partner circles too";
        EXPECT_LE(theirs, PlanCircleTogether::kMostCircles);
        ++circles[mine];
    }
    // 60 % go on after the first circle, 40 % of those after the second.
    EXPECT_GT(circles[1], 8);
    // Of 40 runs about 16 should stop after one circle (40 %), 14 after two (60 % of 60 %) and 10
    // after three (40 % of 60 %). The bounds lie well below these numbers, and the seeds are
    // fixed, so the result does not change from run to run.
    EXPECT_GT(circles[2], 5);
    EXPECT_GT(circles[3], 1);
    EXPECT_GT(circles[1] + circles[2], circles[3]);
}

TEST_F(ChasePlansTest, CirclingEndsWellWhenThePartnerDoesNotJoinIn)
{
    ChasePlansPlayPet pet(1), other(2);
    other.Goals().SetGoalProcessingFlag(true);
    // No circling goal is installed in this test, so the partner does not answer. The pet still
    // has to succeed within 100 frames, after at most one walk.
    RunPlan(pet, ePlanCircleTogether, Get_EmptySprite(), &other, 1, 100, {&other});
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_LE(Count(pet, "Loco(Cy)"), 1);
}

// ---- Capturing a toy ----

TEST_F(ChasePlansTest, ACaptureRunsAtTheToyAndPouncesAndGivesUpAfterFivePounces)
{
    {
        ChasePlansPlayPet pet;
        GoalToy toy(300, "toy");
        RunPlan(pet, ePlanCaptureSprite, &toy, Get_EmptySprite(), -1, 100);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        ASSERT_EQ(Said(pet).size(), 2u) << ::testing::PrintToString(Said(pet));
        EXPECT_EQ(Said(pet)[0], "Loco(toy)");
        EXPECT_EQ(Said(pet)[1].rfind("Pouncing", 0), 0u) << Said(pet)[1];
    }
    {
        ChasePlansPlayPet pet;
        GoalToy toy(300, "toy");
        // Size is checked before anything else is done: the plan fails without even walking to the
        // toy.
        toy.SetAdjValue(eAdjSize, 100);
        RunPlan(pet, ePlanCaptureSprite, &toy, Get_EmptySprite(), -1, 100);
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_TRUE(Said(pet).empty()) << "too big to catch";
    }
    {
        ChasePlansPlayPet pet;
        GoalToy toy(300, "toy");
        // Each pounce fails after one frame, so the limit on pounces ends the plan and not the 400
        // frames.
        scripts["Pouncing"] = {1, ePlanStepFailed};
        RunPlan(pet, ePlanCaptureSprite, &toy, Get_EmptySprite(), -1, 400);
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(Count(pet, "Pouncing(toy)"), PlanCaptureSprite::kMostPounces);
        EXPECT_TRUE(Traced("after 5 pounces"));
    }
    {
        ChasePlansPlayPet pet;
        GoalToy toy(300, "toy");
        ChasePlansPlayPet thief(3);
        scripts["Loco"] = {5, ePlanStepSucceeded};
        onCommand = [&](const std::string& said) {
            // The thief takes the toy as the run begins, and the run lasts 5 frames, so the plan
            // has to notice the change on its way.
            if (said == "Loco(toy)") pet.holder = &thief;
        };
        RunPlan(pet, ePlanCaptureSprite, &toy, Get_EmptySprite(), -1, 100);
        scripts.clear();
        onCommand = {};
        EXPECT_EQ(ended, eGoalPlanFailed) << "another pet took it";
    }
}

TEST_F(ChasePlansTest, OnlyADogOfJuvenileAgeCapturesAToyOnAFlaggedShelfByLeaningOver)
{
    struct Case {
        const char* what;
        bool cat;
        int age;
        bool flagged;
        std::vector<std::string> prefixes; // empty: fails at once
    };
    // The two ages around GetJuvenileAge() pin the limit: that age itself is enough, one less is
    // not. The last row shows that a shelf with its flag clear leads to the ordinary run and
    // pounce.
    const Case cases[] = {
        {"a grown dog, flagged", false, 40, true, {"Loco(", "Dock(", "LeanOnLedge"}},
        {"a juvenile dog, flagged", false, KoviInfo::GetJuvenileAge(), true, {"Loco(", "Dock(", "LeanOnLedge"}},
        {"a dog too young", false, KoviInfo::GetJuvenileAge() - 1, true, {}},
        {"a cat", true, 40, true, {}},
        {"a grown dog, flag clear", false, 40, false, {"Loco(toy)", "Pouncing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the toy, which keeps a pointer to it, so the ledge is destroyed after
        // the toy.
        Ledge shelf(XRect(0, 0, 200, 10), c.flagged);
        ChasePlansPlayPet pet;
        pet.InitPetSprite_SetUtilitySprites();
        pet.SetAdjValue(eAdjChrz, c.cat ? 0 : 1);
        pet.Age(c.age);
        class ShelfToy : public GoalToy {
        public:
            explicit ShelfToy(Ledge* ledge) : GoalToy(300, "toy") { mCurrentLedge = ledge; }
        } toy(&shelf);
        RunPlan(pet, ePlanCaptureSprite, &toy, Get_EmptySprite(), -1, 200);
        EXPECT_EQ(ended, c.prefixes.empty() ? eGoalPlanFailed : eGoalPlanSucceeded);
        // Guards the loop below against reading past the end. For the rows without prefixes it
        // also demands that no command was given.
        ASSERT_EQ(Said(pet).size(), c.prefixes.size());
        for (size_t i = 0; i < c.prefixes.size(); ++i)
            EXPECT_EQ(Said(pet)[i].rfind(c.prefixes[i], 0), 0u) << Said(pet)[i];
    }
}

} // namespace
} // namespace behaviourtest
