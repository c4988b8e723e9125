// The program run headless in the behaviour test room with two of our pets at a time, fed and rested and made fond
// of playing with each other: two cats that dislike each other, two cats in love, and a dog and a cat among the
// room's toys and a hole with a buried ball. One seed gives one run.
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

// The second a seeded run's clock starts at; the pets were saved ten minutes before, so they keep their drives.
constexpr long kPetPlayProgramRunRunStart = 1767225600;

// One pet's make-up for `pet make adult`, beside its file name; `likes` names the other pet's file and the
// affinity towards it (T/M), empty for none.
struct Pet {
    std::string file;
    std::vector<std::string> makeUp;
    std::string likes;
};

struct PlayRun {
    int status = -1;
    std::string output;
    std::string trace;
};

bool PetPlayProgramRunMakePet(const fs::path& adopted, const Pet& pet, const std::string& otherFile)
{
    std::vector<std::string> args = {KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / pet.file).string()};
    args.insert(args.end(), pet.makeUp.begin(), pet.makeUp.end());
    args.insert(args.end(), {"--drive", "fullness=100", "--drive", "energy=100", "--saved-at",
                             std::to_string(kPetPlayProgramRunRunStart - 10 * 60)});
    if (!pet.likes.empty()) args.insert(args.end(), {"--affinity", (adopted / otherFile).string() + "=" + pet.likes});
    return testfiles::MakePetOnce(args) == 0;
}

PlayRun RunPair(const fs::path& folder, const Pet& first, const Pet& second, const std::string& toys, int seed)
{
    PlayRun run;
    const fs::path user = folder / "user";
    const fs::path adopted = programrun::MakeUserFolders(folder);
    // A pet's identifier comes from its seed: the first made again knows the second, who knows it.
    if (!PetPlayProgramRunMakePet(adopted, {first.file, first.makeUp, ""}, "") || !PetPlayProgramRunMakePet(adopted, second, first.file) ||
        !PetPlayProgramRunMakePet(adopted, first, second.file))
        return run;
    const fs::path root = behaviourroom::PrepareRoomRun(folder, user, toys.c_str());
    if (root.empty()) return run;
    const fs::path trace = folder / "play.txt";
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--root", root.string(), "--user", user.string(), "--seed", std::to_string(seed),
         "--frames", "6000", "--start-time", std::to_string(kPetPlayProgramRunRunStart), "--trace-behaviour", trace.string(),
         "--check-behaviour"},
        programrun::FolderEnvironmentNotingSearches(folder),
        folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);
    return run;
}

// Per pet, the plans started (step 0) while each goal was the pet's last started goal.
using PlansByGoal = std::map<std::string, std::map<int, std::set<int>>>;

PlansByGoal ReadPlans(const std::string& trace)
{
    PlansByGoal plans;
    std::map<std::string, int> lastGoal;
    programrun::ForEachPetLine(trace, [&](long, const std::string& pet, const std::string& what, std::istream& f,
                                          const std::string&) {
        if (what == "goal") {
            std::string verb;
            int slot = 0, goal = 0;
            if (f >> verb >> slot >> goal && slot == 0 && (verb == "start" || verb == "resume")) {
                lastGoal[pet] = goal;
                plans[pet][goal];
            }
        } else if (what == "plan" && lastGoal.count(pet)) {
            int plan = 0, step = -1;
            if (f >> plan >> step && step == 0) plans[pet][lastGoal[pet]].insert(plan);
        }
    });
    return plans;
}

// The pets whose `plan` reached the step index `stepIndex`.
int PetsThatReached(const std::string& trace, int plan, int stepIndex)
{
    std::set<std::string> pets;
    programrun::ForEachPetLine(trace, [&](long, const std::string& pet, const std::string& what, std::istream& f,
                                          const std::string&) {
        int kind = -1, step = -1;
        if (what == "plan" && f >> kind >> step && kind == plan && step == stepIndex) pets.insert(pet);
    });
    return int(pets.size());
}

// The pets that ran `plan` under `goal`.
int PetsThatRan(const PlansByGoal& plans, int goal, int plan)
{
    int count = 0;
    for (const auto& [pet, goals] : plans)
        if (auto it = goals.find(goal); it != goals.end() && it->second.count(plan)) ++count;
    return count;
}

// The run on seed 51, kept when KOVI_KEEP_PLAY_PAIR_TRACE names a file, checked to have run cleanly with both
// pets out, and run again to the same trace.
PlayRun RunTwice(const Pet& first, const Pet& second, const std::string& toys)
{
    constexpr int seed = 51;
    testfiles::TempFolder folder, again;
    const PlayRun run = RunPair(folder.Path(), first, second, toys, seed);
    if (const char* keep = std::getenv("KOVI_KEEP_PLAY_PAIR_TRACE")) testfiles::WriteFile(keep, run.trace);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;
    EXPECT_EQ(ReadPlans(run.trace).size(), 2u) << "both pets came out and chose goals";
    const PlayRun second2 = RunPair(again.Path(), first, second, toys, seed);
    EXPECT_EQ(second2.status, 0) << second2.output;
    EXPECT_EQ(second2.trace, run.trace);
    return run;
}

