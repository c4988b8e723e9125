// The program as a user starts it: a child process that finds its content by itself or says how to choose it.
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Finished {
    int status = -1; // the exit status; -1 when it could not run or did not exit
    std::string output; // stdout and stderr together
};

// Runs the program with our environment, its folder variables replaced by `settings` (empty values are left out).
Finished RunKovi(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& settings,
                 const TempFolder& temp)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(settings.begin(), settings.end(),
                                          [&](const auto& s) { return entry.starts_with(s.first + "="); });
        if (!replaced) environment.push_back(entry);
    }
    for (const auto& [name, value] : settings)
        if (!value.empty()) environment.push_back(name + "=" + value);
    std::vector<std::string> all{KOVI_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::filesystem::path outputFile = temp.Path() / "output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Finished result;
    if (spawned != 0) return result;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.output = ReadWholeFile(outputFile);
    return result;
}

class ProgramStartTest : public ::testing::Test {
protected:
    std::vector<std::pair<std::string, std::string>> Folders(const std::string& root) const
    {
        const std::string t = temp.Path().string();
        return {{"KOVI_ROOT", root}, {"KOVI_USER", t + "/user"}, {"XDG_CONFIG_HOME", t + "/config"},
                {"XDG_RUNTIME_DIR", t + "/run"}, {"XDG_DATA_HOME", ""}};
    }
    void SetUp() override { std::filesystem::create_directories(temp.Path() / "run"); }

    TempFolder temp;
};

TEST_F(ProgramStartTest, WithoutAFolderGivenTheProgramRunsOnTheContentTheBuildMade)
{
    const Finished run = RunKovi({"--headless", "--frames", "2"}, Folders(""), temp);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Asset not found"), std::string::npos) << run.output;
}

TEST_F(ProgramStartTest, AnEmptyContentFolderIsNamedInOneLineWithHowToChooseAnother)
{
    std::filesystem::create_directories(temp.Path() / "empty");
    const std::string empty = (temp.Path() / "empty").string();
    for (const auto& args : {std::vector<std::string>{"--headless"}, std::vector<std::string>{"--root", empty}}) {
        const Finished run = RunKovi(args, Folders(empty), temp);
        EXPECT_NE(run.status, 0);
        ASSERT_FALSE(run.output.empty());
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
        EXPECT_NE(run.output.find(empty), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("--root"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("KOVI_ROOT"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("memory"), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(temp.Path() / "user")) << "nothing is made for a run that cannot start";
    }
}

} // namespace
