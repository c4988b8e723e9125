// The adopted-pet store: the pet files of "\Adopted Kovi\" read and written, and the two lists that name every
// adopted pet.
#include "Engine/core/KoviStrings.h"
#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"
#include "Engine/core/XTimestamp.h"
#include "Engine/files/FindFiles.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/heredity/AdoptedPetFiles.h"
#include "Kovi/heredity/Import.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/DirSpyTask.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ShellRequest.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/AtomicFile.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kAdoptedFolder[] = "\\Adopted Kovi";
constexpr char kReturnedFolder[] = "\\Returned Kovi";
constexpr char kRunAwayFolder[] = "\\RunAway Kovi";
constexpr char kMissingBreedFolder[] = "\\Kovi Missing Breedz";
// Where grown young wait, written whole, until their mother's file no longer holds them.
constexpr char kGrowingFolder[] = ".growing";
constexpr int kLoadTitle = 5527, kLoadText = 5528, kSaveTitle = 5536, kSaveText = 5513, kImportTitle = 5512,
              kImportText = 5554;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int16_t kFirstSessionID = 3000;
constexpr int64_t kUnknownFileTime = 0x7FFFFFFF;

struct PendingSave {
    LoadInfo info;
    XTSmartPtr<KoviInfo> record;
};
std::vector<PendingSave> g_pendingSaves;

bool g_reproducible = false;
int32_t g_stampCount = 0;
// The file each listed pet was read from, by record: a pet is written back to its own file, whatever its name
// would make of a new one.
std::map<const KoviInfo*, std::string> g_petFiles;

// Pets whose last save failed (and was not tried again with success), and whether any was left so at exit.
std::vector<const KoviInfo*> g_unsaved;
bool g_savesLost = false;
bool g_exitPass = false;

// The low 32 bits of a fine-grained counter: a stamp that tells two records apart.
int32_t PerformanceStamp()
{
    if (g_reproducible) return ++g_stampCount;
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    const int32_t stamp = int32_t(uint32_t(uint64_t(ticks)));
    return stamp ? stamp : 1;
}

int64_t Now() { return int64_t(XTimestamp::Now().GetTime()); }

int64_t WholeDays(int64_t from, int64_t to) { return (to - from) / kSecondsPerDay; }

int RunMode()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    return shl ? shl->mRunMode : CShlGlobals::kRunModeKovi;
}

bool InFrame() { return GetKoviApp().mInFrame; }

// The pet's file in the adopted-pets folder: the one it was read from, else its name made one plain file-name
// component.
std::string PetPath(const char* name, const KoviInfo* record = nullptr)
{
    const auto file = g_petFiles.find(record);
    if (record && file != g_petFiles.end()) return std::string(kAdoptedFolder) + "\\" + file->second;
    return std::string(kAdoptedFolder) + "\\" + DirSpyTask::SafePetName(name ? name : "") + ".pet";
}

void NoteSaved(const KoviInfo& record, bool saved)
{
    const auto at = std::find(g_unsaved.begin(), g_unsaved.end(), &record);
    if (saved && at != g_unsaved.end()) g_unsaved.erase(at);
    if (!saved && at == g_unsaved.end()) g_unsaved.push_back(&record);
}

// The later of a file's modification and change times, signed as the file system keeps them.
int64_t FileTime(const std::filesystem::path& path)
{
    // All equal: the listing order (by name) settles a clash.
    if (g_reproducible) return 0;
    return platform::LastChangeTime(path).value_or(kUnknownFileTime);
}

// A record's module path comes from the catalogue by load type and base name; a breed the catalogue lacks gets
// the path its base name makes, with the base name reduced to one plain component.
void FindBreed(LoadInfo& info)
{
    if (info.loadType != kLoadTypeCat && info.loadType != kLoadTypeDog) return;
    if (const LoadInfo* breed = DownloadInfo::FindLoadInfo(info.loadType, DownloadInfo::_MatchByName(info.BName))) {
        SafeStringCopy(info.DName, breed->DName, sizeof info.DName);
        return;
    }
    if (!IsSafeFileName(info.BName)) SafeStringCopy(info.BName, MakeSafeFileName(info.BName).c_str(), sizeof info.BName);
    info.ConstructDNameFromBName();
}

// A new identity for listed pet i: its load record, its own family-tree node, its young's mother nodes.
void GiveNewGuid(LoadInfo& info, KoviInfo& record)
{
    const XGUID old = info.guid;
    info.guid.Generate();
    if (record.ancestry) record.ancestry->guid = info.guid;
    record.instanceStamp = PerformanceStamp();
    for (const auto& young : record.offspring)
        if (young && young->ancestry && young->ancestry->mother && young->ancestry->mother->guid == old)
            young->ancestry->mother->guid = info.guid;
}

