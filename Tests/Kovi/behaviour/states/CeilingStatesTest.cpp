// The ceiling hang, sprayed, painted and curled-up states on a pet whose script steps the test decides, whose
// pushed actions, layered actions and step reports are recorded, and whose hand is the shell's input history.
#include "StateTestPet.h"
#include "Engine/core/XMath.h"
#include "Kovi/behaviour/states/CeilingStates.h"
#include "Kovi/pet/KoviInternals.h"
#include "Model/script/ScriptVerbs.h"
#include "Platform/Random.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace behaviourtest {
namespace {

// Puts a recording pet into a state with NewState, steps it one frame at a time and compares its
// logs, position and roll values with worked figures. ReactionPet adds recorders to JumpPet, and
// the fixture replaces it whenever a test needs a fresh one, so Cat or Dog must run again before
// NewState. The pet's finished flag decides whether its script has ended when a frame runs, which
// is how tests hold a stage open or step past it. The random generator, the shell globals and the
// cursor and grab statics are shared by the fixture, the pet and the states.
class ReactionPet : public JumpPet {
public:
    void PushCatLayeredAction(int action, int, int layer) override
    {
        // Action and layer are packed into one number, so L14570 in a test means action 1457 on
        // layer 0 and L14112 means action 1411 on layer 2.
        if (GetAdjValue(eAdjChrz) == 0) Log('L', action * 10 + layer);
    }
    // The layer asked for is ignored. With layeredLeft at 0, a state that waits for a layered
    // action sees it as already over.
    int GetLayeredFramesRemaining(int) override { return layeredLeft; }
    void DetachSprites(int speed, int angle) override
    {
        detached.push_back(speed);
        JumpPet::DetachSprites(speed, angle);
    }
    void PushEvent(EventName event, VrelSprite*, VrelSprite* actor) override
    {
        // The event stops here: JumpPet's own handling is not called, so a pushed event can't
        // change the pet's state in the middle of a test.
        events.push_back(event);
        bumpedBy = actor;
    }
    int layeredLeft = 0;
    std::vector<int> detached;
    std::vector<int> events;
    VrelSprite* bumpedBy = nullptr;
};

class CeilingStatesTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        // A fixed seed gives the same random choices on each run. Tests about random behaviour
        // seed again themselves and loop over several seeds.
        platform::GlobalRandom().Seed(7);
        pet = std::make_unique<ReactionPet>();
        VrelSprite::s_CursorSprite = &hand;
    }
    void TearDown() override
    {
        // Both statics outlive the fixture, so they are emptied before the pet is destroyed and
        // the base fixture is torn down.
        VrelSprite::s_CursorSprite = nullptr;
        VrelSprite::s_UserGrab = nullptr;
        pet.reset();
        BehaviourTest::TearDown();
    }
    ReactionPet& Cat()
    {
        pet->SetAdjValue(eAdjChrz, 0);
        return *pet;
    }
    ReactionPet& Dog()
    {
        pet->SetAdjValue(eAdjChrz, 1);
        return *pet;
    }
    // One frame with the hand at `at` and the left button as given, the history shifted as the shell does.
    void Frame(XPoint at = XPoint(5, 5), bool left = false)
    {
        CShlGlobals* g = Get_ShlGlobals();
        // Entries 0 to 8 move to 1 to 9 and the oldest drops out, leaving slot 0 for this frame.
        // The ranges overlap, so the copy has to run from the back. A new press is then true in
        // slot 0 with false in slot 1, and the hand's last move is slot 0 minus slot 1.
        std::copy_backward(g->mCursorHistory, g->mCursorHistory + 9, g->mCursorHistory + 10);
        std::copy_backward(g->mLeftButtonHistory, g->mLeftButtonHistory + 9, g->mLeftButtonHistory + 10);
        g->mCursorHistory[0] = at;
        g->mLeftButtonHistory[0] = left;
        // The number rises before the update, so the first frame is 2. It is not reset when a test
        // makes another pet, so frame numbers never repeat within a test.
        SetFrame(++frame);
        pet->UpdateState();
    }
    // A cat curled up after its first finished script, rolling at `speed` in `direction` in mid-stage.
    void CurlUp(int speed, int direction)
    {
        pet = std::make_unique<ReactionPet>();
        Cat().SetDrawRect(XRect(450, 400, 550, 470));
        // With no roll amount the set-up frame moves nothing, so the pet is still at the rectangle
        // above when the caller starts.
        pet->Perception().rollAmount = 0;
        pet->NewState(eStatePotatoBug);
        Frame();
        // Holding the script open keeps the pet in this stage. Speed and direction are set only
        // after the set-up frame, or that frame's roll and friction would already have changed
        // them, and the log is cleared last so that it holds only what the test causes.
        pet->finished = false;
        pet->mReactions.rollSpeed = speed;
        pet->mReactions.rollDirection = direction;
        pet->log.clear();
    }

    std::unique_ptr<ReactionPet> pet;
    GoalToy hand{100, "hand"};
    uint32_t frame = 1;
};

