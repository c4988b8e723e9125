/*
 * Draws frames of simple sprites through an XStage onto a headless display and checks which pixels
 * result and how little work was done for them. Frame opens the screen port, hands the stage a
 * list in back-to-front order and closes the port. The stage gathers the changed rectangles,
 * restores the background there, asks the crossing sprites to draw and copies the result to the
 * presenter. BoxSprite records the clip of each draw, so tests can count draws as well as compare
 * colours. The stage, the globals and the presenter are reached through global pointers, which the
 * fixture sets and clears around each test.
 */
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/OpaquePainter.h"
#include "Engine/stage/XStage.h"
#include "Kovi/world/SceneFront.h"
#include "Kovi/world/VrelSprite.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"
#include "Platform/Presenter.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Support/DefaultPetSupport.h"
#include "Support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace rendertest;

namespace {

// A whole play area is 200 x 150 = 30000 pixels, the figure expected of GetLastPixels when a frame
// is copied in full.
constexpr int kW = 200;
constexpr int kH = 150;

// A rectangle of one palette colour that records every draw it is asked for.
class BoxSprite : public VrelSprite {
public:
    // SetDrawRect goes through the sprite's own bookkeeping, so a new box counts as changed in its
    // first frame.
    BoxSprite(const XRect& r, int colour) : colour(colour) { SetDrawRect(r); }
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw) override
    {
        // The clip is noted before it is cut to the sprite, so a test sees the rectangle the stage
        // asked for. Clear clips before the frame under test, or draws from earlier frames are
        // counted too.
        clips.push_back(*clip);
        XRect c;
        c.Intersect(*clip, *where);
        if (!c.IsEmpty()) port->XFillRect(c, colour);
    }
    int colour;
    std::vector<XRect> clips;
};

// Looks up the expected screen colour in the ideal palette, so LoadBuiltPalette must have run. In
// these tests index 244 is the stage's empty background.
platform::Rgb Colour(int index)
{
    const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[index];
    return {q.red, q.green, q.blue};
}

class StageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The palette, presenter, globals and screen port are set up before InitStage. The last
        // brightness is static and would carry over from a test that dimmed the stage, so it is
        // put back to full here.
        LoadBuiltPalette();
        platform::SetCurrentPresenter(&display);
        NewGlobals();
        Get_ShlGlobals()->mScreenRect = XRect(0, 0, kW, kH);
        Get_ShlGlobals()->mShlRect = XRect(0, 0, kW, kH);
        screen.XInitScreenPort();
        XStage::theirLastBrightness = 1.0f;
        g_Stage = &stage;
        stage.InitStage(true, true);
    }
    void TearDown() override
    {
        // The stage and the display are members of the fixture and are destroyed after TearDown,
        // so the global pointers to them are cleared first.
        g_Stage = nullptr;
        DeleteGlobals();
        platform::SetCurrentPresenter(nullptr);
    }

    // Later sprites in the list are drawn over earlier ones. An ASSERT that fails in here leaves
    // only this helper, and the calling test goes on.
    void Frame(std::initializer_list<VrelSprite*> sprites)
    {
        tlvector<VrelSprite*> list;
        for (VrelSprite* s : sprites) list.Append(s);
        ASSERT_FALSE(XDrawPort::OpenScreenDrawPort());
        stage.DrawSprites(list);
        ASSERT_FALSE(XDrawPort::CloseScreenDrawPort());
    }

    platform::HeadlessPresenter display{1024, 768, 32};
    XDrawPort screen;
    XStage stage;
};

TEST_F(StageTest, AFrameWithNothingChangedCopiesNothing)
{
    BoxSprite box(XRect(10, 10, 30, 30), 60);
    Frame({&box});
    EXPECT_EQ(stage.GetLastPixels(), int64_t{kW} * kH) << "the first frame copies the whole play area";
    EXPECT_EQ(display.Pixel(15, 15), Colour(60));
    EXPECT_EQ(display.Pixel(50, 50), Colour(244));

    // From here on the counts are compared: three frames with an unchanged box must bring no blit,
    // no copied pixel, no present and no draw.
    const int presents = display.PresentCalls();
    box.clips.clear();
    for (int i = 0; i < 3; ++i) Frame({&box});
    EXPECT_EQ(stage.GetLastBlits(), 0);
    EXPECT_EQ(stage.GetLastPixels(), 0);
    EXPECT_EQ(display.PresentCalls(), presents);
    EXPECT_TRUE(box.clips.empty());
}

