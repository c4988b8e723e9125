// Dialog turns between two sprites: a listener waits in its block until the talker's turn ends (at its end, or
// earlier through doneTalking0 and doneTalking1), then goes on after the block; the turn states each side takes.
#include "Model/script/ScriptSprite.h"

#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The other sprite of a dialog is whatever the test links. Frames lined up inside a step are recorded too.
class DialogSprite : public ScriptSprite {
public:
    XSprite* GetSpritePtrFromGenericType(EScriptSpriteToken t) override { return t == eTokenOtherPet ? other : nullptr; }
    void AdvanceToNextBallState(bool step) override
    {
        if (!step) aligned.push_back(GetNextBallState().frame);
        ScriptSprite::AdvanceToNextBallState(step);
    }
    ScriptSprite* other = nullptr;
    std::vector<int32_t> aligned;
};

using ScriptDialogFrames = std::vector<int32_t>;

class ScriptDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::GlobalRandom().Seed(11);
        platform::SetTraceSink([this](unsigned, const char* line) { mTrace += line + std::string("\n"); });
        const std::string fixture = std::string(KOVI_TEST_FIXTURES) + "/Model/ScriptFixtures/dialog.txt";
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", fixture, (mDir / "dialog.scp").string()}), 0);
        mBytes = testfiles::ReadFile(mDir / "dialog.scp");
        for (DialogSprite* s : {&talker, &listener}) {
            s->InitScriptSprite(nullptr, 0, eScriptSpriteFull);
            s->LoadScripts("dialog.scp", nullptr, mBytes.data(), long(mBytes.size()));
            Steps(*s, 4); // the reset pushed at load
        }
        talker.other = &listener;
        listener.other = &talker;
    }
    void TearDown() override { platform::SetTraceSink({}); }

    // The frames n steps show, those lined up inside a step first; -1 for a step in which the stack ran out.
    static ScriptDialogFrames Steps(DialogSprite& s, int n)
    {
        ScriptDialogFrames frames;
        for (int i = 0; i < n; ++i) {
            s.aligned.clear();
            const bool ranOut = s.PopScript() & kStepStackRanOut;
            frames.insert(frames.end(), s.aligned.begin(), s.aligned.end());
            frames.push_back(ranOut ? -1 : s.GetNextBallState().frame);
        }
        return frames;
    }

    testfiles::TempFolder mDir;
    std::vector<uint8_t> mBytes;
    std::string mTrace;
    DialogSprite talker, listener;
};

TEST_F(ScriptDialogTest, ListenerWaitsUntilTheTurnEndsThenGoesOnAfterItsBlock)
{
    listener.PushStoredAction(1, 0, false);
    talker.PushStoredAction(0, 0, false);
    EXPECT_EQ(Steps(listener, 4), (ScriptDialogFrames{10, 11, 12, 11, 12}));
    EXPECT_EQ(listener.GetDialogState(), 2);

    EXPECT_EQ(Steps(talker, 2), (ScriptDialogFrames{1, 2, 3}));
    EXPECT_EQ(talker.GetDialogState(), 3);
    EXPECT_EQ(Steps(listener, 2), (ScriptDialogFrames{11, 12})) << "still waiting";

    EXPECT_EQ(Steps(talker, 1), (ScriptDialogFrames{-1}));
    EXPECT_EQ(talker.GetDialogState(), 0);
    EXPECT_EQ(listener.GetDialogState(), 1);
    // The frames the listener had left before its action's end ease it out of the wait.
    ASSERT_EQ(listener.GetWalkBackLength(), 2);
    EXPECT_EQ(ScriptDialogFrames(listener.GetWalkBack(), listener.GetWalkBack() + 2), (ScriptDialogFrames{13, 14}));

    EXPECT_EQ(Steps(listener, 3), (ScriptDialogFrames{13, 14, -1}));
    EXPECT_EQ(listener.GetDialogState(), 0);
    EXPECT_EQ(listener.GetStackListDepth(), 0);
    EXPECT_EQ(listener.GetBlockDepth(), 0);
}

TEST_F(ScriptDialogTest, DoneTalkingEndsTheWaitWhereTheScriptPutsIt)
{
    struct Case {
        long action;
        ScriptDialogFrames untilRelease; // the talker's frames up to the step that releases the listener
        const char* traced;
    };
    const Case cases[] = {
        {2, {20, 21, 22}, nullptr},                             // doneTalking0 before the last frame
        {3, {40, 41, 42, 43}, nullptr},                         // doneTalking1 2: two frames of action 5 to come
        {4, {40, 41}, "too many frames prior (over by 5)"},     // cut back to just after the first frame
        {9, {31, -1}, nullptr},                                 // no action played, the dialog still ends first
        {10, {32, -1}, "doneTalking1 IGNORED"},                 // no frame to count back from
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        mTrace.clear();
        listener.ResetStack(eResetHard, 0);
        talker.ResetStack(eResetHard, 0);
        Steps(listener, 2);
        Steps(talker, 2);
        listener.PushStoredAction(1, 0, false);
        EXPECT_EQ(Steps(listener, 2), (ScriptDialogFrames{10, 11, 12}));
        ASSERT_EQ(listener.GetDialogState(), 2);

        talker.PushStoredAction(c.action, 0, false);
        ScriptDialogFrames shown;
        for (int i = 0; i < 12 && listener.GetDialogState() == 2; ++i) {
            const ScriptDialogFrames step = Steps(talker, 1);
            shown.insert(shown.end(), step.begin(), step.end());
        }
        EXPECT_EQ(listener.GetDialogState(), 1);
        EXPECT_EQ(shown, c.untilRelease);
        if (c.traced) {
            EXPECT_NE(mTrace.find(c.traced), std::string::npos) << mTrace;
        }
        EXPECT_EQ(Steps(listener, 3), (ScriptDialogFrames{13, 14, -1}));
    }
}