PlansByGoal RunTwiceAndRead(const Pet& first, const Pet& second, const std::string& toys)
{
    return ReadPlans(RunTwice(first, second, toys).trace);
}

// The room's toys but the mouse-like one (a pet that sees it plays with it at once and above everything else,
// whenever it comes near it again), and the hole with the buried ball, in the form of
// Support/behaviour_room_toys.txt.
std::string RoomToysAndHole()
{
    std::string toys;
    for (const char* name : {"/Support/behaviour_room_toys.txt", "/Support/behaviour_room_play.txt"}) {
        const std::vector<uint8_t> bytes = testfiles::ReadFile(std::string(KOVI_TEST_FIXTURES) + name);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        for (std::string line; std::getline(in, line);)
            if (line.find("Mouselike=") == std::string::npos) toys += line + "\n";
    }
    return toys;
}

// With the mouse left still, a pet of little independence soon goes out or grows lonely, which cuts the play of
// the pair short; pets made fully independent stay and play for the whole run.
const std::vector<std::string> kIndependent = {"--trait", "2=100"};

// Both fond of cat fights (goal 11); the fight wants a pet of affinity type 0.
std::pair<Pet, Pet> Enemies()
{
    return {{"Misty.pet", {"--cat", "--name", "Misty", "--seed", "6", "--attitude", "11=100"}, "0/0"},
            {"Tom.pet", {"--cat", "--name", "Tom", "--seed", "8", "--attitude", "11=100"}, "0/0"}};
}

PlansByGoal RunEnemies()
{
    const auto [misty, tom] = Enemies();
    return RunTwiceAndRead(misty, tom, "# no toys\n");
}

// Lovers (affinity type 2, modifier 2), fond of batting eyes (4), flirt chases (13) and circling (16); `also` is
// added to both make-ups.
std::pair<Pet, Pet> Lovers(const std::vector<std::string>& also = {})
{
    std::vector<std::string> fond = {"--attitude", "4=100", "--attitude", "13=100", "--attitude", "16=100"};
    fond.insert(fond.end(), also.begin(), also.end());
    Pet misty{"Misty.pet", {"--cat", "--name", "Misty", "--seed", "6"}, "2/2"};
    Pet tom{"Tom.pet", {"--cat", "--name", "Tom", "--seed", "8"}, "2/2"};
    misty.makeUp.insert(misty.makeUp.end(), fond.begin(), fond.end());
    tom.makeUp.insert(tom.makeUp.end(), fond.begin(), fond.end());
    return {misty, tom};
}

// The trace of the first run of `seeds` that `shows` the behaviour, checked to have run cleanly and run again on
// that seed to the same trace; empty, with a failure naming the seeds tried, when none shows it.
template <class Shows>
std::string FirstRunShowing(const std::pair<Pet, Pet>& pets, const std::vector<int>& seeds, Shows shows,
                            const std::string& toys = "# no toys\n")
{
    const auto run = [&](int seed) {
        testfiles::TempFolder folder;
        return RunPair(folder.Path(), pets.first, pets.second, toys, seed);
    };
    const auto [seed, found] = programrun::FirstSeedShowing(seeds, run, [&](const PlayRun& r) {
        return r.status == 0 && r.output.find("behaviour check:") == std::string::npos && shows(r.trace);
    });
    if (seed < 0) {
        ADD_FAILURE() << "not shown on " << programrun::SeedsTried(seeds);
        return {};
    }
    if (const char* keep = std::getenv("KOVI_KEEP_PLAY_PAIR_TRACE")) testfiles::WriteFile(keep, found.trace);
    EXPECT_EQ(run(seed).trace, found.trace) << "seed " << seed;
    return found.trace;
}

// The fights in which one cat reached `attackerStep` of the fight plan (11) and then the other `answerStep`, before
// either started a fight afresh.
int FightsAnsweredByTheOther(const std::string& trace, int attackerStep, int answerStep)
{
    int fights = 0;
    std::string attacker;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        long frame = 0;
        std::string pet, what;
        int kind = -1, step = -1;
        if (!(f >> frame >> pet >> what) || what != "plan" || !(f >> kind >> step) || kind != 11) continue;
        if (step == 0) {
            if (pet == attacker) attacker.clear();
        } else if (step == attackerStep) {
            attacker = pet;
        } else if (step == answerStep && !attacker.empty() && pet != attacker) {
            ++fights;
            attacker.clear();
        }
    }
    return fights;
}

TEST(PetPlayProgramRun, TwoCatsThatDislikeEachOtherOpenACatFightWithAnAmbushTheSameWayTwice)
{
    const PlansByGoal plans = RunEnemies();
    EXPECT_GE(PetsThatRan(plans, 11, 3), 1) << "no ambush opened a cat fight";
}

