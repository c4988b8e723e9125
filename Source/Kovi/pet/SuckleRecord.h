// What a pet drinking from the bottle in the user's hand keeps between frames.
#pragma once
#include "Engine/core/XDLink.h"

#include <cstdint>

class VrelSprite;

struct SuckleRecord {
    // The bottle while the pet drinks; weak, so a bottle that is deleted reads as gone.
    XTSmartPtr<VrelSprite> bottle;
    // Sips finished since the drinking began (or since the pet lay down with the bottle).
    int32_t sips = 0;
};
