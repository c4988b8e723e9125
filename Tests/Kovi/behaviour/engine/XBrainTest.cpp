/*
 * Checks a drive, a value held between 0 and 100 that stays constant, drifts to a centre or
 * follows a square or sine wave over time. Time comes from a virtual clock that the fixture
 * installs, so a test moves the clock, calls Update and reads the value. Drive builds the
 * wave-shaped ones and StepTicks records when a drifting one moves. The last test covers
 * streaming, which carries only the value.
 */
#include "Kovi/behaviour/engine/XBrain.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Each test runs the drives on its own virtual clock.
class XBrainTest : public ::testing::Test {
protected:
    // The earlier source is kept and restored because mClock dies with the fixture.
    void SetUp() override { mPrevious = platform::SetClockSource(&mClock); }
    void TearDown() override { platform::SetClockSource(mPrevious); }
    void Tick(int ticks = 1) { mClock.Advance(uint64_t(ticks) * XBrain::kTickMilliseconds); }

    platform::VirtualClock mClock;
    platform::ClockSource* mPrevious = nullptr;
};

// A periodicity of 10 makes a period of 600 ticks, as the square wave test shows. The weight is
// the share at the top for a square wave and shapes the curve for a sine.
XBrain Drive(BrainType type, int periodicity, int weight)
{
    XBrain b;
    b.InitBrain(type, 0);
    b.SetPeriodicity(periodicity);
    b.SetPeriodicityWeight(weight);
    return b;
}

TEST_F(XBrainTest, ValuesAreHeldToTheirRangeAndTheDerivativeFollowsOnlyUpdates)
{
    XBrain b;
    EXPECT_EQ(b.GetVal(), 50);
    b.SetVal(150);
    EXPECT_EQ(b.GetVal(), 100);
    b.SetVal(-3);
    EXPECT_EQ(b.GetVal(), 0);
    b.SetVal(90);
    b.Increment(30);
    EXPECT_EQ(b.GetVal(), 100);
    // 100 - 250 stops at 0; the excess is dropped and not remembered.
    b.Decrement(250);
    EXPECT_EQ(b.GetVal(), 0);
    b.SetCenterVal(130);
    EXPECT_EQ(b.GetCenterVal(), 100);
    // The derivative is the value minus the previous one, and without an Update the previous one
    // is still 50: 0 - 50 = -50.
    EXPECT_EQ(b.GetDerivative(), -50) << "SetVal leaves the previous value where the constructor put it";
}

// The drive's values tick by tick, from a clock started at `startMs`, until it has stood still for 400 ticks.
std::vector<int> StepTicks(platform::VirtualClock& clock, uint32_t startMs, XBrain& b, int ticks)
{
    clock.Set(startMs, 0);
    std::vector<int> stepsAt;
    for (int t = 0; t < ticks; ++t) {
        const int before = b.GetVal();
        // Updated before the clock moves, so tick 0 falls exactly on the start time.
        b.Update();
        if (b.GetVal() != before) stepsAt.push_back(t);
        clock.Advance(XBrain::kTickMilliseconds);
    }
    return stepsAt;
}

TEST_F(XBrainTest, ADriftingDriveStepsAtOnceThenEveryCenteringPeriodUntilItReachesTheCentre)
{
    // Started well before the millisecond clock wraps, and just before it, where counting ms / 17 on 32 bits
    // jumps back and stalls the drift.
    for (uint32_t start : {0u, 0xFFFFFFFFu - 3 * 301 * XBrain::kTickMilliseconds}) {
        SCOPED_TRACE(start);
        XBrain b;
        b.InitBrain(eBrainDrifting, 0);
        b.SetVal(40);
        b.SetCenterVal(50);
        b.SetCenteringRate(5);
        const std::vector<int> steps = StepTicks(mClock, start, b, 10 * 301 + 400);
        // From 40 to 50 takes ten steps of one, at ticks 0, 301 and so on up to 2709. The
        // remaining ticks of the 3410 show that the drive then stays put.
        ASSERT_EQ(steps.size(), 10u);
        EXPECT_EQ(steps[0], 0);
        for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 301) << i;
        EXPECT_EQ(b.GetVal(), 50);
        // Still the last step, 50 - 49, although hundreds of updates followed it: an update that
        // leaves the value alone leaves the derivative too.
        EXPECT_EQ(b.GetDerivative(), 1);
    }
}

