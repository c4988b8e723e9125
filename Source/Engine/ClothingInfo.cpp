/*
 * Maps clothing names to slot types and back through one table indexed by type.
 */
#include "Engine/ClothingInfo.h"

#include <cstring>

const char* const ClothingInfo::s_ClothType[kClothTypeCount] = {
    "",           "Shirt",      "Pant",    "Sock_FrontL", "Sock_FrontR", "Sock_BackL",
    "Sock_BackR", "Tail",       "Hat",     "Hat2",        "NoseThing",   "NoseThing2",
    "Glasses",    "EarringL",   "EarringR", "EarringL2",  "EarringR2",   "Pant_Long",
};

EClothType ClothingInfo::GetType(const char* name)
{
    // Starting at 1 skips the nameless entry 0. Case counts: "Hat" gives 8, while "hat" falls
    // through to 18, as null does.
    if (name)
        for (int type = 1; type < kClothTypeCount; ++type)
            if (std::strcmp(name, s_ClothType[type]) == 0) return EClothType(type);
    return kClothUnknown;
}

const char* ClothingInfo::GetTypeName(EClothType type)
{
    return type >= 0 && type < kClothTypeCount ? s_ClothType[type] : "";
}
