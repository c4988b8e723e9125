// The program run headless in the behaviour test room with one dog, as playful as a dog gets, and a ball it does
// not care for lying on the floor. The dog picks the ball up, carries it off the screen and comes back with a stick
// or a bone; the ball does not come back, and the room the program saves holds the new toy and not the ball. One
// seed gives one run.
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Support/BehaviourTestRoom.h"
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The ball of our toy module is catalogue item 4101.
constexpr int kSwitchToyProgramRunBallClass = 4101;
// The second a seeded run's clock starts at.
constexpr long kSwitchToyProgramRunRunStart = 1767225600;
constexpr const char* kSwitchToyProgramRunRoomToys = R"(toys 0 "Ball"        300 520 330 550  Round=100 Bounce=90 Swatty=90 Chew=40 Size=10
)";

struct SwitchRun {
    int status = -1;
    std::string output;
    std::string trace;
    std::vector<std::string> savedToys; // the names of the toys the room was saved with
};

// The names of the records of the room's saved contents, from the settings file or the keys file it points to.
std::vector<std::string> SavedRoomToys(const fs::path& settings)
{
    platform::SettingsStore store(settings);
    const char* key = g_DataFile.GetFullKey();
    const std::string host = std::string("Host ") + behaviourroom::kRoomName + "'s ";
    platform::SettingValue count, list;
    if (store.QueryValue(key, host + "ListSize", count) != platform::SettingsStatus::kOk || count.bytes.size() != 4 ||
        store.QueryValue(key, host + "VrelInfo", list) != platform::SettingsStatus::kOk)
        return {};
    // A long list lives in a file of its own that the setting names.
    if (list.type == CDataFile::kTypeString)
        list.bytes = testfiles::ReadFile(std::string(list.bytes.begin(), std::find(list.bytes.begin(), list.bytes.end(), 0)));
    const std::vector<uint8_t>& c = count.bytes;
    const int32_t n = int32_t(c[0] | c[1] << 8 | c[2] << 16 | uint32_t(c[3]) << 24);
    tlvector<VrelInfo> records;
    if (!VrelInfo::ReadList(list.bytes.data(), list.bytes.size(), n, records)) return {};
    std::vector<std::string> names;
    for (const VrelInfo& record : records) names.push_back(record.name);
    return names;
}

SwitchRun RunSwitch(const fs::path& folder, int seed)
{
    SwitchRun run;
    const fs::path user = folder / "user";
    const fs::path adopted = programrun::MakeUserFolders(folder);
    // Playfulness (trait 10) at 99, fond of switching toys, the ball known and disliked; fed and rested, as saved
    // ten minutes before the run's clock starts, so that hunger does not hold the dog back.
    if (testfiles::MakePetOnce({KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Rex.pet").string(), "--dog",
                                 "--name", "Rex", "--seed", "5", "--trait", "10=99", "--attitude", "100=100", "--toy",
                                 std::to_string(kSwitchToyProgramRunBallClass) + "=0", "--drive", "fullness=100", "--drive", "energy=100",
                                 "--saved-at", std::to_string(kSwitchToyProgramRunRunStart - 10 * 60)}) != 0)
        return run;
    const fs::path root = behaviourroom::PrepareRoomRun(folder, user, kSwitchToyProgramRunRoomToys);
    if (root.empty()) return run;
    const fs::path trace = folder / "sw.txt";
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--root", root.string(), "--user", user.string(), "--seed", std::to_string(seed), "--frames",
         "9000", "--trace-behaviour", trace.string(), "--check-behaviour"},
        programrun::FolderEnvironment(folder),
        folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);
    run.savedToys = SavedRoomToys(behaviourroom::RoomRunSettings(folder));
    return run;
}

// The plans the pet ran, in order, while the first switch goal it started ran; empty when it never started one. A
// higher goal may push the switch down for a while: the plans of that goal are not the switch's, and the switch
// goes on when it comes back on top (it ends only when it finishes or is deleted).
std::vector<int> PlansOfTheFirstSwitch(const std::string& trace)
{
    std::vector<int> plans;
    bool running = false;
    bool pushedDown = false;
    std::string pet;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        long frame = 0;
        std::string who, what, verb;
        if (!(f >> frame >> who >> what)) continue;
        if (running && who != pet) continue;
        if (what == "goal") {
            int slot = 0, goal = 0;
            f >> verb >> slot >> goal;
            if (!running && verb == "start" && goal == eGoalSwitchSprite) {
                running = true;
                pet = who;
            } else if (running && goal == eGoalSwitchSprite) {
                if (verb == "interrupt" && slot == 0) pushedDown = true;
                else if (verb == "resume" && slot == 0) pushedDown = false;
                else if ((verb == "finish" && slot == 0) || (verb == "delete" && (slot == 0 || pushedDown)))
                    return plans;
            }
        } else if (running && !pushedDown && what == "plan") {
            int plan = -1;
            if (f >> plan && (plans.empty() || plans.back() != plan)) plans.push_back(plan);
        }
    }
    return plans;
}

// The switch is offered only by the personality search, which a dog with a goal under way makes now and then (a
// 15 % draw every 200 frames, half of them idling searches instead), and the draw by weight may take another goal:
// the run looks on a few seeds for the first where the dog starts a switch at all, and that switch must go right.
TEST(SwitchToyProgramRun, APlayfulDogTakesTheBallItDislikesAwayAndComesBackWithAStickOrABoneTheSameWayTwice)
{
    const std::vector<int> seeds = {45, 2, 11};
    const auto run = [](int seed) {
        testfiles::TempFolder folder;
        return RunSwitch(folder.Path(), seed);
    };
    const auto [seed, found] = programrun::FirstSeedShowing(seeds, run, [](const SwitchRun& r) {
        return r.status == 0 && !PlansOfTheFirstSwitch(r.trace).empty();
    });
    ASSERT_GE(seed, 0) << "the dog never started a switch on " << programrun::SeedsTried(seeds);
    if (const char* keep = std::getenv("KOVI_KEEP_SWITCH_TRACE")) testfiles::WriteFile(keep, found.trace);
    EXPECT_EQ(found.output.find("behaviour check:"), std::string::npos) << found.output;
    // The ball lies free: the dog picks it up, then carries it off and back.
    const std::vector<int> expected = {ePlanPickUpSprite, ePlanSwitchSprite};
    EXPECT_EQ(PlansOfTheFirstSwitch(found.trace), expected) << "seed " << seed;
    bool newToy = false, ball = false;
    for (const std::string& name : found.savedToys) {
        newToy = newToy || name == "Stick" || name == "Bone";
        ball = ball || name == "Ball";
    }
    std::string saved;
    for (const std::string& name : found.savedToys) saved += " " + name;
    EXPECT_TRUE(newToy) << "the room was saved with:" << saved;
    EXPECT_FALSE(ball) << "the room was saved with:" << saved;

    const SwitchRun again = run(seed);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.trace, found.trace);
}

} // namespace