// Entry `added` against every listed one: of two with one session ID the later file gives its ID up, and of two
// with one GUID the later file takes a new one, until the entry clashes with none.
void SettleClashes(std::vector<int64_t>& times, int added)
{
    tlvector<LoadInfo>& infos = KoviInfo::s_AdoptedPetLoadInfo;
    tlvector<XTSmartPtr<KoviInfo>>& records = KoviInfo::s_AdoptedPetKoviInfo;
    for (int i = 0; i < added; ++i) {
        if (infos[added].id == -1) break;
        if (infos[i].id != infos[added].id) continue;
        const int later = times[size_t(added)] >= times[size_t(i)] ? added : i;
        infos[later].id = -1;
        records[later]->instanceStamp = PerformanceStamp();
    }
    for (bool clash = true; clash;) {
        clash = false;
        for (int i = 0; i < added; ++i) {
            if (infos[i].guid != infos[added].guid) continue;
            const int later = times[size_t(added)] >= times[size_t(i)] ? added : i;
            GiveNewGuid(infos[later], *records[later]);
            clash = true;
        }
    }
}

void Append(const LoadInfo& info, KoviInfo* record, int64_t time, std::vector<int64_t>& times)
{
    KoviInfo::s_AdoptedPetLoadInfo.Append(info);
    KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(record));
    times.push_back(time);
    SettleClashes(times, KoviInfo::s_AdoptedPetLoadInfo.GetCount() - 1);
}

// A day without play (or food) noted at a save raises neglect once, unless the pet is young or keeps young.
void NoteAbsence(KoviInfo& r, int last, int noted, int limit, int step, int64_t now)
{
    if (WholeDays(r.times[last], r.times[noted]) < 1) return;
    if (WholeDays(r.times[noted], now) >= 1 && r.biorhythms[KoviInfoPOD::kNeglect].GetVal() < r.header[limit] &&
        !r.GetIsDependent() && !r.offspring[0])
        r.biorhythms[KoviInfoPOD::kNeglect].Increment(r.header[step]);
    r.times[last] = r.times[noted];
}

// The load record of a parent's young: the parent's, with the young's own identity, name and breed.
LoadInfo YoungLoadInfo(const LoadInfo& parent, KoviInfo& young)
{
    LoadInfo info(parent);
    info.id = -1;
    if (young.ancestry) {
        info.guid = young.ancestry->guid;
        SafeStringCopy(info.name, young.ancestry->name ? young.ancestry->name : "", sizeof info.name);
        SafeStringCopy(info.BName, young.ancestry->breed ? young.ancestry->breed : "", sizeof info.BName);
    }
    FindBreed(info);
    SafeStringCopy(info.displayName, DownloadInfo::GetDisplayName(info.BName, info.loadType), sizeof info.displayName);
    young.isDependent = 1;
    return info;
}

bool GuidListed(const XGUID& guid)
{
    for (const LoadInfo& listed : KoviInfo::s_AdoptedPetLoadInfo)
        if (listed.guid == guid) return true;
    return false;
}

// Lists the young of the record at `parent` after everything else, each with a session ID of its own and a new
// GUID where its own is taken.
void ListYoungAnew(int parent)
{
    KoviInfo& record = *KoviInfo::s_AdoptedPetKoviInfo[parent];
    for (const auto& young : record.offspring) {
        if (!young) continue;
        LoadInfo info = YoungLoadInfo(KoviInfo::s_AdoptedPetLoadInfo[parent], *young);
        if (GuidListed(info.guid)) {
            info.guid.Generate();
            if (young->ancestry) young->ancestry->guid = info.guid;
        }
        info.id = GetNewSessionID(kFirstSessionID);
        KoviInfo::s_AdoptedPetLoadInfo.Append(info);
        KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(young.get()));
    }
}

// Whether a pet of its own file (not a young inside its parent's) is listed with this GUID.
bool ListedOnItsOwn(const XGUID& guid)
{
    for (int i = 0; i < KoviInfo::s_AdoptedPetLoadInfo.GetCount(); ++i)
        if (KoviInfo::s_AdoptedPetLoadInfo[i].guid == guid && !KoviInfo::s_AdoptedPetKoviInfo[i]->GetIsDependent())
            return true;
    return false;
}

// The young of a record fill its first slots, and its litter count (which the file writes that many young by) is
// their number.
void CloseUpYoung(KoviInfo& parent)
{
    auto& young = parent.offspring;
    const auto end = std::stable_partition(std::begin(young), std::end(young), [](const auto& y) { return y != nullptr; });
    if (end != std::begin(young) && !parent.GetIsPregnant()) parent.litterCount = int32_t(end - std::begin(young));
}

