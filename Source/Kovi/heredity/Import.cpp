#include "Kovi/heredity/Import.h"

#include "Engine/files/FindFiles.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XDialog.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/DirSpyTask.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/world/Oberon.h"
#include "Platform/AtomicFile.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kImportError = 7103, kPutAwayTitle = 7116, kNameFixedText = 7118, kNameFixedTitle = 7119,
              kWrongSpecies = 7168, kBreedNotInstalled = 7174, kImportFailedTitle = 5512, kImportFailedText = 5554;

// Per type: the put-away message, the not-valid message and the search pattern.
struct TypeTexts {
    int putAway, invalid;
    const char* pattern;
};
constexpr TypeTexts kTypes[] = {
    {7114, 7104, "*.dog"}, {7115, 7105, "*.cat"}, {7163, 7167, "*.pet"}, {7163, 7179, "*.pet"}};

ImportFolderChooser& Chooser()
{
    static ImportFolderChooser chooser;
    return chooser;
}

ImportCancelCheck& CancelCheck()
{
    static ImportCancelCheck check;
    return check;
}

int RunMode()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    return shl ? shl->mRunMode : CShlGlobals::kRunModeKovi;
}

bool AnyPetOut()
{
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (dynamic_cast<PetSprite*>(sprite) && !sprite->GetShouldIBeDeleted()) return true;
    return false;
}

int Box(int formatId, int titleId, uint32_t style, std::initializer_list<const char*> args)
{
    return WarnErr::SmartMessageBox(platform::kNoWindow, formatId, titleId, style, args);
}

// The file's bytes when it is a regular file no larger than `most`; nothing otherwise.
std::optional<std::string> ReadSmallFile(const fs::path& path, uintmax_t most)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::is_regular_file(status)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(size_t(most) + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    const std::streamsize got = in.gcount();
    if (got < 0 || uintmax_t(got) > most) return std::nullopt;
    bytes.resize(size_t(got));
    return bytes;
}

bool Inside(const fs::path& file, const fs::path& folder)
{
    std::error_code a, b;
    const fs::path parent = fs::weakly_canonical(file.parent_path(), a);
    const fs::path own = fs::weakly_canonical(folder, b);
    return !a && !b && parent == own;
}

// Writes `bytes` as a new pet file of the adopted pets' folder named after `stem`, or stem + n with the first
// free n from 2: written whole beside it first, then given its name without ever replacing a file.
std::optional<fs::path> WriteNewPetFile(const fs::path& folder, const std::string& stem, const std::string& bytes,
                                        std::error_code& error)
{
    fs::create_directories(folder, error);
    if (error) return std::nullopt;
    static int serial = 0;
    const fs::path temporary = folder / ("~import-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    error = platform::ReplaceFileContents(temporary, bytes.data(), bytes.size());
    if (error) return std::nullopt;
    platform::MoveResult moved = platform::MoveIntoFolder(temporary, folder, stem, ".pet");
    if (!moved) {
        error = moved.error;
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return std::nullopt;
    }
    return moved.destination;
}

// Confirms a pet of an earlier edition with the user: for the second edition also its gender (Yes a male, No a
// female). Answers false when the user skips it.
bool Confirm(int type, const char* name, bool* female)
{
    const std::string shown = name;
    if (type == eImportKoviII) {
        const int answer = XMessageBox(platform::kNoWindow,
                                       "Import the pet named \"" + shown + "\"?\nYes: he is a boy.  No: she is a girl.",
                                       "Import Kovi", kMbYesNoCancel | kMbIconQuestion);
        if (answer == kIdCancel || answer == XDialog::kNoResult) return false;
        *female = answer == kIdNo;
        return true;
    }
    const int answer = XMessageBox(platform::kNoWindow, "Import the pet named \"" + shown + "\"?", "Import Kovi",
                                   kMbOkCancel | kMbIconQuestion);
    return answer == kIdOk;
}

class Importer {
public:
    Importer(int type, bool confirmEach) : mType(type), mConfirmEach(confirmEach)
    {
        mAdopted = platform::ThePathResolver().UserRoot() / "Adopted Kovi";
    }

    // A second or third edition's pet file: checked, confirmed and written into the adopted pets' folder.
    void ImportPetFile(const fs::path& file)
    {
        const std::string shownPath = file.string();
        const int invalid = kTypes[mType].invalid;
        if (Inside(file, mAdopted)) return;
        std::optional<std::string> bytes = ReadSmallFile(file, ImportLimits{}.maxFileBytes);
        LoadInfo info;
        KoviInfo record;
        PetFileLayout layout;
        const PetFileStatus status =
            bytes ? ReadPetBytes(*bytes, info, record, PetReadOptions{}, &layout) : PetFileStatus::Corrupt;
        const int32_t stamp = mType == eImportKoviII ? kPetStampOldest : kPetStampV2;
        if (status == PetFileStatus::BreedMissing && layout.stamp == stamp) {
            Box(kBreedNotInstalled, kImportError, kMbOk | kMbIconExclamation, {shownPath.c_str()});
            return;
        }
        if (status != PetFileStatus::Ok || layout.stamp != stamp) {
            Box(invalid, kImportError, kMbOk | kMbIconExclamation, {shownPath.c_str()});
            return;
        }
        const int mode = RunMode();
        if ((mode == CShlGlobals::kRunModeRuvo && info.loadType != kLoadTypeDog) ||
            (mode == CShlGlobals::kRunModeMauk && info.loadType != kLoadTypeCat)) {
            Box(kWrongSpecies, kImportError, kMbOk | kMbIconExclamation,
                {info.loadType == kLoadTypeDog ? "Ruvo" : "Mauk", mode == CShlGlobals::kRunModeRuvo ? "Ruvo" : "Mauk"});
            return;
        }
        bool female = false;
        if (mConfirmEach && !Confirm(mType, info.name, &female)) return;
        if (mType == eImportKoviII && mConfirmEach) SetSecondEditionGender(*bytes, female);
        Write(info.name, *bytes);
    }

    int Imported() const { return mImported; }

private:
    void Write(const char* name, const std::string& bytes)
    {
        std::error_code error;
        const std::string stem = DirSpyTask::SafePetName(name);
        std::optional<fs::path> written = WriteNewPetFile(mAdopted, stem, bytes, error);
        if (!written) {
            const std::string why = std::to_string(error.value()) + " = " + error.message();
            WarnErr::ErrorMessageStr(kErrMoveToReturned, why.c_str(), kImportFailedTitle, kImportFailedText);
            return;
        }
        platform::Trace(platform::kTraceShell, "imported pet '%s' as %s", name, written->filename().c_str());
        ++mImported;
    }

    int mType;
    bool mConfirmEach;
    fs::path mAdopted;
    int mImported = 0;
};

} // namespace

