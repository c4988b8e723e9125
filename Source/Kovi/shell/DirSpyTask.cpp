#include "Kovi/shell/DirSpyTask.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>
#include <system_error>

#include "Engine/files/FindFiles.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/xdownload.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

namespace {

struct WatcherSpec {
    const char* folder;
    const char* pattern;
};

constexpr WatcherSpec kWatchers[DirSpyTask::eWatcherCount] = {
    {"\\Adopted Kovi", "*.pet"},     {"\\Resource\\Toyz", "*.toy"}, {"\\Resource\\Clothes", "*.clo"},
    {"\\Resource\\Ruvo", "*.dog"},   {"\\Resource\\Mauk", "*.cat"}, {"\\Resource\\Area", "*.env"},
};

// Owned by the main thread; the watcher threads touch only their own object and the stop event.
std::unique_ptr<DirSpyTask> g_watchers[DirSpyTask::eWatcherCount];
platform::Event* g_stop = nullptr; // never freed: a thread that missed the stop budget may still read it
platform::WindowSystem* g_windows = nullptr;
platform::WindowHandle g_window = platform::kNoWindow;
std::atomic<uint32_t> g_nextThreadId{0x5000};

// How often a waiting watcher looks at the stop event by itself. A change or LockAllAndStop wakes it at once,
// so with its wake-up descriptor this is only a safety net; without one it must stay well inside the stop budget.
constexpr uint32_t kPollMs = 100;
constexpr uint32_t kWokenPollMs = 1000;
static_assert(kPollMs * 2 < DirSpyTask::kStopBudgetMs);
// How long a folder must stay unchanged before its changes are reported.
constexpr uint32_t kQuietMs = 30;

// What the adopted folder held after the last refresh: size and change time of each pet file.
struct PetFileStamp {
    uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool operator==(const PetFileStamp&) const = default;
};
std::map<std::string, PetFileStamp> g_petFiles;
bool g_petFilesKnown = false;

bool Valid(DirSpyTask::EWatcher w) { return w >= 0 && w < DirSpyTask::eWatcherCount; }

// Reads and drops every waiting notification; answers whether there was any.
bool DrainNotifications(int fd)
{
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return any;
        any = true;
    }
}

std::map<std::string, PetFileStamp> ScanPetFolder(const std::filesystem::path& folder)
{
    std::map<std::string, PetFileStamp> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!FindFiles::NameMatches("*.pet", name.c_str())) continue;
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        PetFileStamp stamp;
        stamp.size = it->file_size(fileEc);
        stamp.written = it->last_write_time(fileEc);
        files[name] = stamp;
    }
    return files;
}

std::filesystem::path ResolveFolder(const char* name)
{
    platform::ResolvedPath resolved = platform::ThePathResolver().ResolveForWriting(name, true);
    return resolved.Ok() ? resolved.path : std::filesystem::path();
}

} // namespace

DirSpyTask::DirSpyTask(EWatcher which, const std::filesystem::path& folder, platform::Event& stop)
    : m_which(which), m_folder(folder), m_stop(stop)
{
    std::error_code ec;
    if (!m_folder.empty()) std::filesystem::create_directories(m_folder, ec);
    m_threadId = g_nextThreadId.fetch_add(1);
    // Watching starts before the constructor returns, so a change made right after start-up is seen.
    m_notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int wd = m_notify < 0 || m_folder.empty()
                       ? -1
                       : inotify_add_watch(m_notify, m_folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                                                           IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR);
    if (wd < 0) {
        m_watchError = m_folder.empty() || errno == 0 ? ENOENT : errno;
        if (m_notify >= 0) close(m_notify);
        m_notify = -1;
    }
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_thread = std::thread([this] { Run(); });
}

DirSpyTask::~DirSpyTask()
{
    // Only destroyed after a join, or detached when the join budget ran out (the process is ending then).
    if (m_thread.joinable())
        m_thread.detach();
    else if (m_wake >= 0)
        close(m_wake);
}

void DirSpyTask::Report(uint32_t id, uintptr_t first, intptr_t second)
{
    if (g_windows) g_windows->PostMessage(g_window, id, first, second);
}

