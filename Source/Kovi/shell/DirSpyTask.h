// The six folder watchers: threads that wait for file-name changes in the pet and content folders and report
// each change to the main thread (message 2143), which refreshes its lists while the watcher waits. A watcher
// locked by the main thread holds its report until it is released, so the program's own writes go unreported.
// The main thread owns the watcher objects: shutdown stops, joins and then destroys them.
// The adopted-pets refresh takes in the pets of new files under free names and new identities, reloads a pet
// whose file changed, lets a pet whose file is gone be returned, moves bad second-edition files aside and raises
// the folder and import warnings; it writes nothing back over the user's files. The module refreshes bring their
// catalogue list in line with their folder and sort the catalogue; then the closet refills, the adoption centre
// reloads its breed pictures, or the world builds the new scenes and the Goto menu is rebuilt.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Platform/Event.h"
#include "Platform/WindowMessages.h"

namespace platform {
class WindowSystem;
}

class DirSpyTask {
public:
    enum EWatcher { eAdoptedPets, eToys, eClothes, eDogBreeds, eCatBreeds, eAreas, eWatcherCount };
    // First parameter of the watchers' messages.
    static constexpr uintptr_t kMessageMark = 0x84A50000u;
    // How long shutdown waits for all watchers together.
    static constexpr uint32_t kStopBudgetMs = 250;

    DirSpyTask(EWatcher which, const std::filesystem::path& folder, platform::Event& stop);
    ~DirSpyTask();
    DirSpyTask(const DirSpyTask&) = delete;
    DirSpyTask& operator=(const DirSpyTask&) = delete;

    // Starts the six watchers on the program's folders, posting to the shell's main window.
    static void CreateAllThreads();
    // The same, posting to `window` of `windows` (the folders come from the path resolver).
    static void CreateAllThreads(platform::WindowSystem* windows, platform::WindowHandle window);
    // Locks every watcher, signals stop, joins each thread within the budget and destroys the watchers.
    // Answers how many threads were joined.
    static int LockAllAndStop();
    static void Lock(EWatcher watcher);
    // Unlocks a watcher; with skipNextScan its next adopted-pets refresh does not scan the folder.
    static void Release(EWatcher watcher, bool skipNextScan = false);
    static bool IsLocked(EWatcher watcher);
    static bool IsRunning(EWatcher watcher);
    // The thread id a watcher reports with (0 when it does not exist).
    static uint32_t ThreadIdOf(EWatcher watcher);
    // A watcher reported a change of its folder (its thread id): refresh, then let it wait again.
    static void Handle_WM_USER_DIRCHANGE(intptr_t threadId);

    // Brings the adopted-pet list in line with its folder (see above).
    static void UpdateAdoptedPets();
    // The program wrote this pet file itself: the next refresh takes it as it stands now, not as a change.
    static void NoteOwnWrite(const std::filesystem::path& file);
    // Deletes the records that left the list, once no sprite can hold one (at shutdown, before the modules go).
    static void FreeLeftRecords();
    static void UpdateDownloadedToys(const char* folder, bool clothes);
    static void UpdateDownloadedPets(const char* folder, int loadType);
    static void UpdateDownloadedAreas(const char* folder);

    // The save path for a pet named `name` in `folder`: the name is reduced to one plain file-name component
    // (separators, "..", drive colons and control characters dropped), then numbered from 2 upward while a file
    // of the folder (letter case ignored; `ownFile` aside) or, by `taken`, an adopted pet has it. Empty when no
    // number is free. `numbered`: the name always takes a number.
    static std::filesystem::path PetFilePath(const std::filesystem::path& folder, const std::string& name,
                                             bool (*taken)(const std::string&) = nullptr,
                                             const std::string& ownFile = {}, bool numbered = false);
    // A pet's name as the plain file-name component its file is named by.
    static std::string SafePetName(const std::string& name);
    static constexpr size_t kMostPetName = 64;

private:
    void Run();
    void Report(uint32_t id, uintptr_t first, intptr_t second);
    void Refresh();

    EWatcher m_which;
    std::filesystem::path m_folder;
    platform::Event m_enable{platform::Event::kManualReset, true};
    platform::Event m_release{platform::Event::kAutoReset, false};
    platform::Event& m_stop;
    std::atomic<uint32_t> m_threadId{0};
    std::atomic<bool> m_locked{false};
    std::atomic<bool> m_skip{false};
    std::atomic<bool> m_ended{false};
    int m_notify = -1;
    int m_wake = -1; // written by LockAllAndStop, so a waiting thread sees the stop at once
    int m_watchError = 0;
    std::thread m_thread;
};
