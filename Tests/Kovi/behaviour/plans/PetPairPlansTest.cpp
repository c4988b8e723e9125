// The plans of one pet with another stepped in the harness: the adoption face-off, carrying a young pet, an
// ambush, batting eyes (the two pets in lockstep) and a cat fight.
#include "../MeetingTestSupport.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/plans/PetPairPlans.h"
#include "Kovi/toys/EmptySprite.h"

#include <algorithm>

namespace behaviourtest {
namespace {

class PetPairPlansPairPet : public MeetPet {
public:
    explicit PetPairPlansPairPet(int16_t id, int kind = 0) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    bool GetIsNewborn() const override { return newborn; }
    bool GetIsInfant() const override { return false; }
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return sprite && sprite == boxed; }
    bool IfOffscreenThenAnimateOnscreen() override { return true; }
    XRect GetSpriteDrawRect1(VrelSprite* sprite) override
    {
        return sprite == this && offscreen ? XRect(-500, -500, -400, -400) : MeetPet::GetSpriteDrawRect1(sprite);
    }
    // Where the last action left the pet; as between actions in the program, no action is current.
    void Neutral(int n)
    {
        mCurPos = MapFromUNeutral(n);
        mCurAction = -1;
    }
    void Standing() { Neutral(1); }
    void ResetStack(ResetType type, int n) override
    {
        ++resets;
        MeetPet::ResetStack(type, n);
    }

    VrelSprite* boxed = nullptr;
    int resets = 0;
    bool newborn = false;
    bool offscreen = false;
};

class PetPairPlansTest : public GoalTest, protected PlanRunner {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1280, 1024);
    }
    // Runs the plan on the first pet (the others step alongside) and answers how the goal saw it end.
    void RunPlan(PetPairPlansPairPet& pet, int plan, VrelSprite* target1, VrelSprite* target2, int p1, int p2, int p3,
                 int frames = 600, std::vector<GoalPet*> also = {})
    {
        for (GoalPet* p : also) p->Goals().SetGoalProcessingFlag(true);
        RunPlanOn(pet, plan, target1, target2, {p1, p2, p3}, frames, also);
    }
    long Count(PetSprite& pet, const std::string& prefix) { return CountPrefix(pet, prefix); }
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }
};

// ---- The adoption face-off ----

TEST_F(PetPairPlansTest, TheFaceOffStandsOffToTheSideWalksUpAndRepeatsItsActionByChance)
{
    long most = 0;
    for (int seed = 0; seed < 10; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        PetPairPlansPairPet pet(1), other(2);
        const XPoint at = pet.GetSpriteLocation1(&other);
        RunPlan(pet, ePlanAdoptionKitFaceoff, Get_EmptySprite(), &other, -1, -1, -1);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        ASSERT_GE(Said(pet).size(), 3u);
        EXPECT_EQ(Said(pet)[0], "Loco(" + std::to_string(at.x + 200) + "," + std::to_string(at.y + 100) + ")");
        EXPECT_EQ(Said(pet)[1], "Loco(Cy)");
        EXPECT_GE(Count(pet, "Act(609)"), 1);
        most = std::max(most, Count(pet, "Act(609)"));
    }
    EXPECT_GT(most, 1) << "repeated three times in four";
}

// ---- Carrying ----

TEST_F(PetPairPlansTest, CarryingWalksUpWaitsDocksPicksUpCarriesAndPutsDown)
{
    PetPairPlansPairPet pet(1, 1), young(2, 1);
    RunPlan(pet, ePlanCarryPet, Get_EmptySprite(), &young, 0, 0, 0);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    const std::vector<std::string>& said = Said(pet);
    ASSERT_GE(said.size(), 5u) << ::testing::PrintToString(said);
    SCOPED_TRACE(::testing::PrintToString(said));
    EXPECT_EQ(said[0], "Loco(Cy)");
    EXPECT_EQ(said[1], "Act(1)") << "waits and watches";
    EXPECT_EQ(said[2].rfind("CarryPetDock", 0), 0u) << said[2];
    EXPECT_EQ(said[3].rfind("PickUp", 0), 0u) << said[3];
    EXPECT_EQ(said[4].rfind("Loco(", 0), 0u) << said[4];
    EXPECT_EQ(said.back().rfind("Drop", 0), 0u) << said.back();
}

