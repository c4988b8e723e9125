// Jumping up walls and onto ledges, standing there and coming down, with a pet whose script steps the test
// decides and whose pushed actions, script lists and sounds are recorded.
#include "StateTestPet.h"
#include "Kovi/behaviour/states/LedgeStates.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Ledge.h"
#include "Model/script/ScriptVerbs.h"
#include "Platform/Random.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace behaviourtest {
namespace {

// Each test sets the pet's perception, rotation or rectangle by hand, enters a state with
// NewState, steps it with Frame and then reads what the pet recorded. Tests that loop over rows
// mostly build a new JumpPet for each row, so logs, sounds and report counts start empty and one
// row cannot satisfy another's check.
class LedgeStatesTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        platform::GlobalRandom().Seed(99);
        pet = std::make_unique<JumpPet>();
    }
    void TearDown() override
    {
        // The pet is destroyed here rather than with the fixture's members, which would be after
        // the base fixture has torn down the world it lives in.
        pet.reset();
        BehaviourTest::TearDown();
    }
    // The species is only a value set on the current pet, so after a make_unique the test has to
    // call Cat or Dog again.
    JumpPet& Cat()
    {
        pet->SetAdjValue(eAdjChrz, 0);
        return *pet;
    }
    JumpPet& Dog()
    {
        pet->SetAdjValue(eAdjChrz, 1);
        return *pet;
    }
    // The counter starts at 1 and is raised first, so the first update runs as frame 2. It is not
    // reset when a test replaces the pet, so frame numbers keep rising through a whole test.
    void Frame()
    {
        SetFrame(++frame);
        pet->UpdateState();
    }
    // The pet on the ledge (its feet 20 pixels into the top), facing the given way.
    void StandOn(Ledge& ledge, int rotation = 64)
    {
        const XRect r = ledge.GetBounds();
        // For a ledge at (300, 300) this gives (350, 250, 450, 320). The bottom, 20 below the
        // ledge's top, is the standing height the creeping test measures from.
        pet->SetDrawRect(XRect(r.left + 50, r.top - 50, r.left + 150, r.top + 20));
        pet->rotation = rotation;
        pet->BeOnLedge1(&ledge);
        // Drops what entering the state pushed, so a later check of the log sees only what the pet
        // does once it stands there. Sounds, script lists and goal calls are not cleared.
        pet->log.clear();
    }

    std::unique_ptr<JumpPet> pet;
    uint32_t frame = 1;
};

TEST_F(LedgeStatesTest, AJumpStartsOnlyInsideItsEdgesRotationWindow)
{
    struct Row {
        int edge, rotation, next; // next 0: the step fails
    };
    // The rows pin both ends of each window: 14 to 114 for edges 1 and 7, the mirrored -114 to -14
    // for 2 and 6, and -50 to 50 for 5. Edges 6 and 7 go on to state 47, the others to 44. Edges 3
    // and 0 have no window that lets the given rotation through.
    const Row rows[] = {
        {1, 14, 44},   {1, 114, 44},  {1, 13, 0},    {1, 115, 0},   {2, -14, 44},  {2, -114, 44}, {2, -13, 0},
        {2, -115, 0},  {5, -50, 44},  {5, 50, 44},   {5, 51, 0},    {6, -14, 47},  {6, -114, 47}, {6, -115, 0},
        {7, 14, 47},   {7, 114, 47},  {7, 13, 0},    {3, 0, 0},     {0, 64, 0},
    };
    for (const Row& row : rows) {
        pet = std::make_unique<JumpPet>();
        Cat().rotation = row.rotation;
        pet->Perception().edge = row.edge;
        pet->Perception().commandFlag = true;
        pet->NewState(eStatePrepareForJump);
        Frame();
        const std::string what = "edge " + std::to_string(row.edge) + " rotation " + std::to_string(row.rotation);
        if (row.next) {
            EXPECT_EQ(pet->GetCurrentState(), row.next) << what;
            EXPECT_EQ(pet->Reports("step 4"), 0) << what;
        } else {
            // A refused jump stays in the preparing state and reports its failure; leaving that
            // state is up to whoever gets the report.
            EXPECT_EQ(pet->GetCurrentState(), eStatePrepareForJump) << what;
            EXPECT_EQ(pet->Reports("step 4"), 1) << what;
        }
    }
}

