// A dog or cat on the stage. So far it answers only what the shell asks of a pet when it saves the pets left
// out in the playpen and when it shuts down, and what breeding asks of the two parents.
#pragma once
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/world/VrelSprite.h"

#include <cstdint>

class LnzInfo;
class XGlomz;
class XPhenotype;

class PetSprite : public VrelSprite {
public:
    bool GetIsKovi() const override { return true; }

    // A young pet that goes with its mother.
    bool GetIsDependent() const override;
    bool GetIsBehindPetDoor() const override;

    // The breed module's hook, run for each parent before a child's bodies are made.
    virtual void DoDownloadPreBreeding(LnzInfo& child, XPhenotype& phenotype, PetSprite const& other) const;
    // True when the breed module has built the child's bodies itself.
    virtual bool DoDownloadBreeding(LnzInfo& child, XPhenotype& phenotype, PetSprite const& other) const;
    // The pet's index in the adopted-pet list (matched by its record's GUID), or -1.
    int GetMyAdoptedPetIndex(bool) const;

    KoviInfo* GetKoviInfo() const { return mKoviInfo.get(); }
    void SetKoviInfo(KoviInfo* info) { mKoviInfo = info; }
    // The frame data of the pet's ball model; null until it has one.
    XGlomz* GetGlomz() const { return mGlomz; }

    // Flag word bit: the destructor does not save the pet (it was saved already).
    static constexpr uint32_t kDontSaveInDestructor = 0x200;
    uint32_t mPetFlags = 0;

protected:
    XGlomz* mGlomz = nullptr;

private:
    XTSmartPtr<KoviInfo> mKoviInfo;
};