// A young listed by this pass (from entry `first`) with this GUID leaves its parent's record and the lists (`times`
// runs beside them): a file of its own holds it now. Entries of earlier passes may be out on stage, and stay.
void DropGrownYoung(const XGUID& guid, int first, std::vector<int64_t>& times)
{
    for (int i = KoviInfo::s_AdoptedPetKoviInfo.GetCount() - 1; i >= first; --i) {
        KoviInfo* young = KoviInfo::s_AdoptedPetKoviInfo[i].get();
        if (!young || !young->GetIsDependent() || !(KoviInfo::s_AdoptedPetLoadInfo[i].guid == guid)) continue;
        for (XTSmartPtr<KoviInfo>& entry : KoviInfo::s_AdoptedPetKoviInfo) {
            KoviInfo* parent = entry.get();
            if (!parent || parent == young) continue;
            for (auto& link : parent->offspring)
                if (link.get() == young) {
                    KoviInfo::s_AdoptedPetKoviInfo.RemoveAt(i);
                    KoviInfo::s_AdoptedPetLoadInfo.RemoveAt(i);
                    times.erase(times.begin() + i);
                    link.reset();
                    CloseUpYoung(*parent);
                    return;
                }
        }
    }
}

// Takes the entries of a record's young out of both lists.
void UnlistYoung(const KoviInfo& record)
{
    for (int i = KoviInfo::s_AdoptedPetKoviInfo.GetCount() - 1; i >= 0; --i)
        for (const auto& young : record.offspring)
            if (young && KoviInfo::s_AdoptedPetKoviInfo[i].get() == young.get()) {
                KoviInfo::s_AdoptedPetKoviInfo.RemoveAt(i);
                KoviInfo::s_AdoptedPetLoadInfo.RemoveAt(i);
                break;
            }
}

// The pet files of a folder, in name order.
std::vector<std::filesystem::path> PetFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fileEc;
        if (FindFiles::NameMatches("*.pet", name.c_str()) && it->is_regular_file(fileEc)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool ReadPetAt(const std::filesystem::path& file, LoadInfo& info, KoviInfo& record)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return in.good() || in.eof() ? ReadPetBytes(bytes, info, record) == PetFileStatus::Ok : false;
}

// Young that a growing up left waiting (a run ended between their mother's save and their own move): a young that a
// file of the folder holds already goes (its mother's, which still keeps it, or its own, written by a later save
// after the move failed), the others move into the folder under their names, never over another file.
void SettleGrownYoung(const std::filesystem::path& adopted)
{
    const std::filesystem::path waiting = adopted / kGrowingFolder;
    std::error_code ec;
    if (!std::filesystem::is_directory(waiting, ec)) return;
    platform::RemoveStaleTemporaries(waiting, [](std::string_view name) {
        return platform::IsReplacementTemporary(name, ".pet");
    });
    const std::vector<std::filesystem::path> young = PetFilesIn(waiting);
    std::vector<XGUID> held;
    if (!young.empty()) {
        for (const std::filesystem::path& file : PetFilesIn(adopted)) {
            LoadInfo info;
            KoviInfo record;
            if (!ReadPetAt(file, info, record)) continue;
            held.push_back(info.guid);
            for (const auto& y : record.offspring)
                if (y && y->ancestry) held.push_back(y->ancestry->guid);
        }
    }
    for (const std::filesystem::path& file : young) {
        // One written since this run started is another running copy's growing up, still between its steps.
        if (!platform::WrittenBeforeThisProcess(file)) continue;
        LoadInfo info;
        KoviInfo record;
        if (ReadPetAt(file, info, record) && std::find(held.begin(), held.end(), info.guid) != held.end()) {
            std::filesystem::remove(file, ec);
            continue;
        }
        const platform::MoveResult moved = platform::MoveIntoFolder(file, adopted, file.stem().string(), ".pet");
        platform::Trace(platform::kTraceFile, "a grown young waiting in %s %s", file.c_str(),
                        moved ? ("moved to " + moved.destination.string()).c_str() : "could not be moved");
    }
    std::filesystem::remove(waiting, ec); // only when empty
}

void ShowMissingBreedWarning()
{
    CDlgGlobals* dlg = Get_DlgGlobals();
    static bool show = true;
    WarnErr::WarningMessageWithShutoff(kErrImportMissingBreed, kImportTitle, kImportText,
                                       dlg ? &dlg->mWarnAboutNoBreed2 : &show);
}

} // namespace

namespace {

// Why the last pet file could not be written, when the system said; taken by the box that reports it.
std::string g_lastSaveFailure;
// A pet file that could not be written, with the system's reason: string 5599 + 82.
constexpr ErrorType kErrCantSaveBecause = static_cast<ErrorType>(82);

} // namespace

