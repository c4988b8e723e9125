// What a pet answers about its body and position: horizon shadow and footprints by state, the snub cone, the
// draw-rectangle log and its bounds, being grabbed, the points off the stage edges, distances, alignment goals,
// and the ball point worked out on a saved copy of the script state.
#include "Kovi/behaviour/StatePose.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/heredity/GoalTokenLink.h"
#include "PerceptionTestSupport.h"
#include "PetActionSupport.h"
#include "Model/balls/XGlomz.h"

namespace perceptiontest {
namespace {

// A pet of ours whose resting pose and facing the test sets.
class PosedPet : public OurPet {
public:
    using OurPet::OurPet;
    // Sets the position and the facing directly, with no script step in between, so the answers
    // can be tested at exact angles. Facing goes into trailing[1] of the next ball state.
    void Pose(int neutral, int facing)
    {
        mCurPos = neutral;
        GetNextBallState().trailing[1] = facing;
    }
};

// The wrestling goal with its flag 0 (a goal that lines a pet up with another) as the test sets it.
class AligningGoal : public Goal {
public:
    explicit AligningGoal(bool aligns)
        : Goal(GetGoalClassID(eGoalWrestlePet), SBehaviorRegistry::GetGoalStringName(eGoalWrestlePet), true,
               kDefaultOwnerTag)
    {
        mFlags[0] = aligns;
    }
    Goal* Clone() const override { return new AligningGoal(*this); }
};

class QueriesTest : public PerceptionTest {
protected:
    // The screen saver switch is shared, so it is put back for the tests that follow. The pets
    // leave g_Oberon before they are destroyed, and the base class tears down its part last.
    void TearDown() override
    {
        Get_ShlGlobals()->mScreenSaverRunning = false;
        for (auto& pet : posed) g_Oberon.RemVrel(*pet);
        posed.clear();
        PerceptionTest::TearDown();
    }
    // Puts the pet in both g_Oberon and the play area. The vector holds pointers, so a reference
    // handed out stays good when a later call makes the vector grow.
    PosedPet& Posed(bool cat, int16_t id)
    {
        posed.push_back(std::make_unique<PosedPet>(cat, id));
        PosedPet& pet = *posed.back();
        g_Oberon.AddVrel(pet);
        area->AddVrel(pet, -1);
        return pet;
    }
    std::vector<std::unique_ptr<PosedPet>> posed;
};

TEST_F(QueriesTest, HorizonShadowAndFootprintsFollowTheStateTheBackyardAndTheScreenSaver)
{
    // The two answers are separate: a dropped pet leaves footprints but has no horizon, a peeking
    // one the reverse, and one entering or leaving by the pet door has neither.
    struct Case {
        int state;
        bool horizon, footprints;
    } cases[] = {
        {eStateMetascript, true, true},       {eStatePerformLocomote, true, true}, {eStateDropped, false, true},
        {eStateEnterPetDoor, false, false},   {eStateExitPetDoor, false, false},   {eStatePreExitPetDoor, true, true},
        {eStateDroppedInBasket, false, true}, {eStatePeekFromBasket, true, false}, {eStateEndPeekFromBasket, true, false},
        {eStatePrepareForJump, false, true},  {eStateJumpToEdge, false, true},     {eStateCrawlUpEdge, false, true},
        {eStateCrawlAlongCeiling, false, true}, {eStateJumpToLedge, false, true},  {eStateBeOnLedge, false, true},
        {eStateDroppedOntoLedge, false, true}, {eStateCatJumpToCeiling, false, true}, {eStatePotatoBug, false, true},
    };
    PosedPet& pet = Posed(false, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        behaviourtest::PoseInState(pet, c.state);
        EXPECT_EQ(pet.GetShouldIDoHorizon(), c.horizon);
        EXPECT_EQ(pet.GetShouldIDoFootprints(), c.footprints);
        // The backyard and the screen saver each turn both answers off, whatever the state. The
        // first is undone before the second is tried, so neither hides behind the other.
        pet.mInBackyard = true;
        EXPECT_FALSE(pet.GetShouldIDoHorizon());
        EXPECT_FALSE(pet.GetShouldIDoFootprints());
        pet.mInBackyard = false;
        Get_ShlGlobals()->mScreenSaverRunning = true;
        EXPECT_FALSE(pet.GetShouldIDoHorizon());
        EXPECT_FALSE(pet.GetShouldIDoFootprints());
        Get_ShlGlobals()->mScreenSaverRunning = false;
    }
}

TEST_F(QueriesTest, OnlyAPetWalkingTurnedFarRoundMustDrawItsHorizon)
{
    // The limit lies at 80 to either side: 80 need not draw and 81 must. Positions 111 and 190
    // excuse a dog turned by 100, but 111 does not excuse a cat, and a dog that is not walking is
    // excused at position 0.
    struct Case {
        bool cat;
        int state, neutral, facing;
        bool must;
    } cases[] = {
        {false, eStatePerformLocomote, 0, 80, false},  {false, eStatePerformLocomote, 0, 81, true},
        {false, eStatePerformLocomote, 0, -80, false}, {false, eStatePerformLocomote, 0, -81, true},
        {false, eStatePerformLocomote, 111, 100, false}, {false, eStatePerformLocomote, 190, -100, false},
        {true, eStatePerformLocomote, 111, 100, true}, {false, eStateMetascript, 0, 100, false},
    };
    int16_t id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cat << " " << c.state << " " << c.neutral << " " << c.facing);
        PosedPet& pet = Posed(c.cat, id++);
        behaviourtest::PoseInState(pet, c.state);
        pet.Pose(c.neutral, c.facing);
        EXPECT_EQ(pet.GetMustIDoHorizon(), c.must);
    }
}

