// The whole program run headless as a user would start it: a seeded run with timed input, its behaviour traced
// and checked on every frame.
#include "Support/AdoptedDogs.h"
#include "Support/BehaviourTestRoom.h"
#include "Engine/files/CDataFile.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Platform/SettingsStore.h"
#include "Support/PetMaking.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A user root of its own (with settings and the single-instance lock beside it) for one run of the program.
class ProgramRun {
public:
    explicit ProgramRun(const fs::path& folder) : mFolder(folder)
    {
        fs::create_directories(folder / "user" / "Adopted Kovi");
        fs::create_directories(folder / "config");
        fs::create_directories(folder / "runtime");
        ::chmod((folder / "runtime").c_str(), 0700);
    }

    // Runs kovi5 headless on the build's content with these further arguments; answers its exit status and keeps
    // what it wrote to stderr.
    int Run(const std::vector<std::string>& more)
    {
        std::vector<std::string> args = {KOVI_PROGRAM, "--root", mRoot.string(), "--user", (mFolder / "user").string(),
                                         "--headless"};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("XDG_CONFIG_HOME=") && !entry.starts_with("XDG_RUNTIME_DIR=") &&
                !entry.starts_with("KOVI_"))
                env.push_back(entry);
        }
        env.push_back("XDG_CONFIG_HOME=" + (mFolder / "config").string());
        env.push_back("XDG_RUNTIME_DIR=" + (mFolder / "runtime").string());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string errors = (mFolder / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        const std::vector<uint8_t> bytes = testfiles::ReadFile(errors);
        mErrors.assign(bytes.begin(), bytes.end());
        return WEXITSTATUS(status);
    }

    const std::string& Errors() const { return mErrors; }
    fs::path Path(const char* name) const { return mFolder / name; }
    fs::path User() const { return mFolder / "user"; }
    // The content root the program runs on (the build's own unless set).
    void SetRoot(const fs::path& root) { mRoot = root; }

private:
    fs::path mFolder;
    fs::path mRoot = KOVI_BUILD_ROOT;
    std::string mErrors;
};

constexpr const char* kInput = "# the user walks the hand about, holds a button and double-clicks\n"
                               "0 move 512 384\n"
                               "10 move 300 500\n"
                               "12 press left\n"
                               "20 move 340 520\n"
                               "24 release left\n"
                               "30 key space\n"
                               "40 double-click\n"
                               "45 press right\n"
                               "46 release right\n";

TEST(HeadlessBehaviourRun, OneSeedAndOneInputGiveTheSameRunTwice)
{
    testfiles::TempFolder temp;
    testfiles::WriteFile(temp / "input.txt", std::string(kInput));
    std::vector<std::vector<uint8_t>> traces, pictures;
    for (const char* name : {"first", "second"}) {
        ProgramRun run(temp / name);
        const fs::path trace = run.Path("trace.txt"), picture = run.Path("end.png");
        ASSERT_EQ(run.Run({"--seed", "7", "--frames", "60", "--input", (temp / "input.txt").string(),
                           "--trace-behaviour", trace.string(), "--dump", picture.string()}),
                  0)
            << run.Errors();
        traces.push_back(testfiles::ReadFile(trace));
        pictures.push_back(testfiles::ReadFile(picture));
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_FALSE(pictures[0].empty());
}

TEST(HeadlessBehaviourRun, ABadInputLineStopsStartUpNamingIt)
{
    testfiles::TempFolder temp;
    testfiles::WriteFile(temp / "input.txt", std::string("0 move 1 1\n1 wave\n"));
    ProgramRun run(temp / "run");
    EXPECT_EQ(run.Run({"--input", (temp / "input.txt").string()}), 2);
    EXPECT_NE(run.Errors().find("input.txt: line 2: unknown action \"wave\""), std::string::npos) << run.Errors();
}

// The first frame of the trace's line that holds `part`; -1 when none does.
long FrameOfLine(const fs::path& trace, const std::string& part)
{
    const std::vector<uint8_t> bytes = testfiles::ReadFile(trace);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) return std::atol(line.c_str());
    return -1;
}

