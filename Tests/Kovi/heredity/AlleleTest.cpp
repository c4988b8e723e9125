/*
 * Exercises how two alleles combine into one expressed value, how state masks are read and
 * extended, how values overlap and decay with time, and how both record types stream. Tests that
 * involve chance seed the global generator, run Combine, and replay the same seed through a
 * Predictor, so the number and order of draws inside Combine are part of what is asserted. Decay
 * tests install a clock before they ask DataValue for the time, because due ticks are computed
 * from it. Stream tests compare exact bytes and then feed damaged records, expecting an error and
 * an untouched object.
 */
#include "Kovi/heredity/Allele.h"

#include "HereditySupport.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace heredity_test;

namespace {

// Draws as the heredity code does, from a generator of its own seeded like the program's.
struct Predictor {
    explicit Predictor(uint32_t seed) : random(seed) {}
    // Both ends are inclusive, so Range(20, 60) is 20 plus a remainder modulo 41. When hi <= lo it
    // returns lo without drawing, which matters because one draw too many or too few puts every
    // later prediction out of step.
    int Range(int lo, int hi) { return hi <= lo ? lo : lo + (random.Next() >> 2) % (hi - lo + 1); }
    int Percent() { return Range(0, 99); }
    platform::Random random;
};

Allele StateAllele(int32_t mask)
{
    // The mask is set afterwards because this constructor is given none; -1 stands for any state,
    // other values are read as one bit per state.
    Allele a(Allele::Kind::kStates, 100, 1);
    a.value = mask;
    return a;
}

} // namespace

TEST(Allele, CombiningWithAnAnyValueTakesTheOtherCentreAndSpreadWithNoDrawForTheValue)
{
    struct Case {
        Allele a, b;
        int32_t value, spread;
    };
    // A value of -1 means anything matches. The third row also sets noBlend on the -1 allele, and
    // the other allele's 12 and 4 still win.
    const Case cases[] = {
        {Allele(-1, 3), Allele(40, 7), 40, 7},
        {Allele(55, 9), Allele(-1, 2), 55, 9},
        {Allele(-1, 3, 100, 1, 1), Allele(12, 4), 12, 4},
    };
    for (const Case& c : cases) {
        // Combine and the Predictor start from the same seed, so equal next numbers at the end
        // show that both consumed the same number of draws.
        platform::GlobalRandom().Seed(99);
        const DataValue v = Allele::Combine(c.a, c.b);
        EXPECT_EQ(v.value, c.value);
        EXPECT_EQ(v.spread, c.spread);
        EXPECT_EQ(v.offset, 0);
        EXPECT_EQ(v.decayPeriod, 60);
        // Only the weighting was drawn.
        Predictor p(99);
        p.Percent();
        EXPECT_EQ(platform::GlobalRandom().Next(), p.random.Next());
    }
}

TEST(Allele, CombiningStateAllelesUnitesTheirMasks)
{
    struct Case {
        int32_t a, b, mask;
    };
    // 0b0101 and 0b0010 give 0b0111. A plain OR with -1 would give -1, so an any mask has to be
    // set aside in favour of the other; only two any masks give -1.
    const Case cases[] = {{0b0101, 0b0010, 0b0111}, {-1, 0b0010, 0b0010}, {0b1000, -1, 0b1000}, {-1, -1, -1}};
    for (const Case& c : cases) {
        const DataValue v = Allele::Combine(StateAllele(c.a), StateAllele(c.b));
        EXPECT_EQ(v.value, c.mask) << c.a << " " << c.b;
        EXPECT_TRUE(v.isStateSet);
    }
}

