// The whole program run headless as a user would start it: a seeded run with timed input, its behaviour traced
// and checked on every frame.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A user root of its own (with settings and the single-instance lock beside it) for one run of the program.
class ProgramRun {
public:
    explicit ProgramRun(const fs::path& folder) : mFolder(folder)
    {
        fs::create_directories(folder / "user" / "Adopted Kovi");
        fs::create_directories(folder / "config");
        fs::create_directories(folder / "runtime");
        ::chmod((folder / "runtime").c_str(), 0700);
    }

    // Runs kovi5 headless on the build's content with these further arguments; answers its exit status and keeps
    // what it wrote to stderr.
    int Run(const std::vector<std::string>& more)
    {
        std::vector<std::string> args = {KOVI_PROGRAM, "--root", KOVI_BUILD_ROOT, "--user", (mFolder / "user").string(),
                                         "--headless"};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("XDG_CONFIG_HOME=") && !entry.starts_with("XDG_RUNTIME_DIR=") &&
                !entry.starts_with("KOVI_"))
                env.push_back(entry);
        }
        env.push_back("XDG_CONFIG_HOME=" + (mFolder / "config").string());
        env.push_back("XDG_RUNTIME_DIR=" + (mFolder / "runtime").string());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string errors = (mFolder / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        const std::vector<uint8_t> bytes = testfiles::ReadFile(errors);
        mErrors.assign(bytes.begin(), bytes.end());
        return WEXITSTATUS(status);
    }

    const std::string& Errors() const { return mErrors; }
    fs::path Path(const char* name) const { return mFolder / name; }
    fs::path User() const { return mFolder / "user"; }

private:
    fs::path mFolder;
    std::string mErrors;
};

constexpr const char* kInput = "# the user walks the hand about, holds a button and double-clicks\n"
                               "0 move 512 384\n"
                               "10 move 300 500\n"
                               "12 press left\n"
                               "20 move 340 520\n"
                               "24 release left\n"
                               "30 key space\n"
                               "40 double-click\n"
                               "45 press right\n"
                               "46 release right\n";

TEST(HeadlessBehaviourRun, OneSeedAndOneInputGiveTheSameRunTwice)
{
    testfiles::TempFolder temp;
    testfiles::WriteFile(temp / "input.txt", std::string(kInput));
    std::vector<std::vector<uint8_t>> traces, pictures;
    for (const char* name : {"first", "second"}) {
        ProgramRun run(temp / name);
        const fs::path trace = run.Path("trace.txt"), picture = run.Path("end.png");
        ASSERT_EQ(run.Run({"--seed", "7", "--frames", "60", "--input", (temp / "input.txt").string(),
                           "--trace-behaviour", trace.string(), "--dump", picture.string()}),
                  0)
            << run.Errors();
        traces.push_back(testfiles::ReadFile(trace));
        pictures.push_back(testfiles::ReadFile(picture));
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_FALSE(pictures[0].empty());
}

TEST(HeadlessBehaviourRun, ABadInputLineStopsStartUpNamingIt)
{
    testfiles::TempFolder temp;
    testfiles::WriteFile(temp / "input.txt", std::string("0 move 1 1\n1 wave\n"));
    ProgramRun run(temp / "run");
    EXPECT_EQ(run.Run({"--input", (temp / "input.txt").string()}), 2);
    EXPECT_NE(run.Errors().find("input.txt: line 2: unknown action \"wave\""), std::string::npos) << run.Errors();
}

// Two adopted pets, 6000 frames (five minutes of play), the checker on: any broken rule fails the run and is
// named with its frame and pet. Until pets come into headless scenes it passes without seeing one; the pet files
// are empty records until the pet-file writer is in the tree.
// The soak's hand also grabs near the floor and pulls away, and lets go: a cursor tug on whatever a pet holds.
constexpr const char* kCursorTug = "# a cursor tug: press by the pets, pull away, let go\n"
                                   "600 move 520 560\n"
                                   "601 press left\n"
                                   "610 move 560 570\n"
                                   "620 move 640 590\n"
                                   "640 move 700 600\n"
                                   "660 release left\n";

TEST(HeadlessBehaviourRun, SoakOfTwoAdoptedPetsKeepsEveryBehaviourRule)
{
    testfiles::TempFolder temp;
    testfiles::WriteFile(temp / "input.txt", std::string(kInput) + kCursorTug);
    ProgramRun run(temp / "run");
    testfiles::WriteFile(run.User() / "Adopted Kovi" / "Tansy.pet", std::string());
    testfiles::WriteFile(run.User() / "Adopted Kovi" / "Dapple.pet", std::string());
    EXPECT_EQ(run.Run({"--seed", "7", "--frames", "6000", "--input", (temp / "input.txt").string(),
                       "--trace-behaviour", run.Path("trace.txt").string(), "--check-behaviour"}),
              0)
        << run.Errors();
    EXPECT_EQ(run.Errors().find("behaviour check:"), std::string::npos) << run.Errors();
    EXPECT_TRUE(fs::exists(run.Path("trace.txt")));
}

} // namespace
