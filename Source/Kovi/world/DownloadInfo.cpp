/*
 * Scans the module folders into three static lists of records (toys with clothes, breeds, areas),
 * sorts them and answers lookups with match predicates. LoadAll drives the fill:
 * FindDownloadedFile lists a folder, AddModuleItems takes the records of one module and undoes a
 * partial addition, and SortAndCheckLists runs last. The area scan relies on the user-made scenes
 * having been found before it. Lookups hand out pointers and references into the lists, so these
 * must not be kept across another LoadAll.
 */
#include "Kovi/world/DownloadInfo.h"

#include "Engine/core/XApex.h"
#include "Engine/files/FindFiles.h"
#include "Engine/files/UserAreaFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <string_view>

DownloadInfo DownloadInfo::s_DownloadedToyz;
DownloadInfo DownloadInfo::s_DownloadedKovi;
DownloadInfo DownloadInfo::s_DownloadedArea;
UserAreaFindFiles DownloadInfo::s_DownloadedUserArea;

namespace {

// A text field of a record; one as long as its field carries no terminator.
template <size_t N>
std::string_view Field(const char (&text)[N])
{
    return std::string_view(text, strnlen(text, N));
}

// Folds only the letters A to Z; any other character is compared as it stands.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool LessIgnoringCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

bool NameBefore(const LoadInfo& a, const LoadInfo& b) { return LessIgnoringCase(Field(a.name), Field(b.name)); }

// A breed flagged to go last goes after every other; among the others dogs come before cats; then by the name
// the user sees.
bool BreedBefore(const LoadInfo& a, const LoadInfo& b)
{
    const bool aLast = (a.flags & DownloadInfo::kBreedLastFlag) != 0;
    const bool bLast = (b.flags & DownloadInfo::kBreedLastFlag) != 0;
    // With just one of the two flagged, a goes first exactly when b is the flagged one.
    if (aLast != bLast) return bLast;
    // Two flagged breeds skip this test, so dogs and cats mix there by display name alone.
    if (!aLast && a.loadType != b.loadType) return a.loadType > b.loadType;
    return LessIgnoringCase(Field(a.displayName), Field(b.displayName));
}

bool ClassIDBefore(const LoadInfo& a, const LoadInfo& b) { return a.id > b.id; }

template <class Before>
void SortIfMoreThanOne(DownloadInfo& list, Before before)
{
    // Stable, so that records that compare equal keep the order their folders listed them in.
    if (list.GetCount() > 1) std::stable_sort(list.begin(), list.end(), before);
}

// The record of a load type with this base name; -1 accepts either kind of breed.
class MatchByNameAndType : public DownloadInfo::_MatchByName {
public:
    MatchByNameAndType(const char* name, ELoadType type) : _MatchByName(name), mType(type) {}
    bool IsEqual(LoadInfo const& info) const override
    {
        // The type test is needed because one list holds several load types, and choosing the list
        // does not narrow them.
        return (mType == kLoadTypeNone || info.loadType == mType) && _MatchByName::IsEqual(info);
    }

private:
    ELoadType mType;
};

uint32_t Int32At(const unsigned char* p)
{
    // Least significant byte first: 01 02 00 00 gives 1 + 2 * 256 = 513. Each byte is widened
    // before its shift, so a high bit in the last one never reaches the sign of an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

void DownloadInfo::LoadAll()
{
    s_DownloadedToyz.Clear();
    s_DownloadedToyz.FindDownloadedFile("\\Resource\\Toyz", "*.toy", kLoadTypeToy);
    // Clothes are listed as toys and share their list, so both are found under the same load type.
    s_DownloadedToyz.FindDownloadedFile("\\Resource\\Clothes", "*.clo", kLoadTypeToy);

    const CShlGlobals* shl = Get_ShlGlobals();
    // Without shell settings the run counts as the Kovi mode. Each breed folder is left out by one
    // mode only, so a mode that is neither of those two gets both.
    const int runMode = shl ? shl->mRunMode : CShlGlobals::kRunModeKovi;
    s_DownloadedKovi.Clear();
    if (runMode != CShlGlobals::kRunModeMauk)
        s_DownloadedKovi.FindDownloadedFile("\\Resource\\Ruvo", "*.dog", kLoadTypeDog);
    if (runMode != CShlGlobals::kRunModeRuvo)
        s_DownloadedKovi.FindDownloadedFile("\\Resource\\Mauk", "*.cat", kLoadTypeCat);

    // The user-made scenes first: their files share the folder and the extension of the scene modules.
    s_DownloadedArea.Clear();
    s_DownloadedUserArea.Find();
    s_DownloadedArea.FindDownloadedFile("\\Resource\\Area", "*.env", kLoadTypeArea);

    for (DownloadInfo* list : {&s_DownloadedToyz, &s_DownloadedKovi, &s_DownloadedArea})
        list->SetCapacity(list->GetCount());
    SortAndCheckLists();
}

void DownloadInfo::FindDownloadedFile(const char* folder, const char* pattern, ELoadType type)
{
    if (!folder || !pattern) return;
    const platform::ResolvedPath where = platform::ThePathResolver().ResolveForReading(folder);
    // A folder that does not resolve adds nothing and leaves the list as it was.
    if (!where.Ok()) return;
    FindFiles files;
    files.Find(where.path.string().c_str(), pattern, 0);
    for (int i = 0; i < files.m_FoundCount; ++i) {
        char name[260];
        if (!files.GetFoundFileName(i, name, sizeof name) || !std::strchr(name, '.')) continue;
        if (type == kLoadTypeArea && IsUserAreaFile(name)) continue;
        // The module is passed on under its "\Resource" path, not under the resolved one used for
        // the search.
        const std::string path = std::string(folder) + "\\" + name;
        AddModuleItems(path.c_str(), type);
    }
}

void DownloadInfo::AddModuleItems(const char* path, ELoadType type)
{
    if (!path) return;
    // A path exactly as long as the field is refused too, as it would leave no room for the
    // terminating zero.
    if (std::strlen(path) >= sizeof(LoadInfo::DName)) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: module path too long, not listed: %s", path);
        return;
    }
    // The count to return to on failure: if a list of 12 gains 2 records before the module throws,
    // it is cut back to 12.
    const int before = GetCount();
    try {
        XDownload::GetLoadInfoFromDLL(*this, type, path);
    } catch (ErrorType error) {
        // Whatever the module added before it failed goes with it.
        SetSize(before);
        XApex::ClearError();
        platform::Trace(platform::kTraceWarning, "#### WARNING: module %s not listed (error %d)", path, int(error));
    }
}

// Sorting moves records within their lists, so a pointer taken earlier may then show another item.
void DownloadInfo::SortAndCheckLists()
{
    SortIfMoreThanOne(s_DownloadedArea, NameBefore);
    SortIfMoreThanOne(s_DownloadedKovi, BreedBefore);
    SortIfMoreThanOne(s_DownloadedToyz, ClassIDBefore);
}

bool DownloadInfo::_MatchByDLL::IsEqual(LoadInfo const& info) const
{
    return info.itemNumber == mItem && platform::SameNameIgnoringCase(Field(info.DName), mPath);
}

bool DownloadInfo::_MatchByName::IsEqual(LoadInfo const& info) const { return Field(info.BName) == mName; }

LoadInfo const* DownloadInfo::FindLoadInfo(_Match const& match) const
{
    // A linear search in list order: when several records match, the one sorted first wins.
    for (const LoadInfo& info : *this)
        if (match.IsEqual(info)) return &info;
    return nullptr;
}

LoadInfo const* DownloadInfo::FindLoadInfo(ELoadType type, _Match const& match)
{
    // The type only picks the list. Asking for a cat can answer a dog unless the match itself
    // tests the type.
    switch (type) {
    case kLoadTypeCat:
    case kLoadTypeDog: return s_DownloadedKovi.FindLoadInfo(match);
    case kLoadTypeToy:
    case kLoadTypeFilmstrip: return s_DownloadedToyz.FindLoadInfo(match);
    case kLoadTypeArea: return s_DownloadedArea.FindLoadInfo(match);
    default: return nullptr;
    }
}

LoadInfo const* DownloadInfo::FindBreedClassLoadInfo(int16_t id)
{
    return s_DownloadedKovi.FindLoadInfo(_MatchByClassID(id));
}

LoadInfo const& DownloadInfo::GetBreedClassLoadInfo(int16_t id)
{
    LoadInfo const* info = FindBreedClassLoadInfo(id);
    // The raise must not return, since the next line dereferences info.
    if (!info) KoviRaiseNumber(kErrResourceNotFound, id);
    return *info;
}

LoadInfo const& DownloadInfo::GetClassLoadInfo(ELoadType type, const char* name)
{
    // kLoadTypeNone has no list of its own, so the cat type stands in to reach the breeds, while
    // the matcher keeps the original type and accepts either kind.
    LoadInfo const* info = FindLoadInfo(type == kLoadTypeNone ? kLoadTypeCat : type, MatchByNameAndType(name, type));
    if (!info) KoviRaiseText(kErrFileNotFound, name ? name : "");
    return *info;
}

const char* DownloadInfo::GetDisplayName(const char* baseName, ELoadType type)
{
    if (!baseName) return "";
    // Type -1 asks for a breed of either kind.
    LoadInfo const* info =
        FindLoadInfo(type == kLoadTypeNone ? kLoadTypeCat : type, MatchByNameAndType(baseName, type));
    // The answer points into the catalogue record or is the caller's own baseName, so it lives
    // only as long as that does.
    return info ? info->displayName : baseName;
}

bool DownloadInfo::IsValidUserArea(std::istream& in)
{
    // The version, then the signature's length and text: any other length cannot be the signature, so no
    // stored length is ever read beyond it.
    constexpr uint32_t kLength = kUserAreaSignatureLength;
    // Bytes 0 to 3 hold the version, bytes 4 to 7 the signature length; a stream that ends early
    // is no user scene.
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (Int32At(head) != kUserAreaVersion || Int32At(head + 4) != kLength) return false;
    char text[kLength];
    if (!in.read(text, kLength)) return false;
    return std::memcmp(text, kUserAreaSignature, kLength) == 0;
}

// Answers from the last Find alone and does not look at the disk.
bool DownloadInfo::IsUserAreaFile(const char* fileName)
{
    if (!fileName) return false;
    char found[260];
    for (int i = 0; i < s_DownloadedUserArea.GetCount(); ++i)
        if (s_DownloadedUserArea.GetFoundFileName(i, found, sizeof found) &&
            platform::SameNameIgnoringCase(found, fileName))
            return true;
    return false;
}
