// The script states: one action alone with the effects of its cues, one half of a paired action in step with a
// partner, and the recovery action that hands the pet back to its goals.
#include "Kovi/behaviour/states/ScriptStates.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Door.h"
#include "ScriptStateTestSupport.h"

#include <cmath>

namespace statetest {
namespace {

// Runs each state by calling Execute directly with its enter and leave flags: true, false enters,
// false, false is a frame in between, and false, true leaves. A test sets the pet's perception and
// staged fields, runs one or more frames, then reads the recorded actions, the goal manager's step
// reports and the pet's mScriptStates. One state object serves several pets, so what a test checks
// between frames is read from the pet. Only the fail-safe routine test goes through the pet's own
// UpdateState.
constexpr int kUseObject = 6;
constexpr int kScare = 18;
constexpr int kReleaseObject = 3;

class ScriptStatesTest : public StateWorldTest {
protected:
    void Frame(State& state, StagePet& pet) { state.Execute(pet, false, false); }

    StateMetascript m_meta;
    StateMaltoscript m_malto;
    StateFailSafeState m_failSafe;
};

TEST_F(ScriptStatesTest, TheRequestedActionIsPushedOnlyWhenThereIsOneAndItsEndSucceeds)
{
    // With 0 nothing is pushed, yet the step must still succeed once the script runs out. The
    // count of 0 before `ended` is set shows that entering alone reports no success.
    for (int requested : {0, 12}) {
        StagePet& pet = Pet();
        pet.Perception().action = requested;
        m_meta.Execute(pet, true, false);
        EXPECT_EQ(pet.actions, requested ? std::vector<int>{requested} : std::vector<int>{}) << requested;
        EXPECT_EQ(Steps(pet, 3), 0) << "the action has not ended";
        pet.ended = true;
        Frame(m_meta, pet);
        EXPECT_EQ(Steps(pet, 3), 1) << requested;
    }
}

TEST_F(ScriptStatesTest, AFrameThatAlreadySteppedTheScriptDoesNothingMore)
{
    StagePet& pet = Pet();
    m_meta.Execute(pet, true, false);
    pet.alreadyStepped = true;
    // An ended script would normally report success, as in the test above; here PopScript's true
    // return must win over it.
    pet.ended = true;
    Frame(m_meta, pet);
    EXPECT_EQ(Steps(pet, 3), 0);
}

TEST_F(ScriptStatesTest, UseObjectActsOnThePetTargetByItsAgeAndFamily)
{
    struct Row {
        const char* what;
        bool permitted;
        bool newborn;
        bool childOfTarget;
        std::vector<int> targetActions;
        bool nudged;
        int successes;
    };
    // A newborn gets action 32 pushed on it and the step goes on. A grown pet gets goal 65 and the
    // step succeeds, and a parent is spared the goal though the step succeeds all the same.
    // Without the permission the cue does nothing.
    const Row rows[] = {
        {"newborn target", true, true, false, {32}, false, 0},
        {"grown target", true, false, false, {}, true, 1},
        {"grown parent of the pet", true, false, true, {}, false, 1},
        {"no push-on-use permission", false, false, false, {}, false, 0},
    };
    for (const Row& row : rows) {
        StagePet& pet = Pet();
        StagePet& other = Pet(XRect(500, 300, 600, 400), "Other");
        other.newborn = row.newborn;
        if (row.childOfTarget) pet.parent = &other;
        pet.mScriptStates.pushOnUse = row.permitted;
        pet.Perception().partner = &other;
        m_meta.Execute(pet, true, false);
        pet.Cue({kUseObject});
        // With the script still running, a success counted below can come only from the cue.
        pet.ended = false;
        Frame(m_meta, pet);
        EXPECT_EQ(other.actions, row.targetActions) << row.what;
        const GoalToken* top = other.GetGoalManager()->GetActiveGoalToken();
        // The newborn and no-permission rows may leave no active goal at all, so the null check
        // comes before the kind is read.
        const bool nudged = top && top->kind == 65;
        EXPECT_EQ(nudged, row.nudged) << row.what;
        if (nudged) {
            EXPECT_EQ(top->priority, 100);
            EXPECT_EQ(top->target2.get(), &pet);
        }
        EXPECT_EQ(Steps(pet, 3), row.successes) << row.what;
    }
}

TEST_F(ScriptStatesTest, UseObjectOnAToyKicksIt)
{
    StagePet& pet = Pet();
    VrelSprite& ball = Put(XRect(420, 380, 440, 400), "Ball");
    pet.mScriptStates.pushOnUse = true;
    pet.Perception().target = &ball;
    m_meta.Execute(pet, true, false);
    pet.Cue({kUseObject});
    Frame(m_meta, pet);
    const XTPoint<double> v = ball.GetVelocity();
    // The kick's direction is left open and only its length is checked: a velocity of (3, 4) has
    // speed 5 and passes, while a toy left at rest has 0 and fails.
    const double speed = std::hypot(v.x, v.y);
    EXPECT_GE(speed, 4.9);
    EXPECT_LE(speed, 20.1);
    // Unlike use on a grown pet, a kick does not finish the step; the action plays on.
    EXPECT_EQ(Steps(pet, 3), 0);
}

TEST_F(ScriptStatesTest, AScareStartlesAPartnerOnlyWhileItPlaysAnActionItself)
{
    for (int partnerState : {1, 0}) {
        StagePet& pet = Pet();
        StagePet& other = Pet(XRect(500, 300, 600, 400), "Other");
        other.NewState(partnerState);
        // NewState makes a real switch, which may push actions of its own. Clearing the list
        // leaves only what the scare adds.
        other.actions.clear();
        pet.Perception().partner = &other;
        m_meta.Execute(pet, true, false);
        pet.Cue({kScare});
        Frame(m_meta, pet);
        EXPECT_EQ(other.actions, partnerState == 1 ? std::vector<int>{510} : std::vector<int>{}) << partnerState;
    }
}

TEST_F(ScriptStatesTest, ACoughedUpHairballWithNoToyModuleAimsTheRunningGoalAtTheCursor)
{
    StagePet& pet = Pet();
    // The goal starts with no targets, so finding the cursor as its first target afterwards shows
    // that the cue put it there.
    pet.GetGoalManager()->AddGoal(GoalToken(10, 50, nullptr, nullptr, -1, -1, -1));
    pet.Perception().action = 411;
    m_meta.Execute(pet, true, false);
    pet.Cue({kReleaseObject});
    Frame(m_meta, pet);
    EXPECT_EQ(pet.GetGoalManager()->GetActiveGoalToken()->target1.get(), static_cast<VrelSprite*>(m_cursor));
}

TEST_F(ScriptStatesTest, LeavingDeletesTheDirtOfADig)
{
    StagePet& pet = Pet();
    VrelSprite& dirt = Put(XRect(0, 0, 5, 5), "Dirt");
    pet.mScriptStates.dirt = &dirt;
    // The state is left without having been entered, so the clean-up must depend only on the dirt
    // the pet holds.
    m_meta.Execute(pet, false, true);
    // The dirt is marked for deletion rather than destroyed on the spot, which is why it can still
    // be asked here. The pet's own hold on it must be gone as well.
    EXPECT_TRUE(dirt.GetShouldIBeDeleted());
    EXPECT_FALSE(pet.mScriptStates.dirt);
}

// The pets' script dialog states (this pet's, the partner's) and whether they play in step.
TEST_F(ScriptStatesTest, PairedPetsAreInStepOnlyAsOneAndTwo)
{
    struct Row {
        int mine, theirs;
        bool inStep;
    };
    // The two must hold 1 and 2 in either order; equal values, or a 0 on either side, do not
    // count.
    const Row rows[] = {{1, 2, true}, {2, 1, true}, {1, 1, false}, {2, 2, false}, {0, 2, false}, {1, 0, false}};
    for (const Row& row : rows) {
        StagePet& pet = Pet();
        StagePet& other = Pet(XRect(500, 300, 600, 400), "Other");
        pet.Perception().partner = &other;
        pet.dialog = row.mine;
        other.dialog = row.theirs;
        m_malto.Execute(pet, true, false);
        EXPECT_EQ(pet.mScriptStates.scratch, row.inStep) << row.mine << "," << row.theirs;
        // The entering call already steps the script once when the pets are in step, so a paired
        // action loses no frame at its start.
        EXPECT_EQ(pet.pops, row.inStep ? 1 : 0) << "the script steps only in step";
    }
}

TEST_F(ScriptStatesTest, ThePetThatStartsSecondPlaysTheSecondHalf)
{
    StagePet& first = Pet();
    StagePet& second = Pet(XRect(500, 300, 600, 400), "Other");
    for (StagePet* p : {&first, &second}) {
        // Both pets hold the same pair of actions, so the pair itself cannot tell them apart: the
        // one entered first takes index 0 and the one entered second takes index 1.
        p->Perception().maltoActions[0] = 300;
        p->Perception().maltoActions[1] = 301;
    }
    first.Perception().partner = &second;
    second.Perception().partner = &first;
    m_malto.Execute(first, true, false);
    m_malto.Execute(second, true, false);
    EXPECT_EQ(first.actions, std::vector<int>{300});
    EXPECT_EQ(second.actions, std::vector<int>{301});
}

TEST_F(ScriptStatesTest, APartnerNeverInStepFailsTheStepOnFrame141)
{
    StagePet& pet = Pet();
    StagePet& other = Pet(XRect(500, 300, 600, 400), "Other");
    pet.Perception().partner = &other;
    m_malto.Execute(pet, true, false);
    // Entering counts as frame 1, so the loop's 139 calls bring the total to 140, the last frame
    // on which waiting is still allowed. Both dialog states stay 0 throughout, so the pets never
    // come into step.
    for (int frame = 2; frame <= 140; ++frame) Frame(m_malto, pet);
    EXPECT_EQ(Steps(pet, 4), 0) << "140 frames";
    Frame(m_malto, pet);
    EXPECT_EQ(Steps(pet, 4), 1) << "141 frames";
}

TEST_F(ScriptStatesTest, APartnerThatDropsOutFailsTheStepUnlessItFinishedFirst)
{
    struct Row {
        const char* what;
        bool finished;
        bool killed;
        int failures;
    };
    const Row rows[] = {
        {"partner left the action", false, false, 1},
        {"partner finished its half", true, false, 0},
        {"partner is gone", false, true, 1},
    };
    for (const Row& row : rows) {
        StagePet& pet = Pet();
        StagePet& other = Pet(XRect(500, 300, 600, 400), "Other");
        pet.Perception().partner = &other;
        pet.dialog = 1;
        other.dialog = 2;
        m_malto.Execute(pet, true, false);
        // Makes sure the pair was in step first; otherwise the rows would test the wait for a
        // partner instead of its loss.
        ASSERT_TRUE(pet.mScriptStates.scratch);
        other.dialog = 0;
        // Set by hand after the entry, standing in for the mark a partner leaves when its half
        // ends first.
        pet.mScriptStates.partnerFinished = row.finished;
        // Must follow the write to other.dialog, because Kill destroys the pet that `other` refers
        // to. The pet's partner pointer is null in the next frame.
        if (row.killed) Kill(&other);
        Frame(m_malto, pet);
        EXPECT_EQ(Steps(pet, 4), row.failures) << row.what;
    }
}

TEST_F(ScriptStatesTest, APairedActionWithNoPartnerFailsAtOnce)
{
    StagePet& pet = Pet();
    // With no partner there is no waiting: the entering call itself reports the failure, and
    // neither half is pushed.
    m_malto.Execute(pet, true, false);
    EXPECT_EQ(Steps(pet, 4), 1);
    EXPECT_TRUE(pet.actions.empty());
}

TEST_F(ScriptStatesTest, TheFirstToFinishMarksItsPartner)
{
    StagePet& pet = Pet();
    StagePet& other = Pet(XRect(500, 300, 600, 400), "Other");
    pet.Perception().partner = &other;
    other.NewState(2);
    pet.dialog = 1;
    other.dialog = 2;
    // Set before the entry, so the script runs out in the very frame that starts it. That single
    // call must both mark the partner and report this pet's own success.
    pet.ended = true;
    m_malto.Execute(pet, true, false);
    EXPECT_TRUE(other.mScriptStates.partnerFinished);
    EXPECT_EQ(Steps(pet, 3), 1);
}

TEST_F(ScriptStatesTest, TheFailSafeStateEndsWithGoalsOn)
{
    StagePet& pet = Pet();
    pet.GetGoalManager()->SetGoalProcessing(false);
    m_failSafe.Execute(pet, true, false);
    // Action 36 is pushed on entry, but goals stay off until it ends, so no goal can cut into the
    // recovery.
    EXPECT_EQ(pet.actions, std::vector<int>{36});
    EXPECT_FALSE(pet.GetGoalManager()->GetGoalProcessing()) << "the recovery action still plays";
    pet.ended = true;
    Frame(m_failSafe, pet);
    EXPECT_TRUE(pet.GetGoalManager()->GetGoalProcessing());

    // This pet's script never ends, so only the leaving call can turn its goals back on. Without
    // that, a pet switched out of the state early would be left with goals off.
    StagePet& cut = Pet(XRect(500, 300, 600, 400), "Cut short");
    cut.GetGoalManager()->SetGoalProcessing(false);
    m_failSafe.Execute(cut, true, false);
    m_failSafe.Execute(cut, false, true);
    EXPECT_TRUE(cut.GetGoalManager()->GetGoalProcessing()) << "left before its action ended";
}

TEST_F(ScriptStatesTest, TheFailSafeRoutineRecoversAPetExceptBehindADoor)
{
    // A latched door keeps a pet waiting behind it.
    Sprite_Case& shelf = MakeSprite<Sprite_Case>("Case", 500, XRect());
    shelf.InitCase(500);
    g_Oberon.MoveVrelToHost(shelf, *m_area, -1);
    g_Case = &shelf;
    shelf.GetDoor()->SetLatched(true);
    // States 14 and 15 are the ones a pet waits in behind the latched door. From those FailSafe
    // must change nothing, while from 0 and 1 it must switch to state 85.
    for (int from : {0, 1, 14, 15}) {
        StagePet& pet = Pet();
        pet.NewState(from);
        pet.actions.clear();
        // Turned on beforehand, so that finding goals off after the call shows FailSafe's own
        // effect.
        pet.GetGoalManager()->SetGoalProcessing(true);
        pet.FailSafe();
        const bool recovers = from != 14 && from != 15;
        EXPECT_EQ(pet.GetCurrentState(), recovers ? 85 : from) << from;
        if (!recovers) {
            Kill(&pet);
            continue;
        }
        EXPECT_EQ(pet.actions, std::vector<int>{36}) << from;
        EXPECT_FALSE(pet.GetGoalManager()->GetGoalProcessing()) << from;
        pet.ended = true;
        ++Get_ShlGlobals()->mFrameCount;
        // The pet's own update runs the state here, which also shows that state 85 is registered
        // and turns goals back on when its action ends.
        pet.UpdateState();
        EXPECT_TRUE(pet.GetGoalManager()->GetGoalProcessing()) << from;
        Kill(&pet);
    }
    g_Case = nullptr;
}

TEST_F(ScriptStatesTest, EatingInAPairedActionFeedsThePetAndNotesTheMeal)
{
    StagePet& pet = Pet();
    StagePet& other = Pet(XRect(500, 300, 600, 400), "Other");
    KoviInfo* record = pet.GetKoviInfo();
    ASSERT_NE(record, nullptr);
    tlvector<XBrain>* drives = pet.GetBiorhythms();
    // The count must exceed the fatness index before the drives are indexed, and a missing list
    // stops the test here instead of crashing it.
    ASSERT_TRUE(drives && drives->GetCount() > eBioFatness);
    (*drives)[eBioFullness].SetVal(20);
    (*drives)[eBioFatness].SetVal(20);
    pet.Perception().partner = &other;
    pet.dialog = 1;
    other.dialog = 2;
    // Raised before the entry because a pair already in step plays its first script step in that
    // same call, and no later frame follows.
    pet.Cue({17});
    m_malto.Execute(pet, true, false);
    const int fed = (*drives)[eBioFullness].GetVal() - 20;
    const int fattened = (*drives)[eBioFatness].GetVal() - 20;
    // The expected gain comes from the pet's own trait 15, mapped to 3 to 6 for fullness and 1 to
    // 4 for fatness, so the test does not depend on which pet record is loaded.
    EXPECT_EQ(fed, pet.MapTraitToRange(15, 3, 6));
    EXPECT_EQ(fattened, pet.MapTraitToRange(15, 1, 4));
    // Compared with no tolerance, so the clock's reading must not change between the meal and this
    // line.
    EXPECT_EQ(record->times[KoviInfoPOD::kLastFedTime], int32_t(XTimestamp::Now().GetTime()));
}

} // namespace
} // namespace statetest
