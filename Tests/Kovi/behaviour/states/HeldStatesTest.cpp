// The held and dropped states on a pet in the hand's world: the grab turns goals off, letting go drops the pet,
// and the drop decides between a throw, a wall catch, a fall and a landing by the hand's last move; a fall
// beside the shelf lands after a bounded number of repeats.
#include "Kovi/behaviour/BehaviourTestSupport.h"
#include "Kovi/behaviour/states/HeldStates.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/HandWorld.h"
#include "Kovi/world/Ledge.h"
#include "Model/script/ScriptVerbs.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace worldtest {
namespace {

using behaviourtest::RecordingGoalManager;

// A pet whose actions finish when the test says, and whose pushes, sounds and answers are the test's.
class HeldStatesHandPet : public TestBreed<PetSprite> {
public:
    // Installs a goal manager that records its calls, switches goal processing on, then empties
    // the record. That order matters: the first entry a test sees is then one its own steps
    // caused, so a test can expect "goals off" at the front.
    HeldStatesHandPet()
    {
        goals = new RecordingGoalManager(this);
        SetGoalManager(goals);
        goals->SetGoalProcessing(true);
        goals->calls.clear();
    }
    // Stands in for the script player. While `ready` is false the current action counts as still
    // running; once it is true every call reports that the steps ran out, so a state under test
    // moves on in its next update. The result pointer may be null.
    bool PopScript(int* result) override
    {
        if (result) *result = ready ? kStepStackRanOut : 0;
        return false;
    }
    bool GetIsNewborn() const override { return newborn; }
    bool GetIsInfant() const override { return infant; }
    bool GetIsDependent() const override { return dependent; }
    bool AreWeNearPetDoor() const override { return atDoor; }
    Ledge* GetLedgeNearby() override { return ledge; }
    int GetOverallEmotionValue(int kind) const override
    {
        // An emotion the test did not set reads as 0, so a pet with an empty map is neither scared
        // nor cross.
        const auto it = emotions.find(kind);
        return it != emotions.end() ? it->second : 0;
    }
    bool AmIHostChar() const override { return host; }
    VrelSprite* GetBasketNearby() override { return basket; }
    int GetInitialBasketPeekType(VrelSprite*) override { return peekType; }
    void PushUAction(int u) override { actions.push_back(u); }
    // Cat actions share the list with the plain ones but are stored negated, so Pushed(-524) asks
    // for cat action 524 and cannot be confused with plain action 524.
    void PushCatAction(int a) override { actions.push_back(-a); }
    void PushScriptElements(std::initializer_list<int32_t> elements) override
    {
        // Only the leading element, the verb, is kept and its arguments are dropped. The list must
        // not be empty, because its first element is read unchecked.
        verbs.push_back(*elements.begin());
    }
    void MapAndPlayPetSound(PetSoundType s) override { sounds.push_back(s); }
    int GetSpriteRotation1(VrelSprite* sprite) const override
    {
        // The override answers for this pet alone; any other sprite, such as the cursor, still
        // gets its real rotation.
        return sprite == this ? rotation : PetSprite::GetSpriteRotation1(sprite);
    }
    bool IsSpriteJuxtaposedWithShelf1(VrelSprite* sprite, bool strict) override
    {
        return sprite == this ? shelf : PetSprite::IsSpriteJuxtaposedWithShelf1(sprite, strict);
    }
    int GetTraitValue2(const CharacterSprite* who, BehaviorTrait trait) const override
    {
        // A trait missing from the map reads as a middling 50, and so does every trait of another
        // character, whatever this pet's map holds.
        const auto it = traits.find(trait);
        return who == this && it != traits.end() ? it->second : 50;
    }
    void NewState(int state) override
    {
        // The state is noted before the base class runs, so if entering it switches to a further
        // state at once, the list still shows both in the order they were entered.
        states.push_back(state);
        PetSprite::NewState(state);
    }
    bool Pushed(int u) const { return std::find(actions.begin(), actions.end(), u) != actions.end(); }
    bool Verb(int v) const { return std::find(verbs.begin(), verbs.end(), v) != verbs.end(); }

