/*
 * Checks integer math in which a full turn is 256 units and sine and cosine come from tables
 * scaled by 256. The angle tests fix which end of the range a half turn lands on, and the
 * projection tests fix the rounding. The random pickers are compared with a second generator of
 * the same seed, which has to stay in step with the global one draw for draw.
 */
#include "Engine/core/XMath.h"

#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

TEST(XMathTest, AngleFunctions)
{
    struct Pair {
        int a, b, expected;
    };
    struct One {
        int a, expected;
    };
    for (const One& c : {One{200, -56}, One{-200, 56}, One{128, 128}, One{-128, -128}, One{129, -127}, One{0, 0}})
        EXPECT_EQ(ShortestAngle(c.a), c.expected) << c.a;
    // Takes off as many turns as needed: 1000 - 4 * 256 = -24. A half turn keeps the sign of its
    // input, 384 giving 128 and -640 giving -128.
    for (const One& c : {One{0, 0}, One{128, 128}, One{129, -127}, One{-129, 127}, One{384, 128}, One{385, -127},
                         One{-640, -128}, One{1000, -24}, One{-2147483647 - 1, 0}, One{2147483647, -1}})
        EXPECT_EQ(NormalizeAngleFunc(c.a), c.expected) << c.a;
    // 128 - a brought into range: 128 + 10 = 138 becomes -118. Angle 0 lands on -128, not 128.
    for (const One& c : {One{0, -128}, One{64, 64}, One{1, 127}, One{-10, -118}, One{128, 0}, One{-128, 0}})
        EXPECT_EQ(ReflectAngle(c.a), c.expected) << c.a;
    // b - a, with turns added until it is not negative: 0 - 300 + 512 = 212. A large positive
    // difference is not reduced, as 300 shows.
    for (const Pair& c : {Pair{250, 10, 16}, Pair{10, 250, 240}, Pair{5, 5, 0}, Pair{0, 300, 300}, Pair{300, 0, 212},
                          Pair{512, 0, 0}, Pair{1, 0, 255}})
        EXPECT_EQ(DiffAngle(c.a, c.b), c.expected) << c.a << "," << c.b;
    // The signed short way, -127 to 128: 250 - 10 = 240 becomes -16, and a half turn comes out as
    // 128.
    for (const Pair& c : {Pair{10, 250, -16}, Pair{250, 10, 16}, Pair{0, 128, 128}, Pair{0, 129, -127},
                          Pair{100, 0, -100}, Pair{0, -128, 128}})
        EXPECT_EQ(MinDiffAngle(c.a, c.b), c.expected) << c.a << "," << c.b;
}

