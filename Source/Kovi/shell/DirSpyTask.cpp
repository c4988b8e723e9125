#include "Kovi/shell/DirSpyTask.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>
#include <vector>

#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"
#include "Engine/files/FindFiles.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Kovi/heredity/AdoptedPetFiles.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_CClo.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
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

// Owned by the main thread; the watcher threads touch only their own object and the stop event. Never destroyed:
// a process ended from inside the pump (the display went away) runs the exit handlers while the threads still run.
auto& g_watchers = *new std::array<std::unique_ptr<DirSpyTask>, DirSpyTask::eWatcherCount>;
// Watchers whose thread missed the stop budget (a loaded machine): the thread may still read its object, so it is
// never freed, not even at exit, but it stays reachable rather than leaked.
auto* const g_abandoned = new std::vector<std::unique_ptr<DirSpyTask>>;
platform::Event* g_stop = nullptr; // never freed: a thread that missed the stop budget may still read it
platform::WindowSystem* g_windows = nullptr;
platform::WindowHandle g_window = platform::kNoWindow;
std::atomic<uint32_t> g_nextThreadId{0x5000};

// How often a watcher without a wake-up descriptor looks at the stop event by itself, well inside the stop
// budget. One with it sleeps until a change comes or LockAllAndStop, the only one to set the stop, wakes it: a
// watcher that looked every second woke the whole idle program six times a second.
constexpr uint32_t kPollMs = 100;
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
        // Wait for a change or the stop (woken, or a short slice without a wake-up descriptor). The wait is on
        // the notifications themselves, so an idle watcher wakes nobody else.
        pollfd changesOrStop[] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        poll(changesOrStop, m_wake >= 0 ? 2 : 1, m_wake >= 0 ? -1 : static_cast<int>(kPollMs));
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
        if (i == eAdoptedPets) g_petFiles = ScanPetFolder(ResolveFolder(kWatchers[i].folder));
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
            g_abandoned->push_back(std::move(watcher));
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
        try {
            watcher->Refresh();
        } catch (ErrorType error) {
            // A refresh that fails still lets its watcher go on.
            XApex::ClearError();
            platform::Trace(platform::kTraceShell, "DirSpyTask: refreshing %s failed with error %d",
                            kWatchers[watcher->m_which].folder, static_cast<int>(error));
        }
        watcher->m_release.Set();
        return;
    }
    platform::Trace(platform::kTraceShell, "DirSpyTask: report from unknown watcher %ld", static_cast<long>(threadId));
}

void DirSpyTask::Refresh()
{
    platform::Trace(platform::kTraceShell, "DirSpyTask: refreshing %s", kWatchers[m_which].folder);
    const CShlGlobals* shl = Get_ShlGlobals();
    switch (m_which) {
    case eAdoptedPets: UpdateAdoptedPets(); break;
    case eToys: UpdateDownloadedToys("\\Resource\\Toyz", false); break;
    case eClothes:
        UpdateDownloadedToys("\\Resource\\Clothes", true);
        if (Sprite_CClo* closet = Get_g_Closet()) closet->mRefill = true;
        break;
    case eDogBreeds:
    case eCatBreeds:
        UpdateDownloadedPets(kWatchers[m_which].folder, m_which == eDogBreeds ? kLoadTypeDog : kLoadTypeCat);
        if (Sprite_Adpt* centre = Get_g_Adpt(); centre && shl && shl->mShlMode == eShlAdoption) centre->LoadKoviBMPs();
        break;
    case eAreas:
        // The user-made scenes first: they share the folder and extension of the scene modules.
        DownloadInfo::s_DownloadedUserArea.Find();
        UpdateDownloadedAreas("\\Resource\\Area");
        g_Oberon.LoadArea();
        if (g_WinMenu) g_WinMenu->BuildGotoMenu();
        break;
    default: break;
    }
}

