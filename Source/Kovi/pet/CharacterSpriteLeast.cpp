// Least body of the character operation that perception calls before its own work lands: letting go of held
// sprites comes with attaching and carrying.
#include "Kovi/pet/CharacterSprite.h"

void CharacterSprite::DetachSprites(int, int) {}