TEST_F(LedgeStatesTest, ACatOutsideTheWindowTurnsTheShortWayAndNeverForAStraightUpJump)
{
    struct Row {
        int edge, rotation;
        const char* turn; // "" none
    };
    // The rows fit a full turn of 256 counts, with C323 raising the rotation and C322 lowering it.
    // From -100 to the middle of edge 1's window at 64 it is 164 up but only 92 down through -128,
    // hence C322. The last two rows need no turn: edge 5 is the straight-up jump, and 64 already
    // lies inside the window.
    const Row rows[] = {
        {1, 0, "C323"},    {1, -100, "C322"}, {7, 10, "C323"},   {7, 120, "C322"}, {2, 0, "C322"},
        {2, 100, "C323"},  {6, 120, "C323"},  {6, 0, "C322"},    {5, 100, ""},     {1, 64, ""},
    };
    for (const Row& row : rows) {
        pet = std::make_unique<JumpPet>();
        Cat().rotation = row.rotation;
        pet->Perception().edge = row.edge;
        pet->NewState(eStatePrepareForJump);
        // No frame has run yet, so the turn has to be pushed on entering the state.
        const bool turned = pet->Logged("C322") || pet->Logged("C323");
        const std::string what = "edge " + std::to_string(row.edge) + " rotation " + std::to_string(row.rotation);
        if (*row.turn)
            EXPECT_TRUE(pet->Logged(row.turn)) << what;
        else
            EXPECT_FALSE(turned) << what;
    }
    pet = std::make_unique<JumpPet>();
    // Rotation 0 at edge 1 is the first row above, where a cat does turn, so only the species
    // differs.
    Dog().rotation = 0;
    pet->Perception().edge = 1;
    pet->NewState(eStatePrepareForJump);
    EXPECT_FALSE(pet->Logged("C322") || pet->Logged("C323")) << "a dog has no cat turn";
}

TEST_F(LedgeStatesTest, AStraightUpJumpAlignsOnlyTheRotationAWallJumpAlsoTheBall)
{
    for (int edge : {5, 1}) {
        pet = std::make_unique<JumpPet>();
        Cat().Perception().edge = edge;
        pet->Perception().rotationTarget = edge == 5 ? 0 : 64;
        // The jump takes its target point from utility sprite 0: these coordinates come back as
        // the 0, 200 in the wall jump's script list.
        pet->GetUtilitySprite(0)->SetDrawPoint(XPoint(0, 200));
        pet->NewState(eStateJumpToEdge);
        ASSERT_EQ(pet->scripts.size(), 1u);
        const std::vector<int32_t>& list = pet->scripts[0];
        if (edge == 5) {
            // The third entry is the rotation target, 0 here and 64 for the wall. The list ends
            // right after it, so no ball is pulled towards the point.
            EXPECT_EQ(list, (std::vector<int32_t>{eVerbAlignFudgeBallToPtSetup2, 0, 0, eVerbEndPos}));
        } else {
            const int ball = pet->MapFromUBall(UBall(6));
            EXPECT_EQ(list, (std::vector<int32_t>{eVerbAlignFudgeBallToPtSetup2, 0, 64, eVerbAlignBallToPtSetup3,
                                                  ball, 0, 200, eVerbEndPos}));
        }
        EXPECT_EQ(pet->log, (std::vector<std::string>{"C302", "C936"})) << "edge " << edge;
    }
}

TEST_F(LedgeStatesTest, APlayAreaResizedDuringAWallJumpFailsItOnceButNotOnTheLeftWall)
{
    for (int edge : {2, 5, 1}) {
        pet = std::make_unique<JumpPet>();
        // Set back for each edge, because the pass before left the area at 800 x 600. The change
        // has to come after the jump has begun.
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        Dog().Perception().edge = edge;
        // Keeps the jump's script running, so the resize is met in the middle of the jump and not
        // after it.
        pet->finished = false;
        pet->NewState(eStateJumpToEdge);
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 800, 600);
        Frame();
        // The second frame sees the same changed area again; a jump that did not remember giving
        // up would report twice.
        Frame();
        pet->finished = true;
        Frame();
        // Both rectangles start at x 0, so the left wall has not moved. The top stays at 0 as
        // well, yet edge 5 still fails: only edge 1 is exempt.
        if (edge == 1) {
            EXPECT_EQ(pet->Reports("step 4"), 0);
            EXPECT_EQ(pet->GetCurrentState(), eStateCrawlUpEdge) << "the left wall stays where it was";
        } else {
            EXPECT_EQ(pet->Reports("step 4"), 1) << "edge " << edge;
            EXPECT_EQ(pet->sounds, std::vector<int>{32});
            EXPECT_TRUE(pet->Logged("reset0"));
            EXPECT_EQ(pet->GetCurrentState(), eStateJumpToEdge) << "a given-up jump does not climb on";
        }
    }
}