TEST_F(CeilingStatesTest, TheLeapAimsStraightUpAndTurnsTheCatSideOnByItsFacing)
{
    struct Row {
        int rotation, jumpRotation;
    };
    // Any rotation above 0 gives 64, and 0 or less gives -64. The rows 1 and 0 pin down where the
    // side changes.
    for (const Row row : {Row{10, 64}, Row{1, 64}, Row{0, -64}, Row{-90, -64}}) {
        pet = std::make_unique<ReactionPet>();
        Cat().rotation = row.rotation;
        pet->NewState(eStateCatJumpToCeiling);
        ASSERT_EQ(pet->scripts.size(), 1u) << row.rotation;
        // The target x is the pet's own present x and the target y is 0, the top of the play area,
        // so the leap has no sideways part. Ball 6 is mapped through the pet because ball numbers
        // depend on its kind.
        const std::vector<int32_t> expected{eVerbAlignFudgeBallToPtSetup2, kFudgerRotation, row.jumpRotation,
                                            eVerbAlignBallToPtSetup3,       pet->MapFromUBall(UBall(6)),
                                            pet->GetSpriteLocation1(nullptr).x, 0,
                                            eVerbEndPos};
        EXPECT_EQ(pet->scripts[0], expected) << row.rotation;
        EXPECT_TRUE(pet->Logged("U150"));
    }
}

TEST_F(CeilingStatesTest, ACatShortOfTheTopIsLiftedOnceAndOneExactlyAtTheTopIsNotMoved)
{
    // The test pet's balls hang 30 pixels below its centre; the play area's top is y 0.
    for (int below : {25, 1, 0, -12}) {
        pet = std::make_unique<ReactionPet>();
        // The rectangle is 70 high, so its centre lies at below - 30 and the balls at exactly
        // `below`. For 25 it spans -40 to 30, the centre is at -5 and the balls at 25, so the lift
        // must be 25 up.
        Cat().SetDrawRect(XRect(400, below - 65, 500, below + 5));
        pet->NewState(eStateCatJumpToCeiling);
        const XRect start = pet->GetDrawRect();
        Frame();
        XRect lifted = start;
        // Only balls under the top edge are lifted. At 0 or at -12 the pet stays put and is not
        // pulled down to the edge.
        if (below > 0) lifted.Offset(0, -below);
        EXPECT_EQ(pet->GetDrawRect(), lifted) << below;
        Frame();
        EXPECT_EQ(pet->GetDrawRect(), lifted) << "only the first finished script lifts; " << below;
    }
}