bool KoviInfo::SaveAPet(const char* path, const LoadInfo& info, KoviInfo& record)
{
    g_lastSaveFailure.clear();
    // The dates a load moves for the time away were moved up to now: the file says so, or the next load moves
    // them again.
    record.times[kLastSaved] = int32_t(Now());
    std::string bytes;
    const PetFileStatus made = WritePetBytes(info, record, bytes);
    if (made != PetFileStatus::Ok) {
        platform::Trace(platform::kTraceWarning, "SaveAPet: %s refused: a pet both pregnant and keeping young",
                        path ? path : "");
        return false;
    }
    const platform::ResolvedPath where = platform::ThePathResolver().ResolveForWriting(path ? path : "", true);
    if (!where.Ok()) {
        g_lastSaveFailure =
            std::string(path ? path : "") + ": " + std::make_error_code(std::errc::invalid_argument).message();
        return false;
    }
    platform::Trace(platform::kTraceFile, "<--- Writing Pet to Disk file %-42s --->", path);
    platform::AtomicFile file(where.path);
    std::filesystem::path backup = where.path;
    backup += ".bak";
    file.KeepBackup(backup);
    const bool written = file.Open() && file.Write(bytes.data(), bytes.size()) && file.Commit();
    if (written) {
        DirSpyTask::NoteOwnWrite(where.path);
        return true;
    }
    // The system's reason is what the user is told.
    if (file.Error()) g_lastSaveFailure = where.path.string() + ": " + file.Error().message();
    return false;
}

namespace {

// A pet file's bytes (none when it is empty or larger than any pet file); false when it cannot be opened.
bool ReadPetFile(const char* path, std::string& bytes, std::filesystem::path* full = nullptr)
{
    const platform::ResolvedPath where = platform::ThePathResolver().ResolveForReading(path ? path : "");
    if (!where.Ok()) return false;
    std::ifstream in(where.path, std::ios::binary);
    if (!in) return false;
    if (full) *full = where.path;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size > 0 && size_t(size) <= kMostPetFileBytes) {
        bytes.resize(size_t(size));
        in.read(bytes.data(), size);
        bytes.resize(size_t(in.gcount()));
    }
    return true;
}

// A damaged pet file whose backup (the file before its last save) reads: the user chooses between the backup and
// leaving the file as it is. Restoring keeps the damaged file beside it as NAME.pet.damaged (numbered when taken).
bool OfferBackup(const std::filesystem::path& file, PetFileStatus status, LoadInfo& info, KoviInfo& record,
                 const PetReadOptions& options)
{
    if (status != PetFileStatus::Corrupt && status != PetFileStatus::UnknownStamp) return false;
    std::filesystem::path backup = file;
    backup += ".bak";
    std::ifstream in(backup, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > kMostPetFileBytes) return false;
    LoadInfo backupInfo;
    KoviInfo backupRecord;
    if (ReadPetBytes(bytes, backupInfo, backupRecord, options) != PetFileStatus::Ok) return false;
    const char* title = KoviStringTableLookup(kLoadTitle);
    const std::string text = "The pet file " + file.string() + " is damaged, but its backup from before its last " +
                             "save reads well.\n\r\n\rRestore the backup? The damaged file is kept beside it.\n\r" +
                             "No leaves both files as they are, and the pet stays in its file.";
    if (XMessageBox(platform::kNoWindow, text, title ? title : "", kMbYesNo | kMbIconQuestion | kMbTaskModal) != kIdYes)
        return false;
    std::string name = file.filename().string();
    const platform::MoveResult kept = platform::MoveIntoFolder(file, file.parent_path(), name, ".damaged");
    if (!kept || platform::ReplaceFileContents(file, bytes.data(), bytes.size())) {
        platform::Trace(platform::kTraceWarning, "the backup of %s could not be restored", file.c_str());
        return false;
    }
    platform::Trace(platform::kTraceFile, "restored %s from its backup; the damaged file is %s", file.c_str(),
                    kept.destination.c_str());
    record.TakeRecord(backupRecord);
    info = backupInfo;
    return true;
}

} // namespace

int KoviInfo::CheckForValidV2Pet(const char* path)
{
    // Until the import is built this reads the file through the pet reader, which knows the second edition's form.
    std::string bytes;
    if (!ReadPetFile(path, bytes)) return -1;
    LoadInfo info;
    KoviInfo record;
    // Both species: a pet of the other edition is not a damaged one.
    switch (ReadPetBytes(bytes, info, record, PetReadOptions{})) {
    case PetFileStatus::Ok: return info.loadType;
    case PetFileStatus::BreedMissing: return 5;
    default: return -1;
    }
}

