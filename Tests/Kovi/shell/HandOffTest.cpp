// Runs beside a running copy: the running copy is stood in for by the single-instance lock held in this process,
// in the runtime folder the started program is given.
#include "Platform/MessageQueue.h"
#include "Platform/SingleInstance.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using programrun::Finished;

// Runs the program with our environment, the given variables replacing ours of the same name.
Finished HandOffRunKovi(const std::vector<std::string>& args, const std::vector<std::string>& variables, const fs::path& outputFile)
{
    std::vector<std::string> drop;
    for (const std::string& v : variables) drop.push_back(v.substr(0, v.find('=')));
    std::vector<std::string> all{KOVI_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    return programrun::Run(all, programrun::Environment(drop, variables), outputFile);
}

class HandOffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(RunFolder());
        fs::permissions(RunFolder(), fs::perms::owner_all, fs::perm_options::replace);
        platform::SingleInstance::Options options;
        options.folder = RunFolder().string();
        ASSERT_EQ(running.Start(queue, options), platform::SingleInstance::Outcome::kFirst);
    }
    fs::path RunFolder() const { return temp.Path() / "run"; }
    std::vector<std::string> Folders() const
    {
        const std::string t = temp.Path().string();
        return {"KOVI_USER=" + t + "/user", "XDG_CONFIG_HOME=" + t + "/config", "XDG_RUNTIME_DIR=" + RunFolder().string()};
    }
    // Whether the running copy was asked anything.
    bool RunningCopyAsked()
    {
        const bool asked = !queue.Empty();
        platform::Message m;
        while (queue.Peek(m, {}, true)) {
        }
        return asked;
    }

    TempFolder temp;
    platform::PrivateMessageQueue queue;
    platform::SingleInstance running;
};

TEST_F(HandOffTest, AHeadlessRunBesideARunningCopyDoesItsOwnRunAndAsksTheCopyNothing)
{
    running.SetWindow(1);
    const fs::path dump = temp.Path() / "frame.png";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless", "--frames", "3", "--dump", dump.string()},
          std::vector<std::string>{"--headless", "--screen-saver", "--frames", "3", "--dump", dump.string()}}) {
        SCOPED_TRACE(args[1]);
        fs::remove(dump);
        const Finished run = HandOffRunKovi(args, Folders(), temp.Path() / "output.txt");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::exists(dump)) << "the run drew its frames itself";
        EXPECT_FALSE(RunningCopyAsked());
    }
}

TEST_F(HandOffTest, AStartThatTheRunningCopyNeverAnswersFailsAndSaysWhy)
{
    // The running copy has no window yet: it answers "not yet" until the later start gives up.
    std::vector<std::string> variables = Folders();
    variables.insert(variables.end(),
                     {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    const Finished run = HandOffRunKovi({"--frames", "3"}, variables, temp.Path() / "output.txt");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("kovi5: a copy of the program is running but did not answer"), std::string::npos)
        << run.output;
}

} // namespace