TEST_F(CeilingStatesTest, TheHangEndsFromItsFourthScriptWithOneReportAndCriesNowAndThen)
{
    // The end of the hang is random, so the test asks only that no seed ends it before the fourth
    // finished script. Running 200 frames leaves plenty of room after the report to catch a second
    // one.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        platform::GlobalRandom().Seed(seed);
        pet = std::make_unique<ReactionPet>();
        Cat().rotation = -64;
        pet->NewState(eStateCatJumpToCeiling);
        int reportedAt = -1;
        for (int i = 1; i <= 200; ++i) {
            Frame();
            if (reportedAt < 0 && pet->Reports("step 3") > 0) reportedAt = i;
        }
        EXPECT_GE(reportedAt, 4) << seed;
        EXPECT_EQ(pet->Reports("step 3"), 1) << seed;
        EXPECT_EQ(pet->Reports("step 4"), 0) << seed;
        EXPECT_FALSE(pet->Logged("U151")) << "only a cat hanging at rotation 64 swings; " << seed;
        if (seed == 1) {
            // Cries are random too, so a seed without any is acceptable. Only seed 1 must produce
            // one, while the loop below checks the sound number for every seed.
            EXPECT_FALSE(pet->sounds.empty());
        }
        for (int s : pet->sounds) EXPECT_EQ(s, 22);
    }
}

TEST_F(CeilingStatesTest, ADogFailsAtOnceAndAHangingCatFailsOnceWhenItsTargetComesWithinABodyWidth)
{
    Dog().NewState(eStateCatJumpToCeiling);
    EXPECT_TRUE(pet->scripts.empty()) << "a dog is not sent up";
    Frame();
    // The dog does enter the state, and it is the first update that reports the failure, step 4,
    // and sends it back to state 0.
    EXPECT_EQ(pet->GetCurrentState(), 0);
    EXPECT_EQ(pet->Reports("step 4"), 1);

    pet = std::make_unique<ReactionPet>();
    GoalToy target(300);
    target.SetDrawRect(XRect(0, 0, 10, 10));
    // This puts the balls at y 0, so no lift moves the pet and the distances measured below stay
    // exact.
    Cat().SetDrawRect(XRect(400, -65, 500, 5));
    pet->Perception().target = &target;
    pet->NewState(eStateCatJumpToCeiling);
    Frame();
    Frame();
    EXPECT_EQ(pet->Reports("step 4"), 0) << "far off";
    const XPoint at = pet->GetSpriteLocation1(nullptr);
    const int width = pet->GetInternals().edgeMarginX;
    target.SetDrawPoint(XPoint(at.x + width, at.y));
    Frame();
    EXPECT_EQ(pet->Reports("step 4"), 0) << "a body width away is not too close";
    // The limit is strict: a target exactly edgeMarginX away is tolerated, and one pixel less
    // fails. The five frames that follow would show a repeated failure, or a success reported
    // after it.
    target.SetDrawPoint(XPoint(at.x + width - 1, at.y));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(pet->Reports("step 4"), 1);
    EXPECT_EQ(pet->Reports("step 3"), 0);
}

TEST_F(CeilingStatesTest, SprayedKeepsGoalsOffUntilItsScriptEndsThenTurnsThemOnAndReportsOnce)
{
    Cat().finished = false;
    pet->Perception().action = 510;
    pet->Perception().commandFlag = true;
    pet->GetGoalManager()->SetGoalProcessing(true);
    // Goals were switched on just before, so clearing the record here makes the list start with
    // what entering the state does.
    pet->goals->calls.clear();
    pet->NewState(eStateSprayed);
    EXPECT_TRUE(pet->Logged("U510"));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"goals off"});
    EXPECT_EQ(pet->detached, std::vector<int>{100}) << "what it held is shaken off as the fur stands up";
    pet->finished = true;
    // Ten more finished scripts add a single entry, so the report is made once even though the
    // state is still running.
    for (int i = 0; i < 10; ++i) Frame();
    // Turned on as the flag alone: the step is reported, not entered again.
    EXPECT_EQ(pet->goals->calls, (std::vector<std::string>{"goals off", "step 3"}));
    EXPECT_TRUE(pet->GetGoalManager()->GetGoalProcessing());
    EXPECT_EQ(pet->detached.size(), 1u);
    pet->NewState(0);
    EXPECT_EQ(pet->goals->calls.size(), 2u) << "goals were on already";

    // Left before its script ended, the state still gives the goals back.
    pet->finished = false;
    pet->goals->calls.clear();
    pet->NewState(eStateSprayed);
    Frame();
    pet->NewState(0);
    EXPECT_EQ(pet->goals->calls, (std::vector<std::string>{"goals off", "goals on"}));
}

