// The verb interpreter on a sprite without ball data: the frames each step shows for the actions of a small
// script set assembled by the content tool, transitions, resets, and scripts that ask for the impossible.
#include "Engine/ScriptSprite.h"
#include "Platform/Random.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Records the frames lined up and shown inside a step (alignScripts0) besides the step's own frame.
class TracingSprite : public ScriptSprite {
public:
    void AdvanceToNextBallState(bool step) override
    {
        if (!step) aligned.push_back(GetNextBallState().frame);
        ScriptSprite::AdvanceToNextBallState(step);
    }
    std::vector<int32_t> aligned;
};

class ScriptSpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::GlobalRandom().Seed(7);
        const std::string fixture = std::string(KOVI_TEST_FIXTURES) + "/Engine/ScriptFixtures/steps.txt";
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", fixture, (dir / "steps.scp").string()}), 0);
        bytes = testfiles::ReadFile(dir / "steps.scp");
        sprite.InitScriptSprite(nullptr, 0, eScriptSpriteFull);
        sprite.LoadScripts("steps.scp", nullptr, bytes.data(), long(bytes.size()));
        Run(4); // the reset pushed at load
    }
    // The frame shown by each of n steps.
    std::vector<int32_t> Run(int n)
    {
        std::vector<int32_t> frames;
        for (int i = 0; i < n; ++i) {
            sprite.aligned.clear();
            const int32_t flags = sprite.PopScript();
            frames.insert(frames.end(), sprite.aligned.begin(), sprite.aligned.end());
            if (!(flags & kStepStackRanOut)) frames.push_back(sprite.GetNextBallState().frame);
        }
        return frames;
    }
    // Steps until the stack runs out; the frames shown on the way.
    std::vector<int32_t> Play(long action, int script = -1)
    {
        sprite.PushStoredAction(action, script, false);
        std::vector<int32_t> frames;
        for (int i = 0; i < 200; ++i) {
            sprite.aligned.clear();
            const int32_t flags = sprite.PopScript();
            frames.insert(frames.end(), sprite.aligned.begin(), sprite.aligned.end());
            if (flags & kStepStackRanOut) break;
            frames.push_back(sprite.GetNextBallState().frame);
        }
        return frames;
    }

    testfiles::TempFolder dir;
    std::vector<uint8_t> bytes;
    TracingSprite sprite;
};

using Frames = std::vector<int32_t>;

TEST_F(ScriptSpriteTest, ActionsShowTheirFramesStepByStep)
{
    EXPECT_EQ(Play(0), (Frames{1, 2, 3, 2, 3, 2, 3, 4}));
    EXPECT_EQ(Play(1), (Frames{1, 4}));
    EXPECT_EQ(Play(3), (Frames{10, 13}));
    EXPECT_EQ(Play(8, 0), (Frames{50}));
    EXPECT_EQ(Play(8, 1), (Frames{51, 52}));
    EXPECT_EQ(Play(8, -1).size() >= 1, true);
    // A transition chain: from position 1 to action 7's start (2) through action 5; sequence2 counts down.
    EXPECT_EQ(Play(6), (Frames{32}));
    EXPECT_EQ(sprite.GetPlannedPosition(), 1);
    EXPECT_EQ(Play(7), (Frames{30, 31, 40, 44, 43, 42, 41}));
    EXPECT_EQ(sprite.GetCurrentPosition(), 2);
}

TEST_F(ScriptSpriteTest, RandomChoicesStayInTheirBounds)
{
    for (int round = 0; round < 20; ++round) {
        const Frames f = Play(4);
        ASSERT_GE(f.size(), 5u);
        ASSERT_LE(f.size(), 6u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_GE(f[i], 20);
            EXPECT_LE(f[i], 22);
        }
        for (size_t i = 4; i < f.size(); ++i) EXPECT_EQ(f[i], 23);
    }
}