TEST_F(PetPairPlansTest, APetCarriedThroughTheDoorIsPutDownAfterEightSecondsWhereverTheCarrierIs)
{
    PetPairPlansPairPet pet(1, 1), young(2, 1);
    scripts["Loco"] = {1000, ePlanStepSucceeded};
    RunPlan(pet, ePlanCarryPet, Get_EmptySprite(), &young, 1, -1, -1);
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    ASSERT_EQ(Said(pet).size(), 2u) << "carries at once, then puts down";
    EXPECT_EQ(Said(pet)[0].rfind("Loco(", 0), 0u);
    EXPECT_EQ(Said(pet)[1].rfind("Drop", 0), 0u);
    EXPECT_GE(took, (petpair::kCarrySeconds + 1) * 20);
    EXPECT_LE(took, (petpair::kCarrySeconds + 2) * 20 + 5);
}

TEST_F(PetPairPlansTest, ASpotNearAnEdgeIsPushedThreeHundredAway)
{
    const XRect play(0, 0, 1280, 1024);
    struct Case {
        XPoint centre;
        int dx, dy;
        XPoint spot;
    };
    const Case cases[] = {
        {XPoint(640, 512), -100, 50, XPoint(540, 562)},  // clear of every edge
        {XPoint(250, 512), 50, 50, XPoint(600, 562)},    // x 300 from the left: pushed right
        {XPoint(251, 512), 50, 50, XPoint(301, 562)},    // x 301 from the left: stays
        {XPoint(1100, 512), 50, -50, XPoint(850, 462)},  // near the right
        {XPoint(640, 100), 50, 50, XPoint(690, 450)},    // near the top
        {XPoint(640, 950), -50, 50, XPoint(590, 700)},   // near the bottom
        {XPoint(100, 100), -50, -50, XPoint(350, 350)},  // a corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.centre.x) + "," + std::to_string(c.centre.y));
        const XPoint spot = petpair::CarrySpot(c.centre, play, c.dx, c.dy);
        EXPECT_EQ(spot.x, c.spot.x);
        EXPECT_EQ(spot.y, c.spot.y);
    }
}

TEST_F(PetPairPlansTest, ACarryGivesUpAfterFourFailedDocksAndWhenTheYoungPetIsTakenAway)
{
    {
        PetPairPlansPairPet pet(1, 1), young(2, 1);
        scripts["CarryPetDock"] = {1, ePlanStepFailed};
        RunPlan(pet, ePlanCarryPet, Get_EmptySprite(), &young, 0, 0, 0);
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(Count(pet, "CarryPetDock"), petpair::kMostCarryDocks);
        EXPECT_EQ(Count(pet, "PickUp"), 0);
    }
    for (const char* how : {"boxed", "held", "going out"}) {
        SCOPED_TRACE(how);
        PetPairPlansPairPet pet(1, 1), young(2, 1);
        scripts["Loco"] = {10, ePlanStepSucceeded};
        onCommand = [&](const std::string& said) {
            if (said != "Loco(Cy)") return;
            if (std::string(how) == "boxed") pet.boxed = &young;
            else if (std::string(how) == "held") pet.held.insert(&young);
            else young.mExitFlag = true;
        };
        RunPlan(pet, ePlanCarryPet, Get_EmptySprite(), &young, 0, 0, 0, 100);
        scripts.clear();
        onCommand = {};
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(Count(pet, "CarryPetDock"), 0);
    }
}

TEST_F(PetPairPlansTest, ACarrierOffTheScreenComesOnAndCarriesAtOnce)
{
    PetPairPlansPairPet pet(1, 1), young(2, 1);
    pet.offscreen = true;
    scripts["Loco"] = {5, ePlanStepSucceeded};
    RunPlan(pet, ePlanCarryPet, Get_EmptySprite(), &young, 0, 0, 0);
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    ASSERT_GE(Said(pet).size(), 2u);
    EXPECT_EQ(Said(pet)[0], "Loco(Cy)");
    EXPECT_EQ(Said(pet)[1].rfind("Loco(", 0), 0u) << "to a spot, without the pick-up";
    EXPECT_EQ(Count(pet, "CarryPetDock"), 0);
}

