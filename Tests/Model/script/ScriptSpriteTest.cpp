// The verb interpreter on a sprite without ball data: the frames each step shows for the actions of a small
// script set assembled by the content tool, transitions, resets, and scripts that ask for the impossible.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Model/balls/XGlomz.h"
#include "Model/script/ScriptSprite.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Support/BallTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the frames lined up and shown inside a step (alignScripts0) besides the step's own frame.
class ScriptSpriteTracingSprite : public ScriptSprite {
public:
    void RequestRemovingDownloads() { mRemoveDownloadRequest = true; }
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
        const std::string fixture = std::string(KOVI_TEST_FIXTURES) + "/Model/ScriptFixtures/steps.txt";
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

    // Pushes script words (endPos is added) on the current stack.
    void Push(std::vector<int32_t> words)
    {
        words.push_back(eVerbEndPos);
        sprite.PushScript(words.data(), 0, sprite.GetCurrentStack());
    }
    XPoint Centre() const
    {
        const XRect r = sprite.GetDrawRect();
        return XPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    testfiles::TempFolder dir;
    std::vector<uint8_t> bytes;
    ScriptSpriteTracingSprite sprite;
};

using ScriptSpriteFrames = std::vector<int32_t>;

TEST_F(ScriptSpriteTest, ActionsShowTheirFramesStepByStep)
{
    EXPECT_EQ(Play(0), (ScriptSpriteFrames{1, 2, 3, 2, 3, 2, 3, 4}));
    EXPECT_EQ(Play(1), (ScriptSpriteFrames{1, 4}));
    EXPECT_EQ(Play(3), (ScriptSpriteFrames{10, 13}));
    EXPECT_EQ(Play(8, 0), (ScriptSpriteFrames{50}));
    EXPECT_EQ(Play(8, 1), (ScriptSpriteFrames{51, 52}));
    EXPECT_EQ(Play(8, -1).size() >= 1, true);
    // A transition chain: from position 1 to action 7's start (2) through action 5; sequence2 counts down.
    EXPECT_EQ(Play(6), (ScriptSpriteFrames{32}));
    EXPECT_EQ(sprite.GetPlannedPosition(), 1);
    EXPECT_EQ(Play(7), (ScriptSpriteFrames{30, 31, 40, 44, 43, 42, 41}));
    EXPECT_EQ(sprite.GetCurrentPosition(), 2);
}

TEST_F(ScriptSpriteTest, RandomChoicesStayInTheirBounds)
{
    for (int round = 0; round < 20; ++round) {
        const ScriptSpriteFrames f = Play(4);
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
    EXPECT_EQ(Run(8), (ScriptSpriteFrames{1, 5, 6, 5, 6, 5, 6, 5, 6}));
    sprite.ResetStack(eResetHard, 0);
    EXPECT_EQ(sprite.GetCurrentAction(), 2); // current until the pushed actionDone0 runs
    EXPECT_EQ(Run(1), ScriptSpriteFrames{});
    EXPECT_EQ(sprite.GetCurrentAction(), -1);
    EXPECT_EQ(sprite.GetNextBallState().frame, 6);
    // Running out leaves alignScripts0 for the next step.
    EXPECT_EQ(sprite.GetStackRemaining(), 1);
}

TEST_F(ScriptSpriteTest, CuesAndUnknownVerbs)
{
    sprite.PushStoredAction(9, -1, false);
    EXPECT_EQ(Run(1), (ScriptSpriteFrames{60, 61})); // cueCode1 40 is out of range: ignored
    EXPECT_TRUE(sprite.IsCued(3));
    EXPECT_EQ(Run(1), (ScriptSpriteFrames{62})); // an unknown verb is skipped without arguments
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

TEST_F(ScriptSpriteTest, SoftResetAfterTwoFramesLetsTheActionFinishUnlessItCutsAtOnce)
{
    // Action 0 glues to ball 0: two frames in, a soft reset plays the rest of it without looping.
    sprite.PushStoredAction(0, -1, false);
    EXPECT_EQ(Run(2), (ScriptSpriteFrames{1, 2, 3}));
    sprite.ResetStack(eResetSoft, 5);
    EXPECT_EQ(sprite.GetWalkBackLength(), 0);
    EXPECT_EQ(Run(1), ScriptSpriteFrames{4});
    EXPECT_EQ(sprite.GetCurrentAction(), 0);
    Run(1);
    EXPECT_EQ(sprite.GetCurrentAction(), -1);
    EXPECT_EQ(sprite.GetPlannedPosition(), 0);

    // Action 10 cuts at once: the same reset ends it at once and eases back from the frame it had left.
    sprite.PushStoredAction(10, -1, false);
    EXPECT_EQ(Run(2), (ScriptSpriteFrames{70, 71, 72}));
    sprite.ResetStack(eResetSoft, 5);
    EXPECT_EQ(sprite.GetWalkBackLength(), 1);
    EXPECT_EQ(Run(2), ScriptSpriteFrames{});
    EXPECT_EQ(sprite.GetCurrentAction(), -1);

    // The flag follows each action: the one after a cut-at-once action finishes again.
    sprite.PushStoredAction(0, -1, false);
    Run(2);
    sprite.ResetStack(eResetSoft, 5);
    EXPECT_EQ(Run(1), ScriptSpriteFrames{4});
}

TEST_F(ScriptSpriteTest, FirstAndLastFramesReachTheActionsEndPastAHundredFrames)
{
    Push({eVerbSequence2, 200, 349, eVerbActionDone0, 5});
    const int before = sprite.GetStackRemaining();
    int first = 0, last = 0;
    sprite.GetFirstAndLastFrames(&first, &last);
    EXPECT_EQ(first, 200);
    EXPECT_EQ(last, 349);
    EXPECT_EQ(sprite.GetStackRemaining(), before) << "nothing is taken";

    sprite.ResetStack(eResetHard, 0);
    Run(3);
    Push({eVerbActionDone0, 5});
    sprite.GetFirstAndLastFrames(&first, &last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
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
    EXPECT_EQ(Play(1), (ScriptSpriteFrames{1, 4}));
}

TEST_F(ScriptSpriteTest, WalkBackIsBoundedAndKeptOnlyBySoftResets)
{
    struct Case {
        ResetType type;
        int n;
        std::vector<int32_t> walkBack;
    };
    // One step into action 0 the frames still to come are 3 and 4 (2 is shown).
    for (const Case& c : {Case{eResetSoft, 5, {3, 4}}, Case{eResetSoft, 1, {3}}, Case{eResetSoft, 0, {}},
                          Case{eResetHard, 5, {}}}) {
        sprite.PushStoredAction(0, -1, false);
        Run(1);
        sprite.ResetStack(c.type, c.n);
        const std::vector<int32_t> kept(sprite.GetWalkBack(), sprite.GetWalkBack() + sprite.GetWalkBackLength());
        EXPECT_EQ(kept, c.walkBack) << c.type << " " << c.n;
        // The kept frames are blended into the next action, rising, while the body eases back.
        sprite.PushStoredAction(0, -1, false);
        int last = 0;
        for (size_t i = 0; i < c.walkBack.size(); ++i) {
            Run(1);
            EXPECT_EQ(sprite.GetNextBallState().blendFrame, c.walkBack[i]);
            EXPECT_GT(sprite.GetNextBallState().blendPercent, last);
            last = sprite.GetNextBallState().blendPercent;
        }
        Run(1);
        EXPECT_EQ(sprite.GetNextBallState().blendFrame, -1);
        sprite.ResetStack(eResetHard, 0);
        Run(3);
    }
}

TEST_F(ScriptSpriteTest, HeadTargetsInSideModeDependOnTheFacing)
{
    sprite.SetDrawRect(XRect(0, 0, 100, 100)); // without ball data every ball is at the centre, (50, 50)
    sprite.SetHeadTrackMode(1);
    struct Case {
        int facing;
        XPoint point;
        int head;
    };
    // 240 pixels level to the left: 240 / 24 x 6 = 60 to the side, nothing up or down.
    for (const Case& c : {Case{64, {-190, 50}, 60 - 64}, Case{65, {-190, 50}, 128 - 65 - 60},
                          Case{64, {50, 50}, 0}, Case{65, {50, 50}, 0}}) {
        sprite.GetNextBallState().trailing[1] = c.facing;
        XPoint p = c.point;
        sprite.SetHeadTarget(&p, 0);
        EXPECT_EQ(sprite.GetFudger(kFudgerHeadRotation).GetTarget(), c.head) << c.facing << " " << c.point.x;
        EXPECT_EQ(sprite.GetFudger(kFudgerHeadTilt).GetTarget(), 0);
    }
}

TEST_F(ScriptSpriteTest, ThrowsMoveByTheCursorOnlyWithFramesLeft)
{
    NewGlobals();
    XPoint* history = Get_ShlGlobals()->mCursorHistory;
    history[0] = XPoint(100, 100), history[1] = XPoint(50, 50), history[2] = XPoint(40, 40);
    sprite.SetDrawRect(XRect(500, 100, 600, 200));

    // One frame left (70 is lined up inside the step that shows 71): tilt and roll are only reset.
    Push({eVerbThrowMe0, 70, 71, eVerbActionDone0});
    Run(1);
    EXPECT_NE(sprite.GetFudger(kFudgerTilt).GetState(), kFudgeAlign);
    EXPECT_NE(sprite.GetFudger(kFudgerRoll).GetState(), kFudgeAlign);
    EXPECT_EQ(sprite.GetFudger(kFudgerXTrans).GetState(), kFudgeIdle);
    Run(3);
    EXPECT_EQ(sprite.GetDrawRect(), XRect(500, 100, 600, 200));

    // Frames left: flung right and down at 50 x 0.4 + 10 x 0.1 = 21 pixels, less 6 a frame, falling 20 more.
    Push({eVerbThrowMe0, 70, 71, 72, 73, 74, eVerbActionDone0});
    Run(1);
    EXPECT_EQ(sprite.GetFudger(kFudgerTilt).GetState(), kFudgeAlign);
    std::vector<int> dx, dy;
    for (int i = 0; i < 4; ++i) {
        const XRect before = sprite.GetDrawRect();
        Run(1);
        dx.push_back(sprite.GetDrawRect().left - before.left);
        dy.push_back(sprite.GetDrawRect().top - before.top);
    }
    EXPECT_EQ(dx, (std::vector<int>{21, 15, 9, 3}));
    EXPECT_EQ(dy, (std::vector<int>{41, 35, 29, 23}));
    DeleteGlobals();
}

TEST_F(ScriptSpriteTest, AlignRequestsMoveTheRectangleOverTheFramesUpToTheStop)
{
    // Each script's first frame is lined up inside the step that shows its second.
    sprite.SetDrawRect(XRect(0, 0, 100, 100));
    // Go without a set-up starts nothing.
    Push({eVerbAlignBallToPtGo0, 1, 2, 3, eVerbNull0});
    EXPECT_EQ(Run(3), (ScriptSpriteFrames{1, 2, 3}));
    EXPECT_FALSE(sprite.IsAligning());
    // Pose parameters only: they align, the rectangle stays.
    Push({eVerbAlignFudgeBallToPtSetup2, kFudgerHeadCock, 10, eVerbAlignBallToPtGo0, 1, 2, 3, eVerbNull0});
    Run(1);
    EXPECT_EQ(sprite.GetFudger(kFudgerHeadCock).GetState(), kFudgeAlign);
    EXPECT_FALSE(sprite.IsAligning());
    Run(2);
    EXPECT_EQ(sprite.GetDrawRect(), XRect(0, 0, 100, 100));
    // The rectangle's centre goes to (500, 300) over the two frames up to the stop after the step that starts
    // it; the steps tried out to find where it would be are not shown.
    Push({eVerbAlignBallToPtSetup3, -11, 500, 300, eVerbAlignBallToPtGo0, 1, 2, 3, 4, eVerbAlignBallToPtStop0, 5,
          eVerbNull0});
    EXPECT_EQ(Run(1), (ScriptSpriteFrames{1, 2}));
    EXPECT_TRUE(sprite.IsAligning());
    EXPECT_EQ(Centre(), XPoint(50, 50));
    ScriptSpriteFrames frames;
    std::vector<XPoint> centres;
    for (int i = 0; i < 2; ++i) {
        frames.push_back(Run(1).at(0));
        centres.push_back(Centre());
    }
    EXPECT_EQ(frames, (ScriptSpriteFrames{3, 4}));
    EXPECT_EQ(centres, (std::vector<XPoint>{{275, 175}, {500, 300}}));
    EXPECT_FALSE(sprite.IsAligning());
    EXPECT_EQ(Run(1), ScriptSpriteFrames{5});
    EXPECT_EQ(Centre(), XPoint(500, 300));
    // A throw asked for in the step that starts an align request starts as well.
    Push({eVerbAlignBallToPtSetup3, -11, 0, 0, eVerbAlignBallToPtGo0, eVerbThrowMe0, 1, 2, 3, eVerbActionDone0});
    EXPECT_EQ(Run(1), ScriptSpriteFrames{1});
    EXPECT_TRUE(sprite.IsAligning());
    EXPECT_EQ(sprite.GetFudger(kFudgerTilt).GetState(), kFudgeAlign);
}

TEST_F(ScriptSpriteTest, SnapshotsBringBackWhatTheStepsChanged)
{
    for (bool currentOnly : {false, true}) {
        sprite.PushStoredAction(0, -1, false);
        Run(2);
        const XRect rect = sprite.GetDrawRect();
        sprite.SaveEnvironment(currentOnly);
        ASSERT_TRUE(sprite.HoldsEnvironment());
        sprite.GetFudger(kFudgerXTrans).SetDriftTarget(7);
        const ScriptSpriteFrames tried = Run(3);
        EXPECT_NE(sprite.GetDrawRect(), rect);
        sprite.RestoreEnvironment();
        EXPECT_FALSE(sprite.HoldsEnvironment());
        EXPECT_EQ(sprite.GetDrawRect(), rect);
        EXPECT_EQ(sprite.GetFudger(kFudgerXTrans).GetState(), kFudgeIdle);
        EXPECT_EQ(Run(3), tried) << currentOnly;
        sprite.ResetStack(eResetHard, 0);
        Run(3);
    }
}

TEST_F(ScriptSpriteTest, DownloadedActionsGoAfterTwoOwnActionsInARow)
{
    testfiles::WriteFile(dir / "content" / "dl.txt", "positions 3 neutral 0 nochange -1 extra 0\n"
                                                     "action number 100 start 0 end 0\nscript 80 81\n");
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", (dir / "content" / "dl.txt").string(),
                                     (dir / "content" / "dl.scp").string()}),
              0);
    platform::PathResolver& resolver = platform::ThePathResolver();
    const auto savedContent = resolver.ContentRoot(), savedUser = resolver.UserRoot();
    resolver.SetRoots(dir / "content", dir / "user");
    ASSERT_TRUE(sprite.LoadDownloadedScripts("\\dl.scp", nullptr));
    resolver.SetRoots(savedContent, savedUser);
    sprite.RequestRemovingDownloads();

    EXPECT_EQ(Play(kDownloadedActionBase), (ScriptSpriteFrames{80, 81}));
    EXPECT_EQ(Play(1), (ScriptSpriteFrames{1, 4})); // the first own action after a downloaded one
    EXPECT_EQ(sprite.GetTables().GetDownloadedCount(), 1);
    EXPECT_TRUE(sprite.GetHasRemoveDownloadActionReqest());
    // Under a snapshot nothing is unloaded.
    sprite.SaveEnvironment(false);
    Play(1);
    sprite.RestoreEnvironment();
    EXPECT_EQ(sprite.GetTables().GetDownloadedCount(), 1);
    EXPECT_EQ(Play(1), (ScriptSpriteFrames{1, 4}));
    EXPECT_EQ(sprite.GetTables().GetDownloadedCount(), 0);
    EXPECT_FALSE(sprite.GetHasRemoveDownloadActionReqest());
}

// A stage object standing in an area, to be kept on screen.
class StandingSprite : public ScriptSprite {
public:
    bool GetIsVrel() const override { return true; }
};

// Records the footsteps asked of it.
class YardArea : public Area {
public:
    YardArea() : Area("Yard") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    int GetHorizonAt(const XPoint&) const override { return horizon; }
    void PlayFootstep(const XPoint& p, bool, EFoot foot, bool noPrints) const override
    {
        steps.push_back(std::to_string(p.x) + "," + std::to_string(p.y) + " foot " + std::to_string(foot) +
                        (noPrints ? " no prints" : ""));
    }
    mutable std::vector<std::string> steps;
    int horizon = 0;
};

// A character that keeps below the horizon.
class WalkingSprite : public StandingSprite {
public:
    bool GetIsChrz() const override { return true; }
    bool GetShouldIDoHorizon() const override { return true; }
};

TEST(ScriptSpriteStage, CharactersAboveTheHorizonComeDownToIt)
{
    NewGlobals();
    YardArea yard;
    yard.horizon = 300;
    g_Oberon.AddArea(yard);
    g_Oberon.SetNextArea("Yard");
    g_Oberon.RunTransitions();
    WalkingSprite pet;
    pet.InitScriptSprite(nullptr, 0, eScriptSpriteLight);
    pet.SetHostArea(&yard);
    // Without ball data every paw is at the centre of the shown rectangle, 150 above the horizon.
    pet.SetDrawRect(XRect(100, 100, 200, 200));
    XRect r(100, 100, 200, 200);
    pet.DoLocationClipping(&r);
    EXPECT_EQ(r, XRect(100, 250, 200, 350));
    // A rectangle whose top is at or below the horizon stays.
    r = XRect(100, 300, 200, 400);
    pet.DoLocationClipping(&r);
    EXPECT_EQ(r, XRect(100, 300, 200, 400));
    g_Oberon.RemoveArea(yard);
    DeleteGlobals();
}

// A room whose wall meets the floor at 430, with a sofa over columns 300 to 500 whose base stands at 480.
class FurnishedYard : public YardArea {
public:
    int GetHorizonAt(const XPoint& p) const override { return p.x >= 300 && p.x < 500 ? 480 : 430; }
};

TEST(ScriptSpriteStage, ACharacterWalkingOverFurnitureColumnsStandsInFrontOfTheFurniture)
{
    NewGlobals();
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
    FurnishedYard room;
    g_Oberon.AddArea(room);
    g_Oberon.SetNextArea("Yard");
    g_Oberon.RunTransitions();
    WalkingSprite pet;
    pet.InitScriptSprite(nullptr, 0, eScriptSpriteLight);
    pet.SetHostArea(&room);
    struct Case {
        XRect rect, clipped;
        const char* what;
    };
    // Without ball data every paw is at the centre of the rectangle, which stands left of the sofa.
    const Case cases[] = {
        {{200, 380, 320, 440}, {200, 420, 320, 480}, "its paws come down to the wall and its side over the sofa "
                                                     "brings its feet down to the sofa's base"},
        {{100, 380, 220, 440}, {100, 400, 220, 460}, "clear of the sofa only its paws come down"},
        {{200, 540, 320, 600}, {200, 540, 320, 600}, "in front of the sofa it stays"},
        {{350, 430, 450, 470}, {350, 460, 450, 500}, "over the sofa its paws come down to the base"},
        {{200, 700, 320, 790}, {200, 678, 320, 768}, "a step to the front stops with its feet on the play area's edge"},
    };
    for (const Case& c : cases) {
        pet.SetDrawRect(c.rect);
        XRect r = c.rect;
        pet.DoLocationClipping(&r);
        EXPECT_EQ(r, c.clipped) << c.what;
    }
    g_Oberon.RemoveArea(room);
    DeleteGlobals();
}

TEST(ScriptSpriteStage, RectanglesOffThePlayAreaComeBackToItsEdge)
{
    NewGlobals();
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 800, 600);
    YardArea yard;
    StandingSprite sprite;
    sprite.InitScriptSprite(nullptr, 0, eScriptSpriteLight);
    struct Case {
        XRect rect, clipped;
    };
    const Case cases[] = {
        {{-300, 10, -200, 110}, {-100, 10, 0, 110}},  // wholly left
        {{10, -500, 110, -400}, {10, -100, 110, 0}},  // wholly above
        {{900, 10, 1000, 110}, {800, 10, 900, 110}},  // wholly right
        {{10, 700, 110, 800}, {10, 600, 110, 700}},   // wholly below
        {{-300, -300, -200, -200}, {-100, -100, 0, 0}}, // off a corner
        {{-100, 10, 0, 110}, {-100, 10, 0, 110}},     // touching
        {{-50, 10, 50, 110}, {-50, 10, 50, 110}},     // overlapping
    };
    for (const Case& c : cases) {
        XRect r = c.rect;
        sprite.DoLocationClipping(&r);
        EXPECT_EQ(r, c.rect) << "not in an area";
        sprite.SetHostArea(&yard);
        sprite.DoLocationClipping(&r);
        EXPECT_EQ(r, c.clipped) << c.rect.left << "," << c.rect.top;
        sprite.SetHostArea(nullptr);
    }
    DeleteGlobals();
}

