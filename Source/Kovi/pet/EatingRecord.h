// What the eating states and the pet's meals keep in the pet between frames.
#pragma once
#include "Platform/XGeometry.h"

#include <cstdint>

struct EatingRecord {
    // Finished eat or drink actions at a bowl, and where the bowl stood at the last look.
    int32_t actions = 0;
    XPoint bowlPoint;
    // The captured food was swallowed.
    bool swallowed = false;
    // The last food was the pet's favourite flavour; drinking clears it.
    bool favouriteFood = false;
    // Left a bowl with Catnipped above 10.
    bool catnipHigh = false;
    // Took food from the hand: read by the layering and petting handlers.
    bool fromHand[2] = {false, false};
};
