// The program run headless in the test room, with the behaviour rules checked; one seed gives one run. A dog made
// to like digging comes out alone, finds the hole in the earth patch with a ball buried in it, digs it to its
// full depth, takes the ball up and fills the hole again. A soak of a playing dog and cat keeps every rule.
#include "Support/BehaviourTestRoom.h"
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct PlayRun {
    int status = -1;
    std::string output;
    std::string trace;
};

PlayRun RunPlay(const fs::path& folder, int seed)
{
    PlayRun run;
    const fs::path user = folder / "user";
    const fs::path adopted = programrun::MakeUserFolders(folder);
    // Digging up is the dog's favourite, and nothing else lies about to play with.
    if (testfiles::MakePetOnce({KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Rex.pet").string(), "--dog",
                                 "--name", "Rex", "--seed", "5", "--attitude", "22=100"}) != 0)
        return run;
    const fs::path root = behaviourroom::MakeRoomContentRoot(folder);
    const fs::path settings = folder / "config" / "kovi5" / "settings";
    const std::vector<behaviourroom::RoomToy> toys = behaviourroom::DiggingRoomToys();
    if (root.empty() || toys.empty() || !behaviourroom::LeaveTheRoomReady(settings) ||
        !behaviourroom::PlaceToysInTheRoom(settings, user, toys))
        return run;
    testfiles::WriteFile(folder / "input.txt", std::string("# no input\n"));
    const fs::path trace = folder / "trace.txt";
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--root", root.string(), "--user", user.string(), "--seed", std::to_string(seed),
         "--frames", "6000", "--input", (folder / "input.txt").string(), "--trace-behaviour", trace.string(),
         "--check-behaviour"},
        programrun::FolderEnvironment(folder),
        folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);
    return run;
}

// One pet's trace lines from `from` on, without their frame and pet numbers.
std::vector<std::string> HeadlessPlayRunPetLines(const std::string& trace, const std::string& pet, size_t from = 0)
{
    std::vector<std::string> lines;
    std::istringstream in(trace.substr(from));
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find(' ');
        if (first != std::string::npos && line.compare(first + 1, pet.size() + 1, pet + " ") == 0)
            lines.push_back(line.substr(first + pet.size() + 2));
    }
    return lines;
}

// The dog's own commands while it digs up (goal 22): from its start to its finish, leaving out what other goals
// do while it waits interrupted. Empty when it never starts.
std::vector<std::string> DigCommands(const std::string& trace)
{
    const size_t start = trace.find(" goal start 0 22 ");
    if (start == std::string::npos) return {};
    const size_t lineStart = trace.rfind('\n', start) + 1;
    std::istringstream head(trace.substr(lineStart, start - lineStart));
    long frame = 0;
    std::string dog;
    head >> frame >> dog;
    // What it did from then on, counting only the digs and fills that finished (an action cut short by another goal
    // changes nothing; the dig goes on where it was when the goal resumes): four digs (action 274, 25 each) take the
    // hole from 0 to its full depth of 100, then the buried ball is taken up, then four fills (action 275) take the
    // hole back to 0.
    std::vector<std::string> actions;
    bool waiting = false;
    for (const std::string& line : HeadlessPlayRunPetLines(trace, dog, lineStart)) {
        if (line.rfind("goal finish 0 22 ", 0) == 0) break;
        if (line.rfind("goal interrupt 0 22 ", 0) == 0) waiting = true;
        if (line.rfind("goal resume 0 22 ", 0) == 0) waiting = false;
        if (waiting) continue;
        if (line.rfind("plan 21 14 3 ", 0) == 0) actions.push_back("dig");
        else if (line.rfind("plan 21 34 3 ", 0) == 0) actions.push_back("fill");
        else if (line.rfind("cmd PickUpSprite ", 0) == 0) actions.push_back("take " + line.substr(17));
    }
    return actions;
}