TEST_F(LedgeStatesTest, ClimbingRoomMustExceedHalfABodyWidthOnlyForTheFourClimbs)
{
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
    // Half of 130 is 65, and the room must be greater than that. For 845 a right side at 958
    // leaves 1024 - 958 = 66 and passes, while 959 leaves exactly 65 and fails. The same margin
    // counts vertically: 768 - 702 = 66 for 847.
    Cat().GetInternals().edgeMarginX = 130;
    struct Row {
        int action;
        XRect rect;
        bool room;
    };
    // The last two actions are refused in the middle of the area, where there is plenty of room on
    // every side, so it is the action itself that rules them out.
    const Row rows[] = {
        {845, XRect(800, 400, 958, 470), true}, {845, XRect(800, 400, 959, 470), false},
        {846, XRect(66, 400, 200, 470), true},  {846, XRect(65, 400, 200, 470), false},
        {464, XRect(400, 66, 500, 200), true},  {464, XRect(400, 65, 500, 200), false},
        {847, XRect(400, 400, 500, 702), true}, {847, XRect(400, 400, 500, 703), false},
        {303, XRect(400, 400, 500, 470), false}, {490, XRect(400, 400, 500, 470), false},
    };
    for (const Row& row : rows) {
        pet->SetDrawRect(row.rect);
        EXPECT_EQ(pet->CanWeClimbInThisDirection(row.action), row.room) << row.action << " " << row.rect.left;
    }
}

TEST_F(LedgeStatesTest, ANarrowLedgeGetsTheCarefulJumpOnAndOff)
{
    struct Row {
        int width;
        const char* up;
        const char* down;
    };
    // A ledge counts as narrow below 50 pixels, so 49 and 50 are the two sides of the limit.
    for (const Row& row : {Row{49, "C1417", "C1418"}, Row{50, "C286", "C329"}}) {
        pet = std::make_unique<JumpPet>();
        Ledge ledge(XRect(300, 300, 300 + row.width, 320));
        Cat().rotation = 64;
        pet->Perception().ledge = &ledge;
        pet->NewState(eStateJumpToLedge);
        EXPECT_TRUE(pet->Logged(row.up)) << row.width;
        // A pet with a linked sprite always leaves the ledge at its next finished action.
        pet->mLinkedSpriteID = 4321;
        StandOn(ledge);
        Frame();
        EXPECT_TRUE(pet->Logged(row.down)) << row.width;
        // The pet belongs to the fixture and would outlive this pass's ledge, so it goes first.
        pet.reset();
    }
}

TEST_F(LedgeStatesTest, ALandingPutsTheBallOnTheLandingPointAndSucceedsOnce)
{
    Ledge ledge(XRect(300, 300, 600, 320));
    Cat().rotation = 64;
    pet->Perception().ledge = &ledge;
    pet->GetUtilitySprite(0)->SetDrawPoint(XPoint(350, 300));
    pet->finished = false;
    pet->NewState(eStateJumpToLedge);
    // The ball is placed while the script is still unfinished; success is checked only after the
    // script has run out.
    pet->Cue(0);
    Frame();
    EXPECT_EQ(pet->GetBallPoint(pet->MapFromUBall(UBall(7))), XPoint(350, 300));
    pet->Cue(-1);
    pet->finished = true;
    Frame();
    EXPECT_EQ(pet->Reports("step 3"), 1);

    // The ledge moving during the jump gives it up; the script that then runs out reports nothing more.
    pet = std::make_unique<JumpPet>();
    Cat().Perception().ledge = &ledge;
    pet->finished = false;
    pet->NewState(eStateJumpToLedge);
    pet->HandleLedgeMoveDuringJump();
    // A second move during the same jump must add neither a report nor a sound.
    pet->HandleLedgeMoveDuringJump();
    pet->finished = true;
    Frame();
    // Comparing the whole list also rules out a late "step 3" when the script finishes.
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 4"});
    EXPECT_EQ(pet->sounds, std::vector<int>{32});
}

