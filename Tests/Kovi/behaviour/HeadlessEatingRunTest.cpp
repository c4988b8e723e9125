// The program run headless in the test room with its toys: a hungry, playful dog and a cat come out, the room's
// toys are there (and kept at exit), a pet wants to eat and goes for the food; one seed gives one run.
#include "Support/BehaviourTestRoom.h"
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct EatingRun {
    int status = -1;
    std::string output;
    std::string trace;
    int toysKept = -1;
    std::string dump; // the dog's file after the run, as the content tool lists it
};

// The run's food and toys, and the user's input.
struct EatingSetup {
    bool withoutCheese = false;
    std::string input = "# no input\n";
    // The run starts ten minutes after the pets were made, so that they are still as hungry as made.
    bool soonAfterMaking = false;
    // The dog is confident: a timid one runs from the ball the hand throws.
    bool confidentDog = false;
};

// The content tool stamps a pet as saved at this time.
constexpr long long kHeadlessEatingRunPetMadeAt = 1700000000;

EatingRun RunEating(const fs::path& folder, const EatingSetup& setup = {})
{
    EatingRun run;
    const fs::path user = folder / "user";
    const fs::path adopted = programrun::MakeUserFolders(folder);
    const fs::path dogFile = adopted / "Rex.pet";
    std::vector<std::string> makeDog = {KOVI_CONTENT_TOOL, "pet", "make", "adult", dogFile.string(), "--dog", "--name",
                                        "Rex", "--seed", "5", "--drive", "fullness=5", "--drive", "energy=50",
                                        "--trait", "16=80"};
    if (setup.confidentDog) makeDog.insert(makeDog.end(), {"--trait", "3=60"});
    if (testfiles::MakePetOnce(makeDog) != 0 ||
        testfiles::MakePetOnce({KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Misty.pet").string(), "--cat",
                                 "--name", "Misty", "--seed", "6"}) != 0)
        return run;
    const fs::path root = behaviourroom::MakeRoomContentRoot(folder);
    const fs::path settings = folder / "config" / "kovi5" / "settings";
    std::vector<behaviourroom::RoomToy> toys = behaviourroom::StandardRoomToys();
    if (setup.withoutCheese) {
        // Nor the mouse-like block: a dog that finds it plays with it urgently and never turns to the hand.
        toys.erase(std::remove_if(toys.begin(), toys.end(),
                                  [](const behaviourroom::RoomToy& toy) {
                                      return toy.name == "Cheese" || toy.rect == XRect(760, 680, 800, 720);
                                  }),
                   toys.end());
        // The bowl stands on the floor where the cheese lay.
        for (behaviourroom::RoomToy& toy : toys)
            if (toy.name == "Food Bowl") toy.rect = XRect(400, 630, 460, 660);
    }
    if (root.empty() || !behaviourroom::LeaveTheRoomReady(settings) ||
        !behaviourroom::PlaceToysInTheRoom(settings, user, toys))
        return run;
    // With no input the hand stays where the program puts it (held elsewhere, the pets greeting the user never
    // reach it).
    testfiles::WriteFile(folder / "input.txt", setup.input);
    const fs::path trace = folder / "trace.txt";
    std::vector<std::string> args = {KOVI_PROGRAM, "--headless", "--root", root.string(), "--user", user.string(),
                                     "--seed", "31", "--frames", "4000", "--input", (folder / "input.txt").string(),
                                     "--trace-behaviour", trace.string(), "--check-behaviour"};
    if (setup.soonAfterMaking) args.insert(args.end(), {"--start-time", std::to_string(kHeadlessEatingRunPetMadeAt + 600)});
    const programrun::Finished finished = programrun::Run(
        args,
        programrun::FolderEnvironment(folder),
        folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);

    // The room saves what it holds as the program ends: the toys were there.
    platform::SettingsStore store(settings);
    platform::SettingValue count;
    const std::string name = std::string("Host ") + behaviourroom::kRoomName + "'s ListSize";
    if (store.QueryValue(g_DataFile.GetFullKey(), name.c_str(), count) == platform::SettingsStatus::kOk &&
        count.bytes.size() == 4)
        run.toysKept = count.bytes[0] | count.bytes[1] << 8;

    const programrun::Finished dump = programrun::Run(
        {KOVI_CONTENT_TOOL, "pet", "dump", dogFile.string()}, programrun::Environment({}, {}), folder / "dump.txt");
    if (dump.status == 0) run.dump = dump.output;
    return run;
}

