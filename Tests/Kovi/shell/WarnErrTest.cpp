/*
 * Checks the shell's error and warning boxes against a scripted dialog layer that answers them and
 * keeps what was shown. An error number picks a format, the details passed along or kept in XApex
 * fill it, and the outcome is read from the box, the return value and the error state XApex is
 * left in. The same calls are tried during a screen saver run, with the warning switched off and
 * inside a frame, where they return without a box. The formatter underneath is tested alone,
 * without starting the program.
 */
#include "ShellFixture.h"

#include "Engine/core/KoviStrings.h"
#include "Engine/ui/XMessageBox.h"

#include <cstring>
#include "Kovi/shell/WarnErr.h"

namespace shelltest {
namespace {

TEST(FormatTableText, TakesOnlyTheStringsItWasCheckedFor)
{
    struct Case {
        const char* format;
        std::vector<const char*> args;
        bool accepted;
        const char* result;
    };
    // A format passes only if it holds nothing but plain %s and %% and has a text for each %s.
    // Spare texts are ignored and a null one prints as nothing; a refused format is copied out
    // unchanged.
    const Case cases[] = {
        {"File = %s.", {"a.txt", "b"}, true, "File = a.txt."},
        {"%s and %s", {"one", "two"}, true, "one and two"},
        {"100%% sure", {}, true, "100% sure"},
        {"no conversions", {"x", "y"}, true, "no conversions"},
        {"%s", {nullptr}, true, ""},
        {"%s %s %s", {"a", "b"}, false, "%s %s %s"},
        {"size %d", {"12"}, false, "size %d"},
        {"%n", {"x"}, false, "%n"},
        {"%5s", {"x"}, false, "%5s"},
        {"%.1000s", {"x"}, false, "%.1000s"},
        {"ends in %", {}, false, "ends in %"},
    };
    for (const Case& c : cases) {
        char out[64];
        const auto& a = c.args;
        // The texts go in as a braced list, whose length is fixed when compiled, so each length is
        // spelled out. A case may therefore hold two texts at most.
        const bool accepted = a.empty()       ? FormatTableText(c.format, {}, out, sizeof out)
                              : a.size() == 1 ? FormatTableText(c.format, {a[0]}, out, sizeof out)
                                              : FormatTableText(c.format, {a[0], a[1]}, out, sizeof out);
        EXPECT_EQ(accepted, c.accepted) << c.format;
        EXPECT_STREQ(out, c.result) << c.format;
    }
    // The result is cut to its buffer, whatever the arguments hold.
    const std::string big(5000, 'x');
    char small[16];
    // Sixteen bytes leave fifteen characters and the terminator: the opening bracket and fourteen
    // x's. Being cut does not count as a refusal, so the result is still true.
    EXPECT_TRUE(FormatTableText("<%s>", {big.c_str()}, small, sizeof small));
    EXPECT_EQ(std::string(small), "<" + std::string(14, 'x'));
}

class WarnErrTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        StartAndRunClock();
    }
};

TEST_F(WarnErrTest, ErrorNumberChoosesItsFormatAndTheDetailsFillIt)
{
    EXPECT_EQ(WarnErr::ErrorMessageStr2(kErrMoveToReturned, "5", "Rex", 5500, 5501), kIdOk);
    ASSERT_EQ(m_script.Shown().size(), 1u);
    // The text is table string 5501 followed by the line for the error number, with "5" and "Rex"
    // in its two places.
    EXPECT_EQ(m_script.Shown()[0].text, std::string(KoviStringTableLookup(5501)) +
                                            "System error (5) moving Kovi file to Returned Kovi folder. Rex has not "
                                            "been returned.");
    EXPECT_EQ(XApex::theirError, kErrNone);
    EXPECT_EQ(XApex::lastClearedError, kErrMoveToReturned);

    // The last argument false leaves the error standing in theirError; the call above cleared it
    // and moved it to lastClearedError.
    WarnErr::ErrorMessageInt(kErrTooManyPhotos, 256, 5500, 5501, WarnErr::kDefaultStyle, false);
    EXPECT_NE(m_script.Shown().back().text.find("more than 256 Kovi 5 photos"), std::string::npos);
    EXPECT_EQ(XApex::theirError, kErrTooManyPhotos) << "kept when not asked to clear";
}