// The hand waits for the first dog to greet the user, then for a goal no dog has: the second wait counts its frames
// from the first one's end, and, never met, ends the run naming its line and what it waited for.
TEST(HeadlessBehaviourRun, AWaitHoldsTheInputUntilThePetDoesWhatItWaitsForOrEndsTheRun)
{
    testfiles::TempFolder temp;
    testfiles::WriteFile(temp / "input.txt", std::string("1 move 132 650\n"
                                                         "10 wait 201 goal greetUser within 300\n"
                                                         "10 wait 201 goal 9999 within 5\n"));
    ProgramRun run(temp / "run");
    AdoptedDogs dogs(temp / "run", std::string(KOVI_TEST_FIXTURES) + "/fuzz/corpus/pet_file/adult");
    ASSERT_TRUE(dogs.ok);
    EXPECT_EQ(run.Run({"--seed", "7", "--frames", "400", "--input", (temp / "input.txt").string(),
                       "--trace-behaviour", run.Path("trace.txt").string()}),
              1);
    EXPECT_NE(run.Errors().find("input.txt: line 3: wait: 201 did not run goal 9999 within 5 frames\n"), std::string::npos)
        << run.Errors();
    const long greets = FrameOfLine(run.Path("trace.txt"), " 201 goal start 0 36 ");
    ASSERT_GT(greets, 10) << "the dog greets the user after the first wait began";
    const std::vector<uint8_t> bytes = testfiles::ReadFile(run.Path("trace.txt"));
    const std::string trace(bytes.begin(), bytes.end());
    const long last = std::atol(trace.c_str() + trace.rfind('\n', trace.size() - 2) + 1);
    EXPECT_GE(last, greets + 5) << trace;
    EXPECT_LE(last, greets + 7) << trace;
}

std::string BehaviourInput(const char* name)
{
    const std::vector<uint8_t> bytes = testfiles::ReadFile(std::string(KOVI_TEST_FIXTURES) + "/Kovi/behaviour/" + name);
    return std::string(bytes.begin(), bytes.end());
}

std::string HeldInput() { return BehaviourInput("held.txt"); }

// The content tool stamps a pet as saved at this time.
constexpr long long kHeadlessBehaviourRunPetMadeAt = 1700000000;

// The lines of one pet's trace, without their frame and pet numbers.
std::vector<std::string> HeadlessBehaviourRunPetLines(const fs::path& trace, const std::string& pet)
{
    const std::vector<uint8_t> bytes = testfiles::ReadFile(trace);
    std::vector<std::string> lines;
    size_t at = 0;
    const std::string text(bytes.begin(), bytes.end());
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        const size_t first = line.find(' ');
        if (first == std::string::npos || line.compare(first + 1, pet.size() + 1, pet + " ") != 0) continue;
        lines.push_back(line.substr(first + pet.size() + 2));
    }
    return lines;
}

