// Creeping up on a sprite, pouncing on it, leaping at a sprite held up and hanging from it, with the end of each
// action and each cue raised by the test.
#include "StateTestPet.h"
#include "Kovi/behaviour/states/StalkStates.h"
#include "Platform/Random.h"

#include <algorithm>
#include <memory>

namespace behaviourtest {
namespace {

// A stalker whose confidence and whose grip on its target the test sets.
class StalkPet : public JumpPet {
public:
    // Confidence is answered for whoever is asked about; the other traits keep the value JumpPet
    // gives them.
    int GetTraitValue2(const CharacterSprite* character, BehaviorTrait trait) const override
    {
        return trait == eTraitConfidence ? confidence : JumpPet::GetTraitValue2(character, trait);
    }
    // The argument positions are ignored, so a test decides by this one flag whether an attach is
    // allowed. With false, a pounce ends as "step 4" and nothing is held.
    bool IsSafeToAttachSprite(VrelSprite*, int, int) const override { return safe; }
    bool IsSpriteInContainer1(VrelSprite*) const override { return inContainer; }
    void NewState(int state) override
    {
        // The switch is recorded before it is carried out, so a state that switches again while
        // being entered still appears after the one that led to it.
        switches.push_back(state);
        JumpPet::NewState(state);
    }
    // The target stands still.
    XPoint GetSpriteDrawPointLog(VrelSprite* sprite, int) override { return sprite->GetDrawPoint(); }
    std::vector<int> switches;
    int confidence = 50;
    bool safe = true;
    bool inContainer = false;
};

// Each test works with one stalker and one toy and drives the pet frame by frame. NewPet replaces
// both, so a table row starts without state left by the row before.
class StalkStatesTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        // The pet picks some actions at random; a fixed seed makes the same picks in each run.
        platform::GlobalRandom().Seed(5);
        NewPet(0);
    }
    void TearDown() override
    {
        // The pet goes before the toy it may still have as its target or hold, and both go before
        // the base fixture takes down what they live in.
        pet.reset();
        toy.reset();
        BehaviourTest::TearDown();
    }
    // Builds a cat for 0 and a dog for 1. Flags such as safe, rotation and finished return to
    // their defaults, so a test must set them after this call.
    void NewPet(int chrz)
    {
        pet.reset();
        toy.reset();
        pet = std::make_unique<StalkPet>();
        pet->SetAdjValue(eAdjChrz, chrz);
        toy = std::make_unique<GoalToy>(300);
        toy->SetDrawRect(XRect(0, 0, 20, 20));
    }
    // Puts the toy at an offset from the pet's location.
    void PlaceToy(XPoint offset)
    {
        // The offset counts from the location the pet itself reports, not from its draw rectangle,
        // so the distances in the tables are the ones being compared.
        const XPoint at = pet->GetSpriteLocation1(pet.get()) + offset;
        toy->SetDrawPoint(at);
        // Guards the tables: if the toy's location differed from its draw point, a row of 240
        // would not mean 240. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(pet->GetSpriteLocation1(toy.get()), at);
    }
    // Runs one frame. A cue lasts for that frame only, since the next call without one clears the
    // mask, and finished overwrites whatever the test set on the pet before.
    void Frame(int cue = -1, bool finished = false)
    {
        pet->Cue(cue);
        pet->finished = finished;
        // The number goes on rising across NewPet, so no two frames of a test share one.
        SetFrame(++frame);
        pet->UpdateState();
    }
    // Null means that the pet holds nothing, or something that is no VrelSprite.
    VrelSprite* Held() { return dynamic_cast<VrelSprite*>(pet->GetControlSprite()); }
    // The reports the goal manager received, in order: "step 3" is success and "step 4" is
    // failure.
    std::vector<std::string> Calls() const { return pet->goals->calls; }

    std::unique_ptr<StalkPet> pet;
    std::unique_ptr<GoalToy> toy;
    uint32_t frame = 1;
};

