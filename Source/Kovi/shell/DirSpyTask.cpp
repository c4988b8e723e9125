#include "Kovi/shell/DirSpyTask.h"

#include "Platform/Trace.h"

namespace {

bool g_locked[DirSpyTask::eWatcherCount] = {};

} // namespace

// The watcher threads come with the folder watching; until then folders are read at start-up only.
void DirSpyTask::CreateAllThreads() {}

void DirSpyTask::LockAllAndStop()
{
    for (bool& locked : g_locked) locked = true;
}

void DirSpyTask::Lock(EWatcher watcher)
{
    if (watcher >= 0 && watcher < eWatcherCount) g_locked[watcher] = true;
}

void DirSpyTask::Release(EWatcher watcher, bool)
{
    if (watcher >= 0 && watcher < eWatcherCount) g_locked[watcher] = false;
}

bool DirSpyTask::IsLocked(EWatcher watcher) { return watcher >= 0 && watcher < eWatcherCount && g_locked[watcher]; }

void DirSpyTask::Handle_WM_USER_DIRCHANGE(intptr_t threadId)
{
    platform::Trace(platform::kTraceShell, "### Folder change from watcher %ld", static_cast<long>(threadId));
}

void DirSpyTask::UpdateAdoptedPets() {}
