// The script assembler: identical bytes every run, the disassembler's text assembles to the same bytes, and text
// with mistakes is refused without writing anything.
#include "Model/script/ScriptFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

// Runs the tool with its standard output going to a file.
int RunToFile(const std::vector<std::string>& args, const std::filesystem::path& out)
{
    // The pointers in argv point into the strings of `args`, so `args` has to outlive the spawn.
    // The const_cast only meets the signature, since posix_spawn leaves the strings alone, and the
    // closing nullptr is how it finds the end of the list.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The open happens in the child, onto descriptor 1, so the test program's own output is not
    // redirected. O_TRUNC keeps text from an earlier run out of the result.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The spawn result is tested first because `pid` is only set when the spawn succeeded. A
    // failed spawn and a child ended by a signal both give -1, which no exit status can be, so a
    // caller comparing with 0 fails in either case.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

const std::string kFixture = std::string(KOVI_TEST_FIXTURES) + "/Model/ScriptFixtures/steps.txt";

// The round trip is text to a.scp, a.scp to a.txt, a.txt to c.scp. It compares the two binaries
// and not the two texts, so the disassembler is free to lay out its text differently from the
// fixture.
TEST(ScriptTool, AssemblesTheSameBytesAndRoundTrips)
{
    testfiles::TempFolder dir;
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", kFixture, (dir / "a.scp").string()}), 0);
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", kFixture, (dir / "b.scp").string()}), 0);
    const std::vector<uint8_t> a = testfiles::ReadFile(dir / "a.scp");
    EXPECT_EQ(a, testfiles::ReadFile(dir / "b.scp"));

    const std::string dis = (dir / "a.txt").string();
    // scp-dis prints its text on standard output instead of taking an output path, hence RunToFile
    // here and RunProgram for the other steps.
    ASSERT_EQ(RunToFile({KOVI_CONTENT_TOOL, "scp-dis", (dir / "a.scp").string()}, dis), 0);
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", dis, (dir / "c.scp").string()}), 0);
    EXPECT_EQ(a, testfiles::ReadFile(dir / "c.scp"));

    ScriptTables t;
    t.Load(a.data(), a.size(), "a.scp", nullptr, 0, nullptr);
    EXPECT_EQ(t.GetActionCount(), 11);
    EXPECT_EQ(t.GetTransition(1, 2), 5);
    const ActionRecord* two = t.GetAction(8);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->scriptCount, 2);
    EXPECT_EQ(two->dialogMode, 3);
    const std::vector<int32_t>& pool = t.PoolOf(*two);
    // A script in the pool begins with its own length, which counts the length entry too. Script 1
    // of this action therefore reads 5, start verb, 51, 52, end verb, and pool[second] is just how
    // many entries to slice off. The two verbs around the frames are put there by the tool.
    const int32_t second = t.ScriptOffset(*two, 1);
    EXPECT_EQ((std::vector<int32_t>(pool.begin() + second, pool.begin() + second + pool[second])),
              (std::vector<int32_t>{5, eVerbStartPos, 51, 52, eVerbEndPos}));
}

TEST(ScriptTool, ThroughRepeatsAnActionOverARunOfNumbers)
{
    testfiles::TempFolder dir;
    // The first action gets number 0 and `through 3` repeats it up to and including 3, which makes
    // four records. The next action carries on from there as number 4.
    testfiles::WriteFile(dir / "in.txt", std::string_view("positions 3 neutral 0 nochange -1\n"
                                                          "action start 1 end 1 dialog 0\nscript 4\nscript 5 6\n"
                                                          "through 3\n"
                                                          "action start 2 end 2\nscript 7\n"));
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", (dir / "in.txt").string(),
                                     (dir / "out.scp").string()}),
              0);
    const std::vector<uint8_t> bytes = testfiles::ReadFile(dir / "out.scp");
    const ScriptFileData data = ParseScriptFile(bytes.data(), bytes.size(), "out.scp");
    // An assertion that ends the test, because the loop and the lines after it index up to element
    // 4.
    ASSERT_EQ(data.actions.size(), 5u);
    for (int32_t a = 0; a < 4; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(data.actions[size_t(a)].action, a);
        EXPECT_EQ(data.actions[size_t(a)].scriptCount, 2);
        EXPECT_EQ(data.actions[size_t(a)].startPos, 1);
        EXPECT_EQ(data.actions[size_t(a)].dialogMode, 0);
        EXPECT_EQ(data.actions[size_t(a)].poolOffset, 0) << "the scripts are shared";
    }
    EXPECT_EQ(data.actions[4].action, 4);
    EXPECT_EQ(data.actions[4].startPos, 2);
    // Each script costs its frames plus three entries: length, start verb and end verb. `script 4`
    // takes 4, `script 5 6` takes 5 and `script 7` takes 4, so 13 in all. Had the repeated actions
    // their own copies, the pool would hold 4 * 9 + 4 = 40.
    EXPECT_EQ(data.pool.size(), 4u + 5u + 4u);
}

TEST(ScriptTool, RefusesMistakes)
{
    // Each text should fail for the one reason beside it, so a new case is best kept correct in
    // all other respects. The case without a remark gives actions 0 and 1 and then asks for
    // `through 0`, a number that is already behind it.
    const char* texts[] = {
        "positions 1 neutral 0\naction start 0 end 0\nscript cueCode1\n",       // argument missing
        "positions 1 neutral 0\naction start 0 end 0\nscript jump 3\n",         // unknown word
        "positions 1 neutral 0\naction start 0 end 0\nscript startPos 1\n",     // added by the tool
        "positions 1 neutral 0\nscript 1\n",                                   // script before an action
        "positions 1 neutral 0\naction start 0 end 0\n",                       // action without a script
        "positions 1 neutral 0\naction start 0\nscript 1\n",                   // no end position
        "positions 1 neutral 0\naction start 0 end 0\nscript -4\n",            // not a frame
        "positions -1 neutral 0\naction start 0 end 0\nscript 1\n",            // the engine refuses it
        "positions 1 neutral 0\naction start 0 end 0\nthrough 3\n",             // nothing to repeat
        "positions 1 neutral 0\naction start 0 end 0\nscript 1\nthrough 3\nscript 2\n",  // script after through
        "positions 1 neutral 0\naction start 0 end 0\nscript 1\naction start 0 end 0\nscript 2\nthrough 0\n",
        "positions 1 neutral 0\naction number 5 start 0 end 0\nscript 1\nthrough 7\n", // not in its place
        "positions 1 neutral 0\naction start 0 end 0\nscript 1\nthrough 2000000000\n", // beyond own numbers
    };
    // The cases share one folder and one output path. An out.scp written by one refused text would
    // stay and fail the check for the texts after it too, so the first failure reported is the one
    // to look at.
    testfiles::TempFolder dir;
    for (const char* text : texts) {
        testfiles::WriteFile(dir / "in.txt", std::string_view(text));
        EXPECT_NE(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", (dir / "in.txt").string(),
                                         (dir / "out.scp").string()}),
                  0)
            << text;
        // A non-zero exit alone would not show this: the tool must also leave no partial or empty
        // output behind.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.scp")) << text;
    }
}

} // namespace
