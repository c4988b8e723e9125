/*
 * Loads clothing items from clothing files inside modules and translates their own texture and
 * colour group numbers into the model's. A body description line goes through InitFromLnz, which
 * opens the module and parses the named file until an item of the listed type turns up;
 * InitFromFile instead collects copies of the matching items. The base Parse reads the type line
 * and textures that start each item. Loader errors are caught and cleared here, so callers see
 * only a false or null result.
 */
#include "Model/clothes/ClothingInfo.h"

#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Model/description/ZavevCache.h"
#include "Model/description/ZavevLine.h"
#include "Platform/Trace.h"

#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

bool ClothingLineIsEnd(const char* line)
{
    ZavevLine fields(line);
    char word[8] = {};
    return fields.Word(word, sizeof word) && strcasecmp(word, "end") == 0;
}

const char* const ClothingInfo::s_ClothType[kClothTypeCount] = {
    "",           "Shirt",      "Pant",    "Sock_FrontL", "Sock_FrontR", "Sock_BackL",
    "Sock_BackR", "Tail",       "Hat",     "Hat2",        "NoseThing",   "NoseThing2",
    "Glasses",    "EarringL",   "EarringR", "EarringL2",  "EarringR2",   "Pant_Long",
};

namespace {

// Cuts the text to fit and always terminates it; null counts as empty. The size must be at least
// 1.
void CopyName(char* to, size_t size, const char* from)
{
    if (!from) from = "";
    const size_t n = std::min(std::strlen(from), size - 1);
    std::memcpy(to, from, n);
    to[n] = 0;
}

// Blanks, then a text enclosed in a delimiter of the writer's choice; false when it is not closed.
bool ReadDelimited(const char*& at, char* out, size_t size)
{
    while (*at == ' ' || *at == '\t') ++at;
    if (!*at) return false;
    const char delimiter = *at++;
    const char* end = std::strchr(at, delimiter);
    if (!end) return false;
    // A text too long for the buffer is cut, but reading resumes after its closing delimiter, so
    // the next field is still found.
    const size_t n = std::min(size_t(end - at), size - 1);
    std::memcpy(out, at, n);
    out[n] = 0;
    at = end + 1;
    return true;
}

} // namespace

// Case counts here. The search starts at 1 so that an empty name gives kClothUnknown rather than
// matching the blank entry 0.
EClothType ClothingInfo::GetType(const char* name)
{
    if (name)
        for (int type = 1; type < kClothTypeCount; ++type)
            if (std::strcmp(name, s_ClothType[type]) == 0) return EClothType(type);
    return kClothUnknown;
}

const char* ClothingInfo::GetTypeName(EClothType type)
{
    return type >= 0 && type < kClothTypeCount ? s_ClothType[type] : "";
}

uint32_t ClothingInfo::SeedOf(ESpecies species)
{
    switch (species) {
    case kSpeciesCat: return 2;
    case kSpeciesDog: return 5;
    default: return 3;
    }
}

void ClothingInfo::ClearBeingWorn()
{
    mWornOn = nullptr;
    mTextureBase = -1;
}

bool ClothingInfo::Parse(ZavevCache& cache, const XLibraryList* libs)
{
    // Reset first so that the type stays 0 when the items run out. It is set again only after the
    // textures are read, so an error thrown there also leaves it at 0.
    type = kClothNone;
    mTextures.Free();
    const char* line = cache.GetNextLine();
    if (!line) return false;
    char name[64] = {};
    ZavevLine fields(line);
    if (!fields.Word(name, sizeof name) || ClothingLineIsEnd(line)) return false;
    Zavev::ParseTexture(mTextures, cache, libs);
    type = GetType(name);
    return true;
}

XLibraryList* ClothingInfo::OpenToyDLL(const char* module)
{
    // Only a bare name: a path in a pet file must not choose which code is loaded.
    if (!module || !*module || std::strpbrk(module, "/\\:") || std::strcmp(module, ".") == 0 ||
        std::strcmp(module, "..") == 0) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: clothing module name '%s' refused",
                        module ? module : "");
        return nullptr;
    }
    const std::string path = std::string("\\Resource\\Clothes\\") + module;
    HINSTANCE handle = nullptr;
    try {
        handle = CShlGlobals::LoadAndCheckLibrary(path.c_str(), false, -1, -1);
    } catch (ErrorType) {
        // A module of another version is skipped like a missing one.
        XApex::ClearError();
        return nullptr;
    }
    return handle ? new XLibraryListSmall(handle, nullptr) : nullptr;
}

