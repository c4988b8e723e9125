// The world manager: one global object, g_Oberon, that registers every sprite that exists. Areas, the frame run
// and the change of area join it with the world.
#pragma once
#include "Engine/XStruct.h"

class VrelSprite;

class Oberon {
public:
    virtual ~Oberon();

    // Appends the sprite to the all-sprites list unless it is there already.
    VrelSprite& AddVrel(VrelSprite& sprite);
    // Takes the sprite out of the all-sprites list.
    VrelSprite& RemVrel(VrelSprite& sprite);

    // Every registered sprite, in order of registration.
    const tlvector<VrelSprite*>& GetAllSprites() const { return mAllSprites; }

private:
    tlvector<VrelSprite*> mAllSprites;
};

extern Oberon g_Oberon;
