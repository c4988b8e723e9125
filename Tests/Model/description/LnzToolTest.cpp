// The content tool loads our default breeds through the engine without a single diagnostic.
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// POSIX leaves it to the program to declare environ; RunTool passes it on so that the tool
// inherits the test's environment.
extern char** environ;

namespace {

// Runs the content tool and answers its exit status (-1 when it could not run), with its output.
int RunTool(const std::vector<std::string>& args, const std::filesystem::path& outputFile, std::string& output)
{
    std::vector<std::string> all{KOVI_CONTENT_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers reach into the strings of all, which must neither change nor go away before
    // posix_spawn returns; the null entry ends the list.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they were added: descriptor 2 can only copy the output file
    // once 1 has been opened on it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // A tool ended by a signal has no exit status, so it answers -1 and leaves output as the
    // caller passed it.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    output = ReadWholeFile(outputFile);
    return WEXITSTATUS(status);
}

TEST(LnzToolTest, DefaultBreedsLoadWithoutWarnings)
{
    TempFolder temp;
    const std::string root = KOVI_BUILD_ROOT;
    for (const char* file : {"/KviFiles/Cat/Tansy/Tansy.lnz", "/KviFiles/Cat/Tansy/TansyKitten.lnz",
                             "/KviFiles/Dog/Dapple/Dapple.lnz", "/KviFiles/Dog/Dapple/DapplePuppy.lnz"}) {
        SCOPED_TRACE(file);
        std::string output;
        ASSERT_EQ(RunTool({"lnz", root + file, "--root", root}, temp.Path() / "out.txt", output), 0) << output;
        EXPECT_NE(output.find("\nwarnings: 0\n"), std::string::npos) << output;
        EXPECT_NE(output.find("balls:        67 base"), std::string::npos) << output;
    }
}

TEST(LnzToolTest, BadFilesFailWithTheirReason)
{
    TempFolder temp;
    temp.Write("root/Bad.lnz", "[Num Glomz]\n2\n[Zavev]\n0 7\n");
    temp.Write("root/Warn.lnz", "[Num Glomz]\n1\n\nstray\n[Little one]\nGone.lnz\n");
    std::string output;
    const std::string root = (temp.Path() / "root").string();
    EXPECT_NE(RunTool({"lnz", root + "/Bad.lnz"}, temp.Path() / "out.txt", output), 0);
    // RunTool's -1 also counts as not 0, so these searches are what shows that the tool ran and
    // named its reason.
    EXPECT_NE(output.find("names ball 7"), std::string::npos) << output;
    EXPECT_NE(output.find("error 9"), std::string::npos) << output;

    ASSERT_EQ(RunTool({"lnz", root + "/Warn.lnz", "--root", root}, temp.Path() / "out.txt", output), 0) << output;
    // The empty line ends [Num Glomz], which leaves stray outside any section; neither that nor a
    // missing young pet file makes the tool fail.
    EXPECT_NE(output.find("young pet:    \\Gone.lnz (missing)"), std::string::npos) << output;
    EXPECT_NE(output.find("warnings: 2"), std::string::npos) << output;

    EXPECT_NE(RunTool({"lnz", root + "/Missing.lnz"}, temp.Path() / "out.txt", output), 0);
    EXPECT_NE(RunTool({"lnz", root + "/Bad.lnz", "--root", (temp.Path() / "elsewhere").string()},
                      temp.Path() / "out.txt", output),
              0);
    // Bad.lnz exists, but under another folder than the root given here.
    EXPECT_NE(output.find("not inside the content root"), std::string::npos) << output;
}

} // namespace
