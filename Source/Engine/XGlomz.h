// The ball model of a character or ball-built toy, and the pose state its scripts write.
#pragma once
#include "Engine/XGeometry.h"

#include <cstdint>

// The pose of one sprite's ball model (angles in 256ths of a turn).
struct BallState {
    int32_t rotationY = 0;
    int32_t rotationX = 0;
    int32_t rotationZ = 0;
    int32_t tilt = 0;
    int32_t frame = 0;
    // Each axis is scaled by its own scale plus this, over 256.
    int32_t commonScale = 0;
    // Head tracking.
    int32_t headYaw = 0;
    int32_t headPitch = 0;
    int32_t headRoll = 0;
    int32_t lidTilt[2] = {0, 0};
    // Of the first and the second eye, 0 to 100.
    int32_t lid[2] = {0, 0};
    int32_t lookX = 0;
    int32_t lookY = 0;
    // 1 adds the look offset to the irises, 2 centres them.
    int32_t lookMode = 0;
};

class XGlomz {
public:
    // Turns a point about y, then z, then x, then x again by the extra angle; a zero angle is skipped.
    // Integer arithmetic on the 256-step sine table, each product shifted right by 8.
    static void sRotatePoint(XTVector3<int32_t>& point, int yAngle, int zAngle, int xAngle, int extraXAngle);
};
