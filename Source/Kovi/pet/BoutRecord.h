// What a pet keeps between frames while it wrestles, nips, fights, tugs, tosses or takes part in a contact with
// another pet. The in-progress flags are set by the plan that starts a bout and cleared by the bout's clean-up.
#pragma once
#include "Engine/core/XDLink.h"
#include "Platform/XGeometry.h"

#include <cstdint>

class VrelSprite;

// The tactile mouse's strength while the user tugs against a pet.
inline constexpr float kUserTugForce = 0.3f;

struct BoutRecord {
    // A later entry into a bout state (after a role swap) skips the opening; states that end on their own
    // reuse it as their finished or ready flag.
    bool started = false;
    int32_t actionCount = 0;
    // The master chose an action its slave has not mapped yet.
    bool freshAction = false;
    // Nipping: this pet began turning the bout into wrestling; the master's action may be answered now.
    bool initiator = false;
    bool nipFresh = false;
    // Wrestling: -1, 0 or 1; a bout that drew 0 never turns.
    int32_t turnDirection = 0;
    int32_t popCount = 0;
    int32_t offScreenCount = 0;
    // Angle steps the master turns (wrestling) or spins the slave (cat fight) this frame.
    int32_t rotationStep = 0;
    int32_t spinStep = 0;
    bool willBeWrestlee = false;
    // The nipper's reposition target and, for the initiator of a change to wrestling, where the partner stood.
    XPoint targetPoint;
    XPoint partnerPoint;

    bool wrestling = false;
    bool nipping = false;
    bool catFighting = false;
    bool tugging = false;
    bool mounting = false;
    // A success report that must wait until the state switch in progress is over.
    bool reportAfterSwitch = false;

    // Contact and toss (the toss partner is the command's partner, the toy its target).
    XPoint rememberedPoint;
    int32_t rememberedRotation = 0;
    // Frames the tossee has waited for its partner's toss, and whether this pet's catch ended the game.
    int32_t tossWait = 0;
    bool tossCaught = false;

    // Tug of war.
    XTSmartPtr<VrelSprite> tugToy;
    XTSmartPtr<VrelSprite> userTugToy;
    XTSmartPtr<VrelSprite> stealToy;
    XPoint toyPointNow;
    XPoint toyReferencePoint;
    int32_t referenceAngle = 0;
    bool cursorTug = false;
    int32_t heldToyBall = -1;
};
