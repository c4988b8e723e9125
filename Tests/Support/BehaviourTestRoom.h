// The room the behaviour tests run the program in: a content root of the test's own that holds the build's
// content and the test scene "Behaviour Test", and the settings that start the program in that room.
#pragma once
#include "Engine/files/CDataFile.h"
#include "Platform/SettingsStore.h"

#include <filesystem>
#include <string>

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

} // namespace behaviourroom
