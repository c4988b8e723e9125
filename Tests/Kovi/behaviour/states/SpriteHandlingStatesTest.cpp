// Taking hold of sprites, putting them down, tossing them, riding and leaning, with the cues of the handling
// script raised by the test.
#include "StateTestPet.h"
#include "Kovi/behaviour/states/LedgeStates.h"
#include "Kovi/behaviour/states/SpriteHandlingStates.h"
#include "Platform/Random.h"

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace behaviourtest {
namespace {

// Each test gives a pet one handling command and then plays the script's part by hand: a frame
// raises a cue, says whether the script has finished and updates the state. Cues change what the
// pet holds, and the end of a script brings the report. The outcome is read from the pet's control
// sprite and from the goal manager's record, where "step 3" is success and "step 4" failure. That
// record keeps growing, so a test that chains commands on one pet clears it in between.
class HandledToy : public GoalToy {
public:
    // This place is within the mouth's reach, so a pick-up succeeds here unless a test moves the
    // toy or changes its settings.
    HandledToy() : GoalToy(300) { SetDrawRect(XRect(430, 430, 530, 490)); }
    // Mouse and speed come from plain fields, so a test can switch them between commands: the
    // first decides how hard a toss is, the second whether a ride goes on.
    bool GetIsMice() const override { return mouse; }
    double GetSpeed() override { return speed; }
    bool mouse = false;
    double speed = 0;
};

class SpriteHandlingStatesTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        // Seeding comes before NewPet, so draws made while the pet is built repeat from run to
        // run.
        platform::GlobalRandom().Seed(11);
        NewPet(0);
    }
    void TearDown() override
    {
        // The pet goes before the toy it may still hold, and both go before the base fixture is
        // torn down.
        pet.reset();
        toy.reset();
        BehaviourTest::TearDown();
    }
    // Makes a fresh cat (0) or dog (1) and a fresh toy at the default place. The old pet is
    // destroyed before its toy is replaced, and changes a test made to the old toy are lost, so
    // toy settings must follow this call.
    void NewPet(int chrz)
    {
        pet.reset();
        pet = std::make_unique<JumpPet>();
        pet->SetAdjValue(eAdjChrz, chrz);
        pet->ResetDockingVariables0();
        pet->ResetPickUpVariables0();
        toy = std::make_unique<HandledToy>();
    }
    // One frame with the cue raised (-1 none).
    void Frame(int cue = -1, bool finished = false)
    {
        // Cue and finished flag are both set anew before the update, so neither carries over from
        // the frame before.
        pet->Cue(cue);
        pet->finished = finished;
        SetFrame(++frame);
        pet->UpdateState();
    }
    // Gives null both when nothing is held and when the control sprite is not a VrelSprite.
    VrelSprite* Held() { return dynamic_cast<VrelSprite*>(pet->GetControlSprite()); }

    std::unique_ptr<JumpPet> pet;
    std::unique_ptr<HandledToy> toy;
    uint32_t frame = 1;
};

TEST_F(SpriteHandlingStatesTest, PickUpDropAndThrowTakeHoldAtCue2LetGoAtCue3AndReportOnce)
{
    pet->PickUpSprite4(toy.get(), UAction(76), nullptr, false);
    EXPECT_TRUE(pet->Logged("U76"));
    Frame();
    EXPECT_EQ(Held(), nullptr);
    Frame(2);
    EXPECT_EQ(Held(), toy.get());
    // Taking hold at the cue reports nothing yet; the report waits for the script to finish.
    Frame(-1, true);
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 3"});

    pet->goals->calls.clear();
    pet->DropSprite2(UAction(78), nullptr);
    Frame(2);
    EXPECT_EQ(Held(), toy.get()) << "a drop lets go only at its release cue";
    Frame(3);
    EXPECT_EQ(Held(), nullptr);
    Frame(-1, true);
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 3"});

    pet->goals->calls.clear();
    pet->PickUpSprite4(toy.get(), UAction(76), nullptr, false);
    // Cue and script end may fall in the same frame: the hold is taken first, so the throw below
    // has something to let go of.
    Frame(2, true);
    pet->goals->calls.clear();
    pet->ThrowSprite1(UAction(80));
    EXPECT_TRUE(pet->Logged("U80"));
    Frame(3, true);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_NEAR(std::hypot(toy->GetVelocity().x, toy->GetVelocity().y), 50, 1.5);
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 3"});
}