TEST_F(StageTest, AMovedSpriteRestoresBothPlacesAndDrawsOnce)
{
    const XRect a(10, 10, 30, 30), b(150, 100, 170, 120), c(10, 100, 30, 120);
    BoxSprite box(a, 60);
    Frame({&box});

    box.clips.clear();
    box.SetDrawRect(b);
    Frame({&box});
    ASSERT_EQ(box.clips.size(), 1u);
    EXPECT_EQ(box.clips[0], b);
    // Both places are 20 x 20, so 800 pixels are copied, not the rectangle that spans them.
    EXPECT_EQ(stage.GetLastPixels(), a.Area() + b.Area());
    EXPECT_EQ(display.Pixel(15, 15), Colour(244)) << "A shows the background again";
    EXPECT_EQ(display.Pixel(155, 105), Colour(60));
    EXPECT_EQ(display.Pixel(10, 10), Colour(244));
    // Right and bottom edges are exclusive, so (169, 119) is the last pixel of b.
    EXPECT_EQ(display.Pixel(169, 119), Colour(60));

    // Moving on, A is no longer touched.
    box.clips.clear();
    box.SetDrawRect(c);
    Frame({&box});
    ASSERT_EQ(box.clips.size(), 1u);
    EXPECT_EQ(stage.GetLastPixels(), b.Area() + c.Area());
    EXPECT_EQ(display.Pixel(155, 105), Colour(244));
    EXPECT_EQ(display.Pixel(15, 105), Colour(60));
}

TEST_F(StageTest, ASpriteDrawsOncePerCrossingRectangleUnlessItChangedWhole)
{
    struct Case {
        const char* what;
        bool movedFlag;
        int32_t movedWord;
        size_t draws;
    };
    const Case cases[] = {
        {"still: one draw per piece", false, 0, 3},
        {"moved flag: the whole rectangle once", true, 0, 1},
        {"moved word: the whole rectangle once", false, 1, 1},
    };
    const XRect box(40, 40, 140, 60);
    // Three strips 5 pixels wide cross the box, which spans x 40 to 140. A still box is drawn once
    // for each piece, the first being (45, 40, 50, 60). A box that changed as a whole gets a
    // single draw with its full rectangle.
    const XRect crossing[3] = {XRect(45, 0, 50, kH), XRect(85, 0, 90, kH), XRect(125, 0, 130, kH)};
    for (const Case& c : cases) {
        BoxSprite sprite(box, 70);
        Frame({&sprite});
        // The first frame's draw is dropped from the record, so only the frame with the three
        // strips is counted.
        sprite.clips.clear();
        if (c.movedFlag) sprite.SetDirty(false);
        sprite.SetMovedWord(c.movedWord);
        for (const XRect& r : crossing) stage.SetDirty(r, false);
        Frame({&sprite});
        ASSERT_EQ(sprite.clips.size(), c.draws) << c.what;
        if (c.draws == 1) {
            EXPECT_EQ(sprite.clips[0], box) << c.what;
        } else {
            for (size_t i = 0; i < c.draws; ++i) {
                XRect piece;
                piece.Intersect(box, crossing[i]);
                EXPECT_EQ(sprite.clips[i], piece) << c.what;
            }
        }
        EXPECT_EQ(display.Pixel(47, 50), Colour(70)) << c.what;
    }
}

// Our default dog standing still, drawn by the ball renderer as a pet is.
class StillDog : public VrelSprite {
public:
    // Calls ScriptSprite's drawing by name, so it is that version which runs whatever VrelSprite
    // itself does.
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override
    {
        ScriptSprite::Draw(clip, where, port, e);
    }
};

