// The program run headless in the family room with a tired dog, and again with a tired cat, made by the content tool
// with low energy and saved ten minutes before the run starts (a pet away longer comes back rested): the pet wants to
// sleep urgently, settles, sleeps and wakes, the behaviour rules hold, and one seed gives one run. Each pet has the
// room to itself: a second pet comes out of the case only by chance, some minutes in.
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The content tool stamps a pet as saved at this time.
constexpr long long kPetSavedAt = 1700000000;

struct SleepRun {
    int status = -1;
    std::string output;
    std::string trace;
};

SleepRun RunTiredPet(const fs::path& folder, bool dog)
{
    const fs::path adopted = programrun::MakeUserFolders(folder);
    fs::create_directories(folder / "config");
    SleepRun run;
    const char* name = dog ? "Rufus" : "Misty";
    if (testfiles::MakePetOnce({KOVI_CONTENT_TOOL, "pet", "make", "adult",
                                 (adopted / (std::string(name) + ".pet")).string(), dog ? "--dog" : "--cat", "--name",
                                 name, "--seed", dog ? "3" : "4", "--drive", "energy=5"}) != 0)
        return run;
    const fs::path trace = folder / "trace.txt";
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--root", KOVI_BUILD_ROOT, "--user", (folder / "user").string(), "--seed", "41",
         "--frames", "3000", "--start-time", std::to_string(kPetSavedAt + 600), "--trace-behaviour", trace.string(),
         "--check-behaviour"},
        programrun::FolderEnvironment(folder),
        folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);
    return run;
}

// The frame of the first trace line of `pet` that holds `part` at or after `from`; -1 when there is none.
long FirstFrame(const std::string& trace, const std::string& pet, const std::string& part, long from = 0)
{
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos || line.compare(space + 1, pet.size() + 1, pet + " ") != 0) continue;
        if (line.find(part) == std::string::npos) continue;
        const long frame = std::stol(line.substr(0, space));
        if (frame >= from) return frame;
    }
    return -1;
}

// The session number of the pet in the trace (the first line that is not a mouse's); empty when none came out.
std::string PetIn(const std::string& trace)
{
    std::istringstream in(trace);
    std::string frame, who;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        if (words >> frame >> who && who != "mouse") return who;
    }
    return {};
}

TEST(HeadlessSleepRun, ATiredDogAndATiredCatSleepAndWakeTheSameWayTwice)
{
    // Energy below 10 makes the sleep urgent (priority 99); the pet settles (442) or goes straight to sleep,
    // sleeps on the floor (448) and wakes with its stretch (455).
    for (const bool dog : {true, false}) {
        SCOPED_TRACE(dog ? "dog" : "cat");
        testfiles::TempFolder folder;
        const SleepRun run = RunTiredPet(folder.Path(), dog);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;
        const std::string pet = PetIn(run.trace);
        ASSERT_FALSE(pet.empty()) << "the pet came out";
        const long start = FirstFrame(run.trace, pet, "goal start 0 86 99 # sleep");
        ASSERT_GE(start, 0) << "the tired pet wants to sleep, urgently";
        const long asleep = FirstFrame(run.trace, pet, "cmd Act 448", start);
        ASSERT_GE(asleep, 0) << "and falls asleep";
        EXPECT_GE(FirstFrame(run.trace, pet, "cmd Act 455", asleep), asleep) << "and later wakes";
        EXPECT_GE(FirstFrame(run.trace, pet, "goal finish 0 86 99 # sleep", asleep), asleep) << "and the sleep ends";
        if (dog) {
            testfiles::TempFolder second;
            const SleepRun again = RunTiredPet(second.Path(), dog);
            ASSERT_EQ(again.status, 0) << again.output;
            EXPECT_EQ(again.trace, run.trace);
        }
    }
}

} // namespace
