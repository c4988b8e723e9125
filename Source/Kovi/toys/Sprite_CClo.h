// The clothes closet: so far only what the shell's clean-up command asks of it.
#pragma once
#include "Kovi/world/VrelSprite.h"

class Sprite_CClo : public VrelSprite {
public:
    // Destroys the closet's clothing sprites.
    void NukeClot();

    // Set when the clothes folder changed: the closet fills itself again from the catalogue.
    bool mRefill = false;
};

// The clothes closet, or null while there is none.
Sprite_CClo* Get_g_Closet();