TEST_F(StalkStatesTest, TheApproachStopsWalkingStrictlyInsideThreeReachesAndEndsWithItsAction)
{
    struct Row {
        int distance;
        bool stops;
    };
    // Three reaches of 80 are 240. At 239 the pet stops walking, while at exactly 240 it walks on;
    // the creep further down treats the same 240 as near enough.
    for (const Row& row : {Row{239, true}, Row{240, false}, Row{400, false}}) {
        NewPet(0);
        ASSERT_EQ(pet->mStalk.reach, 80);
        PlaceToy(XPoint(0, row.distance));
        // The script must still be running on entry, because a new pet's default is that it has
        // finished.
        pet->finished = false;
        pet->PreStalkSprite1(toy.get());
        EXPECT_TRUE(pet->Logged("U97"));
        EXPECT_TRUE(pet->Logged("C314"));
        // Drops what entering the state logged, so a reset found below comes from the frame.
        pet->log.clear();
        Frame();
        EXPECT_EQ(pet->Logged("reset1"), row.stops) << row.distance;
        // Stopping the walk is not yet a report. Only the end of the action gives one, and it is
        // success even from 400 away.
        EXPECT_TRUE(Calls().empty());
        Frame(-1, true);
        EXPECT_EQ(Calls(), std::vector<std::string>{"step 3"}) << row.distance;
    }
}

TEST_F(StalkStatesTest, ATargetWithinOneHundredStepsOfAngleIsAheadAndBeyondItIsBehind)
{
    struct Row {
        int rotation;
        bool behind;
    };
    // The toy lies straight below the pet (angle 0): the pet's own rotation makes the relative angle.
    for (const Row& row : {Row{100, false}, Row{-100, false}, Row{101, true}, Row{-101, true}, Row{128, true},
                           Row{0, false}}) {
        NewPet(0);
        // 400 lies beyond the 240 at which a creep succeeds, so the frame has to choose another
        // action instead of reporting.
        PlaceToy(XPoint(0, 400));
        pet->rotation = row.rotation;
        pet->CatStalkSprite1(toy.get());
        // Entering the creep already pushes an action; clearing both records leaves only the
        // choice made when that action ends.
        pet->log.clear();
        pet->scripts.clear();
        Frame(-1, true);
        // Turning round takes both actions, so one of them alone does not count as turned.
        const bool turned = pet->Logged("C259") && pet->Logged("C848");
        EXPECT_EQ(turned, row.behind) << row.rotation;
        // It turns round to the prey, not to wherever it aimed before.
        if (row.behind) {
            // The session id in the list names this toy. The whole record is searched because the
            // turn need not be the only script of the frame.
            EXPECT_TRUE(std::count(pet->scripts.begin(), pet->scripts.end(),
                                   std::vector<int32_t>{eVerbTargetSprite4, toy->GetSessionID(), 5, 5, 3, eVerbEndPos}))
                << row.rotation;
        }
        EXPECT_TRUE(Calls().empty()) << row.rotation;
    }
}

TEST_F(StalkStatesTest, TheCreepEndsInSuccessAtThreeReachesInclusiveWhenTheTargetIsOnTheGround)
{
    struct Row {
        int distance;
        bool ready;
    };
    // The limit is inclusive here: 240 succeeds and 241 creeps on. The toy is placed below the
    // pet, far under the horizon at y 0, so it counts as on the ground.
    for (const Row& row : {Row{240, true}, Row{200, true}, Row{241, false}}) {
        NewPet(0);
        PlaceToy(XPoint(0, row.distance));
        pet->CatStalkSprite1(toy.get());
        Frame(-1, true);
        const std::vector<std::string> expected = row.ready ? std::vector<std::string>{"step 3"}
                                                            : std::vector<std::string>{};
        EXPECT_EQ(Calls(), expected) << row.distance;
    }
}

TEST_F(StalkStatesTest, ACreepChoosesItsActionOnceAndAimsTheScriptAtTheTarget)
{
    PlaceToy(XPoint(0, 400));
    // Read before the creep changes it, to compare with the limit after the state has been left.
    const int limit = pet->GetFudger(kFudgerHeadTilt).GetLowerLim();
    pet->CatStalkSprite1(toy.get());
    EXPECT_EQ(pet->GetFudger(kFudgerHeadTilt).GetLowerLim(), 0) << "a crouching pet may lower its head fully";
    int creeps = 0;
    // Each pass ends the current action, so the pet chooses 40 times. The toy stays 400 away, so
    // no pass may report.
    for (int i = 0; i < 40; ++i) {
        pet->log.clear();
        pet->scripts.clear();
        Frame(-1, true);
        ASSERT_TRUE(Calls().empty());
        if (pet->Logged("C105") || pet->Logged("C331")) {
            ++creeps;
            // Without this check, back() on an empty list would be undefined.
            ASSERT_FALSE(pet->scripts.empty());
            EXPECT_EQ(pet->scripts.back(), (std::vector<int32_t>{eVerbTargetSprite4, toy->GetSessionID(), 5, 5, 3,
                                                                 eVerbEndPos}));
        } else {
            EXPECT_TRUE(pet->Logged("C174") || pet->Logged("C175") || pet->Logged("C22")) << i;
        }
    }
    // Creeping is one random choice among several, so a lower bound is asked for, not an exact
    // count.
    EXPECT_GT(creeps, 10);
    pet->NewState(eState);
    EXPECT_EQ(pet->GetFudger(kFudgerHeadTilt).GetLowerLim(), limit) << "the limit comes back";
}

