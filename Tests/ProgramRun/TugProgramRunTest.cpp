// The program run headless in the behaviour test room among a rope, a ball, a run target and a big toy a cat may
// ride or scratch, while the hand takes up the rope, holds it out low for a while and lets go. The case lets two
// pets out: two dogs that like each other, or a dog and a cat. The dogs toss a toy to each
// other, a dog tugs the rope the hand holds out, the cat races and sharpens its claws; one seed gives one run.
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Support/BehaviourTestRoom.h"
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kTugProgramRunRoomToys = R"(balltoys 0 "Tug Toy" 420 560 480 620  Toyz=35 Chew=60 Size=20
toys 0 "Ball"        300 520 330 550  Round=100 Bounce=90 Swatty=90 Chew=40 Size=10
toys 1 "Block"       760 680 800 720  Toyz=36 Size=20
toys 1 "Block"       560 640 660 720  Rideable=95 Size=100
)";

struct TugRun {
    int status = -1;
    std::string output;
    std::string trace;
};

// The seeded run's clock starts at midnight; pets saved ten minutes before keep the drives they were made with.
constexpr const char* kTugProgramRunSavedBeforeTheRun = "1767225000";

// Two pets: the first a dog, the second a dog or a cat; both confident, sociable and acrobatic (the toss wants
// it), rested and fed, and friends: lovers would flirt each time they meet instead of playing.
bool MakePets(const fs::path& adopted, bool cat)
{
    const std::string rex = (adopted / "Rex.pet").string(), other = (adopted / "Max.pet").string();
    const std::vector<std::string> shared = {"--trait", "2=100", "--trait", "3=70", "--trait", "5=100",
                                             "--drive", "energy=100", "--drive", "fullness=90",
                                             "--saved-at", kTugProgramRunSavedBeforeTheRun};
    std::vector<std::string> rexMakeUp = {"--dog", "--name", "Rex", "--seed", "5"};
    std::vector<std::string> otherMakeUp = {cat ? "--cat" : "--dog", "--name", cat ? "Tansy" : "Max", "--seed", "7"};
    rexMakeUp.insert(rexMakeUp.end(), shared.begin(), shared.end());
    otherMakeUp.insert(otherMakeUp.end(), shared.begin(), shared.end());
    auto make = [](const std::string& file, std::vector<std::string> makeUp, const std::string& likes) {
        std::vector<std::string> args = {KOVI_CONTENT_TOOL, "pet", "make", "adult", file};
        args.insert(args.end(), makeUp.begin(), makeUp.end());
        if (!likes.empty()) {
            args.push_back("--affinity");
            args.push_back(likes + "=1/1");
        }
        return testfiles::MakePetOnce(args) == 0;
    };
    // A pet's identifier comes from its seed: Rex made again knows the other, who knows him.
    return make(rex, rexMakeUp, "") && make(other, otherMakeUp, rex) && make(rex, rexMakeUp, other);
}

// `input` names the hand's input file beside this test.
TugRun RunTug(const fs::path& folder, bool cat, int seed, const std::string& input = "tug.txt")
{
    TugRun run;
    const fs::path user = folder / "user";
    const fs::path adopted = programrun::MakeUserFolders(folder);
    if (!MakePets(adopted, cat)) return run;
    const fs::path root = behaviourroom::PrepareRoomRun(folder, user, kTugProgramRunRoomToys);
    if (root.empty()) return run;
    const fs::path trace = folder / "t.txt";
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--root", root.string(), "--user", user.string(), "--seed",
         std::to_string(seed), "--frames", "9000", "--input", std::string(KOVI_TEST_FIXTURES) + "/ProgramRun/" + input,
         "--trace-behaviour", trace.string(), "--check-behaviour"},
        programrun::FolderEnvironment(folder),
        folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);
    return run;
}

// Per pet: the plans started under each goal started, and the states entered under each goal.
struct Seen {
    std::set<int> pets;
    std::map<int, std::map<int, std::set<int>>> plansUnder, statesUnder;
};