TEST_F(WarnErrTest, LongDetailsAreCutToTheirBuffers)
{
    const std::string huge(5000, 'y');
    WarnErr::ErrorMessageStr2(kErrMoveToReturned, huge.c_str(), huge.c_str(), 5500, 5501);
    // 5000 characters are cut to 1023, which with the terminator makes 1024 bytes.
    EXPECT_EQ(std::strlen(XApex::theirErrorParamString1), 1023u);
    EXPECT_EQ(std::strlen(XApex::theirErrorParamString2), 1023u);

    bool show = true;
    WarnErr::WarningMessageWithShutoff(kErrMoveToReturned, 5512, 5554, &show, WarnErr::kDefaultStyle, huge.c_str(),
                                       huge.c_str());
    ASSERT_FALSE(m_script.Shown().empty());
    EXPECT_EQ(m_script.Shown().back().text.size(), 1023u) << "text and line together fit detail 1";
}

TEST_F(WarnErrTest, ScreenSaverRunsShowNothing)
{
    // While this is set the calls return kNotShown at once, and ErrorMessage does not clear the
    // error. It is set back at the end, before the fixture takes the program down.
    Get_SSvGlobals()->mRunning = true;
    bool show = true;
    EXPECT_EQ(WarnErr::ErrorMessage(kErrUndefined, 5500, 5501), WarnErr::kNotShown);
    EXPECT_EQ(XApex::theirError, kErrUndefined) << "the error stays";
    EXPECT_EQ(WarnErr::WarningMessageWithShutoff(kErrLowDiskSpace, 5500, 5501, &show), WarnErr::kNotShown);
    EXPECT_EQ(WarnErr::SmartMessageBox(platform::kNoWindow, 5501, 5500, kMbOk), WarnErr::kNotShown);
    EXPECT_EQ(WarnErr::CantRunMessage(), WarnErr::kNotShown);
    EXPECT_TRUE(m_script.Shown().empty());
    Get_SSvGlobals()->mRunning = false;
}

TEST_F(WarnErrTest, WarningSwitchedOffShowsNothingAndClearsTheError)
{
    // Unlike a screen saver run, a warning its user has switched off counts as dealt with: no box
    // appears, yet the error is cleared.
    bool show = false;
    EXPECT_EQ(WarnErr::WarningMessageWithShutoff(kErrLowDiskSpace, 5500, 5501, &show), WarnErr::kNotShown);
    EXPECT_TRUE(m_script.Shown().empty());
    EXPECT_EQ(XApex::theirError, kErrNone);
    EXPECT_EQ(XApex::lastClearedError, kErrLowDiskSpace);
}