TEST_F(QueriesTest, TheSnubConeIsSixtyFiveStepsWideAndTwoBodySizesDeep)
{
    PosedPet& pet = Posed(true, 200);
    const XPoint me = pet.GetSpriteLocation1(nullptr);
    // Sits 60 above the pet, which must be less than two body sizes for the angle alone to decide
    // its cases.
    VrelSprite& near = Thing(300, {}, XPoint(me.x, me.y - 60));
    // Stands exactly two body sizes away and is not in the cone even when faced head on, so the
    // depth limit itself is outside.
    VrelSprite& far = Thing(301, {}, XPoint(me.x + 2 * pet.mBodySize, me.y));
    XPoint at = near.GetDrawPoint(), from = me;
    const int toNear = pet.PtToPtAngle(&at, &from);
    at = far.GetDrawPoint();
    const int toFar = pet.PtToPtAngle(&at, &from);
    // From 32 on one side to 32 on the other, with the middle, makes 65 steps; 33 is out on either
    // side.
    struct Case {
        VrelSprite* sprite;
        int facing;
        bool in;
    } cases[] = {
        {&near, toNear, true},      {&near, toNear + 32, true}, {&near, toNear - 32, true},
        {&near, toNear + 33, false}, {&near, toNear - 33, false}, {&far, toFar, false},
    };
    for (const Case& c : cases) {
        pet.Pose(0, c.facing);
        EXPECT_EQ(pet.InMySnubCone(c.sprite), c.in) << c.facing;
    }
    EXPECT_FALSE(pet.InMySnubCone(nullptr));
}