namespace {

constexpr char kAdoptedFolder[] = "\\Adopted Kovi";
constexpr char kInvalidFolder[] = "\\Invalid Kovi II Kovi";
constexpr char kMissingBreedFolder[] = "\\Kovi Missing Breedz";

// Records that left the list: their sprites, sent away, are deleted by the world after the frame, so the records
// stay until the next refresh.
std::vector<std::unique_ptr<KoviInfo>> g_leftRecords;

// A pet file read by the refresh, and the listed pet it holds (null for a new pet).
struct ReadPet {
    std::string file;
    LoadInfo info;
    std::unique_ptr<KoviInfo> record;
    KoviInfo* listed = nullptr;
};

// A second edition's pet file: its load record carries the oldest stamp (at byte 792).
bool SecondEditionFile(const std::filesystem::path& path)
{
    uint8_t head[kLoadInfoBaseSize] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    const int32_t stamp = int32_t(uint32_t(head[792]) | uint32_t(head[793]) << 8 | uint32_t(head[794]) << 16 |
                                  uint32_t(head[795]) << 24);
    return stamp == kPetStampOldest;
}

std::string PetFileName(const char* name) { return DirSpyTask::SafePetName(name) + ".pet"; }

// The file of listed pet i: the one it was read from, else the one its name makes.
std::string OwnFile(int i)
{
    const char* file = AdoptedPetFiles::FileOf(KoviInfo::s_AdoptedPetKoviInfo[i].get());
    return file ? std::string(file) : PetFileName(KoviInfo::s_AdoptedPetLoadInfo[i].name);
}

bool ListedNameTaken(const std::string& name)
{
    for (const LoadInfo& info : KoviInfo::s_AdoptedPetLoadInfo)
        if (platform::SameNameIgnoringCase(std::string_view(info.name, strnlen(info.name, sizeof info.name)), name))
            return true;
    return false;
}

bool FileAmong(const std::vector<std::string>& files, const std::string& file)
{
    for (const std::string& f : files)
        if (platform::SameNameIgnoringCase(f, file)) return true;
    return false;
}

// The listed pet a file holds: the one with its GUID. A second edition's file has no GUID of its own (the reader
// makes one each time) and is not written until its pet is converted, so it holds the unconverted pet it names.
KoviInfo* ListedPetOf(const ReadPet& pet)
{
    for (int i = 0; i < KoviInfo::s_AdoptedPetKoviInfo.GetCount(); ++i) {
        KoviInfo* r = KoviInfo::s_AdoptedPetKoviInfo[i].get();
        if (!r || r->GetIsDependent()) continue;
        const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[i];
        const bool holds =
            pet.record->secondEditionData
                ? r->secondEditionData && platform::SameNameIgnoringCase(pet.file, OwnFile(i))
                : info.guid == pet.info.guid;
        if (holds) return r;
    }
    return nullptr;
}

// A record leaves the list: the sprites of its pet and young go too, and it stays until they are deleted.
void SendAway(std::unique_ptr<KoviInfo> record)
{
    if (!record) return;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites()) {
        if (!sprite || !sprite->GetIsKovi()) continue;
        const KoviInfo* r = static_cast<PetSprite*>(sprite)->GetKoviInfo();
        bool ours = r == record.get();
        for (const auto& young : record->offspring) ours = ours || (young && r == young.get());
        if (!ours) continue;
        // Its record is no longer the list's: the pet must not write it back or aim the list at it.
        static_cast<PetSprite*>(sprite)->mPetFlags |= PetSprite::kDontSaveInDestructor;
        sprite->SetShouldIBeDeleted(true);
    }
    g_leftRecords.push_back(std::move(record));
}

// A pet whose file changed stays out: its sprite and its young's take the records read anew (found by their
// GUIDs, which the reload keeps); a young the file no longer holds goes.
void Reload(std::unique_ptr<KoviInfo> old)
{
    if (!old) return;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites()) {
        if (!sprite || !sprite->GetIsKovi()) continue;
        auto* pet = static_cast<PetSprite*>(sprite);
        const KoviInfo* r = pet->GetKoviInfo();
        bool ours = r == old.get();
        for (const auto& young : old->offspring) ours = ours || (young && r == young.get());
        if (!ours) continue;
        const int index = pet->GetMyAdoptedPetIndex(true);
        if (index >= 0 && KoviInfo::s_AdoptedPetKoviInfo[index]) {
            pet->LoadKoviInfo(index);
            if (pet->GetKoviInfo() == KoviInfo::s_AdoptedPetKoviInfo[index].get()) continue;
        }
        pet->mPetFlags |= PetSprite::kDontSaveInDestructor;
        sprite->SetShouldIBeDeleted(true);
    }
    g_leftRecords.push_back(std::move(old));
}

// Posts the warnings a refresh raised to the stage window while it is in front; otherwise they stay pending until
// the program becomes active. A warning still pending from before was posted or waits for that already.
void RaiseWarnings(platform::WindowSystem* windows, bool folder, bool damaged, bool missingBreed)
{
    CDlgGlobals* dlg = Get_DlgGlobals();
    const CShlGlobals* shl = Get_ShlGlobals();
    if (!dlg) return;
    const struct {
        bool raised;
        bool& pending;
        intptr_t value;
    } warnings[] = {{folder, dlg->mAdoptedFolderWarningPending, 1},
                    {damaged, dlg->mImportDamagedWarningPending, 2},
                    {missingBreed, dlg->mImportMissingBreedWarningPending, 3}};
    const bool inFront = windows && shl && shl->mHwndCurrent != platform::kNoWindow && windows->IsActive() &&
                         windows->ForegroundWindow() == shl->mHwndCurrent;
    for (const auto& w : warnings) {
        if (!w.raised || w.pending) continue;
        w.pending = true;
        if (inFront)
            windows->PostMessage(shl->mHwndCurrent, platform::kMsgDeferredWarning, DirSpyTask::kMessageMark, w.value);
    }
}

} // namespace

