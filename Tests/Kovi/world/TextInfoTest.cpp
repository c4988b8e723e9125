/*
 * Checks text records, plain ones and ones that also carry a time, through construction, copying
 * and streaming. A stream holds a 32-bit length, the characters and, for the timed kind, the time;
 * the helpers spell out the same bytes by hand for comparison. A virtual clock replaces the
 * current source where a default time is tested.
 */
#include "Kovi/world/TextInfo.h"

#include "Engine/core/XApex.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string I32(int32_t v)
{
    const uint32_t u = uint32_t(v);
    return {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
}

std::string TextInfoBytes(const TextInfo& t)
{
    std::stringstream out;
    t.StreamOut(out);
    return out.str();
}

class InstalledClock {
public:
    InstalledClock() : m_previous(platform::SetClockSource(&clock)) {}
    ~InstalledClock() { platform::SetClockSource(m_previous); }
    // Has to stay declared above m_previous: members are built in that order, and the initialiser
    // of m_previous already hands out this clock's address.
    platform::VirtualClock clock{0, 1234567};

private:
    platform::ClockSource* m_previous;
};

} // namespace

TEST(TextInfo, ALengthTakesThatManyCharactersOrTheWholeTextOrNone)
{
    struct Case {
        const char* text;
        int length;
        const char* kept;
        int32_t keptLength;
    };
    // -1 takes the whole text; lengths from 0 up are upper bounds, so 10 on a text of two
    // characters keeps 2.
    const Case cases[] = {
        {"abcdef", 3, "abc", 3}, {"abc", -1, "abc", 3}, {"abc", 0, "", 0},     {nullptr, 5, "", 0},
        {"", -1, "", 0},         {"ab", 10, "ab", 2}, // never reads past the text's end
    };
    for (const Case& c : cases) {
        TextInfo t(c.text, c.length);
        EXPECT_STREQ(t.GetText(), c.kept);
        EXPECT_EQ(t.GetLength(), c.keptLength);
        TextInfo copy(t);
        EXPECT_STREQ(copy.GetText(), c.kept);
        t.AdoptText("zz", -1);
        EXPECT_STREQ(t.GetText(), "zz");
        t.AdoptText(nullptr, 4);
        EXPECT_EQ(t.GetLength(), 0);
    }
}

TEST(TextInfo, EmptyRecordsWriteOnlyTheirLengthAndTime)
{
    // Installed before the record is built, because a default CommentInfo takes its time from the
    // clock.
    InstalledClock clock;
    EXPECT_EQ(TextInfoBytes(TextInfo()), std::string(4, '\0'));
    const CommentInfo empty;
    EXPECT_EQ(TextInfoBytes(empty), std::string(4, '\0') + I32(1234567));
    EXPECT_EQ(empty.GetTime().GetTime(), 1234567);
    EXPECT_EQ(TextInfoBytes(CommentInfo(XTimestamp(99), "hi", -1)), I32(2) + "hi" + I32(99));
}

TEST(TextInfo, StreamRoundTripsAndRefusesLengthsTheDataCannotHold)
{
    const CommentInfo note(XTimestamp(5000), "Owner's note", -1);
    CommentInfo back;
    std::istringstream in(TextInfoBytes(note));
    back.StreamIn(in);
    EXPECT_STREQ(back.GetText(), "Owner's note");
    EXPECT_EQ(back.GetTime().GetTime(), 5000);
    CommentInfo assigned;
    assigned = back;
    EXPECT_EQ(TextInfoBytes(assigned), TextInfoBytes(note));

    // In turn: no length at all, a negative one, 50 announced with 5 characters present, one above
    // the cap, and a full text without its time.
    const std::string cases[] = {"", I32(-1), I32(50) + "short", I32(TextInfo::kMostText + 1), I32(2) + "ab"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A failed read must leave the old text and time in place, even when the new text was
        // complete and only the time was lacking.
        CommentInfo kept(XTimestamp(7), "kept", -1);
        std::istringstream bad(cases[i]);
        bool raised = false;
        try {
            kept.StreamIn(bad);
        } catch (ErrorType e) {
            XApex::ClearError();
            raised = e == kErrDataCorruption;
        }
        EXPECT_TRUE(raised) << i; // the last one lacks its time
        EXPECT_STREQ(kept.GetText(), "kept");
        EXPECT_EQ(kept.GetTime().GetTime(), 7);
    }
}
