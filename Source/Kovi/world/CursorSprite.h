// The hand's stand-in among the sprites; so far only its identity, which the world moves into each scene.
#pragma once
#include "Kovi/world/VrelSprite.h"

class CursorSprite : public VrelSprite {
public:
    void InitCursorSprite(int16_t sessionID);
};

// The one CursorSprite of the world, made by the world manager at start-up; null before and after.
CursorSprite* Get_g_CursorSprite();
