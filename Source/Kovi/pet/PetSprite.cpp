#include "Kovi/pet/PetSprite.h"

bool PetSprite::GetIsDependent() const { return false; }

bool PetSprite::GetIsBehindPetDoor() const { return false; }

// The program's own breeds leave breeding to the body mixer.
void PetSprite::DoDownloadPreBreeding(LnzInfo&, XPhenotype&, PetSprite const&) const {}

bool PetSprite::DoDownloadBreeding(LnzInfo&, XPhenotype&, PetSprite const&) const { return false; }

int PetSprite::GetMyAdoptedPetIndex(bool) const
{
    const tlvector<LoadInfo>& records = KoviInfo::s_AdoptedPetLoadInfo;
    for (int i = 0; i < records.GetCount(); ++i)
        if (records[i].guid == GetLoadInfo().guid) return i;
    return -1;
}
