// What a pet keeps for its perception between frames: the event queue's companions, the blink, overlay, tug,
// biorhythm and case-contact counters of its per-frame handlers, and the variables its behaviour commands hand
// to the states they enter.
#pragma once
#include "Engine/core/XDLink.h"
#include "Kovi/pet/EventToken.h"
#include "Platform/XGeometry.h"

#include <cstdint>

class Ledge;
class PetSprite;
class VrelSprite;

struct PetPerception {
    // Events.
    EventToken pendingLedgeEvent;
    // The monotonic clock's milliseconds at the last ledge event; only set once one has happened.
    uint32_t lastLedgeEventMs = 0;
    bool ledgeEventStamped = false;
    bool notYetOut = false;
    bool secondMute = false;
    int32_t trickInTraining = -1;
    int32_t nearDistance = 100;
    int32_t nearbyThrottle = 0;
    bool painted = false;
    bool wiggledAt = false;

    // Per-frame handlers.
    int32_t blinkCountdown = 0;
    bool eyesClosed = false;
    int32_t savedEyelid = 0;
    bool blinkSound = false;
    int32_t idleCountdown = 0;
    int32_t locomotionLayering = 0;
    bool pickUpFlag = false;
    // 100 while the held state holds the pet fully.
    int32_t heldLevel = 0;
    bool overDisciplined = false;
    bool userTugging = false;
    int32_t bioFrames = 0;
    int32_t lastAge = -1;
    int32_t lastFullness = -1;
    // The fatness last given to the ball model, 0 thin to 100 fat.
    int32_t fatness = 50;
    int32_t decisionCountdown = 0;
    bool pettingHoldOff = false;
    bool pettingReset = false;
    bool suppressPettingStart = false;
    int32_t caseContactMode = 0;
    int32_t caseContactSide = 0;
    XPoint lastHandBorder;
    XPoint lastDrawPoint;
    XPoint lastCasePush;
    XTSmartPtr<VrelSprite> hideBehind;
    XTSmartPtr<VrelSprite> lastEaten;
    XTSmartPtr<VrelSprite> socialPartner1;
    XTSmartPtr<VrelSprite> socialPartner2;

    // Behaviour command variables.
    XTSmartPtr<VrelSprite> target;
    // The bed the pet is kept in front of while it lies on it (the sleep plan's link, not anybody else's).
    XTSmartPtr<VrelSprite> bedInFront;
    XTSmartPtr<VrelSprite> partner;
    XTSmartPtr<VrelSprite> locomotionTarget;
    int32_t action = 0;
    bool commandFlag = false;
    int32_t maltoActions[2] = {0, 0};
    int32_t contactKind = 0;
    bool contactFlag = false;
    int32_t rotationTarget = 0;
    int32_t dockBall = 0;
    int32_t edge = 0;
    XTSmartPtr<Ledge> ledge;
    int32_t fightCounter = 0;
    int32_t rollAmount = 0;
    int32_t tugAttach[2] = {0, 0};
    // The basket peek kind: 1 peeks out of a basket before leaving it.
    int32_t basketPeekType = 0;
    XTSmartPtr<PetSprite> carriedBy;
    int32_t savedCarryLowerLimit = 0;
    bool carryLimitSaved = false;
    bool droppedFlag = false;

    struct Locomotion {
        int32_t mode = 1;
        int32_t distance = 0;
        int32_t angles[3] = {0, 0, 0};
        bool flags[2] = {false, false};
        bool moreFlags[5] = {};
        int32_t counter = 0;
        int32_t distanceLimit = 0;
        int32_t words[4] = {};
        int32_t ball = 0;
        int32_t carryBall = 0;
        int32_t secondMode = 1;
        int32_t marker = -1;
        int32_t rest[4] = {};
        // 4: the walk tests its arrival at every step, whatever its style (a spot right by a partner).
        int32_t arrivalMode = 0;
        // The sprite the walk is to keep clear of; the walk's own target is set apart, by the walk command.
        XTSmartPtr<VrelSprite> avoidSprite;
    } locomotion;
    struct Docking {
        int32_t mode = 1;
        int32_t phase = 2;
        bool flag = false;
        int32_t balls[2] = {0, 0};
        int32_t marker = 0;
        int32_t words[2] = {};
        int32_t carryBall = 0;
        // The action a bounce dock plays (a bowl's, a toy's dock); 0: the docking default.
        int32_t action = 0;
    } docking;
    struct PickUp {
        // How the sprite picked up is held (the attach mode it is taken with); plans set it, the reset clears it.
        int32_t holdKind = 0;
        int32_t ball = 0;
    } pickUp;
    XTSmartPtr<VrelSprite> lookTarget;

    // Jumping, standing on ledges, docking and handling sprites. The command flag above is the "jump now" of a
    // jump, the swallow request of a pick-up, the miss of a skid-or-jump dock and the settled flag of a ride or
    // lean; the rotation target is the jump rotation.
    struct Ledges {
        // The jump ledge as it was when the pet arrived; a move is measured against it.
        XTSmartPtr<Ledge> reference;
        XRect referenceBounds;
        // The ledge whose occupant count this pet raised; weak, so a ledge that went with its scene is skipped.
        XTSmartPtr<Ledge> counted;
        XTSmartPtr<VrelSprite> ledgeTarget;
        // What the pet stands on: the carrying case (mode 0), a ridden sprite (3), nothing (-1).
        XTSmartPtr<VrelSprite> carrier;
        int32_t carrierMode = -1;
        bool onShelf = false;
        XPoint landingPoint;
        XPoint targetPoint;
        // A contact dock's target location and dock-ball point; a carry-pet dock's ball 2 point.
        XPoint targetStart[2];
        XRect playArea;
        // Also a ride's "on top" and a lean's "started".
        bool jumpAborted = false;
        bool ledgeMoved = false;
        bool narrowLedge = false;
        bool dockDone = false;
        bool socialHeld = false;
        bool swallowing = false;
        // The script sprite's automatic turning; a ride switches it off while it lasts.
        bool autoTurn = true;
        int32_t ledgeFacing = 0;
        int32_t climbAction = 0;
        int32_t climbSteps = 0;
        // On a ledge, the gravity game's phase.
        int32_t directionChanges = 0;
        int32_t drinkPhase = 0;
        int32_t rideCount = 0;
        int32_t rideDrift = 0;
    } ledges;
};