    // The same manager as the one given to SetGoalManager, kept with its recording type. A test
    // that installs another manager must set both, or it reads the record of the old one.
    RecordingGoalManager* goals;
    // True means the action or script last pushed has ended. Left true, it lets the pet choose
    // something new on each update; left false, it freezes the pet in what it is doing.
    bool ready = false;
    bool newborn = false;
    bool infant = false, dependent = false, atDoor = false;
    Ledge* ledge = nullptr;
    std::map<int, int> emotions;
    bool host = false;
    VrelSprite* basket = nullptr;
    int peekType = 0;
    bool shelf = false;
    int rotation = 0;
    std::map<int, int> traits;
    // These logs only grow. A test that looks for something in them has to clear them first, or an
    // entry from an earlier row will satisfy the check.
    std::vector<int> actions, sounds, verbs, states;
};

class HeldStatesTest : public HandWorldTest {
protected:
    // The world comes up first, then the behaviour registry, then the pet that uses both. The
    // fixed seed makes the random choice of reactions the same on each run.
    void SetUp() override
    {
        HandWorldTest::SetUp();
        SBehaviorRegistry::Initialize();
        platform::GlobalRandom().Seed(99);
        // The pet is 200 wide and 100 high; the rows of the throw test keep this size and shift
        // only its centre.
        m_pet = &Put<HeldStatesHandPet>(XRect(100, 300, 300, 400), "Pet");
        m_pet->SetPhysical(false);
        m_pet->SetAdjValue(eAdjChrz, 0);
        Get_ShlGlobals()->mShlMode = eShlNormal;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the registry goes while the world still stands.
        SBehaviorRegistry::Finalize();
        HandWorldTest::TearDown();
    }
    // The shell's input of one frame, without running the world.
    void Input(XPoint at, bool right)
    {
        CShlGlobals* g = Get_ShlGlobals();
        // Slot 0 is the newest frame. Both histories move up one slot and the tenth entry drops
        // off; the copy runs backward because source and target overlap, and a forward copy would
        // smear slot 0 over the whole array.
        std::copy_backward(g->mCursorHistory, g->mCursorHistory + 9, g->mCursorHistory + 10);
        std::copy_backward(g->mRightButtonHistory, g->mRightButtonHistory + 9, g->mRightButtonHistory + 10);
        g->mCursorHistory[0] = at;
        g->mRightButtonHistory[0] = right;
        ++g->mFrameCount;
    }
    // The hand takes the pet as a right press on it does.
    void Grab(XPoint at)
    {
        // The press goes into the history before the state is entered, so the held state finds the
        // button down and the hand at this point from its first look.
        Input(at, true);
        m_pet->SetGrabbing(m_cursor, m_cursor);
        m_pet->NewState(eStateHeld);
    }
    // The hand moves by `move` in its last frame and lets go.
    void Release(XPoint at, XPoint move)
    {
        // Two frames are needed. The first, with the button still down, fixes the hand's previous
        // point; the second moves it and lifts the button. From (150, 320) with a move of (-41, 0)
        // the newest two points are (109, 320) and (150, 320), so the hand's last move is exactly
        // `move`.
        Input(at, true);
        m_pet->UpdateState();
        Input(XPoint(at.x + move.x, at.y + move.y), false);
        m_pet->UpdateState();
    }