TEST(ScriptSpriteStage, FootstepCuesPlayInTheCurrentArea)
{
    YardArea yard;
    g_Oberon.AddArea(yard);
    g_Oberon.SetNextArea("Yard");
    g_Oberon.RunTransitions();
    ScriptSprite sprite;
    sprite.InitScriptSprite(nullptr, 0, eScriptSpriteLight);
    sprite.SetDrawRect(XRect(0, 0, 100, 60));
    const int32_t words[] = {eVerbCueCode1, 19, eVerbCueCode1, 24, eVerbCueCode1, 27, 1, eVerbEndPos};
    sprite.PushScript(words, 0, sprite.GetCurrentStack());
    sprite.PopScript();
    // Without ball data every paw is at the centre; the body's step is at the bottom edge.
    EXPECT_EQ(yard.steps, (std::vector<std::string>{"50,30 foot 0 no prints", "50,30 foot 1 no prints",
                                                     "50,60 foot 2 no prints"}));
    // Steps tried out under a snapshot are silent.
    yard.steps.clear();
    sprite.PushScript(words, 0, sprite.GetCurrentStack());
    sprite.SaveEnvironment(false);
    sprite.PopScript();
    sprite.RestoreEnvironment();
    EXPECT_TRUE(yard.steps.empty());
    g_Oberon.RemoveArea(yard);
}

