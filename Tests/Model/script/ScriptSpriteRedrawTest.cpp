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
    void Start(const std::string& lnzMore = "")
    {
        PutSet(balltest::Write(balltest::Row(3, 12, {12})));
        XGlomz& model = MakeModel(balltest::PlainLnz(3, lnzMore));
        Put("\\redraw.txt", kRedrawScripts);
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

} // namespace