// Two of our dogs come out; the user picks one up by the neck with a new right press, lifts it high over the floor
// and lets go. The trace shows the hold with goals off, the drop and its fall, the making of room (or its
// stand-in, which goes straight back to state 0) and goals on again, all within the checker's bounds.
TEST(HeadlessBehaviourRun, APetPickedUpAndLetGoIsDroppedAndGetsItsGoalsBack)
{
    testfiles::TempFolder temp;
    testfiles::WriteFile(temp / "input.txt", HeldInput());
    ProgramRun run(temp / "run");
    AdoptedDogs dogs(temp / "run", std::string(KOVI_TEST_FIXTURES) + "/fuzz/corpus/pet_file/adult");
    ASSERT_TRUE(dogs.ok);
    ASSERT_EQ(run.Run({"--seed", "7", "--frames", "400", "--input", (temp / "input.txt").string(),
                       "--trace-behaviour", run.Path("trace.txt").string(), "--check-behaviour"}),
              0)
        << run.Errors();
    EXPECT_EQ(run.Errors().find("behaviour check:"), std::string::npos) << run.Errors();
    // The pet under the hand is the dog that has stepped out of the case and greets the hand, taken from its greeting.
    const auto isHeld = [](const std::string& line) {
        return line.rfind("state ", 0) == 0 && line.find(" 9 # ") != std::string::npos && line.ends_with(" StateHeld");
    };
    std::vector<std::string> lines = HeadlessBehaviourRunPetLines(run.Path("trace.txt"), "201");
    if (std::find_if(lines.begin(), lines.end(), isHeld) == lines.end()) lines = HeadlessBehaviourRunPetLines(run.Path("trace.txt"), "202");
    const auto held = std::find_if(lines.begin(), lines.end(), isHeld);
    ASSERT_NE(held, lines.end()) << "no pet was picked up";
    // Goals the pet's perception adds meanwhile are not part of the sequence.
    std::vector<std::string> after;
    std::copy_if(held, lines.end(), std::back_inserter(after),
                 [](const std::string& line) { return line.rfind("goal ", 0) != 0; });
    std::string shown;
    for (const std::string& line : after) shown += line + "\n";
    ASSERT_GE(after.size(), 5u) << shown;
    EXPECT_EQ(after[1], "goals off");
    EXPECT_EQ(after[2], "state 9 10 # StateHeld StateDropped");
    EXPECT_TRUE(after[3] == "state 10 11 # StateDropped StateGimmeSpace" || after[3] == "state 10 0 # StateDropped State")
        << after[3];
    EXPECT_NE(std::find(after.begin() + 3, after.end(), "goals on"), after.end());
}

// The input lines moved on by so many frames.
std::string Later(const std::string& input, int frames)
{
    std::istringstream in(input);
    std::string line, out;
    while (std::getline(in, line)) {
        int frame = 0;
        size_t used = 0;
        if (!line.empty() && line[0] != '#' && (frame = std::stoi(line, &used), true))
            line = std::to_string(frame + frames) + line.substr(used);
        out += line + "\n";
    }
    return out;
}

// The soak's tug toy (toy kind 35), on the open floor right of the cheese.
constexpr const char* kSoakRope = R"(balltoys 0 "Tug Toy" 420 560 480 620  Toyz=35 Chew=60 Size=20
)";

// Where a pet stands once it has stepped out of the case's door, and where the hand waits for it.
constexpr int kDoorStepX = 136, kDoorStepY = 575;
constexpr const char* kHandAtTheDoor = "1 move 132 650\n";

// The first frame at which a pet that has come out of the case could be picked up at the door step: it has
// stepped out and has not walked, jumped or been carried away for the frames a pick-up takes; -1 when no pet stays.
long FirstStayAtTheDoor(const fs::path& trace, const std::vector<std::string>& pets, std::string& who)
{
    constexpr long kSettle = 10, kPickUpFrames = 24;
    for (const std::string& pet : pets) {
        const std::vector<uint8_t> bytes = testfiles::ReadFile(trace);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        long out = -1, left = -1;
        for (std::string line; std::getline(in, line);) {
            long frame = 0;
            char name[16] = {};
            int from = 0, to = 0;
            if (std::sscanf(line.c_str(), "%ld %15s state %d %d", &frame, name, &from, &to) != 4 || pet != name) continue;
            if (out < 0 && from == 16 && to == 0) out = frame;
            // Actions played in place keep the pet at the door; any other state moves it.
            else if (out >= 0 && to > 2) {
                left = frame;
                break;
            }
        }
        if (out >= 0 && (left < 0 || left > out + kSettle + kPickUpFrames)) {
            who = pet;
            return out + kSettle;
        }
    }
    return -1;
}

