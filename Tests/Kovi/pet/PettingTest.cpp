// Petting: the body regions of the balls, the hand's movement, the modes a pet warms up through and the petting
// state's strokes, with the hand and the tactile mouse driven through the shell's input.
#include "Engine/sound/MMouseDevice.h"
#include "Kovi/behaviour/states/PettingStates.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/HandWorld.h"
#include "Platform/ControlDevice.h"
#include "Support/TestBreed.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace worldtest {
namespace {

// A pet petted on a chosen ball whose every action finishes at once; what it pushes and says is recorded.
class PettedPet : public TestBreed<PetSprite> {
public:
    int WhichBallBeingPet() override { return ball; }
    // The flag kStepStackRanOut is what tells a caller that the action is over. With ready false
    // the result is 0, and the action seems to go on for as long as the test wants.
    bool PopScript(int* result) override
    {
        if (result) *result = ready ? kStepStackRanOut : 0;
        return false;
    }
    bool GetIsNewborn() const override { return newborn; }
    void PushUAction(int u) override { actions.push_back(u); }
    // Species actions are stored negated, so that species action 186 cannot be mistaken for
    // UAction 186 in the same list.
    void PushCatAction(int a) override { actions.push_back(-a); }
    void PushDogAction(int a) override { actions.push_back(-a); }
    void MapAndPlayPetSound(PetSoundType s) override { sounds.push_back(s); }

    int ball = -1;
    bool ready = true;
    bool newborn = false;
    std::vector<int> actions;
    std::vector<int> sounds;
};

// A tactile mouse that accepts everything and remembers the codes it was sent.
class FakeTactileMouse : public platform::ControlDevice {
public:
    // The list belongs to the test and is only borrowed here, so it must outlive the device.
    explicit FakeTactileMouse(std::vector<uint32_t>* codes) : m_codes(codes) {}
    bool Control(uint32_t code, const void*, uint32_t, void* out, uint32_t outSize, uint32_t* returned) override
    {
        m_codes->push_back(code);
        if (out && outSize >= 4) *static_cast<uint32_t*>(out) = 0xFFFF;
        if (returned) *returned = outSize;
        return true;
    }

private:
    std::vector<uint32_t>* m_codes;
};

class PettingTest : public HandWorldTest {
protected:
    void SetUp() override
    {
        HandWorldTest::SetUp();
        m_pet = &Put<PettedPet>(XRect(200, 200, 400, 400), "Pet");
        m_pet->SetPhysical(false);
        // The value 1 makes the pet a dog and 0 a cat; tests that need a cat change it themselves.
        m_pet->SetAdjValue(eAdjChrz, 1);
    }
    // One frame of the petting state with the hand at `at` and the left button as given.
    void Stroke(XPoint at, bool left = true)
    {
        CShlGlobals* g = Get_ShlGlobals();
        // Entries 0 to 8 move to 1 to 9, leaving slot 0 for the newest and dropping the oldest.
        // The ranges overlap with the target further on, so the copy has to run from the back; a
        // forward copy would spread entry 0 over the whole history.
        std::copy_backward(g->mLeftButtonHistory, g->mLeftButtonHistory + 9, g->mLeftButtonHistory + 10);
        std::copy_backward(g->mCursorHistory, g->mCursorHistory + 9, g->mCursorHistory + 10);
        g->mLeftButtonHistory[0] = left;
        g->mCursorHistory[0] = at;
        // The cursor sprite has to be moved as well as the history, since GetCursorMovement
        // follows the sprite's draw point.
        m_cursor->SetDrawPointForSpriteOnly(at);
        m_state.Execute(*m_pet, false, false);
    }
    void Enter()
    {
        // Region 1 puts the pet in state 52 with mode 2, and this must come before the state's
        // entering call, which differs from a stroke by its first flag.
        m_pet->PetRegionSwitch(1);
        m_state.Execute(*m_pet, true, false);
    }
    void FillModes(int mode)
    {
        // Warming up depends on the recent modes agreeing, so one new entry is not enough and the
        // whole history is overwritten.
        for (int i = 0; i < PettingRecord::kModeHistory; ++i) m_pet->SetPettingMode(mode);
    }