bool KoviInfo::LoadAnAdoptedPet(const char* path, LoadInfo& info, KoviInfo& record, int64_t* fileTime,
                                bool headerOnly)
{
    std::filesystem::path full;
    std::string bytes;
    if (!ReadPetFile(path, bytes, &full)) {
        WarnErr::ErrorMessageStr(kErrFileNotFound, path, kLoadTitle, kLoadText);
        return false;
    }
    const CShlGlobals* shl = Get_ShlGlobals();
    PetReadOptions options;
    options.headerOnly = headerOnly;
    options.runMode = RunMode();
    options.adopter = shl ? shl->mLastUserName : "";
    const PetFileStatus status = ReadPetBytes(bytes, info, record, options);
    switch (status) {
    case PetFileStatus::Ok:
        if (fileTime && !headerOnly) *fileTime = FileTime(full);
        return true;
    case PetFileStatus::WrongSpecies: return false;
    case PetFileStatus::BreedMissing:
        // The warning follows only a move that happened.
        if (MoveBadKoviFile(path, kMissingBreedFolder)) ShowMissingBreedWarning();
        return false;
    default:
        if (!headerOnly && OfferBackup(full, status, info, record, options)) {
            if (fileTime) *fileTime = FileTime(full);
            return true;
        }
        WarnErr::ErrorMessageStr(ErrorType(PetFileError(status)), path, kLoadTitle, kLoadText);
        return false;
    }
}

bool KoviInfo::MoveBadKoviFile(const char* file, const char* folder)
{
    platform::PathResolver& paths = platform::ThePathResolver();
    const platform::ResolvedPath from = paths.ResolveForReading(file ? file : "");
    const platform::ResolvedPath to = paths.ResolveForWriting(std::string(folder ? folder : "") + "\\x", true);
    if (!from.Ok() || !to.Ok()) return false;
    const platform::MoveResult moved = platform::MoveIntoFolder(from.path, to.path.parent_path());
    if (!moved) {
        platform::Trace(platform::kTraceWarning, "MoveBadKoviFile: %s not moved: %s", from.path.c_str(),
                        moved.error.message().c_str());
        return false;
    }
    return true;
}

int32_t KoviInfo::NewInstanceStamp() { return PerformanceStamp(); }

void KoviInfo::SetReproducible(bool reproducible)
{
    g_reproducible = reproducible;
    g_stampCount = 0;
}

void KoviInfo::LoadAdoptedPets()
{
    // What saves cut short by a kill left behind; the pet files themselves are whole either way.
    const platform::ResolvedPath folder = platform::ThePathResolver().ResolveForReading(kAdoptedFolder);
    if (folder.Ok()) {
        SettleGrownYoung(folder.path);
        platform::SettleInterruptedBackups(folder.path, ".pet");
        platform::RemoveStaleTemporaries(folder.path, [](std::string_view name) {
            return platform::IsReplacementTemporary(name, ".pet") || IsInterruptedImport(name);
        });
    }
    // A move into these folders that had to copy the file leaves the copy's temporary when it is cut short.
    for (const char* away : {kReturnedFolder, kRunAwayFolder}) {
        const platform::ResolvedPath there = platform::ThePathResolver().ResolveForReading(away);
        if (!there.Ok()) continue;
        platform::RemoveStaleTemporaries(there.path, [](std::string_view name) {
            return platform::IsReplacementTemporary(name, ".pet");
        });
    }
    FindFiles found;
    found.Find(kAdoptedFolder, "*.pet", 0);
    s_AdoptedPetLoadInfo.SetCapacity(s_AdoptedPetLoadInfo.GetCount() + found.m_FoundCount);
    s_AdoptedPetKoviInfo.SetCapacity(s_AdoptedPetKoviInfo.GetCount() + found.m_FoundCount);
    // Entries already listed (pets adopted before a refresh) count as written long ago.
    std::vector<int64_t> times(size_t(s_AdoptedPetLoadInfo.GetCount()), 0);
    const int first = s_AdoptedPetLoadInfo.GetCount();

    for (int n = 0; n < found.m_FoundCount; ++n) {
        char name[260];
        if (!found.GetFoundFileName(n, name, sizeof name)) continue;
        const std::string path = std::string(kAdoptedFolder) + "\\" + name;
        auto record = std::make_unique<KoviInfo>();
        LoadInfo info;
        int64_t time = 0;
        if (!LoadAnAdoptedPet(path.c_str(), info, *record, &time, false)) continue;
        // Renaming the file renames the pet.
        char stem[260];
        SafeStringCopy(stem, name, sizeof stem);
        if (char* dot = std::strrchr(stem, '.')) *dot = 0;
        SafeStringCopy(info.name, stem, sizeof info.name);
        if (record->ancestry) record->ancestry->SetName(stem);
        FindBreed(info);
        KoviInfo* parent = record.release();
        // Earlier versions wrote a grown young to its own file before its mother without it: a run ended between
        // the two left it in both, and its own file is the later word.
        if (!parent->GetIsDependent()) DropGrownYoung(info.guid, first, times);
        g_petFiles[parent] = name;
        Append(info, parent, time, times);

        for (auto& young : parent->offspring) {
            if (!young) continue;
            if (young->ancestry && ListedOnItsOwn(young->ancestry->guid)) {
                young.reset();
                continue;
            }
            const LoadInfo youngInfo = YoungLoadInfo(s_AdoptedPetLoadInfo[s_AdoptedPetLoadInfo.GetCount() - 1], *young);
            Append(youngInfo, young.get(), time, times);
        }
        CloseUpYoung(*parent);
    }

    const CShlGlobals* shl = Get_ShlGlobals();
    const int64_t now = Now();
    for (int i = 0; i < s_AdoptedPetLoadInfo.GetCount(); ++i) {
        LoadInfo& info = s_AdoptedPetLoadInfo[i];
        KoviInfo& r = *s_AdoptedPetKoviInfo[i];
        if (info.id == -1) {
            info.id = GetNewSessionID(kFirstSessionID);
            if (!r.GetIsDependent() && !r.secondEditionData) {
                DirSpyTask::Lock(DirSpyTask::eAdoptedPets);
                SaveAnAdoptedPet(info, r, true);
                DirSpyTask::Release(DirSpyTask::eAdoptedPets, true);
            }
        }
        NoteAbsence(r, kLastPlayedTime, kPlayAbsenceNoted, kPlayNeglectLimit, kPlayNeglectStep, now);
        NoteAbsence(r, kLastFedTime, kFeedAbsenceNoted, kFeedNeglectLimit, kFeedNeglectStep, now);
        r.agedToday = 0;
        if (shl && shl->mFirstLaunchToday) {
            const int age = r.biorhythms[kAge].GetVal();
            r.biorhythms[kAge].SetVal(std::min(age < 13 ? age + 3 : age + 6, 100));
            r.agedToday = 1;
        }
    }
    s_AdoptedPetLoadInfo.SetCapacity(s_AdoptedPetLoadInfo.GetCount());
    s_AdoptedPetKoviInfo.SetCapacity(s_AdoptedPetKoviInfo.GetCount());
}

