// A walkable ledge of a scene: its rectangle (the top is its height) and how many pets stand on it.
#pragma once
#include "Engine/core/XDLink.h"
#include "Platform/XGeometry.h"

#include <cstdint>

class Ledge : public XSmartObject {
public:
    XRect mRect;
    int32_t mOccupants = 0;
};
