/*
 * Feeds argument lists, without the program's own name in front, to ParseProgramOptions and checks
 * the outcome, the parsed options and the exact error text. Two tables hold accepted and rejected
 * command lines, and the tests after them cover values and flags the first table has no columns
 * for. SystemCommandLine is checked separately: it turns an argument list into one line of text.
 * No test leaves state behind for another, so their order does not matter.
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
    // A folder option takes the next argument whatever it looks like: "--root" "--headless" gives
    // the root "--headless" and leaves headless false. In the joined form only the first equals
    // sign splits, so --root=a=b gives a=b. A repeated flag is accepted, while a repeated option
    // with a value is an error in the table of the next test.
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
        // The table has no column for this flag, so it is expected exactly where a row begins with
        // it; a new row that uses it must put it first. The size check keeps the empty row from
        // reading element 0.
        EXPECT_EQ(r.options.printSettings, c.arguments.size() && c.arguments[0] == "--print-settings");
    }
}

TEST(ProgramOptions, BadCommandLinesSayWhatIsWrong)
{
    struct Case {
        Args arguments;
        const char* error;
    };
    // Messages are compared whole, so rewording one in the parser means changing its row.
    // "--frames" "-3" shows that the value is consumed first and then refused as a number, not
    // reported as an unknown option. The twenty-digit count is too large for 64 bits and must be
    // refused, not wrapped; 4294967296 is one past the largest 32-bit seed. --help does not end
    // the parsing, so a bad option after it still wins.
    const Case cases[] = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{"--frames"}, "--frames needs a number of frames"},
        {{"--frames=0"}, "--frames needs a positive number, not 0"},
        {{"--frames", "-3"}, "--frames needs a positive number, not -3"},
        {{"--frames", "12x"}, "--frames needs a positive number, not 12x"},
        {{"--frames=99999999999999999999"}, "--frames needs a positive number, not 99999999999999999999"},
        {{"--frames=1", "--frames=2"}, "--frames given twice"},
        {{"--root"}, "--root needs a folder"},
        {{"--user="}, "--user needs a folder"},
        {{"--user", ""}, "--user needs a folder"},
        {{"--root", "/a", "--root=/b"}, "--root given twice"},
        {{"--headless=1"}, "unknown option: --headless=1"},
        {{"--print-settings=1"}, "unknown option: --print-settings=1"},
        {{"--help", "--bogus"}, "unknown option: --bogus"},
        {{"--seed"}, "--seed needs a number"},
        {{"--seed=-1"}, "--seed needs a number from 0 to 4294967295, not -1"},
        {{"--seed=4294967296"}, "--seed needs a number from 0 to 4294967295, not 4294967296"},
        {{"--seed", "7", "--seed", "8"}, "--seed given twice"},
        {{"--input", "in.txt"}, "--input goes with --headless"},
        {{"--headless", "--input="}, "--input needs a file"},
        {{"--trace-behaviour"}, "--trace-behaviour needs a file"},
        {{"--dump", "end.png"}, "--dump goes with --demo or --headless"},
        {{"--check-behaviour"}, "--check-behaviour goes with --headless"},
        {{"--headless", "--demo=stage", "--input=i"}, "--input does not go with --demo"},
        {{"--headless", "--demo=animate", "--check-behaviour"}, "--check-behaviour does not go with --demo"},
        {{"--screen-saver", "--demo=stage"}, "--screen-saver does not go with --demo"},
        {{"--screen-saver", "/f"}, "--screen-saver does not go with /f"},
        {{"--screen-saver=1"}, "unknown option: --screen-saver=1"},
    };
    for (const Case& c : cases) {
        ProgramOptionsResult r = ParseProgramOptions(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(r.outcome, ProgramOptionsOutcome::Error);
        EXPECT_EQ(r.error, c.error);
    }
    EXPECT_NE(std::string(ProgramUsage()).find("--root DIR"), std::string::npos);
}

TEST(ProgramOptions, FramesAndTheSystemsOwnArgumentsPassThrough)
{
    // The parser takes out --headless and --frames with its 7; what remains, switches and file
    // name alike, must keep its order in systemArguments.
    ProgramOptionsResult r = ParseProgramOptions({"/s", "--headless", "--frames", "7", "-a", "old one.CAT"});
    ASSERT_EQ(r.outcome, ProgramOptionsOutcome::Run) << r.error;
    EXPECT_EQ(r.options.frames, 7);
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.systemArguments, (Args{"/s", "-a", "old one.CAT"}));
    EXPECT_EQ(ParseProgramOptions({"--frames=3"}).options.frames, 3);
}

TEST(ProgramOptions, HeadlessRunsTakeASeedAnInputFileATracePictureAndTheChecker)
{
    ProgramOptionsResult r = ParseProgramOptions({"--headless", "--seed", "7", "--input=in.txt", "--trace-behaviour",
                                                  "trace.txt", "--dump", "end.png", "--check-behaviour"});
    ASSERT_EQ(r.outcome, ProgramOptionsOutcome::Run) << r.error;
    EXPECT_TRUE(r.options.seedGiven);
    EXPECT_EQ(r.options.seed, 7u);
    EXPECT_EQ(r.options.input, "in.txt");
    EXPECT_EQ(r.options.traceBehaviour, "trace.txt");
    EXPECT_EQ(r.options.dump, "end.png");
    EXPECT_TRUE(r.options.checkBehaviour);
    // The upper limit itself is accepted. Since 0 is a valid seed too, no seed value can mean
    // "none", which is why seedGiven is a separate flag.
    EXPECT_EQ(ParseProgramOptions({"--seed=4294967295"}).options.seed, 4294967295u);
    EXPECT_FALSE(ParseProgramOptions({}).options.seedGiven);
    // The trace also works in a run with a window.
    EXPECT_EQ(ParseProgramOptions({"--trace-behaviour=t"}).outcome, ProgramOptionsOutcome::Run);
}

TEST(ProgramOptions, SystemCommandLineQuotesEverythingButSwitches)
{
    struct Case {
        Args arguments;
        const char* line;
    };
    // A leading slash alone does not make a switch: /s and /sp1234 stay bare, while /x.CAT is
    // quoted as a file. Quotes do not depend on spaces, as old.cat shows, and arguments are joined
    // by one space, so "/sp" "1234" and "/sp1234" give different lines.
    const Case cases[] = {
        {{}, ""},
        {{"/s"}, "/s"},
        {{"/sp1234"}, "/sp1234"},
        {{"/sp", "1234"}, "/sp \"1234\""},
        {{"-a"}, "-a"},
        {{"/home/me/old cat.CAT"}, "\"/home/me/old cat.CAT\""},
        {{"/x.CAT"}, "\"/x.CAT\""},
        {{"old.cat"}, "\"old.cat\""},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemCommandLine(c.arguments), c.line) << testing::PrintToString(c.arguments);
}

} // namespace

TEST(ProgramOptions, ScreenSaverLaunchIsAFlagOfItsOwn)
{
    EXPECT_FALSE(ParseProgramOptions({"--headless"}).options.screenSaver);
    ProgramOptionsResult r = ParseProgramOptions({"--screen-saver", "--headless", "--user=/u"});
    ASSERT_EQ(r.outcome, ProgramOptionsOutcome::Run) << r.error;
    EXPECT_TRUE(r.options.screenSaver);
    // The parser consumes the flag itself, so it must not turn up among the system's arguments as
    // well; a real one beside it, such as /f, is an error.
    EXPECT_TRUE(r.options.systemArguments.empty());
}