// The trace's lines that hold `part`.
std::vector<std::string> LinesWith(const std::string& trace, const std::string& part)
{
    std::vector<std::string> found;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line))
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

TEST(HeadlessEatingRun, AHungryPetInTheTestRoomGoesForTheFoodTheSameWayTwice)
{
    testfiles::TempFolder first, second;
    const EatingRun run = RunEating(first.Path());
    if (const char* keep = std::getenv("KOVI_KEEP_EATING_TRACE")) testfiles::WriteFile(keep, run.trace);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;
    // The room's toys loaded and were kept at exit, less the cheese if a pet ate it.
    const int placed = int(behaviourroom::StandardRoomToys().size());
    EXPECT_GE(run.toysKept, placed - 1);
    EXPECT_LE(run.toysKept, placed);

    // A pet finds the treat on the floor and wants it urgently. Loose food is reached by the pet's own way: a dog
    // picks it up, a cat stalks it; both kinds are in the room, so either plan may follow the goal's start, but
    // nothing else (not a swat, not a snub: the treat is neither in a container nor disliked).
    const std::string start = "goal start 0 23 99 # eat";
    const std::size_t at = run.trace.find(start);
    ASSERT_NE(at, std::string::npos) << "a pet wants to eat, urgently";
    const std::size_t lineStart = run.trace.rfind('\n', at) + 1;
    std::istringstream head(run.trace.substr(lineStart, at - lineStart));
    long frame = 0;
    std::string pet;
    head >> frame >> pet;
    // The eating pet's next plan line after the goal's start.
    std::string plan;
    for (const std::string& line : LinesWith(run.trace.substr(at), " " + pet + " plan ")) {
        plan = line;
        break;
    }
    EXPECT_TRUE(plan.find(" plan 64 0 ") != std::string::npos || plan.find(" plan 92 0 ") != std::string::npos)
        << "and goes for the food by picking it up or stalking it, not " << plan;

    const EatingRun again = RunEating(second.Path());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.trace, run.trace);
}

// Once the dog, done eating, has come to greet the user and pauses (while it greets, a throw starts no goal), the
// hand takes up the food bowl where the dog left it (it carried the bowl off in a fetch and let it fall by its head
// as it turned to the block), draws it back a little and at once flings it up and to the right over the open floor
// (the button comes up while the hand still moves fast). The bowl is not held out first: a playful dog begs for a
// throw of what the hand holds and never pauses. The goal a throw starts is drawn by weight among the pet's wishes,
// the fetch the heaviest; the fling at the pause's last frame draws the fetch.
constexpr const char* kFetchInput = R"(# once the dog has greeted and pauses, take the bowl up and fling it
700 wait 3005 goal greetUser within 1200
846 wait 3005 goal pause within 400
847 move 463 586
848 press left
850 move 458 590
852 move 450 594
857 move 440 597
858 move 485 587
859 move 535 577
859 release left
)";
// The hand waits for the dog's pause from this many frames after the greeting begins, and flings this many frames
// after the pause begins.
constexpr long kPauseAwaitedAfterTheGreeting = 846 - 700;
constexpr long kFlungAfterThePause = 859 - 846;

// The hand passes over the open floor in front of the bowl (it takes nothing up: pressed on the bowl, which the dog
// now leaves where it ate, it would fling the bowl) and rests by the back wall, where the dog brings the ball.
constexpr const char* kHandOverTheFloorInput = R"(# the hand over the floor
760 move 430 700
762 press left
770 move 435 620
780 move 445 600
846 move 455 590
847 move 500 580
848 move 550 570
848 release left
)";

// The same dog and cat in a room whose only food is the bowl (the cheese left out: a dog that sees the cheese
// first takes it as a treat, and never turns to the bowl) and without the mouse-like block, starting ten minutes
// after the pets were made so the dog is still hungry; the hand flings the bowl later.
EatingRun RunBowlAndFetch(const fs::path& folder, const char* input = kFetchInput)
{
    return RunEating(folder, EatingSetup{true, input, true, true});
}