TEST(ScriptSpriteStage, ControlLinksJoinBothSpritesOnlyInTheShiftModes)
{
    struct Case {
        int shift;
        bool carrierLinks, carriedLinks;
    };
    for (const Case& c : {Case{eShiftCarry, true, false}, Case{eShiftCarried, false, true}, Case{5, false, false}}) {
        ScriptSprite pet, toy;
        pet.InitScriptSprite(nullptr, 0, eScriptSpriteLight);
        toy.InitScriptSprite(nullptr, 0, eScriptSpriteLight);
        EXPECT_EQ(pet.SetControlSprite(&toy, static_cast<EShiftMode>(c.shift), eStackModePlain, 3, 4), &toy);
        EXPECT_EQ(pet.GetControlSprite(), &toy);
        EXPECT_EQ(pet.GetShiftSprite() == &toy, c.carrierLinks) << c.shift;
        EXPECT_EQ(toy.GetShifter() == &pet, c.carrierLinks) << c.shift;
        EXPECT_EQ(pet.GetShifter() == &toy, c.carriedLinks) << c.shift;
        EXPECT_EQ(toy.GetShiftSprite() == &pet, c.carriedLinks) << c.shift;
        EXPECT_EQ(pet.GetHoldBall(), c.shift == 5 ? -1 : 3);
        EXPECT_EQ(toy.GetHoldBall(), c.shift == 5 ? -1 : 4);
        EXPECT_EQ(pet.EndControlSprite(), &toy);
        EXPECT_EQ(pet.GetControlSprite(), nullptr);
        EXPECT_EQ(pet.GetShiftSprite(), nullptr);
        EXPECT_EQ(toy.GetShifter(), nullptr);
        EXPECT_EQ(pet.GetHoldBall(), -1);
        EXPECT_EQ(toy.GetHoldBall(), -1);
    }
}

