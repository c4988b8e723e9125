// A sprite that stands for nothing in particular ("Empty"): goals and plans name it where they need a sprite.
#pragma once
#include "Kovi/world/VrelSprite.h"

class Sprite_Util : public VrelSprite {
public:
    void InitUtil(int16_t sessionID, const char* name);
};

// The one Sprite_Util of the world, made by the world manager at start-up; null before and after.
Sprite_Util* Get_EmptySprite();
