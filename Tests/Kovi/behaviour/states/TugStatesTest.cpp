// Tug of war between two pets and against the cursor: who lets go and how the tug ends, goal processing that
// comes back whenever a tug is left, the steal, and the user pulling a toy out of a pet's mouth.
#include "BoutTestSupport.h"
#include "Engine/sound/DxSound.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Platform/AudioHeadless.h"
#include "Platform/PathResolver.h"
#include "Support/AudioBackendChoice.h"
#include "Support/WaveImage.h"
#include "TestFiles.h"

#include <algorithm>

namespace behaviourtest {
namespace {

// The plan step reports among the goal manager's calls.
std::vector<std::string> Steps(const std::vector<std::string>& calls)
{
    std::vector<std::string> steps;
    for (const std::string& c : calls)
        if (c.rfind("step", 0) == 0) steps.push_back(c);
    return steps;
}

class TugStatesTest : public BoutTest {
protected:
    void SetUp() override
    {
        BoutTest::SetUp();
        PlaceToy(XPoint(300, 300));
        cursorStandIn.SetDrawRect(XRect(0, 0, 2, 2));
    }
    void TearDown() override
    {
        VrelSprite::s_CursorSprite = nullptr;
        BoutTest::TearDown();
    }
    void PlaceToy(XPoint at) { toy.SetDrawRect(XRect(at.x - 5, at.y - 5, at.x + 5, at.y + 5)); }
    // a holds the toy and tugs; b pulls on the other end.
    void StartPetTug()
    {
        a->held = &toy;
        a->NewState(eStateTugger);
        b->NewState(eStateTuggee);
    }
    // b pulls on the toy the cursor holds, as the user's press on it starts it. b holds it in its mouth, which
    // stands where the toy is.
    void StartCursorTug()
    {
        const XPoint mouth = b->GetBallPoint(b->MapFromUBall(UBall(3)));
        b->location.x += toy.GetDrawPoint().x - mouth.x;
        b->location.y += toy.GetDrawPoint().y - mouth.y;
        VrelSprite::s_CursorSprite = &cursorStandIn;
        b->held = &toy;
        b->Perception().target = &cursorStandIn;
        b->Perception().userTugging = true;
        Buttons(true);
        b->NewState(eStateTuggee);
    }
    void Buttons(bool down)
    {
        Get_ShlGlobals()->mLeftButtonHistory[0] = down;
        Get_ShlGlobals()->mRightButtonHistory[0] = false;
    }
    bool GoalsOn(BoutPet& pet) { return pet.GetGoalManager()->GetGoalProcessing(); }

