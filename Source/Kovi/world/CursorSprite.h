// The hand's stand-in among the sprites; so far only its identity, which the world moves into each scene.
#pragma once
#include "Kovi/world/VrelSprite.h"

class CursorSprite : public VrelSprite {
public:
    void InitCursorSprite(int16_t sessionID);

    // Frames for which the cursor has not moved; the pets' attention rule reads it.
    int32_t mStillFrames = 0;
};

// The one CursorSprite of the world, made by the world manager at start-up; null before and after.
CursorSprite* Get_g_CursorSprite();