TEST(HeadlessEatingRun, AHungryDogEatsFromTheBowlAndItsHealthHistoryKeepsItTheSameWayTwice)
{
    testfiles::TempFolder first, second;
    const EatingRun run = RunBowlAndFetch(first.Path());
    if (const char* keep = std::getenv("KOVI_KEEP_BOWL_TRACE")) testfiles::WriteFile(keep, run.trace);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;

    // The dog wants to eat and eats from the bowl; its file, saved at exit, holds the feeding.
    EXPECT_FALSE(LinesWith(run.trace, " goal start 0 23 99 ").empty()) << "a pet wants to eat, urgently";
    EXPECT_FALSE(LinesWith(run.trace, " plan 24 0 0 ").empty()) << "and eats from the bowl";
    EXPECT_NE(run.dump.find("\nvet BFED "), std::string::npos) << run.dump;

    const EatingRun again = RunBowlAndFetch(second.Path());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.trace, run.trace);
}

TEST(HeadlessEatingRun, WhatTheHandFlingsTheHungryDogWantsToFetchUrgently)
{
    testfiles::TempFolder first;
    const EatingRun run = RunBowlAndFetch(first.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    // What the hand flings is thrown, not dropped: the dog wants to fetch it for the hand, urgently, soon after.
    long greets = -1;
    for (const std::string& line : LinesWith(run.trace, " 3005 goal start 0 36 "))
        if (greets < 0 && std::stol(line) >= 700) greets = std::stol(line);
    ASSERT_GE(greets, 700) << "the dog greets the user after its meal";
    long pauses = -1;
    for (const std::string& line : LinesWith(run.trace, " 3005 goal start 0 68 "))
        if (pauses < 0 && std::stol(line) >= greets + kPauseAwaitedAfterTheGreeting) pauses = std::stol(line);
    ASSERT_GT(pauses, greets) << "and pauses after the greeting";
    const long flungAt = pauses + kFlungAfterThePause;
    bool fetches = false;
    for (const std::string& line : LinesWith(run.trace, " goal start 0 69 98 "))
        fetches = fetches || (std::stol(line) >= flungAt && std::stol(line) < flungAt + 100);
    EXPECT_TRUE(fetches) << "no urgent fetch after the throw";
    // Only what follows the throw counts: the dog walked to the bowl for its meal before it.
    const auto sinceTheThrow = [&](const char* part) {
        const std::vector<std::string> lines = LinesWith(run.trace, part);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return std::stol(l) >= flungAt; });
    };
    EXPECT_TRUE(sinceTheThrow(" cmd Loco Food Bowl")) << "it goes after the bowl";
    EXPECT_TRUE(sinceTheThrow(" cmd DropSprite Food Bowl")) << "and brings the bowl back";
}

// The dog plays fetch with the hand: it fetches a toy (the block or the ball) and drops it at the hand.
TEST(HeadlessEatingRun, AHungryDogFetchesForTheHandAndDropsTheToyThere)
{
    testfiles::TempFolder first;
    const EatingRun run = RunBowlAndFetch(first.Path(), kHandOverTheFloorInput);
    if (const char* keep = std::getenv("KOVI_KEEP_BALL_TRACE")) testfiles::WriteFile(keep, run.trace);
    ASSERT_EQ(run.status, 0) << run.output;
    // Fetch with the hand: the dog hands the toy over by dropping it at the hand, in the step that drops it.
    EXPECT_FALSE(LinesWith(run.trace, " plan 65 0 0 ").empty()) << "the dog plays fetch";
    const std::vector<std::string> handOver = LinesWith(run.trace, " plan 65 24 ");
    ASSERT_FALSE(handOver.empty()) << "and drops what it fetched at the hand";
    std::set<long> handOverFrames;
    for (const std::string& line : handOver) handOverFrames.insert(std::stol(line));
    bool toyDropped = false;
    for (const char* toy : {" cmd DropSprite Block", " cmd DropSprite Ball"})
        for (const std::string& line : LinesWith(run.trace, toy))
            toyDropped = toyDropped || handOverFrames.count(std::stol(line)) > 0;
    EXPECT_TRUE(toyDropped) << "a toy, not the bowl";
}

} // namespace
