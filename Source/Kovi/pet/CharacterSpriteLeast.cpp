// Least bodies of the character operations that perception calls before their own work lands: letting go of
// held sprites comes with attaching and carrying, looking at the user with the remaining queries.
#include "Kovi/pet/CharacterSprite.h"

void CharacterSprite::DetachSprites(int, int) {}

void CharacterSprite::LookAtUser() {}

void CharacterSprite::DecrementTraitValue3(const CharacterSprite*, BehaviorTrait, int) {}

void CharacterSprite::IncrementTraitValue3(const CharacterSprite*, BehaviorTrait, int) {}
