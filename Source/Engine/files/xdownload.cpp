/*
 * Loads add-on modules, reads which items they offer and has their exported factories build those
 * items. Listing runs from GetLoadInfoFromDLL into the module's own export, for which
 * GetDefaultLoadInfoFromDLL and ReadItemTable are the stock implementation. Building runs from
 * DLLNew, which needs a catalogue lookup installed beforehand, to a factory named in s_ProcName.
 * On both paths the loaded module is wrapped in a library list that is handed on, and both base
 * classes own the list they hold.
 */
#include "Engine/files/xdownload.h"

#include "Engine/core/XStrings.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <cstring>
#include <memory>
#include <string>

HINSTANCE XDownload::s_NullLibInstance = nullptr;
HINSTANCE XDownloadBase::s_NullLibInstance = nullptr;
// DLLNew uses the load type as the index, so the order must follow the values of ELoadType and the
// index must be 0 to 4.
char const* const XDownload::s_ProcName[5] = {"GetSprite", "GetSprite", "GetSprite", "GetFilmstrip", "GetSprite"};

namespace {

constexpr size_t kItemEntrySize = 72;

// Puts the number together byte by byte, lowest first, so p needs no alignment and the machine's
// byte order does not matter: 02 01 00 00 gives 258.
int32_t Int32At(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

XLibraryList* CloneOf(const XLibraryList* list) { return list ? list->Clone() : nullptr; }

// The file name of a path without folder and extension, and its extension.
std::string BaseName(const char* path)
{
    std::string out(std::strlen(path) + 1, '\0');
    GetFilenameWOExtension(out.data(), path);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string Extension(const char* path)
{
    std::string out(std::strlen(path) + 1, '\0');
    GetExtension(out.data(), path);
    out.resize(std::strlen(out.c_str()));
    return out;
}

} // namespace

XDownload::XDownload(const XDownload& other) : mLibraryList(CloneOf(other.mLibraryList)) {}

XDownload& XDownload::operator=(const XDownload& other)
{
    if (this != &other) {
        // The clone is made before the old list goes, so an exception while cloning leaves this
        // object as it was.
        XLibraryList* clone = CloneOf(other.mLibraryList);
        delete mLibraryList;
        mLibraryList = clone;
    }
    return *this;
}

XDownload::~XDownload() { delete mLibraryList; }

void XDownload::DoInitDownload(LoadInfo const&, XLibraryList* list)
{
    // Being given the list it already holds must change nothing, as the delete below would leave
    // mLibraryList pointing at freed memory. Another list is taken over as it is, without a clone.
    if (list == mLibraryList) return;
    delete mLibraryList;
    mLibraryList = list;
}

void XDownload::ReadItemTable(const uint8_t* bytes, size_t size, tlvector<XItemTableEntry>& entries)
{
    // Emptied first, so a refused table leaves no entries from an earlier call.
    entries.Clear();
    if (!bytes || size < 4) KoviRaiseText(kErrDataCorruption, "");
    const int32_t count = Int32At(bytes);
    // The size must match exactly and is compared in 64 bits, so a huge count cannot wrap around:
    // 148 bytes hold 2 entries, as 148 - 4 = 2 * 72. Refusing counts below 1 is what lets
    // GetDefaultLoadInfoFromDLL read entries[0] untested.
    if (count < 1 || uint64_t(size - 4) != uint64_t(count) * kItemEntrySize) KoviRaiseText(kErrDataCorruption, "");
    entries.SetSize(count);
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t* entry = bytes + 4 + size_t(k) * kItemEntrySize;
        XItemTableEntry& out = entries[k];
        // The stored name need not be terminated.
        const char* name = reinterpret_cast<const char*>(entry + 32);
        size_t length = strnlen(name, 32);
        std::memcpy(out.name, name, length);
        out.name[length] = 0;
        out.classID = Int32At(entry + 64);
        out.flags = uint32_t(Int32At(entry + 68));
    }
}

bool XDownload::GetDefaultLoadInfoFromDLL(tlvector<LoadInfo>& records, ELoadType type, char const* moduleName,
                                          XLibraryList* list)
{
    HINSTANCE const* modules = list ? list->GetInstanceList() : nullptr;
    HINSTANCE module = modules ? modules[0] : nullptr;
    if (!module || !moduleName) return false;

    LoadInfo info(-1, moduleName);
    info.loadType = type;
    info.itemNumber = 0;
    SafeStringCopy(info.DName, moduleName, sizeof info.DName);
    module->LoadString(1000, info.name, sizeof info.name);
    module->LoadString(1001, info.BName, sizeof info.BName);
    if (!module->LoadString(1004, info.displayName, sizeof info.displayName))
        SafeStringCopy(info.displayName, info.BName, sizeof info.displayName);

    XMemory table(list);
    if (table.XLoadResource(kResourceTypeRcData, 1003, 0) != kErrNone) return false;
    tlvector<XItemTableEntry> entries;
    try {
        const auto* bytes = static_cast<const uint8_t*>(table.XLock());
        // Raised inside the try block, so a table that cannot be locked ends the same way as a
        // damaged one.
        if (!bytes) KoviRaiseText(kErrDataCorruption, moduleName);
        ReadItemTable(bytes, size_t(table.size), entries);
        table.XUnlock();
    } catch (ErrorType) {
        // A damaged table is the module's fault: it offers nothing.
        XApex::SetParamString1(moduleName);
        platform::Trace(platform::kTraceWarning, "#### WARNING: damaged item table in %s", moduleName);
        XApex::ClearError();
        return false;
    }

    // A renamed module file offers nothing: if string 1001 says Ball, the file Ball2.toy is
    // refused.
    if (!platform::SameNameIgnoringCase(BaseName(moduleName), info.BName)) return false;
    info.id = int16_t(entries[0].classID);
    for (const LoadInfo& listed : records)
        if (listed.id == info.id) return false;
    if (type == kLoadTypeToy) {
        std::string extension = Extension(moduleName);
        if (platform::SameNameIgnoringCase(extension, "toy") && info.IsClothingSpec()) return false;
        if (platform::SameNameIgnoringCase(extension, "clo") && !info.IsClothingSpec()) return false;
    }
    // The records are first touched after the last test, so a refusal leaves them as they were.
    info.flags = entries[0].flags;
    records.Append(info);
    for (int k = 1; k < entries.GetCount(); ++k) {
        info.ExtraToyDllItem(entries[k].name, entries[k].classID, entries[k].flags);
        records.Append(info);
    }
    return true;
}

void XDownload::GetLoadInfoFromDLL(tlvector<LoadInfo>& records, ELoadType type, char const* moduleName)
{
    HINSTANCE module = CShlGlobals::LoadAndCheckLibrary(moduleName, false, -1, -1);
    if (!module) return;
    auto getLoadInfo = reinterpret_cast<XGetLoadInfoExport>(module->Symbol(kGetLoadInfoExport));
    if (!getLoadInfo) {
        // No list owns the module yet, so it has to be released by hand.
        LoadedModule::Free(module);
        return;
    }
    getLoadInfo(records, type, moduleName, new XLibraryListSmall(module));
}

XDownload* XDownload::DLLNew(ELoadType type, char const* moduleName, int item)
{
    // The record comes before the module, since it supplies both the load type and the path used
    // below.
    LoadInfo const* info = theirCatalogue ? theirCatalogue(type, moduleName, item) : nullptr;
    if (!info) {
        platform::Trace(platform::kTraceError, "#### ERROR: DownloadInfo::FindLoadInfo(%s/%d) failed",
                        moduleName ? moduleName : "", item);
        return nullptr;
    }
    // A dog breed asked for as a cat still uses the dog's factory.
    const int factoryType = info->loadType == kLoadTypeDog ? int(kLoadTypeDog) : int(type);
    const char* factoryName = s_ProcName[factoryType];

    // The record names the module that offered the item: the caller's spelling of the path only found it.
    HINSTANCE module = CShlGlobals::LoadAndCheckLibrary(info->DName, false, -1, -1);
    if (!module) return nullptr;
    auto factory = reinterpret_cast<XDownloadFactory>(module->Symbol(factoryName));
    if (!factory) {
        LoadedModule::Free(module);
        return nullptr;
    }
    // The factory takes over the list and with it the hold on the module, so nothing is freed here
    // even if it returns null.
    return factory(*info, new XLibraryListSmall(module));
}

// The first seven characters are skipped without being compared with the prefix: Sprite_Ball loads
// \Art\Sprites\Toyz\Ball\Ball_Away.spr. A null class name counts as an empty one.
Kovi5Filmstrip* XDownload::GetFilmstripFromDLL(char const* className, XLibraryList* list)
{
    // Toy classes are named "Sprite_" and the toy; a shorter name has no toy name to give.
    const char* toy = className ? className + std::min<size_t>(std::strlen(className), 7) : "";
    std::string path = std::string("\\Art\\Sprites\\Toyz\\") + toy + "\\" + toy + "_Away.spr";
    // Deletes the list on every way out, exceptions included. The filmstrip is declared after it
    // and so, if loading throws, is destroyed while the list still exists.
    std::unique_ptr<XLibraryList> given(list);
    auto filmstrip = std::make_unique<Kovi5Filmstrip>(list);
    filmstrip->LoadFilmstrip(path.c_str());
    filmstrip->FreeLibraryList();
    return filmstrip.release();
}

char* XDownload::s_GetResourceTag(HINSTANCE module, char* buffer, int size)
{
    if (!buffer || size <= 0) return nullptr;
    buffer[0] = 0;
    if (!module || !module->LoadString(1002, buffer, size_t(size))) return nullptr;
    return buffer;
}

XDownloadBase::XDownloadBase(const XDownloadBase& other) : mLibraryList(CloneOf(other.mLibraryList)) {}

XDownloadBase& XDownloadBase::operator=(const XDownloadBase& other)
{
    if (this != &other) SetLibraryList(other.mLibraryList);
    return *this;
}

XDownloadBase::~XDownloadBase() { delete mLibraryList; }

XDownloadBase& XDownloadBase::SetLibraryList(XLibraryList const* list)
{
    // Cloned before the old list is deleted, because the argument may be this object's own list as
    // GetLibraryList returns it.
    XLibraryList* clone = CloneOf(list);
    delete mLibraryList;
    mLibraryList = clone;
    return *this;
}
