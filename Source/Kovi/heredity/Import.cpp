#include "Kovi/heredity/Import.h"

#include "Engine/core/XStrings.h"
#include "Engine/core/XTimestamp.h"
#include "Engine/files/FindFiles.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Engine/ui/XDialog.h"
#include "Engine/ui/XFileChooser.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/AdoptDialogs.h"
#include "Kovi/dialogs/ImportDialogs.h"
#include "Kovi/dialogs/NoticeDialogs.h"
#include "Kovi/heredity/AncestryInfo.h"
#include "Kovi/heredity/EarlierBreeds.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/DirSpyTask.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/TextInfo.h"
#include "Platform/AtomicFile.h"
#include "Platform/PathResolver.h"
#include "Platform/ProfileFile.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr int16_t kFirstSessionID = 3000;
constexpr int kImportError = 7103, kPutAwayTitle = 7116, kNameFixedText = 7118, kNameFixedTitle = 7119,
              kWrongSpecies = 7168, kBreedNotInstalled = 7174, kImportFailedTitle = 5512, kImportFailedText = 5554;

// Per type: the put-away message, the not-valid message, the search pattern and the nothing-found question.
struct TypeTexts {
    int putAway, invalid;
    const char* pattern;
    int nothingFound;
};
constexpr TypeTexts kTypes[] = {{7114, 7104, "*.dog", 7111},
                                {7115, 7105, "*.cat", 7112},
                                {7163, 7167, "*.pet", 7166},
                                {7163, 7179, "*.pet", 7178}};
constexpr int kNothingFoundTitle = 7110;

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

constexpr std::string_view kImportStart = "~import-", kImportEnd = ".tmp";