TEST_F(StalkStatesTest, ADogCannotCreepAndFailsAtOnce)
{
    NewPet(1);
    PlaceToy(XPoint(0, 400));
    const int limit = pet->GetFudger(kFudgerHeadTilt).GetLowerLim();
    pet->CatStalkSprite1(toy.get());
    // No frame has run yet: the failure is reported from within the command, and the pet is
    // already back in eState.
    EXPECT_EQ(Calls(), std::vector<std::string>{"step 4"});
    EXPECT_EQ(pet->GetCurrentState(), eState);
    for (const std::string& entry : pet->log) EXPECT_NE(entry[0], 'C') << "a dog was given cat action " << entry;
    // The refused creep must leave the head limit as it was, since no later end of a creep would
    // restore it.
    EXPECT_EQ(pet->GetFudger(kFudgerHeadTilt).GetLowerLim(), limit);
}

TEST_F(StalkStatesTest, AGoneTargetFailsEveryStalkingStepOnce)
{
    using Command = bool (PetSprite::*)(VrelSprite*);
    // Pointers to members let one loop give all four commands, each with a null target.
    for (Command command : {&PetSprite::PreStalkSprite1, &PetSprite::CatStalkSprite1, &PetSprite::PounceOnSprite1,
                            &PetSprite::SnagPounceOnSprite1}) {
        NewPet(0);
        (pet.get()->*command)(nullptr);
        Frame(-1, true);
        // The second frame shows that the failure is not reported again after the pet has left the
        // state.
        Frame(-1, true);
        EXPECT_EQ(Calls(), std::vector<std::string>{"step 4"});
        EXPECT_EQ(pet->GetCurrentState(), eState);
    }
}

TEST_F(StalkStatesTest, TheLeapIsChosenBySpeciesDistanceAndFacing)
{
    struct Row {
        int chrz;
        XPoint offset;
        int rotation;
        // The leaps allowed for the row. Where two are listed the pet may pick either, as a cat
        // does straight ahead at 150.
        std::vector<std::string> leaps;
    };
    // To the right of the pet lies angle -64: a pet turned by 64 faces sideways to it.
    const Row rows[] = {
        {0, XPoint(0, 150), 0, {"U142", "U143"}}, {0, XPoint(0, 230), 0, {"U141"}},
        {0, XPoint(230, 0), 64, {"U144"}},        {1, XPoint(0, 150), 0, {"U141"}},
        {1, XPoint(230, 0), 64, {"U141"}},        {0, XPoint(0, 241), 0, {"U1"}},
        {0, XPoint(0, -200), 0, {"U1"}},
    };
    for (const Row& row : rows) {
        // Several seeds are tried so that a random pick has the chance to show a leap outside the
        // allowed ones.
        for (int seed = 1; seed <= 6; ++seed) {
            platform::GlobalRandom().Seed(seed);
            NewPet(row.chrz);
            // The rectangle ends at y 170, so a toy 200 above the pet lies over the horizon at y 0
            // and gets U1, as does one at 241, just out of range.
            pet->SetDrawRect(XRect(400, 100, 500, 170));
            PlaceToy(row.offset);
            pet->rotation = row.rotation;
            pet->finished = false;
            pet->PounceOnSprite1(toy.get());
            int leaps = 0;
            // All five leaps are looked for, not just the allowed ones, so a wrong leap beside a
            // right one is caught too.
            for (const char* leap : {"U1", "U141", "U142", "U143", "U144"}) {
                if (!pet->Logged(leap)) continue;
                ++leaps;
                EXPECT_NE(std::find(row.leaps.begin(), row.leaps.end(), leap), row.leaps.end())
                    << row.chrz << " " << row.offset.x << "," << row.offset.y << " pushed " << leap;
            }
            EXPECT_EQ(leaps, 1);
        }
    }
}