TEST_F(StageTest, AStillPetRedrawnForASmallPieceChangesNothingOutsideThePiece)
{
    // The content root goes back however the test ends.
    struct BuiltContent {
        // Members are initialised in this order, so the old roots are saved before the constructor
        // body changes them. The destructor also runs when an ASSERT returns early.
        platform::PathResolver& resolver = platform::ThePathResolver();
        const std::filesystem::path content = resolver.ContentRoot(), user = resolver.UserRoot();
        BuiltContent() { resolver.SetRoots(KOVI_BUILD_ROOT, user); }
        ~BuiltContent() { resolver.SetRoots(content, user); }
    } built;
    // A fixed seed makes whatever is drawn from the global random source the same in each run.
    platform::GlobalRandom().Seed(1);
    Zavev zavev;
    XTRefCountSmartPtr<XGlomz> model;
    pettest::LoadDefaultPet(zavev, model, false);
    {
        // The inner block ends the dog's life before the model pointer is cleared at the end of
        // the test.
        StillDog dog;
        dog.InitScriptSprite(model, 0, eScriptSpriteBody);
        BallState& pose = dog.GetShownBallState();
        pose = pettest::DefaultPose(zavev, 0, 64);
        model->GetCartesianCoordinates(pose);
        // The pose's frame gives the sprite its size. The checks on it keep the piece used below
        // clear of the toy: with a width of at least 21, the middle lies 10 or more pixels right
        // of the body's left edge, and the piece ends at 8.
        const int w = pose.frameRect.Width(), h = pose.frameRect.Height();
        ASSERT_GT(w, 20);
        ASSERT_GT(h, 20);
        const XRect body(10, 10, 10 + w, 10 + h);
        dog.SetDrawRect(body);
        // A toy in front hides the dog's right half.
        const int middle = (body.left + body.right) / 2;
        BoxSprite toy(XRect(middle, 0, kW, kH), 60);
        Frame({&dog, &toy});

        XDrawPort& port = *stage.GetDrawPort();
        // The draw port has a margin around the play area, so stage coordinates are shifted by
        // kMargin before a pixel is read from it.
        auto at = [&](int x, int y) { return Pixel24(port, x + XStage::kMargin, y + XStage::kMargin); };
        std::vector<uint32_t> whole;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) whole.push_back(at(x, y));

        // A small piece of the dog's left half, clear of the toy, needs redrawing. The screen takes only the
        // piece this frame, but the draw port is what later frames patch: outside the piece it must still hold
        // the full redraw above.
        const XRect piece(body.left + 2, body.top, body.left + 8, body.bottom);
        stage.SetDirty(piece, false);
        Frame({&dog, &toy});
        int changed = 0;
        XRect first;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Pixels inside the piece may differ; the rest must equal the picture saved
                // before, which is stored row by row, kW to a row. The first difference is kept
                // for the failure message.
                if (piece.Contains(XPoint(x, y)) || at(x, y) == whole[size_t(y * kW + x)]) continue;
                if (changed++ == 0) first = XRect(x, y, x + 1, y + 1);
            }
        EXPECT_EQ(changed, 0) << "first at " << first.left << "," << first.top;
        EXPECT_EQ(display.Pixel(middle + 2, (body.top + body.bottom) / 2), Colour(60)) << "the toy still hides the dog";
    }
    model = nullptr;
}

TEST_F(StageTest, BrightnessHalvesEveryByteAndRedrawsEachFrame)
{
    BoxSprite box(XRect(10, 10, 60, 40), 90);
    Frame({&box});
    XDrawPort& port = *stage.GetDrawPort();
    // A copy of the draw port at full brightness, margin included, to compare the dimmed frames
    // with.
    const std::vector<uint8_t> full(port.GetBits(), port.GetBits() + port.GetByteSize());

    stage.SetBrightness(0.5f);
    // Two frames are needed to see that dimming does not pile up: a byte of 200 must be 100 in
    // both, not 50 in the second. The stage therefore has to rebuild the full picture before it
    // halves it again. Odd bytes round down, 201 to 100.
    for (int frame = 0; frame < 2; ++frame) {
        Frame({&box});
        EXPECT_EQ(stage.GetLastPixels(), int64_t{kW} * kH) << "a dimmed frame is copied whole";
        for (int i = 0; i < port.GetByteSize(); ++i) ASSERT_EQ(port.GetBits()[i], full[i] / 2) << i;
    }
    const platform::Rgb bright = Colour(90);
    EXPECT_EQ(display.Pixel(20, 20), (platform::Rgb{uint8_t(bright.red / 2), uint8_t(bright.green / 2),
                                                    uint8_t(bright.blue / 2)}));

    // Back to full brightness: one whole frame, then quiet again.
    stage.SetBrightness(1.0f);
    Frame({&box});
    EXPECT_EQ(stage.GetLastPixels(), int64_t{kW} * kH);
    EXPECT_EQ(display.Pixel(20, 20), bright);
    Frame({&box});
    EXPECT_EQ(stage.GetLastPixels(), 0);
}