TEST_F(CeilingStatesTest, PaintedEndsAfterItsThirdScriptAndARepaintRestartsItOnce)
{
    struct Row {
        bool paintedBefore;
        int repaintAtFrame; // 0: none
    };
    for (const Row row : {Row{false, 0}, Row{true, 0}, Row{false, 2}, Row{true, 1}}) {
        pet = std::make_unique<ReactionPet>();
        // The flag is read on entry to choose the action, 377 when it was set and 378 when not,
        // and is then cleared, so a later true can only mean a new repaint.
        Cat().Perception().painted = row.paintedBefore;
        pet->NewState(eStatePainted);
        EXPECT_TRUE(pet->Logged(row.paintedBefore ? "U377" : "U378"));
        pet->log.clear();
        EXPECT_FALSE(pet->Perception().painted) << "entering spends the repaint";
        pet->finished = false;
        for (int i = 1; i <= 6; ++i) {
            // The flag is raised once and not lowered by the test. If the restart did not clear
            // it, a repaint at frame 2 would restart on frames 2 to 6 and be counted five times
            // instead of once.
            if (i == row.repaintAtFrame) pet->Perception().painted = true;
            Frame();
        }
        const auto restarts = std::count(pet->log.begin(), pet->log.end(), "reset0");
        EXPECT_EQ(restarts, row.repaintAtFrame ? 1 : 0) << "one restart per repaint";
        pet->finished = true;
        int endedAt = 0;
        for (int i = 1; i <= 10; ++i) {
            Frame();
            if (!endedAt && pet->Reports("step 3")) endedAt = i;
        }
        // Only finished scripts count towards the end. The six held frames add nothing, and a
        // restarted state still needs three.
        EXPECT_EQ(endedAt, 3);
        EXPECT_EQ(pet->Reports("step 3"), 1);
    }
}

TEST_F(CeilingStatesTest, EnteringTheCurlStartsTheCommandsRollAndItsLookAndCurlsUpWhenTheFirstScriptEnds)
{
    Cat().rotation = 40;
    pet->Perception().action = 487;
    pet->Perception().rollAmount = 30;
    pet->NewState(eStatePotatoBug);
    EXPECT_TRUE(pet->Logged("U487"));
    // Either look is accepted, action 1457 or action 1042, both on layer 0. The direction comes
    // from the pet's rotation of 40 and the speed from the roll amount of 30.
    EXPECT_TRUE(pet->Logged("L14570") || pet->Logged("L10420"));
    EXPECT_EQ(pet->mReactions.rollDirection, 40);
    EXPECT_EQ(pet->mReactions.rollSpeed, 30);
    EXPECT_FALSE(pet->mReactions.curled);
    const XRect before = pet->GetDrawRect();
    pet->finished = false;
    Frame();
    EXPECT_EQ(pet->GetDrawRect(), before) << "no roll before it is curled up";
    pet->finished = true;
    Frame();
    EXPECT_TRUE(pet->mReactions.curled);
    // Action 484 is the curled pet with a roll to run. The dog below has none and gets 483
    // instead.
    EXPECT_TRUE(pet->Logged("U484"));
    EXPECT_TRUE(pet->Logged("L14112"));

    // The dog curls up too, without the cat's layered actions.
    pet = std::make_unique<ReactionPet>();
    Dog().Perception().action = 487;
    pet->NewState(eStatePotatoBug);
    Frame();
    EXPECT_TRUE(pet->mReactions.curled);
    EXPECT_TRUE(pet->Logged("U483")) << "no roll, lying still";
    EXPECT_TRUE(std::none_of(pet->log.begin(), pet->log.end(), [](const std::string& e) { return e[0] == 'L'; }));
}

