#include "Kovi/pet/PetSprite.h"

// Petting: least bodies until the user can pet a pet.

void PetSprite::InitPettingModes() {}
int PetSprite::WhichBallBeingPet() { return -1; }
void PetSprite::DefuzzPet() {}
void PetSprite::PetRegionSwitch(PettingRegion) {}
void PetSprite::SetPettingMode(PettingMode) {}
PettingMode PetSprite::GetPettingModeHistory(int) { return 0; }
bool PetSprite::IsPetGettingMoreIntimate() { return false; }
PettingRegion PetSprite::WhichRegionBeingPet() { return 0; }
int PetSprite::GetCursorMovement() { return 0; }
bool PetSprite::HasUserStoppedPetting() { return true; }
void PetSprite::CleanUpAfterPetting() {}
int PetSprite::GetBadPetReaction() { return 0; }
void PetSprite::UpdatePettingCursor() {}
void PetSprite::UpdatePettingFuzz() {}
bool PetSprite::CanGoToSleepAfterPetting() { return false; }
bool PetSprite::AmIPetting() { return false; }