TEST(HeadlessPlayRun, ADogDigsUpTheBuriedBallAndFillsTheHoleTheSameWayTwice)
{
    const std::vector<std::string> expected = {"dig",      "dig",  "dig",  "dig", "take Ball",
                                               "fill",     "fill", "fill", "fill"};
    testfiles::TempFolder temp;
    const std::vector<int> seeds = {52, 53, 54};
    const auto run = [&temp](int seed) { return RunPlay(temp.Path() / ("first" + std::to_string(seed)), seed); };
    const auto [seed, found] = programrun::FirstSeedShowing(seeds, run, [&expected](const PlayRun& r) {
        return r.status == 0 && r.output.find("behaviour check:") == std::string::npos &&
               DigCommands(r.trace) == expected;
    });
    if (const char* keep = std::getenv("KOVI_KEEP_PLAY_TRACE")) testfiles::WriteFile(keep, found.trace);
    ASSERT_GE(seed, 0) << "the dog did not dig up the ball and fill the hole, keeping every rule, on "
                       << programrun::SeedsTried(seeds);

    const PlayRun again = RunPlay(temp.Path() / "again", seed);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.trace, found.trace) << "seed " << seed;
}

// The play room, whose only place to dig is its dig region (region 0): a dog fond of burying things (goal 9) and of
// playing with toys (goal 70), a ball and a block to bury.
PlayRun RunInThePlayRoom(const fs::path& folder, int seed)
{
    PlayRun run;
    const fs::path user = folder / "user";
    const fs::path adopted = programrun::MakeUserFolders(folder);
    if (testfiles::MakePetOnce({KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Rex.pet").string(), "--dog",
                                 "--name", "Rex", "--seed", "5", "--attitude", "9=100", "--attitude", "70=100",
                                 "--trait", "2=100"}) != 0)
        return run;
    const char* toys = "toys 1 \"Block\"  740 470 770 500  Chew=90 Size=20\n"
                       "toys 0 \"Ball\"   400 620 430 650  Round=100 Bounce=90 Swatty=90 Chew=40 Size=10\n";
    const fs::path root = behaviourroom::PrepareRoomRun(folder, user, toys, behaviourroom::kPlayRoomName);
    if (root.empty()) return run;
    testfiles::WriteFile(folder / "input.txt", std::string("# no input\n"));
    const fs::path trace = folder / "trace.txt";
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--root", root.string(), "--user", user.string(), "--seed", std::to_string(seed),
         "--frames", "2400", "--input", (folder / "input.txt").string(), "--trace-behaviour", trace.string(),
         "--check-behaviour"},
        programrun::FolderEnvironment(folder), folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);
    return run;
}

// Whether the trace has a line of `plan` at step index `stepIndex` while the pet's last started goal was `goal`.
bool ReachedUnderGoal(const std::string& trace, int goal, int plan, int stepIndex)
{
    std::map<std::string, int> lastGoal;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        long frame = 0;
        std::string pet, what, verb;
        int a = -1, b = -1;
        if (!(f >> frame >> pet >> what)) continue;
        if (what == "goal" && f >> verb >> a >> b && a == 0 && (verb == "start" || verb == "resume")) lastGoal[pet] = b;
        else if (what == "plan" && f >> a >> b && a == plan && b == stepIndex && lastGoal[pet] == goal) return true;
    }
    return false;
}

// The dog takes a toy up and buries it: the dig plan (21) under the bury goal (9) finishes a dig (step index 14)
// into a hole it makes in the dig region, the room having no other, and fills it again (34).
TEST(HeadlessPlayRun, ADogInThePlayRoomBuriesAToyInTheDigRegionTheSameWayTwice)
{
    testfiles::TempFolder temp;
    const std::vector<int> seeds = {64, 61, 62};
    const auto run = [&temp](int seed) {
        return RunInThePlayRoom(temp.Path() / ("first" + std::to_string(seed)), seed);
    };
    const auto [seed, found] = programrun::FirstSeedShowing(seeds, run, [](const PlayRun& r) {
        return r.status == 0 && r.output.find("behaviour check:") == std::string::npos &&
               r.trace.find(" cmd PickUpSprite ") != std::string::npos && ReachedUnderGoal(r.trace, 9, 21, 14) &&
               ReachedUnderGoal(r.trace, 9, 21, 34);
    });
    if (const char* keep = std::getenv("KOVI_KEEP_PLAY_ROOM_TRACE")) testfiles::WriteFile(keep, found.trace);
    ASSERT_GE(seed, 0) << "the dog did not bury a toy, keeping every rule, on " << programrun::SeedsTried(seeds);
    const PlayRun again = RunInThePlayRoom(temp.Path() / "again", seed);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.trace, found.trace) << "seed " << seed;
}

