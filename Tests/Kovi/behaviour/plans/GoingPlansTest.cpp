// The going, following, swatting and attention plans stepped in the harness: the commands each gives, how it
// ends, and what makes it walk again. A test goal runs each plan with the parameters under test.
#include "../PlanHarness.h"

#include "Kovi/behaviour/plans/GoingPlans.h"
#include "Kovi/behaviour/plans/SwatPlans.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Door.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/CursorSprite.h"

#include <algorithm>

namespace behaviourtest {
namespace {

// A pet whose arrival, distances and swat cones the test sets.
class WalkPet : public GoalPet {
public:
    // The default id serves tests with a single pet. Where two pets live at once, each is given
    // its own id, as with 1 and 2 in the mutual follow.
    explicit WalkPet(int16_t id = 7) : GoalPet(id) { InitPetSprite_SetUtilitySprites(); }
    // The sprite passed in is ignored, so one switch answers for whatever target the plan asks
    // about.
    bool IsLocomotionTargetReached(VrelSprite*) override { return reached; }
    int GetDistanceToSprite1(VrelSprite*) const override { return distance; }
    // The two answers differ so that a test can tell from the stored walk angle which cone the
    // plan asked for: 30 for the narrow one, 90 for the wide one.
    int GetSwatCone(bool wide) const override { return wide ? 90 : 30; }
    // The null check matters because mouse is null by default. Without it a null sprite would
    // compare equal and count as a mouse.
    bool IsThisAMouse(XSprite* sprite) const override { return sprite && sprite == mouse; }
    // Only the sadness kind is replaced by the test's value; other kinds still get GoalPet's
    // answer.
    int GetOverallEmotionValue(int kind) const override
    {
        return kind == kSadness ? sadness : GoalPet::GetOverallEmotionValue(kind);
    }
    static constexpr int kSadness = 6;
    int sadness = 0;
    // By default the pet counts as having arrived. A test that needs the walk to go on must set
    // this to false before the run.
    bool reached = true;
    // This is measured from centre to centre, so beside a wide sprite it can be large although the
    // sides nearly touch.
    int distance = 50;
    VrelSprite* mouse = nullptr;
};

// A toy that the test can declare rooted, to check that the swat plan refuses it before giving any
// command.
class GoingPlansSeedToy : public GoalToy {
public:
    using GoalToy::GoalToy;
    bool GetRooted() override { return rooted; }
    bool rooted = false;
};

// Drives one plan on one pet per RunPlan call. Afterwards the tests read how the plan ended
// (ended), how many frames it needed (took) and which commands it gave (Said). Outcomes set
// through Script stay in force for later runs in the same test until the same command is scripted
// again.
class GoingPlansTest : public GoalTest, protected PlanRunner {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
    }

    // A goal of the test runs the plan once with these parameters and targets and notes how it ended.
    void RunPlan(WalkPet& pet, int plan, VrelSprite* target1, VrelSprite* target2, int p1, int p2, int p3,
                 int frames = 200, std::function<void(int frame)> each = {})
    {
        frame = 0;
        RunPlanOn(pet, plan, target1, target2, {p1, p2, p3}, frames, {}, [&](int f) {
            frame = f;
            // The callback is optional, and calling an empty std::function throws, so it is tested
            // first.
            if (each) each(f);
        });
    }
    // Gives the plan held by the pet's first goal. Once the goal has ended, that slot no longer
    // holds the plan under test, so callers check kind before they decode the token.
    const PlanToken& Running(WalkPet& pet) { return pet.Goals().GetGoal(0).plan; }
    // The key is the command's bare name, without its arguments: "Act" covers Act(1) as well as
    // Act(201). The outcome holds the number of frames the command lasts and the result it then
    // reports.
    void Script(const std::string& command, ScriptedCommands::Outcome outcome) { scripts[command] = outcome; }
    void TearDown() override
    {
        // The scripted commands go first, while what the base fixture set up still stands.
        commands.reset();
        GoalTest::TearDown();
    }

