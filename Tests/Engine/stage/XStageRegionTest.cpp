/*
 * Feeds rectangles to a region and checks what it then stores, in three ways. A table gives the
 * exact rectangles, in order, expected after a few appends. Two random tests check rules instead
 * of values: one that appended pixels stay covered by areas that do not overlap, the other that a
 * visit of the areas under a probe matches a plain scan of the whole list. The random tests use
 * fixed seeds and put the round in their failure messages, so a failing round can be found again.
 */
#include "Engine/stage/XStageRegion.h"

#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tile-edge cases are written as offsets from this, so they move with the edge if the tile
// size changes.
constexpr int kTile = XStageRegion::kTileSize;

// Keeps the index order, which matters because the tests compare whole vectors and so check order
// and count too.
std::vector<XRect> XStageRegionRects(const XStageRegion& region)
{
    std::vector<XRect> out;
    for (int i = 0; i < region.GetCount(); ++i) out.push_back(region.GetRect(i));
    return out;
}

// Right and bottom edges lie outside: {0, 0, 10, 10} covers x = 9 but not x = 10.
bool Covered(const XStageRegion& region, int x, int y)
{
    for (const XRect& r : XStageRegionRects(region))
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

} // namespace

TEST(XStageRegionTest, SmallAreasFarApartStayApartAndOnlyNeighboursMerge)
{
    struct Case {
        const char* name;
        std::vector<XRect> appended;
        std::vector<XRect> expected;
    };
    // The expected merges can be followed by area. A drop's two places cover 80 pixels each and
    // their union 5 x 24 = 120, so they join. Two drops 30 pixels apart would need 34 x 20 = 680
    // for the same 160 and stay apart. Touching squares of 100 each fill exactly 200.
    const Case cases[] = {
        {"raindrops across the screen stay small",
         {{10, 10, 14, 30}, {300, 200, 304, 220}, {700, 500, 704, 520}},
         {{10, 10, 14, 30}, {300, 200, 304, 220}, {700, 500, 704, 520}}},
        {"one drop's old and new places merge", {{10, 10, 14, 30}, {11, 14, 15, 34}}, {{10, 10, 15, 34}}},
        {"drops a little apart in one tile stay apart", {{10, 10, 14, 30}, {40, 10, 44, 30}},
         {{10, 10, 14, 30}, {40, 10, 44, 30}}},
        {"touching neighbours merge for free", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"an area across a tile edge stays whole", {{kTile - 10, 5, kTile + 10, 15}}, {{kTile - 10, 5, kTile + 10, 15}}},
        {"areas of two tiles that overlap merge",
         {{kTile - 10, 0, kTile + 10, 20}, {kTile, 5, kTile + 20, 15}},
         {{kTile - 10, 0, kTile + 20, 20}}},
        {"close neighbours of two tiles stay apart",
         {{kTile - 6, 0, kTile - 2, 20}, {kTile + 2, 0, kTile + 6, 20}},
         {{kTile - 6, 0, kTile - 2, 20}, {kTile + 2, 0, kTile + 6, 20}}},
        {"an area over others takes their place", {{10, 10, 14, 30}, {40, 10, 44, 30}, {0, 0, 60, 60}}, {{0, 0, 60, 60}}},
        {"negative places find their tiles", {{-20, -20, -10, -10}}, {{-20, -20, -10, -10}}},
        {"areas far off the screen merge and keep their order among the near ones",
         {{4000, 10, 4010, 20}, {-2000, 10, -1990, 20}, {100, 10, 110, 20}, {5000, 9000, 5010, 9010},
          {5005, 9005, 5020, 9020}, {-3000, -5000, -2990, -4990}},
         {{-3000, -5000, -2990, -4990}, {-2000, 10, -1990, 20}, {100, 10, 110, 20}, {4000, 10, 4010, 20},
          {5000, 9000, 5020, 9020}}},
        {"inverted corners are swapped, empty ones dropped", {{30, 30, 20, 20}, {5, 0, 5, 10}}, {{20, 20, 30, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XStageRegion region;
        for (const XRect& r : c.appended) region.RealAppend(r);
        EXPECT_EQ(XStageRegionRects(region), c.expected);
        // Clearing must reset the bounds as well as the list, or a reused region would still
        // report its old extent.
        region.Clear();
        EXPECT_EQ(region.GetCount(), 0);
        EXPECT_TRUE(region.GetBounds().IsNull());
    }
}

// Random areas of every size: whatever is appended stays covered, the bounds are the union of it and no two areas
// overlap (so nothing is drawn twice).
TEST(XStageRegionTest, RandomAppendsStayCoveredAndApart)
{
    platform::Random random(11);
    for (int round = 0; round < 20; ++round) {
        XStageRegion region;
        std::vector<XRect> appended;
        XRect bounds;
        const int count = 1 + random.Next() % 120;
        for (int i = 0; i < count; ++i) {
            // About one area in ten may reach 400 pixels a side, so that large areas fall on top
            // of many small ones.
            const int big = random.Next() % 10 == 0 ? 400 : 30;
            const int x = random.Next() % 1100 - 40, y = random.Next() % 800 - 40;
            // The 1 + keeps each side at least one pixel long; the point picking below divides by
            // the width and height.
            const XRect r(x, y, x + 1 + random.Next() % big, y + 1 + random.Next() % big);
            appended.push_back(r);
            // The first area is copied, so that the union never starts from the null rectangle.
            if (bounds.IsNull())
                bounds = r;
            else
                bounds.Union(r);
            // The first as it stands, as a whole-screen copy starts; every later one by the rule.
            if (i == 0)
                region.JustAppend(r);
            else
                region.RealAppend(r);
        }
        ASSERT_EQ(region.GetBounds(), bounds) << round;
        const std::vector<XRect> rects = XStageRegionRects(region);
        for (size_t i = 0; i < rects.size(); ++i) {
            const XRect& r = rects[i];
            ASSERT_FALSE(r.IsEmpty());
            // Starting at i + 1 checks each pair once and never an area against itself.
            for (size_t j = i + 1; j < rects.size(); ++j) {
                XRect both;
                both.Intersect(r, rects[j]);
                ASSERT_TRUE(both.IsEmpty()) << round << ": " << i << " and " << j;
            }
        }
        // Eight random points stand for the whole area. The remainder by the width keeps x between
        // left and right - 1, inside the half-open rectangle.
        for (const XRect& r : appended)
            for (int k = 0; k < 8; ++k) {
                const int x = r.left + random.Next() % r.Width(), y = r.top + random.Next() % r.Height();
                ASSERT_TRUE(Covered(region, x, y)) << round << " at " << x << "," << y;
            }
    }
}

// The areas a sprite's rectangle reaches, as the stage draws them: the same as the stored areas that overlap it, in
// the same order, whatever the sizes and places (far off the screen too); a false answer stops the visit.
TEST(XStageRegionTest, OverlappingAreasComeInStoredOrderAndStopWhenAsked)
{
    platform::Random random(23);
    for (int round = 0; round < 40; ++round) {
        XStageRegion region;
        // Odd rounds crowd the areas together and even rounds scatter them widely. Taking off a
        // quarter puts some at negative places: 1200 gives -300 to 899.
        const int spread = round % 2 ? 1200 : 20000;
        for (int i = 0, count = 1 + random.Next() % 150; i < count; ++i) {
            const int big = random.Next() % 10 == 0 ? 500 : 30;
            const int x = random.Next() % spread - spread / 4, y = random.Next() % spread - spread / 4;
            region.RealAppend(XRect(x, y, x + 1 + random.Next() % big, y + 1 + random.Next() % big));
        }
        for (int q = 0; q < 20; ++q) {
            const int big = random.Next() % 4 == 0 ? 900 : 60;
            const int x = random.Next() % spread - spread / 4, y = random.Next() % spread - spread / 4;
            const XRect probe(x, y, x + 1 + random.Next() % big, y + 1 + random.Next() % big);
            std::vector<XRect> expected, visited, first;
            // The plain scan over all stored areas is the reference for both the choice and the
            // order of the visit.
            for (const XRect& r : XStageRegionRects(region))
                if (r.Intersects(probe)) expected.push_back(r);
            region.ForEachOverlapping(probe, [&](const XRect& r) {
                visited.push_back(r);
                return true;
            });
            ASSERT_EQ(visited, expected) << round << " probe " << q;
            region.ForEachOverlapping(probe, [&](const XRect& r) {
                first.push_back(r);
                return false;
            });
            // The first false must end the visit, so one area is seen if any overlaps and none
            // otherwise. The explicit size_t is needed because size() and the literal 1 have
            // different types.
            ASSERT_EQ(first.size(), std::min<size_t>(expected.size(), 1)) << round << " probe " << q;
        }
    }
}