TEST_F(StageTest, BackgroundSpritesLiveInTheSavePortAndTheFlagChoosesTheirRegion)
{
    BoxSprite floor(XRect(0, 100, kW, kH), 30);
    floor.SetIsBackground(true);
    BoxSprite ball(XRect(20, 90, 40, 110), 120);
    Frame({&floor, &ball});
    EXPECT_EQ(display.Pixel(5, 120), Colour(30));
    EXPECT_EQ(display.Pixel(25, 105), Colour(120));

    // A change outside the background is only copied again; the save port still holds the old floor.
    floor.colour = 31;
    stage.SetDirty(XRect(0, 120, 10, 130), false);
    Frame({&floor, &ball});
    EXPECT_EQ(display.Pixel(5, 125), Colour(30));

    // Marked as background, the save port is rebuilt there and the floor drawn again.
    floor.clips.clear();
    stage.SetDirty(XRect(0, 120, 10, 130), true);
    Frame({&floor, &ball});
    EXPECT_EQ(display.Pixel(5, 125), Colour(31));
    EXPECT_EQ(display.Pixel(15, 125), Colour(30)) << "only the marked rectangle is rebuilt";
    ASSERT_EQ(floor.clips.size(), 1u);
    // The floor is a background sprite, so it is drawn only into the marked 10 x 10 rectangle, and
    // its neighbour at x = 15 keeps the old colour.
    EXPECT_EQ(floor.clips[0], XRect(0, 120, 10, 130));

    // Without a background the fill colour shows where the ball was.
    stage.SetNoBackground(true);
    ball.SetDrawRect(XRect(100, 20, 120, 40));
    Frame({&floor, &ball});
    EXPECT_EQ(display.Pixel(25, 105), Colour(244));
    EXPECT_EQ(display.Pixel(110, 30), Colour(120));
}

// A piece of furniture painted into the scene's picture (a table) is drawn again from the picture over a pet that
// stands behind it; the part of the pet above it still shows, and so does a pet in front of it.
TEST_F(StageTest, AScenePieceInFrontIsDrawnFromThePictureOverWhatStandsBehindIt)
{
    BoxSprite picture(XRect(0, 0, kW, kH), 30);
    picture.SetIsBackground(true);
    BoxSprite table(XRect(50, 50, 100, 80), 90);
    table.SetIsBackground(true);
    SceneFront front;
    // The three rectangles are the table's top and its two legs. The gap between x = 60 and 90
    // below y = 60 belongs to no rectangle, so a pet behind the table stays visible there, down to
    // its own lower edge at y = 70.
    front.InitFront(101, 80, {XRect(50, 50, 100, 60), XRect(55, 60, 60, 80), XRect(90, 60, 95, 80)});
    BoxSprite behind(XRect(62, 30, 88, 70), 60);
    BoxSprite before(XRect(20, 60, 60, 100), 120);
    // The order sets the depth: the front piece comes after the pet behind the table and before
    // the pet in front of it.
    Frame({&picture, &table, &behind, &front, &before});
    EXPECT_EQ(display.Pixel(70, 55), Colour(90)) << "the table's top over the pet behind it";
    EXPECT_EQ(display.Pixel(57, 65), Colour(120)) << "the pet in front over the leg";
    EXPECT_EQ(display.Pixel(70, 40), Colour(60)) << "the pet behind shows above the table";
    EXPECT_EQ(display.Pixel(70, 65), Colour(60)) << "and between its legs";
    EXPECT_EQ(display.Pixel(150, 65), Colour(30));

    // The pet walks on behind the table: the piece is drawn again where the pet was and is.
    behind.SetDrawRect(XRect(72, 30, 98, 70));
    Frame({&picture, &table, &behind, &front, &before});
    EXPECT_EQ(display.Pixel(92, 55), Colour(90));
    EXPECT_EQ(display.Pixel(92, 65), Colour(90)) << "the near leg";
    EXPECT_EQ(display.Pixel(80, 65), Colour(60));
    // The pet has left x = 65, and what comes back is the background with the table painted in,
    // although the gap between the legs is not part of the front piece.
    EXPECT_EQ(display.Pixel(65, 65), Colour(90)) << "the table's picture where the pet was";
}