TEST_F(LedgeStatesTest, APetOnALedgeCreepsBackToItsTopOrSnapsWhenFarOut)
{
    struct Row {
        int low; // pixels below the standing height
        int afterOne, afterTwo;
    };
    // Up to 5 pixels off is left alone; beyond that the pet moves one pixel a frame, so 6 becomes
    // 5 and stays there. At 20 or more too low it snaps to the standing height at once. There is
    // no such snap upwards of the ledge: 30 too high still creeps, to 29 and then 28.
    const Row rows[] = {{3, 3, 3},       {5, 5, 5},    {6, 5, 5},       {8, 7, 6},       {19, 18, 17},
                        {20, 0, 0},      {25, 0, 0},   {-3, -3, -3},    {-6, -5, -5},    {-30, -29, -28}};
    Ledge ledge(XRect(300, 300, 600, 320));
    for (const Row& row : rows) {
        pet = std::make_unique<JumpPet>();
        Cat();
        StandOn(ledge);
        // An unfinished action keeps the pet from choosing its next one, which could take it off
        // the ledge.
        pet->finished = false;
        pet->SetDrawRect(XRect(350, 250 + row.low, 450, 320 + row.low));
        Frame();
        EXPECT_EQ(pet->GetDrawRect().bottom - 320, row.afterOne) << row.low << " pixels low";
        Frame();
        EXPECT_EQ(pet->GetDrawRect().bottom - 320, row.afterTwo) << row.low << " pixels low";
    }
}

TEST_F(LedgeStatesTest, EnteringALedgeRaisesALowerGoalTo100AndCountsThePetOnce)
{
    Ledge ledge(XRect(300, 300, 600, 320));
    for (int priority : {40, 99, 100, 120}) {
        pet = std::make_unique<JumpPet>();
        GoalToken* goal = pet->goals->GetActiveGoalToken();
        goal->kind = eGoalBeOnLedge;
        // Set before StandOn, because the priority is raised on entering the state. A goal already
        // above 100 keeps its own: 120 stays 120.
        goal->priority = priority;
        StandOn(ledge);
        EXPECT_EQ(goal->priority, std::max(priority, 100));
        EXPECT_EQ(ledge.GetOccupantCount(), 1);
        pet->NewState(eState);
        // All passes share this ledge, so a count left standing here would also spoil the next
        // pass's expected 1.
        EXPECT_EQ(ledge.GetOccupantCount(), 0);
    }
}

TEST_F(LedgeStatesTest, ALedgeThatGoesWithItsSceneIsNeverLoweredOrTouched)
{
    auto ledge = std::make_unique<Ledge>(XRect(300, 300, 600, 320));
    Ledge other(XRect(0, 500, 200, 520));
    StandOn(*ledge);
    ledge.reset();
    // Leaving normally lowers the ledge's count, but this ledge is already destroyed, so doing it
    // here would write to freed memory.
    pet->NewState(eState);
    EXPECT_EQ(pet->GetCurrentState(), eState);
    // Leaving a ledge this pet never raised takes no count below 0.
    pet->NewState(eStateBeOnLedge);
    // Nobody has entered this ledge, so its count is 0 and a blind decrement would make it -1.
    pet->Perception().ledges.counted = &other;
    pet->NewState(eState);
    EXPECT_EQ(other.GetOccupantCount(), 0);
}

TEST_F(LedgeStatesTest, AMovingLedgeDragsThePetEveryTimeButItReactsOnce)
{
    Ledge ledge(XRect(300, 300, 600, 320));
    Dog();
    StandOn(ledge);
    pet->finished = false;
    const XPoint start = pet->GetDrawPoint();
    ledge.SetBounds(XRect(310, 295, 610, 315));
    pet->HandleLedgeMoveWhenOnLedge();
    EXPECT_EQ(pet->GetDrawPoint(), start + XPoint(10, -5));
    ledge.SetBounds(XRect(330, 295, 630, 315));
    pet->HandleLedgeMoveWhenOnLedge();
    // Each drag is measured from the ledge's previous bounds: (10, -5) and then (20, 0) add up to
    // (30, -5). Measured from the first bounds both times, the pet would end at (40, -10).
    EXPECT_EQ(pet->GetDrawPoint(), start + XPoint(30, -5));
    EXPECT_EQ(pet->sounds, std::vector<int>{21});
    EXPECT_EQ(std::count(pet->log.begin(), pet->log.end(), "D1454"), 1);
    EXPECT_EQ(std::count(pet->log.begin(), pet->log.end(), "reset2"), 1);
}

