// What a walking pet keeps between frames: where it walks, the working values of its step choice, arrival and
// blend-align prediction, and the locomotion parameters that goals and plans set before a walk.
#pragma once
#include "Platform/XGeometry.h"

#include <cstdint>

struct LocomotionRecord {
    // Set by the caller before a walk (ResetLocomoteVariables0 restores their defaults).
    bool centreDistance = false;
    int32_t headTrackMode = 0;
    // With a pet target, the marker goes to this offset from it, turned with its rotation.
    XPoint approachOffset;
    bool mustStep = false;
    bool mustOverlap = false;
    bool fast = false;
    bool hurry = false;
    bool horizonWaitSuppressed = false;
    int32_t walkingSound = 0;
    bool layeringWanted = false;
    int32_t layeringGait = 0;
    int32_t extraLayerAction = 0;

    // The walk's own working values.
    // A UAction the walk leaves for the pet's next action (a catch or the chase prediction's 83).
    int32_t pendingAction = 0;
    int32_t chosenStep = 0;
    // The facing the last turn-round step started from.
    int32_t turnFacing = 0;
    int32_t stepsPushed = 0;
    int32_t framesWalked = 0;
    bool styleTest = false;
    bool raisedToHorizon = false;
    bool detouring = false;
    // Blend-align prediction.
    bool alignFlag = false;
    bool closingFlag = false;
    int32_t bestDistance[2] = {10000, 10000};
    bool blendNow = false;
    XPoint previousLocation;
    XPoint currentLocation;
    bool headTrackingOn = true;
    // The last head-target distance handed to the head behaviour.
    int32_t lastDistance = 0;
    // The aiming fudger's drift is held while set.
    bool driftLock = false;
    // Sleep-walk cues.
    bool soundCue = false;
    bool hairBallFlag = false;
    // The newborn crawl: the arrived flag.
    bool arrived = false;
};
