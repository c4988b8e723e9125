/*
 * Finds, moves, renames, saves and copies the files behind the entries of the adopted list.
 * Operations on a pet take its list index, check it, and reach the disk through OwnFileOnDisk,
 * which refuses a file name that another listed pet claims. The state is KoviInfo's two parallel
 * lists, load info and record, so one index must serve both. Changes inside the adopted folder are
 * made under WatcherLock, so that the folder watcher does not take them for the user's.
 */
#include "Kovi/dialogs/PetFiles.h"

#include "Engine/core/XStrings.h"
#include "Kovi/heredity/AdoptedPetFiles.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/shell/DirSpyTask.h"
#include "Platform/AtomicFile.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

constexpr char kAdoptedFolder[] = "\\Adopted Kovi";

int Count() { return KoviInfo::s_AdoptedPetLoadInfo.GetCount(); }

// The length is bounded by the field, so a name that fills it without a terminating zero is still
// read correctly.
std::string NameOf(int index)
{
    const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[index];
    return std::string(info.name, strnlen(info.name, sizeof info.name));
}

std::string FileOfName(const std::string& name) { return DirSpyTask::SafePetName(name) + ".pet"; }

// The program's own changes to the folder are not the user's.
struct WatcherLock {
    WatcherLock() { DirSpyTask::Lock(DirSpyTask::eAdoptedPets); }
    ~WatcherLock() { DirSpyTask::Release(DirSpyTask::eAdoptedPets, true); }
};

// Compares identity on disk, so two spellings or links to one file are equal. When the comparison
// fails, for instance because neither path exists, the answer is false.
bool SameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// Whether another listed pet (one with a file of its own) writes to this file name.
bool ClaimedByAnother(const std::string& file, int index)
{
    for (int i = 0; i < Count(); ++i) {
        const KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[i].get();
        // A dependent pet is stored in its mother's file and so claims no name of its own.
        if (i == index || !record || record->GetIsDependent()) continue;
        if (platform::SameNameIgnoringCase(AdoptedPetFileName(i), file)) return true;
    }
    return false;
}

// The pet's own file as it is on disk; empty when it has none there or it is another pet's.
fs::path OwnFileOnDisk(int index, const fs::path& folder)
{
    const KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    const std::string file = AdoptedPetFileName(index);
    // A recorded file name settles ownership. A name merely derived from the pet's name does not:
    // of two pets called Rex, one may own Rex.pet, and the other must not move or copy it.
    if (!AdoptedPetFiles::FileOf(record) && ClaimedByAnother(file, index)) return {};
    // The entry is returned as the disk spells it, so the path also works on a file system that
    // distinguishes letter case.
    const std::string entry = platform::FindEntryIgnoringCase(folder, file);
    return entry.empty() ? fs::path() : folder / entry;
}

} // namespace

fs::path AdoptedFolderPath()
{
    // The resolver takes a file path, so a dummy name x is appended and cut off again with
    // parent_path.
    const platform::ResolvedPath where =
        platform::ThePathResolver().ResolveForWriting(std::string(kAdoptedFolder) + "\\x", true);
    return where.Ok() ? where.path.parent_path() : fs::path();
}

std::string AdoptedPetFileName(int index)
{
    if (index < 0 || index >= Count()) return {};
    const char* file = AdoptedPetFiles::FileOf(KoviInfo::s_AdoptedPetKoviInfo[index].get());
    return file ? std::string(file) : FileOfName(NameOf(index));
}