    PettedPet* m_pet = nullptr;
    StatePetting m_state;
};

// "1-6 8 14" -> {1, 2, 3, 4, 5, 6, 8, 14}
std::set<int> Balls(const char* text)
{
    std::set<int> out;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        // For "1-6" the dash is at 1, giving "1" and "6"; for "8" there is no dash, so the whole
        // item is both first and last. Ball numbers must not be negative, as a leading dash would
        // be read as a range.
        const size_t dash = item.find('-');
        const int first = std::stoi(item.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        for (int b = first; b <= last; ++b) out.insert(b);
    }
    return out;
}

TEST_F(PettingTest, EveryDogAndCatBallLiesInItsRegion)
{
    struct Row {
        int region;
        const char* dog;
        const char* cat;
    };
    const Row rows[] = {
        {1, "1-6 8 14 17 25-30 32 38 41 52 55", "8-11 14 15 24 27 28 57-62"},
        {2, "15 18 39 42 50 51 53 54 56 63 64", "4-7 29-31 36-40 55 56"},
        {3, "9-11 13 23 33-35 37 47", "16-23 34 35 63 64"},
        {4, "0 12 20-22 24 36 44-46", "0 1 41 42 49-54"},
        {5, "57-62", "43-48"},
        {7, "19 43 49", "3 25 26"},
    };
    for (int chrz : {0, 1}) {
        m_pet->SetAdjValue(eAdjChrz, chrz);
        // The sweep runs past both ends of the tables to cover the fallbacks: -1 means no ball and
        // gives region 0, while any other unlisted ball gives 6, such as -3, 70 or a dog's 7.
        for (int ball = -3; ball <= 70; ++ball) {
            int expected = ball == -1 ? 0 : 6;
            for (const Row& row : rows)
                if (Balls(chrz ? row.dog : row.cat).count(ball)) expected = row.region;
            m_pet->ball = ball;
            EXPECT_EQ(m_pet->WhichRegionBeingPet(), expected) << (chrz ? "dog" : "cat") << " ball " << ball;
        }
    }
    m_pet->SetAdjValue(eAdjChrz, 2);
    // Ball 1 is in region 1 for a dog and region 4 for a cat, so a result of 6 shows that neither
    // table was used.
    m_pet->ball = 1;
    EXPECT_EQ(m_pet->WhichRegionBeingPet(), 6) << "neither cat nor dog";
}

TEST_F(PettingTest, TheFirstStrokeMeasuresOneAndLaterOnesTheHandsWay)
{
    Enter();
    EXPECT_EQ(m_pet->GetCurrentState(), 52);
    EXPECT_EQ(m_pet->GetPettingModeHistory(0), 2);
    m_cursor->SetDrawPointForSpriteOnly(XPoint(300, 300));
    // No stroke has been recorded yet, so there is no earlier point to measure from and the
    // movement counts as 1.
    EXPECT_EQ(m_pet->GetCursorMovement(), 1);
    m_pet->ball = 1;
    Stroke(XPoint(300, 300));
    Stroke(XPoint(300, 300));
    EXPECT_EQ(m_pet->mPetting.previousCursor, XPoint(300, 300));
    m_cursor->SetDrawPointForSpriteOnly(XPoint(306, 308));
    // The hand moved 6 across and 8 down, and the straight distance is the root of 36 + 64, which
    // is 10; adding the two would give 14.
    EXPECT_EQ(m_pet->GetCursorMovement(), 10);
}

TEST_F(PettingTest, APetWhoseRecentModesDifferNeverWarmsUp)
{
    for (int i = 0; i < PettingRecord::kModeHistory; ++i) m_pet->SetPettingMode(i % 2 ? 2 : 3);
    for (int i = 0; i < 500; ++i) ASSERT_FALSE(m_pet->IsPetGettingMoreIntimate());
    FillModes(3);
    int raised = 0;
    for (int i = 0; i < 500; ++i) raised += m_pet->IsPetGettingMoreIntimate();
    // At three in four, 500 tries give about 375, so a limit of 300 leaves ample room for chance.
    EXPECT_GT(raised, 300) << "a dog in mode 3 warms up three times in four";
}

TEST_F(PettingTest, TheModeHistoryKeepsTheFortyNewest)
{
    // The 41st entry pushes out the first, so the newest is 41 at index 0 and the oldest is 2 at
    // index 39. Index 40 is past the end and reads as 0.
    for (int i = 1; i <= 41; ++i) m_pet->SetPettingMode(i);
    EXPECT_EQ(m_pet->GetPettingModeHistory(0), 41);
    EXPECT_EQ(m_pet->GetPettingModeHistory(39), 2);
    EXPECT_EQ(m_pet->GetPettingModeHistory(40), 0);
}

TEST_F(PettingTest, ACatsModeFourPlaysTheModeFiveActionsWithItsOwn)
{
    m_pet->SetAdjValue(eAdjChrz, 0);
    m_pet->ball = 1;
    Enter();
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // A stroke can change the mode, so the history is set back to 4 before each one.
        FillModes(4);
        m_pet->actions.clear();
        Stroke(XPoint(300 + i % 2 * 20, 300));
        if (m_pet->GetCurrentState() != 52) {
            Enter();
            continue;
        }
        // Actions count only if the pet is still in mode 4 after the stroke; otherwise those
        // pushed on a change to another mode would be mixed in.
        if (m_pet->GetPettingModeHistory(0) == 4)
            for (int a : m_pet->actions) seen.insert(a);
    }
    EXPECT_TRUE(seen.count(186));
    EXPECT_TRUE(seen.count(187));
    for (int dogOnly : {166, 197, 198, 200}) EXPECT_FALSE(seen.count(dogOnly)) << dogOnly;
}

