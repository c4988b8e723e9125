// Clothing slots and what identifies one clothing item. The items themselves (flat and added clothing) build
// on this.
#pragma once
#include <cstdint>

enum EClothType : int32_t {
    kClothNone = 0,
    kClothShirt = 1,
    kClothPant = 2,
    kClothSockFrontL = 3,
    kClothSockFrontR = 4,
    kClothSockBackL = 5,
    kClothSockBackR = 6,
    kClothTail = 7,
    kClothHat = 8,
    kClothHat2 = 9,
    kClothNoseThing = 10,
    kClothNoseThing2 = 11,
    kClothGlasses = 12,
    kClothEarringL = 13,
    kClothEarringR = 14,
    kClothEarringL2 = 15,
    kClothEarringR2 = 16,
    kClothPantLong = 17,
    // A name outside the table: it names no slot.
    kClothUnknown = 18,
    kClothTypeCount = 18,
};

struct ClothingSpec {
    EClothType type = kClothNone;
    char moduleName[64] = {};
    char fileName[128] = {};

    void Clear() { *this = ClothingSpec(); }
    EClothType GetClothType() const { return type; }
};

class ClothingInfo {
public:
    // Indexed by type; entry 0 has no name.
    static const char* const s_ClothType[kClothTypeCount];
    // 1 to 17 for an exact match, 18 for anything else.
    static EClothType GetType(const char* name);
    static const char* GetTypeName(EClothType type);
};