int KoviInfo::AdoptNewPet(const LoadInfo& read, std::unique_ptr<KoviInfo> record)
{
    LoadInfo info(read);
    GiveNewGuid(info, *record);
    if (record->ancestry) record->ancestry->SetName(info.name);
    info.id = GetNewSessionID(kFirstSessionID);
    FindBreed(info);
    s_AdoptedPetLoadInfo.Append(info);
    s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(record.release()));
    const int index = s_AdoptedPetLoadInfo.GetCount() - 1;
    ListYoungAnew(index);
    return index;
}

std::unique_ptr<KoviInfo> KoviInfo::ReplaceRecord(int index, const LoadInfo& read, std::unique_ptr<KoviInfo> record)
{
    if (index < 0 || index >= s_AdoptedPetKoviInfo.GetCount() || !record) return record;
    std::unique_ptr<KoviInfo> old(s_AdoptedPetKoviInfo[index].get());
    if (old) UnlistYoung(*old);
    index = RecordIndex(old.get());
    // The pet keeps its place, identity and name; the rest is what its file holds now.
    LoadInfo& info = s_AdoptedPetLoadInfo[index];
    const LoadInfo kept(info);
    info = read;
    info.id = kept.id;
    info.guid = kept.guid;
    SafeStringCopy(info.name, kept.name, sizeof info.name);
    if (record->ancestry) {
        record->ancestry->guid = info.guid;
        record->ancestry->SetName(info.name);
    }
    FindBreed(info);
    if (const auto unsaved = std::find(g_unsaved.begin(), g_unsaved.end(), old.get()); unsaved != g_unsaved.end())
        g_unsaved.erase(unsaved);
    if (const auto file = g_petFiles.find(old.get()); file != g_petFiles.end()) {
        g_petFiles[record.get()] = file->second;
        g_petFiles.erase(file);
    }
    s_AdoptedPetKoviInfo[index] = XTSmartPtr<KoviInfo>(record.release());
    ListYoungAnew(index);
    return old;
}

int KoviInfo::RecordIndex(const KoviInfo* record)
{
    for (int i = 0; i < s_AdoptedPetKoviInfo.GetCount(); ++i)
        if (s_AdoptedPetKoviInfo[i].get() == record) return i;
    return -1;
}

std::unique_ptr<KoviInfo> KoviInfo::RemoveAdoptedPet(int index)
{
    if (index < 0 || index >= s_AdoptedPetKoviInfo.GetCount()) return nullptr;
    KoviInfo* record = s_AdoptedPetKoviInfo[index].get();
    if (record && record->GetIsDependent()) return nullptr;
    if (record) UnlistYoung(*record);
    index = RecordIndex(record);
    s_AdoptedPetKoviInfo.RemoveAt(index);
    s_AdoptedPetLoadInfo.RemoveAt(index);
    g_petFiles.erase(record);
    const auto unsaved = std::find(g_unsaved.begin(), g_unsaved.end(), record);
    if (unsaved != g_unsaved.end()) g_unsaved.erase(unsaved);
    return std::unique_ptr<KoviInfo>(record);
}