void DirSpyTask::UpdateAdoptedPets()
{
    g_leftRecords.clear();
    const std::filesystem::path folder = ResolveFolder(kAdoptedFolder);
    DirSpyTask* watcher = g_watchers[eAdoptedPets].get();
    if (watcher && watcher->m_skip.exchange(false)) {
        platform::Trace(platform::kTraceShell, "DirSpyTask::UpdateAdoptedPets processing skipped");
        // The program wrote the folder itself: what is there now is what it knows.
        g_petFiles = ScanPetFolder(folder);
        return;
    }

    // Every pet file that reads; a second edition's file that is damaged or lacks its breed is moved aside.
    std::map<std::string, PetFileStamp> now = ScanPetFolder(folder);
    std::vector<ReadPet> read;
    std::vector<std::string> unread;
    bool damaged = false, missingBreed = false;
    int failures = 0;
    for (auto it = now.begin(); it != now.end();) {
        const std::string path = std::string(kAdoptedFolder) + "\\" + it->first;
        if (SecondEditionFile(folder / it->first)) {
            const int check = KoviInfo::CheckForValidV2Pet(path.c_str());
            if (check == -1 || check == 5) {
                if (KoviInfo::MoveBadKoviFile(path.c_str(), check == -1 ? kInvalidFolder : kMissingBreedFolder)) {
                    (check == -1 ? damaged : missingBreed) = true;
                    it = now.erase(it);
                    continue;
                }
            }
        }
        ReadPet pet;
        pet.file = it->first;
        pet.record = std::make_unique<KoviInfo>();
        if (KoviInfo::LoadAnAdoptedPet(path.c_str(), pet.info, *pet.record, nullptr, false)) {
            read.push_back(std::move(pet));
        } else {
            unread.push_back(it->first);
            ++failures;
        }
        ++it;
    }
    std::vector<std::string> files;
    for (const auto& entry : now) files.push_back(entry.first);
    for (ReadPet& pet : read) pet.listed = ListedPetOf(pet);

    // The folder is the truth, and nothing is written back over it: a pet whose file is gone was returned; a pet
    // whose own file changed takes what the file holds now; a file moved to another name renames its pet.
    bool changed = false;
    tlvector<LoadInfo>& infos = KoviInfo::s_AdoptedPetLoadInfo;
    for (int i = infos.GetCount() - 1; i >= 0; --i) {
        const KoviInfo* r = KoviInfo::s_AdoptedPetKoviInfo[i].get();
        if (!r || r->GetIsDependent()) continue;
        // A file that does not read (perhaps still being written) keeps its pet.
        bool held = FileAmong(unread, OwnFile(i));
        for (const ReadPet& pet : read) held = held || pet.listed == r;
        if (held) continue;
        platform::Trace(platform::kTraceShell, "UpdateAdoptedPets: no file holds %s any more: the pet is returned",
                        infos[i].name);
        SendAway(KoviInfo::RemoveAdoptedPet(i));
        changed = true;
    }
    for (ReadPet& pet : read) {
        if (!pet.listed) continue;
        const int i = KoviInfo::RecordIndex(pet.listed);
        const std::string own = OwnFile(i);
        if (platform::SameNameIgnoringCase(pet.file, own)) {
            // A listed pet's file that was not there at the last scan is the program's own new save.
            const auto known = g_petFiles.find(pet.file);
            if (known == g_petFiles.end() || known->second == now[pet.file]) continue;
            platform::Trace(platform::kTraceShell, "UpdateAdoptedPets: pet file %s changed, reloaded",
                            pet.file.c_str());
            Reload(KoviInfo::ReplaceRecord(i, pet.info, std::move(pet.record)));
            changed = true;
        } else if (FileAmong(files, own)) {
            platform::Trace(platform::kTraceShell, "UpdateAdoptedPets: %s is a copy of %s; nothing taken in",
                            pet.file.c_str(), infos[i].name);
        } else {
            const std::string stem = pet.file.substr(0, pet.file.size() - 4);
            platform::Trace(platform::kTraceShell, "UpdateAdoptedPets: %s is now %s", infos[i].name, stem.c_str());
            SafeStringCopy(infos[i].name, stem.c_str(), sizeof infos[i].name);
            // Its file is the one it moved to.
            AdoptedPetFiles::SetFileOf(pet.listed, pet.file.c_str());
            if (pet.listed->ancestry) pet.listed->ancestry->SetName(stem.c_str());
            changed = true;
        }
    }

    // A file that holds no listed pet holds a new one: it takes a free name and a new identity, and its file
    // becomes the one of that name.
    int taken = 0;
    for (ReadPet& pet : read) {
        if (pet.listed) continue;
        const std::filesystem::path target = PetFilePath(folder, pet.info.name, ListedNameTaken, pet.file);
        if (target.empty()) continue;
        const std::string name = target.stem().string();
        SafeStringCopy(pet.info.name, name.c_str(), sizeof pet.info.name);
        KoviInfo* record = pet.record.get();
        const int index = KoviInfo::AdoptNewPet(pet.info, std::move(pet.record));
        const std::string file = name + ".pet";
        // Names are found ignoring letter case: a file that differs from its new name only so is written in place.
        const bool renamed = !platform::SameNameIgnoringCase(pet.file, file);
        std::error_code ec;
        bool kept;
        if (record->secondEditionData) {
            // A second edition's pet is written only once converted: its file just takes the new name.
            if (renamed) std::filesystem::rename(folder / pet.file, folder / file, ec);
            kept = !ec;
        } else {
            kept = KoviInfo::SaveAnAdoptedPet(infos[index], *record, false);
        }
        if (!kept) {
            // The pet is not taken in, and its file stays as it is.
            g_leftRecords.push_back(KoviInfo::RemoveAdoptedPet(index));
            continue;
        }
        if (renamed && !record->secondEditionData) std::filesystem::remove(folder / pet.file, ec);
        ++taken;
        platform::Trace(platform::kTraceShell, "UpdateAdoptedPets: took in %s from %s", name.c_str(),
                        pet.file.c_str());
    }

    KoviInfo::FixUpVersionIIKovi(true);
    g_petFiles = ScanPetFolder(folder);
    if (failures > 0) platform::Trace(platform::kTraceShell, "UpdateAdoptedPets: %d pet files did not read", failures);
    if (!changed && taken == 0)
        platform::Trace(platform::kTraceShell, "UpdateAdoptedPets:  nothing saved because nothing changed");
    RaiseWarnings(g_windows ? g_windows : platform::Windows(), changed || taken > 0, damaged, missingBreed);
}