TEST_F(ScriptSpriteTest, EndlessLoopRunsUntilResetAndRunOutRepeatsTheFrame)
{
    sprite.PushStoredAction(2, -1, false);
    // The first frame is lined up with the one shown before and the step goes on to the next.
    EXPECT_EQ(Run(8), (Frames{1, 5, 6, 5, 6, 5, 6, 5, 6}));
    sprite.ResetStack(eResetHard, 0);
    EXPECT_EQ(sprite.GetCurrentAction(), 2); // current until the pushed actionDone0 runs
    EXPECT_EQ(Run(1), Frames{});
    EXPECT_EQ(sprite.GetCurrentAction(), -1);
    EXPECT_EQ(sprite.GetNextBallState().frame, 6);
    // Running out leaves alignScripts0 for the next step.
    EXPECT_EQ(sprite.GetStackRemaining(), 1);
}

TEST_F(ScriptSpriteTest, CuesAndUnknownVerbs)
{
    sprite.PushStoredAction(9, -1, false);
    EXPECT_EQ(Run(1), (Frames{60, 61})); // cueCode1 40 is out of range: ignored
    EXPECT_TRUE(sprite.IsCued(3));
    EXPECT_EQ(Run(1), (Frames{62})); // an unknown verb is skipped without arguments
    EXPECT_FALSE(sprite.IsCued(3));
}

TEST_F(ScriptSpriteTest, SoftResetInTheFirstFrameTurnsHard)
{
    sprite.PushStoredAction(0, -1, false);
    Run(1);
    sprite.ResetStack(eResetSoft, 5);
    // The hard path of a soft reset keeps the frames still to come (3 and 4) to ease back through.
    EXPECT_EQ(sprite.GetWalkBackLength(), 2);
    EXPECT_EQ(sprite.GetBlockDepth(), 0);
    Run(2);
    EXPECT_EQ(sprite.GetCurrentAction(), -1);
}

TEST_F(ScriptSpriteTest, ScriptsAskingTooMuchAreResetNotObeyed)
{
    struct Case {
        const char* what;
        std::vector<int32_t> words;
    };
    std::vector<int32_t> deep;
    for (int i = 0; i < 10; ++i) deep.insert(deep.end(), {eVerbStartBlockLoop1, 2});
    deep.push_back(9);
    const Case cases[] = {
        {"ten nested blocks", deep},
        {"a huge sequence", {eVerbSequence2, 0, 100000000}},
        {"a sequence to a negative frame", {eVerbSequence2, 5, -3}},
        {"more actions than the stacks hold", {eVerbPlayAction2, 0, 100000, 1}},
        {"an action that does not exist", {eVerbPlayAction2, 99999, 2, 1}},
        {"layer out of range", {eVerbPlayLayeredAction3, 0, 1, 7, 1}},
        {"pose parameter out of range", {eVerbSetFudgerNow2, 300, 5, 1}},
        {"zero focus divisor", {eVerbTargetSprite4, 1, 10, 10, 0, 1}},
        {"arguments cut off", {eVerbSetFudgerNow2}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> words = c.words;
        words.push_back(eVerbEndPos);
        sprite.PushScript(words.data(), 0, sprite.GetCurrentStack());
        for (int i = 0; i < 12; ++i) sprite.PopScript();
        EXPECT_LE(sprite.GetStackListDepth(), 5) << c.what;
        EXPECT_LE(sprite.GetBlockDepth(), kMaxBlockDepth) << c.what;
        sprite.ResetStack(eResetHard, 0);
        Run(3);
    }
    // Still playing afterwards.
    EXPECT_EQ(Play(1), (Frames{1, 4}));
}

TEST(ScriptSpriteBare, WithoutScriptsNothingIsPushed)
{
    ScriptSprite sprite;
    sprite.InitScriptSprite(nullptr, 0, eScriptSpriteLight);
    EXPECT_EQ(sprite.PushStoredAction(0, -1, false), -1);
    EXPECT_EQ(sprite.GetStackRemaining(), 0);
    EXPECT_EQ(sprite.PopScript(), kStepStackRanOut);
    // One main stack only: a pushed stack list is refused.
    EXPECT_FALSE(sprite.PushStackList());
}

} // namespace
