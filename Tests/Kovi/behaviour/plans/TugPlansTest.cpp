// The tug and toss plans stepped in the harness: a tug with the hand (only when the toy is at the mouth), a tug
// with a dog answered by the dog's tug, and a toss between two dogs in lockstep.
#include "../MeetingTestSupport.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/plans/TugPlans.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Kovi/world/CursorSprite.h"

#include <algorithm>
#include <memory>

namespace behaviourtest {
namespace {

class TugPlansTugPet : public MeetPet {
public:
    explicit TugPlansTugPet(int16_t id) : MeetPet(id) { SetAdjValue(eAdjChrz, 1); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return sprite && sprite == boxed; }
    bool IsLocomotionTargetReached(VrelSprite*) override { return reached; }
    bool IsShelfHere0() const override { return caseHere; }
    bool AmIAttachedToSprite1(VrelSprite* sprite) const override { return sprite && sprite == carried; }
    // Where a ball lands after an action: the anchor moved by a fixed step, enough to tell the two sides apart.
    XPoint GetBallPointAfterSimulation(int ball, int, int, int facing, XTPoint<int> anchor, int anchorBall) override
    {
        simulated.push_back({ball, facing, anchorBall});
        return XPoint(anchor.x + 100, anchor.y + 10);
    }

    struct Simulation {
        int ball, facing, anchorBall;
    };
    VrelSprite* boxed = nullptr;
    VrelSprite* carried = nullptr;
    bool reached = true;
    bool caseHere = false;
    std::vector<Simulation> simulated;
};

// A toy built of balls whose mouth end is as far from a pet's mouth as the test says.
class RopeToy : public ToySprite3D {
public:
    RopeToy() { std::snprintf(GetLoadInfo().name, sizeof GetLoadInfo().name, "rope"); }
    int GetToyDistFromPetMouth(PetSprite*) override { return distance; }
    int distance = 10;
};

class TugPlansTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1280, 1024);
        cursor.InitCursorSprite(900);
        // A stand-in goal that runs the plan with the goal's targets and first parameter.
        InstallGoal(eGoalPlayFetch, [this](CharacterSprite& character, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = token.parameters[2];
                token.plan.target1 = token.target1;
                token.plan.target2 = token.target2;
                token.plan.parameters[0] = token.parameters[0];
            } else {
                ended[&character] = token.status;
                token.status = eGoalFinished;
            }
        });
    }
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }
    void Start(TugPlansTugPet& pet, int plan, VrelSprite* t1, VrelSprite* t2, int p1 = -1)
    {
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(GoalToken(eGoalPlayFetch, 80, t1, t2, p1, -1, plan));
    }
    // Steps the pets until the first pet's goal is over (or the frames run out); `each` runs after every frame.
    void Run(std::vector<GoalPet*> pets, int frames, const std::function<void()>& each = {})
    {
        SetFrame(mFrame);
        GoalPet* first = pets.front();
        RunFrames(pets, *commands, frames, mFrame + 1, [&] {
            if (each) each();
            return first->Goals().GetGoal(0).kind == -1;
        });
        mFrame += uint32_t(frames) + 2;
    }
    void Script(const std::string& command, int frames, PlanStatus status = ePlanStepSucceeded)
    {
        commands->Script(command, {frames, status});
    }
    std::vector<std::string>& Said(PetSprite& pet) { return commands->records[&pet]; }
    long Count(PetSprite& pet, const std::string& command)
    {
        return std::count(Said(pet).begin(), Said(pet).end(), command);
    }
    int Ended(PetSprite& pet) { return ended.count(&pet) ? ended[&pet] : -1; }

    CursorSprite cursor;
    std::unique_ptr<ScriptedCommands> commands = std::make_unique<ScriptedCommands>();
    std::map<const CharacterSprite*, int> ended;
    uint32_t mFrame = 1;
};

// ---- With the hand ----

