// A pet's looks as numbered traits: some name the ancestor body description a body part comes from, the
// others are numbers (size, colours, offsets). Copies share one list of ancestor descriptions.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Model/description/XSpeciesInfo.h"

#include <cstdint>

class XLibraryList;
class Zavev;

class XPhenotype {
public:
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

    // 1 for a trait that names an ancestor (range 0 to the last ancestor), else 0 with the number's range.
    int GetInfo(int trait, int& min, int& max, int& def) const;
    static void GetStaticInfo(int trait, int& min, int& max, int& def);
    // Stored clamped to the trait's range.
    void SetTrait(int trait, int value);
    // The child's value of a number trait from its parents' two values.
    int MixNumericAllele(int trait, int a, int b) const;
    // The index of the ancestor loaded from fileName with randSeed, loading it first when it is new.
    int AppendAncestor(const char* fileName, uint32_t randSeed, const XLibraryList* libs);
    // Sets and returns the primary ancestor (trait 1): the body-part ancestor nearest in size.
    int CalculatePrimaryBreed();

    AncestorList& GetAncestorList() const { return *mAncestors; }

    int32_t traits[kTraitCount] = {};
    int32_t spotSeed = 1;

private:
    XTRefCountSmartPtr<AncestorList> mAncestors;
};