void DirSpyTask::Run()
{
    const intptr_t id = m_threadId.load();
    const int fd = m_notify;
    if (m_watchError != 0) {
        Report(platform::kMsgWatcherDied, static_cast<uintptr_t>(m_watchError), id);
        m_ended = true;
        return;
    }
    platform::Event* stopOrEnable[] = {&m_stop, &m_enable};
    platform::Event* stopOrRelease[] = {&m_stop, &m_release};
    for (;;) {
        // Wait for a change or the stop; the slice keeps shutdown prompt. The wait is on the notifications
        // themselves, so an idle watcher wakes nobody else.
        pollfd changesOrStop[] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        poll(changesOrStop, m_wake >= 0 ? 2 : 1, static_cast<int>(m_wake >= 0 ? kWokenPollMs : kPollMs));
        if (m_stop.IsSet()) break;
        if (!DrainNotifications(fd)) continue;
        // A copy or save comes as several notifications: wait for the folder to go quiet, so they give one report.
        bool stopped = false;
        while (!(stopped = m_stop.Wait(kQuietMs)) && DrainNotifications(fd)) {
        }
        if (stopped) break;
        // A locked watcher holds its report until the main thread unlocks it.
        if (platform::Event::WaitAny(stopOrEnable, platform::Event::kInfinite) != 1) break;
        DrainNotifications(fd);
        m_locked = true;
        m_enable.Reset();
        Report(platform::kMsgFolderChanged, kMessageMark, id);
        if (platform::Event::WaitAny(stopOrRelease, platform::Event::kInfinite) != 1) break;
        m_enable.Set();
        m_locked = false;
    }
    close(fd);
    m_ended = true;
}

void DirSpyTask::CreateAllThreads()
{
    CShlGlobals* shl = Get_ShlGlobals();
    CreateAllThreads(platform::Windows(), shl ? shl->mMainWindow : platform::kNoWindow);
}

void DirSpyTask::CreateAllThreads(platform::WindowSystem* windows, platform::WindowHandle window)
{
    g_windows = windows;
    g_window = window;
    if (!g_stop) g_stop = new platform::Event(platform::Event::kManualReset, false);
    g_stop->Reset();
    for (int i = 0; i < eWatcherCount; ++i) {
        if (g_watchers[i]) continue;
        if (i == eAdoptedPets) {
            g_petFiles = ScanPetFolder(ResolveFolder(kWatchers[i].folder));
            g_petFilesKnown = true;
        }
        g_watchers[i] = std::make_unique<DirSpyTask>(static_cast<EWatcher>(i), ResolveFolder(kWatchers[i].folder),
                                                     *g_stop);
    }
}