TEST(Allele, BlendingTwoValuesFollowsTheDrawsAndAveragesSpreadAndWeight)
{
    // The averages are whole numbers: spread (4 + 9) / 2 = 6 and weight (80 + 40) / 2 = 60.
    const Allele a(20, 4, 80, 1), b(60, 9, 40, 2);
    bool sawRange = false;
    for (uint32_t seed = 1; seed < 300; ++seed) {
        platform::GlobalRandom().Seed(seed);
        const DataValue v = Allele::Combine(a, b);
        Predictor p(seed);
        int32_t want;
        // Half the time one parent's value is taken whole, chosen by a second draw. Otherwise a
        // further draw below 25 picks a number from 20 to 60, and the rest get the mean, (20 + 60)
        // / 2 = 40. The branches use different numbers of draws, so they must be replayed exactly.
        if (p.Percent() < 50) {
            want = p.Percent() < 50 ? 20 : 60;
        } else if (p.Percent() < 25) {
            want = p.Range(20, 60);
            sawRange = true;
        } else {
            want = 40;
        }
        // The weighting is drawn last, after whichever value branch ran, so it also catches a
        // wrong count of draws above.
        const uint8_t weighting = p.Percent() < 50 ? 1 : 2;
        ASSERT_EQ(v.value, want) << seed;
        EXPECT_EQ(v.spread, 6);
        EXPECT_EQ(v.weight, 60);
        EXPECT_EQ(v.weighting, weighting);
        EXPECT_EQ(v.noBlend, 0);
    }
    // Guards the test itself: without it the rarest branch could go unvisited by all 299 seeds and
    // nobody would notice.
    EXPECT_TRUE(sawRange);

    // A no-blend first allele expresses any value.
    const DataValue any = Allele::Combine(Allele(20, 4, 100, 1, 1), b);
    EXPECT_EQ(any.value, -1);
    EXPECT_EQ(any.spread, 0);
}

TEST(Allele, StatesArePickedAddedAndTestedOnTheMask)
{
    struct Case {
        int32_t mask;
        int picked;
    };
    // The lowest set bit is picked, so 0b1010 gives 1. An any mask and an empty one both give -1,
    // while bit 31 alone is negative as an int32_t and must still be found.
    const Case cases[] = {{-1, -1}, {0, -1}, {0b100, 2}, {0b1010, 1}, {int32_t(0x80000000u), 31}};
    for (const Case& c : cases) EXPECT_EQ(StateAllele(c.mask).PickState(), c.picked) << c.mask;

    Allele a = StateAllele(-1);
    EXPECT_TRUE(a.HasState(5));
    // Adding to an any mask starts a new set holding just that state. OR-ing bit 3 into -1 would
    // leave -1 and the allele would go on matching everything.
    a.AddState(3);
    EXPECT_EQ(a.value, 0b1000);
    EXPECT_FALSE(a.HasState(5));
    // State numbers outside 0 to 31 have no bit in the mask, and shifting by them would be
    // undefined, so they are ignored here and answered with false by HasState.
    a.AddState(40);
    a.AddState(-2);
    EXPECT_EQ(a.value, 0b1000);
    EXPECT_FALSE(a.HasState(-2));
}

TEST(Allele, AdjustedWeightScalesDirectlyOrInversely)
{
    struct Case {
        int32_t weight;
        uint8_t weighting;
        int32_t agreement, result;
    };
    // Weighting 1 gives weight * agreement / 100, so 80 at 25 is 20. Weighting 2 uses 100 -
    // agreement, so 80 at 25 is 60 and full agreement gives 0. Division drops the fraction: 99 at
    // 50 gives 49.
    const Case cases[] = {{0, 1, 50, 0}, {0, 2, 50, 0}, {80, 1, 25, 20}, {80, 2, 25, 60},
                          {80, 0, 100, 80}, {80, 2, 100, 0}, {99, 1, 50, 49}};
    for (const Case& c : cases) {
        Allele a(10, 0, c.weight, c.weighting);
        EXPECT_EQ(a.GetAdjustedWeight(c.agreement), c.result) << c.weight << " " << int(c.weighting);
    }
}

