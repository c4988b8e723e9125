/*
 * Feeds argument lists, without a program name, to ParseProgramOptions and checks the outcome and
 * the options it read, or the exact error text.
 */
#include "Kovi/shell/ProgramOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(ProgramOptions, AcceptedCommandLines)
{
    struct Case {
        Args arguments;
        ProgramOptionsOutcome outcome;
        const char* root;
        const char* user;
        bool headless;
    };
    // A folder option takes the next argument whatever it looks like, so --root --headless names a
    // folder called --headless and leaves the headless flag off. In the joined form only the first
    // = splits, so --root=a=b gives a=b. A flag may be repeated, and --help keeps the root read
    // before it.
    const Case cases[] = {
        {{}, ProgramOptionsOutcome::Run, "", "", false},
        {{"--root", "/r", "--user", "/u"}, ProgramOptionsOutcome::Run, "/r", "/u", false},
        {{"--user=/u", "--headless", "--root=r"}, ProgramOptionsOutcome::Run, "r", "/u", true},
        {{"--root", "--headless"}, ProgramOptionsOutcome::Run, "--headless", "", false},
        {{"--root=a=b"}, ProgramOptionsOutcome::Run, "a=b", "", false},
        {{"--headless", "--headless"}, ProgramOptionsOutcome::Run, "", "", true},
        {{"--root", "/r", "--help"}, ProgramOptionsOutcome::Help, "/r", "", false},
        {{"--print-settings", "--user=/u"}, ProgramOptionsOutcome::Run, "", "/u", false},
    };
    for (const Case& c : cases) {
        ProgramOptionsResult r = ParseProgramOptions(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(r.outcome, c.outcome) << r.error;
        EXPECT_EQ(r.options.root, c.root);
        EXPECT_EQ(r.options.user, c.user);
        EXPECT_EQ(r.options.headless, c.headless);
        // The table has no column for this flag, so it is worked out from the arguments; that
        // works only while a row that uses it puts it first.
        EXPECT_EQ(r.options.printSettings, c.arguments.size() && c.arguments[0] == "--print-settings");
    }
}

TEST(ProgramOptions, BadCommandLinesSayWhatIsWrong)
{
    struct Case {
        Args arguments;
        const char* error;
    };
    // A flag given a value is unknown as a whole, and a folder may be given only once, in either
    // form. --help does not end the reading, so a bad option after it still wins.
    const Case cases[] = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{"/s"}, "unknown option: /s"},
        {{"--root"}, "--root needs a folder"},
        {{"--user="}, "--user needs a folder"},
        {{"--user", ""}, "--user needs a folder"},
        {{"--root", "/a", "--root=/b"}, "--root given twice"},
        {{"--headless=1"}, "unknown option: --headless=1"},
        {{"--print-settings=1"}, "unknown option: --print-settings=1"},
        {{"--help", "--bogus"}, "unknown option: --bogus"},
    };
    for (const Case& c : cases) {
        ProgramOptionsResult r = ParseProgramOptions(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(r.outcome, ProgramOptionsOutcome::Error);
        EXPECT_EQ(r.error, c.error);
    }
    EXPECT_NE(std::string(ProgramUsage()).find("--root DIR"), std::string::npos);
}

} // namespace