// One cat ambushes the other, fights from the crouch the ambush ends in, and the other, told of it, fights back.
TEST(PetPlayProgramRun, TwoCatsThatDislikeEachOtherBothFightAfterTheAmbush)
{
    // The fight's closing steps: the attacker's (1) and the attacked cat's (11).
    const std::string trace = FirstRunShowing(Enemies(), {2, 1, 3}, [](const std::string& t) {
        return FightsAnsweredByTheOther(t, 4, 44) > 0;
    });
    if (trace.empty()) return;
    const PlansByGoal plans = ReadPlans(trace);
    EXPECT_EQ(PetsThatRan(plans, 11, 11), 2) << "not both cats fought";
}

TEST(PetPlayProgramRun, TwoCatsInLoveTakeBothRolesOfAFlirtChaseTheSameWayTwice)
{
    const auto [misty, tom] = Lovers(kIndependent);
    const PlansByGoal plans = RunTwiceAndRead(misty, tom, "# no toys\n");
    EXPECT_EQ(PetsThatRan(plans, 13, 14), 2) << "not both cats took a role in the flirt chase";
}

// The cat that chose to bat its eyes walks up and waits, the other answers where it sits, and both bat (step 2 of
// the plan); they circle too.
TEST(PetPlayProgramRun, TwoCatsInLoveBothBatTheirEyesAndCircle)
{
    FirstRunShowing(Lovers(), {1, 2, 3}, [](const std::string& t) {
        const PlansByGoal plans = ReadPlans(t);
        return PetsThatRan(plans, 4, 4) == 2 && PetsThatReached(t, 4, 8) == 2 && PetsThatRan(plans, 16, 17) >= 1;
    });
}

// Both confident. The dog fond of chasing (14), chewing (15), digging up (22) and playing with toys (70); the cat of
// chasing. `likes` is the affinity each has towards the other; `also` is added to both make-ups.
std::pair<Pet, Pet> DogAndCat(const std::string& likes, const std::vector<std::string>& also = {})
{
    Pet rex{"Rex.pet",
            {"--dog", "--name", "Rex", "--seed", "5", "--trait", "3=60", "--attitude", "14=100", "--attitude",
             "15=100", "--attitude", "22=100", "--attitude", "70=100"},
            likes};
    Pet misty{"Misty.pet", {"--cat", "--name", "Misty", "--seed", "6", "--trait", "3=60", "--attitude", "14=100"},
              likes};
    rex.makeUp.insert(rex.makeUp.end(), also.begin(), also.end());
    misty.makeUp.insert(misty.makeUp.end(), also.begin(), also.end());
    return {rex, misty};
}

PlansByGoal RunDogAndCat(const std::string& likes, const std::vector<std::string>& also = {})
{
    const auto [rex, misty] = DogAndCat(likes, also);
    return RunTwiceAndRead(rex, misty, RoomToysAndHole());
}

TEST(PetPlayProgramRun, TheDogCapturesAToyAndChewsWhatItTookUpTheSameWayTwice)
{
    const PlansByGoal plans = RunDogAndCat("2/1");
    EXPECT_GE(PetsThatRan(plans, 70, 9), 1) << "no capture";
    EXPECT_GE(PetsThatRan(plans, 15, 16), 1) << "no chewing";
}

// The fond dog and cat among the room's toys both take part in circling together (plans 16 and 17).
TEST(PetPlayProgramRun, ADogAndACatCircleTogether)
{
    FirstRunShowing(
        DogAndCat("2/1", kIndependent), {1, 2, 3},
        [](const std::string& t) { return PetsThatRan(ReadPlans(t), 16, 17) == 2; }, RoomToysAndHole());
}

// A chase is offered only towards a pet the chaser dislikes or feels nothing special for, so these two dislike
// each other (the fond pair above never chases). The chase is one weighted draw among the goals a meeting offers,
// so the run checks that both pets' searches offer it, and that a chase drawn runs the chase plan.
TEST(PetPlayProgramRun, ADogAndACatChaseEachOther)
{
    const auto [rex, misty] = DogAndCat("0/0", kIndependent);
    const PlayRun run = RunTwice(rex, misty, RoomToysAndHole());
    const PlansByGoal plans = ReadPlans(run.trace);
    for (const auto& [pet, goals] : plans) {
        EXPECT_FALSE(programrun::Offers(run.output, std::stoi(pet), "chaseSprite").empty()) << "pet " << pet;
        if (auto chase = goals.find(14); chase != goals.end()) {
            EXPECT_TRUE(chase->second.count(15)) << "pet " << pet;
        }
    }
}

// The same dog, fond of digging up, digs in the room's hole with the cat about.
TEST(PetPlayProgramRun, TheDogFondOfDiggingDigsInTheRoomsHole)
{
    FirstRunShowing(
        DogAndCat("0/0", kIndependent), {1, 2, 3, 4},
        [](const std::string& t) { return PetsThatRan(ReadPlans(t), 22, 21) >= 1; }, RoomToysAndHole());
}

} // namespace