TEST_F(StageTest, FixStageHandsWhatTheSpriteCoveredToTheStage)
{
    BoxSprite ball(XRect(20, 20, 40, 40), 120);
    BoxSprite rug(XRect(60, 60, 90, 90), 40);
    rug.SetIsBackground(true);
    Frame({&rug, &ball});

    // The ball's area goes to the screen region, and the rug's, being background, to the save
    // region. The ball then forgets its last rectangle and old region, so the same area is not
    // handed over twice.
    ball.FixStage();
    rug.FixStage();
    EXPECT_EQ(stage.GetScreenRegion().GetBounds(), XRect(20, 20, 40, 40));
    EXPECT_EQ(stage.GetSaveRegion().GetBounds(), XRect(60, 60, 90, 90));
    EXPECT_TRUE(ball.GetLastRect().IsNull());
    EXPECT_EQ(ball.GetOldRegion().GetCount(), 0);

    // With an empty list there is no sprite left to report its old place; the two regions held by
    // the stage are enough to clear both.
    Frame({});
    EXPECT_EQ(display.Pixel(30, 30), Colour(244));
    EXPECT_EQ(display.Pixel(70, 70), Colour(244)) << "the rug is gone from the background too";
}

TEST_F(StageTest, PictureOfTheListedSpritesAlone)
{
    BoxSprite back(XRect(0, 0, kW, kH), 50);
    back.SetIsBackground(true);
    BoxSprite ball(XRect(20, 20, 30, 25), 120);
    Frame({&back, &ball});

    tlvector<VrelSprite*> only;
    only.Append(&ball);
    // The picture is 20 x 15 pixels of 3 bytes each, so a row is 60 bytes, which needs no padding,
    // after a header of 40 bytes.
    const std::vector<uint8_t> dib = stage.MakePicture(only, XRect(15, 15, 35, 30), 0);
    ASSERT_EQ(dib.size(), 40u + 60 * 15);
    auto pixel = [&](int x, int y) {
        // Rows are stored bottom up, so y = 0 is row 14, and the bytes of a pixel run blue, green,
        // red.
        const uint8_t* p = dib.data() + 40 + (14 - y) * 60 + 3 * x;
        return platform::Rgb{p[2], p[1], p[0]};
    };
    EXPECT_EQ(pixel(0, 0), Colour(245));
    EXPECT_EQ(pixel(5, 5), Colour(120));
    EXPECT_EQ(pixel(14, 9), Colour(120));
    // The ball at (20, 20, 30, 25) lies at 5 to 15 by 5 to 10 in the picture, so (14, 9) is its
    // last pixel and (15, 10) is outside. What the listed sprites leave uncovered has colour 245;
    // the background sprite is not listed and does not appear.
    EXPECT_EQ(pixel(15, 10), Colour(245));

    // The scene goes on as before.
    ball.SetDrawRect(XRect(120, 100, 130, 105));
    Frame({&back, &ball});
    EXPECT_EQ(display.Pixel(25, 22), Colour(50));
    EXPECT_EQ(display.Pixel(125, 102), Colour(120));

    const std::vector<uint8_t> shot = stage.MakePicture(only, XRect(-10, -10, 10, 10), 1);
    // The rectangle is cut to 10 x 10. A row of 30 bytes is padded to 32.
    ASSERT_EQ(shot.size(), 40u + 32 * 10) << "taken from the screen, cut to what it shows";
}

// What the screen port shows of the whole play area, from a picture MakePicture or the port made of it.
platform::Rgb ShotPixel(const std::vector<uint8_t>& shot, int x, int y)
{
    // The same bottom-up layout for a shot of the full play area; its rows of 600 bytes need no
    // padding.
    const uint8_t* p = shot.data() + 40 + (kH - 1 - y) * (kW * 3) + 3 * x;
    return {p[2], p[1], p[0]};
}

// A presenter that shows the frames to nobody, as in a headless run that writes no picture.
class UnseenDisplay : public platform::HeadlessPresenter {
public:
    using HeadlessPresenter::HeadlessPresenter;
    // Tells the stage that the frames are not displayed, so it may put off copying them to the
    // screen port.
    bool IsShowing() const override { return false; }
};

