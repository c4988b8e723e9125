/*
 * Checks that XTimestamp builds local midnight from a month, day and year, and that it parses the
 * text form of the C library's asctime. The fixture switches the process to a fixed time zone
 * before each test and puts the previous setting back afterwards. Results are broken down again
 * with localtime_r, so both directions use the same zone.
 */
#include "Engine/core/XTimestamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// A zone with daylight saving time, so a date in either half of the year differs from today in one of them.
class XTimestampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The optional tells an unset variable from an empty one, so TearDown can restore either
        // state.
        if (const char* tz = std::getenv("TZ")) mSaved = tz;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // localtime_r need not reread TZ by itself, so the library is told explicitly after each
        // change.
        tzset();
    }
    void TearDown() override
    {
        if (mSaved) setenv("TZ", mSaved->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

    static std::tm Local(time_t t)
    {
        std::tm parts{};
        localtime_r(&t, &parts);
        return parts;
    }

private:
    std::optional<std::string> mSaved;
};

} // namespace

TEST_F(XTimestampTest, NamedDateIsLocalMidnight)
{
    struct Case {
        int month, day, year;
        int expectedYear, expectedMonth, expectedDay;
    };
    const Case cases[] = {
        {1, 15, 2002, 2002, 1, 15},
        {7, 15, 2002, 2002, 7, 15},
        {12, 31, 1999, 1999, 12, 31},
        {2, 30, 2002, 2002, 3, 2}, // the run-time's conversion carries the overflow
    };
    for (const Case& c : cases) {
        std::tm t = Local(XTimestamp(c.month, c.day, c.year).GetTime());
        EXPECT_EQ(t.tm_year + 1900, c.expectedYear);
        EXPECT_EQ(t.tm_mon + 1, c.expectedMonth);
        EXPECT_EQ(t.tm_mday, c.expectedDay);
        EXPECT_EQ(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec, 0) << c.month << "/" << c.day << "/" << c.year;
    }

    // Parts that are left out come from today.
    std::tm today = Local(std::time(nullptr));
    // Zero stands for a part left out. Day 10 exists in every month, so no overflow can shift the
    // expected month.
    std::tm t = Local(XTimestamp(0, 10, 0).GetTime());
    EXPECT_EQ(t.tm_year, today.tm_year);
    EXPECT_EQ(t.tm_mon, today.tm_mon);
    EXPECT_EQ(t.tm_mday, 10);
    EXPECT_EQ(t.tm_hour, 0);
}

TEST_F(XTimestampTest, ReadsTheRunTimeDateText)
{
    XTimestamp stamp;
    time_t value = stamp.asctime("Mon Jul 15 10:20:30 2002\n");
    EXPECT_EQ(value, stamp.GetTime());
    std::tm t = Local(value);
    EXPECT_EQ(t.tm_year + 1900, 2002);
    // tm_mon counts from 0, so July is 6.
    EXPECT_EQ(t.tm_mon, 6);
    EXPECT_EQ(t.tm_mday, 15);
    EXPECT_EQ(t.tm_hour, 10);
    EXPECT_EQ(t.tm_min, 20);
    EXPECT_EQ(t.tm_sec, 30);

    // A one-digit day is padded with a space, which the parser must accept.
    EXPECT_EQ(Local(stamp.asctime("Fri Aug  2 23:59:01 2002")).tm_mday, 2);

    // Text that is not in that form leaves the value alone.
    time_t kept = stamp.GetTime();
    // Each text breaks one thing: a short year, an unknown month, an unknown weekday, a letter in
    // the day, empty text and a null pointer.
    for (const char* bad : {"Mon Jul 15 10:20:30 200", "Mon Jux 15 10:20:30 2002", "Xyz Jul 15 10:20:30 2002",
                            "Mon Jul 1x 10:20:30 2002", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(stamp.asctime(bad), time_t(-1)) << (bad ? bad : "null");
        EXPECT_EQ(stamp.GetTime(), kept);
    }
}