TEST_F(TugPlansTest, TheHandsTugStartsOnlyOnceTheToyIsAtTheMouth)
{
    struct Case {
        const char* what;
        int distance;
        bool ballBuilt;
        bool tugs;
    } const cases[] = {
        {"at the mouth", 19, true, true},
        {"just too far", 20, true, false},
        {"a toy not built of balls is never near", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One seam at a time: the old one unhooks itself when it goes.
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        Script("Act", 3);
        TugPlansTugPet dog(1);
        RopeToy rope;
        rope.distance = c.distance;
        GoalToy stick(301, "stick");
        VrelSprite* toy = c.ballBuilt ? static_cast<VrelSprite*>(&rope) : &stick;
        dog.held.insert(toy);
        Start(dog, ePlanTugOnSprite, toy, &cursor);
        Run({&dog}, 60);
        const std::vector<std::string>& said = Said(dog);
        ASSERT_GE(said.size(), 2u);
        EXPECT_EQ(said[0], std::string("Loco(") + toy->GetLoadInfo().name + ")");
        EXPECT_EQ(said[1], std::string("Act(222)"));
        EXPECT_EQ(Count(dog, std::string("UserTugToyTugging(") + toy->GetLoadInfo().name + ")"), c.tugs ? 1 : 0);
        if (c.tugs) EXPECT_EQ(Ended(dog), eGoalPlanSucceeded);
        else EXPECT_EQ(dog.Goals().GetGoal(0).plan.stepIndex / 4, 1) << "still watching";
    }
}

TEST_F(TugPlansTest, TheHandsTugWalksUpAgainWhenNotThereAndFailsWhenTheHandLetsGo)
{
    Script("Act", 3);
    TugPlansTugPet dog(1);
    RopeToy rope;
    rope.distance = 100;
    // Held far across the room from the dog.
    rope.SetDrawRect(XRect(1100, 300, 1130, 340));
    dog.held.insert(&rope);
    dog.reached = false;
    Start(dog, ePlanTugOnSprite, &rope, &cursor);
    int frames = 0;
    Run({&dog}, 40, [&] {
        if (++frames == 20) dog.held.clear();
    });
    EXPECT_GE(Count(dog, "Loco(rope)"), 3) << ::testing::PrintToString(Said(dog));
    EXPECT_EQ(Ended(dog), eGoalPlanFailed);
}

TEST_F(TugPlansTest, AWalkToTheHeldToyEndsWhereTheToyIsReachedNotWhenTheWalkGivesOut)
{
    // The walk itself would go on for far longer than the test runs.
    Script("Loco", 500);
    Script("Act", 3);
    TugPlansTugPet dog(1);
    RopeToy rope;
    dog.held.insert(&rope);
    dog.reached = false;
    Start(dog, ePlanTugOnSprite, &rope, &cursor);
    int frames = 0;
    Run({&dog}, 60, [&] {
        if (++frames == 10) dog.reached = true;
    });
    EXPECT_EQ(Count(dog, "Loco(rope)"), 1) << ::testing::PrintToString(Said(dog));
    EXPECT_EQ(Count(dog, "UserTugToyTugging(rope)"), 1) << ::testing::PrintToString(Said(dog));
    EXPECT_EQ(Ended(dog), eGoalPlanSucceeded);
}

TEST_F(TugPlansTest, ADogBesideTheHeldRopeWatchesAndTugsThoughItsWalkNeverCountsAsArrived)
{
    // The walk's own arrival test wants the dog facing and heading a given way; standing by the rope facing
    // away, it never holds, and the walk would stand there for far longer than the test runs.
    struct Case {
        const char* what;
        XRect rope;
        bool tugs;
    } const cases[] = {
        {"touching the dog", XRect(470, 400, 500, 440), true},
        {"far across the room", XRect(1100, 300, 1130, 340), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        Script("Loco", 500);
        Script("Act", 3);
        TugPlansTugPet dog(1);
        RopeToy rope;
        rope.SetDrawRect(c.rope);
        dog.held.insert(&rope);
        dog.reached = false;
        Start(dog, ePlanTugOnSprite, &rope, &cursor);
        Run({&dog}, 60);
        EXPECT_EQ(Count(dog, "Loco(rope)"), 1) << ::testing::PrintToString(Said(dog));
        EXPECT_EQ(Count(dog, "UserTugToyTugging(rope)"), c.tugs ? 1 : 0) << ::testing::PrintToString(Said(dog));
        if (c.tugs) EXPECT_EQ(Ended(dog), eGoalPlanSucceeded);
        else EXPECT_EQ(dog.Goals().GetGoal(0).plan.stepIndex / 4, 0) << "still walking";
    }
}

// ---- With a dog ----

TEST_F(TugPlansTest, ADogInvitesItsPartnerAndTheGameEndsWhenThePartnersTugIsOver)
{
    Script("Act", 3);
    TugPlansTugPet dog(1), partner(2);
    RopeToy rope;
    dog.rotation = 0;
    Start(dog, ePlanTugOnSprite, &rope, &partner);
    int frames = 0, invitedAt = -1;
    Run({&dog, &partner}, 200, [&] {
        ++frames;
        if (invitedAt < 0 && !partner.pushed.empty()) invitedAt = frames;
        // The partner's reply: a tug of a few frames.
        if (invitedAt > 0 && frames == invitedAt + 2) dog.mBouts.tugging = true;
        if (invitedAt > 0 && frames == invitedAt + 6) dog.mBouts.tugging = false;
    });
    const std::vector<std::string>& said = Said(dog);
    SCOPED_TRACE(::testing::PrintToString(said));
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[0], "Loco(Cy)");
    EXPECT_EQ(said[1].rfind("BounceToRotation", 0), 0u) << "turns to face left";
    EXPECT_EQ(said[2], "Act(266)");
    // Each watched wait renews the invitation.
    ASSERT_FALSE(partner.pushed.empty());
    for (const auto& [event, from] : partner.pushed) {
        EXPECT_EQ(event, 33);
        EXPECT_EQ(from, &dog);
    }
    EXPECT_EQ(Ended(dog), eGoalPlanSucceeded);
}

// In the program the reply's tug turns the inviter's goals off, and its end turns them on again; the tug goal is
// replaceable, so that must resume the invitation (not drop the goal) and the finished tug completes it, whichever
// goal runs the tug plan (here the harness's stand-in).
TEST_F(TugPlansTest, AReplyWhoseTugTurnsGoalsOffAndOnCompletesTheInvitersReplaceableGoal)
{
    Script("Act", 3);
    TugPlansTugPet dog(1), partner(2);
    RopeToy rope;
    dog.rotation = -64;
    Start(dog, ePlanTugOnSprite, &rope, &partner);
    dog.Goals().GetGoal(0).replace = true;
    int frames = 0, invitedAt = -1;
    Run({&dog, &partner}, 200, [&] {
        ++frames;
        if (invitedAt < 0 && !partner.pushed.empty()) invitedAt = frames;
        if (invitedAt < 0) return;
        // The tug states: goals off and the flag on as it begins, the clean-up as it ends.
        if (frames == invitedAt + 1) {
            dog.Goals().SetGoalProcessing(false);
            dog.mBouts.tugging = true;
        }
        if (frames == invitedAt + 8) dog.CleanUpAfterTugging(false);
    });
    ASSERT_GT(invitedAt, 0);
    EXPECT_EQ(Ended(dog), eGoalPlanSucceeded) << ::testing::PrintToString(Said(dog));
    EXPECT_EQ(partner.pushed.size(), 1u) << "the game ends with the reply, not with a fresh invitation";
}

TEST_F(TugPlansTest, AnUnansweredInvitationEndsAfterSixWatchedWaits)
{
    TugPlansTugPet dog(1), partner(2);
    RopeToy rope;
    dog.rotation = -64;
    Start(dog, ePlanTugOnSprite, &rope, &partner);
    Run({&dog, &partner}, 200);
    EXPECT_EQ(Said(dog)[1], "Act(266)") << "already facing left: no turn";
    EXPECT_GE(Count(dog, "Act(266)"), 6);
    EXPECT_LE(Count(dog, "Act(266)"), 7);
    EXPECT_EQ(Ended(dog), eGoalPlanFailed);
}

TEST_F(TugPlansTest, ATurnThatFailsAtOnceIsRetriedAFewTimesNotForEver)
{
    Script("BounceToRotation", 0, ePlanStepFailed);
    TugPlansTugPet dog(1), partner(2);
    RopeToy rope;
    Start(dog, ePlanTugOnSprite, &rope, &partner);
    Run({&dog, &partner}, 200);
    EXPECT_EQ(Count(dog, "BounceToRotation(-)"), 1 + PlanTossSpriteWithPet::kMostRetries)
        << ::testing::PrintToString(Said(dog));
    EXPECT_EQ(Ended(dog), eGoalPlanFailed);
}

TEST_F(TugPlansTest, APartnerThatGoesAwayEndsTheTug)
{
    Script("Act", 3);
    TugPlansTugPet dog(1);
    auto partner = std::make_unique<TugPlansTugPet>(2);
    RopeToy rope;
    Start(dog, ePlanTugOnSprite, &rope, partner.get());
    int frames = 0;
    Run({&dog}, 100, [&] {
        if (++frames == 5) partner.reset();
    });
    EXPECT_EQ(Ended(dog), eGoalPlanFailed);
}

// ---- The toss ----

class TugTossPlansTest : public TugPlansTest {
protected:
    // The thrower carries the toy; the catcher takes up the toss when it hears the thrower's invitation.
    void RunToss(const std::function<void(int frame)>& each = {}, int most = 400)
    {
        Script("Act", 3);
        Script("Tossee", 5);
        // The throw lasts until the catch is over.
        Script("Tosser", 8);
        thrower.carried = &rope;
        Start(thrower, ePlanTossSpriteWithPet, &rope, &catcher, 1);
        int frames = 0;
        Run({&thrower, &catcher}, most, [&] {
            ++frames;
            if (!catcherStarted && !catcher.pushed.empty()) {
                catcherStarted = true;
                Start(catcher, ePlanTossSpriteWithPet, &rope, &thrower, 0);
            }
            if (each) each(frames);
        });
        for (int i = 0; i < 50 && catcher.Goals().GetGoal(0).kind != -1; ++i) Run({&catcher}, 1);
    }

    TugPlansTugPet thrower{1}, catcher{2};
    RopeToy rope;
    bool catcherStarted = false;
};

TEST_F(TugTossPlansTest, TheThrowerWaitsUntilTheCatcherStandsWhereTheToyWillLand)
{
    thrower.rotation = 0;
    catcher.rotation = 64;
    RunToss();
    const std::vector<std::string>& threw = Said(thrower);
    const std::vector<std::string>& caught = Said(catcher);
    SCOPED_TRACE(::testing::PrintToString(threw) + " / " + ::testing::PrintToString(caught));
    ASSERT_GE(threw.size(), 4u);
    EXPECT_EQ(threw[0], "Loco(50,874)") << "the spot near the lower left";
    EXPECT_EQ(threw[1].rfind("BounceToRotation", 0), 0u);
    EXPECT_EQ(threw[2], "Act(1)");
    EXPECT_EQ(threw.back(), "Tosser(rope)");
    ASSERT_EQ(catcher.pushed.size(), 1u);
    EXPECT_EQ(catcher.pushed[0].first, 29);

    // The catcher stands where its paw will be when its mouth is at the landing point.
    ASSERT_FALSE(thrower.simulated.empty());
    ASSERT_FALSE(catcher.simulated.empty());
    EXPECT_EQ(catcher.simulated[0].facing, NormalizeAngleFunc(thrower.rotation + 128)) << "faces the thrower";
    const XPoint landing = thrower.mBouts.rememberedPoint;
    ASSERT_GE(caught.size(), 3u);
    EXPECT_EQ(caught[0], "Loco(" + std::to_string(landing.x + 100) + "," + std::to_string(landing.y + 10) + ")");
    EXPECT_EQ(caught[1].rfind("Dock(", 0), 0u);
    EXPECT_EQ(caught.back().rfind("Tossee(", 0), 0u) << "the catch";
    EXPECT_EQ(Ended(thrower), eGoalPlanSucceeded);
    EXPECT_NE(Ended(catcher), -1) << "the catcher's game is over too";
}

// The carrying case standing over the lower left corner, or beside it, or in another scene.
TEST_F(TugTossPlansTest, TheThrowersSpotIsOnTheOpenFloorRightOfTheCaseWhenTheCaseCoversIt)
{
    struct Case {
        const char* name;
        bool caseHere;
        XRect caseAt;
        const char* spot;
    };
    const Case cases[] = {
        {"over the corner", true, XRect(0, 700, 310, 1000), "Loco(440,874)"},
        {"above the corner", true, XRect(0, 300, 310, 600), "Loco(50,874)"},
        {"in another scene", false, XRect(0, 700, 310, 1000), "Loco(50,874)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The commands remember the pets they served: fresh ones for this case's pets (the old ones go first, or
        // their going would take the new ones' seam away).
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        Sprite_Case carryingCase;
        carryingCase.SetDrawRect(c.caseAt);
        Set_g_Case(&carryingCase);
        TugPlansTugPet thrower(1), catcher(2);
        thrower.caseHere = c.caseHere;
        thrower.carried = &rope;
        Script("Act", 3);
        Start(thrower, ePlanTossSpriteWithPet, &rope, &catcher, 1);
        Run({&thrower}, 10);
        Set_g_Case(nullptr);
        ASSERT_FALSE(Said(thrower).empty());
        EXPECT_EQ(Said(thrower)[0], c.spot);
    }
}

TEST_F(TugTossPlansTest, AThrowerAlreadyFacingLeftSkipsTheTurn)
{
    thrower.rotation = -60;
    RunToss();
    ASSERT_GE(Said(thrower).size(), 2u);
    EXPECT_EQ(Said(thrower)[1], "Act(1)");
    EXPECT_EQ(Ended(thrower), eGoalPlanSucceeded);
}

TEST_F(TugTossPlansTest, ACatcherThatLeavesTheGameMakesTheThrowerFail)
{
    // The catcher is held up on its way, then its goal is taken away while the thrower waits.
    Script("Loco", 50);
    RunToss([this](int) {
        if (Count(thrower, "Act(1)") >= 2 && catcher.Goals().GetGoal(0).kind != -1) catcher.Goals().DeleteGoal(0, false);
    });
    EXPECT_EQ(Ended(thrower), eGoalPlanFailed);
    EXPECT_EQ(Count(thrower, "Tosser(rope)"), 0);
}

TEST_F(TugTossPlansTest, AThrowerWhoseCatcherNeverTakesItsPlaceStopsWaiting)
{
    constexpr int kFps = 20;
    int watchFrom = -1, last = 0;
    RunToss(
        [&](int frame) {
            // Once the thrower is on its way, walks never end: the catcher's to where the toy will land.
            if (!Said(thrower).empty()) Script("Loco", 100000);
            if (watchFrom < 0 && Count(thrower, "Act(1)") >= 2) watchFrom = frame;
            last = frame;
        },
        Plan::kStepTickLimit);
    ASSERT_GE(watchFrom, 0);
    EXPECT_EQ(Ended(thrower), eGoalPlanFailed);
    EXPECT_EQ(Count(thrower, "Tosser(rope)"), 0);
    EXPECT_GE(last - watchFrom, (PlanTossSpriteWithPet::kMostWaitSeconds - 1) * kFps);
    EXPECT_LE(last - watchFrom, (PlanTossSpriteWithPet::kMostWaitSeconds + 1) * kFps);
}

TEST_F(TugTossPlansTest, ACatcherThatCannotDockFailsAfterAFewQuickRetries)
{
    Script("Dock", 0, ePlanStepFailed);
    RunToss();
    EXPECT_EQ(Ended(catcher), eGoalPlanFailed);
    EXPECT_EQ(std::count_if(Said(catcher).begin(), Said(catcher).end(),
                            [](const std::string& s) { return s.rfind("Dock(", 0) == 0; }),
              1 + PlanTossSpriteWithPet::kMostRetries);
}

// A toss game ends with a catch by either pet: the one whose catch ended it leaves the plan first, and the other,
// still in its own toss step, ends well too rather than taking that for a partner who left.
TEST_F(TugTossPlansTest, AGameEndedByEitherPetsCatchEndsWellForBoth)
{
    struct Case {
        const char* what;
        bool throwerCatchesLast;
    } const cases[] = {{"the catcher's catch ends it", false}, {"the thrower's catch back ends it", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        ended.clear();
        TugPlansTugPet thrower2(3), catcher2(4);
        TugPlansTugPet& winner = c.throwerCatchesLast ? thrower2 : catcher2;
        TugPlansTugPet& loser = c.throwerCatchesLast ? catcher2 : thrower2;
        Script("Act", 3);
        // The winner's toss state ends first; the other's ends a while later, when it sees the catch.
        Script(c.throwerCatchesLast ? "Tosser" : "Tossee", 4);
        Script(c.throwerCatchesLast ? "Tossee" : "Tosser", 30);
        thrower2.carried = &rope;
        Start(thrower2, ePlanTossSpriteWithPet, &rope, &catcher2, 1);
        bool started = false;
        Run({&thrower2, &catcher2}, 400, [&] {
            if (!started && !catcher2.pushed.empty()) {
                started = true;
                Start(catcher2, ePlanTossSpriteWithPet, &rope, &thrower2, 0);
            }
            // The winning catch, as the catch state marks it, once the throw is under way.
            if (Count(thrower2, "Tosser(rope)") > 0) winner.mBouts.tossCaught = true;
        });
        for (int i = 0; i < 60 && (thrower2.Goals().GetGoal(0).kind != -1 || catcher2.Goals().GetGoal(0).kind != -1);
             ++i)
            Run({&loser}, 1);
        SCOPED_TRACE(::testing::PrintToString(Said(thrower2)) + " / " + ::testing::PrintToString(Said(catcher2)));
        EXPECT_EQ(Ended(winner), eGoalPlanSucceeded);
        EXPECT_EQ(Ended(loser), eGoalPlanSucceeded) << "the pet whose partner ended the game with a catch";
    }
}

} // namespace
} // namespace behaviourtest
