// The identity of every loadable item: one item an add-on module offers (a breed, toy, clothing item, filmstrip
// or play scene). Plain data, copied whole; catalogues, sprites and pet files keep copies.
#pragma once
#include "Engine/core/XGUID.h"

#include <cstddef>
#include <cstdint>

// The kind of item; 32-bit.
enum ELoadType : int32_t {
    kLoadTypeNone = -1,
    kLoadTypeCat = 0,
    kLoadTypeDog = 1,
    kLoadTypeToy = 2, // toys and clothing
    kLoadTypeFilmstrip = 3,
    kLoadTypeArea = 4,
};

// The stamp of records made by this program.
inline constexpr int32_t kLoadInfoStamp = 0x0ACB0003;
// Clothing items have class identifiers from here on.
inline constexpr int16_t kFirstClothingID = 15000;

struct LoadInfo {
    // Every field unset; a name goes into the name, base name and display name. An id other than -1 (65535)
    // becomes a session identifier no live sprite uses, counting up from it.
    explicit LoadInfo(int16_t id = -1, const char* name = nullptr);

    // Turns the record into the next extra item of the same module.
    LoadInfo& ExtraToyDllItem(const char* name, int id, unsigned long flags);
    bool IsClothingSpec() const { return id >= kFirstClothingID; }

    // The world hands out session identifiers (it knows which are taken); until it installs its source an id
    // is kept as given.
    using SessionIDSource = int16_t (*)(int16_t start);
    static void SetSessionIDSource(SessionIDSource source) { theirSessionIDs = source; }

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
};
static_assert(offsetof(LoadInfo, itemNumber) == 776 && offsetof(LoadInfo, guid) == 800 &&
                  offsetof(LoadInfo, displayName) == 816,
              "the file form's offsets");
