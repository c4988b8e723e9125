/*
 * Checks how a list of rectangles grows under RealAppend. A new rectangle is put the right way
 * round, dropped if empty or already covered, and merged with stored ones when they overlap or
 * when the extra area of the common box stays below a threshold; JustAppend skips the merging.
 * Fixed cases pin the rule, including a full list and a tiny screen, and a seeded random run
 * checks its invariants after each append.
 */
#include "Engine/core/XRegion.h"

#include "Engine/files/XPlatGlobals.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

std::vector<XRect> XRegionRects(const XRegion& region)
{
    std::vector<XRect> out;
    for (int i = 0; i < region.GetCount(); ++i) out.push_back(region.GetRect(i));
    return out;
}

// Shared edges count as inside, so a rectangle is inside its equal.
bool Inside(const XRect& inner, const XRect& outer)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

} // namespace

TEST(XRegionTest, MergeRule)
{
    struct Case {
        const char* name;
        std::vector<XRect> appended;
        std::vector<XRect> expected;
    };
    // The cost is the area of the common box less both areas. A box from 0 to 220 costs 10 * 220 -
    // 100 - 100 = 2000, the threshold, and the two stay apart; up to 219 it costs 1990 and they
    // merge. Overlap ignores the cost: that 200 by 200 box would cost 17900.
    const Case cases[] = {
        {"inverted corners are swapped", {{10, 10, 0, 0}}, {{0, 0, 10, 10}}},
        {"zero width is ignored", {{5, 0, 5, 10}}, {}},
        {"inside an existing one", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
        {"touching neighbours merge for free", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"far apart stay separate", {{0, 0, 10, 10}, {500, 500, 510, 510}}, {{0, 0, 10, 10}, {500, 500, 510, 510}}},
        {"overlap always merges", {{0, 0, 100, 100}, {90, 90, 200, 200}}, {{0, 0, 200, 200}}},
        {"cheap merge below the threshold", {{0, 0, 30, 30}, {0, 40, 30, 70}}, {{0, 0, 30, 70}}},
        {"merge at the threshold stays apart", {{0, 0, 10, 10}, {0, 210, 10, 220}}, // cost 2000
         {{0, 0, 10, 10}, {0, 210, 10, 220}}},
        {"merge just below the threshold", {{0, 0, 10, 10}, {0, 209, 10, 219}}, {{0, 0, 10, 219}}}, // cost 1990
        {"covering three", {{0, 0, 10, 10}, {300, 0, 310, 10}, {0, 300, 10, 310}, {-1, -1, 400, 400}},
         {{-1, -1, 400, 400}}},
        {"merged rectangle absorbs its neighbours",
         {{0, 0, 30, 30}, {100, 0, 130, 30}, {50, 0, 80, 30}}, // 50..80 joins both
         {{0, 0, 130, 30}}},
    };
    for (const Case& c : cases) {
        XRegion region;
        for (const XRect& r : c.appended) region.RealAppend(r);
        EXPECT_EQ(XRegionRects(region), c.expected) << c.name;
    }
}

TEST(XRegionTest, BoundsAndClear)
{
    XRegion region;
    region.RealAppend({5, 0, 5, 10});
    EXPECT_TRUE(region.GetBounds().IsNull());
    region.RealAppend({10, 10, 20, 20});
    region.RealAppend({500, 400, 510, 410});
    region.RealAppend({12, 12, 14, 14});
    EXPECT_EQ(region.GetBounds(), XRect(10, 10, 510, 410));
    region.Clear();
    EXPECT_EQ(region.GetCount(), 0);
    EXPECT_TRUE(region.GetBounds().IsNull());
    // Neither merged nor checked for duplicates, so the same rectangle is stored twice.
    region.JustAppend({1, 2, 3, 4});
    region.JustAppend({1, 2, 3, 4});
    EXPECT_EQ(region.GetCount(), 2);
    EXPECT_EQ(region.GetBounds(), XRect(1, 2, 3, 4));
}

TEST(XRegionTest, FullListForcesMerges)
{
    // Single pixels 100 apart on a diagonal: each pair costs at least 10,199 to merge.
    XRegion region;
    for (int i = 0; i < 50; ++i) region.RealAppend({i * 100, i * 100, i * 100 + 1, i * 100 + 1});
    ASSERT_EQ(region.GetCount(), 50);
    // The list is full at 50, so the cheapest merge happens despite the threshold: the last
    // rectangle is nearest and grows to 5001.
    region.RealAppend({5000, 5000, 5001, 5001});
    EXPECT_EQ(region.GetCount(), 50);
    EXPECT_EQ(region.GetRect(49), XRect(4900, 4900, 5001, 5001));
}

TEST(XRegionTest, ScreenAreaBoundsTheMergeCost)
{
    NewGlobals();
    Get_ShlGlobals()->mScreenRect = XRect(0, 0, 10, 10);
    XRegion region;
    // A merge costs at least 10199, against a screen area of 10 * 10 = 100.
    for (int i = 0; i < 60; ++i) region.RealAppend({i * 100, i * 100, i * 100 + 1, i * 100 + 1});
    // No merge is cheaper than the tiny screen, so even a full list keeps growing.
    EXPECT_EQ(region.GetCount(), 60);
    // Keeps the tiny screen from later tests.
    DeleteGlobals();
}

TEST(XRegionTest, RandomAppendsStayCoveredAndNonEmpty)
{
    platform::Random random(20240611);
    auto coordinate = [&](int range) { return random.Next() % range - 40; };
    for (int frame = 0; frame < 40; ++frame) {
        XRegion region;
        std::vector<XRect> appended;
        for (int k = 0; k < 100; ++k) {
            XRect r(coordinate(1100), coordinate(850), 0, 0);
            r.right = r.left + random.Next() % 120 - 10; // some inverted, some empty
            r.bottom = r.top + random.Next() % 120 - 10;
            region.RealAppend(r);
            // Put the right way round here as well, since this is the area the region has to
            // cover.
            XRect n(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                    std::max(r.top, r.bottom));
            if (!n.IsEmpty()) appended.push_back(n);

            std::vector<XRect> stored = XRegionRects(region);
            // No stored rectangle may be empty, reach past the bounds or lie inside another, which
            // also rules out duplicates.
            for (size_t i = 0; i < stored.size(); ++i) {
                ASSERT_FALSE(stored[i].IsEmpty());
                ASSERT_TRUE(Inside(stored[i], region.GetBounds()));
                for (size_t j = 0; j < stored.size(); ++j)
                    ASSERT_TRUE(i == j || !Inside(stored[i], stored[j])) << "frame " << frame << " append " << k;
            }
            for (const XRect& a : appended) {
                bool covered = false;
                // One stored rectangle must hold the appended one whole; several covering it
                // together would not do. Merging only enlarges rectangles, so this has to hold for
                // old appends too.
                for (const XRect& s : stored) covered = covered || Inside(a, s);
                ASSERT_TRUE(covered) << "frame " << frame << " append " << k;
            }
        }
    }
}
