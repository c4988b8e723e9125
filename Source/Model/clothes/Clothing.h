// The set of clothing items a body description lists for its model, at most one per slot: flat items and
// added items, put on the model and taken off together or one at a time.
#pragma once
#include "Engine/core/XStruct.h"
#include "Model/clothes/ClothingInfo.h"
#include "Model/description/XSpeciesInfo.h"
#include "Platform/XGeometry.h"

#include <cstdint>
#include <iosfwd>

class ScriptSprite;
class XGlomz;
class ZavevCache;

class Clothing {
public:
    // An empty set.
    Clothing() = default;
    // Reads the "[Flat Clothing]" and "[Add Clothing]" lists of the description; nothing is put on.
    Clothing(ZavevCache& cache, ESpecies species);
    // A copy lists the same items, not worn, with clear ball flags.
    Clothing(const Clothing& other);
    Clothing& operator=(const Clothing&) = delete;
    ~Clothing() = default;

    // Puts every listed item that is not worn on the model, flat items first.
    void PutOnAll(XGlomz& model, bool deferUpdate);
    // Every worn item comes off; the items stay listed. The model the first item was worn on, or null.
    XGlomz* TakeOffAll();
    // Drops the slot's items, taking them off first when worn.
    Clothing& RemoveSlot(EClothType type, XGlomz* model = nullptr);
    // Lists a copy of the item in its slot (replacing what was there) and puts it on the model when given.
    void AddTo(const ClothingInfo& item, XGlomz* model);
    void AddTo(const Clothing& other);

    XGlomz* GetGlomzWornOn() const;
    // Listed counts as worn.
    bool IsBeingWorn(EClothType type) const;
    void GetClothesSpecs(tlvector<ClothingSpec>& specs) const;
    void GetSlotSpecs(ClothingSpec specs[kClothTypeCount]) const;
    // Replaces the set by the items the specs name; false when any of them did not load.
    bool LoadFromSlotSpecs(const ClothingSpec specs[kClothTypeCount], ESpecies species);
    bool LoadSlotSpec(const ClothingSpec& spec, ESpecies species);
    void StreamOut(std::ostream& out) const;

    // Where the sprite's glue ball shows inside its draw rectangle, taken before a change of clothes...
    static XPoint PrepareForClothingEvent(ScriptSprite& sprite);
    // ...and the rectangle moved afterwards so that the glue ball stays where it was on the screen.
    static void FixupAfterClothingEvent(ScriptSprite& sprite, const XPoint& before);
    // Puts the candidate whose base ball is nearest the point on the pet, by the slot rules.
    bool PutOnNearestEmptySlot(ScriptSprite& pet, const tlvector<ClothingInfo*>& candidates, const XPoint& point);
    // Takes off the item worn at the clicked ball; its spec goes to `removed`.
    bool RemoveItemFromPet(ScriptSprite& pet, int ball, ClothingSpec& removed);

    bool IsBallClothed(int ball) const { return ball >= 0 && ball < XSpeciesInfo::kMaxBalls && mBallFlags[ball]; }
    int GetNumFlat() const { return mFlat.GetCount(); }
    int GetNumAdded() const { return mAdded.GetCount(); }
    const FlatClothingInfo& GetFlat(int i) const { return mFlat[i]; }
    const AddClothingInfo& GetAdded(int i) const { return mAdded[i]; }

    uint8_t mBallFlags[XSpeciesInfo::kMaxBalls] = {};

private:
    // Takes one flat item off. Items added after it that repaint the same balls saved what it painted, so they
    // come off first and go back on afterwards.
    void TakeOffFlat(int index);
    void RemoveFlat(int index);
    void RemoveAdded(int index);
    void MarkClothedBalls();

    tlvector<FlatClothingInfo> mFlat;
    tlvector<AddClothingInfo> mAdded;
};