PetMove MovePetFileAway(int index, const char* folder)
{
    PetMove move;
    if (index < 0 || index >= Count()) {
        move.error = std::make_error_code(std::errc::invalid_argument);
        return move;
    }
    // Both folders are settled before anything is touched, so a failure here leaves the file where
    // it was.
    const fs::path adopted = AdoptedFolderPath();
    const platform::ResolvedPath to =
        platform::ThePathResolver().ResolveForWriting(std::string("\\") + folder + "\\x", true);
    if (adopted.empty() || !to.Ok()) {
        move.error = std::make_error_code(std::errc::no_such_file_or_directory);
        return move;
    }
    const fs::path source = OwnFileOnDisk(index, adopted);
    if (source.empty()) {
        move.error = std::make_error_code(std::errc::no_such_file_or_directory);
        return move;
    }
    // Held until the function returns, so the watcher stays locked for the whole move.
    WatcherLock lock;
    const platform::MoveResult moved = platform::MoveIntoFolder(source, to.path.parent_path(),
                                                                source.stem().string(), ".pet");
    move.destination = moved.destination;
    move.error = moved.error;
    if (!moved)
        platform::Trace(platform::kTraceWarning, "MovePetFileAway: %s kept: %s", source.c_str(),
                        moved.error.message().c_str());
    return move;
}

ERename RenamePetAndFile(int index, const std::string& newName)
{
    if (index < 0 || index >= Count()) return ERename::kNotSaved;
    LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[index];
    KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    if (!record) return ERename::kNotSaved;
    const std::string oldName = NameOf(index);
    // The name is kept both in the load info and in the ancestry, and the two must change
    // together. The rollback below uses the same helper.
    auto setName = [&](const std::string& name) {
        SafeStringCopy(info.name, name.c_str(), sizeof info.name);
        if (record->ancestry) record->ancestry->SetName(name.c_str());
    };
    // A young pet lives in its mother's file: only its name changes.
    if (record->GetIsDependent()) {
        setName(newName);
        return ERename::kRenamed;
    }
    const fs::path folder = AdoptedFolderPath();
    if (folder.empty()) return ERename::kNotSaved;
    // May be empty when the pet has no file yet. Then nothing is moved and the save below has to
    // create the new file.
    const fs::path oldFile = OwnFileOnDisk(index, folder);
    const std::string newFile = FileOfName(newName);
    if (!PetFileNameFree(index, newName)) return ERename::kTaken;

    const char* ownFile = AdoptedPetFiles::FileOf(record);
    // A copy instead of the pointer, because SetFileOf below changes the record's file name and
    // the rollback still needs the old one.
    const std::string keptFile = ownFile ? ownFile : "";
    WatcherLock lock;
    // The file takes the new name before the pet is written into it: a run ended in between leaves the pet in one
    // file, under the one name or the other, never in both.
    const fs::path renamed = folder / newFile;
    // The comparison is exact, so Rex.pet to rex.pet counts as a move although both spellings may
    // name one file.
    const bool move = !oldFile.empty() && oldFile.filename() != newFile;
    if (move) {
        const std::error_code error = platform::MoveFileWithoutReplacing(oldFile, renamed);
        if (error) {
            platform::Trace(platform::kTraceWarning, "RenamePetAndFile: %s kept: %s", oldFile.c_str(),
                            error.message().c_str());
            // The name was free a moment ago, but another program can take it before the move.
            // That case is reported as taken, not as a failed save.
            return error == std::errc::file_exists ? ERename::kTaken : ERename::kNotSaved;
        }
    }
    setName(newName);
    AdoptedPetFiles::SetFileOf(record, newFile.c_str());
    // Success needs both a good answer from the save and the new file visible in the folder.
    // Without the second test a pet could be listed under a file that is not there.
    if (!KoviInfo::SaveAnAdoptedPet(info, *record, true) || platform::FindEntryIgnoringCase(folder, newFile).empty()) {
        // The file goes back to its old name; one that cannot keeps the new one, and so does the pet.
        if (!move || !platform::MoveFileWithoutReplacing(renamed, oldFile)) {
            setName(oldName);
            AdoptedPetFiles::SetFileOf(record, keptFile.empty() ? nullptr : keptFile.c_str());
        } else {
            platform::Trace(platform::kTraceWarning, "RenamePetAndFile: %s keeps its new name", renamed.c_str());
        }
        return ERename::kNotSaved;
    }
    return ERename::kRenamed;
}

