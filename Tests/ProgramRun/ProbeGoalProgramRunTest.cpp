// The program's own main loop, as a user starts it, with the probe goal registered beside the built-in goals: the
// search proposes the probe, its plan plays an action and closes, and a pause or a look-around follows; the same
// seed gives the same trace. This test program carries the program's own resources, so that it can be the program.
#include "Kovi/behaviour/engine/ProbeGoal.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ProgramMain.h"
#include "Support/AdoptedDogs.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using probegoal::kProbeAction;
using probegoal::ProbeGoal;
using probegoal::ProbePlan;

bool Has(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Registers the probe's goal and plan once the program has made its own registry (by the first frame drawn).
class ProbeRegistration : public ShellCallback {
public:
    void OnFrameDrawn() override
    {
        if (goal >= 0) return;
        plan = SBehaviorRegistry::RegisterPlan(ProbePlan(), nullptr);
        goal = SBehaviorRegistry::RegisterGoal(ProbeGoal(&plan), nullptr);
    }
    int goal = -1;
    int plan = -1;
};

// The program's own main loop with the probe registered beside the built-in goals. The program runs only under
// its own name, so the test program runs it through a link named kovi5: the parent starts the link on the child
// test below, which runs kovi5 --headless --seed 34 --frames 1200 --trace-behaviour in that process. Answers the
// trace and then the line "probe GOAL PLAN", or an empty list when the run failed.
std::vector<std::string> RunProgramWithProbe(const std::filesystem::path& folder)
{
    const programrun::Finished run = programrun::Run(
        {KOVI_TEST_PROGRAM_LINK, "--gtest_filter=ProbeGoalProgramRun.DISABLED_RunsTheProgramInThisProcess",
         "--gtest_also_run_disabled_tests"},
        programrun::Environment({"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KOVI_PROBE_FOLDER"},
                                {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                                 "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                                 "KOVI_PROBE_FOLDER=" + folder.string()}),
        folder / "output.txt");
    EXPECT_EQ(run.status, 0) << run.output;
    if (run.status != 0) return {};
    std::vector<std::string> lines;
    std::ifstream trace(folder / "frame.txt");
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    std::ifstream numbers(folder / "probe.txt");
    std::string goal, plan;
    numbers >> goal >> plan;
    lines.push_back("probe " + goal + " " + plan);
    return lines;
}

// Run only by the test above, in a process of its own.
TEST(ProbeGoalProgramRun, DISABLED_RunsTheProgramInThisProcess)
{
    const char* folderText = std::getenv("KOVI_PROBE_FOLDER");
    if (!folderText) GTEST_SKIP() << "started by TheProgramsOwnLoopRunsTheProbe...";
    const std::filesystem::path folder(folderText);
    ProbeRegistration probe;
    GetKoviApp().mCallbacks.Append(&probe);
    std::vector<std::string> args = {"kovi5",   "--root",  KOVI_BUILD_ROOT, "--user", (folder / "user").string(),
                                     "--headless", "--seed", "34", "--frames", "1200",
                                     "--trace-behaviour", (folder / "frame.txt").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = RunProgram(int(args.size()), argv.data());
    std::ofstream(folder / "probe.txt") << probe.goal << " " << probe.plan << "\n";
    // The world's globals are not made to be torn down twice: the process ends here with the program's status.
    std::fflush(nullptr);
    std::_Exit(code);
}

// One of our dogs from the content tool, out in the playpen, in a user folder of its own.
bool MakeUserFolderWithOneDog(const std::filesystem::path& folder)
{
    AdoptedDogs dogs(folder, std::string(KOVI_TEST_FIXTURES) + "/fuzz/corpus/pet_file/adult");
    if (!dogs.ok) return false;
    std::filesystem::remove(dogs.pets[1].first);
    std::filesystem::create_directories(folder / "runtime");
    ::chmod((folder / "runtime").c_str(), 0700);
    return true;
}

TEST(ProbeGoalProgramRun, TheProgramsOwnLoopRunsTheProbeThroughItsPlanAndTheSameSeedGivesTheSameTrace)
{
    TempFolder first, second;
    ASSERT_TRUE(MakeUserFolderWithOneDog(first.Path()));
    ASSERT_TRUE(MakeUserFolderWithOneDog(second.Path()));
    const std::vector<std::string> lines = RunProgramWithProbe(first.Path());
    ASSERT_FALSE(lines.empty()) << "the run failed";
    std::istringstream numbers(lines.back().substr(6));
    int goalNumber = -1, planNumber = -1;
    numbers >> goalNumber >> planNumber;
    ASSERT_GE(goalNumber, 0);
    const std::string goal = " " + std::to_string(goalNumber) + " ";
    EXPECT_TRUE(Has(lines, "goal add 0" + goal + "75 # probe"));
    EXPECT_TRUE(Has(lines, "goal start 0" + goal + "75 # probe"));
    EXPECT_TRUE(Has(lines, "cmd Act " + std::to_string(kProbeAction)));
    EXPECT_TRUE(Has(lines, "plan " + std::to_string(planNumber) + " 4 1 # probe")) << "step 1 entered";
    EXPECT_TRUE(Has(lines, "goal finish 0" + goal + "75 # probe"));
    EXPECT_TRUE(Has(lines, "goal add 0 68 99 # pause"));
    EXPECT_TRUE(Has(lines, "goal add 0 51 75 # lookAroundAtToys"));
    EXPECT_EQ(RunProgramWithProbe(second.Path()), lines);
}

} // namespace
