// A sprite that stands for nothing in particular: the world makes one named "Empty" at start-up, which events
// and goal requests name where they need a sprite (Get_EmptySprite).
#pragma once
#include "Kovi/world/VrelSprite.h"

class Sprite_Util : public VrelSprite {
public:
    // Takes a record of the session identifier and the name ("Utility" when null).
    void InitUtil(int16_t sessionID, const char* name);
    // The utility sprite named "Empty", null before the world makes it and after it ends.
    static Sprite_Util* GetEmpty();
};