    CursorSprite cursor;
    GoalToy toy{300, "toy"};
    int frame = 0;
};

// ---- Following ----

TEST_F(GoingPlansTest, AFollowEndsWellAfterTenToTwentySeconds)
{
    // The pet keeps watching (the watch never ends) while the toy stays in reach.
    Script("Act", {100000, ePlanStepSucceeded});
    // Collects the different follow times. Twelve runs over the eleven values from 10 to 20 must
    // give at least three distinct ones, which a fixed time could not.
    std::set<int> times;
    for (int run = 0; run < 12; ++run) {
        WalkPet pet;
        int followSeconds = 0;
        // The first parameter is the stop distance checked below, and the second is the act the
        // pet watches with. 500 frames leave room for the longest follow, 20 seconds at 20 frames
        // each, or 400 frames.
        RunPlan(pet, ePlanFollowSprite, &toy, nullptr, 200, 1, 0, 500, [&](int) {
            // The time is read only while the follow still runs, so the last valid value survives
            // the end of the goal.
            if (Running(pet).kind == ePlanFollowSprite) followSeconds = PlanFollowSprite::FollowSeconds(Running(pet));
        });
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        ASSERT_GE(followSeconds, 10);
        ASSERT_LE(followSeconds, 20);
        times.insert(followSeconds);
        // At 20 frames a second a drawn time of 15 should take about 300 frames. The tolerance of
        // 4 covers starting, walking up and finishing.
        EXPECT_NEAR(took, followSeconds * 20, 4);
        EXPECT_EQ(Said(pet), (std::vector<std::string>{"Loco(toy)", "Act(1)"}));
        EXPECT_EQ(pet.Perception().locomotion.distance, 200) << "its stop distance";
    }
    EXPECT_GT(times.size(), 2u) << "the follow time is drawn";
}

TEST_F(GoingPlansTest, AFollowWalksAgainWhenTheTargetGetsAwayAndFailsWhenItIsShutAway)
{
    Script("Loco", {5, ePlanStepSucceeded});
    Script("Act", {100000, ePlanStepSucceeded});
    WalkPet pet;
    // Out of reach for a moment: back to the walk.
    RunPlan(pet, ePlanFollowSprite, &toy, nullptr, -1, 463, 0, 100, [&](int f) {
        // The pet is out of reach for frames 20 to 22 only. The scripted watch would outlast the
        // run, so nothing but the lost reach can send the pet back to walking.
        pet.reached = f < 20 || f > 22;
        // Frame 60 is well short of the shortest follow time, 10 seconds or 200 frames, so an end
        // by frame 62 can only come from the target being shut away.
        if (f == 60) pet.inContainer = true;
    });
    EXPECT_EQ(Said(pet), (std::vector<std::string>{"Loco(toy)", "Act(463)", "Loco(toy)", "Act(463)"}));
    EXPECT_EQ(pet.mWalk.walkingSound, 25) << "a slow follow";
    EXPECT_FALSE(pet.mWalk.fast);
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_LE(took, 62);
}

TEST_F(GoingPlansTest, AFollowEndsEarlyWhenTheFollowedPetWatchesBackInStep)
{
    Script("Act", {10, ePlanStepSucceeded});
    // Each follows the other: both watch, and the first watch to end finishes that pet's follow.
    WalkPet a(1), b(2);
    // One handler serves both pets. The first call, with a new goal, fills in the plan; the next
    // call comes when the plan has ended and finishes the goal. RunPlan is not used here because
    // it drives a single pet.
    InstallGoal(eGoalPlayFetch, [](CharacterSprite&, GoalToken& token) {
        if (token.status == eGoalNew) {
            token.plan.kind = ePlanFollowSprite;
            token.plan.parameters[0] = -1;
            token.plan.parameters[1] = 1;
            token.plan.parameters[2] = 0;
        } else {
            token.status = eGoalFinished;
        }
    });
    // Both pets share one command object, which gets a copy of the outcomes scripted so far.
    ScriptedCommands both;
    for (const auto& [command, outcome] : scripts) both.Script(command, outcome);
    for (WalkPet* p : {&a, &b}) p->Goals().SetGoalProcessingFlag(true);
    SetFrame(1);
    a.Goals().AddGoal(GoalToken(eGoalPlayFetch, 80, &b, nullptr, -1, -1, -1));
    b.Goals().AddGoal(GoalToken(eGoalPlayFetch, 80, &a, nullptr, -1, -1, -1));
    // The run stops as soon as the first pet's goal is gone, without waiting for the second. Since
    // a watch is scripted to last 10 frames, fewer than 30 shows that the end of a watch, not the
    // drawn follow time, finished the follow.
    const int frames = RunFrames({&a, &b}, both, 400, 2, [&] { return a.Goals().GetGoal(0).kind == -1; });
    EXPECT_LT(frames, 30) << "well before five seconds of watching";

}

TEST_F(GoingPlansTest, AFollowedPetThatIsGoneFailsTheFollowInsteadOfBeingRead)
{
    Script("Act", {5, ePlanStepSucceeded});
    WalkPet pet;
    // Made on the heap so that it can be destroyed in the middle of the run while the goal still
    // names it as its target.
    auto* followed = new WalkPet(9);
    RunPlan(pet, ePlanFollowSprite, followed, nullptr, -1, 1, 1, 100, [&](int f) {
        // Setting the pointer to null keeps the final delete from freeing the pet twice. That
        // delete does the work only if the run ends before frame 3.
        if (f == 3) {
            delete followed;
            followed = nullptr;
        }
    });
    EXPECT_EQ(ended, eGoalPlanFailed);
    delete followed;
}

// ---- Going up to a sprite ----

TEST_F(GoingPlansTest, GoingUpToASpriteWalksThenTurnsOrDocksAsAsked)
{
    // Each row passes its mode as the plan's first parameter and lists the commands expected, in
    // order. Two rows use the empty sprite in place of a target: it counts as no target, just as
    // null does, so the plan either turns to the second target or fails without a command.
    struct Case {
        const char* what;
        int mode;
        VrelSprite* target1;
        VrelSprite* target2;
        std::vector<std::string> commands;
        int ended;
    } const cases[] = {
        {"mode 1: walk up", 1, &toy, nullptr, {"Loco(toy)"}, eGoalPlanSucceeded},
        {"mode -3: walk up and turn", -3, &toy, nullptr, {"Loco(toy)", "BounceToRotation(-)"}, eGoalPlanSucceeded},
        {"mode -4: walk up and dock beside", -4, &toy, nullptr, {"Loco(toy)", "Dock(Utility,-1)"},
         eGoalPlanSucceeded},
        {"only a second target", 1, Get_EmptySprite(), &toy, {"Loco(toy)"}, eGoalPlanSucceeded},
        {"no target at all", 1, nullptr, Get_EmptySprite(), {}, eGoalPlanFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkPet pet;
        RunPlan(pet, ePlanGoToSprite, c.target1, c.target2, c.mode, 40, 1);
        EXPECT_EQ(Said(pet), c.commands);
        EXPECT_EQ(ended, c.ended);
        // The failing row never walks, so there is no stop distance to compare.
        if (c.ended == eGoalPlanSucceeded) {
            EXPECT_EQ(pet.Perception().locomotion.distance, 40) << "the stop distance";
            if (c.mode == 1) {
                EXPECT_EQ(pet.Perception().locomotion.angles[2], 32);
            }
        }
    }
}

TEST_F(GoingPlansTest, AWalkThatNeverTestsItsArrivalIsEndedByThePlanWhereTheSpriteIsReached)
{
    // The walk itself never reports: a blending walk that stays out of blending reach of its target.
    Script("Loco", {100000, ePlanStepSucceeded});
    WalkPet pet;
    // With the walk scripted to outlast the 200 frames, the plan can end in time only by noticing
    // the arrival itself, which becomes true at frame 30.
    pet.reached = false;
    RunPlan(pet, ePlanGoToSprite, &cursor, nullptr, 0, 40, 1, 200, [&](int f) {
        if (f == 30) pet.reached = true;
    });
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(Said(pet), std::vector<std::string>{"Loco(Cursor)"});
    EXPECT_LE(took, 33) << "ended as the hand was reached, not when the walk gave out";
}

TEST_F(GoingPlansTest, ALeavingHostIsTakenOffOnceWhollyOutOfThePlayAreaAndFailsWhenTheAreaChanges)
{
    Script("Loco", {20, ePlanStepSucceeded});
    {
        // Walking off towards its edge point: nowhere near it yet.
        WalkPet host;
        // Arrival is kept false so that only leaving the play area can explain the host being
        // marked for deletion.
        host.reached = false;
        host.SetHostCharacter(true);
        host.mExitFlag = true;
        host.SetDrawRect(XRect(100, 100, 200, 200));
        RunPlan(host, ePlanGoToSprite, &toy, nullptr, 1, 10, 1, 40, [&](int f) {
            // From frame 5 the host spans -300 to -200 across, so no part of it is left inside the
            // play area.
            if (f == 5) host.SetDrawRect(XRect(-300, 100, -200, 200));
        });
        EXPECT_TRUE(host.GetShouldIBeDeleted());
        EXPECT_EQ(ended, eGoalPlanSucceeded);
    }
    {
        WalkPet host;
        host.reached = false;
        host.SetHostCharacter(true);
        host.mExitFlag = true;
        host.SetDrawRect(XRect(100, 100, 200, 200));
        // The play area is global state, so it is saved here and put back after the run for the
        // code that follows.
        const XRect before = Get_ShlGlobals()->mShlRect;
        RunPlan(host, ePlanGoToSprite, &toy, nullptr, 1, 10, 1, 40, [&](int f) {
            // The host's rectangle, 100 to 200 both ways, still lies inside the new area. The
            // failure therefore comes from the change itself and not from the host being outside,
            // and it must come by frame 8, long before the scripted walk of 20 frames ends.
            if (f == 5) Get_ShlGlobals()->mShlRect = XRect(10, 20, 800, 600);
        });
        Get_ShlGlobals()->mShlRect = before;
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_FALSE(host.GetShouldIBeDeleted());
        EXPECT_LE(took, 8);
    }
    {
        // A pet of the user's walking off the stage stays.
        WalkPet pet;
        pet.mExitFlag = true;
        pet.SetDrawRect(XRect(-300, 100, -200, 200));
        // The exit flag is set and the pet is outside from the start, as with the host, but it is
        // not marked as a host. That difference alone must keep it from being deleted.
        RunPlan(pet, ePlanGoToSprite, &toy, nullptr, 1, 10, 1, 40);
        EXPECT_FALSE(pet.GetShouldIBeDeleted());
        EXPECT_EQ(ended, eGoalPlanSucceeded);
    }
}

TEST_F(GoingPlansTest, OpenGroundIsNeverMoreThanAHundredPixelsFromTheMiddleOfThePlayArea)
{
    // The middle of this area is ((100 + 1100) / 2, (50 + 750) / 2), which gives the 600 and 400
    // below. An off-centre area also shows that the point is not measured from the screen's
    // origin.
    Get_ShlGlobals()->mShlRect = XRect(100, 50, 1100, 750);
    const int cx = 600, cy = 400;
    int farthestX = 0, farthestY = 0;
    // Many runs are needed because the point is drawn. They check the limit of 100 each time and
    // also that the draws come close to it: if spread evenly, about one in ten lies beyond 90 on
    // an axis, so 200 runs practically always include one.
    for (int run = 0; run < 200; ++run) {
        WalkPet pet;
        RunPlan(pet, ePlanGoToOpenArea, nullptr, nullptr, -1, -1, -1, 20);
        ASSERT_EQ(Said(pet).size(), 1u);
        int x = 0, y = 0;
        // sscanf returns the number of values it read. A command aimed at a sprite instead of a
        // point would give 0 and stop the test before the coordinates are used.
        ASSERT_EQ(std::sscanf(Said(pet)[0].c_str(), "Loco(%d,%d)", &x, &y), 2) << Said(pet)[0];
        EXPECT_LE(std::abs(x - cx), 100);
        EXPECT_LE(std::abs(y - cy), 100);
        farthestX = std::max(farthestX, std::abs(x - cx));
        farthestY = std::max(farthestY, std::abs(y - cy));
        EXPECT_TRUE(pet.mWalk.fast) << "it runs there";
        EXPECT_EQ(ended, eGoalPlanSucceeded);
    }
    EXPECT_GT(farthestX, 90);
    EXPECT_GT(farthestY, 90);
}

TEST_F(GoingPlansTest, AWalkToAPointEndsWatchingTheHandOrGreetingTheUser)
{
    WalkPet pet;
    RunPlan(pet, ePlanGoToOpenFullscreenArea, nullptr, nullptr, 320, 410, -1);
    // This stops the test if a command is missing, since both entries are indexed next.
    ASSERT_EQ(Said(pet).size(), 2u);
    EXPECT_EQ(Said(pet)[0], "Loco(320,410)");
    // The plan may close with either act, so both are accepted.
    EXPECT_TRUE(Said(pet)[1] == "Act(1)" || Said(pet)[1] == "Act(505)") << Said(pet)[1];
    EXPECT_EQ(pet.Perception().locomotion.angles[0], -64);
    EXPECT_EQ(pet.Perception().locomotion.angles[1], 64);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
}

// ---- The pet door ----

TEST_F(GoingPlansTest, WithoutAPetDoorTheDoorPlanFailsAtOnce)
{
    WalkPet pet;
    RunPlan(pet, ePlanEnterPetDoor, nullptr, nullptr, -1, -1, -1);
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_TRUE(Said(pet).empty());
    EXPECT_EQ(took, 1);
}

// A room holding the carrying case, whose door is the pet door.
class DoorRoom : public Area {
public:
    // The name is what SetNextArea is given in the test below, so the two strings must match.
    DoorRoom() : Area("Door Room") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    // The room offers no hole of its own; the only door in the test is the one that comes with the
    // case.
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
};

TEST_F(GoingPlansTest, ASadPetGoingToTheDoorAloneDragsItsFeet)
{
    DoorRoom room;
    // The order counts: the room is registered and given its host, then named as the next area and
    // entered by running the transitions, and only then is the case moved into it.
    g_Oberon.AddArea(room);
    room.InitHost(eOpenAll, false, 0);
    g_Oberon.SetNextArea("Door Room");
    g_Oberon.RunTransitions();
    Sprite_Case box;
    box.InitCase(500);
    box.SetDrawRect(XRect(20, 300, 220, 460));
    Set_g_Case(&box);
    g_Oberon.MoveVrelToHost(box, room, -1);
    // Without a door the plan would fail at once, and the rows below would check nothing about the
    // walk.
    ASSERT_NE(box.GetDoor(), nullptr);

    // The rows at 51 and 50 pin the limit: sadness must be above 50 for the pet to drag its feet.
    // The row with partner 9 sets an id for which no pet exists here, so the pet still counts as
    // alone.
    struct Row {
        const char* what;
        int sadness;
        int16_t partner;
        bool dragging;
    } const rows[] = {
        {"sad and alone", 80, -1, true},
        {"sad, its partner not out", 80, 9, true},
        {"just sad enough", 51, -1, true},
        {"not sad", 50, -1, false},
        {"content", 10, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WalkPet pet;
        // The pet must not count as arrived, or there would be no walk whose sound could be
        // observed.
        pet.reached = false;
        pet.sadness = row.sadness;
        pet.SetDependentID(row.partner);
        // Keeps the highest walking sound seen during the run, so the check does not depend on
        // what the walk state holds after the last frame.
        int sound = 0;
        RunPlan(pet, ePlanEnterPetDoor, nullptr, nullptr, -1, -1, -1, 20,
                [&](int) { sound = std::max(sound, int(pet.mWalk.walkingSound)); });
        EXPECT_EQ(sound == 22, row.dragging) << "walking sound " << sound;
        EXPECT_FALSE(Said(pet).empty()) << "it walks to the door";
    }
    // The case is a local variable, so the global pointer to it has to be cleared before it goes
    // out of scope.
    Set_g_Case(nullptr);
}

TEST_F(GoingPlansTest, ACandidateOnItsWayToTheDoorStopsWhenItsNamingBoxOpens)
{
    struct Case {
        const char* what;
        bool candidate;
        bool box;
        int ended;
    } const cases[] = {
        {"a candidate while its naming box is up", true, true, eGoalPlanFailed},
        {"a candidate with no box up walks on", true, false, -1},
        {"the user's own pet walks on under a box", false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkPet pet;
        if (c.candidate) pet.GetLoadInfo().flags |= Sprite_Adpt::kCandidateFlag;
        // The pet is already on its way to the door when the box opens.
        ended = -1;
        // The token is filled in as if the first step were already running, with the toy standing
        // in as the door in target3. Starting the plan normally would fail at once, because this
        // test has no pet door.
        InstallGoal(eGoalPlayFetch, [this](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanEnterPetDoor;
                token.plan.target3 = &toy;
                token.plan.stepIndex = MakePlanStepIndex(0, eStepRun);
                token.plan.status = ePlanRunning;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        // The old object is released first. With the assignment alone, the new one would be built
        // while the old one was still alive.
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        commands->BeginFrame(mFrame);
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(eGoalPlayFetch, 80, nullptr, nullptr, -1, -1, -1));
        int stoppedAt = 0;
        RunFrames({&pet}, *commands, 40, mFrame + 1, [&] {
            ++stoppedAt;
            // The callback runs once a frame, so the box opens at the tenth frame of the walk. A
            // candidate must have stopped by the twelfth, while the other rows are expected to use
            // up all 40 frames with ended still at -1.
            if (stoppedAt == 10) Get_ShlGlobals()->mModalBoxCount = c.box ? 1 : 0;
            return pet.Goals().GetGoal(0).kind == -1;
        });
        // Keeps the frame numbers rising from row to row. If a row starts at 1, its 40 frames are
        // 2 to 41 and the next row starts at 43, past all of them.
        mFrame += 42;
        // The box count is global; left at 1, it would put a box up from the first frame of the
        // next row.
        Get_ShlGlobals()->mModalBoxCount = 0;
        EXPECT_EQ(ended, c.ended) << stoppedAt;
        if (c.ended != -1) { EXPECT_LE(stoppedAt, 12) << "it stops as the box opens"; }
    }
}

// ---- Swatting ----

TEST_F(GoingPlansTest, ASwatLastsItsTimeAndFailsWhenTheSpriteIsStillInItsBox)
{
    // The swatting never ends by itself: the time limit ends it.
    Script("Swatting", {100000, ePlanStepSucceeded});
    // lowest and highest bound the drawn time limit in seconds, and cone is the angle the walk
    // should be given. A boxed toy gets the wide cone and at least 20 seconds, and the plan fails
    // if the toy is still inside when they are over.
    struct Case {
        const char* what;
        bool boxed;
        int lowest, highest;
        int cone;
        int ended;
    } const cases[] = {
        {"a loose toy", false, 10, 30, 30, eGoalPlanSucceeded},
        {"a toy in its box", true, 20, 30, 90, eGoalPlanFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<int> limits;
        for (int run = 0; run < 10; ++run) {
            WalkPet pet;
            pet.inContainer = c.boxed;
            int limit = 0, cone = 0;
            // The longest limit ends at about (30 + 1) * 20 = 620 frames, so 700 are enough for
            // every draw.
            RunPlan(pet, ePlanSwatSprite, &toy, nullptr, -1, -1, -1, 700, [&](int f) {
                // After the plan has ended the slot no longer holds a swat, so the limit read last
                // is kept.
                if (Running(pet).kind != ePlanSwatSprite) return;
                limit = PlanSwatSprite::LimitSeconds(Running(pet));
                if (f == 1) cone = pet.Perception().locomotion.angles[2];
            });
            EXPECT_EQ(Said(pet), (std::vector<std::string>{"Loco(toy)", "Swatting(toy)"}));
            EXPECT_EQ(cone, c.cone);
            // The pet stops at half the margin. The later test with a wide sprite treats the whole
            // margin as the reach, so a pet that has just arrived has some slack before it must
            // walk again.
            EXPECT_EQ(pet.Perception().locomotion.distance, pet.GetInternals().edgeMarginX / 2);
            ASSERT_GE(limit, c.lowest);
            ASSERT_LE(limit, c.highest);
            limits.insert(limit);
            EXPECT_EQ(ended, c.ended);
            // The limit is counted in whole seconds and has to be exceeded: a limit of 12 ends the
            // plan at about frame 260, not 240.
            EXPECT_NEAR(took, (limit + 1) * 20, 4) << "it ends once the limit has passed";
        }
        EXPECT_GT(limits.size(), 2u);
    }
    EXPECT_TRUE(Traced("still contained"));
}

TEST_F(GoingPlansTest, ASwattedToyThatRollsAwayIsWalkedToAgainAndAPlantedSeedIsNeverSwatted)
{
    Script("Swatting", {100000, ePlanStepSucceeded});
    {
        WalkPet pet;
        bool hurried = false;
        // The toy is far away for frame 6 alone and near again afterwards. One such frame is
        // enough to break off a swat that would otherwise outlast the run.
        RunPlan(pet, ePlanSwatSprite, &toy, nullptr, -1, -1, -1, 30, [&](int f) {
            pet.distance = f == 6 ? 500 : 50;
            // The hurry state is gathered over all frames, since it belongs to the second walk and
            // may have changed by the end of the run.
            hurried = hurried || pet.mWalk.hurry;
        });
        EXPECT_EQ(Said(pet), (std::vector<std::string>{"Loco(toy)", "Swatting(toy)", "Loco(toy)", "Swatting(toy)"}));
        EXPECT_TRUE(hurried) << "the walk again goes with the walk-again switch";
    }
    {
        WalkPet pet;
        GoingPlansSeedToy seed(301, "seed");
        // A rooted toy is refused on the first frame, before the pet has even walked towards it.
        seed.rooted = true;
        RunPlan(pet, ePlanSwatSprite, &seed, nullptr, -1, -1, -1, 30);
        EXPECT_TRUE(Said(pet).empty());
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(took, 1);
    }
    {
        // A mouse that gets back into its hole is given up.
        WalkPet pet;
        GoalToy mouse(302, "mouse");
        pet.mouse = &mouse;
        // The container state changes at frame 4 and the plan must fail by frame 6. This differs
        // from the boxed toy above, which is swatted at until the time limit.
        RunPlan(pet, ePlanSwatSprite, &mouse, nullptr, -1, -1, -1, 30, [&](int f) { pet.inContainer = f >= 4; });
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_LE(took, 6);
    }
}

// The walk ends with the pet's side within reach of the sprite's side. Standing there, beside a sprite wide enough
// that their centres lie farther apart than the reach (a basket), the pet swats on; it walks again only once the
// sprite is knocked away. Measured centre to centre, it walked and swatted by turns every third frame.
TEST_F(GoingPlansTest, APetBesideAWideSpriteSwatsOnAndWalksAgainOnlyOnceItIsKnockedAway)
{
    Script("Swatting", {100000, ePlanStepSucceeded});
    WalkPet pet;
    // The toy is 260 wide, so its centre lies 130 from its side. That alone puts the centres far
    // apart when the pet stands right beside it.
    toy.SetDrawRect(XRect(300, 420, 560, 500));
    const int reach = pet.GetInternals().edgeMarginX;
    RunPlan(pet, ePlanSwatSprite, &toy, nullptr, -1, -1, -1, 60, [&](int f) {
        // The two half widths are what must be taken off the centre distance to get the gap
        // between the sides. That gap is half the reach in normal frames and three times the reach
        // at frame 40.
        const int sides = toy.GetDrawRect().Width() / 2 + pet.GetDrawRect().Width() / 2;
        // Knocked away at frame 40, and walked up to again.
        pet.distance = sides + (f == 40 ? 3 * reach : reach / 2);
        // Guards the setup: if the widths or the margin changed so that the centres fell within
        // reach, measuring from the centres would pass as well and the test would prove nothing. A
        // failure here leaves only this callback, not the test.
        ASSERT_GT(sides + reach / 2, reach) << "the centres lie beyond the reach";
    });
    EXPECT_EQ(Said(pet), (std::vector<std::string>{"Loco(toy)", "Swatting(toy)", "Loco(toy)", "Swatting(toy)"}));
}

// ---- Asking for attention ----

TEST_F(GoingPlansTest, ThePetAsksForAttentionThreeTimesAtMost)
{
    {
        Script("Act", {5, ePlanStepSucceeded});
        WalkPet pet;
        // The goal's target is the toy, yet the walk and the dock are expected to go to the
        // cursor. Each ask is scripted to last 5 frames, so three of them fit easily into the run.
        RunPlan(pet, ePlanWantAttention, &toy, nullptr, -1, -1, -1, 400);
        EXPECT_EQ(Said(pet), (std::vector<std::string>{"Loco(Cursor)", "Dock(Cursor,-1)", "Act(201)", "Act(201)",
                                                        "Act(201)"}));
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(pet.Perception().docking.balls[0], pet.MapFromUBall(UBall(17)));
    }
    {
        // The hand moves off while it asks: it walks up again.
        WalkPet pet;
        RunPlan(pet, ePlanWantAttention, &toy, nullptr, -1, -1, -1, 400,
                [&](int f) { pet.distance = f == 5 ? 500 : 50; });
        // The comparison below takes the first four entries, so there must be at least that many.
        ASSERT_GE(Said(pet).size(), 4u);
        EXPECT_EQ((std::vector<std::string>(Said(pet).begin(), Said(pet).begin() + 4)),
                  (std::vector<std::string>{"Loco(Cursor)", "Dock(Cursor,-1)", "Act(201)", "Loco(Cursor)"}));
        // The ask that was broken off counts towards the three; walking up again does not start
        // the count afresh.
        EXPECT_EQ(std::count(Said(pet).begin(), Said(pet).end(), "Act(201)"), 3);
    }
    {
        // A refused dock still asks.
        Script("Dock", {2, ePlanStepFailed});
        WalkPet pet;
        RunPlan(pet, ePlanWantAttention, &toy, nullptr, -1, -1, -1, 400);
        // The outcome scripted for the ask in the first block still applies here, so a failed dock
        // is the only thing that differs from that run.
        EXPECT_EQ(std::count(Said(pet).begin(), Said(pet).end(), "Act(201)"), 3);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
    }
}

} // namespace
} // namespace behaviourtest