    ToySprite3D toy;
    ToySprite3D cursorStandIn;
};

TEST_F(TugStatesTest, ATuggeeWhosePartnerLetsGoEndsByDistanceAndAction)
{
    struct Row {
        bool cursor;
        int moved;
        int action;
        int endState;   // -1: the tug just ends where it is
        int endAction;
    } const rows[] = {
        {false, 10, 203, -1, 0}, {false, 11, 203, eStateTugEnd, 212}, {false, 11, 210, -1, 0},
        {true, 10, 203, -1, 0},  {true, 11, 203, eStateTugEnd, 213},  {true, 40, 210, -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.cursor ? "cursor" : "pet") << " moved " << r.moved << " action "
                                        << r.action);
        a->NewState(0);
        b->NewState(0);
        PlaceToy(XPoint(300, 300));
        if (r.cursor)
            StartCursorTug();
        else
            StartPetTug();
        b->ClearRecords();
        b->Perception().action = r.action;
        b->finished = false;
        PlaceToy(XPoint(300 + r.moved, 300));
        if (r.cursor)
            Buttons(false);
        else
            a->NewState(0);
        SetFrame(++frame);
        b->UpdateState();
        if (r.endState == -1) {
            EXPECT_EQ(b->GetCurrentState(), eStateTuggee);
            EXPECT_TRUE(b->switches.empty());
            EXPECT_FALSE(b->mBouts.tugging);
            EXPECT_FALSE(b->Perception().userTugging) << "the hand may tug or pet again";
            EXPECT_TRUE(GoalsOn(*b));
        } else {
            EXPECT_EQ(b->GetCurrentState(), r.endState);
            EXPECT_EQ(b->pushed.back(), r.endAction);
        }
        VrelSprite::s_CursorSprite = nullptr;
    }
}

// The pet faces down the screen (rotation 0), so a pull away from it moves the toy down. The angle of the toy's
// move is taken from where the tug was anchored to where the toy is now.
TEST_F(TugStatesTest, ACursorTugHoldsOnThroughAPullAwayAndLetsGoWhenPushed)
{
    struct Row {
        const char* name;
        int pose;
        std::vector<XPoint> moves; // the toy's offsets from the anchor, one per frame
        bool stillTugging;
        int referenceAngle;
    } const rows[] = {
        {"pulled 5 px away", 15, {{0, 5}}, true, 0},
        {"pulled 5 px away and back", 15, {{0, 5}, {0, 0}}, true, 0},
        {"pushed 5 px towards the pet", 15, {{0, -5}}, false, 0},
        {"pulled 5 px away, then pushed past the anchor", 15, {{0, 5}, {0, -5}}, false, 0},
        {"pulled away further than it holds", 15, {{0, 31}}, false, 0},
        // Off the tug pose a move of over 20 px re-anchors: the facing turns 2 steps towards the pull.
        {"pulled 25 px to the right", 1, {{25, 0}}, true, -2},
        {"pulled 25 px to the left", 1, {{-25, 0}}, true, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        a->NewState(0);
        b->NewState(0);
        b->rotation = 0;
        b->SetPosition(r.pose);
        PlaceToy(XPoint(300, 300));
        StartCursorTug();
        b->ClearRecords();
        for (XPoint move : r.moves) {
            PlaceToy(XPoint(300 + move.x, 300 + move.y));
            SetFrame(++frame);
            b->UpdateState();
        }
        EXPECT_EQ(b->mBouts.tugging, r.stillTugging);
        EXPECT_EQ(b->Perception().userTugging, r.stillTugging);
        EXPECT_EQ(b->detaches.empty(), r.stillTugging) << "a pet that lets go gives the toy up";
        if (r.stillTugging) {
            EXPECT_EQ(b->mBouts.referenceAngle, r.referenceAngle);
        }
        VrelSprite::s_CursorSprite = nullptr;
    }
}

// The toy the hand grabs may hang a little off the mouth when the press comes; the pet takes it back into its
// mouth at once, and that is no pull of the hand's.
TEST_F(TugStatesTest, ACursorTugStartedOnAToyOffTheMouthIsNoPull)
{
    StartCursorTug();
    b->NewState(0);
    b->ClearRecords();
    PlaceToy(XPoint(340, 300));
    b->NewState(eStateTuggee);
    const XPoint mouth = b->GetBallPoint(b->MapFromUBall(UBall(3)));
    EXPECT_EQ(toy.GetDrawPoint(), mouth);
    for (int i = 0; i < 3; ++i) {
        SetFrame(++frame);
        b->UpdateState();
    }
    EXPECT_TRUE(b->mBouts.tugging);
    EXPECT_TRUE(b->detaches.empty()) << "the pet keeps the toy";
}

TEST_F(TugStatesTest, LeavingATugForAnyOtherStateTurnsGoalsBackOn)
{
    for (int state : {eStateTugger, eStateTuggee, eStateTugEnd, eStateTuggingToSnagging}) {
        SCOPED_TRACE(state);
        a->NewState(0);
        b->NewState(0);
        b->held = &toy;
        b->mBouts.tugging = true;
        b->GetGoalManager()->SetGoalProcessing(false);
        a->NewState(state);
        a->mBouts.tugging = true;
        a->GetGoalManager()->SetGoalProcessing(false);
        a->NewState(0);
        EXPECT_TRUE(GoalsOn(*a));
        EXPECT_FALSE(a->mBouts.tugging);
    }
}

TEST_F(TugStatesTest, TwoPetsThatBothHoldTheToyBecomeOneTuggerAndOneTuggee)
{
    a->held = &toy;
    b->held = &toy;
    a->NewState(eStateTugger);
    b->NewState(eStateTugger);
    Frame();
    EXPECT_EQ(a->GetCurrentState(), eStateTuggee);
    EXPECT_EQ(b->GetCurrentState(), eStateTugger);
    EXPECT_EQ(a->Perception().action, 203) << "the tuggee's pull after 207";
    EXPECT_NE(std::find(a->pushed.begin(), a->pushed.end(), 207), a->pushed.end());
    Frame();
    EXPECT_EQ(a->GetCurrentState(), eStateTuggee);
    EXPECT_EQ(b->GetCurrentState(), eStateTugger);
}

TEST_F(TugStatesTest, ADogLyingDownGetsUpBeforeItPulls)
{
    b->SetPosition(8);
    a->held = &toy;
    a->NewState(eStateTugger);
    b->NewState(eStateTuggee);
    ASSERT_GE(b->pushed.size(), 3u);
    EXPECT_EQ(b->pushed[0], 216);
    EXPECT_EQ(b->resets.back(), eResetHard);
    b->NewState(0);
    b->SetPosition(1);
    b->ClearRecords();
    b->NewState(eStateTuggee);
    EXPECT_EQ(std::count(b->pushed.begin(), b->pushed.end(), 216), 0);
}

TEST_F(TugStatesTest, ATugEndsWithTheEndActionAndGoalsBackOn)
{
    StartPetTug();
    b->finished = a->finished = false;
    a->NewState(0);
    PlaceToy(XPoint(340, 300));
    Frame();
    ASSERT_EQ(b->GetCurrentState(), eStateTugEnd);
    EXPECT_FALSE(GoalsOn(*b));
    b->finished = true;
    Frame();
    EXPECT_TRUE(GoalsOn(*b));
    EXPECT_FALSE(b->mBouts.tugging);
    EXPECT_EQ(b->GetCurrentState(), eStateTugEnd) << "the plan moves it on";
}

TEST_F(TugStatesTest, StealingTakesThePartnersToyOrFails)
{
    struct Row {
        const char* name;
        bool partnerHolds, toyChanges, safe;
        std::vector<std::string> calls;
        int state;
    } const rows[] = {
        {"takes it", true, false, true, {}, eStateTugger},
        {"nothing to take", false, false, true, {"step 4"}, eStateStealToyAttempt},
        {"the toy changed", true, true, true, {"step 4"}, eStateStealToyAttempt},
        {"not safe", true, false, false, {"step 4"}, eStateStealToyAttempt},
    };
    ToySprite3D other;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        a->NewState(0);
        b->NewState(0);
        a->ClearRecords();
        b->ClearRecords();
        a->held = nullptr;
        b->held = r.partnerHolds ? &toy : nullptr;
        a->safeToAttach = r.safe;
        a->finished = true;
        b->finished = false;
        a->StealToyFromSprite1(b.get());
        if (r.toyChanges) b->held = &other;
        SetFrame(++frame);
        a->UpdateState();
        EXPECT_EQ(Steps(a->goals->calls), r.calls);
        EXPECT_EQ(a->GetCurrentState(), r.state);
        if (r.state == eStateTugger) {
            EXPECT_EQ(a->held.get(), &toy);
            EXPECT_EQ(b->held.get(), nullptr);
            ASSERT_EQ(b->events.size(), 1u);
            EXPECT_EQ(b->events[0].name, 42);
            EXPECT_EQ(b->events[0].subject, &toy);
        }
    }
}

TEST_F(TugStatesTest, TheUserPullingAHeldToyEitherWinsItOrThePetKeepsIt)
{
    VrelSprite::s_CursorSprite = &cursorStandIn;
    struct Row {
        const char* name;
        bool cursorHolds;
        int action;
        XPoint hand;
        std::vector<int> endings; // what the pet may push at once: 213 shows its win, 209 lets go
    } const rows[] = {
        {"the cursor let go", false, 205, {300, 300}, {213}},
        {"a hard pull", true, 203, {600, 300}, {209}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        int endings = 0, reports = 0;
        for (int i = 0; i < 40; ++i) {
            a->NewState(0);
            a->ClearRecords();
            a->held = &toy;
            a->cursorHolds = true;
            a->finished = false;
            cursorStandIn.SetDrawRect(XRect(r.hand.x - 1, r.hand.y - 1, r.hand.x + 1, r.hand.y + 1));
            a->UserTugSprite1(&toy);
            EXPECT_EQ(toy.GetTuggingPet(), a.get());
            EXPECT_EQ(toy.GetTugMode(), 3);
            a->Perception().action = r.action;
            a->cursorHolds = r.cursorHolds;
            a->ClearRecords();
            SetFrame(++frame);
            a->UpdateState();
            if (!a->pushed.empty() && a->pushed.back() == r.endings[0]) {
                ++endings;
                EXPECT_TRUE(a->mBouts.started);
                EXPECT_TRUE(Steps(a->goals->calls).empty()) << "not before the end action has played";
            } else {
                ++reports;
                EXPECT_EQ(Steps(a->goals->calls), std::vector<std::string>{"step 3"});
            }
            if (!r.cursorHolds) {
                ASSERT_FALSE(a->attaches.empty());
                EXPECT_EQ(a->attaches.back().sprite, &toy) << "back in the mouth";
                EXPECT_TRUE(a->mBouts.freshAction);
            }
            a->NewState(0);
            EXPECT_EQ(toy.GetTuggingPet(), nullptr) << "the toy is let go of when the state ends";
        }
        EXPECT_GT(endings, 0);
        EXPECT_GT(reports, 0);
    }
}

// While the user pulls gently on a toy in a dog's mouth, the dog now and then growls on a layer and now and then
// makes its tug voice: two chances, so a growl comes without the voice as often as with it.
TEST_F(TugStatesTest, TheGrowlAndTheVoiceOfAUserTugAreSeparateChances)
{
    VrelSprite::s_CursorSprite = &cursorStandIn;
    a->held = &toy;
    a->cursorHolds = true;
    a->finished = false;
    cursorStandIn.SetDrawRect(XRect(299, 299, 301, 301));
    a->UserTugSprite1(&toy);
    int growls = 0, growlsAlone = 0, voices = 0;
    for (int i = 0; i < 600; ++i) {
        a->ClearRecords();
        SetFrame(++frame);
        a->UpdateState();
        ASSERT_EQ(a->GetCurrentState(), eStateUserTugToyTugging);
        const bool growl = std::count(a->dogLayered.begin(), a->dogLayered.end(), 7232) > 0;
        const bool voice = std::count(a->sounds.begin(), a->sounds.end(), 38) > 0;
        growls += growl;
        growlsAlone += growl && !voice;
        voices += voice;
    }
    EXPECT_GT(growls, 0);
    EXPECT_GT(voices, growls) << "the voice's chance is twice the growl's";
    EXPECT_GT(growlsAlone, growls / 2) << "nine growls in ten come without the voice";
}

// The end of a tug silences what the pet was still saying.
TEST_F(TugStatesTest, ATugsEndSilencesThePetsOwnSounds)
{
    AudioBackendChoice audio;
    testfiles::TempFolder temp;
    platform::PathResolver& resolver = platform::ThePathResolver();
    const std::filesystem::path savedContent = resolver.ContentRoot(), savedUser = resolver.UserRoot();
    resolver.SetRoots(temp.Path() / "content", temp.Path() / "user");
    std::filesystem::create_directories(temp.Path() / "user");
    testfiles::WriteFile(temp.Path() / "content/Art/Snd/long.wav",
                         wavetest::PcmMono16(std::vector<int16_t>(22050, 1000)));
    testfiles::WriteFile(temp.Path() / "content/Art/Sounds_Test.txt", "Sounds root path=Art\\Snd\nlong.wav\n");
    auto heard = [] {
        auto* device = dynamic_cast<platform::HeadlessAudioDevice*>(CDxSound::GetDevice());
        device->ClearOutput();
        device->AdvanceFrames(100);
        return std::count_if(device->Output().begin(), device->Output().end(), [](int16_t v) { return v != 0; });
    };
    ASSERT_TRUE(b->XSoundInit("\\Art\\Sounds_Test.txt"));
    b->XSoundStopAll(); // whatever an earlier test left playing
    ASSERT_TRUE(b->XSoundPlay(0, XSoundFX(), nullptr).IsValid());
    EXPECT_GT(heard(), 0);

    StartPetTug();
    b->Perception().action = 212;
    b->NewState(eStateTugEnd);
    EXPECT_EQ(heard(), 0);

    a->NewState(0);
    b.reset();
    resolver.SetRoots(savedContent, savedUser);
}

} // namespace
} // namespace behaviourtest
