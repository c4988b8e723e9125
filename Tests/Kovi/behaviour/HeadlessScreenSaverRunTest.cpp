// The program run headless as the screen saver with a dog and a cat of the content tool: both pets come on, idle in
// front of the user, bring a prop on screen and later carry it away again; the behaviour rules hold, and one seed
// gives one run.
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SaverRun {
    int status = -1;
    std::string output;
    std::string trace;
};

SaverRun RunScreenSaver(const fs::path& folder)
{
    const fs::path adopted = programrun::MakeUserFolders(folder);
    fs::create_directories(folder / "config");
    SaverRun run;
    for (const auto& [name, kind, seed] : {std::tuple{"Rufus", "--dog", "3"}, std::tuple{"Misty", "--cat", "4"}})
        if (testfiles::MakePetOnce({KOVI_CONTENT_TOOL, "pet", "make", "adult",
                                     (adopted / (std::string(name) + ".pet")).string(), kind, "--name", name, "--seed",
                                     seed}) != 0)
            return run;
    const fs::path trace = folder / "ss.txt";
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--screen-saver", "--root", KOVI_BUILD_ROOT, "--user", (folder / "user").string(),
         "--seed", "41", "--frames", "12000", "--trace-behaviour", trace.string(), "--check-behaviour"},
        programrun::FolderEnvironment(folder),
        folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);
    return run;
}

// Each pet's trace lines after its id, in order.
std::map<std::string, std::vector<std::string>> LinesByPet(const std::string& trace)
{
    std::map<std::string, std::vector<std::string>> pets;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string frame, who;
        if (!(words >> frame >> who) || who == "mouse") continue;
        std::string rest;
        std::getline(words, rest);
        pets[who].push_back(rest.empty() ? rest : rest.substr(1));
    }
    return pets;
}

bool StartsWith(const std::string& line, const std::string& start) { return line.rfind(start, 0) == 0; }

// How often, in one pet's lines, the goal starts and its next plan line begins with `plan`.
int StartsRunning(const std::vector<std::string>& lines, const std::string& goalStart, const std::string& plan)
{
    int count = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!StartsWith(lines[i], goalStart)) continue;
        for (size_t j = i + 1; j < lines.size(); ++j)
            if (StartsWith(lines[j], "plan ")) {
                count += StartsWith(lines[j], plan) ? 1 : 0;
                break;
            }
    }
    return count;
}

TEST(HeadlessScreenSaverRun, PetsIdleBringAPropAndTakeItAwayTheSameWayTwice)
{
    testfiles::TempFolder folder;
    const SaverRun run = RunScreenSaver(folder.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;
    const auto pets = LinesByPet(run.trace);
    int idles = 0, brought = 0, takenAway = 0;
    std::string all;
    for (const auto& [pet, lines] : pets) {
        idles += StartsRunning(lines, "goal start 0 95 99 # ssIdle", "plan 91 ");
        // Bringing starts the fetch at its first step; taking away picks the prop up first, then carries it off.
        brought += StartsRunning(lines, "goal start 0 94 99 # ssBringProp", "plan 90 0 ");
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!StartsWith(lines[i], "goal start 0 94 99") || i + 1 >= lines.size()) continue;
            size_t j = i + 1;
            while (j < lines.size() && !StartsWith(lines[j], "plan ")) ++j;
            if (j == lines.size() || !StartsWith(lines[j], "plan 64 ")) continue;
            // The same goal, started again with the prop in the pet's mouth, carries it off.
            for (; j < lines.size() && !StartsWith(lines[j], "goal finish"); ++j)
                if (StartsWith(lines[j], "plan 90 36 ")) {
                    ++takenAway;
                    break;
                }
        }
    }
    EXPECT_GE(pets.size(), 2u) << "both pets came on";
    EXPECT_GE(idles, 1) << "a pet idles in front of the user";
    EXPECT_GE(brought, 1) << "a prop is brought on screen";
    EXPECT_GE(takenAway, 1) << "a prop is picked up and carried away";

    testfiles::TempFolder second;
    const SaverRun again = RunScreenSaver(second.Path());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.trace, run.trace);
}

} // namespace