void DirSpyTask::FreeLeftRecords() { g_leftRecords.clear(); }

void DirSpyTask::NoteOwnWrite(const std::filesystem::path& file)
{
    const std::filesystem::path folder = ResolveFolder(kAdoptedFolder);
    if (folder.empty() || file.parent_path() != folder) return;
    std::error_code ec;
    PetFileStamp stamp;
    stamp.size = std::filesystem::file_size(file, ec);
    if (ec) return;
    stamp.written = std::filesystem::last_write_time(file, ec);
    if (!ec) g_petFiles[file.filename().string()] = stamp;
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
    list.SetCapacity(list.GetCount());
    DownloadInfo::SortAndCheckLists();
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
    DownloadInfo::s_DownloadedUserArea.Find();
}

std::string DirSpyTask::SafePetName(const std::string& name)
{
    std::string safe = MakeSafeFileName(name, kMostPetName);
    return safe.empty() ? "Pet" : safe;
}

std::filesystem::path DirSpyTask::PetFilePath(const std::filesystem::path& folder, const std::string& name,
                                              bool (*taken)(const std::string&), const std::string& ownFile,
                                              bool numbered)
{
    // File names are told apart ignoring letter case, as the path resolver finds them.
    std::vector<std::string> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (!platform::SameNameIgnoringCase(file, ownFile)) files.push_back(file);
    }
    const auto isFree = [&](const std::string& candidate) {
        if (taken && taken(candidate)) return false;
        for (const std::string& file : files)
            if (platform::SameNameIgnoringCase(file, candidate + ".pet")) return false;
        return true;
    };
    const std::string base = SafePetName(name);
    if (!numbered && isFree(base)) return folder / (base + ".pet");
    for (int n = 2; n < 100000; ++n) {
        const std::string number = std::to_string(n);
        // The number fits within the longest name.
        const std::string numbered = SafePetName(MakeSafeFileName(base, kMostPetName - number.size())) + number;
        if (isFree(numbered)) return folder / (numbered + ".pet");
    }
    return {};
}
