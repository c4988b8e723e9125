/*
 * Poses small models and draws them into a 24-bit port, then checks the order of the balls or the
 * colours of single pixels. GetCartesianCoordinates places the balls and sets the frame's bounds,
 * ZOrder sorts them from far to near, and DisplayGlomzFrame draws balls, lines, eyelids and
 * carried sprites. The model keeps its draw order between calls, so the order tests depend on the
 * sequence in which they sort their poses. Pixel positions follow from the frame's left or top, a
 * margin of 5 and the radius of the first ball.
 */
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Support/BallTestSupport.h"
#include "Support/BmpMaker.h"
#include "Support/RenderTestSupport.h"

#include <set>
#include <string>
#include <vector>

using namespace balltest;
using rendertest::PaletteBGR;
using rendertest::Pixel24;

namespace {

constexpr int kBackground = 11;

BallState XGlomzDrawPlain(int frame = 0)
{
    BallState s;
    s.frame = frame;
    s.commonScale = s.sizeScale = 256;
    s.keepTilt = 1;
    return s;
}

class DrawTest : public BallTest {
protected:
    // The palette has to be loaded before a test draws, because pixels are compared with its
    // entries.
    void SetUp() override
    {
        BallTest::SetUp();
        rendertest::LoadBuiltPalette();
    }

    // Draws the pose into a fresh port with the frame's left and top at (x, y).
    void Draw(XDrawPort& port, BallState& state, int x = 20, int y = 20, int width = 600, int height = 240)
    {
        rendertest::MakePort(port, width, height, 24, true);
        port.XFillRect(XRect(0, 0, width, height), kBackground);
        // Must come before the next line, which takes the width and height from the bounds this
        // call stores in the state.
        mModel->GetCartesianCoordinates(state);
        mModel->DisplayGlomzFrame(port, XRect(x, y, x + state.frameRect.Width(), y + state.frameRect.Height()), state);
    }

    // Rows of one column whose pixel is the colour.
    static int Run(XDrawPort& port, int column, int colour)
    {
        int count = 0;
        // Counts matching rows over the full height of the port, whether or not they touch each
        // other.
        for (int y = 0; y < port.GetSize().y; ++y) count += Pixel24(port, column, y) == PaletteBGR(colour);
        return count;
    }
};

TEST(BallShade, ColoursStayWithinTheirRamp)
{
    struct Case {
        int colour, shade, result;
    };
    // Colours below 10 and above 149 have no ramp and stay as they are. Within a ramp the result
    // stops at its ends: 43 with -6 would be 37 and becomes 40, and 149 with 2 stays 149.
    for (const Case& c : {Case{9, 6, 9}, Case{150, -6, 150}, Case{19, 6, 19}, Case{10, -3, 10}, Case{43, 4, 47},
                          Case{43, -6, 40}, Case{149, 2, 149}}) {
        EXPECT_EQ(XGlomz::ShadeColor(c.colour, c.shade), c.result) << c.colour << " " << c.shade;
    }
}

TEST_F(DrawTest, BallsWithinTheToleranceKeepTheirOrder)
{
    Set set = Row(2, 3, {3});
    set.frames[1].balls[1].z = -3; // ball 1 nearer by 3
    set.frames[2].balls[1].z = -5; // ball 1 nearer by 5
    set.frames[0].balls[1].z = 5;  // ball 1 farther: drawn first
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(2));
    // Sorted with no tolerance, this pose puts ball 1 first and so sets the order that the next
    // two start from.
    BallState state = XGlomzDrawPlain(0);
    model.ZOrder(model.GetCartesianCoordinates(state), 0);
    EXPECT_EQ(model.GetDrawOrder(0), 1);
    BallState near3 = XGlomzDrawPlain(1);
    // Ball 1 is now nearer, but 3 is within the tolerance of 4 and it stays first. In the next
    // pose the difference is 5 and the two change places.
    model.ZOrder(model.GetCartesianCoordinates(near3), 4);
    EXPECT_EQ(model.GetDrawOrder(0), 1);
    BallState near5 = XGlomzDrawPlain(2);
    model.ZOrder(model.GetCartesianCoordinates(near5), 4);
    EXPECT_EQ(model.GetDrawOrder(0), 0);
}

