// What perception calls in the pet's other groups: least bodies, each filled by the work named beside it.
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Oberon.h"

// Attaching and carrying.
void PetSprite::DetachSprites(int, int) {}

bool PetSprite::GetIsNewborn() const { return GetKoviInfo() && GetKoviInfo()->GetIsNewborn(); }

bool PetSprite::GetIsAtBreedableAge() const { return GetKoviInfo() && GetKoviInfo()->GetIsAtBreedableAge(); }

// Births: the dependant found by its identifier among the current area's pets.
PetSprite* PetSprite::GetDependentPet() const
{
    if (mPerception.dependentID == -1) return nullptr;
    tlvector<XTSmartPtr<CharacterSprite>> pets;
    GetOtherPetSprites(pets, -1);
    for (const XTSmartPtr<CharacterSprite>& pet : pets)
        if (pet && pet->GetSessionID() == mPerception.dependentID) return dynamic_cast<PetSprite*>(pet.get());
    return nullptr;
}

// Tricks, discipline and reward.
void PetSprite::LearnTrick(bool) {}
void PetSprite::HandleDisciplined(VrelSprite*, VrelSprite*, bool) {}
void PetSprite::HandleRewarded(VrelSprite*, VrelSprite*, bool, bool) {}

// Relationships, social awareness and goal generation: until relationships are kept every sprite is known and
// neutral.
void PetSprite::GetSpriteRelationship(VrelSprite*, RelationshipType& out, bool)
{
    out.level = 0;
    out.known = true;
}
void PetSprite::GotPlayedWith() {}
void PetSprite::HandleSocialAwareness() {}
void PetSprite::StopAnySocialDiversion() { mPerception.socialDiversion = false; }
void PetSprite::InfectOthers(bool) {}

// Courtship and the newborn's attachment.
void PetSprite::ILoveYouMom(int) {}
void PetSprite::ModifyCourtshipStage(PetSprite*, bool) {}

// Paired actions.
void PetSprite::CleanUpAfterTugging(bool) { mPerception.userTugging = false; }

// Locomotion.
void PetSprite::UpdateZavevFileStuff() {}
void PetSprite::PutUtilityAtJumpOnEdge(Ledge*, int) {}
int PetSprite::PutUtilityAtClosestEdge() { return 0; }

// Petting.
bool PetSprite::AmIPetting() const { return false; }
void PetSprite::CleanUpAfterPetting() {}
void PetSprite::UpdatePettingCursor() {}
void PetSprite::UpdatePettingFuzz() {}
int PetSprite::WhichBallBeingPet() { return MapFromUBall(UBall(0)); }
int PetSprite::WhichRegionBeingPet() { return 0; }
void PetSprite::PetRegionSwitch(int) {}
void PetSprite::InitPettingModes() {}

// The character base does nothing with trait requests.
void PetSprite::IncrementTraitValue3(VrelSprite*, int, int) {}
void PetSprite::DecrementTraitValue3(VrelSprite*, int, int) {}

// Looking at the user comes with the character's remaining queries.
void PetSprite::LookAtUser() { SetHeadTracking(true, VrelSprite::s_CursorSprite.get(), eHeadTrackPlain, 2500, false); }