TEST_F(StageTest, FramesShownToNobodyReachTheScreenPortWhenSomethingReadsIt)
{
    UnseenDisplay unseen{1024, 768, 32};
    platform::SetCurrentPresenter(&unseen);
    const XRect all(0, 0, kW, kH);
    tlvector<VrelSprite*> none;
    BoxSprite box(XRect(10, 10, 30, 30), 60);
    Frame({&box});
    EXPECT_EQ(stage.GetLastPixels(), int64_t{kW} * kH) << "counted as a frame shown would be";
    ASSERT_FALSE(XDrawPort::OpenScreenDrawPort());
    // Reading the port's buffer directly does not bring the waiting frame over; MakePicture with 1
    // as its last argument does.
    EXPECT_NE(ShotPixel(screen.MakePictureFromBuffer(all), 15, 15), Colour(60)) << "nothing read the port yet";
    std::vector<uint8_t> shot = stage.MakePicture(none, all, 1);
    ASSERT_FALSE(XDrawPort::CloseScreenDrawPort());
    ASSERT_EQ(shot.size(), 40u + kW * 3 * kH);
    EXPECT_EQ(ShotPixel(shot, 15, 15), Colour(60));
    EXPECT_EQ(ShotPixel(shot, 50, 50), Colour(244));

    // A picture of sprites alone is drawn over the draw port: the screen still gets the frame, not that.
    box.SetDrawRect(XRect(150, 100, 170, 120));
    Frame({&box});
    ASSERT_FALSE(XDrawPort::OpenScreenDrawPort());
    // With 0 as its last argument MakePicture draws into the draw port, where the waiting frame
    // still lies, so that frame has to reach the screen port first. The next shot must show the
    // box at its new place.
    stage.MakePicture(none, XRect(0, 0, 100, 100), 0);
    shot = stage.MakePicture(none, all, 1);
    ASSERT_FALSE(XDrawPort::CloseScreenDrawPort());
    EXPECT_EQ(ShotPixel(shot, 15, 15), Colour(244));
    EXPECT_EQ(ShotPixel(shot, 155, 105), Colour(60));

    // Shown again, the first frame brings the window what it missed, although nothing changed.
    box.SetDrawRect(XRect(10, 100, 30, 120));
    Frame({&box});
    Frame({&box});
    // The fixture's display has received none of these frames. The stage has to remember what it
    // owes, because the box has not moved since the frame before.
    platform::SetCurrentPresenter(&display);
    Frame({&box});
    EXPECT_EQ(display.Pixel(15, 105), Colour(60));
    EXPECT_EQ(display.Pixel(155, 105), Colour(244));
}

TEST_F(StageTest, SpritePlacement)
{
    BoxSprite a(XRect(-11, -11, 0, 0), 1);
    // The middle is (-11 + 0) / 2, which integer division makes -5.
    EXPECT_EQ(a.GetDrawPoint(), XPoint(-5, -5)) << "halves truncate toward zero";
    a.SetDrawPoint(XPoint(100, 50));
    // The rectangle moves by the difference of the points, not by half its size: from -5 to 100 is
    // 105, so x runs from -11 + 105 = 94 to 105, and y from 44 to 55.
    EXPECT_EQ(a.GetDrawRect(), XRect(94, 44, 105, 55));
    a.SetHoldPoint(XPoint(0, 0));
    EXPECT_EQ(a.GetDrawPoint(), XPoint(0, 0));
    EXPECT_TRUE(a.GetRedraw());
    EXPECT_TRUE(a.GetMovedFlag());

    // b and c both end at y = 5, so neither is before or behind the other; d reaches down to 9 and
    // comes before b. The comparison is strict, and GetIsBehind is its mirror.
    BoxSprite b(XRect(0, 0, 5, 5), 1), c(XRect(10, 0, 20, 5), 1), d(XRect(0, 0, 5, 9), 1);
    EXPECT_FALSE(b.GetIsBefore(c));
    EXPECT_FALSE(c.GetIsBefore(b));
    EXPECT_FALSE(b.GetIsBehind(c));
    EXPECT_TRUE(d.GetIsBefore(b));
    EXPECT_TRUE(b.GetIsBehind(d));
}

