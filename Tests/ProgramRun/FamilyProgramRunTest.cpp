// The program run headless with the family pets the content tool makes, the hand wiggling now and then
// (wiggle.txt), one seed and one input file. The case lets two pets out at a time, so the family is two runs: a
// mother cat with her newborn young, who takes them to the Nursery, carries one out of the door and nurses one, and
// a naughty dog beside a cat in the Family Room, whose case holds its toys. One seed gives one run.
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The seeded run's clock starts at midnight; pets saved ten minutes before keep the drives they were made with.
constexpr const char* kFamilyProgramRunSavedBeforeTheRun = "1767225000";

struct FamilyRun {
    int status = -1;
    std::string output;
    std::string trace;
};

bool FamilyProgramRunMakePet(const fs::path& file, const char* kind, std::vector<std::string> makeUp)
{
    std::vector<std::string> args = {KOVI_CONTENT_TOOL, "pet", "make", kind, file.string()};
    args.insert(args.end(), makeUp.begin(), makeUp.end());
    return testfiles::MakePetOnce(args) == 0;
}

// Runs the program in `folder` on the pets already made in its user folder.
FamilyRun RunFamily(const fs::path& folder, const char* frames, const char* seed = "23")
{
    FamilyRun run;
    const fs::path trace = folder / "t.txt";
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--root", KOVI_BUILD_ROOT, "--user", (folder / "user").string(), "--seed", seed,
         "--frames", frames, "--input", std::string(KOVI_TEST_FIXTURES) + "/ProgramRun/wiggle.txt",
         "--trace-behaviour", trace.string(), "--check-behaviour"},
        programrun::FolderEnvironmentNotingSearches(folder),
        folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);
    return run;
}

// A mother cat, Mia, made with two newborn young (the day's first start ages them three days: still newborns), run
// in `folder`.
FamilyRun RunMiaWithHerNewborns(const fs::path& folder, const char* frames, const char* seed = "23")
{
    const fs::path adopted = programrun::MakeUserFolders(folder);
    if (!FamilyProgramRunMakePet(adopted / "Mia.pet", "young",
                                 {"--cat", "--name", "Mia", "--seed", "31", "--young-age", "0", "--saved-at",
                                  kFamilyProgramRunSavedBeforeTheRun})) {
        FamilyRun failed;
        failed.output = "Mia and her young were not made";
        return failed;
    }
    return RunFamily(folder, frames, seed);
}

struct PlanLine {
    long frame = 0;
    int pet = 0;
    int goal = -1; // the goal the pet last started or resumed
    int plan = 0;
    int step = 0; // the step index
};

std::vector<PlanLine> PlanLines(const std::string& trace)
{
    std::vector<PlanLine> lines;
    std::map<int, int> lastGoal;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        PlanLine p;
        std::string what, verb;
        if (!(f >> p.frame >> p.pet >> what)) continue;
        if (what == "goal") {
            int slot = 0, goal = 0;
            if (f >> verb >> slot >> goal && (verb == "start" || verb == "resume")) lastGoal[p.pet] = goal;
        } else if (what == "plan" && f >> p.plan >> p.step) {
            p.goal = lastGoal.count(p.pet) ? lastGoal[p.pet] : -1;
            lines.push_back(p);
        }
    }
    return lines;
}

constexpr int kNurseGoal = 66, kNursePlan = 62, kNaughtyGoal = 61;
// Step indexes of the nursing plan: four to a step. The mother waits from step 5 and nurses at step 6; the newborn
// suckles at step 11 and waits for her at step 8.
constexpr int kMotherWaits = 5 * 4, kMotherNurses = 6 * 4, kNewbornWaits = 8 * 4, kNewbornSuckles = 11 * 4;

