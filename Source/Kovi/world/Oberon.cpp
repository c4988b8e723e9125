#include "Kovi/world/Oberon.h"

Oberon g_Oberon;

Oberon::~Oberon() = default;

VrelSprite& Oberon::AddVrel(VrelSprite& sprite)
{
    for (VrelSprite* s : mAllSprites)
        if (s == &sprite) return sprite;
    mAllSprites.Append(&sprite);
    return sprite;
}

VrelSprite& Oberon::RemVrel(VrelSprite& sprite)
{
    for (int i = 0; i < mAllSprites.GetCount(); ++i)
        if (mAllSprites[i] == &sprite) {
            mAllSprites.RemoveAt(i);
            break;
        }
    return sprite;
}