TEST_F(DrawTest, AnEyeNearerThanTheFocusBallIsDrawnAfterIt)
{
    // Ball 0 is an eye, ball 1 the focus ball; ball 3 stands for key ball 3.
    Set set = Row(4, 2, {2});
    set.frames[0].balls[0].z = -2;
    set.frames[1].balls[0].z = 0;
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(4, "[Key Balls]\n1\n-1\n-1\n3\n\n[Eyes]\n0 2\n-1 -1\n\n"));
    // Equal depths leave the eye in front of the focus ball in the list. This runs first so that
    // the next pose starts from that order.
    BallState level = XGlomzDrawPlain(1);
    model.ZOrder(model.GetCartesianCoordinates(level), 4);
    EXPECT_EQ(model.GetDrawOrder(0), 0);
    EXPECT_EQ(model.GetDrawOrder(1), 1);
    // The eye is nearer by 2, which the tolerance of 4 would normally ignore. Eyes are moved
    // behind the focus ball all the same, so that it does not cover them.
    BallState nearer = XGlomzDrawPlain(0);
    model.ZOrder(model.GetCartesianCoordinates(nearer), 4);
    EXPECT_EQ(model.GetDrawOrder(0), 1);
    EXPECT_EQ(model.GetDrawOrder(1), 0);
}

TEST_F(DrawTest, FourKeyBallsOfTheMouthAreDrawnInTheirOwnOrder)
{
    Set set = Row(7, 1, {1});
    PutSet(Write(set));
    // Key balls 3, 6, 4, 5 are balls 5, 2, 4, 3: they must come out in that order whatever their depths.
    XGlomz& model = MakeModel(PlainLnz(7, "[Key Balls]\n0\n-1\n-1\n5\n4\n3\n2\n\n[Eyes]\n6 6\n-1 -1\n\n"));
    BallState state = XGlomzDrawPlain();
    model.ZOrder(model.GetCartesianCoordinates(state), 4);
    std::vector<int> seen;
    // Picks out the four mouth balls; where the others come in the order is left open.
    for (int i = 0; i < 7; ++i)
        if (int b = model.GetDrawOrder(i); b >= 2 && b <= 5) seen.push_back(b);
    EXPECT_EQ(seen, (std::vector<int>{5, 2, 4, 3}));
}

TEST_F(DrawTest, LineWidthsFollowTheEndBallsUpToTheLargestBall)
{
    Set set = Row(2, 1, {1});
    set.sizes = {128, 128};
    set.frames[0].balls[1] = At(400, 0, 0);
    PutSet(Write(set));
    // Both end balls are 128 across. 100 percent of that gives 127 rows of line and 50 percent,
    // which is 64, gives 63.
    for (auto [percent, width] : {std::pair{100, 127}, {50, 63}}) {
        MakeModel(PlainLnz(2, "[Glomz Info]\n20 0\n20 0\n\n[Zavev]\n0, 1, 0, 50, -1, -1, " + std::to_string(percent) + ", " +
                                  std::to_string(percent) + "\n\n"));
        XDrawPort port;
        BallState state = XGlomzDrawPlain();
        Draw(port, state);
        // The column halfway along the line: frame left 20, margin 5, radius 64 and half of the
        // 400 between the centres. Both balls are far away from it.
        EXPECT_EQ(Run(port, 20 + 5 + 64 + 200, 50), width) << percent;
    }
}