// ---- The ambush ----

TEST_F(PetPairPlansTest, AnAmbushWithoutApproachPlaysOneAction)
{
    PetPairPlansPairPet pet(1), other(2);
    RunPlan(pet, ePlanAmbushPet, Get_EmptySprite(), &other, 0, -1, -1);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(Said(pet), std::vector<std::string>{"Act(227)"});
}

TEST_F(PetPairPlansTest, AnAmbushCreepsUpBouncesIntoContactAndSometimesPlaysOn)
{
    // Two cats always end at the contact.
    {
        PetPairPlansPairPet pet(1), other(2);
        pet.Neutral(5);
        RunPlan(pet, ePlanAmbushPet, Get_EmptySprite(), &other, 1, -1, -1);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(endedParameters[1], 1);
        ASSERT_EQ(Said(pet).size(), 3u);
        EXPECT_EQ(Said(pet)[0], "Loco(Cy)");
        EXPECT_EQ(Said(pet)[1], "Loco(Cy)");
        EXPECT_EQ(Said(pet)[2].rfind("BounceContactDock", 0), 0u) << Said(pet)[2];
        EXPECT_TRUE(other.pushed.empty());
    }
    // Dogs go on one time in five: the other is told (event 39) and one more action follows.
    int wentOn = 0;
    for (int seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(uint32_t(seed));
        PetPairPlansPairPet pet(1, 1), other(2, 1);
        pet.Neutral(5);
        RunPlan(pet, ePlanAmbushPet, Get_EmptySprite(), &other, 1, -1, -1);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        const bool on = endedParameters[1] == 0;
        wentOn += on;
        EXPECT_EQ(Count(pet, "Act(225)"), on ? 1 : 0);
        ASSERT_EQ(other.pushed.size(), on ? 1u : 0u);
        if (on) {
            EXPECT_EQ(other.pushed[0].first, 39);
            EXPECT_EQ(other.pushed[0].second, &pet);
        }
    }
    EXPECT_GT(wentOn, 0);
    EXPECT_LT(wentOn, 20);
}

TEST_F(PetPairPlansTest, AnAmbusherNotYetCrouchedCrouchesFirstAndABoxedTargetEndsTheAmbush)
{
    {
        PetPairPlansPairPet pet(1), other(2);
        pet.Standing();
        onCommand = [&](const std::string& said) {
            if (said == "Act(41)") pet.Neutral(5);
        };
        RunPlan(pet, ePlanAmbushPet, Get_EmptySprite(), &other, 1, -1, -1);
        onCommand = {};
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(Count(pet, "Act(41)"), 1);
        EXPECT_EQ(Count(pet, "BounceContactDock"), 1);
    }
    {
        PetPairPlansPairPet pet(1), other(2);
        pet.boxed = &other;
        RunPlan(pet, ePlanAmbushPet, Get_EmptySprite(), &other, 1, -1, -1, 100);
        EXPECT_EQ(ended, eGoalPlanFailed);
    }
    // A crouch that never leaves the pet crouched is tried three times, then the ambush is given up.
    {
        PetPairPlansPairPet pet(1), other(2);
        pet.Standing();
        RunPlan(pet, ePlanAmbushPet, Get_EmptySprite(), &other, 1, -1, -1, 400);
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(Count(pet, "Act(41)"), 3);
        EXPECT_EQ(Count(pet, "BounceContactDock"), 0);
    }
}

// ---- Batting eyes ----

namespace {
// The batting goal as a plain runner of its plan with the goal's parameters.
void BattingRunsItsPlan()
{
    InstallGoal(eGoalBattEyes, [](CharacterSprite&, GoalToken& token) {
        if (token.status == eGoalNew) {
            token.plan.kind = ePlanBattEyes;
            for (int i = 0; i < 3; ++i) token.plan.parameters[i] = token.parameters[i];
        } else {
            token.status = eGoalFinished;
        }
    });
}
} // namespace

