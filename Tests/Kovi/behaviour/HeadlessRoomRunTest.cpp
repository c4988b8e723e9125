// The program run headless in the test room among its toys, with pets made by the content tool and the user's
// timed input: a hungry, playful dog eats from the bowl and plays fetch with the hand; a tired cat sleeps and
// wakes while the dog is trained with a treat. One seed and one input give one run.
#include "Support/BehaviourTestRoom.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RoomRun {
    int status = -1;
    std::string output;
    std::string trace;
    std::string dogDump; // the content tool's dump of the dog's file after the run
};

struct MadePet {
    std::string name;
    std::vector<std::string> make; // what follows the file name in `pet make adult FILE ...`
};

RoomRun RunInRoom(const fs::path& folder, const std::vector<MadePet>& pets, const std::string& input,
                  const std::vector<std::string>& more)
{
    RoomRun run;
    const fs::path user = folder / "user";
    const fs::path adopted = programrun::MakeUserFolders(folder);
    for (const MadePet& pet : pets) {
        std::vector<std::string> make = {KOVI_CONTENT_TOOL, "pet", "make", "adult",
                                         (adopted / (pet.name + ".pet")).string(), "--name", pet.name};
        make.insert(make.end(), pet.make.begin(), pet.make.end());
        if (testfiles::MakePetOnce(make) != 0) return run;
    }
    const fs::path root = behaviourroom::MakeRoomContentRoot(folder);
    const fs::path settings = folder / "config" / "kovi5" / "settings";
    if (root.empty() || !behaviourroom::LeaveTheRoomReady(settings) ||
        !behaviourroom::PlaceToysInTheRoom(settings, user, behaviourroom::StandardRoomToys()))
        return run;
    // Left out in the playpen, every pet comes out at the start (from the case, a second pet comes only by chance).
    uint8_t playpen[16] = {};
    for (size_t i = 0; i < pets.size() && i < 8; ++i) {
        const std::vector<uint8_t> bytes = testfiles::ReadFile(adopted / (pets[i].name + ".pet"));
        LoadInfo info;
        KoviInfo record;
        if (ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record) != PetFileStatus::Ok) return run;
        playpen[2 * i] = uint8_t(info.id), playpen[2 * i + 1] = uint8_t(uint16_t(info.id) >> 8);
    }
    {
        platform::SettingsStore store(settings);
        if (store.SetValue(g_DataFile.GetFullKey(), "Pets in Playpen", CDataFile::kTypeBinary, playpen,
                           sizeof playpen) != platform::SettingsStatus::kOk)
            return run;
    }
    testfiles::WriteFile(folder / "input.txt", input);
    const fs::path trace = folder / "trace.txt";
    std::vector<std::string> args = {KOVI_PROGRAM, "--headless", "--root", root.string(), "--user", user.string(),
                                     "--input", (folder / "input.txt").string(), "--trace-behaviour", trace.string(),
                                     "--check-behaviour"};
    args.insert(args.end(), more.begin(), more.end());
    const std::vector<std::string> environment = programrun::FolderEnvironment(folder);
    const programrun::Finished finished = programrun::Run(args, environment, folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);
    const programrun::Finished dump = programrun::Run(
        {KOVI_CONTENT_TOOL, "pet", "dump", (adopted / (pets.front().name + ".pet")).string()}, environment,
        folder / "dump.txt");
    if (dump.status == 0) run.dogDump = dump.output;
    return run;
}

// The trace lines of one pet (its session number as the trace writes it), without frame and pet.
std::vector<std::string> LinesOf(const std::string& trace, const std::string& pet)
{
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        if (space == std::string::npos || line.compare(space + 1, pet.size() + 1, pet + " ") != 0) continue;
        lines.push_back(line.substr(space + pet.size() + 2));
    }
    return lines;
}

// The session number of the first pet whose trace holds `part`; empty when none does.
std::string PetWith(const std::string& trace, const std::string& part)
{
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find(part) == std::string::npos) continue;
        std::istringstream words(line);
        std::string frame, pet;
        if (words >> frame >> pet) return pet;
    }
    return {};
}

// The index of the first of `lines` at or after `from` that holds `part`; lines.size() when none does.
size_t Find(const std::vector<std::string>& lines, const std::string& part, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos) return i;
    return lines.size();
}

std::string HeadlessRoomRunShown(const std::vector<std::string>& lines, size_t from, size_t count = 60)
{
    std::string text;
    for (size_t i = from; i < lines.size() && i < from + count; ++i) text += lines[i] + "\n";
    return text;
}

std::string Fixture(const char* name)
{
    const std::vector<uint8_t> bytes = testfiles::ReadFile(std::string(KOVI_TEST_FIXTURES) + "/Kovi/behaviour/" + name);
    return std::string(bytes.begin(), bytes.end());
}

void KeepTrace(const char* variable, const RoomRun& run)
{
    if (const char* keep = std::getenv(variable)) testfiles::WriteFile(keep, run.trace);
}

} // namespace