// Sprite code 1 names the ball it chases.
class ChasingSprite : public ScriptSprite {
public:
    XSprite* GetSpritePtrFromGenericType(EScriptSpriteToken t) override { return t == eTokenDefault ? ball : nullptr; }
    XSprite* ball = nullptr;
};

TEST(ScriptSpriteStage, ATargetInsideTheFocusRectangleIsReported)
{
    ChasingSprite pet, ball;
    pet.InitScriptSprite(nullptr, 0, eScriptSpriteLight);
    ball.InitScriptSprite(nullptr, 0, eScriptSpriteLight);
    pet.ball = &ball;
    pet.SetDrawRect(XRect(0, 0, 100, 100));
    const int32_t words[] = {eVerbTargetSprite4, 1, 100, 100, 4, 1, 2, 3, eVerbEndPos};
    pet.PushScript(words, 0, pet.GetCurrentStack());
    // Facing straight on, the 100 x 100 focus is centred on the pet's own point (50, 50).
    struct Case {
        XRect ball;
        bool inFocus;
    };
    for (const Case& c : {Case{{80, 80, 100, 100}, true}, Case{{0, 0, 2, 2}, true}, Case{{190, 40, 210, 60}, false},
                          Case{{90, 90, 110, 110}, false}}) {
        ball.SetDrawRect(c.ball);
        EXPECT_EQ((pet.PopScript() & kStepTargetInFocus) != 0, c.inFocus) << c.ball.left << "," << c.ball.top;
    }
    // The body turns towards the target: from (50, 50) to (100, 100) is down and to the right.
    EXPECT_EQ(pet.GetFudger(kFudgerRotation).GetState(), kFudgeAim);
}