TEST_F(StalkStatesTest, APounceHoldsItsTargetFromCue2AndSucceedsOnlyWhenItHoldsIt)
{
    struct Row {
        bool safe;
        const char* report;
    };
    for (const Row& row : {Row{true, "step 3"}, Row{false, "step 4"}}) {
        NewPet(0);
        PlaceToy(XPoint(0, 150));
        // Set after NewPet, which would put it back to true.
        pet->safe = row.safe;
        pet->finished = false;
        pet->PounceOnSprite1(toy.get());
        Frame();
        EXPECT_EQ(Held(), nullptr);
        // Cue 2 is the moment of the grab. The frame before it shows that the pet does not hold
        // the toy early.
        Frame(2);
        EXPECT_EQ(Held() == toy.get(), row.safe);
        // The report depends on what is held when the action ends: the toy gives success, empty
        // paws give failure.
        Frame(-1, true);
        EXPECT_EQ(Calls(), std::vector<std::string>{row.report});
    }
}

TEST_F(StalkStatesTest, ASnagLeapHangsOnlyWhenItCanHoldOn)
{
    for (bool safe : {true, false}) {
        NewPet(0);
        PlaceToy(XPoint(0, -100));
        pet->safe = safe;
        pet->finished = false;
        pet->SnagPounceOnSprite1(toy.get());
        // Forgets the switch into the leap itself, so the first entry is the one made when the
        // leap ends.
        pet->switches.clear();
        Frame(-1, true);
        // The test for an empty list comes first, as a failed leap need not switch at all and
        // switches[0] would then not exist.
        EXPECT_EQ(!pet->switches.empty() && pet->switches[0] == eStateSnagHanging, safe);
        if (!safe) {
            EXPECT_EQ(Calls(), std::vector<std::string>{"step 4"});
        }
    }
}

TEST_F(StalkStatesTest, ReleasingTheButtonEndsTheHangingInThatFrame)
{
    struct Row {
        int size;
        bool cursorOutside;
        bool takes;
        const char* report;
    };
    CShlGlobals* g = Get_ShlGlobals();
    for (const Row& row : {Row{50, false, true, "step 3"}, Row{100, false, false, "step 3"},
                           Row{50, true, false, "step 4"}}) {
        NewPet(0);
        toy->SetAdjValue(eAdjSize, row.size);
        PlaceToy(XPoint(0, -100));
        // Button and cursor are global and keep the last row's values, so each row sets them
        // before the pet starts to hang.
        g->mRightButtonHistory[0] = true;
        g->mCursorHistory[0] = XPoint(300, 200);
        // Attaching is refused throughout, yet the first row still ends with the toy held: taking
        // it on release does not depend on this flag.
        pet->safe = false;
        pet->finished = false;
        // No leap came before, so the test supplies the target that the hanging state works on.
        pet->Perception().target = toy.get();
        pet->NewState(eStateSnagHanging);
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_TRUE(Calls().empty()) << "a held button keeps the pet hanging";
        EXPECT_EQ(Held(), nullptr);
        g->mRightButtonHistory[0] = false;
        // A negative x puts the cursor outside, which turns the release into a failure even for a
        // toy small enough to be taken.
        if (row.cursorOutside) g->mCursorHistory[0] = XPoint(-5, 200);
        // The script is still unfinished here, so it is the released button that ends the state,
        // not the end of an action.
        Frame();
        EXPECT_EQ(Calls(), std::vector<std::string>{row.report}) << row.size;
        EXPECT_EQ(Held() == toy.get(), row.takes) << row.size;
        EXPECT_EQ(pet->GetCurrentState(), eState);
    }
}

TEST_F(StalkStatesTest, AHangingPetIsDrawnWithItsPawUnderTheCursor)
{
    Get_ShlGlobals()->mCursorHistory[0] = XPoint(321, 123);
    // With the ball's offset of its number and 30, the pet's draw point must land at x 321 minus
    // the ball number and y 93.
    pet->SnagHangDraw();
    // The test pet has no ball model: the paw's point is its draw point moved by the ball number and 30 down.
    EXPECT_EQ(pet->GetBallPoint(pet->MapFromUBall(UBall(6))), XPoint(321, 123));
}

} // namespace
} // namespace behaviourtest
