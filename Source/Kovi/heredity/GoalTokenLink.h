// The part of the behaviour engine that heredity reads: a goal request (goal number and its two sprites) and
// the class ID of the goal registered at a number. A stand-in with the engine's own field names, until the
// behaviour engine's token and registry are in the tree; then this header gives way to theirs.
#pragma once
#include "Engine/core/XDLink.h"
#include "Kovi/world/VrelSprite.h"

#include <cstdint>

class GoalToken {
public:
    GoalToken() = default;
    // The engine's constructor; the three goal values are not read here.
    GoalToken(int goal, int priority, XTSmartPtr<VrelSprite> sprite1, XTSmartPtr<VrelSprite> sprite2, int, int, int)
        : kind(goal), target1(sprite1), target2(sprite2), priority(priority)
    {
    }
    virtual ~GoalToken() = default;

    // The goal number; -1 none.
    int32_t kind = -1;
    XTSmartPtr<VrelSprite> target1;
    XTSmartPtr<VrelSprite> target2;
    int32_t priority = 0;
};

// The class ID of the goal registered at that number: 20000 for -1 and for a number no goal is registered at.
int16_t GetGoalClassID(int goal);