TEST_F(CeilingStatesTest, RollingFortyDropsToThirtyNineAndThirtyToTwentySixAndNeverRollsBackwards)
{
    struct Row {
        int speed, next;
    };
    // Friction takes 1 from a speed of 35 or more and 4 from a lower one, stopping at 0. So 35
    // becomes 34, 34 becomes 30 and 3 becomes 0 rather than -1.
    for (const Row row : {Row{40, 39}, Row{35, 34}, Row{34, 30}, Row{30, 26}, Row{3, 0}, Row{1, 0}, Row{0, 0}}) {
        CurlUp(row.speed, 64);
        const XRect before = pet->GetDrawRect();
        Frame();
        EXPECT_EQ(pet->mReactions.rollSpeed, row.next) << row.speed;
        XRect moved = before;
        // The pet moves by the speed it had before friction: at 40 it goes 40 pixels left and
        // keeps 39 for the next frame. Direction 64 is left on screen, where x falls.
        moved.Offset(-row.speed, 0);
        EXPECT_EQ(pet->GetDrawRect(), moved) << "it rolled left at its speed; " << row.speed;
    }
}

TEST_F(CeilingStatesTest, APressOnTheCurledPetTakesItAndTheFlickSetsHalfTheHandsLastMove)
{
    struct Row {
        XPoint lastMove;
        int top; // the pet's top when it is let go (the horizon is the play area's top, y 0)
        int moved, speedAfter;
        bool airborne;
    };
    // Speed 4 rolls 4 pixels and friction stops it; from above the horizon the pet drops at 50 or faster.
    const Row rows[] = {
        {XPoint(9, 0), 400, 4, 0, false},
        {XPoint(0, -12), 400, 6, 2, false},
        {XPoint(9, 0), -100, 50, 49, true},
        {XPoint(150, 0), -100, 75, 74, true},
    };
    for (const Row& row : rows) {
        CurlUp(0, 0);
        const XPoint centre = pet->GetDrawRect().GetCenter();
        // The set-up frame left the button up in the history, so this counts as a new press, and
        // the centre is inside the pet.
        Frame(centre, true);
        ASSERT_EQ(pet->GetGrabbing(), &hand);
        EXPECT_EQ(VrelSprite::s_UserGrab.get(), pet.get());
        EXPECT_TRUE(pet->Logged("U484"));
        EXPECT_TRUE(pet->Logged("reset2"));
        XRect r = pet->GetDrawRect();
        // Only the height changes. A top of -100 puts the pet above the horizon, which has no
        // effect until it is let go.
        r.Offset(0, row.top - r.top);
        pet->SetDrawRect(r);
        Frame(centre, true);
        EXPECT_EQ(pet->GetDrawRect(), r) << "held: no roll and no push below the horizon";
        const XPoint before = pet->GetDrawPoint();
        // The last held frame was at the centre, so the hand's last move is exactly row.lastMove.
        // Half of 9 is 4, which friction takes to 0; half of 12 is 6, leaving 2. In the air 4 is
        // raised to 50 and leaves 49, while half of 150 is 75 and leaves 74.
        Frame(centre + row.lastMove, false);
        EXPECT_EQ(pet->GetGrabbing(), nullptr);
        EXPECT_EQ(VrelSprite::s_UserGrab.get(), nullptr);
        const XPoint after = pet->GetDrawPoint();
        EXPECT_NEAR(CharacterSprite::GetRoundedDistance(before, after), row.moved, 1) << row.lastMove.x;
        EXPECT_EQ(pet->mReactions.rollSpeed, row.speedAfter) << row.lastMove.x;
        EXPECT_EQ(pet->mReactions.airborne, row.airborne);
        if (row.airborne) {
            // Direction 0 is straight down and 128 is a half turn, so 30 is about 42 degrees to
            // either side.
            EXPECT_LE(std::abs(pet->mReactions.rollDirection), 30) << "it drops, near straight down";
            EXPECT_GT(after.y, before.y);
        } else if (row.lastMove.x > 0) {
            EXPECT_GT(after.x, before.x) << "it flies the way the hand moved";
        } else {
            EXPECT_LT(after.y, before.y);
        }
    }
}

