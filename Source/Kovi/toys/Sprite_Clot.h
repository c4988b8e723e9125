// Clothing items on the stage: a hat, a collar or a sweater the user carries from the Salon's closet and drops on a
// pet to dress it. `Clot` holds the item's descriptions for dogs and cats and does the dressing; the item shows as
// flat art (Sprite_Clot_Flat) or as a small ball model wearing itself (Sprite_Clot_More).
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XStruct.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Model/description/XSpeciesInfo.h"

class ClothingInfo;
class PetSprite;
class XLibraryList;

class Clot {
public:
    Clot() = default;
    Clot(const Clot&) = delete;
    Clot& operator=(const Clot&) = delete;
    virtual ~Clot();

    // Reads "\Art\Sprites\Toyz\BASE\BASE.clz" once for dogs and once for cats; `module` is the clothing module's
    // file name, which a pet's file keeps to find the description again.
    virtual void InitClot(const char* fileBase, const char* module, const XLibraryList* libs);
    // Dresses the first pet of the Salon under `point` that has room for the item; false when none took it.
    virtual bool DropOnPet(XPoint point);

    const tlvector<ClothingInfo*>& GetDogList() const { return mDogList; }
    const tlvector<ClothingInfo*>& GetCatList() const { return mCatList; }
    const tlvector<ClothingInfo*>& GetList(ESpecies species) const
    {
        return species == kSpeciesDog ? mDogList : mCatList;
    }
    PetSprite* GetWearer() const { return mWearer; }

    // The clothing species of a pet: dog for our dogs, cat for every other pet.
    static ESpecies SpeciesOf(const PetSprite& pet);

protected:
    // The dressing's common end: the wearer hears of it, the item sounds and leaves the stage.
    bool DressOnDrop(VrelSprite& item);

private:
    void FreeLists();

    PetSprite* mWearer = nullptr;
    tlvector<ClothingInfo*> mDogList;
    tlvector<ClothingInfo*> mCatList;
};

class Sprite_Clot_Flat : public Clot, public ToySprite {
public:
    Sprite_Clot_Flat();

    bool GetIsClot() const override { return true; }
    void RunClicksDropped(const char* group, const char* resting) override;
    XPoint GetHoldMagic() override { return XPoint(128, 112); }
    void PlayFoleySound(EFoleySound sound, EFlavor flavour) override { VrelSprite::PlayFoleySound(sound, flavour); }
    void InitToy(bool isNew, Host* host) override;
};

class Sprite_Clot_More : public Clot, public ToySprite3D {
public:
    // The ball model every ball-model item wears itself on, and its script parameter.
    static constexpr const char* kModelName = "Clothes";
    static constexpr unsigned kModelScript = 15572;

    Sprite_Clot_More();

    bool GetIsClot() const override { return true; }
    void RunClicksDropped(const char* group, const char* resting) override;
    void PlayFoleySound(EFoleySound sound, EFlavor flavour) override { VrelSprite::PlayFoleySound(sound, flavour); }
    // No ball of the item is offered to hold it by.
    void GetFreeBallToAttachTo(E3DToyAttach, int, int* ball, int* other) override
    {
        if (ball) *ball = 0;
        if (other) *other = 0;
    }
    void InitToy(bool isNew, Host* host) override;
};

// What both item classes do in InitToy after the toy base: the adjectives of clothing, then the descriptions,
// named by the item's module string 1002.
void InitClothingItem(Clot& clot, ToySprite& sprite);