// The soak's pick-up at a frame: the hand goes to the door step, takes the pet there by the scruff with the right
// button, lifts it high over the floor and lets it go.
std::string PickUpAtTheDoor(long frame)
{
    std::string input = kHandAtTheDoor;
    const std::pair<long, std::string> steps[] = {
        {0, "move " + std::to_string(kDoorStepX) + " " + std::to_string(kDoorStepY)},
        {4, "press right"}, {8, "move 220 500"}, {12, "move 300 400"}, {16, "move 380 220"}, {20, "release right"}};
    for (const auto& [later, what] : steps) input += std::to_string(frame + later) + " " + what + "\n";
    return input;
}

// Then the hand takes the rope up where it lies and holds it out still above the floor: a cursor tug for a dog that
// wants one. The hungry dog eats first, as long as its meal takes, so the hand waits for the dog (201) to come for a
// tug and lets go five seconds after; the lines after these play as much later. A dog that never comes fails the run.
std::string RopeHeldOut(long from)
{
    return std::to_string(from) + " move 497 575\n" + std::to_string(from + 10) + " press left\n" +
           std::to_string(from + 20) + " move 497 570\n" + std::to_string(from + 21) +
           " wait 201 goal 103 within 1800\n" + std::to_string(from + 121) + " release left\n";
}

// Our dog and our cat as the content tool makes them, with attitudes that favour greeting and meeting each other
// (greeting a pet, idling together, greeting the user), numbered 201 and 202 and left out in the playpen, so that
// they come out at frames 1 and 80 of a run. `drives` can make one hungry or tired.
// Further `pet make` arguments for each of the two.
struct MeetingDrives {
    std::vector<std::string> dog, cat;
};

void MakeMeetingPets(ProgramRun& run, const MeetingDrives& drives = {})
{
    const std::vector<std::string> favour = {"--attitude", "33=100", "--attitude", "44=100", "--attitude", "36=100"};
    const struct {
        const char* name;
        const char* kind;
        const char* seed;
        std::vector<std::string> drives;
    } pets[] = {{"Rufus", "--dog", "3", drives.dog}, {"Misty", "--cat", "4", drives.cat}};
    uint8_t playpen[16] = {};
    for (int i = 0; i < 2; ++i) {
        const fs::path file = run.User() / "Adopted Kovi" / (std::string(pets[i].name) + ".pet");
        std::vector<std::string> make = {KOVI_CONTENT_TOOL, "pet",         "make",   "adult",     file.string(),
                                         pets[i].kind,      "--name",      pets[i].name, "--seed", pets[i].seed};
        make.insert(make.end(), favour.begin(), favour.end());
        make.insert(make.end(), pets[i].drives.begin(), pets[i].drives.end());
        ASSERT_EQ(testfiles::MakePetOnce(make), 0);
        const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
        LoadInfo info;
        KoviInfo record;
        ASSERT_EQ(ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record), PetFileStatus::Ok);
        info.id = int16_t(201 + i);
        std::string out;
        ASSERT_EQ(WritePetBytes(info, record, out), PetFileStatus::Ok);
        testfiles::WriteFile(file, out);
        playpen[2 * i] = uint8_t(info.id);
    }
    platform::SettingsStore store(run.Path("config") / "kovi5" / "settings");
    ASSERT_EQ(store.CreateKey(g_DataFile.GetFullKey()), platform::SettingsStatus::kOk);
    ASSERT_EQ(store.SetValue(g_DataFile.GetFullKey(), "Pets in Playpen", CDataFile::kTypeBinary, playpen,
                             sizeof playpen),
              platform::SettingsStatus::kOk);
}

// The soak's user root: our dog, hungry, and our cat, tired, saved ten minutes before the run starts so that they
// stay so, in the behaviour test room among its toys and the rope.
void PrepareSoak(ProgramRun& run, const fs::path& root)
{
    MakeMeetingPets(run, {{"--drive", "fullness=5"}, {"--drive", "energy=8"}});
    if (::testing::Test::HasFatalFailure()) return;
    run.SetRoot(root);
    const fs::path settings = run.Path("config") / "kovi5" / "settings";
    ASSERT_TRUE(behaviourroom::LeaveTheRoomReady(settings));
    std::vector<behaviourroom::RoomToy> toys = behaviourroom::StandardRoomToys();
    ASSERT_FALSE(toys.empty());
    std::istringstream rope(kSoakRope);
    std::string error;
    const std::vector<behaviourroom::RoomToy> more = behaviourroom::ReadRoomToys(rope, error);
    ASSERT_TRUE(error.empty()) << error;
    toys.insert(toys.end(), more.begin(), more.end());
    ASSERT_TRUE(behaviourroom::PlaceToysInTheRoom(settings, run.User(), toys));
}

