#include "Kovi/world/VrelSprite.h"

#include "Kovi/world/Oberon.h"

VrelSprite::~VrelSprite() = default;

void VrelSprite::Draw(XRect*, XRect*, XDrawPort*, EStackDraw) {}

int16_t GetNewSessionID(int16_t start)
{
    // The adopted-pet store's records are to be walked the same way once the store keeps them.
    int16_t candidate = start;
    for (bool collided = true; collided;) {
        collided = false;
        for (VrelSprite* sprite : g_Oberon.GetAllSprites())
            if (sprite->GetSessionID() == candidate) {
                candidate = int16_t(candidate + 1);
                collided = true;
            }
    }
    return candidate;
}
