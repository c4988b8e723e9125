// The pet-door states: going out into the backyard, coming back in, waiting behind a latched door, and the doors
// a pet may use; one door per trip, one pet at a time.
#include "Kovi/behaviour/states/DoorStates.h"
#include "Engine/core/XApex.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Door.h"
#include "ScriptStateTestSupport.h"

#include <algorithm>

namespace statetest {
namespace {

// Walks pets through the door states by hand: a test sets the latch, the goals and the pet's
// wishes, calls NewState, then advances the frame count and updates the pet itself. What happened
// is read from the actions and state switches the pet recorded, the door's position and the host
// the pet ends in. In those lists 13 is going out, 14 peeking, 15 waiting behind the door, 16
// stepping in and 0 standing. Goals are normally off during a trip and come back on at its end,
// whether it succeeded or failed. The door is found through the global case, which tests clear to
// take it away.
bool Pushed(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

class DoorStatesTest : public StateWorldTest {
protected:
    // The case is initialised and placed in the area before a test asks for its door. The global
    // has to name it too, since the states look there and not at this fixture's pointer.
    void SetUp() override
    {
        StateWorldTest::SetUp();
        m_case = &MakeSprite<Sprite_Case>("Case", 500, XRect());
        m_case->InitCase(500);
        g_Case = m_case;
        g_Oberon.MoveVrelToHost(*m_case, *m_area, -1);
    }
    // The globals outlive the test, so they are put back before the world goes. The case pointer
    // is cleared first, as its sprite dies with that world.
    void TearDown() override
    {
        g_Case = nullptr;
        g_KoviApp.mInFrame = false;
        // A warning deferred to the next frame keeps its error raised until then.
        WarnErr::ForgetPending();
        XApex::theirError = XApex::lastClearedError = kErrNone;
        StateWorldTest::TearDown();
    }
    Sprite_Door& CaseDoor() { return *m_case->GetDoor(); }
    // A second door that stands in the area by itself, apart from the case. The rectangle is set
    // again after InitDoor so that the door ends up at the given place whatever the initialising
    // did to it.
    Sprite_Door& AddDoor(const XRect& rect, int16_t id)
    {
        Sprite_Door& door = MakeSprite<Sprite_Door>("Back", id, rect);
        door.InitDoor(id, "Back");
        door.SetDrawRect(rect);
        g_Oberon.MoveVrelToHost(door, *m_area, -1);
        return door;
    }
    // The pet is 100 pixels square and centred on the door point of the case. It uses the
    // fixture's own pointer, so it works even while the global case is null. The id matters where
    // several pets want the door at once.
    StagePet& PetAtDoor(int16_t id = 7)
    {
        StagePet& pet = Pet(XRect(0, 0, 100, 100));
        pet.SetSessionID(id);
        const XPoint c = CaseDoor().GetDoorPoint();
        pet.SetDrawRect(XRect(c.x - 50, c.y - 50, c.x + 50, c.y + 50));
        return pet;
    }
    // Frames of the pet's current state, each ending its action.
    void Run(StagePet& pet, int frames)
    {
        // Stays set after the call, so actions also end at once in frames the test steps by hand
        // later.
        pet.ended = true;
        for (int i = 0; i < frames; ++i) {
            ++Get_ShlGlobals()->mFrameCount;
            pet.UpdateState();
        }
    }
    bool GoalsOn(StagePet& pet) { return pet.GetGoalManager()->GetGoalProcessing(); }

    Sprite_Case* m_case = nullptr;
};

// The first frame ends the peek and starts the stepping in; the second ends that and leaves the
// pet standing. Goals start off so that finding them on afterwards proves the state turned them
// on.
TEST_F(DoorStatesTest, APetBroughtOutComesInThroughTheDoorWithGoalsOn)
{
    StagePet& pet = PetAtDoor();
    pet.GetGoalManager()->SetGoalProcessing(false);
    pet.NewState(eStatePreExitPetDoor);
    EXPECT_TRUE(pet.GetIsBehindPetDoor());
    EXPECT_TRUE(Pushed(pet.actions, 393)) << "it peeks out";
    Run(pet, 2);
    EXPECT_EQ(pet.switches, (std::vector<int>{14, 16, 0}));
    EXPECT_TRUE(GoalsOn(pet));
    EXPECT_FALSE(pet.GetIsBehindPetDoor());
    EXPECT_EQ(pet.GetInHost(), static_cast<Host*>(m_area));
    EXPECT_TRUE(pet.mScriptStates.inScene);
    EXPECT_FALSE(pet.mScriptStates.clipOn) << "stepping in clips no more";
    EXPECT_EQ(CaseDoor().GetOpen(), eDoorClosed);
}

// Goals that, once on, resume a plan which sends the pet walking at once, as a go-to plan does.
class WalkOnGoalsOn : public behaviourtest::RecordingGoalManager {
public:
    WalkOnGoalsOn(PetSprite* pet, VrelSprite* to) : RecordingGoalManager(pet), mPet(pet), mTo(to) {}
    void SetGoalProcessing(bool on) override
    {
        // Read before the base call changes it. Only a change from off to on sends the pet
        // walking; turning on goals that are already on gives no second command. The walk begins
        // inside this call, while the door state is still finishing.
        const bool was = GetGoalProcessing();
        RecordingGoalManager::SetGoalProcessing(on);
        if (on && !was) mPet->LocomoteToSprite1(mTo);
    }

private:
    PetSprite* mPet;
    VrelSprite* mTo;
};

// Turning the goals on can give the pet a new command at once. If the state made the pet stand
// after that, the stand would wipe out the walk, so the stand must come first. The second row
// checks the same order on the path where there is no door.
TEST_F(DoorStatesTest, ThePetsFirstCommandAfterComingInIsNotCutOffByItsStand)
{
    struct Row {
        const char* what;
        bool door;
    };
    for (const Row row : {Row{"through the door", true}, Row{"no door: put into the scene", false}}) {
        g_Case = row.door ? m_case : nullptr;
        StagePet& pet = PetAtDoor();
        VrelSprite& toy = Put<VrelSprite>(XRect(600, 500, 620, 520), "toy");
        auto* goals = new WalkOnGoalsOn(&pet, &toy);
        pet.goals = goals;
        pet.SetGoalManager(goals);
        // The new manager reacts only to a change, so it must be off before the state turns it on.
        goals->SetGoalProcessing(false);
        pet.NewState(row.door ? eStatePreExitPetDoor : eStateExitPetDoor);
        Run(pet, 3);
        EXPECT_TRUE(GoalsOn(pet)) << row.what;
        const int now = pet.GetCurrentState();
        EXPECT_TRUE(now == eStateLocomote || now == eStatePerformLocomote)
            << row.what << ": the walk its goals gave is still on, state " << now;
        // If no stand was recorded the search gives the end of the list and the comparison fails,
        // as it should. A missing walk would pass here, but the check on the current state above
        // catches it.
        const auto stand = std::find(pet.switches.begin(), pet.switches.end(), 0);
        const auto walk = std::find(pet.switches.begin(), pet.switches.end(), int(eStateLocomote));
        EXPECT_TRUE(stand < walk) << row.what << ": it stands first, then walks";
        // Each row leaves an empty stage, so the next pet doesn't find this one at the door.
        Kill(&toy);
        Kill(&pet);
    }
}

// The wish to stay out and the latch together send the pet from the peek into state 15 instead of
// 16. It stays there for as long as the latch holds, with its goals off.
TEST_F(DoorStatesTest, APetThatWouldRatherStayOutWaitsBehindALatchedDoorAndComesInOnceItOpens)
{
    StagePet& pet = PetAtDoor();
    CaseDoor().SetLatched(true);
    pet.mScriptStates.stayOutWish = true;
    pet.GetGoalManager()->SetGoalProcessing(false);
    // The peek ends; the waiting action that follows goes on.
    pet.endings = {false, true, false};
    pet.NewState(eStatePreExitPetDoor);
    ++Get_ShlGlobals()->mFrameCount;
    pet.UpdateState();
    EXPECT_EQ(pet.GetCurrentState(), eStateWaitBehindPetDoor);
    EXPECT_TRUE(Pushed(pet.actions, 135) || Pushed(pet.actions, 136)) << "it waits";
    for (int i = 0; i < 5; ++i) {
        ++Get_ShlGlobals()->mFrameCount;
        pet.UpdateState();
    }
    EXPECT_EQ(pet.GetCurrentState(), eStateWaitBehindPetDoor) << "the door is still latched";
    EXPECT_FALSE(GoalsOn(pet));
    CaseDoor().SetLatched(false);
    // Once the latch is off, the first frame moves the pet from waiting to stepping in and the
    // second lets it stand, which gives 14, 15, 16, 0.
    Run(pet, 2);
    EXPECT_EQ(pet.switches, (std::vector<int>{14, 15, 16, 0}));
    EXPECT_TRUE(GoalsOn(pet));
    EXPECT_EQ(pet.GetInHost(), static_cast<Host*>(m_area));
}

// One pet makes the whole round trip. On the way out, the first frame has it behind an open door,
// the second makes the door its host and lets go of the flap, and it is marked for deletion only
// once its drawing has left the door's frame.
TEST_F(DoorStatesTest, ADroppedPetGoesOutIntoTheBackyardAndCanComeBackIn)
{
    StagePet& pet = PetAtDoor();
    pet.GetGoalManager()->SetGoalProcessing(false);
    pet.NewState(eStateEnterPetDoor);
    EXPECT_EQ(pet.actions, std::vector<int>{127}) << "the walk in after a drop";
    Run(pet, 1);
    EXPECT_TRUE(pet.GetIsBehindPetDoor());
    EXPECT_EQ(CaseDoor().GetOpen(), eDoorOpenIn);
    Run(pet, 1);
    EXPECT_EQ(pet.GetInHost(), static_cast<Host*>(&CaseDoor())) << "hidden by the door";
    EXPECT_FALSE(CaseDoor().GetHeldOpen()) << "let go: it shuts once its swing has played";
    // The door closes in its own update, not in the pet's, so it has to be run here.
    CaseDoor().RunUpdate();
    EXPECT_EQ(CaseDoor().GetOpen(), eDoorClosed);
    EXPECT_EQ(Count(1, &pet), 1) << "the other pets are told";
    EXPECT_FALSE(pet.GetShouldIBeDeleted()) << "still in the frame of the door";
    // Stands in for the walk away, since the test's actions don't move the pet.
    pet.SetDrawRect(XRect(2000, 0, 2100, 100));
    Run(pet, 1);
    EXPECT_TRUE(pet.GetShouldIBeDeleted()) << "gone into the backyard";
    EXPECT_FALSE(pet.mScriptStates.inScene);

    // Taking back the mark lets the same pet return, with whatever its trip out left in its script
    // states.
    pet.SetShouldIBeDeleted(false);
    pet.NewState(eStatePreExitPetDoor);
    Run(pet, 3);
    EXPECT_EQ(pet.GetCurrentState(), 0);
    EXPECT_TRUE(GoalsOn(pet));
    EXPECT_EQ(pet.GetInHost(), static_cast<Host*>(m_area));
}

// The pet tries the flap with 134, turns back with 62 and then reports step 4. Goals go off when
// the attempt starts and must come back on, or the pet would be left with nothing to do.
TEST_F(DoorStatesTest, ALatchedDoorTurnsAWalkingPetBackAndTheStepFailsWithGoalsOn)
{
    StagePet& pet = PetAtDoor();
    CaseDoor().SetLatched(true);
    pet.GetGoalManager()->SetGoalProcessing(true);
    pet.NewState(eStateEnterPetDoor);
    EXPECT_EQ(pet.actions, std::vector<int>{134});
    EXPECT_FALSE(GoalsOn(pet));
    Run(pet, 1);
    EXPECT_EQ(pet.actions, (std::vector<int>{134, 62}));
    Run(pet, 1);
    EXPECT_EQ(Steps(pet, 4), 1);
    EXPECT_TRUE(GoalsOn(pet));
    EXPECT_FALSE(pet.GetIsBehindPetDoor());
}

// With no door the outcome is settled inside NewState, so no frame is run. Going out reports a
// failed step, while the three ways of coming in must still bring the pet back: standing, in front
// of the door and no longer clipped.
TEST_F(DoorStatesTest, WithNoDoorToUseGoingOutFailsAndComingInPutsThePetInTheScene)
{
    struct Row {
        const char* what;
        int state;
        bool noCase;
    };
    const Row rows[] = {
        {"going out, no case", 13, true},        {"peeking in, no case", 14, true},
        {"waiting, no case", 15, true},          {"stepping in, no case", 16, true},
        {"going out, small case elsewhere", 13, false}, {"peeking in, small case elsewhere", 14, false},
    };
    for (const Row& row : rows) {
        g_Case = row.noCase ? nullptr : m_case;
        // Size 2 is the small case, whose door isn't offered in this area. The other rows set size
        // 1, so the missing case is their only reason for having no door.
        m_case->SetCaseSize(row.noCase ? 1 : 2);
        StagePet& pet = PetAtDoor();
        pet.GetGoalManager()->SetGoalProcessing(false);
        pet.NewState(row.state);
        EXPECT_TRUE(GoalsOn(pet)) << row.what;
        if (row.state == eStateEnterPetDoor) {
            EXPECT_EQ(Steps(pet, 4), 1) << row.what;
        } else {
            EXPECT_EQ(pet.GetCurrentState(), 0) << row.what;
            EXPECT_FALSE(pet.GetIsBehindPetDoor()) << row.what;
            EXPECT_FALSE(pet.mScriptStates.clipOn) << row.what;
        }
        Kill(&pet);
    }
}

// The same small case is asked twice: in the ordinary area it offers no door, in the area of that
// name it does. The new area must be the current one and hold the case before the second question.
TEST_F(DoorStatesTest, TheSmallCaseOffersItsDoorInTheAdoptionCentre)
{
    m_case->SetCaseSize(2);
    EXPECT_EQ(FindPetDoor(), nullptr);
    m_areas.push_back(std::make_unique<worldtest::FloorArea>("ADOPTION CENTER"));
    Area& centre = *m_areas.back();
    g_Oberon.AddArea(centre);
    centre.InitHost(eOpenAll, false, 0);
    g_Oberon.SetNextArea("ADOPTION CENTER");
    g_Oberon.RunTransitions();
    g_Oberon.MoveVrelToHost(*m_case, centre, -1);
    EXPECT_EQ(FindPetDoor(), &CaseDoor()) << "the name is matched whatever its letter case";
}

// The choice is made once, on entering the state, and kept in the pet's script states. Eight seeds
// vary the draw; for each, only the chosen door may open and take the pet in.
TEST_F(DoorStatesTest, WithTwoDoorsThePetUsesTheOneItChoseThroughout)
{
    Sprite_Door& back = AddDoor(XRect(600, 300, 650, 380), 901);
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        platform::GlobalRandom().Seed(seed);
        StagePet& pet = PetAtDoor();
        pet.NewState(eStateEnterPetDoor);
        Sprite_Door* chosen = dynamic_cast<Sprite_Door*>(pet.mScriptStates.door.get());
        // Stops the test here, because the lines below use the pointer.
        ASSERT_NE(chosen, nullptr);
        Sprite_Door* other = chosen == &back ? &CaseDoor() : &back;
        Run(pet, 1);
        EXPECT_EQ(chosen->GetOpen(), eDoorOpenIn) << seed;
        EXPECT_EQ(other->GetOpen(), eDoorClosed) << seed;
        Run(pet, 1);
        EXPECT_EQ(pet.GetInHost(), static_cast<Host*>(chosen)) << seed;
        Kill(&pet);
        // The doors are shared by all seeds, so the used one is finished with before the next pet
        // chooses.
        chosen->SetDone();
    }
}

// The pet with id 8 is created, sent and updated ahead of the one with id 7. The lower id
// therefore has to win by its number, as every other order favours the other pet.
TEST_F(DoorStatesTest, TwoReturningPetsComeInOneAtATime)
{
    // A third pet on its way in holds both back until it is through.
    StagePet& third = PetAtDoor(5);
    third.NewState(eStateExitPetDoor);
    StagePet& second = PetAtDoor(8);
    StagePet& first = PetAtDoor(7);
    second.NewState(eStatePreExitPetDoor);
    first.NewState(eStatePreExitPetDoor);
    EXPECT_FALSE(Pushed(first.actions, 393));
    EXPECT_FALSE(Pushed(second.actions, 393));
    // Leaving state 16 is what frees the door for the two behind it.
    third.NewState(0);
    // The first one's peek ends at once; its stepping in goes on.
    first.endings = {true};
    for (int frame = 0; frame < 3; ++frame) {
        ++Get_ShlGlobals()->mFrameCount;
        second.UpdateState();
        first.UpdateState();
        EXPECT_FALSE(Pushed(second.actions, 393)) << "while the first is at the door, frame " << frame;
    }
    EXPECT_TRUE(Pushed(first.actions, 393)) << "the lower id goes first";
    EXPECT_EQ(first.GetCurrentState(), eStateExitPetDoor);
    Run(first, 1);
    EXPECT_EQ(first.GetCurrentState(), 0) << "in and done";
    Run(second, 2);
    EXPECT_TRUE(Pushed(second.actions, 393));
    // Holding back happens inside state 14: no 15 appears in the list, and the peek isn't entered
    // a second time.
    EXPECT_EQ(second.switches, (std::vector<int>{14, 16, 0}));
    EXPECT_TRUE(GoalsOn(second));
}

// A dependent id marks a pet as having young with it. The first pet's second entry would raise the
// warning again if the states didn't remember having given it. While the app is in a frame the
// warning is put off, so it can be counted as pending.
TEST_F(DoorStatesTest, TwoMothersWithTheirYoungGetTheWarningOnce)
{
    g_KoviApp.mInFrame = true;
    StagePet& one = PetAtDoor(7);
    StagePet& two = PetAtDoor(8);
    one.SetDependentID(20);
    two.SetDependentID(21);
    one.NewState(eStateExitPetDoor);
    two.NewState(eStateExitPetDoor);
    one.NewState(0);
    one.NewState(eStateExitPetDoor);
    EXPECT_EQ(WarnErr::PendingWarnings(), 1u);
}

TEST_F(DoorStatesTest, OneMotherAloneGetsNoWarning)
{
    g_KoviApp.mInFrame = true;
    StagePet& one = PetAtDoor(7);
    // A second pet without young, which shows that it is mothers that are counted and not pets.
    PetAtDoor(8);
    one.SetDependentID(20);
    one.NewState(eStateExitPetDoor);
    EXPECT_EQ(WarnErr::PendingWarnings(), 0u);
}

// An overlap of 15 pixels with the stage counts as being on it, one of 5 does not. An awake pet
// turns back by action 19. A sleeping dog is moved instead, just as far as the edge: from -150 to
// -50 it shifts by 50, so that its right side ends at 0.
TEST_F(DoorStatesTest, APetOffTheStageTurnsBackTowardsIt)
{
    struct Row {
        const char* what;
        XRect rect;
        bool asleepDog;
        bool acts;
        std::vector<int> actions;
        std::vector<int> stored;
        XPoint moved;
    };
    const Row rows[] = {
        {"inside", XRect(300, 300, 400, 400), false, false, {}, {}, XPoint()},
        {"overlapping the edge by more than the margin", XRect(-85, 300, 15, 400), false, false, {}, {}, XPoint()},
        {"overlapping only within the margin", XRect(-95, 300, 5, 400), false, true, {19}, {}, XPoint()},
        {"right of the stage", XRect(900, 300, 1000, 400), false, true, {19}, {}, XPoint()},
        {"below the stage", XRect(300, 700, 400, 800), false, true, {19}, {}, XPoint()},
        {"a sleeping dog left of the stage is shifted in", XRect(-150, 300, -50, 400), true, true, {}, {188},
         XPoint(50, 0)},
        {"a sleeping dog below the stage is shifted up", XRect(300, 700, 400, 800), true, true, {}, {188},
         XPoint(0, -50)},
    };
    for (const Row& row : rows) {
        StagePet& pet = Pet(row.rect);
        pet.asleep = row.asleepDog;
        // The sleeping rows need both the sleep flag and species value 1; the others use 0.
        pet.SetAdjValue(eAdjChrz, row.asleepDog ? 1 : 0);
        const XPoint before = pet.GetDrawPoint();
        EXPECT_EQ(pet.IfOffscreenThenAnimateOnscreen(), row.acts) << row.what;
        EXPECT_EQ(pet.actions, row.actions) << row.what;
        EXPECT_EQ(pet.stored, row.stored) << row.what;
        const XPoint after = pet.GetDrawPoint();
        EXPECT_EQ(XPoint(after.x - before.x, after.y - before.y), row.moved) << row.what;
        // Asked again in the same state the answer is no for every row, including the awake pets,
        // which haven't moved and are still off the stage.
        EXPECT_FALSE(pet.IfOffscreenThenAnimateOnscreen()) << "once per state: " << row.what;
        Kill(&pet);
    }
}

} // namespace
} // namespace statetest