// A ball-model toy asked for the balls to be held by: it notes how it is to be held.
class HeldByKindToy : public HandledToy {
public:
    HeldByKindToy() { SetAdjValue(eAdj3D, 100); }
    // Only the kind is noted and the two ball outputs are left alone. Since each call adds an
    // entry, the one-entry list expected below also proves that the toy was asked once.
    void GetFreeBallToAttachTo(E3DToyAttach how, int, int*, int*) override { asked.push_back(how); }
    std::vector<int> asked;
};

// The pick-up holds the toy the way its plan asked (a tug takes the rope by its tug hold), whatever a dock before
// it left in the dock settings (a bowl dock leaves mode 3).
TEST_F(SpriteHandlingStatesTest, APickUpTakesABallModelToyWithTheHoldKindItWasGiven)
{
    for (const int kind : {0, 1, 3}) {
        SCOPED_TRACE(kind);
        NewPet(1);
        HeldByKindToy rope;
        // The dock mode is made to differ from the kind under test (1 for kind 3, otherwise 3), so
        // a pick-up that read the dock's setting would record the wrong number.
        pet->Perception().docking.mode = kind == 3 ? 1 : 3;
        pet->ResetPickUpVariables0();
        // Set after the reset, which could otherwise wipe it.
        pet->Perception().pickUp.holdKind = kind;
        pet->PickUpSprite4(&rope, UAction(76), nullptr, false);
        Frame(2);
        EXPECT_EQ(Held(), &rope);
        EXPECT_EQ(rope.asked, std::vector<int>{kind});
        // The rope is local to this pass while the pet lives on until the next NewPet, so the pet
        // must let go first.
        pet->DetachSprites(-1, 666);
    }
}

TEST_F(SpriteHandlingStatesTest, APickUpThatTookNothingFails)
{
    toy->SetDrawRect(XRect(900, 100, 920, 120)); // far out of the mouth's reach
    pet->PickUpSprite4(toy.get(), UAction(76), nullptr, false);
    // Cue 2 is raised as in a good pick-up, so the failure comes from the toy still not being held
    // when the script ends.
    Frame(2, true);
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 4"});
}

TEST_F(SpriteHandlingStatesTest, AYoungPetOnlyTouchesASpriteOfSize30OrMore)
{
    struct Row {
        int size;
        bool dependent;
        bool takes;
    };
    // Both conditions are needed for a mere touch: a dependent pet still takes size 29, and a pet
    // that is not dependent takes size 30.
    for (const Row& row : {Row{30, true, false}, Row{29, true, true}, Row{30, false, true}}) {
        NewPet(1);
        pet->dependent = row.dependent;
        toy->SetAdjValue(eAdjSize, row.size);
        pet->PickUpSprite4(toy.get(), UAction(76), nullptr, false);
        Frame(2, true);
        EXPECT_EQ(Held() == toy.get(), row.takes) << row.size << " " << row.dependent;
        EXPECT_EQ(pet->goals->calls, std::vector<std::string>{row.takes ? "step 3" : "step 4"});
    }
}

TEST_F(SpriteHandlingStatesTest, ATossFliesUpToARandomSideFiftyPixelsOrEightyForAMouse)
{
    for (bool mouse : {false, true}) {
        std::set<bool> sides;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            platform::GlobalRandom().Seed(seed);
            toy->mouse = mouse;
            statestep::Toss(*pet, toy.get());
            const XTPoint<double> v = toy->GetVelocity();
            EXPECT_NEAR(std::hypot(v.x, v.y), mouse ? 80 : 50, 1.5);
            // Between a quarter and a half turn away from straight down: up and to one side.
            EXPECT_LT(v.y, 0);
            // The rise must at least match the sideways part: the flattest toss allowed at 50 has
            // about 35 of each. The 1.5 is slack.
            EXPECT_GE(-v.y, std::fabs(v.x) - 1.5);
            // One seed shows one side, so the forty together must show both.
            sides.insert(v.x > 0);
        }
        EXPECT_EQ(sides.size(), 2u) << (mouse ? "mouse" : "toy");
    }
}