// A soak of the pets at play: our dog favouring digging up, giving gifts, hoarding (and given to it) and courting the
// hand, our cat favouring cat fights, sniffing and grooming, among the room's toys and the hole with the buried
// ball, 6000 frames with the checker on: any broken rule is named with its frame and pet.
TEST(HeadlessPlayRun, SoakOfAPlayingDogAndCatKeepsEveryBehaviourRule)
{
    testfiles::TempFolder temp;
    const fs::path folder = temp.Path();
    const fs::path user = folder / "user";
    const fs::path adopted = programrun::MakeUserFolders(folder);
    ASSERT_EQ(testfiles::MakePetOnce({KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Rex.pet").string(), "--dog",
                                       "--name", "Rex", "--seed", "5", "--attitude", "22=100", "--attitude", "29=100",
                                       "--attitude", "41=100", "--attitude", "3=100", "--trait", "12=100"}),
              0);
    ASSERT_EQ(testfiles::MakePetOnce({KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Misty.pet").string(),
                                       "--cat", "--name", "Misty", "--seed", "6", "--attitude", "11=100",
                                       "--attitude", "90=100", "--attitude", "37=100"}),
              0);
    const fs::path root = behaviourroom::MakeRoomContentRoot(folder);
    const fs::path settings = folder / "config" / "kovi5" / "settings";
    std::vector<behaviourroom::RoomToy> toys = behaviourroom::StandardRoomToys();
    const std::vector<behaviourroom::RoomToy> hole = behaviourroom::DiggingRoomToys();
    ASSERT_FALSE(toys.empty());
    ASSERT_FALSE(hole.empty());
    toys.insert(toys.end(), hole.begin(), hole.end());
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(behaviourroom::LeaveTheRoomReady(settings));
    ASSERT_TRUE(behaviourroom::PlaceToysInTheRoom(settings, user, toys));
    // The hand stays where the program puts it.
    testfiles::WriteFile(folder / "input.txt", std::string("# no input\n"));
    const fs::path trace = folder / "trace.txt";
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--root", root.string(), "--user", user.string(), "--seed", "52", "--frames",
         "6000", "--input", (folder / "input.txt").string(), "--trace-behaviour", trace.string(),
         "--check-behaviour"},
        programrun::FolderEnvironmentNotingSearches(folder), folder / "output.txt");
    ASSERT_EQ(finished.status, 0) << finished.output;
    EXPECT_EQ(finished.output.find("behaviour check:"), std::string::npos) << finished.output;
    const std::string lines = ReadWholeFile(trace);
    if (const char* keep = std::getenv("KOVI_KEEP_SOAK_TRACE")) testfiles::WriteFile(keep, lines);
    EXPECT_NE(lines.find(" goal start "), std::string::npos) << "the pets came out and chose goals";
    // The dog given to hoarding (trait 12) sets out to hoard the toys: its own searches offer the hoarding goal at
    // the full weight of the trait, doubled by its liking for the goal. Hoarding is one weighted draw among about
    // ten, so the run checks the offer, not a draw.
    constexpr int kDog = 3005;
    const std::vector<int> offers = programrun::Offers(finished.output, kDog, "hoardSprites");
    EXPECT_FALSE(offers.empty()) << "the dog's searches never offered hoarding";
    for (int weight : offers) EXPECT_EQ(weight, 200);
}

} // namespace
