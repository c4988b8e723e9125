// What an add-on module can supply: XDownload is the base of every object a module builds (sounds, sprites,
// sprite art) and XDownloadBase that of every behaviour. Each holds the library list that keeps its module
// loaded while it lives. The statics load a module and call the factories it exports.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XStruct.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/LoadInfo.h"

#include <cstdint>

class XLibraryList;
class Kovi5Filmstrip;
class XDownload;

// The exports of a code module that offers items, by the names in XDownload::s_ProcName and "GetLoadInfo":
// the factories build one item from its record and take the list (an object keeps it; a factory that builds
// nothing deletes it). GetLoadInfo appends a record for every item the module offers; the list is its own.
using XDownloadFactory = XDownload* (*)(LoadInfo const& info, XLibraryList* list);
using XGetLoadInfoExport = int (*)(tlvector<LoadInfo>& records, ELoadType type, const char* path, XLibraryList* list);
inline constexpr const char* kGetLoadInfoExport = "GetLoadInfo";

// One entry of a module's item table (RCDATA 1003): a 4-byte count n of at least 1, then n entries of 72 bytes
// (32 not used, a 32-byte name, the class identifier, the flags), the table exactly 4 + 72 n bytes long.
struct XItemTableEntry {
    char name[33];
    int32_t classID;
    uint32_t flags;
};

class XDownload {
public:
    XDownload() = default;
    // A copy holds a clone of the list.
    XDownload(const XDownload& other);
    XDownload& operator=(const XDownload& other);
    virtual ~XDownload();
    // The base takes the list (and lets go of any it had); overrides must keep it as well.
    virtual void DoInitDownload(LoadInfo const& info, XLibraryList* list);

    void InitDownload(LoadInfo const& info, XLibraryList* list) { DoInitDownload(info, list); }
    XLibraryList const* GetLibraryList() const { return mLibraryList; }

    // Builds item `item` of the module at `moduleName` (a path under the program's root) through the factory of
    // its load type. Null when the catalogue has no such item, the module does not load or lacks the factory.
    static XDownload* DLLNew(ELoadType type, char const* moduleName, int item);
    // Where DLLNew finds an item's record: the content catalogue installs its lookup; without one nothing is found.
    using CatalogueLookup = LoadInfo const* (*)(ELoadType type, char const* moduleName, int item);
    static void SetCatalogueLookup(CatalogueLookup lookup) { theirCatalogue = lookup; }
    // Has the module append a record for every item it offers (nothing when it has no "GetLoadInfo").
    static void GetLoadInfoFromDLL(tlvector<LoadInfo>& records, ELoadType type, char const* moduleName);
    // The stock "GetLoadInfo": the records of the module's string table and item table (from the first module of
    // the list). False, adding nothing, when the table is missing or damaged, the base name is not the module
    // file's, the identifier is listed already, or a toy module offers clothing (or a clothing module a toy).
    static bool GetDefaultLoadInfoFromDLL(tlvector<LoadInfo>& records, ELoadType type, char const* moduleName,
                                          XLibraryList* list);
    // The stock "GetFilmstrip": a filmstrip of "\Art\Sprites\Toyz\NAME\NAME_Away.spr", NAME being the class name
    // without its "Sprite_" prefix. The list is deleted; the filmstrip keeps no list either.
    static Kovi5Filmstrip* GetFilmstripFromDLL(char const* className, XLibraryList* list);
    // String 1002 of the module (its resource tag) in the buffer; null, with the buffer emptied, when it has none.
    static char* s_GetResourceTag(HINSTANCE module, char* buffer, int size);

    // Reads an item table; error 9 when it is damaged. Names are cut to 32 characters and terminated.
    static void ReadItemTable(const uint8_t* bytes, size_t size, tlvector<XItemTableEntry>& entries);

    static HINSTANCE s_NullLibInstance;
    // The factory export by load type.
    static char const* const s_ProcName[5];

protected:
    XLibraryList* mLibraryList = nullptr;

private:
    static inline CatalogueLookup theirCatalogue = nullptr;
};

class XDownloadBase {
public:
    XDownloadBase() = default;
    XDownloadBase(const XDownloadBase& other);
    XDownloadBase& operator=(const XDownloadBase& other);
    virtual ~XDownloadBase();

    // Keeps a clone of the list (null allowed).
    XDownloadBase& SetLibraryList(XLibraryList const* list);
    XLibraryList const* GetLibraryList() const { return mLibraryList; }

    static HINSTANCE s_NullLibInstance;

protected:
    XLibraryList* mLibraryList = nullptr;
};