TEST_F(ScriptDialogTest, WaitingBlockInsideALoopLeavesTheLoopRunning)
{
    listener.PushStoredAction(6, 0, false);
    EXPECT_EQ(Steps(listener, 2), (ScriptDialogFrames{50, 51, 51}));
    listener.StopWaitingForOtherPet(&talker);
    EXPECT_EQ(Steps(listener, 4), (ScriptDialogFrames{52, 50, 51, 51}));
    EXPECT_EQ(listener.GetDialogState(), 2);
    listener.StopWaitingForOtherPet(&talker);
    EXPECT_EQ(Steps(listener, 3), (ScriptDialogFrames{52, 53, -1}));
}

TEST_F(ScriptDialogTest, DialogSynchWaitsForTheOtherTurnUnlessItHasBegun)
{
    // The other has begun its turn: it stops waiting, this sprite goes straight past the block.
    talker.SetDialogState(3);
    listener.PushStoredAction(7, 0, false);
    EXPECT_EQ(Steps(listener, 1), (ScriptDialogFrames{61, 62}));
    EXPECT_EQ(listener.GetDialogState(), 1);
    EXPECT_EQ(talker.GetDialogState(), 1);
    EXPECT_EQ(Steps(listener, 1), (ScriptDialogFrames{-1}));

    // Not yet: the block repeats until the other ends the wait.
    talker.SetDialogState(0);
    listener.PushStoredAction(7, 0, false);
    EXPECT_EQ(Steps(listener, 2), (ScriptDialogFrames{60, 60, 60}));
    EXPECT_EQ(listener.GetDialogState(), 3);
    listener.StopWaitingForOtherPet(&talker);
    EXPECT_EQ(listener.GetDialogState(), 1);
    EXPECT_EQ(Steps(listener, 3), (ScriptDialogFrames{61, 62, -1}));
}

TEST_F(ScriptDialogTest, TurnTakenFromTheOtherSprite)
{
    const struct {
        int32_t other, mine;
    } cases[] = {{3, 4}, {4, 3}, {1, 0}, {0, 0}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        talker.SetDialogState(c.other);
        listener.PushStoredAction(8, 0, false);
        Steps(listener, 1);
        EXPECT_EQ(listener.GetDialogState(), c.mine);
        listener.ResetStack(eResetHard, 0);
        Steps(listener, 2);
    }
    std::set<int32_t> seen;
    for (int i = 0; i < 20; ++i) {
        talker.SetDialogState(5);
        listener.PushStoredAction(8, 0, false);
        Steps(listener, 1);
        seen.insert(listener.GetDialogState());
        listener.ResetStack(eResetHard, 0);
        Steps(listener, 2);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{3, 4}));
}

TEST_F(ScriptDialogTest, StoredScriptChoiceIsSharedWithTheOtherSprite)
{
    EXPECT_EQ(listener.GetTables().GetLastScriptIndex(5), -1);
    talker.PushStoredAction(12, 0, false);
    Steps(talker, 1);
    EXPECT_EQ(talker.GetTables().GetLastScriptIndex(5), 0);
    EXPECT_EQ(listener.GetTables().GetLastScriptIndex(5), 0);
}

TEST_F(ScriptDialogTest, StopWaitingOutsideADialogChangesNothing)
{
    listener.PushStoredAction(5, 0, false);
    EXPECT_EQ(Steps(listener, 1), (ScriptDialogFrames{40, 41}));
    for (int32_t state : {0, 1}) {
        listener.SetDialogState(state);
        listener.StopWaitingForOtherPet(&talker);
        EXPECT_EQ(listener.GetDialogState(), state);
        EXPECT_EQ(listener.GetStackListDepth(), 0);
    }
    listener.SetDialogState(0);
    // A turn state without a waiting block: only the state moves on.
    listener.SetDialogState(4);
    listener.StopWaitingForOtherPet(&talker);
    EXPECT_EQ(listener.GetDialogState(), 2);
    EXPECT_EQ(listener.GetStackListDepth(), 0);
    EXPECT_EQ(Steps(listener, 4), (ScriptDialogFrames{42, 43, 44, -1}));
}

} // namespace
