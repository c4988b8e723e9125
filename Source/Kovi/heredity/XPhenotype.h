// A pet's looks as numbered traits: some name the ancestor body description a body part comes from, the
// others are numbers (size, colours, offsets). Copies share one list of ancestor descriptions.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Model/description/XSpeciesInfo.h"

#include <cstdint>
#include <vector>

class XLibraryList;
class Zavev;

// The fur colour codes (palette ramps) a fur colour trait can name, and the five colour areas' defaults.
class FurColorTable {
public:
    static constexpr int kNumColors = 10;
    static constexpr int kNumCodes = 14;

    FurColorTable();
    // The code of a fur colour index; the index is clamped into the table.
    int GetCode(int index) const;
    // The index of a code; a ramp no fur colour uses takes the nearest lower code's index.
    int GetIndex(int code) const;
    int GetDefaultIndex(int area) const;

private:
    int32_t mCodes[kNumColors];
    int32_t mIndexOfCode[kNumCodes];
    int32_t mAreaDefaults[5];
};

extern const FurColorTable FurColor;

class XPhenotype {
public:
    static constexpr int kNumEyeColors = 93;
    static constexpr int kNumEyelidColors = 18;
    // Eye colour indices from here on are dark and win over light ones.
    static constexpr int kDarkEyeIndex = 43;

    // The ancestors' body descriptions, owned; shared by copies of one phenotype.
    class AncestorList : public XRefCountSmartObject {
    public:
        AncestorList() = default;
        AncestorList(const AncestorList&) = delete;
        AncestorList& operator=(const AncestorList&) = delete;
        ~AncestorList() override;

        int GetCount() const { return ancestors.GetCount(); }
        const Zavev& operator[](int i) const { return *ancestors[i]; }

        tlvector<Zavev*> ancestors;
    };

    XPhenotype();
    XPhenotype(const XPhenotype& other);
    XPhenotype& operator=(const XPhenotype& other);

    static bool IsAncestorTrait(int trait);
    // 1 for a trait that names an ancestor (range 0 to the last ancestor), else 0 with the number's range.
    int GetInfo(int trait, int& min, int& max, int& def) const;
    static void GetStaticInfo(int trait, int& min, int& max, int& def);
    // The value as the mixer uses it: a palette colour for the eye and eyelid colours, a fur colour code for
    // the five fur colours, else as stored.
    int GetIntVal(int trait) const;
    // Stored clamped to the trait's range.
    void SetTrait(int trait, int value);
    // The child's value of a number trait from its parents' two values.
    int MixNumericAllele(int trait, int a, int b) const;
    // A number trait as a body description shows it.
    static int GetTraitValueFromLnz(int trait, const Zavev& zavev);
    static int GetEyeColor(int index);
    static int GetEyelidColor(int index);

    // Sizes are rescaled by a body's first default scale: only a body with a positive one can be mixed.
    static bool IsMixable(const Zavev& zavev);
    // The index of the ancestor loaded from fileName with randSeed, loading it first when it is new. A body
    // that cannot be mixed (no size) raises 9 and is not listed.
    int AppendAncestor(const char* fileName, uint32_t randSeed, const XLibraryList* libs);
    // Reloads ancestor index in the same way.
    void _Load(int index, const char* fileName, uint32_t randSeed, const XLibraryList* libs);
    // Sets and returns the primary ancestor (trait 1): the body-part ancestor nearest in size.
    int CalculatePrimaryBreed();
    // The ancestor traits whose ancestor was loaded from fileName, and the others.
    void FindMyTraits(const char* fileName, std::vector<ETrait>& mine, std::vector<ETrait>& others) const;
    void ShuffleTraits();
    // Ancestor traits take a or b at even odds; numbers anything in their range.
    void ShuffleTraits(int a, int b);
    // n >= 0: every body part from ancestor n; n < 0: every trait its default.
    void SetToDefault(int n);
    void SyncSizeToPrimary();
    void SyncKittenToAdult(const XPhenotype& adult);
    // Makes this the young form of the adult: the same traits over the ancestors' young bodies.
    void CreateKittenFromAdult(const XPhenotype& adult);
    // The adult's size as the young form's size; other traits unchanged.
    int AdjustKittenSizeTrait(int trait, int value, const XPhenotype& adult) const;

    AncestorList& GetAncestorList() const { return *mAncestors; }
    // The primary ancestor's description, or null when the list does not hold it.
    const Zavev* GetPrimary() const;

    int32_t traits[kTraitCount] = {};
    int32_t spotSeed = 1;

private:
    // Loads a body for mixing, refusing one with no size.
    static Zavev* LoadAncestor(const char* fileName, uint32_t randSeed, const XLibraryList* libs);
    int RescaledSize(int adultSize, const XPhenotype& adult) const;

    XTRefCountSmartPtr<AncestorList> mAncestors;
};
