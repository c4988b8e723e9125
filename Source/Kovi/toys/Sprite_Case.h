// The carrying case: it follows the user from scene to scene and is the control panel of the adopted pets. Its
// two name tags each hold one pet out in the scene, which comes out through the case's own pet door. So far it
// has no art of its own and stands at the bottom left of the play area; its buttons, drawer, skin and sizes come
// with the furniture.
#pragma once
#include "Kovi/world/VrelSprite.h"

class PetSprite;
class Sprite_Door;

class Sprite_Case : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 201;
    static constexpr int kSlots = 2;

    Sprite_Case() = default;
    // The door goes with the case, even when the world has no frame left to delete it.
    ~Sprite_Case() override;

    uint16_t GetClassID() const override { return kClassID; }
    // A slot whose pet has died is free again.
    void RunUpdate() override;

    // Identity "Case", registered with the world, its host open to clicks, and its pet door in its host.
    void InitCase(int16_t sessionID);
    // Brings the adopted pet with that 16-bit identifier out through the pet door into the load slot (a free
    // one when none was chosen). False when it is out already, no slot is free, it is no adopted pet or its
    // breed's module cannot build it (shown with report set).
    virtual bool LoadKovi(int id, bool announce, bool report, bool);
    // Clears the playpen of toys.
    virtual void CleanUpPlaypen(bool all);
    virtual void DestroyAllToys();
    // Chooses the first free slot for the next pet loaded; false when both hold a pet.
    bool PickLoadKovi();
    // Copies the current names of its slots' pets from the adopted-pet list.
    void UpdateKoviNames();
    // The two slots' pets (null where empty), carried into the next scene; SetIconList takes them back there
    // (nothing when the list is empty) and finds their adopted indices again.
    void GetIconList(tlvector<XTSmartPtr<VrelSprite>>& out) const;
    void SetIconList(const tlvector<XTSmartPtr<VrelSprite>>& icons);
    // Run after the world moved the case into the scene entered.
    void AreaMoveCode();
    // The adopted index of slot `tag`'s pet; -1 for an empty slot or a tag outside 0..1.
    int GetGlobalKoviIndex(int tag) const;
    PetSprite* GetSlotPet(int tag) const;
    int GetLoadSlot() const { return mLoadSlot; }
    Sprite_Door* GetDoor() const { return mDoor.get(); }
    // How big the case is shown: 0 minimised, 2 the size used outside the adoption centre.
    int32_t GetCaseSize() const { return mCaseSize; }
    void SetCaseSize(int32_t size) { mCaseSize = size; }

private:
    // Without its skin the case keeps one size at the bottom left of the play area, the door at its right end.
    void Place();
    void FixGlobalKoviIndex();
    // The pet comes in through the door by the pet-door states.
    void WalkOutOfDoor(PetSprite& pet, bool announce) const;

    XTSmartPtr<PetSprite> mSlots[kSlots];
    int32_t mAdoptedIndex[kSlots] = {-1, -1};
    int32_t mLoadSlot = -1;
    XTSmartPtr<Sprite_Door> mDoor;
    int32_t mCaseSize = 1;
};

// The global carrying case, or null while there is none; the world manager makes it at start-up.
extern XTSmartPtr<Sprite_Case> g_Case;
Sprite_Case* Get_g_Case();
