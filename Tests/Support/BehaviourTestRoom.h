// The room the behaviour tests run the program in: a content root of the test's own that holds the build's
// content and the test scene "Behaviour Test", and the settings that start the program in that room.
#pragma once
#include "Engine/files/CDataFile.h"
#include "Kovi/world/Host.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/SettingsStore.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace behaviourroom {

constexpr const char* kRoomName = "Behaviour Test";

// `folder`/root: the build's content root (hard links where the file system allows, else copies: the program
// refuses files whose real place lies outside its roots) with the test scene beside our scenes. Answers the root,
// or an empty path when it could not be made.
inline std::filesystem::path MakeRoomContentRoot(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = folder / "root";
    const std::string scene = std::string(kRoomName) + ".env";
    for (fs::copy_options how : {fs::copy_options::create_hard_links, fs::copy_options::none}) {
        fs::remove_all(root, ec);
        ec.clear();
        fs::copy(KOVI_BUILD_ROOT, root, fs::copy_options::recursive | how, ec);
        if (!ec) fs::copy_file(fs::path(KOVI_TEST_MODULES) / scene, root / "Resource" / "Area" / scene, ec);
        if (!ec) return root;
    }
    return {};
}

// Writes into the settings file `settings` (made if missing) that the program starts in the room. Answers
// whether it was written.
inline bool LeaveTheRoomReady(const std::filesystem::path& settings)
{
    std::filesystem::create_directories(settings.parent_path());
    platform::SettingsStore store(settings);
    const char* key = g_DataFile.GetFullKey();
    const std::string room(kRoomName);
    return store.CreateKey(key) == platform::SettingsStatus::kOk &&
           store.SetValue(key, "Oberon's Area", CDataFile::kTypeString, kRoomName, room.size() + 1) ==
               platform::SettingsStatus::kOk;
}

// A toy the room starts with, as the room's saved contents keep it: its module and item, where it stands, and the
// adjectives that make it what it is (every other adjective unset, as a toy starts).
struct RoomToy {
    const char* module;
    int item;
    const char* name;
    XRect rect;
    std::vector<std::pair<EAdj, int>> adjectives;
};

// Our food bowl, water bowl, ball, chew block, cheese treat, a toy a pet may spray and a mouse-like toy, spread
// over the open floor left of the table.
inline std::vector<RoomToy> StandardRoomToys()
{
    constexpr const char* food = "\\Resource\\Toyz\\Kovi Food.toy";
    constexpr const char* toys = "\\Resource\\Toyz\\Kovi Toys.toy";
    return {
        {food, 0, "Food Bowl", XRect(180, 560, 240, 590),
         {{eAdjToyz, 5}, {eAdjFlavor, 2}, {eAdjEdible, 100}, {eAdjTasty, 60}, {eAdjSize, 30}}},
        {food, 1, "Water Bowl", XRect(90, 600, 150, 630),
         {{eAdjToyz, 5}, {eAdjFlavor, 14}, {eAdjEdible, 100}, {eAdjLiquid, 100}, {eAdjSize, 30}}},
        {food, 2, "Cheese", XRect(420, 640, 450, 660),
         {{eAdjToyz, 14}, {eAdjFlavor, 3}, {eAdjEdible, 100}, {eAdjTasty, 95}, {eAdjSize, 5}}},
        {toys, 0, "Ball", XRect(300, 520, 330, 550),
         {{eAdjRound, 100}, {eAdjBounce, 90}, {eAdjSwatty, 90}, {eAdjChew, 40}, {eAdjSize, 10}}},
        {toys, 1, "Block", XRect(520, 600, 560, 640), {{eAdjChew, 90}, {eAdjSize, 20}}},
        {toys, 0, "Ball", XRect(600, 700, 630, 730), {{eAdjToyz, 27}, {eAdjSize, 10}}},
        {toys, 1, "Block", XRect(760, 680, 800, 720), {{eAdjMouselike, 95}, {eAdjSize, 10}}},
    };
}

// Writes the toys as the room's saved contents: the count into the settings file, the records beside it. A list
// of more than two records is too long for one setting and lives in a file of the user root's keys folder, named
// by the setting, as the program itself keeps it. Answers whether all was written.
inline bool PlaceToysInTheRoom(const std::filesystem::path& settings, const std::filesystem::path& userRoot,
                               const std::vector<RoomToy>& toys)
{
    namespace fs = std::filesystem;
    std::vector<uint8_t> bytes(toys.size() * VrelInfo::kSize);
    for (size_t i = 0; i < toys.size(); ++i) {
        VrelInfo record;
        std::snprintf(record.DName, sizeof record.DName, "%s", toys[i].module);
        std::snprintf(record.name, sizeof record.name, "%s", toys[i].name);
        record.itemNumber = toys[i].item;
        record.sessionID = int16_t(300 + i);
        record.drawRect = toys[i].rect;
        for (int& value : record.adjValues) value = -1;
        record.adjValues[eAdjDensity] = 50;
        record.adjValues[eAdjThickness] = 0;
        for (const auto& [adj, value] : toys[i].adjectives) record.adjValues[adj] = value;
        record.Write(bytes.data() + i * VrelInfo::kSize);
    }
    fs::create_directories(settings.parent_path());
    platform::SettingsStore store(settings);
    const char* key = g_DataFile.GetFullKey();
    const std::string host = std::string("Host ") + kRoomName + "'s ";
    const std::string listName = host + "VrelInfo";
    const uint32_t n = uint32_t(toys.size());
    const uint8_t count[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    if (store.CreateKey(key) != platform::SettingsStatus::kOk ||
        store.SetValue(key, (host + "ListSize").c_str(), CDataFile::kTypeBinary, count, sizeof count) !=
            platform::SettingsStatus::kOk)
        return false;
    if (bytes.size() < CDataFile::kLargeValueSize)
        return store.SetValue(key, listName.c_str(), CDataFile::kTypeBinary, bytes.data(), bytes.size()) ==
               platform::SettingsStatus::kOk;
    const fs::path file = userRoot / "Resource" / "Keys" / (listName + ".lkv");
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    const std::string marker = file.string();
    return store.SetValue(key, listName.c_str(), CDataFile::kTypeString, marker.c_str(), marker.size() + 1) ==
           platform::SettingsStatus::kOk;
}

} // namespace behaviourroom