TEST(XMathTest, InclinationIsTheSlopeToTheHorizontal)
{
    struct Case {
        XPoint p0, p1;
        int expected;
    };
    // The result lies between 0 and 64 whichever way the line points, rounded to nearest: 2 down
    // for 5 across is 21.8 degrees, just over 15.5 units, so 16.
    const Case cases[] = {
        {{3, 3}, {3, 3}, 0},   {{0, 0}, {10, 0}, 0},  {{0, 0}, {-10, 0}, 0},  {{0, 0}, {0, 10}, 64},
        {{0, 0}, {0, -10}, 64}, {{0, 0}, {10, 10}, 32}, {{0, 0}, {-10, -10}, 32}, {{0, 0}, {10, -10}, 32},
        {{0, 0}, {10, 1}, 4},  {{0, 0}, {3, -7}, 48},  {{5, 5}, {0, 7}, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Inclination(c.p0, c.p1), c.expected) << c.p1.x - c.p0.x << "," << c.p1.y - c.p0.y;
}

TEST(XMathTest, TablesHoldRoundedMultiplesOf256)
{
    // Fills the tables. Their pointers sit in the middle, so indices from -128 to 128 are valid.
    InitMath();
    EXPECT_EQ(theSinTablePtr[0], 0);
    EXPECT_EQ(theSinTablePtr[64], 256);
    EXPECT_EQ(theSinTablePtr[-64], -256);
    EXPECT_EQ(theSinTablePtr[128], 0);
    EXPECT_EQ(theSinTablePtr[-128], 0);
    EXPECT_EQ(theCosTablePtr[0], 256);
    EXPECT_EQ(theCosTablePtr[128], -256);
    EXPECT_EQ(theCosTablePtr[-128], -256);
    EXPECT_EQ(theCosTablePtr[64], 0);
    // Rounded to nearest, not truncated: 256 sin(pi/128) = 6.28, 256 sin(21 pi/128) = 125.55.
    EXPECT_EQ(theSinTablePtr[1], 6);
    EXPECT_EQ(theSinTablePtr[21], 126);
    EXPECT_EQ(theSinTablePtr[-21], -126);
    for (int k = -128; k <= 128; ++k) {
        EXPECT_EQ(theSinTablePtr[k], -theSinTablePtr[-k]) << k;
        EXPECT_EQ(theCosTablePtr[k], theCosTablePtr[-k]) << k;
    }
}

TEST(XMathTest, ProjectPointAndNormalizeVector)
{
    struct Projection {
        int angle;
        long distance;
        XPoint expected;
    };
    // Angle 0 points along +y and a quarter turn along -x: x is -distance * sin / 256 and y is
    // distance * cos / 256. A distance of 256 cancels the scale and shows the table entries
    // themselves.
    const Projection projections[] = {
        {0, 100, {0, 100}},   {64, 100, {-100, 0}},  {-64, 100, {100, 0}}, {128, 10, {0, -10}},
        {320, 100, {-100, 0}}, // one turn beyond a quarter
        {32, 3, {-2, 2}},      // 181 * 3 / 256 truncates to 2
        {-32, 3, {2, 2}},      // and -543 / 256 to -2, not -3
        {1000, 256, {-theSinTablePtr[-24], theCosTablePtr[-24]}}, // far outside one turn
    };
    for (const Projection& c : projections) {
        XPoint p(0, 0);
        ProjectPoint(&p, c.angle, c.distance);
        EXPECT_EQ(p, c.expected) << c.angle;
    }

    struct Normal {
        XPoint v;
        int length;
        XPoint expected;
    };
    // Results are approximate: (3, 4) at length 100 would be exactly (60, 80), yet 59 is expected.
    // The zero vector has no direction and stays zero.
    const Normal normals[] = {
        {{0, 0}, 100, {0, 0}},   {{10, 0}, 100, {100, 0}},  {{3, 4}, 100, {59, 80}},
        {{-7, 2}, 50, {-48, 13}}, {{1, -1000}, 30, {0, -30}}, {{-5, 0}, 7, {-7, 0}},
    };
    for (const Normal& c : normals) {
        XPoint v = c.v;
        NormalizeVector(&v, c.length);
        EXPECT_EQ(v, c.expected) << c.v.x << "," << c.v.y;
    }
}

TEST(XMathTest, RandomPickersDrawTheShiftedNumber)
{
    const uint32_t seed = 12345;
    platform::GlobalRandom().Seed(seed);
    platform::Random mirror(seed);
    // A picker call takes one number and drops its two low bits. An extra draw would put later
    // comparisons out of step, which is also how the loop shows that the empty ranges drew
    // nothing.
    auto next = [&] { return mirror.Next() >> 2; };

    // Empty ranges return the first argument without drawing.
    EXPECT_EQ(rand2(5, 5), 5);
    EXPECT_EQ(rand2(7, 3), 7);
    EXPECT_EQ(randNonInclusive2(3, 4), 3);
    EXPECT_EQ(randNonInclusive2(9, 2), 9);

    for (int i = 0; i < 200; ++i) {
        // With both ends included, -3 to 4 has 8 values; with both excluded, 10 and 15 leave the 4
        // values 11 to 14.
        EXPECT_EQ(rand2(-3, 4), -3 + next() % 8);
        EXPECT_EQ(randNonInclusive2(10, 15), 11 + next() % 4);
        EXPECT_EQ(PickFrom2(100, 200), next() % 2 ? 200 : 100);
        EXPECT_EQ(PickFrom3(1, 2, 3), 1 + next() % 3);
        EXPECT_EQ(PickFrom4(1, 2, 3, 4), 1 + next() % 4);
        EXPECT_EQ(PickFrom5(1, 2, 3, 4, 5), 1 + next() % 5);
        EXPECT_EQ(PickFrom6(1, 2, 3, 4, 5, 6), 1 + next() % 6);
    }
    // The extremes of int do not overflow.
    int wide = rand2(-2147483647 - 1, 2147483647);
    EXPECT_EQ(wide, -2147483647 - 1 + next());
}

TEST(XMathTest, TheWideDrawReachesSpansPastTheNarrowOne)
{
    platform::GlobalRandom().Seed(777);
    platform::Random mirror(777);
    EXPECT_EQ(rand2Wide(40, 40), 40);
    EXPECT_EQ(rand2Wide(40, 3), 40);
    bool past = false;
    for (int i = 0; i < 200; ++i) {
        uint64_t bits = 0;
        // Four draws of 15 bits make a 60-bit number, the first one on top.
        for (int k = 0; k < 4; ++k) bits = (bits << 15) | uint64_t(mirror.Next() & 0x7FFF);
        const int64_t drawn = rand2Wide(10, 100009);
        EXPECT_EQ(drawn, 10 + int64_t(bits % 100000));
        // A 15-bit number shifted right by two is at most 8191, so rand2 could not get past 8201
        // here.
        past = past || drawn > 8191 + 10;
    }
    EXPECT_TRUE(past);
    // The whole 64-bit range does not overflow.
    const int64_t any = rand2Wide(INT64_MIN, INT64_MAX);
    (void)any;
}

TEST(XMathTest, MapValueTruncatesTowardZero)
{
    struct Case {
        int a, b, percent, expected;
    };
    // a + (b - a) * percent / 100: 5.5 becomes 5 and -5.5 becomes -5. The product in the last
    // case, 2e11, needs more than 32 bits.
    for (const Case& c : {Case{0, 10, 55, 5}, Case{0, -10, 55, -5}, Case{10, 20, 0, 10}, Case{10, 20, 100, 20},
                          Case{-7, 7, 50, 0}, Case{0, 3, 33, 0}, Case{100, 0, 1, 99}, Case{0, 2000000000, 100, 2000000000}})
        EXPECT_EQ(MapValue(c.a, c.b, c.percent), c.expected) << c.a << "," << c.b << "," << c.percent;
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(-2.4), -2);
}
