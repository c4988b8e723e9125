// A sprite that stands for nothing in particular: markers and focus points of pets and mice, and the world's
// empty placeholder (Get_EmptySprite) that events and goal requests name where they need a sprite.
#pragma once
#include "Kovi/world/VrelSprite.h"

class Sprite_Util : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 211;

    uint16_t GetClassID() const override { return kClassID; }
    // Takes a record of the identifier and the name ("Utility" when null) and registers with the world. Whoever
    // made it keeps it: no host holds it, so nothing but its maker deletes it.
    void InitUtil(int16_t sessionID, const char* name);
};