TEST_F(WarnErrTest, WarningDialogButtonsAndResults)
{
    struct Case {
        uint32_t style;
        std::vector<std::string> buttons;
        std::vector<std::pair<int, int>> pressAndResult;
        int closed;
    };
    // Each row gives the style, the buttons it puts up, the result of each button and the result
    // of closing the box unanswered. Closing is not the same as Cancel in every style: with
    // kMbRetryCancel the Cancel button gives 2 but closing gives 7.
    const Case cases[] = {
        {0, {"OK"}, {{WarnErr::kWarningOk, 1}}, 2},
        {kMbYesNo, {"YES", "NO"}, {{WarnErr::kWarningYes, 6}, {WarnErr::kWarningNo, 7}}, 7},
        {kMbOkCancel, {"OK", "Cancel"}, {{WarnErr::kWarningYes, 1}, {WarnErr::kWarningNo, 2}}, 2},
        {kMbRetryCancel, {"OK", "Cancel"}, {{WarnErr::kWarningYes, 1}, {WarnErr::kWarningNo, 2}}, 7},
        {kMbYesNoCancel, {"OK", "Cancel"}, {{WarnErr::kWarningYes, 1}, {WarnErr::kWarningNo, 2}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        for (auto [press, result] : c.pressAndResult) {
            bool show = true;
            m_script.Answer(press);
            EXPECT_EQ(WarnErr::WarningMessageWithShutoff(kErrLowDiskSpace, 5532, 5533, &show, c.style, "12"), result);
            EXPECT_EQ(m_script.Shown().back().buttons, c.buttons);
            EXPECT_EQ(m_script.Shown().back().title, "Change in Adopted Kovi Folder");
            EXPECT_TRUE(show);
        }
        bool show = true;
        // No answer is scripted here, so the box is closed without a button.
        EXPECT_EQ(WarnErr::WarningMessageWithShutoff(kErrLowDiskSpace, 5532, 5533, &show, c.style, "12"), c.closed);
    }
}

TEST_F(WarnErrTest, DontShowAgainTurnsTheSwitchOff)
{
    bool show = true;
    // One box takes both answers: the check box is pressed first, then OK closes it. No detail is
    // passed to this warning, so the number in its text reads 0.
    m_script.Answer({WarnErr::kWarningSwitch, WarnErr::kWarningOk});
    EXPECT_EQ(WarnErr::WarningMessageWithShutoff(kErrLowDiskSpace, 5532, 5533, &show), 1);
    EXPECT_FALSE(show);
    const XDialogRecord& box = m_script.Shown().back();
    EXPECT_EQ(box.templateId, WarnErr::kWarningTemplate);
    EXPECT_EQ(box.checkBoxes, std::vector<std::string>{"Don't Show this Message Again"});
    EXPECT_NE(box.text.find("There is only 0k bytes left"), std::string::npos) << "the number fills the format";
    EXPECT_EQ(WarnErr::WarningMessageWithShutoff(kErrLowDiskSpace, 5532, 5533, &show), WarnErr::kNotShown);
}

TEST_F(WarnErrTest, WarningDialogFitsItsText)
{
    bool show = true;
    // With 0 as the second string id the box holds the error's own line alone, which gives the
    // shortest text to measure.
    WarnErr::WarningMessageWithShutoff(kErrUserInterruption, 5532, 0, &show);
    EXPECT_EQ(m_script.Shown().back().text, "User Interruption");
    const int shortHeight = m_script.Shown().back().height;
    const std::string longText(3000, 'w');
    WarnErr::WarningMessageWithShutoff(kErrLowDiskSpace, 5532, 0, &show, 0, longText.c_str());
    const int longHeight = m_script.Shown().back().height;
    EXPECT_LT(shortHeight, 163) << "a short text shrinks the dialog";
    EXPECT_GT(longHeight, 163) << "a long one grows it";
}

TEST_F(WarnErrTest, BoxesAskedForInAFrameWaitWithTheirOwnDetails)
{
    bool show = true;
    // Inside a frame no box may open, so the calls return kDeferred and wait in the command list.
    // Each request has to keep its own detail, because a later one is made before the first is
    // shown. The warning also writes through &show when it finally runs, so that variable must
    // outlive the queue.
    m_app.mInFrame = true;
    EXPECT_EQ(WarnErr::ErrorMessageStr(kErrDataCorruption, "first.pet", 5500, 5501), WarnErr::kDeferred);
    EXPECT_EQ(WarnErr::WarningMessageWithShutoff(kErrLowDiskSpace, 5532, 5533, &show, 0, "7"), WarnErr::kDeferred);
    EXPECT_EQ(WarnErr::ErrorMessageStr(kErrFileNotFound, "second.pet", 5500, 5501), WarnErr::kDeferred);
    EXPECT_EQ(WarnErr::SmartMessageBox(platform::kNoWindow, 5501, 5500, kMbOk), WarnErr::kDeferred);
    m_app.mInFrame = false;
    EXPECT_TRUE(m_script.Shown().empty());
    EXPECT_EQ(m_app.mCommandList.GetCount(), 3) << "the smart box is not queued";

    // The answers are used in the order the boxes were asked for: OK for the first error, then the
    // switch and OK for the warning.
    m_script.Answer({kIdOk, WarnErr::kWarningSwitch, WarnErr::kWarningOk});
    m_app.HandleShlRequests();
    ASSERT_EQ(m_script.Shown().size(), 3u);
    EXPECT_NE(m_script.Shown()[0].text.find("first.pet"), std::string::npos);
    EXPECT_EQ(m_script.Shown()[1].templateId, WarnErr::kWarningTemplate);
    EXPECT_NE(m_script.Shown()[1].text.find("There is only 7k bytes"), std::string::npos);
    EXPECT_NE(m_script.Shown()[2].text.find("second.pet"), std::string::npos);
    EXPECT_FALSE(show) << "the deferred warning still switches its setting";
}

TEST_F(WarnErrTest, SmartMessageBoxFormatsFromTheStringTable)
{
    EXPECT_EQ(WarnErr::SmartMessageBox(platform::kNoWindow, 5650, 5500, kMbOkCancel, {"Rex"}), kIdCancel);
    EXPECT_EQ(m_script.Shown().back().text, "Can't save Rex to disk.  You may need more space on your hard disk.");
    // A format with more conversions than texts is shown as it stands.
    WarnErr::SmartMessageBox(platform::kNoWindow, 5651, 5500, kMbOk, {"only one"});
    EXPECT_NE(m_script.Shown().back().text.find("named %s by copying"), std::string::npos);
}

} // namespace
} // namespace shelltest
