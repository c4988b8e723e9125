// What the held and dropped states keep in the pet between frames; the tiredness itself is the perception's held
// level, which the blink handler also reads.
#pragma once
#include "Engine/core/XDLink.h"
#include "Platform/XGeometry.h"

#include <cstdint>

class VrelSprite;

struct HeldRecord {
    // Frames of the held state's reactions, and the steps since the pet last grew tired.
    int32_t counter = 0;
    int32_t tirednessSteps = 0;
    // The action the dropped state asked for: 132 while the pet falls, 133 once it lands.
    int32_t requested = 0;
    // How often a fall was pushed again; a pet held beside the shelf would otherwise fall for ever.
    int32_t fallRepeats = 0;
    XPoint dropPoint;
    XTSmartPtr<VrelSprite> pillow;
    bool scratch = false;
    bool petEvent = false;
    bool byHand = false;
    bool pushOnUse = false;
    bool socialDiversion = false;
    bool socialPermission = false;
    bool dropping = false;
    bool dependentFar = false;
    bool nearDoor = false;
};