ImportSearch::ImportSearch(fs::path folder, std::string pattern, ImportLimits limits)
    : mFolder(std::move(folder)), mPattern(std::move(pattern)), mLimits(limits)
{
}

ImportSearch::~ImportSearch()
{
    Cancel();
    if (mThread.joinable()) mThread.join();
}

void ImportSearch::Start()
{
    if (mThread.joinable()) return;
    mThread = std::thread([this] { Walk(); });
}

std::vector<fs::path> ImportSearch::Join()
{
    if (mThread.joinable()) mThread.join();
    std::sort(mFound.begin(), mFound.end());
    return mFound;
}

void ImportSearch::Walk()
{
    std::error_code ec;
    size_t seen = 0;
    // Links to folders are not entered (the iterator's default) and links to files are passed over below.
    fs::recursive_directory_iterator it(mFolder, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (mCancel) break;
        if (++seen > mLimits.maxEntries) {
            mTruncated = true;
            break;
        }
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        if (statusError || fs::is_symlink(status)) continue;
        if (fs::is_directory(status)) {
            if (it.depth() + 1 > mLimits.maxDepth) it.disable_recursion_pending();
            continue;
        }
        if (!fs::is_regular_file(status)) continue;
        const std::string name = it->path().filename().string();
        if (!FindFiles::NameMatches(mPattern.c_str(), name.c_str())) continue;
        const uintmax_t size = it->file_size(statusError);
        if (statusError || size > mLimits.maxFileBytes) continue;
        mFound.push_back(it->path());
    }
    mDone = true;
}

int ImportKoviFrom(int type, const fs::path& named, bool confirmEach)
{
    if (type < eImportRuvo1 || type > eImportKovi3) return 0;
    if (AnyPetOut()) {
        Box(kTypes[type].putAway, kPutAwayTitle, kMbOk | kMbIconExclamation, {});
        return 0;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(named, ec);
    std::vector<fs::path> files;
    if (!ec && fs::is_regular_file(status)) {
        files.push_back(named);
    } else if (!ec && fs::is_directory(status)) {
        // The walk runs apart from the frames: nothing of the world runs until it ends or is cancelled.
        // A cancelled walk keeps what it found until then.
        ImportSearch search(named, kTypes[type].pattern);
        auto cancelled = [] { return CancelCheck() && CancelCheck()(); };
        if (!cancelled()) search.Start();
        while (search.Started() && !search.Done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (cancelled()) search.Cancel();
        }
        files = search.Join();
        if (search.Truncated())
            platform::Trace(platform::kTraceShell, "import: the search of %s stopped at %zu entries",
                            named.c_str(), ImportLimits{}.maxEntries);
    }
    Importer importer(type, confirmEach);
    if (type == eImportKoviII || type == eImportKovi3)
        for (const fs::path& file : files) importer.ImportPetFile(file);
    return importer.Imported();
}

int ImportAnyKovi(int type, bool)
{
    if (type < eImportRuvo1 || type > eImportKovi3 || !Chooser()) return 0;
    const std::optional<fs::path> named = Chooser()(type);
    if (!named) return 0;
    return ImportKoviFrom(type, *named, true);
}

void SetImportFolderChooser(ImportFolderChooser chooser) { Chooser() = std::move(chooser); }

void SetImportCancelCheck(ImportCancelCheck check) { CancelCheck() = std::move(check); }