TEST(ScriptSpriteStage, ASwingFollowsItsSpriteUntilDisabledOrThrown)
{
    ChasingSprite pet, hand;
    pet.InitScriptSprite(nullptr, 0, eScriptSpriteLight);
    hand.InitScriptSprite(nullptr, 0, eScriptSpriteLight);
    pet.ball = &hand;
    pet.SetDrawRect(XRect(0, 0, 100, 400));
    hand.SetDrawRect(XRect(290, 110, 310, 130));
    pet.SetSwingRange(true);
    const int32_t swing[] = {eVerbEnableSwing1, 1, 1, 2, eVerbDisableSwing0, 3, eVerbEnableSwing1, 1, 4,
                             eVerbThrowMe0, 5, eVerbEndPos};
    pet.PushScript(swing, 0, pet.GetCurrentStack());
    pet.PopScript();
    // Roll swings towards -x, tilt towards -(y / 6); with the range flag the length is half the pet's height.
    EXPECT_EQ(pet.GetSwingSprite(), &hand);
    EXPECT_EQ(pet.GetSwingLength(), 200);
    EXPECT_EQ(pet.GetFudger(kFudgerRoll).GetState(), kFudgeSwing);
    EXPECT_EQ(pet.GetFudger(kFudgerRoll).GetTarget(), -300);
    EXPECT_EQ(pet.GetFudger(kFudgerTilt).GetTarget(), -20);
    pet.PopScript();
    pet.PopScript();
    EXPECT_EQ(pet.GetSwingSprite(), nullptr);
    pet.PopScript();
    EXPECT_EQ(pet.GetSwingSprite(), &hand);
    pet.PopScript(); // a throw lets go of the swing
    EXPECT_EQ(pet.GetSwingSprite(), nullptr);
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

// A sprite on a small ball model whose frame f holds every ball f pixels lower: the glue ball moves from frame
// to frame, so a blend is only right when its second frame is shifted by the glue ball's offset.
class ScriptSpriteBlendTest : public balltest::BallTest {
protected:
    void SetUp() override
    {
        balltest::BallTest::SetUp();
        PutSet(balltest::Write(balltest::Row(3, 12, {12})));
        XGlomz& model = MakeModel(balltest::PlainLnz(3));
        Put("\\blend.txt", "positions 3 neutral 0 nochange -1 extra 0\n"
                           "action start 0 end 0 glue 1\nscript 0 1 2 3 4 5\n"
                           "action start 0 end 0\nscript 9 9 9 9 9 9\n");
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", HostPath("\\blend.txt").string(),
                                         HostPath("\\blend.scp").string()}),
                  0);
        bytes = testfiles::ReadFile(HostPath("\\blend.scp"));
        sprite.InitScriptSprite(&model, 0, eScriptSpriteFull);
        sprite.LoadScripts("blend.scp", nullptr, bytes.data(), long(bytes.size()));
        while (!(sprite.PopScript() & kStepStackRanOut)) {
        }
    }
    balltest::Vec Offset()
    {
        const BallState& s = sprite.GetNextBallState();
        return {s.blendOffsetX, s.blendOffsetY, s.blendOffsetZ};
    }

    std::vector<uint8_t> bytes;
    ScriptSprite sprite;
};

