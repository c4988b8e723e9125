// The identity of every loadable item: one item an add-on module offers (a breed, toy, clothing item, filmstrip
// or play scene). Plain data, copied whole; catalogues, sprites and pet files keep copies.
#pragma once
#include "Engine/core/XGUID.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>

// The kind of item; 32-bit.
enum ELoadType : int32_t {
    kLoadTypeNone = -1,
    kLoadTypeCat = 0,
    kLoadTypeDog = 1,
    kLoadTypeToy = 2, // toys and clothing
    kLoadTypeFilmstrip = 3,
    kLoadTypeArea = 4,
};

// The stamp of records made by this program, of the previous format (both carry a GUID in files) and of the
// oldest records, which carry none.
inline constexpr int32_t kLoadInfoStamp = 0x0ACB0003;
inline constexpr int32_t kLoadInfoStampV2 = 0x0ACB0002;
inline constexpr int32_t kLoadInfoStampOldest = 1235;
// The file form: the fields before the GUID, then the GUID for the two newer stamps.
inline constexpr size_t kLoadInfoBaseSize = 800;
inline constexpr size_t kLoadInfoFileSize = 816;
// Clothing items have class identifiers from here on.
inline constexpr int16_t kFirstClothingID = 15000;

struct LoadInfo {
    // Every field unset; a name goes into the name, base name and display name. An id other than -1 (65535)
    // becomes a session identifier no live sprite uses, counting up from it.
    explicit LoadInfo(int16_t id = -1, const char* name = nullptr);

    // The defaults of a record of the previous format (GUID and display name untouched); a name goes into the
    // name and base name.
    LoadInfo& LoadInfo_V2(const char* name);
    // Turns the record into the next extra item of the same module.
    LoadInfo& ExtraToyDllItem(const char* name, int id, unsigned long flags);
    bool IsClothingSpec() const { return id >= kFirstClothingID; }
    // The breed module's path from the base name: "\Resource\Ruvo\NAME.dog" for a dog, else the cat's
    // "\Resource\Mauk\NAME.cat".
    LoadInfo& ConstructDNameFromBName();

    // Raw little-endian bytes: the 800 bytes before the GUID, then the GUID for the two newer stamps. The display
    // name is never written; reading takes the catalogue's current one. A record of the oldest stamp gets a new
    // GUID. A stream that ends early raises error 9 and leaves the record as it was.
    void StreamOut(std::ostream& out) const;
    void StreamIn(std::istream& in);

    // The world hands out session identifiers (it knows which are taken); until it installs its source an id
    // is kept as given.
    using SessionIDSource = int16_t (*)(int16_t start);
    static void SetSessionIDSource(SessionIDSource source) { theirSessionIDs = source; }
    // The catalogue's display name of an item by base name and load type; until the catalogue installs its
    // lookup a record read from a file shows its base name.
    using DisplayNameSource = const char* (*)(const char* baseName, ELoadType type);
    static void SetDisplayNameSource(DisplayNameSource source) { theirDisplayNames = source; }

    // The fields of the file form, in order, then the display name.
    int16_t id = -1;
    char name[256] = {};
    // The module's file name without folder and extension: the key items and areas are found by.
    char BName[256] = {};
    // The module's path under the program's root, e.g. "\Resource\Area\Family Room.env".
    char DName[260] = {};
    int16_t zero = 0;
    int32_t itemNumber = -1;
    int32_t reserved = -1;
    ELoadType loadType = kLoadTypeNone;
    uint32_t flags = 0;
    int32_t stamp = kLoadInfoStamp;
    // A pet file keeps its two checksums here.
    uint16_t headerChecksum = 0;
    uint16_t bodyChecksum = 0;
    XGUID guid;
    // Shown to the user; never stored in files.
    char displayName[256] = {};

private:
    static inline SessionIDSource theirSessionIDs = nullptr;
    static inline DisplayNameSource theirDisplayNames = nullptr;
};
static_assert(offsetof(LoadInfo, itemNumber) == 776 && offsetof(LoadInfo, guid) == 800 &&
                  offsetof(LoadInfo, displayName) == 816,
              "the file form's offsets");
