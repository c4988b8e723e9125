// The program run headless in the Family Room, the scene a user starts in: its first stock puts the pets' food and
// water bowls on the open floor, and a hungry dog left alone there eats from its bowl, digs in the planter and
// plays. One seed gives one run.
#include "Engine/files/CDataFile.h"
#include "Kovi/world/Host.h"
#include "Platform/SettingsStore.h"
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The pet is saved ten minutes before the run's clock starts, so it is as hungry as it was made.
constexpr long kFamilyRoomProgramRunRunStart = 1767225600;

struct RoomRun {
    int status = -1;
    std::string output;
    std::string trace;
    std::string dump; // the dog's file after the run, as the content tool lists it
};

fs::path UserFolder(const fs::path& folder)
{
    const fs::path adopted = programrun::MakeUserFolders(folder);
    return folder / "user";
}

programrun::Finished RunFamilyRoom(const fs::path& folder, int seed, int frames)
{
    return programrun::Run({KOVI_PROGRAM, "--headless", "--root", KOVI_BUILD_ROOT, "--user",
                            UserFolder(folder).string(), "--seed", std::to_string(seed), "--frames",
                            std::to_string(frames), "--start-time", std::to_string(kFamilyRoomProgramRunRunStart), "--trace-behaviour",
                            (folder / "trace.txt").string(), "--check-behaviour"},
                           programrun::FolderEnvironment(folder), folder / "output.txt");
}

// A hungry adult dog, alone: the only pet adopted, so it comes out of the case into the Family Room.
RoomRun RunHungryDog(const fs::path& folder, int seed, int frames)
{
    RoomRun run;
    const fs::path dog = UserFolder(folder) / "Adopted Kovi" / "Rex.pet";
    if (testfiles::MakePetOnce({KOVI_CONTENT_TOOL, "pet", "make", "adult", dog.string(), "--dog", "--name", "Rex",
                                "--seed", "5", "--drive", "fullness=5", "--saved-at",
                                std::to_string(kFamilyRoomProgramRunRunStart - 10 * 60)}) != 0)
        return run;
    const programrun::Finished finished = RunFamilyRoom(folder, seed, frames);
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(folder / "trace.txt");
    const programrun::Finished dump = programrun::Run({KOVI_CONTENT_TOOL, "pet", "dump", dog.string()},
                                                      programrun::Environment({}, {}), folder / "dump.txt");
    if (dump.status == 0) run.dump = dump.output;
    return run;
}

// The trace's lines that hold every one of `parts`.
std::vector<std::string> LinesWith(const std::string& trace, const std::vector<std::string>& parts)
{
    std::vector<std::string> found;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        bool all = true;
        for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) found.push_back(line);
    }
    return found;
}

// What the Family Room kept at exit, one record per toy lying in it.
std::vector<VrelInfo> RoomAtExit(const fs::path& folder)
{
    platform::SettingsStore store(folder / "config" / "kovi5" / "settings");
    platform::SettingValue count, list;
    if (store.QueryValue(g_DataFile.GetFullKey(), "Host Family Room's ListSize", count) !=
            platform::SettingsStatus::kOk ||
        count.bytes.size() != 4 ||
        store.QueryValue(g_DataFile.GetFullKey(), "Host Family Room's VrelInfo", list) !=
            platform::SettingsStatus::kOk)
        return {};
    std::vector<uint8_t> bytes = list.bytes;
    // A long list lies in a file of its own, which the value names.
    if (list.type == CDataFile::kTypeString)
        bytes = testfiles::ReadFile(std::string(list.bytes.begin(), std::find(list.bytes.begin(), list.bytes.end(), 0)));
    tlvector<VrelInfo> records;
    const int32_t n = count.bytes[0] | count.bytes[1] << 8 | count.bytes[2] << 16 | count.bytes[3] << 24;
    if (!VrelInfo::ReadList(bytes.data(), bytes.size(), n, records)) return {};
    return std::vector<VrelInfo>(records.begin(), records.end());
}

TEST(FamilyRoomProgramRun, TheFirstStockPutsBothBowlsOnTheOpenFloor)
{
    testfiles::TempFolder folder;
    UserFolder(folder.Path());
    const programrun::Finished run = RunFamilyRoom(folder.Path(), 7, 40);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<VrelInfo> room = RoomAtExit(folder.Path());
    // The room's furniture, as the scene draws it: the sofa, the table with its legs, the planter, the mouse hole.
    const XRect furniture[] = {XRect(50, 250, 470, 480), XRect(422, 486, 688, 622), XRect(880, 628, 1012, 744),
                               XRect(880, 398, 920, 432)};
    for (const char* bowl : {"Food Bowl", "Water Bowl"}) {
        SCOPED_TRACE(bowl);
        const VrelInfo* found = nullptr;
        for (const VrelInfo& record : room)
            if (std::strcmp(record.name, bowl) == 0) found = &record;
        ASSERT_NE(found, nullptr) << "the bowl is in the room";
        const XRect& at = found->drawRect;
        EXPECT_GT(at.bottom, 430) << "it stands on the floor, below the wall";
        EXPECT_LE(at.bottom, 768);
        EXPECT_TRUE(at.left >= 0 && at.right <= 1024);
        for (const XRect& piece : furniture)
            EXPECT_FALSE(at.left < piece.right && piece.left < at.right && at.top < piece.bottom &&
                         piece.top < at.bottom)
                << "clear of the furniture at " << piece.left << "," << piece.top;
    }
}

// The food bowl it bumps toward the viewer stops at the lowest floor line; the dog's first two wishes to bury
// something go to the water bowl, which it fails to take up, and it digs when it buries the food bowl (frame 4258).
TEST(FamilyRoomProgramRun, AHungryDogAloneEatsFromItsBowlDigsAndPlaysTheSameWayTwice)
{
    constexpr int seed = 2, frames = 4400;
    testfiles::TempFolder first, second;
    const RoomRun run = RunHungryDog(first.Path(), seed, frames);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;

    // It wants to eat, goes to the food bowl and eats from it; its file, saved at exit, holds the feeding.
    EXPECT_FALSE(LinesWith(run.trace, {" goal start ", "# eat"}).empty()) << "the dog wants to eat";
    EXPECT_FALSE(LinesWith(run.trace, {" cmd EatDrinkFromBowl Food Bowl"}).empty()) << "and eats from the bowl";
    EXPECT_NE(run.dump.find("\nvet BFED "), std::string::npos) << run.dump;
    // It digs (a hole can be made only in the planter) and plays with a toy.
    EXPECT_FALSE(LinesWith(run.trace, {" plan 21 0 ", "# dig"}).empty()) << "the dog digs";
    EXPECT_FALSE(LinesWith(run.trace, {" goal start ", "# playWithSprite"}).empty()) << "the dog plays";

    const RoomRun again = RunHungryDog(second.Path(), seed, frames);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.trace, run.trace);
}

} // namespace