// A mother cat made with two newborn young (the day's first start ages them three days: still newborns) comes
// out, goes to the Nursery with them, and nurses one: both run the nursing plan under the nursing goal, the
// newborn crawls to her and suckles while she waits lying down, and then she nurses it.
TEST(FamilyProgramRun, AMotherCatNursesHerNewbornInTheNurseryTheSameWayTwice)
{
    testfiles::TempFolder folder;
    std::vector<FamilyRun> runs;
    for (const char* name : {"first", "second"}) {
        runs.push_back(RunMiaWithHerNewborns(folder / name, "3000"));
        ASSERT_EQ(runs.back().status, 0) << runs.back().output;
    }
    EXPECT_EQ(runs[0].trace, runs[1].trace);
    EXPECT_EQ(runs[0].output.find("behaviour check:"), std::string::npos) << runs[0].output;

    // Both copies start at step 0; the mother's goes on from there (she walks to the newborn, lies down and waits),
    // the newborn's goes to step 8 at once (it waits for her); both end at steps 6 and 7, nursing.
    std::set<int> mothers, newborns;
    std::map<int, int> lastStep;
    bool suckledWhileSheWaited = false, nursed = false;
    for (const PlanLine& p : PlanLines(runs[0].trace)) {
        if (p.plan != kNursePlan || p.goal != kNurseGoal) continue;
        if (p.step > 0 && p.step < kMotherNurses) mothers.insert(p.pet);
        if (p.step >= kNewbornWaits) newborns.insert(p.pet);
        if (newborns.count(p.pet) && p.step >= kNewbornSuckles)
            for (int mother : mothers)
                suckledWhileSheWaited = suckledWhileSheWaited ||
                                        (lastStep[mother] >= kMotherWaits && lastStep[mother] < kMotherNurses);
        if (mothers.count(p.pet) && p.step >= kMotherNurses && p.step < kMotherNurses + 4) nursed = true;
        lastStep[p.pet] = p.step;
    }
    EXPECT_EQ(mothers.size(), 1u) << runs[0].trace.substr(0, 4000);
    EXPECT_FALSE(newborns.empty());
    EXPECT_TRUE(suckledWhileSheWaited);
    EXPECT_TRUE(nursed);
}

// The pet (its session number) that came out carrying its young and put it down: its first goal once out is the
// carry, whose plan starts at the carry itself (step 4), lets go of one of the two young the content tool names
// (step 5) and ends well (step 6); -1 when no pet did.
int PetThatCarriedItsYoungOut(const std::string& trace)
{
    constexpr int kCarryGoal = 10, kCarryPlan = 10, kCarrying = 4 * 4, kDone = 6 * 4;
    // How far each pet got, in order: out (goals on), carry goal first, carrying, let go of a young one, closed.
    std::map<int, int> reached;
    int carrier = -1;
    programrun::ForEachPetLine(trace, [&](long, const std::string& pet, const std::string& what, std::istream& f,
                                          const std::string&) {
        if (carrier >= 0) return;
        const int number = std::stoi(pet);
        int& got = reached[number];
        std::string verb;
        int slot = 0, goal = 0, plan = 0, step = 0;
        if (what == "goals" && f >> verb && verb == "on" && got == 0) {
            got = 1;
        } else if (what == "goal" && f >> verb >> slot >> goal && verb == "start" && got == 1) {
            got = goal == kCarryGoal ? 2 : -1; // another goal first: not carried out
        } else if (what == "plan" && f >> plan >> step && plan == kCarryPlan) {
            if (got == 2 && step == kCarrying) got = 3;
            if (got == 4 && step == kDone) got = 5;
        } else if (what == "cmd" && f >> verb && verb == "DropSprite" && got == 3) {
            std::string young;
            if (f >> young && (young == "Pip" || young == "Dot")) got = 4;
        } else if (what == "goal" && verb == "finish" && goal == kCarryGoal && got == 5) {
            carrier = number;
        }
    });
    return carrier;
}

// A mother cat made with two newborn young comes out, in the Nursery, with one of them in her mouth: her first goal
// is to carry it away from the door, and she puts it down there. Seeds are tried in turn until one shows it; that
// seed gives the same run again.
TEST(FamilyProgramRun, AMotherCatComingOutCarriesHerNewbornFromTheDoorAndPutsItDownTheSameWayTwice)
{
    testfiles::TempFolder folder;
    auto run = [&](const std::string& name, const char* seed) {
        return RunMiaWithHerNewborns(folder / name, "160", seed);
    };
    const char* chosen = nullptr;
    FamilyRun first;
    std::string tried;
    for (const char* seed : {"23", "5", "11"}) {
        tried += std::string(" ") + seed;
        first = run(std::string("seed") + seed, seed);
        ASSERT_EQ(first.status, 0) << first.output;
        if (PetThatCarriedItsYoungOut(first.trace) >= 0) {
            chosen = seed;
            break;
        }
    }
    ASSERT_NE(chosen, nullptr) << "no mother carried her young out; seeds tried:" << tried << "\n" << first.trace;
    EXPECT_EQ(first.output.find("behaviour check:"), std::string::npos) << first.output;
    const FamilyRun again = run("again", chosen);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.trace, first.trace) << "seed " << chosen;
}