Seen ReadTrace(const std::string& trace)
{
    Seen s;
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
            }
        } else if (what == "plan" && lastGoal.count(pet)) {
            int plan = 0;
            if (f >> plan) s.plansUnder[pet][lastGoal[pet]].insert(plan);
        } else if (what == "state" && lastGoal.count(pet)) {
            int from = 0, to = 0;
            if (f >> from >> to) s.statesUnder[pet][lastGoal[pet]].insert(to);
        }
    }
    return s;
}

bool Ran(const Seen& s, int pet, int goal, int plan)
{
    auto p = s.plansUnder.find(pet);
    if (p == s.plansUnder.end()) return false;
    auto g = p->second.find(goal);
    return g != p->second.end() && g->second.count(plan);
}

bool Entered(const Seen& s, int pet, int goal, int state)
{
    auto p = s.statesUnder.find(pet);
    if (p == s.statesUnder.end()) return false;
    auto g = p->second.find(goal);
    return g != p->second.end() && g->second.count(state);
}

// Both dogs toss: goal 101 runs plan 98 on each, one throwing and the other catching.
TEST(TugProgramRun, TwoDogsTossAToyToEachOtherTheSameWayTwice)
{
    const std::vector<int> seeds = {3, 1, 2};
    const auto run = [](int seed) {
        testfiles::TempFolder folder;
        return RunTug(folder.Path(), false, seed);
    };
    const auto [seed, found] = programrun::FirstSeedShowing(seeds, run, [](const TugRun& r) {
        if (r.status != 0 || r.output.find("behaviour check:") != std::string::npos) return false;
        const Seen s = ReadTrace(r.trace);
        int tossed = 0;
        for (int pet : s.pets) tossed += Ran(s, pet, eGoalTossSpriteWithPet, ePlanTossSpriteWithPet);
        return s.pets.size() == 2 && tossed == 2;
    });
    ASSERT_GE(seed, 0) << "the two dogs did not both toss on " << programrun::SeedsTried(seeds);
    if (const char* keep = std::getenv("KOVI_KEEP_TUG_TRACE")) testfiles::WriteFile(keep, found.trace);
    const TugRun second = run(seed);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.trace, found.trace) << "seed " << seed;
}

// Rex walks up to the rope the hand holds out (goal 103) and waits; the hand, which waits for that, brings the rope
// over to his mouth, and he takes it and tugs against the hand.
TEST(TugProgramRun, ADogTugsTheRopeTheHandHoldsOutTheSameWayTwice)
{
    testfiles::TempFolder folder;
    const TugRun run = RunTug(folder.Path(), false, 33, "tug_hand.txt");
    if (const char* keep = std::getenv("KOVI_KEEP_TUG_TRACE")) testfiles::WriteFile(keep, run.trace);
    ASSERT_EQ(run.status, 0) << run.output;
    const Seen s = ReadTrace(run.trace);
    bool tugged = false;
    for (int pet : s.pets)
        tugged = tugged || (Ran(s, pet, eGoalTugOnSprite, ePlanTugOnSprite) &&
                            Entered(s, pet, eGoalTugOnSprite, eStateUserTugToyTugging));
    EXPECT_TRUE(tugged) << "a dog tugged the rope against the hand";

    testfiles::TempFolder again;
    const TugRun second = RunTug(again.Path(), false, 33, "tug_hand.txt");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.trace, run.trace);
}

// The dog races from frame 4998; the cat sets about sharpening its claws at frame 6978 and races from 7110.
TEST(TugProgramRun, TheCatAmongTheToysRacesAndSharpensItsClaws)
{
    testfiles::TempFolder folder;
    const TugRun run = RunTug(folder.Path(), true, 31);
    if (const char* keep = std::getenv("KOVI_KEEP_TUG_CAT_TRACE")) testfiles::WriteFile(keep, run.trace);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;
    const Seen s = ReadTrace(run.trace);
    ASSERT_EQ(s.pets.size(), 2u) << "the dog and the cat came out and chose goals";
    bool raced = false, sharpened = false;
    for (int pet : s.pets) {
        raced = raced || Ran(s, pet, eGoalRunAround, ePlanRunAround);
        sharpened = sharpened || Ran(s, pet, eGoalSharpenClawsOnSprite, ePlanSharpenClawsOnSprite);
    }
    EXPECT_TRUE(raced);
    EXPECT_TRUE(sharpened);
}

} // namespace
