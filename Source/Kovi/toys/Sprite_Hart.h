// The heart that rises over pets in love; so far only its identity, which scenes send back to the crib.
#pragma once
#include "Kovi/world/VrelSprite.h"

class Sprite_Hart : public VrelSprite {
public:
    void InitHart(int16_t sessionID);
};

// The one Sprite_Hart of the world, made by the world manager at start-up; null before and after.
Sprite_Hart* Get_g_Hart();