TEST_F(StageTest, ProfilerReportsItsFigures)
{
    std::vector<std::string> lines;
    platform::SetTraceSink([&](unsigned, const char* line) { lines.emplace_back(line); });
    stage.DrawProfile(2, 3, 4);
    // The sink is taken away at once because it refers to the local vector.
    platform::SetTraceSink({});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Stage's Sprite Drawing Profiler:");
    EXPECT_EQ(lines[1], "    Frames:       4");
    // rfind with position 0 only tests how the line starts; the measured figure after it varies
    // from run to run.
    EXPECT_EQ(lines[2].rfind("    Average Time: ", 0), 0u);
    EXPECT_NE(lines[3], "    Total Blits:  0");
    EXPECT_EQ(lines[4].rfind("    Total Pixels: ", 0), 0u);
}

TEST_F(StageTest, TheTileCoversTheStageOnAGridThatFollowsTheOrigin)
{
    // A 7 x 5 tile whose every pixel is told apart.
    Kovi5Filmstrip tile(nullptr);
    tile.CreateBlank(7, 5, 24);
    XBitmapBuffer& picture = tile.GetPicture();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // The first two bytes give the tile's column and row times ten, at most 60 and 40, so
            // a pixel read from the port tells which tile pixel it came from.
            uint8_t* p = picture.Row(uint32_t(y)) + 3 * x;
            p[0] = uint8_t(10 * x), p[1] = uint8_t(10 * y), p[2] = 0x33;
        }
    auto tileAt = [](int x, int y) {
        // Adding the tile's size before the second remainder keeps negative coordinates in range:
        // for x = -37 the first remainder is -2 and the result is 5.
        const int tx = ((x % 7) + 7) % 7, ty = ((y % 5) + 5) % 5;
        return uint32_t(10 * tx) | uint32_t(10 * ty) << 8 | 0x330000u;
    };
    Get_ShlGlobals()->mStageOrigin = XPoint(3, 2);
    // Without a save port the draw port is rebuilt straight from the tile, margin included.
    stage.InitStage(false, true);
    stage.LoadTilePort(tile);
    ASSERT_NE(stage.GetTilePort(), nullptr);

    // The ball starts out over the play area's top left corner and the margin beyond it. Moving it
    // away makes the stage rebuild that part, which is then compared in full.
    BoxSprite ball(XRect(-40, -30, 12, 9), 120);
    Frame({&ball});
    ball.SetDrawRect(XRect(100, 100, 120, 120));
    Frame({&ball});
    XDrawPort& port = *stage.GetDrawPort();
    for (int y = -30; y < 9; ++y)
        for (int x = -40; x < 12; ++x)
            ASSERT_EQ(Pixel24(port, x + XStage::kMargin, y + XStage::kMargin), tileAt(x + 3, y + 2)) << x << "," << y;
    // Steps of 5 across a tile 7 wide and of 7 down a tile 5 high share no factor with its size,
    // so the samples still meet each column and row of it.
    for (int y = 0; y < kH; y += 7)
        for (int x = 0; x < kW; x += 5) {
            if (ball.GetDrawRect().Contains(XPoint(x, y))) continue;
            ASSERT_EQ(Pixel24(port, x + XStage::kMargin, y + XStage::kMargin), tileAt(x + 3, y + 2)) << x << "," << y;
        }

    stage.KillTilePort();
    EXPECT_EQ(stage.GetTilePort(), nullptr);
}

} // namespace

