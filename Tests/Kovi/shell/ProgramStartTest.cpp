// The program as a user starts it: a child process that finds its content by itself or says how to choose it.
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using programrun::Finished;

// Runs the program with our environment, its folder variables replaced by `settings` (empty values are left out).
Finished ProgramStartRunKovi(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& settings,
                 const TempFolder& temp)
{
    // Each name is dropped even when its value is empty, so a variable inherited from our
    // environment cannot reach the child. Folders("") drops five names and adds back three,
    // leaving KOVI_ROOT and XDG_DATA_HOME unset.
    std::vector<std::string> drop, add;
    for (const auto& [name, value] : settings) {
        drop.push_back(name);
        if (!value.empty()) add.push_back(name + "=" + value);
    }
    std::vector<std::string> all{KOVI_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    return programrun::Run(all, programrun::Environment(drop, add), temp.Path() / "output.txt");
}

class ProgramStartTest : public ::testing::Test {
protected:
    std::vector<std::pair<std::string, std::string>> Folders(const std::string& root) const
    {
        const std::string t = temp.Path().string();
        return {{"KOVI_ROOT", root}, {"KOVI_USER", t + "/user"}, {"XDG_CONFIG_HOME", t + "/config"},
                {"XDG_RUNTIME_DIR", t + "/run"}, {"XDG_DATA_HOME", ""}};
    }
    // Only the runtime folder is made beforehand; the user folder must stay absent, because a test
    // below checks that a failed start does not create it.
    void SetUp() override { std::filesystem::create_directories(temp.Path() / "run"); }

    TempFolder temp;
};

TEST_F(ProgramStartTest, WithoutAFolderGivenTheProgramRunsOnTheContentTheBuildMade)
{
    const Finished run = ProgramStartRunKovi({"--headless", "--frames", "2"}, Folders(""), temp);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Asset not found"), std::string::npos) << run.output;
}

TEST_F(ProgramStartTest, AnEmptyContentFolderIsNamedInOneLineWithHowToChooseAnother)
{
    std::filesystem::create_directories(temp.Path() / "empty");
    const std::string empty = (temp.Path() / "empty").string();
    // The first run gets the empty folder from KOVI_ROOT alone, the second also from the option.
    for (const auto& args : {std::vector<std::string>{"--headless"}, std::vector<std::string>{"--root", empty}}) {
        const Finished run = ProgramStartRunKovi(args, Folders(empty), temp);
        EXPECT_NE(run.status, 0);
        // Needed before the next check: on empty output size() - 1 wraps round to npos, which is
        // also what find returns, and the check would pass. Otherwise it holds only when the first
        // line break is the last character.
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