namespace {

// What the training run should show, or why not (empty when it does). The cat: an urgent sleep, settling into it
// (442), cycles of sleep, then the stretch of waking (455); or a nap. The dog: the cheese held out starts the
// training (102); it waits (103), reads the gesture, sets a trick up and performs it, waits again; later it eats the
// cheese from the hand, and the training ends.
std::string TrainingFault(const RoomRun& run)
{
    if (run.status != 0) return run.output;
    if (run.output.find("behaviour check:") != std::string::npos) return run.output;

    const std::string cat = PetWith(run.trace, "goal start 0 86 99 # sleep");
    const std::string napper = PetWith(run.trace, "goal start 0 12 ");
    if (cat.empty() && napper.empty()) return "the tired cat neither sleeps nor naps";
    if (!cat.empty()) {
        const std::vector<std::string> lines = LinesOf(run.trace, cat);
        const size_t start = Find(lines, "goal start 0 86 99 # sleep");
        const size_t asleep = Find(lines, "cmd Act 44", start);
        if (asleep >= lines.size()) return "the cat never settles into its sleep\n" + HeadlessRoomRunShown(lines, start);
        const size_t woke = Find(lines, "cmd Act 455", asleep);
        if (woke >= lines.size()) return "the cat does not wake\n" + HeadlessRoomRunShown(lines, asleep);
        if (Find(lines, "goal finish 0 86 99 # sleep", woke) >= lines.size()) return "the cat's sleep never ends";
    } else {
        const std::vector<std::string> lines = LinesOf(run.trace, napper);
        if (Find(lines, "plan 13 ", Find(lines, "goal start 0 12 ")) >= lines.size()) return "the nap never runs";
    }

    const std::string dog = PetWith(run.trace, "goal start 0 102 ");
    if (dog.empty()) return "the cheese held out starts no training";
    const std::vector<std::string> lines = LinesOf(run.trace, dog);
    const size_t start = Find(lines, "goal start 0 102 ");
    const size_t wait = Find(lines, "plan 103 ", start);
    if (wait >= lines.size()) return "the dog never waits\n" + HeadlessRoomRunShown(lines, start);
    size_t trick = lines.size();
    for (const char* plan : {"plan 99 ", "plan 100 ", "plan 101 ", "plan 102 ", "plan 104 ", "plan 105 "})
        trick = std::min(trick, Find(lines, plan, wait));
    if (trick >= lines.size()) return "no trick is set up\n" + HeadlessRoomRunShown(lines, wait);
    const std::string number = lines[trick].substr(5, lines[trick].find(' ', 5) - 5);
    const size_t performed = Find(lines, "plan " + number + " ", Find(lines, "goal ", trick));
    if (performed >= lines.size()) return "the trick is not performed\n" + HeadlessRoomRunShown(lines, trick);
    const size_t again = Find(lines, "plan 103 ", trick);
    if (again >= lines.size()) return "the dog does not wait again\n" + HeadlessRoomRunShown(lines, trick);
    // A set-up ends in its first step; only a performance goes further (a fetched ball carried to the hand).
    bool pastSetUp = false;
    for (size_t i = performed; i < again && !pastSetUp; ++i) {
        std::istringstream words(lines[i]);
        std::string what, plan;
        int step = 0;
        pastSetUp = words >> what >> plan >> step && what == "plan" && plan == number && step >= 4;
    }
    if (!pastSetUp) return "the trick is only set up again, not performed\n" + HeadlessRoomRunShown(lines, trick);
    const size_t eats = Find(lines, "cmd EatFromHand", again);
    if (eats >= lines.size()) return "the cheese is not eaten from the hand\n" + HeadlessRoomRunShown(lines, again);
    if (Find(lines, "goal finish 0 102 ", eats) >= lines.size()) return "the training never ends\n" + HeadlessRoomRunShown(lines, eats);
    return {};
}

// The dog comes to the hand that holds the cheese out, waits, reads the hand's wiggle as a gesture, performs a trick
// and waits again; the cheese then comes down low and is still held out, so the dog is trained again, and at a later
// first wait its mouth comes to the cheese and it eats it from the hand. Seeds are tried in turn until a run shows
// all of it; that seed then runs the same way again.
TEST(HeadlessRoomRun, ATiredCatSleepsAndWakesWhileTheDogIsTrainedWithTheCheeseTheSameWayTwice)
{
    // Only a pet whose Dogginess is full takes a treat held out as the start of a training. The cat is nearly spent,
    // so that it sleeps again soon after it first wakes: awake and playing, it bumps the dog, and a bump ends a
    // training (the training goal gives way to what displaces it).
    const std::vector<MadePet> pets = {{"Rufus", {"--dog", "--seed", "3", "--trait", "16=100"}},
                                       {"Misty", {"--cat", "--seed", "4", "--drive", "energy=2"}}};
    testfiles::TempFolder temp;
    const auto runIn = [&](const std::string& folder, int seed) {
        // Saved by the content tool ten minutes before the run starts, so that the cat stays tired.
        const std::vector<std::string> more = {"--seed", std::to_string(seed), "--frames", "3000", "--start-time",
                                               std::to_string(1700000000LL + 600)};
        return RunInRoom(temp.Path() / folder, pets, Fixture("treat-gesture.txt"), more);
    };
    const auto run = [&](int seed) { return runIn("first" + std::to_string(seed), seed); };
    const std::vector<int> seeds = {43, 41, 42, 44};
    std::string faults;
    const auto [seed, found] = programrun::FirstSeedShowing(seeds, run, [&faults](const RoomRun& r) {
        const std::string fault = TrainingFault(r);
        faults += fault.substr(0, 2000) + "\n";
        return fault.empty();
    });
    KeepTrace("KOVI_KEEP_TRAINING_TRACE", found);
    ASSERT_GE(seed, 0) << "no training with the cheese on " << programrun::SeedsTried(seeds) << "\n" << faults;

    const RoomRun second = runIn("again", seed);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.trace, found.trace) << "seed " << seed;
}

} // namespace