TEST_F(PetPairPlansTest, PairedBattingEyesHandsThePartnerItsSideAndBothBatTheirEyes)
{
    PetPairPlansPairPet pet(1), other(2);
    BattingRunsItsPlan();
    commands.reset();
    commands = std::make_unique<ScriptedCommands>();
    commands->Script("Act", {10, ePlanStepSucceeded});
    pet.Goals().SetGoalProcessingFlag(true);
    other.Goals().SetGoalProcessingFlag(true);
    SetFrame(mFrame);
    pet.Goals().AddGoal(GoalToken(eGoalBattEyes, 75, Get_EmptySprite(), &other, 1, 1, 0));
    RunFrames({&pet, &other}, *commands, 600, mFrame + 1,
              [&] { return pet.Goals().GetGoal(0).kind == -1 && other.Goals().GetGoal(0).kind == -1; });
    EXPECT_EQ(Count(pet, "Act(471)"), 2);
    EXPECT_EQ(Count(other, "Act(471)"), 2);
    EXPECT_EQ(Count(other, "Loco"), 0) << "the answerer waits where it is";
    EXPECT_GE(Count(other, "Act(27)"), 1) << "waited for the starter";
}

// The goal and the plan as the program runs them, from tokens the goal search made (the proposer's side, no role
// yet): the pet that chose to bat its eyes starts and its partner answers, also when both chose it in one frame.
TEST_F(PetPairPlansTest, APetThatChoseToBatItsEyesStartsAndBothBatTheirEyes)
{
    for (const bool both : {false, true}) {
        SCOPED_TRACE(both ? "both chose it" : "one chose it");
        PetPairPlansPairPet pet(1), other(2);
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        commands->Script("Act", {10, ePlanStepSucceeded});
        pet.Goals().SetGoalProcessingFlag(true);
        other.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(eGoalBattEyes, 98, Get_EmptySprite(), &other, 1, -1, -1));
        if (both) other.Goals().AddGoal(GoalToken(eGoalBattEyes, 98, Get_EmptySprite(), &pet, 1, -1, -1));
        const int took = RunFrames({&pet, &other}, *commands, 600, mFrame + 1, [&] {
            return pet.Goals().GetGoal(0).kind == -1 && other.Goals().GetGoal(0).kind == -1;
        });
        mFrame += 602;
        EXPECT_LT(took, 600) << "both goals end";
        EXPECT_EQ(Count(pet, "Act(471)"), 2);
        EXPECT_EQ(Count(other, "Act(471)"), 2);
        EXPECT_EQ((Count(pet, "Loco") > 0) + (Count(other, "Loco") > 0), 1) << "one walks up, the other waits";
    }
}

TEST_F(PetPairPlansTest, AnAnswererWhosePartnerNeverArrivesEndsWellAfterTenSeconds)
{
    PetPairPlansPairPet pet(1), other(2);
    // The partner bats eyes too but never gets there.
    BattingRunsItsPlan();
    beforeRun = [&] { other.Goals().AddGoal(GoalToken(eGoalBattEyes, 80, Get_EmptySprite(), &pet, 0, -1, -1)); };
    scripts["Loco"] = {100000, ePlanStepSucceeded};
    scripts["Act"] = {10, ePlanStepSucceeded};
    RunPlan(pet, ePlanBattEyes, Get_EmptySprite(), &other, 1, 0, 0, 400, {&other});
    scripts.clear();
    beforeRun = {};
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(Count(pet, "Act(471)"), 0);
    // The wait counts the plan's own step ticks (each fresh wait adds one): a little under ten seconds of frames.
    EXPECT_GT(took, 8 * 20);
    EXPECT_LE(took, 12 * 20);
}

// The partner held where it is on `plan` at `step` (it is not stepped), on top of its goals.
void HoldOnPlan(PetPairPlansPairPet& partner, PetPairPlansPairPet& pet, int goal, int plan, int step, int p1, int p2, int priority = 80)
{
    partner.Goals().AddGoal(GoalToken(goal, priority, Get_EmptySprite(), &pet, p1, p2, -1));
    GoalToken& top = partner.Goals().GetGoal(0);
    top.status = eGoalRunning;
    top.plan.kind = plan;
    top.plan.stepIndex = step * 4;
}

