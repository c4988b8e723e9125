// The program run headless in the behaviour test room with two of our dogs that like each other (affinity 2/1 both
// ways), sociable, given to hoarding, fed and rested, among the room's toys, while the hand moves about: one dog
// courts the hand, the two give each other gifts, and a dog hoards the toys. One seed gives one run.
#include "Support/BehaviourTestRoom.h"
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The hand comes into the room and rests by the dogs for a while, then wanders slowly along the floor.
constexpr const char* kHandInput = R"(# The hand rests where the dogs come out, then goes along the floor and back.
30 move 300 600
1500 move 420 610
3000 move 560 600
4500 move 420 600
6000 move 300 610
7500 move 420 600
)";

struct GiftsRun {
    int status = -1;
    std::string output;
    std::string trace;
};

bool MakeDogs(const fs::path& adopted)
{
    const std::string rex = (adopted / "Rex.pet").string(), max = (adopted / "Max.pet").string();
    // Sociable (trait 2) and given to hoarding (trait 12); Rex likes courting the hand. Both start fed and rested:
    // a hungry or tired pet is seldom OK to do anything but eat or sleep.
    const std::vector<std::string> rexMakeUp = {"--dog", "--name", "Rex", "--seed", "5", "--drive", "fullness=90",
                                                "--drive", "energy=90", "--trait", "2=100",
                                                "--trait", "12=100", "--trait", "3=70", "--attitude", "3=100",
                                                "--attitude", "30=100", "--attitude", "41=100"};
    const std::vector<std::string> maxMakeUp = {"--dog", "--name", "Max", "--seed", "7", "--drive", "fullness=90",
                                                "--drive", "energy=90", "--trait", "2=100",
                                                "--trait", "12=100", "--trait", "3=70",
                                                "--attitude", "30=100", "--attitude", "41=100"};
    auto make = [](const std::string& file, std::vector<std::string> makeUp, const std::string& likes) {
        std::vector<std::string> args = {KOVI_CONTENT_TOOL, "pet", "make", "adult", file};
        args.insert(args.end(), makeUp.begin(), makeUp.end());
        if (!likes.empty()) {
            args.push_back("--affinity");
            args.push_back(likes + "=2/1");
        }
        return testfiles::MakePetOnce(args) == 0;
    };
    // A pet's identifier comes from its seed: Rex made again knows Max, who knows him.
    return make(rex, rexMakeUp, "") && make(max, maxMakeUp, rex) && make(rex, rexMakeUp, max);
}

GiftsRun RunGifts(const fs::path& folder, int seed)
{
    GiftsRun run;
    const fs::path user = folder / "user";
    const fs::path adopted = programrun::MakeUserFolders(folder);
    if (!MakeDogs(adopted)) return run;
    const fs::path root = behaviourroom::MakeRoomContentRoot(folder);
    const fs::path settings = folder / "config" / "kovi5" / "settings";
    // The room's mouse-like toy is left out: a pet that sees it plays with it at once and above everything else,
    // the hoard and the exchange included, whenever it comes near it again.
    std::vector<behaviourroom::RoomToy> toys = behaviourroom::StandardRoomToys();
    toys.erase(std::remove_if(toys.begin(), toys.end(),
                              [](const behaviourroom::RoomToy& toy) {
                                  for (const auto& [adjective, value] : toy.adjectives)
                                      if (adjective == eAdjMouselike && value > 50) return true;
                                  return false;
                              }),
               toys.end());
    if (root.empty() || toys.empty() || !behaviourroom::LeaveTheRoomReady(settings) ||
        !behaviourroom::PlaceToysInTheRoom(settings, user, toys))
        return run;
    testfiles::WriteFile(folder / "h.txt", std::string(kHandInput));
    const fs::path trace = folder / "t.txt";
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--root", root.string(), "--user", user.string(), "--seed",
         std::to_string(seed), "--frames", "9000", "--input", (folder / "h.txt").string(), "--trace-behaviour",
         trace.string(), "--check-behaviour"},
        programrun::FolderEnvironment(folder),
        folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);
    return run;
}

// Per pet, the goals started and, under each goal started, the plans in the order they first started.
struct Started {
    std::set<int> pets;
    // pet -> goal -> plans started while that goal was the pet's last started goal, in order, each once.
    std::map<int, std::map<int, std::vector<int>>> plansUnder;
    // pet -> goal -> (plan, step index) reached under that goal.
    std::map<int, std::map<int, std::set<std::pair<int, int>>>> stepsUnder;
};