TEST_F(XBrainTest, ASquareDriveSpendsItsWeightInPercentOfEachPeriodAtTheTop)
{
    XBrain b = Drive(eBrainSquare, 10, 25);
    for (int t = 0; t < 1200; ++t) {
        b.Update();
        // 25 percent of 600 ticks is 150, so ticks 0 to 149 read 100 and ticks 150 to 599 read 0.
        // The loop covers two periods.
        ASSERT_EQ(b.GetVal(), t % 600 < 150 ? 100 : 0) << t;
        Tick();
    }
}

TEST_F(XBrainTest, ASineDriveFollowsItsWaveAndPassesThroughAValueSet)
{
    XBrain b = Drive(eBrainSine, 10, 50);
    b.Update();
    EXPECT_EQ(b.GetVal(), 50);
    // Tick 150 is a quarter of the 600-tick period, the crest; 300 more lead to tick 450, the
    // trough.
    Tick(150);
    b.Update();
    EXPECT_EQ(b.GetVal(), 100);
    Tick(300);
    b.Update();
    EXPECT_EQ(b.GetVal(), 0);
    // SetVal shifts the phase, so an update at the same moment stays near 80 instead of falling
    // back to the trough. Rounding may cost 1.
    b.SetVal(80);
    b.Update();
    EXPECT_NEAR(b.GetVal(), 80, 1);
    // A steeper shape passes through a set value too.
    XBrain steep = Drive(eBrainSine, 7, 20);
    steep.SetVal(30);
    steep.Update();
    EXPECT_NEAR(steep.GetVal(), 30, 1);
}

TEST_F(XBrainTest, AWaveWithoutAPeriodOrASineWithoutAWeightKeepsItsValue)
{
    // Copied out of the list, because its elements are const and the test has to change them.
    for (XBrain b : {Drive(eBrainSine, 0, 50), Drive(eBrainSine, 10, 0), Drive(eBrainSquare, 0, 25)}) {
        b.SetVal(37);
        Tick(77);
        b.Update();
        EXPECT_EQ(b.GetVal(), 37);
    }
}

TEST_F(XBrainTest, AStreamCarriesTheValueAloneAndAValueReadBackIsHeldToItsRange)
{
    XBrain square = Drive(eBrainSquare, 10, 25);
    square.SetVal(70);
    std::stringstream s;
    square.StreamOut(s);
    EXPECT_EQ(s.str().size(), 4u);
    XBrain plain;
    plain.StreamIn(s);
    EXPECT_EQ(plain.GetVal(), 70);
    // The reader keeps its own type; nothing of the square wave came across.
    EXPECT_EQ(plain.GetType(), eBrainConstant);

    // The lengths are given because a plain C string would end at the first zero byte.
    std::stringstream big(std::string("\xC8\x00\x00\x00", 4)), negative(std::string("\xFF\xFF\xFF\xFF", 4));
    plain.StreamIn(big);
    EXPECT_EQ(plain.GetVal(), 100);
    plain.StreamIn(negative);
    EXPECT_EQ(plain.GetVal(), 0);

    // A sine drive read back keeps its own phase.
    XBrain sine = Drive(eBrainSine, 10, 50);
    std::stringstream ninety(std::string("\x5A\x00\x00\x00", 4));
    sine.StreamIn(ninety);
    EXPECT_EQ(sine.GetVal(), 90);
    sine.Update();
    // Unlike SetVal, StreamIn leaves the phase alone. The clock has not moved, so the next update
    // returns to the wave's starting value, 50.
    EXPECT_EQ(sine.GetVal(), 50);
}

} // namespace