TEST_F(ScriptSpriteBlendTest, BlendOffsetIsSetByItsVerbAndClearedByMotionScale)
{
    // The first frame is lined up with the one shown, as after every run-out.
    const int32_t words[] = {4, eVerbSetBlendOffset3, 5, 2, 1, 4, eVerbSetMotionScale2, 3, 50, 4,
                             eVerbSetBlendOffset3, 2, 7, 0, 4, eVerbSetMotionScale1, 0, 4, eVerbEndPos};
    sprite.PushScript(words, 0, sprite.GetCurrentStack());
    sprite.PopScript();
    EXPECT_EQ(Offset(), balltest::Vec(0, 3, 0));
    sprite.PopScript();
    EXPECT_EQ(Offset(), balltest::Vec(0, 0, 0));
    sprite.PopScript();
    EXPECT_EQ(Offset(), balltest::Vec(0, -5, 0));
    sprite.PopScript();
    EXPECT_EQ(Offset(), balltest::Vec(0, 0, 0));
}

TEST_F(ScriptSpriteBlendTest, WalkBackBlendsKeepTheGlueBallWhereTheNewFrameHasIt)
{
    sprite.PushStoredAction(0, -1, false);
    sprite.PopScript();
    sprite.ResetStack(eResetSoft, 5);
    ASSERT_GT(sprite.GetWalkBackLength(), 0);
    const int32_t from = sprite.GetWalkBack()[0];
    sprite.PushStoredAction(1, -1, false);
    sprite.PopScript();
    const BallState& next = sprite.GetNextBallState();
    ASSERT_EQ(next.frame, 9);
    ASSERT_EQ(next.blendFrame, from);
    // Ball 1, the action's glue ball, lies 9 - from pixels lower in the new frame than in the blended one.
    EXPECT_EQ(Offset(), balltest::Vec(0, 9 - from, 0));
    // The offset stays while the rest of the walk-back is blended.
    sprite.PopScript();
    EXPECT_NE(sprite.GetNextBallState().blendFrame, from);
    EXPECT_EQ(Offset(), balltest::Vec(0, 9 - from, 0));
}

} // namespace
