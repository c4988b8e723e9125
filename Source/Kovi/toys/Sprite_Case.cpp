#include "Kovi/toys/Sprite_Case.h"

// The case comes with the toys; until then there is none and nothing to clean up.
Sprite_Case* Get_g_Case() { return nullptr; }

void Sprite_Case::CleanUpPlaypen(bool) {}

void Sprite_Case::DestroyAllToys() {}

void Sprite_Case::UpdateKoviNames() {}