TEST_F(PetPairPlansTest, AStarterWhosePartnerNeverGetsToTheBattingEndsWellAfterEightSeconds)
{
    PetPairPlansPairPet pet(1), other(2);
    // The partner bats eyes on its own and never gets past its walk up; the starter's side stays below it.
    beforeRun = [&] { HoldOnPlan(other, pet, eGoalBattEyes, ePlanBattEyes, 0, 0, -1); };
    // The starter's watching outlasts its wait.
    scripts["Act"] = {400, ePlanStepSucceeded};
    RunPlan(pet, ePlanBattEyes, Get_EmptySprite(), &other, 1, 1, 0, 400);
    scripts.clear();
    beforeRun = {};
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(Count(pet, "Act(471)"), 0) << "no batting at a partner still on its way";
    EXPECT_EQ(Count(pet, "Act(27)"), 1) << "waited for it";
    EXPECT_EQ(other.resets, 1) << "the partner's stack is reset as the starter gives up";
    // Walk and room take a frame each, then the wait of eight seconds.
    EXPECT_GT(took, 8 * 20);
    EXPECT_LE(took, 10 * 20);
}

// In the paired form each side watches that its partner still runs the batting plan; unpaired, nobody does.
TEST_F(PetPairPlansTest, APairedBatterWhosePartnerTurnsToAnotherPlanResetsItAndGivesUp)
{
    struct Case {
        const char* what;
        int paired, starts;
        int partnerStep;    // where the partner is held on the batting plan first (its own side), or -1: nowhere
        const char* moment; // the pet's command at which the partner turns to the face-off
        int ended;
        long battings;
        int partnerResets;
    };
    const Case cases[] = {
        // The partner waits to answer while the starter walks up.
        {"starter walking up", 1, 1, 6, "Loco(Cy)", eGoalPlanFailed, 0, 1},
        // The partner is still walking up on its own while the starter waits for it.
        {"starter waiting", 1, 1, 0, "Act(27)", eGoalPlanFailed, 0, 1},
        {"answerer waiting", 1, 0, 0, "Act(27)", eGoalPlanFailed, 0, 1},
        {"unpaired", 0, 0, -1, "Loco(Cy)", eGoalPlanSucceeded, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PetPairPlansPairPet pet(1), other(2);
        beforeRun = [&] {
            if (c.partnerStep == 6) HoldOnPlan(other, pet, eGoalBattEyes, ePlanBattEyes, 6, 1, 0);
            else if (c.partnerStep >= 0) HoldOnPlan(other, pet, eGoalBattEyes, ePlanBattEyes, c.partnerStep, 0, -1);
        };
        bool turned = false;
        onCommand = [&](const std::string& said) {
            if (turned || said != c.moment) return;
            turned = true;
            HoldOnPlan(other, pet, eGoalAdoptionKitFaceoff, ePlanAdoptionKitFaceoff, 0, -1, -1, 99);
        };
        scripts["Act"] = {10, ePlanStepSucceeded};
        RunPlan(pet, ePlanBattEyes, Get_EmptySprite(), &other, c.paired, c.starts, 0, 400);
        scripts.clear();
        beforeRun = {};
        onCommand = {};
        EXPECT_TRUE(turned);
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(Count(pet, "Act(471)"), c.battings);
        EXPECT_EQ(other.resets, c.partnerResets);
        if (c.ended == eGoalPlanFailed) {
            EXPECT_LT(took, 3 * 20) << "at the next look";
        }
    }
}

// ---- The cat fight ----

TEST_F(PetPairPlansTest, TheAttackerStartsTheFightFromItsCrouchAndTheAttackedCatAnswers)
{
    struct Case {
        const char* what;
        int role;
        bool crouched;
        int ended;
        const char* command; // nullptr: none
        bool told;
    };
    const Case cases[] = {
        {"attacker", 1, true, eGoalPlanSucceeded, "CatFighter", true},
        {"attacker not crouched", 1, false, eGoalPlanFailed, nullptr, false},
        {"attacked", 0, false, eGoalPlanSucceeded, "CatFightee", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PetPairPlansPairPet pet(1), other(2);
        if (c.crouched) pet.Neutral(16);
        else pet.Standing();
        RunPlan(pet, ePlanCatFight, Get_EmptySprite(), &other, c.role, -1, -1, 100);
        EXPECT_EQ(ended, c.ended);
        EXPECT_TRUE(pet.mBouts.catFighting) << "the fight flag is set at the start";
        EXPECT_EQ(Said(pet).size(), c.command ? 1u : 0u);
        if (c.command && !Said(pet).empty()) {
            EXPECT_EQ(Said(pet)[0].rfind(c.command, 0), 0u) << Said(pet)[0];
        }
        EXPECT_EQ(other.pushed.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(other.pushed[0].first, 41);
        }
    }
}

TEST_F(PetPairPlansTest, PickingUpTheOtherCatEndsTheFight)
{
    PetPairPlansPairPet pet(1), other(2);
    pet.Neutral(16);
    scripts["CatFighter"] = {100, ePlanStepSucceeded};
    onCommand = [&](const std::string& said) {
        if (said.rfind("CatFighter", 0) == 0) pet.held.insert(&other);
    };
    RunPlan(pet, ePlanCatFight, Get_EmptySprite(), &other, 1, -1, -1, 200);
    scripts.clear();
    onCommand = {};
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_LT(took, 10);
}

// Two cats in lockstep: the first ambushes the second and, crouched at the contact, starts the fight; the second,
// told of it (event 41, which the pet's event handling answers with the fight goal in the attacked role at 100),
// answers. Each fights once in its own role, then shakes it off, and both end in bounded time.
TEST_F(PetPairPlansTest, TwoCatsInLockstepAmbushThenFightEachInItsRoleAndEachReportsOnce)
{
    PetPairPlansPairPet pet(1), other(2);
    pet.Neutral(5);
    commands.reset();
    commands = std::make_unique<ScriptedCommands>();
    commands->Script("CatFighter", {40, ePlanStepSucceeded});
    commands->Script("CatFightee", {40, ePlanStepSucceeded});
    pet.Goals().SetGoalProcessingFlag(true);
    other.Goals().SetGoalProcessingFlag(true);
    SetFrame(mFrame);
    pet.Goals().AddGoal(GoalToken(eGoalCatFight, 75, Get_EmptySprite(), &other, 1, -1, -1));
    std::vector<int> mine, theirs;
    size_t told = 0;
    const auto note = [](PetPairPlansPairPet& p, std::vector<int>& plans) {
        const int kind = p.Goals().GetGoal(0).kind == eGoalCatFight ? p.Goals().GetGoal(0).plan.kind : -1;
        if (kind != -1 && (plans.empty() || plans.back() != kind)) plans.push_back(kind);
    };
    const int took = RunFrames({&pet, &other}, *commands, 2000, mFrame + 1, [&] {
        // Crouched at the contact the ambush ends in.
        const std::vector<std::string>& said = Said(pet);
        if (!said.empty() && said.back().rfind("BounceContactDock", 0) == 0) pet.Neutral(16);
        for (; told < other.pushed.size(); ++told)
            if (other.pushed[told].first == 41)
                other.Goals().AddGoal(GoalToken(eGoalCatFight, 100, Get_EmptySprite(), &pet, 0, 1, -1));
        note(pet, mine);
        note(other, theirs);
        return pet.Goals().GetGoal(0).kind == -1 && other.Goals().GetGoal(0).kind == -1;
    });
    EXPECT_LT(took, 2000) << "both fights end";
    EXPECT_EQ(mine, (std::vector<int>{ePlanAmbushPet, ePlanCatFight, ePlanMetascript}));
    EXPECT_EQ(theirs, (std::vector<int>{ePlanCatFight, ePlanMetascript}));
    EXPECT_EQ(Count(pet, "CatFighter"), 1);
    EXPECT_EQ(Count(pet, "CatFightee"), 0);
    EXPECT_EQ(Count(other, "CatFightee"), 1);
    EXPECT_EQ(Count(other, "CatFighter"), 0);
    EXPECT_EQ(told, 1u) << "the attacked cat is told once";
}

} // namespace
} // namespace behaviourtest
