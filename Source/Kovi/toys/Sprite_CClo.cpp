#include "Kovi/toys/Sprite_CClo.h"

// The closet comes with the toys.
Sprite_CClo* Get_g_Closet() { return nullptr; }

void Sprite_CClo::NukeClot() {}
