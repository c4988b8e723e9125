#include "Engine/files/XPlatGlobals.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Match.h"

// The pet's operations that its behaviours will build on, in their least form: they do nothing and answer that
// nothing was found, nothing applies or nothing happened.

void PetSprite::FixupTrait(ETrait, XPhenotype&) const {}



