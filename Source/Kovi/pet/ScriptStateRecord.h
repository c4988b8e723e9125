// What the script, pet-door and space states keep in the pet between frames: their scratch flag and counter,
// the partner of a paired action, the door a pet goes through, how its drawing is clipped behind that door, and
// the looks of an idle moment.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Platform/XGeometry.h"

#include <cstdint>

class VrelSprite;

struct ScriptStateRecord {
    // Cleared on entering by every state that uses them.
    bool scratch = false;
    int32_t counter = 0;

    // Script states.
    bool snoring = false;
    bool partnerFinished = false;
    // Set by plans that push things with the nose or paw; the door states read it as "may come out".
    bool pushOnUse = false;
    bool hairball = false;
    XTSmartPtr<VrelSprite> dirt;
    XTSmartPtr<VrelSprite> dialogPartner;

    // Pet doors. The door is chosen when a door state is entered and kept while it lives.
    XTSmartPtr<VrelSprite> door;
    XPoint dropPoint;
    bool comeOut = false;
    bool turnTaken = false;
    bool clearToGo = true;
    bool inScene = false;
    bool stayOutWish = false;
    XTSmartPtr<VrelSprite> shelf;
    int32_t shelfIndex = -1;
    int32_t zOrder = 0;
    bool clipOn = false;
    int32_t clipOffsets[2] = {0, 0};
    XRect clipRect;

    // Space, idle moments and toys.
    XTSmartPtr<VrelSprite> tooClose;
    int32_t walksAway = 0;
    tlvector<XTSmartPtr<VrelSprite>> toys;
    int32_t toyIndex = 0;
    int32_t lookTimer = 0;
    int32_t lookAction = 0;
    int32_t looksNeeded = 0;
    XRect lookBox;
    XPoint headTarget;
};