TEST_F(PettingTest, ABrushKeepsTheModeAtTwoAndTheHandsAnimationAsItIs)
{
    VrelSprite& brush = Put(XRect(0, 0, 10, 10), "Brush");
    brush.SetAdjValue(eAdjToyz, 6);
    brush.SetPhysical(false);
    VrelSprite::s_UserGrab = &brush;
    m_pet->ball = 1;
    Enter();
    for (int i = 0; i < 100; ++i) {
        Stroke(XPoint(300 + i % 2 * 15, 300));
        if (m_pet->GetCurrentState() != 52) Enter();
        ASSERT_EQ(m_pet->GetPettingModeHistory(0), 2);
    }
    m_pet->UpdatePettingCursor();
    m_pet->UpdatePettingCursor();
    EXPECT_TRUE(m_cursor->sounds.empty()) << "no petting animation while a brush is held";
    // The grab is a static member, so it would carry over into later tests if it were left set.
    VrelSprite::s_UserGrab = nullptr;
}

TEST_F(PettingTest, ANewbornPushesItsOneActionAndNeverChangesMode)
{
    m_pet->newborn = true;
    m_pet->ball = 1;
    Enter();
    // The mode must stay at the 2 that Enter gave it. The loop stops when the pet leaves state 52,
    // since what it pushes after that is not part of petting.
    for (int i = 0; i < 60 && m_pet->GetCurrentState() == 52; ++i) {
        m_pet->actions.clear();
        Stroke(XPoint(300 + i % 2 * 20, 300));
        EXPECT_EQ(m_pet->GetPettingModeHistory(0), 2);
        for (int a : m_pet->actions) EXPECT_EQ(a, 428);
    }
}

TEST_F(PettingTest, TheTactileMouseSoftensWhilePettingAndIsRestoredOnRelease)
{
    std::vector<uint32_t> codes;
    platform::SetControlDeviceOpener([&codes](const char*, platform::ControlDeviceError*) {
        return std::unique_ptr<platform::ControlDevice>(new FakeTactileMouse(&codes));
    });
    CShlGlobals* g = Get_ShlGlobals();
    if (!g->mTactileMouse) g->mTactileMouse = std::make_unique<MMouseDevice>();
    g->mTactileMouse->Open(nullptr);
    ASSERT_TRUE(g->mTactileMouse->IsOpen());
    m_pet->ball = 1;
    // An unfinished action keeps the pet in the middle of its stroke, so the force changes seen
    // below come from the button alone.
    m_pet->ready = false;
    Enter();
    Stroke(XPoint(300, 300), true);
    EXPECT_FLOAT_EQ(g->mTactileMouse->GetLastForce(), 0.6f);
    // The codes from the first stroke are dropped, so any eSetForce found afterwards must come
    // from the second, where the force is already 0.6.
    codes.clear();
    Stroke(XPoint(300, 300), true);
    EXPECT_TRUE(std::find(codes.begin(), codes.end(), uint32_t(MMouseDevice::eSetForce)) == codes.end())
        << "already soft: nothing sent";
    Stroke(XPoint(300, 300), false);
    EXPECT_FLOAT_EQ(g->mTactileMouse->GetLastForce(), 1.0f);
    EXPECT_EQ(codes.back(), uint32_t(MMouseDevice::eDisable));
    // The opener captures the local list and the fake device points to it, so both must be gone
    // before the test returns.
    platform::SetControlDeviceOpener(nullptr);
    g->mTactileMouse.reset();
}

TEST_F(PettingTest, SensitiveRegionsUpsetThePetAndOthersStartPettingAtModeTwo)
{
    struct Case {
        int region, state, action;
    };
    // The upsetting regions come first, so regions 1 and 7 also show that the pet leaves state 55
    // and that its newest mode goes from 1 back to 2. An action of -1 means that the pushed
    // actions are not checked.
    const Case cases[] = {{3, 55, 190}, {4, 55, 193}, {1, 52, -1}, {7, 52, -1}};
    for (const Case& c : cases) {
        m_pet->actions.clear();
        m_pet->PetRegionSwitch(c.region);
        EXPECT_EQ(m_pet->GetCurrentState(), c.state) << c.region;
        EXPECT_EQ(m_pet->GetPettingModeHistory(0), c.state == 55 ? 1 : 2);
        if (c.action >= 0) {
            EXPECT_EQ(m_pet->actions, std::vector<int>{c.action});
        }
    }
}

} // namespace
} // namespace worldtest
