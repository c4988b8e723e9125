// The behaviour test room's toys come from a text table, and the room holds every one of them once the program has
// started in it.
#include "Support/BehaviourTestRoom.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(BehaviourRoomToys, TheTableReadsItsToysAndNamesTheFirstLineItCannotRead)
{
    // The note and the blank line give no toys. Quotes let a name hold a blank, and the name=value
    // pairs after the four numbers of the rectangle are optional, as the Block line shows.
    std::istringstream good("# a note\n\n"
                            "food 2 \"Cheese Treat\" 420 640 450 660 Edible=100 Tasty=95\n"
                            "toys 1 Block 520 600 560 640\n");
    std::string error;
    const std::vector<behaviourroom::RoomToy> toys = behaviourroom::ReadRoomToys(good, error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(toys.size(), 2u);
    EXPECT_EQ(toys[0].module, "\\Resource\\Toyz\\Kovi Food.toy");
    EXPECT_EQ(toys[0].item, 2);
    EXPECT_EQ(toys[0].name, "Cheese Treat");
    EXPECT_EQ(toys[0].rect, XRect(420, 640, 450, 660));
    EXPECT_EQ(toys[0].adjectives, (std::vector<std::pair<EAdj, int>>{{eAdjEdible, 100}, {eAdjTasty, 95}}));
    EXPECT_EQ(toys[1].module, "\\Resource\\Toyz\\Kovi Toys.toy");
    EXPECT_TRUE(toys[1].adjectives.empty());

    const struct {
        const char* table;
        const char* error;
    } bad[] = {
        {"toys 1 Block 1 2 3 4\nshelf 0 Book 1 2 3 4\n", "line 2: shelf 0 Book 1 2 3 4"},
        {"toys 1 Block 1 2 3\n", "line 1: toys 1 Block 1 2 3"},
        {"toys 1 Block 1 2 3 4 Crunchy=5\n", "line 1: no adjective Crunchy=5"},
        {"toys 1 Block 1 2 3 4 Chew\n", "line 1: no adjective Chew"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.table);
        std::istringstream in(b.table);
        std::string why;
        behaviourroom::ReadRoomToys(in, why);
        EXPECT_EQ(why, b.error);
    }
}

TEST(BehaviourRoomToys, EveryToyOfTheTableIsInTheRoomAfterAStart)
{
    const std::vector<behaviourroom::RoomToy> table = behaviourroom::StandardRoomToys();
    // The room is filled from this same table, so a table cut short would shrink both sides of the
    // last comparison and go unnoticed.
    ASSERT_GE(table.size(), 7u) << "the table reads whole";

    testfiles::TempFolder temp;
    const fs::path folder = temp.Path();
    const fs::path user = folder / "user";
    const fs::path adopted = programrun::MakeUserFolders(folder);
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Rex.pet").string(), "--dog",
                                     "--name", "Rex", "--seed", "5"}),
              0);
    const fs::path root = behaviourroom::MakeRoomContentRoot(folder);
    const fs::path settings = folder / "config" / "kovi5" / "settings";
    ASSERT_FALSE(root.empty());
    // This call and the next prepare the settings folder that is read back below, so they must
    // come before the run.
    ASSERT_TRUE(behaviourroom::LeaveTheRoomReady(settings));
    ASSERT_TRUE(behaviourroom::PlaceToysInTheRoom(settings, user, table));
    // The input file holds a comment alone, so no input touches the toys during the ten frames.
    testfiles::WriteFile(folder / "input.txt", std::string("# no input\n"));
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--root", root.string(), "--user", user.string(), "--seed", "3", "--frames", "10",
         "--input", (folder / "input.txt").string()},
        programrun::FolderEnvironment(folder),
        folder / "output.txt");
    // The settings are opened only after the program has ended, so they hold what it left behind.
    ASSERT_EQ(finished.status, 0) << finished.output;

    // What the room holds as the program ends, read as the program keeps it: a long list in its own file.
    platform::SettingsStore store(settings);
    const std::string host = std::string("Host ") + behaviourroom::kRoomName + "'s ";
    platform::SettingValue count, list;
    ASSERT_EQ(store.QueryValue(g_DataFile.GetFullKey(), host + "ListSize", count), platform::SettingsStatus::kOk);
    ASSERT_EQ(count.bytes.size(), 4u);
    ASSERT_EQ(store.QueryValue(g_DataFile.GetFullKey(), host + "VrelInfo", list), platform::SettingsStatus::kOk);
    std::vector<uint8_t> bytes = list.bytes;
    // A string value is the path of the file that holds the list; otherwise the bytes are the list
    // itself. The path is read up to its zero byte.
    if (list.type == CDataFile::kTypeString) {
        const std::string file(reinterpret_cast<const char*>(list.bytes.data()));
        const std::string read = ReadWholeFile(file);
        bytes.assign(read.begin(), read.end());
    }
    tlvector<VrelInfo> held;
    // Built from the two low bytes, lowest first: 9 0 gives 9, and 1 1 gives 257.
    const int32_t n = count.bytes[0] | count.bytes[1] << 8;
    ASSERT_TRUE(VrelInfo::ReadList(bytes.data(), bytes.size(), n, held));

    // Each toy as the table gives it; each record held as the table's toy it is (its module, item, name and every
    // adjective the line sets), else as itself.
    auto describe = [](const behaviourroom::RoomToy& toy) {
        std::string line = toy.module + " " + std::to_string(toy.item) + " " + toy.name;
        for (const auto& [adj, value] : toy.adjectives) line += " " + std::string(g_AdjectiveNames[adj]) + "=" + std::to_string(value);
        return line;
    };
    std::vector<std::string> expected, found;
    for (const behaviourroom::RoomToy& toy : table) expected.push_back(describe(toy));
    for (const VrelInfo& record : held) {
        // A record starts as its module, item and name alone. It takes a table toy's line only if
        // those and each adjective set there agree, so a toy with a wrong adjective keeps the
        // short line and fails to match.
        std::string line = std::string(record.DName) + " " + std::to_string(record.itemNumber) + " " + record.name;
        for (const behaviourroom::RoomToy& toy : table)
            if (toy.module == record.DName && toy.item == record.itemNumber && toy.name == record.name &&
                std::all_of(toy.adjectives.begin(), toy.adjectives.end(),
                            [&](const auto& a) { return record.adjValues[a.first] == a.second; })) {
                line = describe(toy);
                break;
            }
        found.push_back(line);
    }
    // The room need not keep the table's order, so both lists are sorted. Doubles stay in, so a
    // toy held twice or lost still shows.
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

} // namespace
