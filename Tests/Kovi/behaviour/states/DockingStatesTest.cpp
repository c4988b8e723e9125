// Docking: how a pet approaches the dock point, when a dock counts and when the target has moved too far.
#include "StateTestPet.h"
#include "Engine/core/XMath.h"
#include "Kovi/behaviour/states/DockingStates.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Model/script/ScriptVerbs.h"
#include "Platform/Random.h"

#include <memory>
#include <string>

namespace behaviourtest {
namespace {

// Gives a fresh pet one dock command, then may shift the pet or its target, and steps frames to
// see how the dock ends. The command takes effect at once: the aimed turn, the chosen action and
// the landing point can be read before a frame has run. Success or failure reaches the goals in a
// later frame, as "step 3" or "step 4". Many tests loop over rows and call NewPet in each, so that
// calls and scripts logged for one row don't count in the next.
class DockingStatesTest : public BehaviourTest {
protected:
    // The world comes up before the pet that lives in it. The fixed seed makes the docks' random
    // choices repeat from run to run.
    void SetUp() override
    {
        BehaviourTest::SetUp();
        platform::GlobalRandom().Seed(7);
        NewPet();
    }
    // Pet and toy go while the world still stands, and the pet goes first because it may still
    // have the toy as its dock target.
    void TearDown() override
    {
        pet.reset();
        toy.reset();
        BehaviourTest::TearDown();
    }
    // Replaces both sprites. The new pet is built before the old one is destroyed, so for a moment
    // two exist. The toy is 20 pixels square with its middle at 600, 400; tests that need it
    // elsewhere must move it after this call and before the dock command.
    void NewPet()
    {
        pet = std::make_unique<JumpPet>();
        pet->SetAdjValue(eAdjChrz, 0);
        pet->ResetDockingVariables0();
        toy = std::make_unique<GoalToy>(300);
        toy->SetDrawRect(XRect(590, 390, 610, 410));
    }
    // The counter moves before the update, so the pet sees a new frame number at each call. It
    // runs on across NewPet, and a second pet in the same test therefore starts at a later frame.
    void Frame()
    {
        SetFrame(++frame);
        pet->UpdateState();
    }
    // The rotation the dock's turn aims the pet at; 32767 when it pushed no turn.
    int AimedRotation() const
    {
        // A turn is one script list with the rate verb at index 0, the target verb at index 3 and
        // the aimed rotation at index 5, hence the size check before the reads. The first such
        // list wins, so a test that wants a later command's aim needs a new pet.
        for (const std::vector<int32_t>& list : pet->scripts)
            if (list.size() > 5 && list[0] == eVerbSetFudgerRate2 && list[3] == eVerbSetFudgerTarget2) return list[5];
        return 32767;
    }