// One pet's trace lines, each with the goal it last started or resumed, in order: the words after the pet's number.
struct PetLine {
    long frame = 0;
    int goal = -1;
    std::string words;
};
std::map<int, std::vector<PetLine>> PetLines(const std::string& trace)
{
    std::map<int, std::vector<PetLine>> pets;
    std::map<int, int> lastGoal;
    programrun::ForEachPetLine(trace, [&](long frame, const std::string& pet, const std::string& what,
                                          std::istream& f, const std::string& line) {
        const int number = std::stoi(pet);
        std::string verb;
        int slot = 0, goal = 0;
        if (what == "goal" && f >> verb >> slot >> goal && slot == 0 && (verb == "start" || verb == "resume"))
            lastGoal[number] = goal;
        const size_t words = line.find(what, line.find(pet) + pet.size());
        pets[number].push_back({frame, lastGoal.count(number) ? lastGoal[number] : -1, line.substr(words)});
    });
    return pets;
}

// The index of the first line at or after `from` that begins with `words` under goal `goal`; -1 when none.
long FindLine(const std::vector<PetLine>& lines, size_t from, int goal, const std::string& words)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].goal == goal && lines[i].words.rfind(words, 0) == 0) return long(i);
    return -1;
}

// A mother cat with her newborn young in the Nursery picks one up and puts it to bed: she carries it to the Pet Bed
// (the soft bed there), jumps onto the bed with it and lets go of it there, and the newborn, which has taken the
// part she gave it, settles with her and falls asleep. Both end the goal well. The newborn takes its part only once
// its writhing ends, some frames after the mother has begun: she waits for it.
TEST(FamilyProgramRun, AMotherCatCarriesHerNewbornOntoTheNurseryBedAndPutsItDownToSleep)
{
    testfiles::TempFolder folder;
    std::vector<FamilyRun> runs;
    for (const char* name : {"first", "second"}) {
        runs.push_back(RunMiaWithHerNewborns(folder / name, "900", "5"));
        ASSERT_EQ(runs.back().status, 0) << runs.back().output;
    }
    EXPECT_EQ(runs[0].trace, runs[1].trace);
    EXPECT_EQ(runs[0].output.find("behaviour check:"), std::string::npos) << runs[0].output;

    constexpr int kPutToBedGoal = 74;
    // The plan's step indexes, four to a step: the carrier walks (0), jumps onto the bed (1) and lets go (2); the
    // newborn waits (6), then both settle (3); the newborn falls asleep (4).
    const std::map<int, std::vector<PetLine>> pets = PetLines(runs[0].trace);
    int mother = -1, newborn = -1;
    long dropped = -1;
    for (const auto& [pet, lines] : pets) {
        const long drop = FindLine(lines, 0, kPutToBedGoal, "plan 70 8 ");
        if (drop >= 0) mother = pet, dropped = drop;
    }
    ASSERT_GE(mother, 0) << "no pet let go of its newborn on a bed\n" << runs[0].trace.substr(0, 4000);
    const std::vector<PetLine>& m = pets.at(mother);
    // The run of the plan that got there: from its start, the walk to the bed, the jump onto it that succeeded
    // (step 1's success), and the newborn let go of there.
    long begun = dropped;
    while (begun > 0 && m[size_t(begun)].words.rfind("plan 70 0 ", 0) != 0) --begun;
    const long walk = FindLine(m, size_t(begun), kPutToBedGoal, "cmd Loco Pet Bed");
    const long jump = FindLine(m, size_t(begun), kPutToBedGoal, "cmd Dock Pet Bed");
    const long onBed = FindLine(m, size_t(begun), kPutToBedGoal, "plan 70 6 3");
    const long letGo = FindLine(m, size_t(begun), kPutToBedGoal, "cmd DropSprite");
    EXPECT_TRUE(begun < walk && walk < jump && jump < onBed && onBed <= dropped && dropped < letGo)
        << begun << " " << walk << " " << jump << " " << onBed << " " << dropped << " " << letGo;
    const long frameBegun = m[size_t(begun)].frame, frameDropped = m[size_t(dropped)].frame;
    EXPECT_GE(FindLine(m, size_t(letGo), kPutToBedGoal, "goal finish 0 74"), 0) << "the mother's goal ended well";

    // The newborn: the queued goal starts after the mother's plan has begun, and it waits, settles and sleeps.
    for (const auto& [pet, lines] : pets) {
        const long joined = FindLine(lines, 0, kPutToBedGoal, "goal start 0 74");
        if (pet != mother && joined >= 0 && lines[size_t(joined)].frame >= frameBegun &&
            lines[size_t(joined)].frame <= frameDropped)
            newborn = pet;
    }
    ASSERT_GE(newborn, 0) << "no newborn took its part while its mother carried it";
    const std::vector<PetLine>& n = pets.at(newborn);
    const long joined = FindLine(n, 0, kPutToBedGoal, "goal start 0 74");
    EXPECT_GT(n[size_t(joined)].frame, frameBegun) << "it joined later than the mother began: she waited";
    const long waits = FindLine(n, size_t(joined), kPutToBedGoal, "plan 70 24 ");
    const long settles = FindLine(n, size_t(joined), kPutToBedGoal, "plan 70 12 ");
    const long sleeps = FindLine(n, size_t(joined), kPutToBedGoal, "cmd Act 455");
    const long ends = FindLine(n, size_t(joined), kPutToBedGoal, "goal finish 0 74");
    EXPECT_TRUE(joined < waits && waits < settles && settles < sleeps && sleeps < ends)
        << joined << " " << waits << " " << settles << " " << sleeps << " " << ends;
    EXPECT_GE(n[size_t(settles)].frame, frameDropped) << "it settles once it is let go of";
}