// Writes `bytes` as a new pet file of the adopted pets' folder named after `stem`, or stem + n with the first
// free n from 2: written whole beside it first, then given its name without ever replacing a file.
std::optional<fs::path> WriteNewPetFile(const fs::path& folder, const std::string& stem, const std::string& bytes,
                                        std::error_code& error)
{
    fs::create_directories(folder, error);
    if (error) return std::nullopt;
    // A name of its own beside the pets, never one that is there already.
    static int serial = 0;
    fs::path temporary;
    std::error_code probe;
    do {
        temporary = folder / (std::string(kImportStart) + std::to_string(++serial) + std::string(kImportEnd));
    } while (fs::exists(fs::symlink_status(temporary, probe)));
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

// Confirms a pet of an earlier edition with the user: for the first editions and the second also its gender.
// Answers false when the user skips it.
bool Confirm(int type, const char* name, bool* female, int age = 0, const char* breed = "")
{
    if (type == eImportKovi3) return DoImportConfirmDialog(name, breed);
    const int answer = DoImportConfirmGenderDialog(name, age, type);
    if (answer != kIdYes && answer != kIdNo) return false;
    *female = answer == kIdNo;
    return true;
}

// The first of name2, name3, ... that no pet or pet file has, offered when the name is taken.
std::string FreeNumberedName(const std::string& name)
{
    for (int n = 2; n < 1000; ++n) {
        const std::string number = std::to_string(n);
        // Still a name the check takes: the number replaces the end of a name at the longest.
        std::string numbered = name.substr(0, kMostPetNameLength - number.size()) + number;
        std::string checked = numbered;
        if (CheckPetName(checked, -1) == EPetName::kOk) return numbered;
    }
    return name;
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
        if (mConfirmEach && !Confirm(mType, info.name, &female, record.GetAge(), info.BName)) return;
        if (mType == eImportKoviII && mConfirmEach) SetSecondEditionGender(*bytes, female);
        Write(info.name, *bytes);
    }

    // A first edition's pet: the dog edition's profile "ruvo.ini" in the folder of a found dog file, or a cat
    // edition's pet file itself. Each profile is read once.
    void ImportFirstEdition(const fs::path& found)
    {
        const bool dog = mType == eImportRuvo1;
        const fs::path profile = dog ? FindInFolder(found.parent_path(), "ruvo.ini") : found;
        if (profile.empty() || !mProfilesRead.insert(profile.string()).second) return;
        const std::optional<std::string> text = ReadSmallFile(profile, platform::kMaxProfileFileBytes);
        const std::optional<FirstEditionPet> pet =
            text ? ReadFirstEditionProfile(*text, dog ? kLoadTypeDog : kLoadTypeCat) : std::nullopt;
        if (!pet) {
            const std::string shown = profile.string();
            Box(kTypes[mType].invalid, kImportError, kMbOk | kMbIconExclamation, {shown.c_str()});
            return;
        }
        const std::optional<FirstEditionColours> colours = dog ? ReadDogColours(profile.parent_path(), *pet) : std::nullopt;
        bool female = false;
        if (mConfirmEach && !Confirm(mType, pet->name.c_str(), &female, pet->age)) return;
        CreatePet(*pet, dog ? kLoadTypeDog : kLoadTypeCat, female, colours);
    }

    int Imported() const { return mImported; }

private:
    // The entry of `folder` named `name`, letter case ignored; empty when there is none.
    static fs::path FindInFolder(const fs::path& folder, const char* name)
    {
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
            if (platform::SameNameIgnoringCase(e.path().filename().string(), name)) return e.path();
        return {};
    }

    // The coat the dog edition saved beside its profile, against the breed's own file in its "Data" folder.
    static std::optional<FirstEditionColours> ReadDogColours(const fs::path& folder, const FirstEditionPet& pet)
    {
        const fs::path saved = FindInFolder(folder, "saved.lnz");
        const std::optional<std::string> text = saved.empty() ? std::nullopt : ReadSmallFile(saved, kMostBodyBytes);
        std::optional<FirstEditionColours> colours =
            text ? ReadFirstEditionColours(*text, BreedText(folder, pet.bodyFile), kLoadTypeDog) : std::nullopt;
        if (!colours) platform::Trace(platform::kTraceShell, "# NOTE: dog does not appear to be colored, using Kovi II default");
        return colours;
    }
    static std::string BreedText(const fs::path& folder, const std::string& bodyFile)
    {
        const fs::path data = FindInFolder(folder, "Data");
        const fs::path file = data.empty() ? fs::path() : FindInFolder(data, bodyFile.c_str());
        const std::optional<std::string> text = file.empty() ? std::nullopt : ReadSmallFile(file, kMostBodyBytes);
        return text ? *text : std::string();
    }
    static constexpr uintmax_t kMostBodyBytes = 1 << 20;

    // A new pet of our breed that stands in for the first edition's, built by its breed module and saved as a
    // new file of the adopted pets' folder, with the coat colours its edition saved when there are any.
    void CreatePet(const FirstEditionPet& pet, ELoadType species, bool female,
                   const std::optional<FirstEditionColours>& colours = std::nullopt)
    {
        std::string name = DirSpyTask::SafePetName(pet.name);
        if (name != pet.name)
            Box(kNameFixedText, kNameFixedTitle, kMbOk | kMbIconInformation, {pet.name.c_str(), name.c_str()});
        platform::Trace(platform::kTraceShell, "created pet name is '%s'", name.c_str());
        // A name that is taken gets another from the user, checked as every name is; Cancel leaves the pet out.
        std::string checked = name;
        if (CheckPetName(checked, -1) == EPetName::kTaken && !DoImportRenameDialog(name, FreeNumberedName(name)))
            return;
        const char* ours = OurBreedForEarlierBreed(pet.breed->module, species);
        const LoadInfo* breed =
            ours ? DownloadInfo::FindLoadInfo(species, DownloadInfo::_MatchByName(ours)) : nullptr;
        if (!breed) {
            Box(kBreedNotInstalled, kImportError, kMbOk | kMbIconExclamation, {pet.breed->module});
            return;
        }
        LoadInfo info = *breed;
        SafeStringCopy(info.name, name.c_str(), sizeof info.name);
        info.id = GetNewSessionID(kFirstSessionID);
        info.guid.Generate();
        XDownload* built = XDownload::DLLNew(kLoadTypeCat, breed->DName, breed->itemNumber);
        std::unique_ptr<PetSprite> sprite(dynamic_cast<PetSprite*>(built));
        if (!sprite) {
            delete built;
            WarnErr::BreedModuleMissing(breed->flags, breed->DName, breed->displayName);
            return;
        }
        // The sprite only completes the record: it never saves itself and leaves the world with this call.
        sprite->mPetFlags |= PetSprite::kDontSaveInDestructor;
        sprite->SetUpBreed(info, false);
        KoviInfo& record = *sprite->GetKoviInfo();
        const CShlGlobals* shl = Get_ShlGlobals();
        const char* adopter = shl ? shl->mLastUserName : "";
        record.isFemale = female;
        record.biorhythms[KoviInfoPOD::kAge].SetVal(pet.age);
        record.ownerName = std::make_unique<TextInfo>(adopter, -1);
        record.ancestry = std::make_unique<AncestryInfo>(female, true);
        record.ancestry->guid = info.guid;
        record.ancestry->SetName(name.c_str());
        record.ancestry->SetBreed(info.BName);
        record.ancestry->SetAdopter(adopter);
        record.petNumber = KoviInfo::NewPetNumber();
        if (colours) record.savedColors.ImportKoviIColor(colours->eyelid, colours->balls.data(), int(colours->balls.size()));
        std::string bytes;
        const PetFileStatus made = WritePetBytes(info, record, bytes);
        g_Oberon.RemVrel(*sprite);
        sprite.reset();
        if (made != PetFileStatus::Ok) {
            WarnErr::ErrorMessageStr(ErrorType(PetFileError(made)), name.c_str(), kImportFailedTitle,
                                     kImportFailedText);
            return;
        }
        Write(name.c_str(), bytes);
    }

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
    std::set<std::string> mProfilesRead;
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

std::string ImportSearch::FolderNow() const
{
    std::lock_guard<std::mutex> hold(mFolderLock);
    return mFolderNow;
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
            {
                std::lock_guard<std::mutex> hold(mFolderLock);
                mFolderNow = it->path().string();
            }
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

bool IsInterruptedImport(std::string_view name)
{
    if (name.size() > kImportStart.size() + kImportEnd.size() && name.starts_with(kImportStart) &&
        name.ends_with(kImportEnd)) {
        const std::string_view serial =
            name.substr(kImportStart.size(), name.size() - kImportStart.size() - kImportEnd.size());
        if (std::all_of(serial.begin(), serial.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
    }
    return platform::IsReplacementTemporary(name, kImportEnd);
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
        ImportWaitBox wait(type);
        wait.ShowFolder(named.string());
        auto cancelled = [&wait] { return wait.Cancelled() || (CancelCheck() && CancelCheck()()); };
        if (!cancelled()) search.Start();
        while (search.Started() && !search.Done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            wait.Pump();
            const std::string now = search.FolderNow();
            if (!now.empty()) wait.ShowFolder(now);
            if (cancelled()) search.Cancel();
        }
        const bool stopped = cancelled();
        files = search.Join();
        if (search.Truncated())
            platform::Trace(platform::kTraceShell, "import: the search of %s stopped at %zu entries",
                            named.c_str(), ImportLimits{}.maxEntries);
        // A search the user let run that found nothing asks whether to look elsewhere.
        if (files.empty() && !stopped &&
            Box(kTypes[type].nothingFound, kNothingFoundTitle, kMbYesNo | kMbIconQuestion, {}) == kIdYes)
            return ImportAnyKovi(type, true);
    }
    Importer importer(type, confirmEach);
    for (const fs::path& file : files) {
        if (type == eImportKoviII || type == eImportKovi3)
            importer.ImportPetFile(file);
        else
            importer.ImportFirstEdition(file);
    }
    return importer.Imported();
}

void KoviInfo::FixUpVersionIIKovi(bool)
{
    bool toldOfUnbuiltBreed = false;
    for (int i = 0; i < s_AdoptedPetKoviInfo.GetCount() && i < s_AdoptedPetLoadInfo.GetCount(); ++i) {
        KoviInfo* record = s_AdoptedPetKoviInfo[i].get();
        if (!record || !record->secondEditionData) continue;
        LoadInfo& info = s_AdoptedPetLoadInfo[i];
        const LoadInfo* breed = DownloadInfo::FindLoadInfo(info.loadType, DownloadInfo::_MatchByName(info.BName));
        XDownload* built = nullptr;
        try {
            built = breed ? XDownload::DLLNew(kLoadTypeCat, breed->DName, breed->itemNumber) : nullptr;
        } catch (ErrorType) {
            built = nullptr; // a module that cannot be opened builds nothing
        }
        std::unique_ptr<PetSprite> pet(dynamic_cast<PetSprite*>(built));
        if (!pet) {
            delete built;
            // Its file stays as it was (the store writes nothing for it) until its breed can be built.
            if (!toldOfUnbuiltBreed) {
                toldOfUnbuiltBreed = true;
                XMessageBox(platform::kNoWindow,
                            std::string(info.name) + " came from Kovi II, but its breed \"" + info.BName +
                                "\" cannot be built here. Its file is kept as it is until the breed is installed.",
                            "Kovi from Kovi II", kMbOk | kMbIconExclamation);
            }
            continue;
        }
        pet->mPetFlags |= PetSprite::kDontSaveInDestructor;
        bool female = record->isFemale != 0;
        if (info.flags & 0xC00u) {
            female = (info.flags & 0x800u) != 0;
            info.flags &= ~0xC00u;
        } else {
            // No box can show: the gender drawn when the file was read stands.
            const int answer = DoImportGenderDialog(info.name, info.loadType == kLoadTypeDog);
            if (answer) female = answer == kIdNo;
        }
        record->isFemale = female;
        if (record->ancestry) {
            record->ancestry->female = female;
            record->ancestry->secondValue = int32_t(XTimestamp::Now().GetTime());
        }
        // The pet's own initialisation completes the record: its genome and its bodies.
        pet->SetKoviInfo(record);
        pet->SetUpBreed(info, false);
        g_Oberon.RemVrel(*pet);
        pet.reset();
        record->secondEditionData.reset();
        SaveAnAdoptedPet(info, *record, false);
    }
}

namespace {

// Where a search looks: the folder the shell names, else the user's home folder.
std::optional<fs::path> SearchPlace(int type)
{
    if (Chooser()) return Chooser()(type);
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::nullopt;
    return fs::path(home);
}

// The file the user picks with our chooser, inside the home folder (or the folder the shell names).
std::optional<fs::path> PickedFile(int type)
{
    if (Chooser()) return Chooser()(type);
    const std::optional<fs::path> home = SearchPlace(type);
    if (!home) return std::nullopt;
    XFileChooserOptions options;
    options.title = std::string(ImportEditionName(type)) + " Files";
    options.root = *home;
    options.folder = *home;
    // The dog edition is found by its program beside its profile; the others by their pet files.
    options.extensions = type == eImportRuvo1   ? std::vector<std::string>{".exe", ".ini"}
                         : type == eImportMauk1 ? std::vector<std::string>{".cat"}
                                                : std::vector<std::string>{".pet"};
    return XChooseFile(options);
}

} // namespace

int ImportAnyKovi(int type, bool browseNow)
{
    if (type < eImportRuvo1 || type > eImportKovi3) return 0;
    if (AnyPetOut()) {
        Box(kTypes[type].putAway, kPutAwayTitle, kMbOk | kMbIconExclamation, {});
        return 0;
    }
    DoGetUserNameIfNeededDialog();
    const int way = browseNow ? eImportPick : DoImportChoiceDialog(type);
    if (way == eImportCancelled) return 0;
    const std::optional<fs::path> named = way == eImportPick ? PickedFile(type) : SearchPlace(type);
    if (!named) return 0;
    return ImportKoviFrom(type, *named, way != eImportSearchAll);
}

void SetImportFolderChooser(ImportFolderChooser chooser) { Chooser() = std::move(chooser); }

void SetImportCancelCheck(ImportCancelCheck check) { CancelCheck() = std::move(check); }
