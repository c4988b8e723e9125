#include "Model/balls/PaintBallInfo.h"

#include "Model/description/ZavevLine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

PaintBallInfo Make(int diameter, double x, double y, double z, bool depth = true)
{
    PaintBallInfo p;
    p.mDiameter = diameter;
    p.mDirection[0] = x, p.mDirection[1] = y, p.mDirection[2] = z;
    p.Normalize();
    p.mDepth = depth;
    return p;
}

TEST(PaintBallInfoTest, PlacedOnTheBallForItsDrawnSize)
{
    PaintBallInfo p = Make(20, 0, 0, -1);
    XTVector3<int32_t> at;
    CircleRenderBlock* block = p.Update(50, at);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(p.mDrawnDiameter, 10);
    EXPECT_EQ(block->box, XRect(0, 0, 11, 11));
    EXPECT_EQ(at, XTVector3<int32_t>(0, 0, -25));

    // Facing the viewer it keeps its size, centred on the ball's bounds.
    ASSERT_TRUE(p.CalcBounds(at, XRect(100, 200, 151, 251)));
    EXPECT_EQ(p.mBlock.box, XRect(120, 220, 131, 231));
    // Drawn twice from the same placing, it stays put.
    ASSERT_TRUE(p.CalcBounds(at, XRect(100, 200, 151, 251)));
    EXPECT_EQ(p.mBlock.box, XRect(120, 220, 131, 231));

    // Turned off to the side (x 3 / 5, z -4 / 5 of the radius): smaller and moved towards the rim.
    PaintBallInfo side = Make(20, 3, 0, -4);
    side.Update(50, at);
    EXPECT_EQ(at, XTVector3<int32_t>(15, 0, -20));
    ASSERT_TRUE(side.CalcBounds(at, XRect(0, 0, 51, 51)));
    EXPECT_EQ(side.mBlock.box.Width(), 8 + 1);
    EXPECT_EQ(side.mBlock.box.left, 15 + 25 - 4);
}

TEST(PaintBallInfoTest, PlacingTwiceForOneSizeKeepsThePosition)
{
    PaintBallInfo p = Make(40, 1, 0, -1);
    XTVector3<int32_t> at;
    p.Update(40, at);
    const XTVector3<int32_t> first = at;
    p.mDirection[0] = -1; // would move it if it were placed again
    p.Update(40, at);
    EXPECT_EQ(at, first);
    p.Update(41, at);
    EXPECT_NE(at, first);
}

TEST(PaintBallInfoTest, DepthFlagDecidesWhatShowsAtTheRim)
{
    XTVector3<int32_t> at;
    // At the rim (z = 0) or behind: not drawn with the depth flag.
    PaintBallInfo rim = Make(30, 1, 0, 0);
    rim.Update(40, at);
    EXPECT_FALSE(rim.CalcBounds(at, XRect(0, 0, 41, 41)));
    // Nearly at the rim the disc shrinks below 2 pixels and is not drawn either.
    PaintBallInfo edge = Make(30, 1, 0, -0.05);
    edge.Update(40, at);
    EXPECT_EQ(at.z, -1);
    EXPECT_FALSE(edge.CalcBounds(at, XRect(0, 0, 41, 41)));

    // Without it, a paint ball behind the ball shows at its rim, full size.
    PaintBallInfo behind = Make(30, 3, 4, 5, false);
    behind.Update(40, at);
    ASSERT_TRUE(behind.CalcBounds(at, XRect(0, 0, 41, 41)));
    const int k = 20 + at.z;
    const double d = std::hypot(at.x, at.y);
    EXPECT_EQ(behind.mBlock.box.Width(), 12 + 1);
    EXPECT_EQ(behind.mBlock.box.left, 20 - 6 + int(std::lround(at.x * k / d)));
    EXPECT_EQ(behind.mBlock.box.top, 20 - 6 + int(std::lround(at.y * k / d)));
    // Straight behind there is no rim to show it at.
    PaintBallInfo back = Make(30, 0, 0, 1, false);
    back.Update(40, at);
    EXPECT_FALSE(back.CalcBounds(at, XRect(0, 0, 41, 41)));
}

TEST(PaintBallInfoTest, DegenerateBallsAndDirectionsDrawNothing)
{
    XTVector3<int32_t> at;
    // A ball too small to have a radius.
    for (int diameter : {0, 1}) {
        PaintBallInfo p = Make(50, 0, 0, -1);
        p.Update(diameter, at);
        EXPECT_EQ(p.mRadius, 0);
        EXPECT_FALSE(p.CalcBounds(XTVector3<int32_t>(0, 0, -1), XRect(0, 0, 2, 2)));
    }
    // No direction at all: it sits at the centre instead of becoming NaN.
    PaintBallInfo none = Make(50, 0, 0, 0);
    none.Update(40, at);
    EXPECT_EQ(at, XTVector3<int32_t>(0, 0, 0));
    for (double d : none.mDirection) EXPECT_EQ(d, 0.0);
    PaintBallInfo mixed;
    mixed.Average(none, Make(50, 0, 0, 0), 50);
    for (double d : mixed.mDirection) EXPECT_FALSE(std::isnan(d));
}

TEST(PaintBallInfoTest, ParseReadsTheLineAndNormalises)
{
    ZavevLine line("40, 3 0 -4  0 9 2 -1 5 2 0");
    PaintBallInfo p;
    ASSERT_TRUE(p.Parse(line));
    EXPECT_EQ(p.mDiameter, 40);
    EXPECT_DOUBLE_EQ(p.mDirection[0], 0.6);
    EXPECT_DOUBLE_EQ(p.mDirection[2], -0.8);
    EXPECT_EQ(p.mColor, 244);
    EXPECT_EQ(p.GetOutlineColor(), -1) << "outline -1 means no outline colour";
    EXPECT_EQ(p.GetFuzz(), 2);
    EXPECT_EQ(p.mColorGroup, 5);
    EXPECT_EQ(p.mTexture, 2);
    EXPECT_FALSE(p.mDepth);

    ZavevLine outlined("40 0 0 -1 30 9 1 2");
    PaintBallInfo q;
    q.Parse(outlined);
    EXPECT_EQ(q.GetOutlineColor(), 7);
    EXPECT_EQ(q.mColorGroup, -1);
    EXPECT_TRUE(q.mDepth);
}

TEST(PaintBallInfoTest, AverageMixesSizeFuzzAndDirection)
{
    PaintBallInfo a = Make(20, 1, 0, 0), b = Make(60, 0, 1, 0);
    a.mBlock.fuzz = 0, b.mBlock.fuzz = 4;
    PaintBallInfo m;
    m.Average(a, b, 50);
    EXPECT_EQ(m.mDiameter, 40);
    EXPECT_EQ(m.GetFuzz(), 2);
    EXPECT_NEAR(m.mDirection[0], std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(m.mDirection[1], std::sqrt(0.5), 1e-12);
    EXPECT_EQ(m.mPlacedFor, -1);
}

} // namespace
