/*
 * Checks that the virtual clock keeps a wrapping 32-bit count, a 64-bit count and a wall time in
 * step, and that the system clock works again once it is put back. The clock source is shared by
 * the whole process, so a test that installs one has to restore the previous one before its own
 * clock goes out of scope.
 */
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <time.h>

namespace {

// Installs a clock for one test and puts the previous one back.
class InstalledClock {
public:
    // SetClockSource returns the source it replaces, which the destructor puts back. Declare the
    // clock before this guard, so that the guard goes first and the clock is never left installed
    // after its end.
    explicit InstalledClock(platform::ClockSource* clock) : m_previous(platform::SetClockSource(clock)) {}
    ~InstalledClock() { platform::SetClockSource(m_previous); }

private:
    platform::ClockSource* m_previous;
};

TEST(VirtualClock, MillisecondsWrapAtTwoToThe32AndDifferencesSurvive)
{
    platform::VirtualClock clock(0xFFFFFFF0u, 1000);
    InstalledClock installed(&clock);
    const uint32_t before = platform::MillisecondClock();
    clock.Advance(0x20);
    const uint32_t after = platform::MillisecondClock();
    EXPECT_EQ(before, 0xFFFFFFF0u);
    EXPECT_EQ(after, 0x10u);
    // 0xFFFFFFF0 + 0x20 wraps to 0x10, yet the unsigned difference 0x10 - 0xFFFFFFF0 is again
    // 0x20.
    EXPECT_EQ(static_cast<uint32_t>(after - before), 0x20u);

    // A whole turn of the counter brings it back while the wall time moves on by 2^32 ms.
    clock.Advance(uint64_t{1} << 32);
    EXPECT_EQ(platform::MillisecondClock(), 0x10u);
    EXPECT_EQ(platform::LocalTime().seconds, 1000 + (0x20 + (int64_t{1} << 32)) / 1000);
}

TEST(VirtualClock, TheSixtyFourBitCountGoesOnPastTheWrap)
{
    platform::VirtualClock clock(0xFFFFFFF0u, 0);
    InstalledClock installed(&clock);
    EXPECT_EQ(platform::MillisecondCount(), 0xFFFFFFF0u);
    clock.Advance(0x20);
    EXPECT_EQ(platform::MillisecondCount(), uint64_t{0x100000010});
    EXPECT_EQ(uint32_t(platform::MillisecondCount()), platform::MillisecondClock());
}

TEST(VirtualClock, WallTimeAdvancesByWholeSecondsOfElapsedTime)
{
    platform::VirtualClock clock(5, 1000);
    clock.Advance(999);
    EXPECT_EQ(clock.Seconds(), 1000);
    clock.Advance(1);
    EXPECT_EQ(clock.Seconds(), 1001);
    clock.Advance(2500);
    // Parts of a second carry over: 999 + 1 + 2500 ms make 3500 ms, so the wall time has moved by
    // three whole seconds and 500 ms wait for the next advance.
    EXPECT_EQ(clock.Seconds(), 1003);
    EXPECT_EQ(clock.Milliseconds(), 3505u);
    clock.Set(7, 50);
    EXPECT_EQ(clock.Milliseconds(), 7u);
    EXPECT_EQ(clock.Seconds(), 50);
}

TEST(VirtualClock, LocalTimeIsBrokenDownInTheLocalZone)
{
    const char* oldZone = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv. The pointer
    // itself still tells an unset zone from an empty one when restoring.
    const std::string saved = oldZone ? oldZone : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    platform::VirtualClock clock(0, 1011052800); // 2002-01-15 00:00:00 UTC
    platform::LocalTimeValue t;
    {
        InstalledClock installed(&clock);
        clock.Advance((13 * 3600 + 14 * 60 + 15) * 1000);
        t = platform::LocalTime();
    }
    if (oldZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    EXPECT_EQ(t.seconds, 1011052800 + 13 * 3600 + 14 * 60 + 15);
    // tm_year counts from 1900, tm_mon from 0, and weekday 2 is a Tuesday.
    EXPECT_EQ(t.local.tm_year, 102);
    EXPECT_EQ(t.local.tm_mon, 0);
    EXPECT_EQ(t.local.tm_mday, 15);
    EXPECT_EQ(t.local.tm_hour, 13);
    EXPECT_EQ(t.local.tm_min, 14);
    EXPECT_EQ(t.local.tm_sec, 15);
    EXPECT_EQ(t.local.tm_wday, 2);
}

TEST(SystemClock, RestoredAfterAVirtualOneAndMovesForward)
{
    platform::VirtualClock clock(42, 7);
    platform::ClockSource* previous = platform::SetClockSource(&clock);
    EXPECT_EQ(platform::MillisecondClock(), 42u);
    EXPECT_EQ(platform::SetClockSource(previous), &clock);

    const uint32_t a = platform::MillisecondClock();
    timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    const uint32_t b = platform::MillisecondClock();
    // The upper bound is a loose minute, so a loaded machine does not fail the test.
    EXPECT_GE(static_cast<uint32_t>(b - a), 20u);
    EXPECT_LT(static_cast<uint32_t>(b - a), 60u * 1000u);
    const int64_t now = static_cast<int64_t>(time(nullptr));
    // The two readings may fall on either side of a second's turn, so a difference of one is
    // allowed.
    EXPECT_LE(std::llabs(platform::LocalTime().seconds - now), 1);
}

} // namespace