TEST_F(DrawTest, EyelidsCoverTheEyeFromTheTop)
{
    Set set = Row(2, 1, {1});
    set.sizes = {60, 20};
    set.frames[0].balls[1] = At(0, 0, -40);
    PutSet(Write(set));
    MakeModel(PlainLnz(2, "[Glomz Info]\n40 0 0 0 -1\n20 0 0 0 -1\n\n[Eyes]\n0 0\n1 1\n\n[256 Eyelid Color]\n90 -1\n\n"));
    struct Case {
        int lid;
        int top, centre, bottom;
    };
    // The iris (colour 20) sits at the eye's centre; the lid (colour 90) comes down over it.
    for (const Case& c : {Case{0, 40, 20, 40}, Case{50, 90, 20, 40}, Case{100, 90, 90, 90}}) {
        XDrawPort port;
        BallState state = XGlomzDrawPlain();
        state.lid[0] = state.lid[1] = c.lid;
        Draw(port, state);
        // The eye's centre is at the margin of 5 plus its radius 30. Points 25 above and below it
        // are inside the eye but clear of the iris, whose radius is 10.
        const int x = 20 + 35, y = 20 + 35;
        EXPECT_EQ(Pixel24(port, x, y - 25), PaletteBGR(c.top)) << c.lid;
        EXPECT_EQ(Pixel24(port, x, y), PaletteBGR(c.centre)) << c.lid;
        EXPECT_EQ(Pixel24(port, x, y + 25), PaletteBGR(c.bottom)) << c.lid;
    }
}

TEST_F(DrawTest, ClippingAfterTheLastBallKeepsOnlyTheClipRectangle)
{
    Set set = Row(2, 1, {1});
    set.sizes = {40, 40};
    PutSet(Write(set));
    MakeModel(PlainLnz(2, "[Glomz Info]\n40 0 0 0 -1\n40 0 0 0 -1\n\n"));
    XDrawPort port;
    BallState state = XGlomzDrawPlain();
    state.clip = 1;
    state.clipDepth = -1000; // every ball is farther
    // Given in the port's coordinates, not the frame's: column 50 is drawn, while 35 and 65 lie
    // outside.
    state.clipRect = XRect(40, 0, 60, 240);
    Draw(port, state);
    // The balls are centred at columns 45 and 55 with radius 20, so both cover all three columns
    // tested. The background at 35 and 65 can therefore only come from clipping.
    EXPECT_EQ(Pixel24(port, 50, 45), PaletteBGR(40));
    EXPECT_EQ(Pixel24(port, 35, 45), PaletteBGR(kBackground));
    EXPECT_EQ(Pixel24(port, 65, 45), PaletteBGR(kBackground));
}

TEST_F(DrawTest, HiddenBallsAndVeryFastRenderLeaveThingsOut)
{
    Set set = Row(2, 1, {1});
    set.sizes = {20, 20};
    set.frames[0].balls[1] = At(60, 0, 0);
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(2, "[Glomz Info]\n40 0 0 0 -1\n40 0 0 0 -1\n\n[Zavev]\n0, 1, 0, 70, -1, -1, 50, 50\n\n"));
    XDrawPort port;
    BallState state = XGlomzDrawPlain();
    Draw(port, state);
    const int lineX = 20 + 5 + 10 + 30, ballX = 20 + 5 + 10 + 60;
    EXPECT_GT(Run(port, lineX, 70), 0);
    EXPECT_GT(Run(port, ballX, 40), 0);

    model.ShowOrHideBall(1, false);
    BallState hidden = XGlomzDrawPlain();
    Draw(port, hidden);
    EXPECT_EQ(Run(port, ballX, 40), 0);
    // A line needs both of its balls, so hiding one end removes the line as well.
    EXPECT_EQ(Run(port, lineX, 70), 0);
    // The same model is drawn again below, where the ball has to be visible.
    model.ShowOrHideBall(1, true);

    NewGlobals();
    Get_ShlGlobals()->mVeryFastRender = true;
    BallState fast = XGlomzDrawPlain();
    Draw(port, fast);
    // Very fast render leaves out the lines and still draws the balls.
    EXPECT_EQ(Run(port, lineX, 70), 0);
    EXPECT_GT(Run(port, ballX, 40), 0);
    DeleteGlobals();
}

