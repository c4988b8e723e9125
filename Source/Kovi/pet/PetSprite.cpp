#include "Kovi/pet/PetSprite.h"

bool PetSprite::GetIsDependent() const { return false; }

bool PetSprite::GetIsBehindPetDoor() const { return false; }