// An entry found under the name still counts as free when it is the pet's own file. That lets Rex
// become rex: the lookup ignores case, finds Rex.pet, and SameFile recognises it. A missing folder
// or a bad index gives false.
bool PetFileNameFree(int index, const std::string& name)
{
    const fs::path folder = AdoptedFolderPath();
    if (folder.empty() || index < 0 || index >= Count()) return false;
    const std::string taken = platform::FindEntryIgnoringCase(folder, FileOfName(name));
    if (taken.empty()) return true;
    const fs::path own = OwnFileOnDisk(index, folder);
    return !own.empty() && SameFile(folder / taken, own);
}

bool SavePetKeepingOthersFiles(int index)
{
    if (index < 0 || index >= Count()) return false;
    KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    if (!record || record->GetIsDependent()) return false;
    // The same ownership test as in OwnFileOnDisk. Without it, a pet with no recorded file could
    // overwrite that of a namesake.
    if (!AdoptedPetFiles::FileOf(record) && ClaimedByAnother(AdoptedPetFileName(index), index)) {
        platform::Trace(platform::kTraceWarning, "SavePetKeepingOthersFiles: %s not saved: its file is another "
                        "pet's", NameOf(index).c_str());
        return false;
    }
    WatcherLock lock;
    return KoviInfo::SaveAnAdoptedPet(KoviInfo::s_AdoptedPetLoadInfo[index], *record, true);
}

bool IsPetsOwnFile(int index, const fs::path& path)
{
    if (index < 0 || index >= Count()) return false;
    const fs::path folder = AdoptedFolderPath();
    const fs::path own = folder.empty() ? fs::path() : OwnFileOnDisk(index, folder);
    return !own.empty() && SameFile(own, path);
}

bool IsAdoptedFolder(const fs::path& folder)
{
    const fs::path adopted = AdoptedFolderPath();
    return !adopted.empty() && SameFile(folder, adopted);
}

PetCopy CopyPetFile(int index, const fs::path& destination, bool replace)
{
    PetCopy copy;
    copy.destination = destination;
    // Returns kFailed with an empty error code, so a caller that prints the error must supply one.
    if (index < 0 || index >= Count()) return copy;
    const fs::path folder = AdoptedFolderPath();
    const fs::path source = folder.empty() ? fs::path() : OwnFileOnDisk(index, folder);
    if (source.empty()) {
        copy.error = std::make_error_code(std::errc::no_such_file_or_directory);
        return copy;
    }
    // Must come before any writing: with replace set, the pet's own file would otherwise be its
    // own target.
    if (SameFile(source, destination)) {
        copy.result = ECopy::kOntoItself;
        return copy;
    }
    std::error_code ec;
    const fs::path into = destination.parent_path();
    if (IsAdoptedFolder(into)) {
        WatcherLock lock;
        const std::string stem = destination.stem().string();
        const std::string extension = destination.extension().string();
        // The replace flag is not looked at here. Names are tried as Rex.pet, Rex2.pet, Rex3.pet.
        // An entry that differs only in case counts as taken, and a file that appears between
        // lookup and copy moves the search on.
        for (int n = 1; n <= 100000; ++n) {
            const std::string candidate = stem + (n > 1 ? std::to_string(n) : "") + extension;
            if (!platform::FindEntryIgnoringCase(into, candidate).empty()) continue;
            copy.destination = into / candidate;
            copy.error = platform::CopyFileWithoutReplacing(source, copy.destination);
            if (copy.error != std::errc::file_exists) break;
        }
        copy.result = copy.error ? ECopy::kFailed : ECopy::kCopied;
        return copy;
    }
    if (!replace) {
        copy.error = platform::CopyFileWithoutReplacing(source, destination);
        copy.result = !copy.error ? ECopy::kCopied
                      : copy.error == std::errc::file_exists ? ECopy::kExists
                                                             : ECopy::kFailed;
        return copy;
    }
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the fail bit without the end-of-file bit. Stopping
    // here keeps an empty buffer from replacing the user's existing file.
    if (!in.good() && !in.eof()) {
        copy.error = std::make_error_code(std::errc::io_error);
        return copy;
    }
    copy.error = platform::ReplaceFileContents(destination, bytes.data(), bytes.size());
    copy.result = copy.error ? ECopy::kFailed : ECopy::kCopied;
    return copy;
}