TEST_F(SpriteHandlingStatesTest, ARideOnASpriteAtExactlyFiveGoesOnForThreeScriptsThenEnds)
{
    struct Row {
        double speed;
        int goOns;
    };
    // The limit of 5 is inclusive, and a faster toy does not lengthen the ride. At 4.99 the pet
    // never goes on, yet the step still counts as a success.
    for (const Row& row : {Row{5.0, 3}, Row{4.99, 0}, Row{12.0, 3}}) {
        NewPet(0);
        toy->speed = row.speed;
        pet->JumpOnAndRideSprite1(toy.get());
        EXPECT_EQ(pet->Perception().ledges.carrierMode, 3);
        // Each pass ends one script. The loop stops at the first report, and the cap of six leaves
        // room for the three further scripts.
        for (int i = 0; i < 6 && pet->goals->calls.empty(); ++i) Frame(-1, true);
        EXPECT_EQ(std::count(pet->log.begin(), pet->log.end(), "U84"), row.goOns) << row.speed;
        EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 3"}) << row.speed;
        // Leaving the state must undo the ride's settings, or they would stay in force for
        // whatever the pet does next.
        pet->NewState(eState);
        EXPECT_EQ(pet->Perception().ledges.carrierMode, -1);
        EXPECT_TRUE(pet->Perception().ledges.autoTurn);
    }
}

// The jump on lines up with where the chase expected to meet the ridden toy (the walk's target point), and the
// landing holds only when the toy is within 25 pixels of that point; the point of an earlier ledge jump or dock
// plays no part.
TEST_F(SpriteHandlingStatesTest, TheJumpOnLinesUpWithWhereTheChaseExpectedTheToy)
{
    struct Row {
        const char* what;
        XPoint offFromToy; // the walk's target point, from the toy's location
        bool onTop;
    };
    // The distance is measured in a straight line: (15, 20) is exactly 25 away and still holds,
    // (26, 0) does not.
    const Row rows[] = {
        {"the toy where the chase expected it", XPoint(0, 0), true},
        {"25 pixels off", XPoint(15, 20), true},
        {"26 pixels off", XPoint(26, 0), false},
        {"far off", XPoint(-200, 0), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        NewPet(0);
        toy->speed = 9;
        const XPoint at = pet->GetSpriteLocation1(toy.get());
        const XPoint expected = at + r.offFromToy;
        pet->SetLocomoteDestination(expected);
        // Left by an earlier jump: the toy's own point when the expectation is off, far off when it is on.
        pet->Perception().ledges.targetPoint = r.onTop ? at + XPoint(300, 0) : at;
        pet->RideOnSprite1(toy.get());
        ASSERT_FALSE(pet->scripts.empty());
        // Entries 2 and 3 of the last script pushed carry the x and y the jump lines up with,
        // hence the size check before they are read.
        const std::vector<int32_t>& align = pet->scripts.back();
        ASSERT_GE(align.size(), 4u);
        EXPECT_EQ(XPoint(align[2], align[3]), expected);
        pet->finished = false;
        Frame(0);
        // Go by the value and not the name: jumpAborted is true when the landing held.
        EXPECT_EQ(pet->Perception().ledges.jumpAborted, r.onTop) << "on top";
        EXPECT_EQ(pet->Reports("step 4"), r.onTop ? 0 : 1);
    }
}

TEST_F(SpriteHandlingStatesTest, TheRideDriftNeverLeavesFiveEitherWay)
{
    for (int start : {5, -5}) {
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            // The pet is made before the seed is set, so draws of its making do not shift the
            // drift's draws.
            NewPet(0);
            platform::GlobalRandom().Seed(seed);
            toy->speed = 9;
            pet->JumpOnAndRideSprite1(toy.get());
            // Set after the command so that the ride starts right at the limit, where a single
            // step outwards would break it.
            pet->Perception().ledges.rideDrift = start;
            for (int i = 0; i < 3; ++i) {
                Frame(-1, true);
                const int drift = pet->Perception().ledges.rideDrift;
                EXPECT_LE(drift, 5);
                EXPECT_GE(drift, -5);
            }
        }
    }
}