// Our dog and our cat, with the attitudes that have them meet and greet, in the behaviour test room among its toys,
// 6000 frames (five minutes of play), the checker on: any broken rule (a running goal without a registered plan, a
// goal started twice in a frame and a step past its limit among them) fails the run and is named with its frame
// and pet. The user picks up a pet that stays by the case's door after coming out and lets it go, holds the rope
// out to the dog, then plays with the ball and the cheese. The program ends in the room and keeps it in the
// settings it saves.
TEST(HeadlessBehaviourRun, SoakOfTwoAdoptedPetsKeepsEveryBehaviourRule)
{
    testfiles::TempFolder temp;
    const fs::path root = behaviourroom::MakeRoomContentRoot(temp.Path());
    ASSERT_FALSE(root.empty());
    const std::vector<std::string> clock = {"--check-behaviour", "--start-time", std::to_string(kHeadlessBehaviourRunPetMadeAt + 600)};
    // Short runs with the hand waiting below the door find a seed on which a pet stays at the door step long
    // enough to be picked up there; the soak runs that seed with the same start.
    testfiles::WriteFile(temp / "door.txt", std::string(kHandAtTheDoor));
    std::string seed, pet, tried;
    long at = -1;
    for (const char* s : {"7", "8", "9"}) {
        ProgramRun look(temp / (std::string("look") + s));
        PrepareSoak(look, root);
        if (HasFatalFailure()) return;
        std::vector<std::string> args = {"--seed", s, "--frames", "150", "--input", (temp / "door.txt").string(),
                                         "--trace-behaviour", look.Path("trace.txt").string()};
        args.insert(args.end(), clock.begin(), clock.end());
        ASSERT_EQ(look.Run(args), 0) << look.Errors();
        tried += std::string(tried.empty() ? "" : ", ") + s;
        at = FirstStayAtTheDoor(look.Path("trace.txt"), {"202", "201"}, pet);
        if (at >= 0) {
            seed = s;
            break;
        }
    }
    ASSERT_GE(at, 0) << "no pet stayed at the door on seeds " << tried;

    // Then a ball held out and thrown, and the cheese held out, wiggled and brought down: fetching and training.
    testfiles::WriteFile(temp / "input.txt", PickUpAtTheDoor(at) + RopeHeldOut(at + 40) + Later(kInput, 1500) +
                                                 Later(BehaviourInput("fetch.txt"), 2000) +
                                                 Later(BehaviourInput("treat.txt"), 3000));
    ProgramRun run(temp / "run");
    PrepareSoak(run, root);
    if (HasFatalFailure()) return;
    std::vector<std::string> args = {"--seed", seed, "--frames", "6000", "--input", (temp / "input.txt").string(),
                                     "--trace-behaviour", run.Path("trace.txt").string()};
    args.insert(args.end(), clock.begin(), clock.end());
    EXPECT_EQ(run.Run(args), 0) << run.Errors();
    EXPECT_EQ(run.Errors().find("behaviour check:"), std::string::npos) << run.Errors();
    const std::vector<std::string> dog = HeadlessBehaviourRunPetLines(run.Path("trace.txt"), "201");
    const std::vector<std::string> cat = HeadlessBehaviourRunPetLines(run.Path("trace.txt"), "202");
    EXPECT_FALSE(dog.empty()) << "the dog came out";
    EXPECT_FALSE(cat.empty()) << "the cat came out";
    const auto starts = [](const std::vector<std::string>& lines, const std::string& goal) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind("goal start 0 " + goal + " ", 0) == 0; });
    };
    EXPECT_TRUE(starts(dog, "23")) << "the hungry dog eats";
    EXPECT_TRUE(starts(cat, "86") || starts(cat, "12")) << "the tired cat sleeps or naps";

    // Up to the pick-up the soak goes as the short run went: the pet is where that run left it.
    const auto until = [at](const fs::path& trace) {
        const std::vector<uint8_t> bytes = testfiles::ReadFile(trace);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line) && std::atol(line.c_str()) < at;) lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(until(run.Path("trace.txt")), until(temp / ("look" + seed) / "trace.txt"));
    // The pet at the door is held, with its goals off, and dropped when the hand lets go.
    const std::vector<std::string>& lifted = pet == "201" ? dog : cat;
    const auto held = std::find_if(lifted.begin(), lifted.end(), [](const std::string& line) {
        return line.rfind("state ", 0) == 0 && line.find(" 9 # ") != std::string::npos && line.ends_with(" StateHeld");
    });
    ASSERT_NE(held, lifted.end()) << "pet " << pet << " was not picked up at frame " << at + 4 << " (seed " << seed
                                  << ")";
    EXPECT_NE(std::find(held, lifted.end(), "goals off"), lifted.end());
    EXPECT_NE(std::find(held, lifted.end(), "state 9 10 # StateHeld StateDropped"), lifted.end());
    // The dog sees the rope held out and goes to it for a tug.
    EXPECT_TRUE(starts(dog, "103")) << "the dog wants to tug the rope the hand holds";
    EXPECT_NE(std::find(dog.begin(), dog.end(), "cmd Loco Tug Toy"), dog.end());

    platform::SettingsStore store(run.Path("config") / "kovi5" / "settings");
    platform::SettingValue area;
    ASSERT_EQ(store.QueryValue(g_DataFile.GetFullKey(), "Oberon's Area", area), platform::SettingsStatus::kOk);
    EXPECT_EQ(std::string(area.bytes.begin(), area.bytes.end()), std::string(behaviourroom::kRoomName) + '\0');
}

