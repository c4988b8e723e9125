// The body descriptions that make up one pet (working, adult and young), their seed, the clothing it wears
// and its ancestor breeds with the modules that supply their art; kept in the pet's file.
#pragma once
#include "Engine/core/mystring.h"
#include "Model/clothes/ClothingInfo.h"
#include "Model/description/Zavev.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class PetSprite;
class XLibraryList;

class LnzInfo {
public:
    // More ancestors than a genome can name is a damaged file.
    static constexpr int kMaxAncestors = 64;
    static constexpr int kClothingEntries = kClothTypeCount;
    static constexpr int kOldClothingEntries = kClothTypeCount - 1;
    static constexpr int32_t kCurrentVersion = 0x0ACB0003;

    struct Ancestor {
        uint16_t id = 0;
        mystring file;
    };

    LnzInfo();
    ~LnzInfo();
    LnzInfo(const LnzInfo&) = delete;
    LnzInfo& operator=(const LnzInfo&) = delete;

    // Drops the ancestor modules and resets the three descriptions.
    void Init();
    // Builds the ancestor module list, then loads the adult and young descriptions from the breed file.
    void Load(const char* petName, const XLibraryList* petLibs, const char* breedFile, XGlomzDataBase* frames,
              uint32_t seed);
    // Lists the clothing the pet's file names on its working description, to be put on with its body; false
    // when an item did not load (the others are still listed).
    bool LoadClothes();
    // Error 70 naming every ancestor breed the catalogue lacks; the list is dropped then.
    void BuildAncestorLibraryList(const char* petName, const XLibraryList* petLibs);
    const XLibraryList* GetAncestorLibraryList() const { return mAncestorLibs; }

    // Makes this the body list of the two parents' offspring: its seed, ancestor breeds and bodies. `same` tells
    // whether both parents are of one breed through and through; the child's breed name goes to breedName.
    // Error 4 or 6 for a parent's breed whose module cannot be made.
    void Mate(const PetSprite& first, const PetSprite& second, bool& same, char* breedName, size_t breedNameSize);

    // A file of the older version keeps 17 clothing entries.
    void StreamOut(std::ostream& out, int32_t version = kCurrentVersion);
    // A file of another version carries 17 clothing entries; the eighteenth stays empty.
    void StreamIn(std::istream& in, int32_t version = kCurrentVersion);
    void StreamIn(const LnzInfo& other);

    Zavev mWorking;
    Zavev mAdult;
    Zavev mYoung;
    uint32_t mSeed = 0;
    ClothingSpec mClothes[kClothingEntries];
    XLibraryList* mAncestorLibs = nullptr;
    tlvector<Ancestor> mAncestors;
};