// The first draw of a finished action on a wide or narrow ledge decides whether the pet leaves.
TEST_F(LedgeStatesTest, LeavingTheLedgeFollowsTheSpeciesChance)
{
    struct Row {
        int chrz;
        int width;
        int chance;
    };
    // Chances are in percent: a cat leaves a narrow ledge at 5 and a wide one at 20, a dog a wide
    // one at 50.
    const Row rows[] = {{0, 49, 5}, {0, 300, 20}, {1, 300, 50}};
    for (const Row& row : rows) {
        int left = 0, stayed = 0;
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            pet = std::make_unique<JumpPet>();
            pet->SetAdjValue(eAdjChrz, row.chrz);
            Ledge ledge(XRect(300, 300, 300 + row.width, 320));
            StandOn(ledge);
            // The first draw is read ahead and the generator seeded again, so the frame meets the
            // same number. This comes after StandOn so that draws made on entering cannot shift
            // it. A new draw in the state ahead of this decision would break the test.
            platform::GlobalRandom().Seed(seed);
            const int draw = platform::GameDraw() % 100;
            platform::GlobalRandom().Seed(seed);
            Frame();
            const bool leaves = pet->Logged("C329") || pet->Logged("C1418") || pet->Logged("D1596") ||
                                pet->Logged("D1585");
            // With a chance of 20, draws 0 to 19 leave and 20 stays.
            EXPECT_EQ(leaves, draw < row.chance) << "seed " << seed << " kind " << row.chrz;
            (leaves ? left : stayed)++;
            pet.reset();
        }
        // Makes sure the 200 seeds reached both outcomes; at 5 percent only about ten of them
        // leave.
        EXPECT_GT(left, 0) << row.chance;
        EXPECT_GT(stayed, 0) << row.chance;
    }
}

TEST_F(LedgeStatesTest, TheGravityGameEndsWithEachSpeciesOwnJumpDown)
{
    Ledge ledge(XRect(300, 300, 600, 320));
    for (int chrz : {0, 1}) {
        pet = std::make_unique<JumpPet>();
        pet->SetAdjValue(eAdjChrz, chrz);
        GoalToken* goal = pet->goals->GetActiveGoalToken();
        goal->kind = eGoalGravityGame;
        goal->priority = 100;
        StandOn(ledge);
        Frame(); // holding nothing: straight to the jump down
        EXPECT_TRUE(pet->Logged(chrz ? "D1596" : "C329")) << chrz;
        EXPECT_FALSE(pet->Logged(chrz ? "C329" : "D1596")) << chrz;
        // The flag is up as soon as the jump down is pushed, and success is reported only on the
        // next frame.
        EXPECT_TRUE(pet->Perception().commandFlag);
        Frame();
        EXPECT_EQ(pet->Reports("step 3"), 1);
    }
}

TEST_F(LedgeStatesTest, ADogSentAlongTheCeilingFailsAtOnceInsteadOfActingForNothing)
{
    Dog().NewState(eStateCrawlAlongCeiling);
    Frame();
    EXPECT_EQ(pet->Reports("step 4"), 1);
    // Besides reporting, the dog falls back to the plain state, so a further frame does not run
    // the ceiling crawl again.
    EXPECT_EQ(pet->GetCurrentState(), eState);
}

TEST_F(LedgeStatesTest, APetDroppedOntoALedgeQueuesItsLedgeGoalThroughTheGoalManager)
{
    // The ledge goal waits to be run; its own behaviour is not what is tested here.
    InstallPlan(ePlanBeOnLedge, {});
    InstallGoal(eGoalBeOnLedge, [](CharacterSprite&, GoalToken& token) { token.plan.kind = ePlanBeOnLedge; });
    Ledge ledge(XRect(300, 300, 600, 320));
    Cat().Perception().ledge = &ledge;
    // Held unfinished so that cue 1 can set the ball on the ledge's top, y 300, before the landing
    // ends and the goal is queued.
    pet->finished = false;
    pet->NewState(eStateDroppedOntoLedge);
    pet->Cue(1);
    Frame();
    EXPECT_EQ(pet->GetBallPoint(pet->MapFromUBall(UBall(4))).y, 300);
    pet->Cue(-1);
    pet->finished = true;
    Frame();
    EXPECT_TRUE(std::count(pet->goals->calls.begin(), pet->goals->calls.end(), "goals on") >= 1);
    const GoalToken& top = pet->goals->GetGoal(0);
    EXPECT_EQ(top.kind, eGoalBeOnLedge);
    // The same 100 that entering a ledge raises a lower goal to.
    EXPECT_EQ(top.priority, 100);
}

} // namespace
} // namespace behaviourtest