// The second a seeded run starts at.
constexpr int64_t kHeadlessBehaviourRunSeededRunStart = 1767225600;

// Our adult dog, as the content tool makes it, neglected past its threshold with its last attention two days
// before the run starts, and left out in the playpen so that it comes out at start-up.
void MakeNeglectedDog(ProgramRun& run)
{
    const fs::path file = run.User() / "Adopted Kovi" / "Biscuit.pet";
    ASSERT_EQ(testfiles::MakePetOnce({KOVI_CONTENT_TOOL, "pet", "make", "adult", file.string()}), 0);
    const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
    LoadInfo info;
    KoviInfo record;
    ASSERT_EQ(ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record), PetFileStatus::Ok);
    record.header[5] = 40;
    record.biorhythms[KoviInfoPOD::kNeglect].SetVal(90);
    const int32_t twoDaysBack = int32_t(kHeadlessBehaviourRunSeededRunStart - 2 * 86400 - 600);
    record.times[KoviInfoPOD::kLastPlayedTime] = twoDaysBack;
    record.times[5] = twoDaysBack;
    std::string out;
    ASSERT_EQ(WritePetBytes(info, record, out), PetFileStatus::Ok);
    testfiles::WriteFile(file, out);

    platform::SettingsStore store(run.Path("config") / "kovi5" / "settings");
    uint8_t ids[16] = {};
    ids[0] = uint8_t(info.id), ids[1] = uint8_t(uint16_t(info.id) >> 8);
    ASSERT_EQ(store.CreateKey(g_DataFile.GetFullKey()), platform::SettingsStatus::kOk);
    ASSERT_EQ(store.SetValue(g_DataFile.GetFullKey(), "Pets in Playpen", CDataFile::kTypeBinary, ids, sizeof ids),
              platform::SettingsStatus::kOk);
}

