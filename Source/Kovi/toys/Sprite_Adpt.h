// The adoption centre's counter: two name tags that each bring one candidate pet of a chosen breed onto the
// stage. So far only what the shell's requests and the pet module ask of it; its art, buttons, breed menu and
// adoption come with the adoption centre.
#pragma once
#include "Kovi/world/VrelSprite.h"

class PetSprite;

class Sprite_Adpt : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 200;
    static constexpr int kTags = 2;

    uint16_t GetClassID() const override { return kClassID; }

    // The adoption certificate step.
    void RunAdoptCertificate();
    // The name tags' pets (null where a tag has none), carried into the next scene.
    void GetIconList(tlvector<XTSmartPtr<VrelSprite>>& out) const;
    // Reloads the breed pictures after a breed folder changed.
    void LoadKoviBMPs();
    // Chooses the first free name tag for a pet loaded from elsewhere; false when both hold a pet.
    bool PickLoadKovi();
    // Brings out a candidate of breed (command - 3000) of the catalogue at the open name tag, shown when
    // `show`; answers whether a pet now stands there. A breed its module cannot build is reported when both
    // `show` and `warn` are set.
    virtual bool LoadKovi(int command, bool show, bool warn);
    PetSprite* GetTagPet(int tag) const;

private:
    XTSmartPtr<PetSprite> mTags[kTags];
    int32_t mOpenTag = -1;
};

// The adoption centre's counter, or null while there is none; the adoption centre sets it.
extern XTSmartPtr<Sprite_Adpt> g_Adpt;
Sprite_Adpt* Get_g_Adpt();