    HeldStatesHandPet* m_pet = nullptr;
};

// Follows one whole hold: grab, five frames of reactions, release, landing. `ready` stays true
// from the first reaction on, so the single update after the release is enough to end the landing
// and move to the next state.
TEST_F(HeldStatesTest, TheGrabTurnsGoalsOffAndLettingGoDropsThePetWhichLandsAndGivesGoalsBack)
{
    Grab(XPoint(200, 320));
    EXPECT_EQ(m_pet->GetCurrentState(), eStateHeld);
    EXPECT_FALSE(m_pet->GetGoalManager()->GetGoalProcessing());
    EXPECT_TRUE(m_pet->Pushed(115));
    EXPECT_TRUE(m_pet->Verb(eVerbEnableSwing1));
    m_pet->ready = true;
    for (int i = 0; i < 5; ++i) {
        Input(XPoint(200, 320), true);
        m_pet->UpdateState();
    }
    EXPECT_EQ(m_pet->GetCurrentState(), eStateHeld) << "the hand still holds it";
    EXPECT_EQ(m_pet->mHeld.counter, 5) << "one reaction a frame once the grab's action ended";
    Release(XPoint(200, 320), XPoint(0, 0));
    EXPECT_EQ(m_pet->GetGrabbing(), nullptr);
    EXPECT_TRUE(m_pet->Pushed(125)) << "a plain landing";
    m_pet->UpdateState();
    // Dropped ends in state 11; until that is built its stand-in gives the pet its goals back.
    const std::vector<int> expected = {eStateHeld, eStateDropped, eStateGimmeSpace};
    // Guards the range built below, which would run past the end of a shorter list. Only the first
    // three states are compared, as the pet may go on to others.
    ASSERT_GE(m_pet->states.size(), 3u);
    EXPECT_EQ(std::vector<int>(m_pet->states.begin(), m_pet->states.begin() + 3), expected);
    EXPECT_TRUE(m_pet->GetGoalManager()->GetGoalProcessing());
    EXPECT_EQ(m_pet->goals->calls.front(), "goals off");
}

// Angles run 256 to the full turn. The move (-100, -45) points left, which is 64, plus about 17
// for its rise, giving 81 over a distance of about 110, so it falls; (-100, -41) adds only about
// 16 and stops at 80. A move of (60, 60) gives 32, far below the limit, however quick it is.
TEST_F(HeldStatesTest, TheHandsLastMoveDecidesBetweenThrowWallCatchAndFall)
{
    // No row sets both `wall` and `falls`. A row with neither expects the ordinary release: the
    // throw verb is pushed and no fall is requested.
    struct Row {
        const char* name;
        int centreX;
        XPoint move;
        bool wall;
        bool falls;
    };
    // The pet is 200 wide (size 100) and faces left wall-wards; the wall catch needs 40 < d < 150 and the
    // thrown point within the size of the wall; a fall needs the hand's angle past 80 with d above 50, the angle
    // taken from the hand's previous point to its point now (0 straight down the screen, 128 straight up).
    const Row rows[] = {
        {"d 40 is no wall catch", 150, {-40, 0}, false, false},
        {"d 41 near the wall is one", 150, {-41, 0}, true, false},
        {"d 149 near the wall is one", 500, {-149, 0}, true, false},
        {"d 150 is no wall catch", 500, {-150, 0}, false, false},
        {"far from the wall", 600, {-60, 0}, false, false},
        {"angle exactly 80 does not fall", 600, {-100, -41}, false, false},
        {"angle 81 falls", 600, {-100, -45}, false, true},
        {"straight up by 50 does not fall", 600, {0, -50}, false, false},
        {"straight up by 51 falls", 600, {0, -51}, false, true},
        {"flung up by 60 falls", 600, {0, -60}, false, true},
        {"set down while the hand moves down by 60 lands", 600, {0, 60}, false, false},
        {"down and to the side by 60 lands", 600, {60, 60}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pet->SetDrawRect(XRect(row.centreX - 100, 300, row.centreX + 100, 400));
        m_pet->rotation = 40;
        // The previous row's entries must go, since a wall catch or a fall left in the list would
        // count for this row too.
        m_pet->actions.clear();
        m_pet->verbs.clear();
        // Held false through the release, so the action chosen on the drop is still running when
        // it is checked and `requested` has not moved on.
        m_pet->ready = false;
        m_pet->NewState(eState);
        Grab(XPoint(row.centreX, 320));
        Release(XPoint(row.centreX, 320), row.move);
        ASSERT_EQ(m_pet->GetCurrentState(), eStateDropped);
        // A wall catch pushes both cat actions and leaves out the throw verb; any other release
        // pushes the verb. For rows without a wall the check only rules out the two actions
        // together.
        EXPECT_EQ(m_pet->Pushed(-524) && m_pet->Pushed(-304), row.wall);
        EXPECT_EQ(m_pet->Verb(eVerbThrowMe0), !row.wall);
        EXPECT_EQ(m_pet->Pushed(132), row.falls);
        EXPECT_EQ(m_pet->mHeld.requested, row.falls ? 132 : 0);
    }
}

// Each row changes one thing about the pet or the shell, then checks three moments in turn: the
// diversion flag straight after the grab, the tiredness level after one reaction, and the actions
// and state after the release.
TEST_F(HeldStatesTest, ReactionsFollowTheModeWordPrideAndTheRunningGoal)
{
    struct Row {
        const char* name;
        std::function<void(HeldStatesHandPet&)> arrange;
        // Actions that must turn up somewhere between the grab and the release; others may be
        // pushed as well.
        std::vector<int> pushed;
        bool socialDiversion;
        int tiredAfterReaction; // -1: either 65 or 100
        // A value of -1 leaves the state after landing unchecked.
        int endState;
    };
    const Row rows[] = {
        {"mode word 0 keeps every reaction plain", [](HeldStatesHandPet&) { Get_ShlGlobals()->mShlMode = EShlMode(0); },
         {597, 598, 599}, true, 0, eStateGimmeSpace},
        {"a proud pet starts out tired, its social diversion off",
         [](HeldStatesHandPet& p) { p.traits[7] = 100; }, {115}, false, -1, -1},
        {"a newborn in the hand closes its eyes", [](HeldStatesHandPet& p) { p.newborn = true; }, {119, 117}, true, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pet->NewState(eState);
        m_pet->actions.clear();
        m_pet->traits.clear();
        m_pet->newborn = false;
        Get_ShlGlobals()->mShlMode = eShlNormal;
        // Runs after the resets, so they can't wipe out its changes, and before the grab, which
        // already settles the diversion flag.
        row.arrange(*m_pet);
        m_pet->ready = false;
        Grab(XPoint(200, 320));
        EXPECT_EQ(m_pet->mHeld.socialDiversion, row.socialDiversion);
        m_pet->ready = true;
        Input(XPoint(200, 320), true);
        m_pet->UpdateState();
        if (row.tiredAfterReaction == -1)
            EXPECT_TRUE(m_pet->Perception().heldLevel == 65 || m_pet->Perception().heldLevel == 100);
        else
            EXPECT_EQ(m_pet->Perception().heldLevel, row.tiredAfterReaction);
        // Stops the reactions, so the release's first frame, where the hand still holds the pet,
        // does not choose another one.
        m_pet->ready = false;
        Release(XPoint(200, 320), XPoint(0, 0));
        for (int u : row.pushed) EXPECT_TRUE(m_pet->Pushed(u)) << u;
        if (row.endState >= 0) {
            m_pet->ready = true;
            m_pet->UpdateState();
            EXPECT_EQ(m_pet->states.back(), row.endState);
        }
        Get_ShlGlobals()->mShlMode = eShlNormal;
    }
}

// A goal manager whose running goal is the bedtime goal.
class BedtimeGoals : public RecordingGoalManager {
public:
    using RecordingGoalManager::RecordingGoalManager;
    // Hands out the address of a member, so the token is good for as long as this manager lives.
    // It is reported as running without ever having been added as a goal.
    GoalToken* GetActiveGoalToken() override { return &bedtime; }
    GoalToken bedtime{eGoalPutToBed, 90, nullptr, nullptr, -1, -1, -1};
};

// Goals come back on landing, but the pet stays in the dropped state instead of moving to make
// room, because the bedtime goal is still the active one.
TEST_F(HeldStatesTest, APetPutToBedGoesBackToItsPlanInsteadOfMakingRoom)
{
    auto* goals = new BedtimeGoals(m_pet);
    m_pet->SetGoalManager(goals);
    m_pet->goals = goals;
    goals->SetGoalProcessing(true);
    Grab(XPoint(200, 320));
    Release(XPoint(200, 320), XPoint(0, 0));
    // Cleared after the release, so the exact comparison below sees only what the landing update
    // did: one call, and no "goals off" from the grab.
    m_pet->goals->calls.clear();
    m_pet->ready = true;
    m_pet->UpdateState();
    EXPECT_EQ(m_pet->GetCurrentState(), eStateDropped);
    EXPECT_EQ(m_pet->goals->calls, std::vector<std::string>{"goals on"});
}

// The hand does not move on release, so its distance is 0 and the fall can come only from the
// shelf.
TEST_F(HeldStatesTest, AFallBesideTheShelfLandsAfterItsLastRepeat)
{
    m_pet->shelf = true;
    Grab(XPoint(200, 320));
    Release(XPoint(200, 320), XPoint(0, 0));
    ASSERT_EQ(m_pet->mHeld.requested, 132) << "the shelf makes the pet fall";
    m_pet->ready = true;
    // The first 132, pushed on the drop itself, is thrown away here; the count below therefore
    // covers the repeats alone and equals kMostFallRepeats exactly.
    m_pet->actions.clear();
    // The loop normally ends when the request changes to 133. The five extra frames are a margin
    // that keeps the test finite, and failing, should the fall go on without end.
    for (int frame = 0; frame < kMostFallRepeats + 5 && m_pet->mHeld.requested == 132; ++frame) {
        Input(XPoint(200, 320), false);
        m_pet->UpdateState();
    }
    EXPECT_EQ(m_pet->mHeld.requested, 133);
    EXPECT_EQ(std::count(m_pet->actions.begin(), m_pet->actions.end(), 132), kMostFallRepeats);
    EXPECT_EQ(m_pet->actions.back(), 133);
    EXPECT_EQ(m_pet->GetDepthFix(), 20000) << "in front of the shelf while it falls";
    for (int frame = 0; frame < 2; ++frame) {
        Input(XPoint(200, 320), false);
        m_pet->UpdateState();
    }
    EXPECT_EQ(m_pet->GetCurrentState(), eStateGimmeSpace) << "landed, and making room with its goals back";
    EXPECT_TRUE(m_pet->GetGoalManager()->GetGoalProcessing());
}

TEST_F(HeldStatesTest, APetInTheHandIsTheShellsHeldPet)
{
    // Emptied first, so the check can only pass through what the grab itself sets.
    Get_ShlGlobals()->mHeldPet = nullptr;
    Grab(XPoint(200, 320));
    EXPECT_EQ(Get_ShlGlobals()->mHeldPet.get(), m_pet);
}

// A calm pet (never afraid, never cross, not bold) held by the hand, choosing a new reaction every frame.
TEST_F(HeldStatesTest, ACalmPetHeldAtAPetDoorStrugglesAndGetsCrossThere)
{
    struct Row {
        const char* name;
        bool atDoor;
        bool struggles, cross;
    } const rows[] = {
        {"at a pet door", true, true, true},
        {"away from doors", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pet->NewState(eState);
        // Assigning the map replaces all earlier traits. Trait 2 at 0 keeps the pet from being
        // bold, so the door alone makes the difference between the two rows.
        m_pet->traits = {{2, 0}, {3, 100}};
        m_pet->atDoor = row.atDoor;
        m_pet->ready = false;
        Grab(XPoint(200, 320));
        // Cleared after the grab, so the action of being picked up is not taken for a reaction.
        m_pet->actions.clear();
        m_pet->sounds.clear();
        m_pet->ready = true;
        // With `ready` true each frame chooses afresh, so 300 frames give a random choice ample
        // chances to show a struggle, or to show that none comes.
        for (int frame = 0; frame < 300; ++frame) {
            Input(XPoint(200, 320), true);
            m_pet->UpdateState();
        }
        ASSERT_EQ(m_pet->GetCurrentState(), eStateHeld);
        EXPECT_EQ(m_pet->Pushed(120), row.struggles);
        // Only a cross pet makes these sounds while held (a cat's last one is 54).
        const bool crossSounds = std::any_of(m_pet->sounds.begin(), m_pet->sounds.end(),
                                             [](int s) { return s == 25 || s == 7 || s == 54; });
        EXPECT_EQ(crossSounds, row.cross);
        Release(XPoint(200, 320), XPoint(0, 0));
    }
}

// A goal manager that notes the goals added and the stack emptied.
class DropGoals : public RecordingGoalManager {
public:
    using RecordingGoalManager::RecordingGoalManager;
    // Goals are noted by kind and not passed on to the base class, so none of them starts and
    // changes the pet while the test looks.
    void AddGoal(const GoalToken& goal) override { calls.push_back("add " + std::to_string(goal.kind)); }
    void DeleteAllGoalsBeyondIndex(int, bool) override { calls.push_back("delete all"); }
};

// A banner sprite whose event captions are twenty numbered ones.
class HeldStatesNumberedBanner : public BannerSprite {
public:
    bool GetBannerDataFromFile(const char*, tlvector<Banner>& out) const override
    {
        // Makes the captions "event0" to "event19" without reading a file, so a test can tell from
        // the text alone which entry was shown. The last one is the caption expected at the door.
        for (int i = 0; i < 20; ++i) {
            Banner b;
            std::snprintf(b.source, sizeof b.source, "event%d", i);
            out.Append(b);
        }
        return true;
    }
};

// A young pet let go at a pet door: set down by its carrier it keeps its goals; put down by the hand it is told
// it may not go through alone, and an infant pauses.
TEST_F(HeldStatesTest, AYoungPetLetGoAtAPetDoorPausesUnlessItsCarrierSetItDown)
{
    HeldStatesNumberedBanner banner;
    banner.InitBannerSprite(150);
    auto* goals = new DropGoals(m_pet);
    m_pet->SetGoalManager(goals);
    m_pet->goals = goals;
    HeldStatesHandPet& carrier = Put<HeldStatesHandPet>(XRect(100, 200, 300, 300), "Carrier");
    struct Row {
        const char* name;
        // All three rows are dependent pets at a door; `infant` separates the one that also gets a
        // pause goal from the older one that only gets the caption.
        bool byCarrier, infant;
        std::vector<std::string> goals;
        const char* banner;
    } const rows[] = {
        {"an infant set down by its carrier", true, true, {}, ""},
        {"an infant put down by the hand", false, true, {"delete all", "add " + std::to_string(eGoalPause)}, "event19"},
        {"an older young one put down by the hand", false, false, {}, "event19"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pet->NewState(eState);
        m_pet->dependent = true;
        m_pet->infant = row.infant;
        m_pet->atDoor = true;
        m_pet->ready = false;
        // The caption is shared by all banners and outlives a row. Without this reset the last row
        // would pass on the "event19" left by the row before it.
        BannerAble::s_BEvent = Banner();
        if (row.byCarrier) {
            // With a carrier there is no button to lift: the pet counts as held while `carriedBy`
            // is set, and the release is told by clearing it and raising `droppedFlag`. One update
            // then does what takes Release two frames.
            m_pet->Perception().carriedBy = &carrier;
            Input(XPoint(200, 320), false);
            m_pet->NewState(eStateHeld);
            // The carrier lets go.
            m_pet->Perception().carriedBy = nullptr;
            m_pet->Perception().droppedFlag = true;
            goals->calls.clear();
            Input(XPoint(200, 320), false);
            m_pet->UpdateState();
        } else {
            Grab(XPoint(200, 320));
            goals->calls.clear();
            Release(XPoint(200, 320), XPoint(0, 0));
        }
        ASSERT_EQ(m_pet->states.back(), eStateDropped);
        std::vector<std::string> added;
        // Keeps only goals added and the stack emptied; the "goals on" and "goals off" entries
        // also in the record are not what this row is about.
        for (const std::string& c : goals->calls)
            if (c.rfind("add", 0) == 0 || c == "delete all") added.push_back(c);
        EXPECT_EQ(added, row.goals);
        EXPECT_STREQ(BannerAble::s_BEvent.source, row.banner);
        // Leaving the dropped state is what clears the flag, which must not carry over into the
        // next hold.
        m_pet->NewState(eState);
        EXPECT_FALSE(m_pet->Perception().droppedFlag) << "the release is forgotten once the pet has landed";
    }
}

// The drop needs both a ledge that allows pets and one with some width: the last row's bounds run
// from 100 to 100, so it is refused although pets are allowed.
TEST_F(HeldStatesTest, APetDroppedOntoALedgeThatTakesPetsGoesOnItsList)
{
    struct Row {
        const char* name;
        XRect bounds;
        bool petsAllowed;
        bool onLedge;
    } const rows[] = {
        {"a ledge that takes pets", XRect(100, 420, 400, 430), true, true},
        {"a ledge that takes no pets", XRect(100, 420, 400, 430), false, false},
        {"a ledge with no extent", XRect(100, 420, 100, 430), true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The ledge lives for one row only, so the pet has to leave its state and forget the
        // pointer at the end of the row, before the ledge is destroyed.
        Ledge ledge(row.bounds, false, row.petsAllowed);
        m_pet->ledge = &ledge;
        m_pet->NewState(eState);
        // Cleared after the reset to the idle state, so an entry from the row before can't be
        // found by the search below.
        m_pet->states.clear();
        Grab(XPoint(200, 320));
        Release(XPoint(200, 320), XPoint(0, 0));
        // Searches all states since the grab and not just the current one, so the check holds even
        // if the pet has already moved on from the ledge state.
        const bool switched =
            std::find(m_pet->states.begin(), m_pet->states.end(), eStateDroppedOntoLedge) != m_pet->states.end();
        EXPECT_EQ(switched, row.onLedge);
        const auto& listed = ledge.GetInterestedSprites();
        const bool inList = std::any_of(listed.begin(), listed.end(),
                                        [&](const XTSmartPtr<VrelSprite>& s) { return s.get() == m_pet; });
        EXPECT_EQ(inList, row.onLedge);
        m_pet->NewState(eState);
        m_pet->ledge = nullptr;
    }
}

// The reactions of a pet held by the hand, chosen again each time one ends: a scared pet struggles sadly and
// never gets cross, a cross one struggles crossly, a bold one fights on once held a while, a calm one tires,
// and a proud one is too tired to struggle at all.
TEST_F(HeldStatesTest, TheHeldReactionsFollowFearCrossnessBoldnessAndTiredness)
{
    // `actions` is the upper bound and `seenActions` the lower: the calm pet may show 116, 123,
    // 124 or 129, must show 116 and 123, and fails the row by showing 120, the struggle.
    struct Row {
        const char* name;
        std::map<int, int> emotions, traits;
        std::set<int> actions;     // every reaction is one of these
        std::set<int> seenActions; // and each of these comes
        std::set<int> soundsNever;
    };
    const std::set<int> sad = {57, 32}, cross = {25, 7, 54};
    // The second row sets fear and crossness both to 60 and still forbids the cross sounds, which
    // pins down that fear wins. The proud row differs from the calm one only in trait 7, and that
    // removes 116 and 123.
    const Row rows[] = {
        {"scared", {{6, 60}}, {{2, 0}}, {120, 123, 116, 124, 129}, {120}, cross},
        {"scared and cross", {{6, 60}, {4, 60}}, {{2, 0}}, {120, 123, 116, 124, 129}, {120}, cross},
        {"cross", {{4, 60}}, {{2, 0}, {3, 100}}, {120, 123, 116, 124, 129}, {120}, sad},
        {"bold", {}, {{2, 100}, {3, 100}}, {120, 123, 116, 124, 129}, {120, 123}, {57, 32, 25, 7, 54}},
        {"calm", {}, {{2, 0}, {3, 100}}, {123, 116, 124, 129}, {116, 123}, {57, 32, 25, 7, 54}},
        {"proud", {}, {{2, 0}, {3, 100}, {7, 100}}, {124, 129}, {124, 129}, {57, 32, 25, 7, 54}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pet->NewState(eState);
        m_pet->emotions = row.emotions;
        m_pet->traits = row.traits;
        m_pet->ready = false;
        Grab(XPoint(200, 320));
        m_pet->actions.clear();
        m_pet->sounds.clear();
        m_pet->ready = true;
        for (int frame = 0; frame < 300; ++frame) {
            Input(XPoint(200, 320), true);
            m_pet->UpdateState();
        }
        ASSERT_EQ(m_pet->GetCurrentState(), eStateHeld);
        // Turned into a set so that each kind of reaction is reported once, not up to 300 times.
        const std::set<int> got(m_pet->actions.begin(), m_pet->actions.end());
        for (int u : got) EXPECT_TRUE(row.actions.count(u)) << "reaction " << u;
        for (int u : row.seenActions) EXPECT_TRUE(got.count(u)) << "never reacted with " << u;
        for (int s : m_pet->sounds) EXPECT_FALSE(row.soundsNever.count(s)) << "sound " << s;
        m_pet->ready = false;
        Release(XPoint(200, 320), XPoint(0, 0));
    }
    m_pet->emotions.clear();
}

// Where a pet let go goes first: the host walks off at a door, a pet near a basket peeks into it, but not one
// with young or one that is young.
TEST_F(HeldStatesTest, ThePetLetGoTakesTheHostAndBasketShortcuts)
{
    // This manager only notes the goals, so the host's walk to the door is seen as an entry and
    // does not start.
    auto* goals = new DropGoals(m_pet);
    m_pet->SetGoalManager(goals);
    m_pet->goals = goals;
    VrelSprite& basket = Put<VrelSprite>(XRect(500, 350, 600, 420), "Basket");
    struct Row {
        const char* name;
        // The two basket rows differ only in `dependent`, which shows that being young is enough
        // to shut off the basket shortcut.
        bool host, atDoor, nearBasket, dependent;
        std::vector<std::string> goals;
        int state; // -1: the pet lands where it is
    } const rows[] = {
        {"the host at a door walks off", true, true, false, false,
         {"delete all", "add " + std::to_string(eGoalGoToSprite)}, -1},
        {"a pet near a basket", false, false, true, false, {}, eStateDroppedInBasket},
        {"a young pet near a basket", false, false, true, true, {}, -1},
        {"a pet anywhere else", false, false, false, false, {}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pet->NewState(eState);
        m_pet->host = row.host;
        m_pet->atDoor = row.atDoor;
        m_pet->dependent = row.dependent;
        m_pet->basket = row.nearBasket ? &basket : nullptr;
        // Both the basket and a peek type other than 0 are supplied together; away from the basket
        // both are cleared.
        m_pet->peekType = row.nearBasket ? 1 : 0;
        Grab(XPoint(200, 320));
        goals->calls.clear();
        m_pet->states.clear();
        Release(XPoint(200, 320), XPoint(0, 0));
        std::vector<std::string> added;
        for (const std::string& c : goals->calls)
            if (c.rfind("add", 0) == 0 || c == "delete all") added.push_back(c);
        EXPECT_EQ(added, row.goals);
        // For -1 the pet must still be in the plain dropped state. That includes the host at the
        // door, whose shortcut is a goal and not a change of state.
        EXPECT_EQ(m_pet->GetCurrentState(), row.state == -1 ? int(eStateDropped) : row.state);
        m_pet->NewState(eState);
    }
    m_pet->host = m_pet->atDoor = m_pet->dependent = false;
    m_pet->basket = nullptr;
}

} // namespace
} // namespace worldtest
