// The stage's redraws of a ball sprite stepping its script: a step that leaves the picture as it was drawn (a pet
// standing or asleep) draws nothing again, while a new frame, a move, a colour changed or the whiskers' twitch do.
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XStage.h"
#include "Model/balls/XGlomz.h"
#include "Model/script/ScriptSprite.h"
#include "Platform/Presenter.h"
#include "Support/BallTestSupport.h"
#include "Support/RenderTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drawn only when its picture changed, as a pet is; counts the stage's draws of it.
class RedrawCountingSprite : public ScriptSprite {
public:
    RedrawCountingSprite() { mRedrawOnlyWhenChanged = true; }
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override
    {
        ++draws;
        ScriptSprite::Draw(clip, where, port, e);
    }
    int draws = 0;
};

// Action 0 holds frame 2; action 1 walks frames 2 to 7.
constexpr const char* kRedrawScripts = "positions 3 neutral 0 nochange -1 extra 0\n"
                                       "action start 0 end 0\nscript 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"
                                       "action start 0 end 0\nscript 2 3 4 5 6 7\n";

class ScriptSpriteRedrawTest : public balltest::BallTest {
protected:
    void SetUp() override
    {
        balltest::BallTest::SetUp();
        rendertest::LoadBuiltPalette();
        platform::SetCurrentPresenter(&display);
        NewGlobals();
        Get_ShlGlobals()->mScreenRect = XRect(0, 0, 320, 240);
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 320, 240);
        screen.XInitScreenPort();
        XStage::theirLastBrightness = 1.0f;
        g_Stage = &stage;
        stage.InitStage(true, true);
    }
    void TearDown() override
    {
        g_Stage = nullptr;
        DeleteGlobals();
        platform::SetCurrentPresenter(nullptr);
        balltest::BallTest::TearDown();
    }

    // The sprite on a three-ball model (with the description's extra sections), standing in action 0.
    void Start(const std::string& lnzMore = "", const balltest::Set& set = balltest::Row(3, 12, {12}),
               const char* scripts = kRedrawScripts)
    {
        PutSet(balltest::Write(set));
        XGlomz& model = MakeModel(balltest::PlainLnz(3, lnzMore));
        Put("\\redraw.txt", scripts);
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", HostPath("\\redraw.txt").string(),
                                         HostPath("\\redraw.scp").string()}),
                  0);
        bytes = testfiles::ReadFile(HostPath("\\redraw.scp"));
        sprite.InitScriptSprite(&model, 0, eScriptSpriteFull);
        sprite.LoadScripts("redraw.scp", nullptr, bytes.data(), long(bytes.size()));
        sprite.PushStoredAction(0, -1, false);
        sprite.SetDrawPoint(XPoint(160, 120));
        // The first frames draw the sprite where it first stands.
        for (int i = 0; i < 3; ++i) Frame();
    }

    // One step and the stage's frame; how many times the sprite was drawn in it.
    int Frame()
    {
        sprite.draws = 0;
        sprite.PopScript();
        tlvector<ScriptSprite*> list;
        list.Append(&sprite);
        EXPECT_FALSE(XDrawPort::OpenScreenDrawPort());
        stage.DrawSprites(list);
        EXPECT_FALSE(XDrawPort::CloseScreenDrawPort());
        return sprite.draws;
    }

    platform::HeadlessPresenter display{1024, 768, 32};
    XDrawPort screen;
    XStage stage;
    std::vector<uint8_t> bytes;
    RedrawCountingSprite sprite;
};

TEST_F(ScriptSpriteRedrawTest, AStandingSpriteIsNotDrawnAgainUntilItsPictureChanges)
{
    Start();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Frame(), 0) << "still frame " << i;

    // A colour changed shows in the same pose.
    mModel->SetIndivBallIndex(1, 40);
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(Frame(), 0);

    // Moved, it is drawn where it went.
    sprite.SetDrawPoint(XPoint(150, 110));
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(Frame(), 0);

    // Walking (once the standing action is done), every step shows a new frame.
    sprite.PushStoredAction(1, -1, false);
    int drawn = 0;
    for (int i = 0; i < 12; ++i) drawn += Frame();
    EXPECT_GE(drawn, 4);
}

TEST_F(ScriptSpriteRedrawTest, WhiskersTwitchEverySixthStepAndSettleOnTheNext)
{
    Start("[Whiskers]\n0 2\n1 2\n\n");
    int drawn = 0;
    for (int i = 0; i < 12; ++i) drawn += Frame();
    // Two draws in every six steps: the twitch, and the one that puts the whiskers back.
    EXPECT_EQ(drawn, 4);
}