    std::unique_ptr<JumpPet> pet;
    std::unique_ptr<GoalToy> toy;
    uint32_t frame = 1;
};

// The horizon lies at y 0 here and the toy's middle at dockY, so 49 is just inside the band where
// the pet turns away. Facing away means a rotation of 96 or more to either side. A pet at 95 is
// turned to somewhere in 96 to 127, while one at 96 keeps exactly 96. The sign of the old rotation
// picks the side, and 0 counts as positive.
TEST_F(DockingStatesTest, NearTheHorizonAPetTurnsItsBackOnItUnlessItAlreadyFacesAway)
{
    struct Row {
        int dockY, rotation, lo, hi;
    };
    const Row rows[] = {
        {49, 10, 96, 127},   {49, 0, 96, 127},    {49, 95, 96, 127},  {49, -10, -127, -96}, {49, -95, -127, -96},
        {49, 96, 96, 96},    {49, 127, 127, 127}, {49, -96, -96, -96},
    };
    for (const Row& row : rows) {
        NewPet();
        toy->SetDrawRect(XRect(590, row.dockY - 10, 610, row.dockY + 10));
        pet->rotation = row.rotation;
        pet->BounceDockToSprite2(toy.get(), -1);
        const int r = AimedRotation();
        EXPECT_GE(r, row.lo) << row.dockY << " / " << row.rotation;
        EXPECT_LE(r, row.hi) << row.dockY << " / " << row.rotation;
    }
    // 50 pixels below the horizon the pet faces the target.
    NewPet();
    // The middle is now at y 50, one pixel beyond the last row above, which pins the band's edge
    // from both sides.
    toy->SetDrawRect(XRect(590, 40, 610, 60));
    pet->rotation = 10;
    pet->BounceDockToSprite2(toy.get(), -1);
    EXPECT_EQ(AimedRotation(), NormalizeAngleFunc(pet->GetAngleBetweenSprites2(toy.get(), pet.get())));
}

// The toy's middle is at y -20. The refusal shows at once as action 1 with no turn pushed, but the
// goals hear of the failure only when the next frame runs.
TEST_F(DockingStatesTest, ADockPointAboveTheHorizonIsRefusedAndFails)
{
    toy->SetDrawRect(XRect(590, -30, 610, -10));
    pet->BounceDockToSprite2(toy.get(), -1);
    EXPECT_EQ(pet->Perception().action, 1);
    EXPECT_EQ(AimedRotation(), 32767);
    EXPECT_TRUE(pet->Logged("U1"));
    Frame();
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 4"});
}

// A plan may give the bounce dock its own action (a bowl's 73 brings the head down to the rim, a toy's 74 the
// nose down to it); without one the dock nuzzles (69, or 70 for a young pet), as before.
TEST_F(DockingStatesTest, ABounceDockPlaysTheDockActionItWasGivenElseTheNuzzle)
{
    // 0 stands for no action given.
    for (const int given : {73, 74, 0}) {
        SCOPED_TRACE(given);
        NewPet();
        // This has to come between NewPet, whose reset clears the field, and the dock command,
        // which reads it.
        pet->Perception().docking.action = given;
        pet->BounceDockToSprite2(toy.get(), -1);
        const int played = pet->Perception().action;
        if (given != 0) EXPECT_EQ(played, given);
        else EXPECT_TRUE(played == 69 || played == 70) << played;
        EXPECT_TRUE(pet->Logged("U" + std::to_string(played)));
        EXPECT_NE(AimedRotation(), 32767) << "turned and aligned as any bounce dock";
    }
    // The loop's last row left 0 here, so a value is put back to give the reset something to
    // clear.
    pet->Perception().docking.action = 73;
    pet->ResetDockingVariables0();
    EXPECT_EQ(pet->Perception().docking.action, 0) << "the reset clears it";
}

// The limit is exclusive and applies to the rounded distance: 15 still counts as a dock, 16 does
// not.
TEST_F(DockingStatesTest, ABounceDockCountsOnlyWhenItsBallEndsWithinRoundedSixteenPixels)
{
    struct Row {
        XPoint miss;
        bool success;
    };
    // 11, 11 lies 15.56 away and rounds to 16; 15, 3 lies 15.30 away and rounds to 15.
    const Row rows[] = {{XPoint(0, 0), true}, {XPoint(15, 0), true}, {XPoint(15, 3), true},
                        {XPoint(11, 11), false}, {XPoint(16, 0), false}};
    for (const Row& row : rows) {
        NewPet();
        pet->BounceDockToSprite2(toy.get(), -1);
        const XPoint landing = pet->Perception().ledges.landingPoint;
        XRect r = pet->GetDrawRect();
        // Shifts the whole drawing so that the ball the dock is judged by ends exactly at the
        // landing point plus the row's miss. With a miss of 15, 3 that ball lies 15 right of the
        // landing point and 3 below it.
        r.Offset(landing + row.miss - pet->GetBallPoint(pet->MapFromUBall(UBall(6))));
        pet->SetDrawRect(r);
        Frame();
        EXPECT_EQ(pet->goals->calls, std::vector<std::string>{row.success ? "step 3" : "step 4"})
            << row.miss.x << "," << row.miss.y;
    }
}

// The target moves after the command, so the distance is measured from where it stood when the
// dock began. The row with -16 shows that the direction doesn't matter.
TEST_F(DockingStatesTest, AContactDockToleratesThirtyPixelsForAction224AndFifteenOtherwise)
{
    struct Row {
        int action, moved;
        bool fails;
    };
    const Row rows[] = {{224, 30, false}, {224, 31, true}, {57, 15, false}, {57, 16, true}, {69, -16, true}};
    for (const Row& row : rows) {
        NewPet();
        // With the action still running, only the target's move can end the dock.
        pet->finished = false;
        pet->BounceContactDockToSprite2(toy.get(), UAction(row.action));
        XRect r = toy->GetDrawRect();
        r.Offset(row.moved, 0);
        toy->SetDrawRect(r);
        Frame();
        // The second frame shows that a failed dock reports once and that a tolerated move stays
        // tolerated.
        Frame();
        EXPECT_EQ(pet->Reports("step 4"), row.fails ? 1 : 0) << row.action << " moved " << row.moved;
        if (!row.fails) {
            pet->finished = true;
            Frame();
            EXPECT_EQ(pet->Reports("step 3"), 1);
        }
    }
}

// Entry 0 is the pet's own ball and entry 1 the target's. If the dock placed the pet by the
// target's ball number, ball 5 would end away from the landing point.
TEST_F(DockingStatesTest, AContactDockLandsThePetsOwnDockBallOnTheTargetsBall)
{
    // The two dock balls differ, as a nose docking at a flank's ball does.
    PetPerception::Docking& d = pet->Perception().docking;
    d.balls[0] = 5;
    d.balls[1] = 40;
    pet->BounceContactDockToSprite2(toy.get(), UAction(224));
    const XPoint landing = pet->Perception().ledges.landingPoint;
    // The cue is what lets the next frame put the pet on its landing point.
    pet->Cue(0);
    Frame();
    EXPECT_EQ(pet->GetBallPoint(5), landing);
}

// A miss shows as action 58 in the log, and the command flag has to agree with it. Actions 56 and
// 69 must hit for all 60 seeds, while 57 has to miss at least once among them.
TEST_F(DockingStatesTest, OnlyACatchingSkidMisses)
{
    int missed = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        for (int action : {57, 56, 69}) {
            NewPet();
            // Seeded after NewPet, so that whatever building the pet draws from the generator
            // doesn't shift the dock's own draw.
            platform::GlobalRandom().Seed(seed);
            pet->SkidorJumpDockToSprite2(toy.get(), UAction(action));
            const bool miss = pet->Logged("U58");
            EXPECT_EQ(miss, pet->Perception().commandFlag);
            if (action != 57) EXPECT_FALSE(miss) << "action " << action << " seed " << seed;
            else missed += miss;
        }
    }
    EXPECT_GT(missed, 0);
}

// The pet's rotation is set by hand and stays there, as the pushed turn isn't played out. Being
// one step off, 41 against 40, is already a failure.
TEST_F(DockingStatesTest, ATurnToARotationSucceedsOnlyWhenThePetEndsFacingIt)
{
    for (int facing : {40, 41}) {
        NewPet();
        pet->rotation = facing;
        pet->BounceToRotation1(40);
        EXPECT_EQ(AimedRotation(), 40);
        Frame();
        EXPECT_EQ(pet->goals->calls, std::vector<std::string>{facing == 40 ? "step 3" : "step 4"});
    }
}

// Each kind of dock gets a null target. The command must accept it, report the failure in a frame
// and leave the pet in its plain state; the second frame would bring out a repeated report.
TEST_F(DockingStatesTest, ADockWithATargetThatIsGoneFailsItsStepOnce)
{
    const std::function<void(JumpPet&, VrelSprite*)> commands[] = {
        [](JumpPet& p, VrelSprite* s) { p.BlendDockToSprite1(s); },
        [](JumpPet& p, VrelSprite* s) { p.BounceDockToSprite2(s, -1); },
        [](JumpPet& p, VrelSprite* s) { p.SkidorJumpDockToSprite2(s, UAction(57)); },
        [](JumpPet& p, VrelSprite* s) { p.BounceContactDockToSprite2(s, UAction(224)); },
        [](JumpPet& p, VrelSprite* s) { p.CarryPetDockToPet1(s); },
    };
    for (const auto& command : commands) {
        NewPet();
        command(*pet, nullptr);
        Frame();
        Frame();
        EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 4"});
        EXPECT_EQ(pet->GetCurrentState(), eState);
    }
    // A toy that dies during the dock counts as gone as well.
    NewPet();
    // The action must still be running, or the dock could end by itself before the loss of the toy
    // is noticed.
    pet->finished = false;
    pet->BounceDockToSprite2(toy.get(), -1);
    toy.reset();
    Frame();
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 4"});
}

// The goals switch the pet's state from inside the failure report. Were the dock to set its own
// closing state after reporting, it would overwrite that choice; the second frame checks that
// nothing does so later either.
TEST_F(DockingStatesTest, AStateThePlanChoosesOnHearingOfTheFailureIsTheOneThatStays)
{
    pet->goals->stateOnFailure = eStateGimmeSpace;
    pet->BlendDockToSprite1(nullptr);
    Frame();
    Frame();
    EXPECT_EQ(pet->Reports("step 4"), 1);
    EXPECT_EQ(pet->GetCurrentState(), eStateGimmeSpace);
}

// The same 15 pixel limit as for most contact docks, measured downwards this time: 15 holds, 16
// fails.
TEST_F(DockingStatesTest, ACarriedPetThatMovesAwayFailsTheCarryDock)
{
    for (int moved : {15, 16}) {
        NewPet();
        JumpPet kitten;
        kitten.SetAdjValue(eAdjChrz, 0);
        kitten.SetDrawRect(XRect(600, 400, 660, 440));
        pet->finished = false;
        pet->CarryPetDockToPet1(&kitten);
        EXPECT_EQ(pet->Perception().action, 69);
        XRect r = kitten.GetDrawRect();
        r.Offset(0, moved);
        kitten.SetDrawRect(r);
        Frame();
        EXPECT_EQ(pet->Reports("step 4"), moved > 15 ? 1 : 0) << moved;
        // The pet outlives this pass of the loop but the kitten doesn't, so the pet is dropped
        // before its target goes.
        pet.reset();
    }
}

// The landing point may ask for more than the floor allows. A contact dock at 745 wants the ball
// at 775 and so the drawing's bottom at 780; it is held at 768, 12 pixels short, and still
// succeeds.
TEST_F(DockingStatesTest, ADockByTheFrontEdgeOfThePlayAreaLandsThePetWithItsFeetOnTheFloor)
{
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
    enum Dock { kBounce, kContact, kCarry };
    struct Row {
        Dock dock;
        int targetY;     // the middle of the target's drawing
        int bottom;      // where the pet's drawing ends once it has landed
        const char* report;
    };
    // The test pets' balls hang 30 pixels below their middle, 5 above the bottom of the docking pet's drawing.
    const Row rows[] = {
        {kBounce, 700, 705, "step 3"},  // well inside: the pet lands where its ball meets the toy
        {kBounce, 766, 768, "step 3"},  // held 3 pixels short of its landing point: still a dock
        {kBounce, 790, 768, "step 3"},  // the floor keeps the ball 27 pixels short: it lands as near as it may
        {kBounce, 840, 768, "step 3"},  // 77 short, as a bowl on the room's front edge is
        {kContact, 745, 768, "step 3"}, // contact and carry docks have no landing test: they hold
        {kCarry, 760, 768, "step 3"},
    };
    for (const Row& row : rows) {
        NewPet();
        JumpPet other;
        other.SetAdjValue(eAdjChrz, 0);
        // Both possible targets are centred on targetY, so one number serves all three kinds of
        // dock.
        other.SetDrawRect(XRect(600, row.targetY - 20, 660, row.targetY + 20));
        toy->SetDrawRect(XRect(590, row.targetY - 10, 610, row.targetY + 10));
        if (row.dock == kBounce) pet->BounceDockToSprite2(toy.get(), -1);
        else if (row.dock == kContact) pet->BounceContactDockToSprite2(&other, UAction(224));
        else pet->CarryPetDockToPet1(&other);
        pet->Cue(0);
        Frame();
        EXPECT_EQ(pet->GetDrawRect().bottom, row.bottom) << row.dock << " at " << row.targetY;
        EXPECT_EQ(pet->goals->calls, std::vector<std::string>{row.report}) << row.dock << " at " << row.targetY;
        pet.reset();
    }
}

// A room holding the carrying case.
class CaseRoom : public Area {
public:
    CaseRoom() : Area("Case Room") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
};

// The case's drawing spans x 20 to 220 with its middle at y 380, and a toy at 100, 350 lies within
// it, above that middle. Only a pet that is also above the middle but outside the case is refused.
// The first row crosses y 380 as well, but with both sprites right of x 220, where the shelf
// doesn't reach.
TEST_F(DockingStatesTest, ADockIsRefusedAcrossTheCasesShelfButNotBetweenTwoSpotsInTheOpenFloor)
{
    CaseRoom room;
    g_Oberon.AddArea(room);
    room.InitHost(eOpenAll, false, 0);
    g_Oberon.SetNextArea("Case Room");
    g_Oberon.RunTransitions();
    Sprite_Case box;
    box.InitCase(500);
    box.SetDrawRect(XRect(20, 300, 220, 460)); // its middle at y 380
    Set_g_Case(&box);
    g_Oberon.MoveVrelToHost(box, room, -1);
    struct Row {
        const char* what;
        XRect pet, toy;
        bool refused;
    } const rows[] = {
        {"both in the open, one either side of the case's middle", XRect(400, 400, 500, 470),
         XRect(590, 330, 610, 350), false},
        {"a toy on the shelf, the pet in the open behind it", XRect(400, 300, 500, 370), XRect(100, 350, 120, 370),
         true},
        {"a toy on the shelf, the pet in front of it", XRect(400, 400, 500, 470), XRect(100, 350, 120, 370), false},
    };
    for (const Row& row : rows) {
        NewPet();
        pet->SetDrawRect(row.pet);
        toy->SetDrawRect(row.toy);
        pet->BounceDockToSprite2(toy.get(), -1);
        EXPECT_EQ(pet->Perception().action == 1, row.refused) << row.what;
        // The same pet takes the second command, which sets the action anew, so both kinds of dock
        // are held to one rule.
        pet->BounceContactDockToSprite2(toy.get(), UAction(224));
        EXPECT_EQ(pet->Perception().action == 1, row.refused) << row.what;
    }
    // The global points at a local, so it is cleared before the box goes out of scope.
    Set_g_Case(nullptr);
}

} // namespace
} // namespace behaviourtest