TEST_F(CeilingStatesTest, APressOutsideThePetOrWithSomethingInHandTakesNothing)
{
    CurlUp(0, 0);
    const XRect r = pet->GetDrawRect();
    Frame(XPoint(r.right + 5, r.top + 5), true);
    EXPECT_EQ(pet->GetGrabbing(), nullptr);
    Frame(r.GetCenter(), true);
    EXPECT_EQ(pet->GetGrabbing(), nullptr) << "no new press: the button stayed down";
    // Letting go makes the next press a new one, and it falls inside the pet, so only the toy
    // already in hand can stop the pet being taken.
    Frame(r.GetCenter(), false);
    GoalToy held(301);
    VrelSprite::s_UserGrab = &held;
    Frame(r.GetCenter(), true);
    EXPECT_EQ(pet->GetGrabbing(), nullptr);
}

TEST_F(CeilingStatesTest, ARollBouncesOffTheSidesAndTheBottomAndASlowBounceStopsTheRoll)
{
    struct Row {
        XRect at;
        int direction, speed;
        int directionAfter, speedAfter;
    };
    // The play area is 0, 0, 1024, 768. A bounce loses |50 - speed| / 3, then friction.
    const Row rows[] = {
        {XRect(10, 400, 110, 470), 64, 20, -64, 6},
        {XRect(10, 400, 110, 470), 40, 60, -40, 56},
        {XRect(914, 400, 1014, 470), -64, 20, 64, 6},
        {XRect(450, 690, 550, 760), 0, 20, 128, 6},
        {XRect(450, 690, 550, 760), 30, 20, 98, 6},
        {XRect(2, 400, 102, 470), 64, 4, -64, 0},
    };
    for (const Row& row : rows) {
        CurlUp(0, 0);
        // The place, speed and direction are set after curling up, so the frame under test is the
        // first to use them, and each row starts close enough to an edge to cross it in that
        // frame.
        pet->SetDrawRect(row.at);
        pet->mReactions.rollSpeed = row.speed;
        pet->mReactions.rollDirection = row.direction;
        Frame();
        // A side wall turns direction d into -d, and the bottom turns it into 128 - d, so 30
        // becomes 98. For the speed, 20 loses 30 / 3 = 10 and then 4, leaving 6; 60 loses 10 / 3 =
        // 3 and then 1, leaving 56; 4 would lose 15 and stops at 0.
        EXPECT_EQ(pet->mReactions.rollDirection, row.directionAfter) << row.direction << " " << row.speed;
        EXPECT_EQ(pet->mReactions.rollSpeed, row.speedAfter) << row.direction << " " << row.speed;
        EXPECT_TRUE(pet->Logged("L14652"));
        const XRect r = pet->GetDrawRect();
        EXPECT_TRUE(r.left >= 0 && r.right <= 1024 && r.bottom <= 768) << row.direction;
    }
}

TEST_F(CeilingStatesTest, ACurledPetStaysInsideThePlayAreaAndBelowTheHorizonWhateverTheRoll)
{
    const XRect play = Get_ShlGlobals()->mShlRect;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        platform::GlobalRandom().Seed(seed);
        CurlUp(0, 0);
        // Scripts now end on every frame, so the pet also passes through the later stages of the
        // state while it is being pushed about.
        pet->finished = true;
        for (int i = 0; i < 120; ++i) {
            if (i % 20 == 0) {
                // A new push every 20 frames gives six per seed, with speeds high enough to cross
                // an edge by far in one frame and directions all the way round.
                pet->mReactions.rollSpeed = rand2(0, 120);
                pet->mReactions.rollDirection = rand2(-128, 128);
            }
            Frame();
            const XRect r = pet->GetDrawRect();
            ASSERT_TRUE(r.left >= play.left && r.right <= play.right && r.top >= play.top && r.bottom <= play.bottom)
                << "seed " << seed << " frame " << i;
            ASSERT_GE(pet->mReactions.rollSpeed, 0);
        }
        // No report at all is accepted as well, since the repeated pushes may keep the roll going
        // to the last frame.
        EXPECT_LE(pet->Reports("step 3"), 1) << seed;
    }
}

} // namespace
} // namespace behaviourtest