bool KoviInfo::SaveAnAdoptedPet(const LoadInfo& info, KoviInfo& record, bool)
{
    // The pet sprite keeps nothing of its own in the record yet, so there is nothing to copy from it first.
    // A pet of an earlier edition not converted yet keeps its file as it was: written now it would lose its looks.
    if (record.secondEditionData) return true;
    const std::string path = PetPath(info.name, &record);
    if (record.instanceStamp == 0) record.instanceStamp = PerformanceStamp();
    if (record.GetIsPregnant() && record.offspring[0]) {
        platform::Trace(platform::kTraceWarning, "SaveAnAdoptedPet: %s is both pregnant and keeping young; its "
                        "file is kept as it was", info.name);
        return false;
    }
    while (!SaveAPet(path.c_str(), info, record)) {
        if (InFrame()) {
            // No box inside a frame: the pet is saved again after it, and asks then if that fails too.
            for (const PendingSave& p : g_pendingSaves)
                if (p.record.get() == &record) return false;
            g_pendingSaves.push_back({info, XTSmartPtr<KoviInfo>(&record)});
            ShellRequest request;
            request.kind = eShlReqSavePets;
            GetKoviApp().mCommandList.Push(request);
            return false;
        }
        const std::string why = std::exchange(g_lastSaveFailure, std::string());
        const int answer =
            why.empty() ? WarnErr::ErrorMessageStr(kErrCantSave, info.name, kSaveTitle, kSaveText,
                                                   kMbRetryCancel | kMbIconStop)
                        : WarnErr::ErrorMessageStr2(kErrCantSaveBecause, info.name, why.c_str(), kSaveTitle, kSaveText,
                                                    kMbRetryCancel | kMbIconStop);
        if (answer != kIdRetry) {
            NoteSaved(record, false);
            return false;
        }
    }
    NoteSaved(record, true);
    return true;
}

void KoviInfo::SavePendingPets()
{
    std::vector<PendingSave> pending;
    pending.swap(g_pendingSaves);
    if (pending.empty()) return;
    // The program's own writes are not the user's changes to the folder.
    DirSpyTask::Lock(DirSpyTask::eAdoptedPets);
    for (PendingSave& p : pending)
        if (KoviInfo* record = p.record.get()) SaveAnAdoptedPet(p.info, *record, false);
    DirSpyTask::Release(DirSpyTask::eAdoptedPets, true);
}

size_t KoviInfo::PendingSaves() { return g_pendingSaves.size(); }

bool AdoptedPetFiles::SavesLost() { return g_savesLost || !g_unsaved.empty(); }

void AdoptedPetFiles::SetExitPass(bool on) { g_exitPass = on; }

bool AdoptedPetFiles::InExitPass() { return g_exitPass; }

