/*
 * Checks that new identifiers are random, distinct and marked as such, and that comparison goes
 * byte by byte from the first.
 */
#include "Platform/Guid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Guid, NilIsAllZeroAndNewOnesAreNotNil)
{
    EXPECT_TRUE(platform::kNilGuid.IsNil());
    EXPECT_TRUE(platform::Guid{}.IsNil());
    for (uint8_t b : platform::kNilGuid.bytes) EXPECT_EQ(b, 0);
    static_assert(sizeof(platform::Guid) == 16);

    platform::Guid g;
    ASSERT_TRUE(platform::CreateGuid(g));
    EXPECT_FALSE(g.IsNil());
    EXPECT_NE(g, platform::kNilGuid);
    // A random UUID has version 4 in the high half of byte 6 and the bits 10 at the top of byte 8.
    EXPECT_EQ(g.bytes[6] >> 4, 4);
    EXPECT_EQ(g.bytes[8] >> 6, 2);
}

TEST(Guid, NewOnesAreDistinctAndUseEveryByte)
{
    std::set<platform::Guid> seen;
    uint8_t ored[16] = {};
    for (int i = 0; i < 2000; ++i) {
        platform::Guid g;
        ASSERT_TRUE(platform::CreateGuid(g));
        EXPECT_TRUE(seen.insert(g).second);
        for (int k = 0; k < 16; ++k) ored[k] |= g.bytes[k];
    }
    // Random bytes, not a counter or a clock in a few of them.
    for (int k = 0; k < 16; ++k) {
        // Their fixed bits keep these two bytes from ever reaching 0xFF.
        if (k == 6 || k == 8) continue;
        EXPECT_EQ(ored[k], 0xFF) << "byte " << k;
    }
}

TEST(Guid, ComparisonIsByteWise)
{
    platform::Guid a, b;
    a.bytes[15] = 1;
    b.bytes[0] = 1;
    EXPECT_LT(a, b);
    EXPECT_NE(a, b);
    b = a;
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.IsNil());
}

} // namespace
