// The pet a state runs on: the states are pet behaviour, and a character that is no pet is left alone.
#pragma once
#include "Kovi/pet/PetSprite.h"

inline PetSprite* AsPet(CharacterSprite& character) { return dynamic_cast<PetSprite*>(&character); }