// Frame f spreads the three balls 3 * f apart, so every frame has a width of its own (drawn at full scale).
balltest::Set WideningRow()
{
    balltest::Set set = balltest::Row(3, 12, {12});
    for (size_t f = 0; f < set.frames.size(); ++f)
        for (size_t b = 0; b < 3; ++b) set.frames[f].balls[b].x = int16_t(3 * int(f) * int(b));
    return set;
}

TEST_F(ScriptSpriteRedrawTest, EveryStepIsDrawnInsideTheSpritesRectangleAlsoWhereAnActionBegins)
{
    // Each action begins by lining its first frame up with the last one shown; a pose drawn in a rectangle made
    // for another pose left pieces of the sprite outside it, which nothing erased.
    constexpr const char* kScripts = "positions 3 neutral 0 nochange -1 extra 0\n"
                                     "action start 0 end 0\nscript 2 2 2 2\n"
                                     "action start 0 end 0\nscript 11 3 10 4 9\n"
                                     "action start 0 end 0\nscript 5 8 6 11 2\n";
    Start("", WideningRow(), kScripts);
    // Full scale, in a colour the empty stage does not have.
    sprite.GetNextBallState().commonScale = 256;
    sprite.GetNextBallState().sizeScale = 256;
    for (int b = 0; b < 3; ++b) mModel->SetIndivBallIndex(b, 40);
    XDrawPort& port = *stage.GetDrawPort();
    auto at = [&](int x, int y) { return rendertest::Pixel24(port, x + XStage::kMargin, y + XStage::kMargin); };
    const uint32_t empty = at(300, 230);
    for (int round = 0; round < 4; ++round) {
        sprite.PushStoredAction(1 + round % 2, -1, false);
        for (int i = 0; i < 7; ++i) {
            Frame();
            const XRect r = sprite.GetDrawRect();
            int outside = 0, seen = 0;
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x) {
                    if (at(x, y) == empty) continue;
                    ++seen;
                    if (!r.Contains(XPoint(x, y))) ++outside;
                }
            ASSERT_GT(seen, 0);
            EXPECT_EQ(outside, 0) << "round " << round << " step " << i << " rectangle " << r.left << "," << r.top
                                  << " " << r.Width() << "x" << r.Height();
        }
    }
}

// A plain rectangle behind the sprite that changes colour whenever told to.
class ChangingPatch : public XSprite {
public:
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw) override
    {
        XRect c;
        c.Intersect(*clip, *where);
        if (!c.IsEmpty()) port->XFillRect(c, colour);
    }
    void Change()
    {
        colour = colour == 40 ? 90 : 40;
        SetDirty(true);
    }
    int colour = 40;
};

TEST_F(ScriptSpriteRedrawTest, AStillSpriteOverTwoChangedPatchesIsDrawnOnceAndAsAWholeDrawWouldDrawIt)
{
    Start("", WideningRow());
    sprite.GetNextBallState().commonScale = 256;
    sprite.GetNextBallState().sizeScale = 256;
    for (int b = 0; b < 3; ++b) mModel->SetIndivBallIndex(b, 60);
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_EQ(Frame(), 0) << "the sprite stands still";
    // Patches under its left and right ends, far enough apart to stay two areas of the stage.
    const XRect r = sprite.GetDrawRect();
    ASSERT_GE(r.Width(), 30);
    ChangingPatch left, right;
    left.SetDrawRect(XRect(r.left - 4, r.top - 4, r.left + 8, r.bottom + 4));
    right.SetDrawRect(XRect(r.right - 8, r.top - 4, r.right + 4, r.bottom + 4));
    tlvector<XSprite*> list;
    list.Append(&left);
    list.Append(&right);
    list.Append(&sprite);
    XDrawPort& port = *stage.GetDrawPort();
    const auto picture = [&] {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                pixels.push_back(rendertest::Pixel24(port, x + XStage::kMargin, y + XStage::kMargin));
        return pixels;
    };
    const auto frame = [&] {
        sprite.draws = 0;
        sprite.PopScript();
        EXPECT_FALSE(XDrawPort::OpenScreenDrawPort());
        stage.DrawSprites(list);
        EXPECT_FALSE(XDrawPort::CloseScreenDrawPort());
        return sprite.draws;
    };
    frame();
    for (int round = 0; round < 3; ++round) {
        left.Change();
        right.Change();
        EXPECT_EQ(frame(), 1) << "round " << round << ": one draw for both pieces";
        const std::vector<uint32_t> pieces = picture();
        // The same scene redrawn whole.
        stage.SetFullRedraw();
        frame();
        EXPECT_EQ(pieces, picture()) << "round " << round;
    }
}

} // namespace