// The log follows a sprite frame by frame whatever moves it (here the test, as a rolling ball moves itself between
// bounces), so a pet that predicts its course from the last two entries aims where it is going.
TEST_F(QueriesTest, TheDrawLogHoldsTheLastFramesDrawRectanglesAndAnswersOnlyIndexesInsideIt)
{
    PosedPet& pet = Posed(false, 200);
    VrelSprite& toy = MakeSprite<VrelSprite>("Rolling", 300, XRect(10, 20, 30, 40));
    // With nothing logged yet the answer comes from the current rectangle, whose centre is (10 +
    // 30) / 2 and (20 + 40) / 2.
    EXPECT_EQ(pet.GetSpriteDrawPointLog(&toy, 0), XPoint(20, 30)) << "before its first frame it is where it stands";
    EXPECT_EQ(pet.GetSpriteDrawPointLog(&toy, 1), XPoint(20, 30));
    for (const XRect& r : {XRect(0, 0, 10, 10), XRect(100, 50, 121, 71), XRect(140, 50, 161, 71)}) {
        toy.SetDrawRect(r);
        toy.RunAlways();
    }
    toy.SetDrawRect(XRect(180, 50, 201, 71)); // moved after this frame's entry: not logged yet
    // Index 0 is the newest frame and 2 the oldest. Index 3 has no entry yet and a negative one
    // never can, so both fall back to the current rectangle. Centres drop the half: (140 + 161) /
    // 2 gives 150.
    struct Case {
        int i;
        XRect rect;
        XPoint point;
    } cases[] = {
        {0, XRect(140, 50, 161, 71), XPoint(150, 60)},
        {1, XRect(100, 50, 121, 71), XPoint(110, 60)},
        {2, XRect(0, 0, 10, 10), XPoint(5, 5)},
        {3, XRect(180, 50, 201, 71), XPoint(190, 60)},
        {-1, XRect(180, 50, 201, 71), XPoint(190, 60)},
        {-1000, XRect(180, 50, 201, 71), XPoint(190, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        const XRect r = pet.GetSpriteDrawRectLog(&toy, c.i);
        EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
                  std::vector<int>({c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}));
        const XPoint p = pet.GetSpriteDrawPointLog(&toy, c.i);
        EXPECT_EQ(p.x, c.point.x);
        EXPECT_EQ(p.y, c.point.y);
    }
    // Eight frames are kept: the first rectangle has left the log.
    for (int frame = 0; frame < 6; ++frame) toy.RunAlways();
    // Nine frames have now run: three earlier and six at the current place. Indexes 0 to 5 hold
    // the current place, 6 the frame at 140 and 7 the one at 100. Index 8 would be the very first,
    // at (5, 5), but falls back to (190, 60).
    EXPECT_EQ(pet.GetSpriteDrawPointLog(&toy, 7), XPoint(110, 60));
    EXPECT_EQ(pet.GetSpriteDrawPointLog(&toy, 8), XPoint(190, 60));
}

TEST_F(QueriesTest, DistancesRoundHalvesAwayAndGrabbingIsRefusedOnlyInTwoStates)
{
    PosedPet& pet = Posed(false, 200);
    // The root of 2 is 1.41 and gives 1; the root of 13 is 3.61 and gives 4, where cutting off
    // would give 3.
    struct Distance {
        XPoint p, q;
        int d;
    } distances[] = {{{0, 0}, {3, 4}, 5}, {{0, 0}, {1, 1}, 1}, {{5, 5}, {2, 1}, 5}, {{0, 0}, {2, 3}, 4},
                     {{-3, 0}, {0, 0}, 3}, {{7, 7}, {7, 7}, 0}};
    for (const Distance& c : distances) EXPECT_EQ(pet.DetermineDistance(c.p, c.q), c.d);

    struct Grab {
        int state;
        double chance;
    } grabs[] = {{eStateSleepWalk, 0.10}, {eStatePotatoBug, 0.20}, {eStateMetascript, 1.0}, {eStateDropped, 1.0}};
    for (const Grab& g : grabs) {
        pet.NewState(g.state);
        int yes = 0;
        for (int i = 0; i < 2000; ++i) yes += pet.GetOkToBeGrabbed();
        // Over 2000 independent draws the share strays by about 0.009 at a chance of 0.20, so 0.03
        // leaves more than three times that.
        EXPECT_NEAR(yes / 2000.0, g.chance, 0.03) << g.state;
    }
}

TEST_F(QueriesTest, OffEdgePointsLieTwoBodySizesPastTheNearerOrARandomEdge)
{
    PosedPet& pet = Posed(false, 200);
    const XRect play = Get_ShlGlobals()->mShlRect;
    // Half the width is added to the left edge, since the rectangle need not start at 0. The
    // middle itself belongs to the right side: with edges 0 and 800 and a body size of 50, x = 400
    // gives 900 and x = 399 gives -100.
    const int middle = play.left + (play.right - play.left) / 2;
    struct Case {
        int x;
        int expected;
    } cases[] = {{middle, play.right + 2 * pet.mBodySize},
                 {middle - 1, play.left - 2 * pet.mBodySize},
                 {play.right - 5, play.right + 2 * pet.mBodySize}};
    for (const Case& c : cases) {
        pet.SetDrawPoint(XPoint(c.x, 333));
        XTPoint<int> p;
        pet.GetOffEdgePoint(pet, p);
        EXPECT_EQ(p.x, c.expected) << c.x;
        EXPECT_EQ(p.y, pet.GetSpriteLocation1(nullptr).y);
    }
    int left = 0, right = 0;
    for (int i = 0; i < 1000; ++i) {
        XTPoint<int> p;
        pet.GetAnyOffEdgePoint(pet, p);
        left += p.x == play.left - 2 * pet.mBodySize;
        right += p.x == play.right + 2 * pet.mBodySize;
    }
    // Each point must be exactly one of the two, so the counts add up to all 1000 with nothing in
    // between.
    EXPECT_EQ(left + right, 1000);
    EXPECT_NEAR(left / 1000.0, 0.5, 0.05);
}

TEST_F(QueriesTest, APetLiningUpWithAnotherPetIsInAnAlignmentGoal)
{
    PosedPet& me = Posed(false, 200);
    PosedPet& busy = Posed(true, 201);
    PosedPet& partner = Posed(true, 202);
    VrelSprite& toy = Thing(300, {});
    // The second goal counts at 98 but not at 97, and the top goal needs both its flag and a pet
    // as its second target.
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, VrelSprite*>> stack; // goal, priority, second target
        bool flagged;
        bool aligned;
    } cases[] = {
        {"top goal with a pet", {{eGoalWrestlePet, 80, &partner}}, true, true},
        {"unflagged goal", {{eGoalWrestlePet, 80, &partner}}, false, false},
        {"with a toy", {{eGoalWrestlePet, 80, &toy}}, true, false},
        {"second at 98", {{eGoalSleep, 99, nullptr}, {eGoalWrestlePet, 98, &partner}}, true, true},
        {"second at 97", {{eGoalSleep, 99, nullptr}, {eGoalWrestlePet, 97, &partner}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ReplaceGoal hands back the goal that was registered before, and deleting it falls to the
        // caller.
        delete SBehaviorRegistry::ReplaceGoal(AligningGoal(c.flagged), eGoalWrestlePet);
        busy.goals->passOn = true;
        busy.goals->SetGoalProcessing(false);
        // Index -1 clears from the first slot on, so no goal from the last case stays in the
        // stack.
        busy.goals->DeleteAllGoalsBeyondIndex(-1, true);
        for (auto [goal, priority, second] : c.stack)
            busy.goals->AddGoal(GoalToken(goal, priority, Get_EmptySprite(), second ? second : Get_EmptySprite(),
                                          -1, -1, -1));
        EXPECT_EQ(me.IsPetInAnAlignmentGoal(&busy), c.aligned);
    }
    EXPECT_FALSE(me.IsPetInAnAlignmentGoal(nullptr));
}

} // namespace
} // namespace perceptiontest