bool AdoptedPetFiles::SaveGrownYoung(int mother, const std::vector<int>& grown)
{
    using List = KoviInfo;
    const int count = List::s_AdoptedPetLoadInfo.GetCount();
    if (mother < 0 || mother >= count || !List::s_AdoptedPetKoviInfo[mother]) return false;
    struct Waiting {
        KoviInfo* record;
        std::string name;
        std::filesystem::path written, target;
    };
    std::vector<Waiting> waiting;
    bool saved = true;
    DirSpyTask::Lock(DirSpyTask::eAdoptedPets);
    for (int index : grown) {
        if (index < 0 || index >= count || index == mother || !List::s_AdoptedPetKoviInfo[index]) continue;
        const LoadInfo& info = List::s_AdoptedPetLoadInfo[index];
        KoviInfo& record = *List::s_AdoptedPetKoviInfo[index];
        const std::string own = PetPath(info.name, &record);
        const std::string file = own.substr(own.rfind('\\') + 1);
        const std::string path = std::string(kAdoptedFolder) + "\\" + kGrowingFolder + "\\" + file;
        const platform::ResolvedPath target = platform::ThePathResolver().ResolveForWriting(own, true);
        const platform::ResolvedPath written = platform::ThePathResolver().ResolveForWriting(path, true);
        if (record.instanceStamp == 0) record.instanceStamp = PerformanceStamp();
        if (!target.Ok() || !written.Ok() || !KoviInfo::SaveAPet(path.c_str(), info, record)) {
            saved = false;
            continue;
        }
        waiting.push_back({&record, file, written.path, target.path});
    }
    // The mother without them: from here on the young are hers no longer, and wait only for their names. While her
    // file still holds them they stay waiting, whole, for the next start to drop or place.
    if (!KoviInfo::SaveAnAdoptedPet(List::s_AdoptedPetLoadInfo[mother], *List::s_AdoptedPetKoviInfo[mother], true)) {
        saved = false;
        waiting.clear();
    }
    for (const Waiting& w : waiting) {
        // A file of that name that is not this young's own keeps its place: the young takes a numbered name.
        platform::MoveResult moved;
        moved.destination = w.target;
        moved.error = platform::MoveFileWithoutReplacing(w.written, w.target);
        if (moved.error == std::errc::file_exists) {
            LoadInfo there;
            KoviInfo thereRecord;
            const bool own = ReadPetAt(w.target, there, thereRecord) && w.record->ancestry &&
                             there.guid == w.record->ancestry->guid;
            if (own && std::rename(w.written.c_str(), w.target.c_str()) == 0) moved.error.clear();
            else moved = platform::MoveIntoFolder(w.written, w.target.parent_path(), w.target.stem().string(), ".pet");
        }
        if (!moved) {
            platform::Trace(platform::kTraceWarning, "the grown young in %s could not take its name: %s",
                            w.written.c_str(), moved.error.message().c_str());
            saved = false;
            continue;
        }
        g_petFiles[w.record] = moved.destination.filename().string();
        DirSpyTask::NoteOwnWrite(moved.destination);
        NoteSaved(*w.record, true);
    }
    DirSpyTask::Release(DirSpyTask::eAdoptedPets, true);
    std::error_code ec;
    if (!waiting.empty()) std::filesystem::remove(waiting.front().written.parent_path(), ec);
    return saved;
}

const char* AdoptedPetFiles::FileOf(const KoviInfo* record)
{
    const auto file = g_petFiles.find(record);
    return file == g_petFiles.end() ? nullptr : file->second.c_str();
}

void AdoptedPetFiles::SetFileOf(const KoviInfo* record, const char* file)
{
    if (!record) return;
    if (file && *file)
        g_petFiles[record] = file;
    else
        g_petFiles.erase(record);
}

bool KoviInfo::UpdatePetsStuff()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    if (!shl || !shl->mStartupComplete) return false;
    // Today's biorhythms of the pets on stage; their sprites keep nothing else of their own in the record yet.
    const tlvector<VrelSprite*>& sprites = g_Oberon.GetAllSprites();
    for (int i = sprites.GetCount() - 1; i >= 0; --i) {
        if (!sprites[i] || !sprites[i]->GetIsKovi()) continue;
        KoviInfo* record = static_cast<PetSprite*>(sprites[i])->GetKoviInfo();
        if (record && record->vetHistory) record->vetHistory->RecordBiorhythms(*record);
    }
    const int64_t now = Now();
    for (XTSmartPtr<KoviInfo>& entry : s_AdoptedPetKoviInfo) {
        KoviInfo* r = entry.get();
        if (!r) continue;
        if (WholeDays(r->times[kLastPlayedTime], now) >= 1) r->times[kPlayAbsenceNoted] = int32_t(now);
        if (WholeDays(r->times[kLastFedTime], now) >= 1) r->times[kFeedAbsenceNoted] = int32_t(now);
    }
    return true;
}

void KoviInfo::SaveAdoptedPets()
{
    if (!UpdatePetsStuff()) return;
    platform::ThePathResolver().ResolveForWriting(std::string(kAdoptedFolder) + "\\x", true);
    for (int i = 0; i < s_AdoptedPetKoviInfo.GetCount() && i < s_AdoptedPetLoadInfo.GetCount(); ++i) {
        KoviInfo* r = s_AdoptedPetKoviInfo[i].get();
        if (r && !r->GetIsDependent()) SaveAnAdoptedPet(s_AdoptedPetLoadInfo[i], *r, false);
    }
    s_AdoptedPetLoadInfo.SetCapacity(s_AdoptedPetLoadInfo.GetCount());
    s_AdoptedPetKoviInfo.SetCapacity(s_AdoptedPetKoviInfo.GetCount());
}

void KoviInfo::DeallocateKoviInfoArray()
{
    g_savesLost = g_savesLost || !g_unsaved.empty();
    g_unsaved.clear();
    g_petFiles.clear();
    // Young records belong to their parent and go with it.
    std::vector<KoviInfo*> owned;
    for (XTSmartPtr<KoviInfo>& entry : s_AdoptedPetKoviInfo)
        if (entry.get() && !entry->GetIsDependent()) owned.push_back(entry.get());
    for (KoviInfo* r : owned) delete r;
    s_AdoptedPetKoviInfo.Clear();
    s_AdoptedPetLoadInfo.Clear();
    g_pendingSaves.clear();
}
