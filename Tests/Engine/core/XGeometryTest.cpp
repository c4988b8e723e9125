/*
 * Pins down the integer arithmetic of XRect and XPoint: right and bottom edges lie outside the
 * rectangle, so touching rectangles share nothing, and an intersection without overlap yields the
 * null rectangle.
 */
#include "Platform/XGeometry.h"

#include <gtest/gtest.h>

TEST(XRectTest, IntersectAndIntersects)
{
    struct Case {
        XRect a, b;
        bool shares;
        XRect overlap;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {}},             // shared vertical edge
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false, {}},             // shared horizontal edge
        {{0, 0, 10, 10}, {10, 10, 20, 20}, false, {}},            // shared corner
        {{0, 0, 10, 10}, {9, 9, 20, 20}, true, {9, 9, 10, 10}},   // one pixel
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},       // contained
        {{-5, -5, 5, 5}, {-10, 0, 0, 10}, true, {-5, 0, 0, 5}},   // negative coordinates
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersects(c.b), c.shares);
        EXPECT_EQ(c.b.Intersects(c.a), c.shares);
        // Starts with other values, so a missing overlap has to overwrite them.
        XRect r(1, 2, 3, 4);
        r.Intersect(c.a, c.b);
        EXPECT_EQ(r, c.overlap);
        EXPECT_EQ(r.IsNull(), !c.shares);
    }
}

TEST(XRectTest, UnionOffsetAndCenter)
{
    XRect r(0, 0, 10, 10);
    r.Union(XRect(-5, 5, 3, 20));
    // Outermost edges of both: left min(0, -5), top min(0, 5), right max(10, 3), bottom max(10,
    // 20).
    EXPECT_EQ(r, XRect(-5, 0, 10, 20));
    r.Offset(XPoint(2, -1));
    EXPECT_EQ(r, XRect(-3, -1, 12, 19));
    // Halves truncate toward zero, also below zero.
    EXPECT_EQ(XRect(-3, -3, 0, 0).GetCenter(), XPoint(-1, -1));
    // (1 + 4) / 2 is 2.5, cut to 2.
    EXPECT_EQ(XRect(1, 1, 4, 4).GetCenter(), XPoint(2, 2));
    EXPECT_EQ(XPoint(5, 7) - XPoint(8, 2), XPoint(-3, 5));
}