namespace pettest {
namespace {

// What a step could change of a pet's script state.
struct ScriptState {
    int action, position, planned, remaining, facing;
    BallPose pose;
    XRect rect;
    XSprite* head;
    bool operator==(const ScriptState& o) const
    {
        return action == o.action && position == o.position && planned == o.planned && remaining == o.remaining &&
               facing == o.facing && pose.SamePose(o.pose) && rect == o.rect && head == o.head;
    }
};

class SimulatedPet : public TestPet {
public:
    // A snapshot by value: pose and rectangle are copied, so later steps leave it as it was.
    ScriptState State()
    {
        return {GetCurrentAction(), GetCurrentPosition(), GetPlannedPosition(), GetStackRemaining(), GetFacing(),
                GetNextBallState(), GetDrawRect(), mTrackedSprite.get()};
    }
};

class SimulationTest : public PetFixture {
protected:
    // A dog with its species' scripts, as the fixture's own pets.
    SimulatedPet& MakeSimulatedPet()
    {
        mPet = std::make_unique<SimulatedPet>();
        mPet->SetAdjValue(eAdjChrz, 1);
        mPet->InitScriptSprite(nullptr, 0, eScriptSpriteFull);
        mPet->LoadScripts("\\KviFiles\\Dog\\Dog.scp", nullptr);
        mPet->SetKoviInfo(&record);
        return *mPet;
    }
    // Declared before the pet and so destroyed after it, since the pet is given a pointer to it.
    KoviInfo record;
    std::unique_ptr<SimulatedPet> mPet;
};

// A dog on a ledge leaves it on a coin toss each time one of its ledge actions ends: a sit that ends in a blink
// takes it off any ledge within a second, and the course's pause table counts only a stay of 15 seconds.
TEST_F(SimulationTest, ADogSittingOnALedgeSitsLongerThanTheCoursesTableAsks)
{
    SimulatedPet& pet = MakeSimulatedPet();
    pet.SetDrawRect(XRect(400, 300, 480, 380));
    // At 20 frames a second the 15 seconds asked for are 300 frames. The loop stops at 60 seconds,
    // or 1200 frames, so a script that does not end cannot hang the test.
    constexpr int kLedgeSit = 1453, kFramesASecond = 20;
    // Each of its scripts, whichever the dog draws.
    for (int play = 0; play < 12; ++play) {
        pet.PushDogAction(kLedgeSit);
        int frames = 0;
        while (!(pet.ScriptSprite::PopScript() & kStepStackRanOut) && frames < 60 * kFramesASecond) ++frames;
        EXPECT_GE(frames, 15 * kFramesASecond) << "play " << play;
    }
}

TEST_F(SimulationTest, TryingActionsOutLeavesTheScriptStateAsItWas)
{
    SimulatedPet& pet = MakeSimulatedPet();
    // Without scripts the mapped actions would be no real ones and the checks below would pass for
    // nothing.
    ASSERT_GT(pet.MapFromUAction(2), 0) << "the dog's scripts are loaded";
    pet.SetDrawRect(XRect(400, 300, 480, 380));
    VrelSprite watched;
    pet.SetHeadTracking(true, &watched, eHeadTrackPlain, 2500, false);
    pet.PushUAction(1);
    // Three steps in, the pet is past the start of its action, so a simulation that restarted the
    // script could show in the state.
    for (int i = 0; i < 3; ++i) pet.ScriptSprite::PopScript();
    const ScriptState before = pet.State();
    const int walk = pet.MapFromUAction(2), sit = pet.MapFromUAction(3);
    struct Case {
        // In each field -1 means none, so the third row tries out no action at all.
        int first, second, anchorBall;
    } cases[] = {{walk, sit, -1}, {sit, -1, -1}, {-1, -1, -1}, {walk, sit, 4}, {walk, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.second << " " << c.anchorBall);
        const XTPoint<int> anchor(123, 456);
        // Without an anchor ball the question is about ball 2; with one it is about that ball,
        // whose answer is known in advance.
        const XPoint p = pet.GetBallPointAfterSimulation(c.anchorBall == -1 ? 2 : c.anchorBall, c.first, c.second,
                                                         64, anchor, c.anchorBall);
        EXPECT_TRUE(pet.State() == before);
        EXPECT_FALSE(pet.HoldsEnvironment());
        if (c.anchorBall != -1) {
            // The anchor ball itself lands on the anchor point.
            EXPECT_EQ(p.x, 123);
            EXPECT_EQ(p.y, 456);
        }
    }
    const XPoint nose = pet.GetNosePointIfFacingForward();
    (void)nose;
    EXPECT_TRUE(pet.State() == before);
    // The pet plays on from where it was.
    pet.ScriptSprite::PopScript();
    EXPECT_EQ(pet.GetCurrentAction(), before.action);
}

} // namespace
} // namespace pettest
