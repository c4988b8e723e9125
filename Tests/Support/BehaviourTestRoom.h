// The room the behaviour tests run the program in: a content root of the test's own that holds the build's
// content and the test scene "Behaviour Test" (or the play room beside it), and the settings that start the
// program in that room.
#pragma once
#include "Engine/files/CDataFile.h"
#include "Kovi/world/Host.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/SettingsStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace behaviourroom {

constexpr const char* kRoomName = "Behaviour Test";
// The same room with a dig region over its earth patch (region 0) and the sink on the table.
constexpr const char* kPlayRoomName = "Play Test";

// `folder`/root: the build's content root (hard links where the file system allows, else copies: the program
// refuses files whose real place lies outside its roots) with the test scene `room` beside our scenes. Answers the
// root, or an empty path when it could not be made.
inline std::filesystem::path MakeRoomContentRoot(const std::filesystem::path& folder, const char* room = kRoomName)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = folder / "root";
    const std::string scene = std::string(room) + ".env";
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
inline bool LeaveTheRoomReady(const std::filesystem::path& settings, const char* room = kRoomName)
{
    std::filesystem::create_directories(settings.parent_path());
    platform::SettingsStore store(settings);
    const char* key = g_DataFile.GetFullKey();
    const std::string name(room);
    return store.CreateKey(key) == platform::SettingsStatus::kOk &&
           store.SetValue(key, "Oberon's Area", CDataFile::kTypeString, room, name.size() + 1) ==
               platform::SettingsStatus::kOk;
}

// A toy the room starts with, as the room's saved contents keep it: its module and item, where it stands, and the
// adjectives that make it what it is (every other adjective unset, as a toy starts).
struct RoomToy {
    std::string module;
    int item = 0;
    std::string name;
    XRect rect;
    std::vector<std::pair<EAdj, int>> adjectives;
};

// The toys of a table in the form of Support/behaviour_room_toys.txt. A line that does not read (an unknown module
// or adjective, a missing field) is named in `error`, and the table read so far is answered.
inline std::vector<RoomToy> ReadRoomToys(std::istream& in, std::string& error)
{
    std::vector<RoomToy> toys;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        std::string module;
        if (!(fields >> module) || module[0] == '#') continue;
        RoomToy toy;
        int left = 0, top = 0, right = 0, bottom = 0;
        if (module == "food") toy.module = "\\Resource\\Toyz\\Kovi Food.toy";
        else if (module == "toys") toy.module = "\\Resource\\Toyz\\Kovi Toys.toy";
        else if (module == "balltoys") toy.module = "\\Resource\\Toyz\\Kovi Ball Toys.toy";
        // A hole dug in the ground: the program makes it from the record's name alone.
        else if (module == "hole") toy.module = "hole";
        if (toy.module.empty() || !(fields >> toy.item >> std::quoted(toy.name) >> left >> top >> right >> bottom)) {
            error = "line " + std::to_string(number) + ": " + line;
            return toys;
        }
        toy.rect = XRect(left, top, right, bottom);
        std::string adjective;
        while (fields >> adjective) {
            const size_t equals = adjective.find('=');
            const std::string word = adjective.substr(0, equals);
            int found = -1;
            for (int a = 0; a < eAdjCount && found < 0; ++a)
                if (word == g_AdjectiveNames[a]) found = a;
            if (equals == std::string::npos || found < 0) {
                error = "line " + std::to_string(number) + ": no adjective " + adjective;
                return toys;
            }
            toy.adjectives.emplace_back(EAdj(found), std::atoi(adjective.c_str() + equals + 1));
        }
        toys.push_back(toy);
    }
    return toys;
}

// The room's toys from Support/behaviour_room_toys.txt: our food bowl, water bowl, cheese, ball, chew block, a toy a
// pet may spray and a mouse-like toy, spread over the open floor left of the table.
inline std::vector<RoomToy> StandardRoomToys()
{
    std::ifstream in(std::string(KOVI_TEST_FIXTURES) + "/Support/behaviour_room_toys.txt");
    std::string error;
    std::vector<RoomToy> toys = ReadRoomToys(in, error);
    if (!error.empty()) std::fprintf(stderr, "behaviour_room_toys.txt: %s\n", error.c_str());
    return error.empty() ? toys : std::vector<RoomToy>();
}

// Writes the toys as the room's saved contents: the count into the settings file, the records beside it. A list
// of more than two records is too long for one setting and lives in a file of the user root's keys folder, named
// by the setting, as the program itself keeps it. Answers whether all was written.
inline bool PlaceToysInTheRoom(const std::filesystem::path& settings, const std::filesystem::path& userRoot,
                               const std::vector<RoomToy>& toys, const char* room = kRoomName)
{
    namespace fs = std::filesystem;
    std::vector<uint8_t> bytes(toys.size() * VrelInfo::kSize);
    for (size_t i = 0; i < toys.size(); ++i) {
        VrelInfo record;
        std::snprintf(record.DName, sizeof record.DName, "%s", toys[i].module.c_str());
        std::snprintf(record.name, sizeof record.name, "%s", toys[i].name.c_str());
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
    const std::string host = std::string("Host ") + room + "'s ";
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

// The room's toys for digging alone: a hole in the earth patch with a ball buried in it
// (Support/behaviour_room_play.txt); none lies about to play with instead.
inline std::vector<RoomToy> DiggingRoomToys()
{
    std::ifstream in(std::string(KOVI_TEST_FIXTURES) + "/Support/behaviour_room_play.txt");
    std::string error;
    const std::vector<RoomToy> toys = ReadRoomToys(in, error);
    if (!error.empty()) std::fprintf(stderr, "behaviour_room_play.txt: %s\n", error.c_str());
    return error.empty() ? toys : std::vector<RoomToy>();
}

// The settings file of a seeded run kept in `folder` (XDG_CONFIG_HOME is `folder`/config).
inline std::filesystem::path RoomRunSettings(const std::filesystem::path& folder)
{
    return folder / "config" / "kovi5" / "settings";
}

// Everything a seeded run in the room needs beside its pets: the content root, the settings that start the program
// in the room, and the toys of `table` (as ReadRoomToys reads it) placed in the room of `userRoot`. Answers the
// content root, or an empty path when any of it could not be made.
inline std::filesystem::path PrepareRoomRun(const std::filesystem::path& folder,
                                            const std::filesystem::path& userRoot, const char* table,
                                            const char* room = kRoomName)
{
    std::istringstream in(table);
    std::string error;
    const std::vector<RoomToy> toys = ReadRoomToys(in, error);
    const std::filesystem::path root = MakeRoomContentRoot(folder, room);
    const std::filesystem::path settings = RoomRunSettings(folder);
    if (!error.empty() || root.empty() || !LeaveTheRoomReady(settings, room) ||
        !PlaceToysInTheRoom(settings, userRoot, toys, room))
        return {};
    return root;
}

} // namespace behaviourroom