TEST_F(SpriteHandlingStatesTest, DroppingACarriedYoungPetPlaysOneOfTheSpeciesSevenSounds)
{
    for (int chrz : {0, 1}) {
        std::set<int> played;
        for (uint32_t seed = 1; seed <= 80; ++seed) {
            NewPet(chrz);
            JumpPet young;
            young.SetAdjValue(eAdjChrz, chrz);
            pet->SetPetIAmCarrying(&young);
            platform::GlobalRandom().Seed(seed);
            pet->DropSprite2(UAction(78), nullptr);
            Frame(3);
            EXPECT_EQ(pet->GetPetIAmCarrying(), nullptr);
            played.insert(pet->soundIndexes.begin(), pet->soundIndexes.end());
            // The pet goes before the young one, which is local to this pass.
            pet.reset();
        }
        std::set<int> expected;
        // The cat's sounds are 306 to 312 and the dog's 357 to 363. Comparing whole sets fails on
        // a sound that never came up as well as on one outside the range.
        for (int i = 0; i < 7; ++i) expected.insert((chrz ? 357 : 306) + i);
        EXPECT_EQ(played, expected) << (chrz ? "dog" : "cat");
    }
}

TEST_F(SpriteHandlingStatesTest, ARegrabSucceedsOnlyWhenThePetHoldsTheTargetAgain)
{
    pet->RegrabSprite1(toy.get());
    EXPECT_TRUE(pet->Logged("U89"));
    Frame(2, true);
    EXPECT_EQ(Held(), toy.get());
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 3"});

    NewPet(0);
    // A toy that may not be grabbed leaves the pet empty-handed at the same cue that worked above.
    toy->SetGrabable(false);
    pet->RegrabSprite1(toy.get());
    Frame(2, true);
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 4"});
}

TEST_F(SpriteHandlingStatesTest, ALeaningDogReachesTheTargetOrTriesAgainAndACatFailsAtOnce)
{
    NewPet(1);
    pet->LeanOnLedge2(nullptr, toy.get());
    EXPECT_TRUE(pet->Logged("D853"));
    // Reaching the target starts a second script, and success is reported when that one ends, not
    // here.
    Frame(2, true);
    EXPECT_TRUE(pet->Logged("D1599")) << "the toy lies within the mouth's reach";
    EXPECT_TRUE(pet->goals->calls.empty());
    Frame(-1, true);
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 3"});

    NewPet(1);
    toy->SetDrawRect(XRect(900, 100, 920, 120));
    pet->LeanOnLedge2(nullptr, toy.get());
    // With the toy out of reach, the end of the lean leads to another try.
    Frame(-1, true);
    EXPECT_TRUE(pet->Logged("D1598"));

    NewPet(0);
    pet->LeanOnLedge2(nullptr, toy.get());
    // No cue and no finished script are needed: the cat's first update already fails the step and
    // leaves the state.
    Frame();
    EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 4"});
    EXPECT_EQ(pet->GetCurrentState(), eState);
}

TEST_F(SpriteHandlingStatesTest, HandlingAGoneTargetFailsTheStepOnce)
{
    const std::function<void(JumpPet&, VrelSprite*)> commands[] = {
        [](JumpPet& p, VrelSprite* s) { p.PickUpSprite4(s, UAction(76), nullptr, false); },
        [](JumpPet& p, VrelSprite* s) { p.RegrabSprite1(s); },
        [](JumpPet& p, VrelSprite* s) { p.JumpOnAndRideSprite1(s); },
        [](JumpPet& p, VrelSprite* s) { p.LeanOnLedge2(nullptr, s); },
    };
    for (const auto& command : commands) {
        // A dog is used because a leaning cat fails even with a target, which would hide what a
        // missing one does.
        NewPet(1);
        command(*pet, nullptr);
        Frame(-1, true);
        // A second finished frame would bring out a repeated report.
        Frame(-1, true);
        EXPECT_EQ(pet->goals->calls, std::vector<std::string>{"step 4"});
        EXPECT_EQ(pet->GetCurrentState(), eState);
    }
}

} // namespace
} // namespace behaviourtest