TEST(Allele, CopiesOfAStateAlleleKeepTheDestinationsSpreadAndEqualityIgnoresIt)
{
    Allele state = StateAllele(0b11);
    state.spread = 77;
    // The 12 set here must survive the assignment below, although value and kind are replaced;
    // state has 77, so a copied spread would show.
    Allele target(5, 12);
    target = state;
    EXPECT_EQ(target.spread, 12);
    EXPECT_EQ(target.value, 0b11);
    EXPECT_TRUE(target.isStateSet);
    EXPECT_TRUE(target == state);

    // Value alleles of one kind compare without their spread only when their kinds differ.
    Allele value(0b11, 77);
    // Comparing a value allele with a state allele does take the spread into account: 77 against
    // 12 differs, 12 against 12 is equal.
    EXPECT_FALSE(value == target);
    value.spread = 12;
    EXPECT_TRUE(value == target);
    // Between two value alleles the spread is ignored, but the weight is not.
    EXPECT_TRUE(Allele(5, 1) == Allele(5, 2));
    EXPECT_FALSE(Allele(5, 1, 100) == Allele(5, 1, 90));
}

TEST(DataValue, OverlapComparesCentresWithinTheirSpreads)
{
    struct Case {
        DataValue a, b;
        int32_t overlap;
    };
    DataValue states1(true), states2(true), states3(true);
    states1.value = 0b0110;
    states2.value = 0b0100;
    states3.value = 0b1001;
    // Centres 48 and 50 are 2 apart and the spreads plus 1 make 10, which agrees with 100 * (10 -
    // 2) / 10 = 80; at distance 10 nothing is left. An any value on either side gives a neutral
    // 50. State sets score 100 when they share a bit and 0 otherwise. The INT32_MAX row has a
    // distance that does not fit in 32 bits.
    const Case cases[] = {
        {DataValue(40, 4), DataValue(50, 5), 0},
        {DataValue(48, 4), DataValue(50, 5), 80},
        {DataValue(50, 0), DataValue(50, 0), 100},
        {DataValue(-1, 0), DataValue(50, 0), 50},
        {DataValue(50, 0), DataValue(-1, 0), 50},
        {states1, states2, 100},
        {states1, states3, 0},
        // Spreads made in code below zero must not divide by zero or leave the range.
        {DataValue(10, -1), DataValue(12, 0), 0},
        {DataValue(10, -5), DataValue(10, -5), 100},
        {DataValue(INT32_MAX, 0), DataValue(INT32_MIN + 1, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.Overlap(c.b), c.overlap) << c.a.value << " " << c.b.value;
}

TEST(DataValue, OffsetDecaysOneUnitPerPeriodTowardsZero)
{
    // The clock is set in milliseconds and a tick is 17 of them, hence the factor here and in the
    // calls to Advance.
    InstalledClock clock(17 * 100000);
    const uint64_t now = DataValue::Now();
    ASSERT_EQ(now, 100000u);

    struct Case {
        int32_t offset;
        uint64_t pastTicks;
        int32_t after;
    };
    // The default decay period of 60 lasts 3600 ticks, and only whole periods past the due tick
    // count: 7200 ticks take 3 to 1, 3599 change nothing, and ten periods stop 2 at 0.
    const Case cases[] = {{3, 7200, 1}, {-1, 7200, 0}, {-5, 7200, -3}, {3, 3599, 3}, {2, 36000, 0}};
    for (const Case& c : cases) {
        DataValue v(50, 0);
        v.offset = c.offset;
        v.nextDecayTick = now - c.pastTicks;
        // Center() brings the value up to date as a side effect. The next due tick is then a full
        // period from now in every case, even when no unit was taken off.
        EXPECT_EQ(v.Center(), 50 + c.after) << c.offset << " " << c.pastTicks;
        EXPECT_EQ(v.nextDecayTick, now + 3600);
    }

    // The offset that reached 0 stays there, and a state allele never decays.
    DataValue zero(50, 0);
    // One period takes -1 to 0. The ten periods that follow would carry it past zero if the step
    // were applied without checking the sign.
    zero.offset = -1;
    zero.nextDecayTick = now - 3600;
    zero.Update();
    clock.clock.Advance(uint64_t(17) * 3600 * 10);
    EXPECT_EQ(zero.Center(), 50);
    DataValue states(true);
    states.value = 1;
    states.offset = 4;
    states.Update();
    EXPECT_EQ(states.offset, 4);
}

TEST(DataValue, DecayGoesOnAcrossTheWrapOfTheMillisecondClock)
{
    InstalledClock clock(0xFFFFF000u);
    DataValue v(50, 0);
    v.offset = 5;
    v.nextDecayTick = DataValue::Now();
    // This moves the due tick one period ahead. Three periods later the value is therefore two
    // periods overdue, and the offset goes from 5 to 3.
    v.Update();
    // Three periods later the 32-bit millisecond counter has wrapped; the decay must still see the time pass.
    clock.clock.Advance(uint64_t(17) * 3600 * 3 + 17);
    ASSERT_LT(platform::MillisecondClock(), 0xFFFFF000u);
    EXPECT_EQ(v.Center(), 53);
}

TEST(DataValue, AssignmentBringsTheSourceUpToDateAndLeavesTheDueTick)
{
    InstalledClock clock(17 * 100000);
    DataValue source(30, 2);
    source.offset = 3;
    source.decayPeriod = 1;
    // With a decay period of 1 a unit lasts 60 ticks, so the source owes exactly one step and 3
    // becomes 2 during the assignment.
    source.nextDecayTick = DataValue::Now() - 60;
    DataValue target;
    const uint64_t due = DataValue::Now() + 50;
    target.nextDecayTick = due;
    target = source;
    EXPECT_EQ(source.offset, 2);
    EXPECT_EQ(target.offset, 2);
    EXPECT_EQ(target.decayPeriod, 1);
    EXPECT_EQ(target.nextDecayTick, due);
    // The two due ticks differ, yet the values are equal: equality leaves the due tick out but
    // includes the decay period.
    EXPECT_TRUE(target == source);
    target.decayPeriod = 2;
    EXPECT_FALSE(target == source);
}

TEST(AlleleStream, RecordsRoundTripAtTheirSizes)
{
    Allele a(-7, 3, 90, 2, 1);
    a.isStateSet = 0;
    const std::string bytes = Bytes(a);
    // An allele takes 15 bytes: value, spread, state flag, weight, weighting and noBlend.
    EXPECT_EQ(bytes, I32(-7) + I32(3) + '\0' + I32(90) + '\2' + '\1');
    Allele back;
    std::istringstream in(bytes);
    back.StreamIn(in);
    EXPECT_TRUE(back == a);
    EXPECT_EQ(back.spread, 3);

    InstalledClock clock;
    DataValue v(44, 6);
    v.offset = -2;
    v.decayPeriod = 5;
    v.nextDecayTick = DataValue::Now() + 10;
    const std::string vbytes = Bytes(v);
    // The 15 bytes of an allele are followed by offset and decay period, 4 bytes each. The due
    // tick is not stored, so it reads back as 0.
    ASSERT_EQ(vbytes.size(), 23u);
    DataValue vback;
    std::istringstream vin(vbytes);
    vback.StreamIn(vin);
    EXPECT_EQ(vback.nextDecayTick, 0u);
    EXPECT_TRUE(vback == v);
}

TEST(AlleleStream, BadRecordsRaiseNineAndLeaveTheValueAsItWas)
{
    // A complete allele part without the offset and decay period that a DataValue also needs, so
    // the rows below can spoil just that tail.
    const std::string good = I32(44) + I32(6) + '\0' + I32(100) + '\1' + '\0';
    const std::string cases[] = {
        good.substr(0, 14),                                        // ends early
        I32(44) + I32(-1) + '\0' + I32(100) + '\1' + '\0' + I32(0) + I32(60), // negative spread
        good + I32(0) + I32(0),                                    // decay period 0
        good + I32(0) + I32(-60),                                  // negative decay period
        good + I32(0),                                             // no decay period
    };
    for (const std::string& bytes : cases) {
        DataValue v(12, 3);
        std::istringstream in(bytes);
        EXPECT_EQ(Raised([&] { v.StreamIn(in); }), kErrDataCorruption);
        EXPECT_TRUE(in.fail());
        // Several rows fail only at the very end of the record, so fields already read must not
        // have reached the object by then.
        EXPECT_EQ(v.value, 12);
        EXPECT_EQ(v.spread, 3);
        EXPECT_EQ(v.decayPeriod, 60);
    }
}