TEST(HeadlessBehaviourRun, ANeglectedPetIsGivenTheGoalsItsNeglectForcesTheSameWayTwice)
{
    testfiles::TempFolder temp;
    std::vector<std::vector<uint8_t>> traces;
    for (const char* name : {"first", "second"}) {
        ProgramRun run(temp / name);
        MakeNeglectedDog(run);
        const fs::path trace = run.Path("goals.txt");
        ASSERT_EQ(run.Run({"--seed", "7", "--frames", "2400", "--trace-behaviour", trace.string()}), 0)
            << run.Errors();
        traces.push_back(testfiles::ReadFile(trace));
    }
    EXPECT_EQ(traces[0], traces[1]);
    // Every goal generation forces acting neglected at 99 (or, by chance, the way out through the pet door).
    std::istringstream lines(std::string(traces[0].begin(), traces[0].end()));
    int neglected = 0, door = 0;
    for (std::string line; std::getline(lines, line);) {
        long frame = 0;
        int pet = 0, slot = 0, goal = 0, priority = 0;
        char verb[16] = {};
        if (std::sscanf(line.c_str(), "%ld %d goal %15s %d %d %d", &frame, &pet, verb, &slot, &goal, &priority) != 6 ||
            std::string(verb) != "add")
            continue;
        neglected += goal == 0 && priority == 99;
        door += goal == 25 && priority == 99;
    }
    EXPECT_GT(neglected, 0) << std::string(traces[0].begin(), traces[0].end()).substr(0, 2000);
    EXPECT_GE(neglected + door, 1);
}

} // namespace

namespace {

// A tom and a queen made by the content tool that like each other at the strongest (2/4 both ways) come out
// together, mate and both reach the conceiving state; the same seed gives the same run.
TEST(HeadlessBehaviourRun, TwoCatsThatLoveEachOtherMateAndBothConceiveTheSameWayTwice)
{
    testfiles::TempFolder temp;
    std::vector<std::vector<uint8_t>> traces;
    for (const char* name : {"first", "second"}) {
        ProgramRun run(temp / name);
        const fs::path tom = run.User() / "Adopted Kovi" / "Tom.pet", kit = run.User() / "Adopted Kovi" / "Kit.pet";
        const auto make = [](const fs::path& file, const char* pet, const char* seed, const char* sex,
                             const fs::path& likes, bool withAffinity) {
            std::vector<std::string> args = {KOVI_CONTENT_TOOL, "pet", "make", "adult", file.string(), "--cat",
                                             "--seed", seed, "--name", pet, "--sex", sex};
            if (withAffinity) args.insert(args.end(), {"--affinity", likes.string() + "=2/4"});
            return testfiles::MakePetOnce(args);
        };
        ASSERT_EQ(make(tom, "Tom", "11", "male", kit, false), 0);
        ASSERT_EQ(make(kit, "Kit", "12", "female", tom, true), 0);
        ASSERT_EQ(make(tom, "Tom", "11", "male", kit, true), 0);
        const fs::path trace = run.Path("mate.txt");
        ASSERT_EQ(run.Run({"--seed", "23", "--frames", "1600", "--trace-behaviour", trace.string(),
                           "--check-behaviour"}),
                  0)
            << run.Errors();
        EXPECT_EQ(run.Errors().find("behaviour check:"), std::string::npos) << run.Errors();
        traces.push_back(testfiles::ReadFile(trace));
    }
    EXPECT_EQ(traces[0], traces[1]);
    // Both run the mate plan under the mate goal and both enter the conceiving state.
    std::istringstream lines(std::string(traces[0].begin(), traces[0].end()));
    std::set<std::string> mating, conceiving;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string frame, pet, what;
        words >> frame >> pet >> what;
        if (line.find(" goal start 0 56 ") != std::string::npos) mating.insert(pet);
        if (what == "state" && line.find("StateConceive") != std::string::npos &&
            line.find(" 72 #") != std::string::npos)
            conceiving.insert(pet);
    }
    EXPECT_EQ(mating.size(), 2u) << std::string(traces[0].begin(), traces[0].end()).substr(0, 3000);
    EXPECT_EQ(conceiving, mating);
}

} // namespace