bool ClothingInfo::InitFromFile(tlvector<ClothingInfo*>& out, const char* file, const char* module,
                                EClothType filter, ESpecies species, const XLibraryList* libs)
{
    ZavevCache cache;
    try {
        cache.SetupCache(file, SeedOf(species), libs, nullptr);
    } catch (ErrorType) {
        XApex::ClearError();
        // The result tells whether the list holds anything, including items the caller had before
        // this file.
        return out.GetCount() > 0;
    }
    std::unique_ptr<ClothingInfo> work;
    if (cache.SetFilePosition("[Flat Clothing]")) work = std::make_unique<FlatClothingInfo>();
    // A file with both sections is read as added clothing, since this test comes last and replaces
    // the flat item.
    if (cache.SetFilePosition("[Add Clothing]")) work = std::make_unique<AddClothingInfo>();
    if (!work) return false;
    CopyName(work->fileName, sizeof work->fileName, file);
    if (module) CopyName(work->moduleName, sizeof work->moduleName, module);
    const int before = out.GetCount();
    try {
        // One work item is parsed over and over, and a clone is kept of each match; names set
        // above carry over into the clones.
        while (work->Parse(cache, libs))
            if (filter == kClothNone || filter == work->type) out.Append(work->Clone());
    } catch (ErrorType) {
        // A damaged file is refused whole; the error was traced where it was found.
        for (int i = before; i < out.GetCount(); ++i) delete out[i];
        out.SetSize(before);
        XApex::ClearError();
    }
    return out.GetCount() > 0;
}

ClothingInfo* ClothingInfo::InitFromFile(const char* file, const char* module, EClothType filter,
                                         ESpecies species, const XLibraryList* libs)
{
    tlvector<ClothingInfo*> items;
    InitFromFile(items, file, module, filter, species, libs);
    // The remaining matches were allocated by Clone and have no other owner.
    for (int i = 1; i < items.GetCount(); ++i) delete items[i];
    return items.GetCount() ? items[0] : nullptr;
}

bool ClothingInfo::InitFromLnz(const char* line, ESpecies species, EClothType& emptySlot)
{
    emptySlot = kClothNone;
    Clear();
    if (!line) return false;
    ZavevLine fields(line);
    char name[64] = {};
    if (!fields.Word(name, sizeof name)) return false;
    const char* at = fields.Rest();
    if (!ReadDelimited(at, moduleName, sizeof moduleName) || !ReadDelimited(at, fileName, sizeof fileName)) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: clothing line '%s' is not complete", line);
        moduleName[0] = fileName[0] = 0;
        return false;
    }
    // An unknown name gives kClothUnknown and can match an item in the file whose own name is also
    // unknown; Clothing::AddTo then turns that item away.
    const EClothType listed = GetType(name);
    if (std::strcmp(moduleName, "none") == 0) {
        emptySlot = listed;
        return false;
    }
    std::unique_ptr<XLibraryList> libs(OpenToyDLL(moduleName));
    if (!libs) return false;
    ZavevCache cache;
    try {
        cache.SetupCache(fileName, SeedOf(species), libs.get(), nullptr);
    } catch (ErrorType) {
        XApex::ClearError();
        return false;
    }
    // Each Parse overwrites this item, so stopping at the match leaves its contents in place.
    // GetTag limits the search to the section of the item's own class.
    bool found = false;
    try {
        if (cache.SetFilePosition(GetTag()))
            while (Parse(cache, libs.get()))
                if (type == listed) {
                    found = true;
                    break;
                }
    } catch (ErrorType) {
        XApex::ClearError();
        return false;
    }
    return found && type >= kClothShirt;
}

void ClothingInfo::Clear()
{
    ClothingSpec::Clear();
    ClearBeingWorn();
    mTextures.Free();
}

// Turns an index into the item's own textures into one in the model's list. PutOn has to set
// mTextureBase first: with a base of 12, texture 2 becomes 14. An index out of range or an entry
// without a texture gives -1.
int ClothingInfo::CalcTextureIndex(int texture) const
{
    if (texture < 0 || texture >= mTextures.GetCount() || !mTextures[texture].texture) return -1;
    return mTextureBase + texture;
}

// The item's group numbers index the colour groups the model leaves unused. With three unused
// groups, group 4 shares entry 1 (4 % 3). A negative group stays -1, and with no unused group the
// answer is 0.
int ClothingInfo::CalcColorArea(int group, const Zavev& model) const
{
    if (group < 0) return -1;
    const int count = std::clamp(model.mNumUnusedGroups, 0, int(Zavev::kNumColorGroups));
    if (group < count) return model.mUnusedGroups[group];
    if (count == 0) {
        platform::Trace(platform::kTraceWarning, "####WARNING: No color groups left at all!, using 0");
        return 0;
    }
    platform::Trace(platform::kTraceWarning, "####WARNING: Need to double up extra color groups!");
    return model.mUnusedGroups[group % count];
}