TEST_F(DrawTest, FastRenderDrawsBallsWithoutTheirTextures)
{
    Set set = Row(1, 1, {1});
    set.sizes = {30};
    PutSet(Write(set));
    PutBytes("\\fur.bmp", bmpmaker::Make({8, 16, 16}));
    XGlomz& model = MakeModel(PlainLnz(1, "[Texture List]\nfur.bmp 0 64 64\n\n[Glomz Info]\n40 0 0 0 -1 0 -1 0\n\n"));
    // Without a loaded texture the ball could be plain in both drawings and the comparison would
    // mean nothing.
    ASSERT_NE(model.GetBallTexture(0), nullptr);
    // Collects the distinct colours in a square reaching 8 from the centre. Its corners are a
    // little over 11 away, within the radius of 15, so no background gets in.
    auto colours = [](XDrawPort& port) {
        std::set<uint32_t> seen;
        // Inside the ball, which is drawn about (40, 40) with radius 15.
        for (int y = 40 - 8; y <= 40 + 8; ++y)
            for (int x = 40 - 8; x <= 40 + 8; ++x) seen.insert(Pixel24(port, x, y));
        return seen;
    };
    XDrawPort port;
    BallState textured = XGlomzDrawPlain();
    Draw(port, textured);
    EXPECT_GT(colours(port).size(), 3u);

    NewGlobals();
    Get_ShlGlobals()->mFastRender = true;
    BallState fast = XGlomzDrawPlain();
    Draw(port, fast);
    EXPECT_EQ(colours(port), std::set<uint32_t>{PaletteBGR(40)});
    DeleteGlobals();
}

// Records what the model asks of the sprites it carries.
class CarriedSprite : public XSprite {
public:
    // Keeps a reference to the log, which several sprites share so that their calls appear in one
    // sequence; the log must outlive them.
    CarriedSprite(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    void DrawStacked(XDrawPort*, EStackDraw mode) override
    {
        // The mode is written as its number, which tells apart the two calls a head sprite
        // receives.
        mLog.push_back(mName + " " + std::to_string(static_cast<int>(mode)));
    }
    void Draw(XRect*, XRect*, XDrawPort*, EStackDraw) override {}

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

TEST_F(DrawTest, CarriedSpritesAreDrawnWithTheirBallsAndAroundTheHead)
{
    PutSet(Write(Row(4, 1, {1})));
    MakeModel(PlainLnz(4, "[Head Balls]\n1\n2\n\n[Omissions]\n3\n\n"));
    std::vector<std::string> log;
    CarriedSprite onBall(log, "ball"), onHidden(log, "hidden"), onHead(log, "head");
    BallState state = XGlomzDrawPlain();
    // With a third argument of 0 the last one is the ball that carries the sprite; with 1 the
    // sprite belongs to the head.
    XGlomz::SetStackedSprite(state, &onBall, 0, 0);
    XGlomz::SetStackedSprite(state, &onHidden, 0, 3);
    XGlomz::SetStackedSprite(state, &onHead, 1, 0);
    XDrawPort port;
    Draw(port, state);
    // The head sprite is called twice, with modes 1 and 2, between balls 0 and 3, where head balls
    // 1 and 2 come in the order. Ball 3 is omitted from drawing, yet the sprite it carries is
    // still called.
    EXPECT_EQ(log, (std::vector<std::string>{"ball 0", "head 1", "head 2", "hidden 0"}));

    // A sprite that dies leaves no dangling pointer in the pose.
    log.clear();
    // Takes the three earlier sprites out of the pose, so anything logged below could come only
    // from the one that has died.
    XGlomz::EndStackedSprite(state);
    {
        // Destroyed at the end of this block while the pose still has it set, and before the next
        // Draw.
        CarriedSprite shortLived(log, "gone");
        XGlomz::SetStackedSprite(state, &shortLived, 0, 1);
    }
    state.changeCount++;
    Draw(port, state);
    EXPECT_TRUE(log.empty());
}

} // namespace