// A box that paints every pixel of its rectangle but a hole, and says so when `declares` is set; it notes what
// lay under one of its pixels when it was asked to draw.
class OpaqueBox : public VrelSprite, public XOpaquePainter {
public:
    // The sprite registers itself as its own painter and must unregister in the destructor, or the
    // registry would keep a pointer to a dead object.
    OpaqueBox(const XRect& r, int colour, bool declares) : colour(colour), declares(declares)
    {
        SetDrawRect(r);
        Register(this, this);
    }
    ~OpaqueBox() override { Unregister(this); }
    XRect Hole() const
    {
        const XRect r = GetDrawRect();
        return XRect(r.left + 10, r.top + 10, r.left + 30, r.top + 25);
    }
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw) override
    {
        // The pixel is noted before anything is painted, and only when the clip holds it, since
        // outside the clip the port was not prepared for this draw.
        const XRect r = *where;
        if (clip->Contains(XPoint(r.left + 2, r.top + 2)))
            under = Pixel24(*port, r.left + 2 + XStage::kMargin, r.top + 2 + XStage::kMargin);
        const XRect hole = Hole();
        // Four bands leave the hole open: full width above and below it, then the sides at its
        // height. Each is cut to the clip before it is filled.
        const XRect bands[] = {XRect(r.left, r.top, r.right, hole.top), XRect(r.left, hole.bottom, r.right, r.bottom),
                               XRect(r.left, hole.top, hole.left, hole.bottom),
                               XRect(hole.right, hole.top, r.right, hole.bottom)};
        for (const XRect& band : bands) {
            XRect c;
            c.Intersect(band, *clip);
            if (!c.IsEmpty()) port->XFillRect(c, colour);
        }
    }
    bool GetOpaqueArea(int, XRect& bounds, const std::vector<XRect>*& holes) override
    {
        if (!declares) return false;
        // The caller receives a pointer to the list, so it is a member rather than a local. It is
        // refilled on each call, as the hole moves with the sprite.
        holeList = {Hole()};
        bounds = GetDrawRect();
        holes = &holeList;
        return true;
    }
    int colour;
    bool declares;
    uint32_t under = 0;
    std::vector<XRect> holeList;
};

TEST_F(StageTest, AnOpaqueSpriteSkipsTheRestoreUnderItAndTheFramesStayTheSame)
{
    // The same frames with the box saying it is opaque and without: every frame must show the same pixels.
    auto run = [&](bool declares, uint32_t& lastUnder) {
        // Each run has a stage of its own, so nothing carries over from the run before; g_Stage
        // must point to it while it draws and goes back to the fixture's stage at the end.
        XStage own;
        g_Stage = &own;
        own.InitStage(true, true);
        std::vector<platform::Rgb> shown;
        OpaqueBox box(XRect(60, 40, 140, 100), 90, declares);
        BoxSprite below(XRect(20, 45, 50, 60), 60); // passes under the box and its hole
        BoxSprite above(XRect(0, 80, 15, 95), 120); // passes over it
        for (int f = 0; f < 24; ++f) {
            below.SetDrawRect(XRect(20 + 4 * f, 45, 50 + 4 * f, 60));
            above.SetDrawRect(XRect(7 * f, 80 - f, 15 + 7 * f, 95 - f));
            // Marks the box as changed in each frame, so it is redrawn whole and the stage has to
            // decide whether to restore the background under it.
            box.SetDirty(true);
            // Late in the run the box itself moves away: where it stood shows the background again.
            if (f >= 20) box.SetDrawRect(XRect(60 + 12 * (f - 19), 40, 140 + 12 * (f - 19), 100));
            tlvector<VrelSprite*> list;
            list.Append(&below), list.Append(&box), list.Append(&above);
            // EXPECT is used because a failing ASSERT returns without a value, which a lambda that
            // returns a vector does not allow.
            EXPECT_FALSE(XDrawPort::OpenScreenDrawPort());
            own.DrawSprites(list);
            EXPECT_FALSE(XDrawPort::CloseScreenDrawPort());
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) shown.push_back(display.Pixel(x, y));
            // In frame 10 the noted pixel is (62, 42). The lower box starts at y = 45 and the
            // upper one covers 70 to 85 both ways, so only the background or the box itself can be
            // found there.
            if (f == 10) lastUnder = box.under;
        }
        g_Stage = &stage;
        return shown;
    };
    uint32_t underPlain = 0, underOpaque = 0;
    const std::vector<platform::Rgb> plain = run(false, underPlain), opaque = run(true, underOpaque);
    ASSERT_EQ(plain.size(), opaque.size());
    size_t differ = 0;
    for (size_t i = 0; i < plain.size() && differ == 0; ++i)
        if (!(plain[i] == opaque[i])) differ = i + 1;
    EXPECT_EQ(differ, 0u) << "frame " << (differ - 1) / (kW * kH) << ", pixel " << (differ - 1) % kW << ","
                          << ((differ - 1) / kW) % kH;
    EXPECT_EQ(underPlain, PaletteBGR(244)) << "without the word the background is restored under the box first";
    EXPECT_EQ(underOpaque, PaletteBGR(90)) << "with it the box finds its own last picture";
}