int DirSpyTask::LockAllAndStop()
{
    for (int i = 0; i < eWatcherCount; ++i) Lock(static_cast<EWatcher>(i));
    if (g_stop) g_stop->Set();
    for (auto& watcher : g_watchers) {
        const uint64_t one = 1;
        if (watcher && watcher->m_wake >= 0 && write(watcher->m_wake, &one, sizeof one) < 0)
            platform::Trace(platform::kTraceShell, "DirSpyTask: watcher %d cannot be woken", int(watcher->m_which));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopBudgetMs);
    int joined = 0;
    for (auto& watcher : g_watchers) {
        if (!watcher) continue;
        while (!watcher->m_ended && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (watcher->m_ended && watcher->m_thread.joinable()) {
            watcher->m_thread.join();
            ++joined;
            watcher.reset();
        } else {
            // A thread that missed the budget keeps its object: it is left to the ending process.
            platform::Trace(platform::kTraceShell, "DirSpyTask: watcher %d did not stop in time", static_cast<int>(watcher->m_which));
            (void)watcher.release();
        }
    }
    g_windows = nullptr;
    g_window = platform::kNoWindow;
    return joined;
}

void DirSpyTask::Lock(EWatcher watcher)
{
    if (!Valid(watcher) || !g_watchers[watcher]) return;
    g_watchers[watcher]->m_locked = true;
    g_watchers[watcher]->m_enable.Reset();
}

void DirSpyTask::Release(EWatcher watcher, bool skipNextScan)
{
    if (!Valid(watcher) || !g_watchers[watcher]) return;
    DirSpyTask& w = *g_watchers[watcher];
    if (skipNextScan) w.m_skip = true;
    w.m_enable.Set();
    w.m_locked = false;
}

bool DirSpyTask::IsLocked(EWatcher watcher)
{
    return Valid(watcher) && g_watchers[watcher] && g_watchers[watcher]->m_locked;
}

bool DirSpyTask::IsRunning(EWatcher watcher)
{
    return Valid(watcher) && g_watchers[watcher] && !g_watchers[watcher]->m_ended;
}

uint32_t DirSpyTask::ThreadIdOf(EWatcher watcher)
{
    return Valid(watcher) && g_watchers[watcher] ? g_watchers[watcher]->m_threadId.load() : 0;
}

void DirSpyTask::Handle_WM_USER_DIRCHANGE(intptr_t threadId)
{
    for (auto& watcher : g_watchers) {
        if (!watcher || watcher->m_threadId != static_cast<uint32_t>(threadId)) continue;
        watcher->Refresh();
        watcher->m_release.Set();
        return;
    }
    platform::Trace(platform::kTraceShell, "DirSpyTask: report from unknown watcher %ld", static_cast<long>(threadId));
}

void DirSpyTask::Refresh()
{
    platform::Trace(platform::kTraceShell, "DirSpyTask: refreshing %s", kWatchers[m_which].folder);
    switch (m_which) {
    case eAdoptedPets: UpdateAdoptedPets(); break;
    case eToys: UpdateDownloadedToys("\\Resource\\Toyz", false); break;
    case eClothes: UpdateDownloadedToys("\\Resource\\Clothes", true); break;
    case eDogBreeds: UpdateDownloadedPets("\\Resource\\Ruvo", 1); break;
    case eCatBreeds: UpdateDownloadedPets("\\Resource\\Mauk", 0); break;
    case eAreas:
        // The user-made scenes first: they share the folder and extension of the scene modules.
        DownloadInfo::s_DownloadedUserArea.Find();
        UpdateDownloadedAreas("\\Resource\\Area");
        break;
    default: break;
    }
    if (m_which != eAdoptedPets) DownloadInfo::SortAndCheckLists();
    if (m_which == eAreas && g_WinMenu) g_WinMenu->BuildGotoMenu();
}

void DirSpyTask::UpdateAdoptedPets()
{
    DirSpyTask* watcher = g_watchers[eAdoptedPets].get();
    if (watcher && watcher->m_skip.exchange(false)) {
        platform::Trace(platform::kTraceShell, "DirSpyTask::UpdateAdoptedPets processing skipped");
        // The program wrote the folder itself: what is there now is what it knows.
        g_petFiles = ScanPetFolder(ResolveFolder(kWatchers[eAdoptedPets].folder));
        return;
    }
    const std::map<std::string, PetFileStamp> now = ScanPetFolder(ResolveFolder(kWatchers[eAdoptedPets].folder));
    if (!g_petFilesKnown) {
        g_petFiles = now;
        g_petFilesKnown = true;
        return;
    }
    // The folder is the truth: a removed file is a returned pet, a changed one is read again, a new one is
    // taken in. Nothing is saved back over the user's change.
    int added = 0, changed = 0, removed = 0;
    for (const auto& [name, stamp] : now) {
        auto it = g_petFiles.find(name);
        if (it == g_petFiles.end()) {
            ++added;
            platform::Trace(platform::kTraceShell, "UpdateAdoptedPets: new pet file %s", name.c_str());
        } else if (!(it->second == stamp)) {
            ++changed;
            platform::Trace(platform::kTraceShell, "UpdateAdoptedPets: pet file %s changed, reloaded", name.c_str());
        }
    }
    for (const auto& [name, stamp] : g_petFiles) {
        if (now.count(name)) continue;
        ++removed;
        platform::Trace(platform::kTraceShell, "UpdateAdoptedPets: pet file %s removed, pet returned", name.c_str());
    }
    g_petFiles = now;
    if (added + changed + removed == 0)
        platform::Trace(platform::kTraceShell, "UpdateAdoptedPets:  nothing saved because nothing changed");
}

namespace {

// Brings one catalogue list in line with a module folder: records of modules still there stay, modules not yet
// listed are read (through the catalogue, which passes over refused modules), and records of vanished modules of
// this kind go. The user-made scenes in the area folder are not modules.
void RefreshModuleList(DownloadInfo& list, const char* folder, const char* pattern, ELoadType loadType,
                       bool markEveryMatch, bool (*ofThisKind)(const LoadInfo&, ELoadType))
{
    const int known = list.GetCount();
    // Which of the known records still have their module; kept apart from the records, whose flags are theirs.
    std::vector<bool> seen(static_cast<size_t>(known), false);

    std::vector<std::string> found;
    std::error_code ec;
    const std::filesystem::path host = ResolveFolder(folder);
    for (std::filesystem::directory_iterator it(host, ec), end; !ec && !host.empty() && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fileEc;
        if (FindFiles::NameMatches(pattern, name.c_str()) && it->is_regular_file(fileEc)) found.push_back(name);
    }
    for (const std::string& name : found) {
        if (loadType == kLoadTypeArea && DownloadInfo::IsUserAreaFile(name.c_str())) continue;
        const std::string path = std::string(folder) + "\\" + name;
        bool matched = false;
        for (int i = 0; i < known; ++i) {
            const LoadInfo& info = list[i];
            if (!platform::SameNameIgnoringCase(std::string_view(info.DName, strnlen(info.DName, sizeof info.DName)),
                                                path))
                continue;
            seen[static_cast<size_t>(i)] = true;
            matched = true;
            if (!markEveryMatch) break;
        }
        if (!matched) list.AddModuleItems(path.c_str(), loadType);
    }
    for (int i = known - 1; i >= 0; --i)
        if (!seen[static_cast<size_t>(i)] && ofThisKind(list[i], loadType)) list.RemoveAt(i);
}

} // namespace

void DirSpyTask::UpdateDownloadedToys(const char* folder, bool clothes)
{
    auto kind = clothes ? +[](const LoadInfo& info, ELoadType) { return info.IsClothingSpec(); }
                        : +[](const LoadInfo& info, ELoadType) { return !info.IsClothingSpec(); };
    RefreshModuleList(DownloadInfo::s_DownloadedToyz, folder, clothes ? "*.clo" : "*.toy", kLoadTypeToy, true, kind);
}

void DirSpyTask::UpdateDownloadedPets(const char* folder, int loadType)
{
    const ELoadType type = loadType == kLoadTypeDog ? kLoadTypeDog : kLoadTypeCat;
    RefreshModuleList(DownloadInfo::s_DownloadedKovi, folder, type == kLoadTypeDog ? "*.dog" : "*.cat", type, false,
                      [](const LoadInfo& info, ELoadType t) { return info.loadType == t; });
}

void DirSpyTask::UpdateDownloadedAreas(const char* folder)
{
    RefreshModuleList(DownloadInfo::s_DownloadedArea, folder, "*.env", kLoadTypeArea, true,
                      [](const LoadInfo&, ELoadType) { return true; });
}

std::string DirSpyTask::SafePetName(const std::string& name)
{
    std::string safe = MakeSafeFileName(name, 64);
    return safe.empty() ? "Pet" : safe;
}

std::filesystem::path DirSpyTask::PetFilePath(const std::filesystem::path& folder, const std::string& name,
                                              bool (*taken)(const std::string&))
{
    const std::string base = SafePetName(name);
    std::error_code ec;
    std::filesystem::path candidate = folder / (base + ".pet");
    if (!std::filesystem::exists(candidate, ec) && !(taken && taken(base))) return candidate;
    for (int n = 2; n < 100000; ++n) {
        const std::string numbered = base + std::to_string(n);
        candidate = folder / (numbered + ".pet");
        if (!std::filesystem::exists(candidate, ec) && !(taken && taken(numbered))) return candidate;
    }
    return {};
}