// A dog bred naughty (trait 4 at the top) comes out beside a cat; left alone it misbehaves: its own searches offer
// the naughty goal at the full weight of the trait, and the goal runs a naughty scripted action or its making of a
// mess, and nothing else. The naughty goal is one weighted draw among about ten, so the run checks the offer, not
// a draw; the draw is the goal manager's (GoalManagerTest) and the plans it picks are counted in NaughtyGoalsTest.
TEST(FamilyProgramRun, ANaughtyDogBesideACatMisbehavesTheSameWayTwice)
{
    testfiles::TempFolder folder;
    std::vector<FamilyRun> runs;
    for (const char* name : {"first", "second"}) {
        const fs::path adopted = programrun::MakeUserFolders(folder / name);
        const std::vector<std::string> rested = {"--drive", "energy=100", "--drive", "fullness=90", "--saved-at",
                                                 kFamilyProgramRunSavedBeforeTheRun};
        std::vector<std::string> rex = {"--dog", "--name", "Rex", "--seed", "5", "--trait", "4=100"};
        std::vector<std::string> pal = {"--cat", "--name", "Pal", "--seed", "7"};
        rex.insert(rex.end(), rested.begin(), rested.end());
        pal.insert(pal.end(), rested.begin(), rested.end());
        ASSERT_TRUE(FamilyProgramRunMakePet(adopted / "Rex.pet", "adult", rex));
        ASSERT_TRUE(FamilyProgramRunMakePet(adopted / "Pal.pet", "adult", pal));
        runs.push_back(RunFamily(folder / name, "3000", "17"));
        ASSERT_EQ(runs.back().status, 0) << runs.back().output;
    }
    EXPECT_EQ(runs[0].trace, runs[1].trace);
    EXPECT_EQ(runs[0].output.find("behaviour check:"), std::string::npos) << runs[0].output;

    constexpr int kDog = 3005;
    const std::vector<int> offers = programrun::Offers(runs[0].output, kDog, "naughty");
    EXPECT_FALSE(offers.empty()) << "the dog's searches never offered the naughty goal";
    for (int weight : offers) EXPECT_EQ(weight, 100) << "the trait at its top matches the naughty urge fully";
    std::set<int> plansUnderNaughty;
    for (const PlanLine& p : PlanLines(runs[0].trace))
        if (p.pet == kDog && p.goal == kNaughtyGoal) plansUnderNaughty.insert(p.plan);
    for (int plan : plansUnderNaughty) EXPECT_TRUE(plan == 57 || plan == 58) << plan;
}

} // namespace