Started ReadStarts(const std::string& trace)
{
    Started s;
    std::map<int, int> lastGoal;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        long frame = 0;
        int pet = 0;
        std::string what, verb;
        if (!(f >> frame >> pet >> what)) continue;
        if (what == "goal") {
            int slot = 0, goal = 0;
            if (f >> verb >> slot >> goal && (verb == "start" || verb == "resume")) {
                s.pets.insert(pet);
                lastGoal[pet] = goal;
                s.plansUnder[pet][goal];
            }
        } else if (what == "plan" && lastGoal.count(pet)) {
            int plan = 0, step = -1;
            if (!(f >> plan >> step)) continue;
            s.stepsUnder[pet][lastGoal[pet]].insert({plan, step});
            if (step != 0) continue;
            std::vector<int>& plans = s.plansUnder[pet][lastGoal[pet]];
            if (plans.empty() || plans.back() != plan) plans.push_back(plan);
        }
    }
    return s;
}

// Whether `plans` holds `first` and later `then`.
bool RunsInOrder(const std::vector<int>& plans, int first, int then)
{
    for (size_t i = 0; i < plans.size(); ++i)
        if (plans[i] == first)
            for (size_t j = i + 1; j < plans.size(); ++j)
                if (plans[j] == then) return true;
    return false;
}

// Whether a dog courts the hand (the affection goal runs one of its three ways at the cursor) and both dogs give
// gifts in turns: each meets the other (plan 30), then they exchange (plan 31).
bool CourtsAndGivesGiftsInTurns(const Started& s)
{
    bool courted = false;
    for (const auto& [pet, goals] : s.plansUnder)
        if (auto it = goals.find(3); it != goals.end())
            for (int plan : it->second) courted = courted || plan == 2 || plan == 83 || plan == 107;
    if (!courted || s.pets.size() != 2) return false;
    for (int pet : s.pets) {
        const auto& goals = s.plansUnder.at(pet);
        auto it = goals.find(30);
        if (it == goals.end() || !RunsInOrder(it->second, 30, 31)) return false;
    }
    return true;
}

// Seed 5 shows the courting, the gifts and the hoarding in one run; the two tests look there first.
TEST(GiftsProgramRun, TwoFriendlyDogsCourtTheHandAndGiveEachOtherGiftsTheSameWayTwice)
{
    const std::vector<int> seeds = {5, 1, 2, 3};
    const auto run = [](int seed) {
        testfiles::TempFolder folder;
        return RunGifts(folder.Path(), seed);
    };
    const auto [seed, found] = programrun::FirstSeedShowing(seeds, run, [](const GiftsRun& r) {
        return r.status == 0 && r.output.find("behaviour check:") == std::string::npos &&
               CourtsAndGivesGiftsInTurns(ReadStarts(r.trace));
    });
    ASSERT_GE(seed, 0) << "no dog courted the hand while both gave gifts in turns on " << programrun::SeedsTried(seeds);
    if (const char* keep = std::getenv("KOVI_KEEP_GIFTS_TRACE")) testfiles::WriteFile(keep, found.trace);
    const GiftsRun second = run(seed);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.trace, found.trace) << "seed " << seed;
}

// Whether a dog takes a toy (plan 64), carries it to its hoard (plan 39) and, there, drops it (step 2) and is
// rewarded (step 3, entered only after the drop succeeded).
bool Hoards(const Started& s)
{
    for (const auto& [pet, goals] : s.plansUnder) {
        const auto it = goals.find(41);
        const auto steps = s.stepsUnder.find(pet);
        if (it == goals.end() || steps == s.stepsUnder.end() || !steps->second.count(41)) continue;
        if (RunsInOrder(it->second, 64, 39) && steps->second.at(41).count({39, 12}) == 1) return true;
    }
    return false;
}

TEST(GiftsProgramRun, ADogGivenToHoardingCarriesAToyToItsHoardTheSameWayTwice)
{
    const std::vector<int> seeds = {5, 7, 8, 13};
    const auto run = [](int seed) {
        testfiles::TempFolder folder;
        return RunGifts(folder.Path(), seed);
    };
    const auto [seed, found] = programrun::FirstSeedShowing(seeds, run, [](const GiftsRun& r) {
        const Started s = ReadStarts(r.trace);
        return r.status == 0 && r.output.find("behaviour check:") == std::string::npos && s.pets.size() == 2 &&
               Hoards(s);
    });
    ASSERT_GE(seed, 0) << "no dog carried a toy to its hoard and dropped it there on " << programrun::SeedsTried(seeds);
    if (const char* keep = std::getenv("KOVI_KEEP_GIFTS_TRACE")) testfiles::WriteFile(keep, found.trace);
    const GiftsRun second = run(seed);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.trace, found.trace) << "seed " << seed;
}

} // namespace
