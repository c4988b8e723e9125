// The folder watchers of the content and pet folders: so far only what start-up, shutdown and the window
// procedure ask of them. Each watcher can be locked (its refreshes wait) while the main thread works on its
// folder.
#pragma once
#include <cstdint>

class DirSpyTask {
public:
    enum EWatcher { eAdoptedPets, eToys, eClothes, eDogBreeds, eCatBreeds, eAreas, eWatcherCount };

    // Starts the six watchers.
    static void CreateAllThreads();
    // Locks every watcher, then tells them all to stop (shutdown).
    static void LockAllAndStop();
    static void Lock(EWatcher watcher);
    // Unlocks a watcher; with skipNextScan its next refresh does not scan the folder.
    static void Release(EWatcher watcher, bool skipNextScan = false);
    static bool IsLocked(EWatcher watcher);
    // A watcher reported a change of its folder (its thread id).
    static void Handle_WM_USER_DIRCHANGE(intptr_t threadId);
    // Refreshes the adopted-pet list from its folder.
    static void UpdateAdoptedPets();
};
