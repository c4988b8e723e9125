// The value records of behaviour: everything that belongs to one pet and one run of a goal or plan travels in a
// token, never in the shared prototypes. Targets are weak pointers, so a target that dies reads as null.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XTimestamp.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/VrelSprite.h"

#include <cstdint>

class InteractionToken {
public:
    InteractionToken() = default;
    InteractionToken(int kind, XTSmartPtr<VrelSprite> target1, XTSmartPtr<VrelSprite> target2);
    InteractionToken(const InteractionToken& other) = default;
    InteractionToken& operator=(const InteractionToken& other) = default;
    virtual ~InteractionToken() = default;
    // Empty: kind -1, no targets.
    virtual void Initialize();

    // The same kind and the same two target sprites.
    bool operator==(const InteractionToken& other) const;

    // The goal, plan, event or emotion number; -1 empty.
    int32_t kind = -1;
    XTSmartPtr<VrelSprite> target1;
    XTSmartPtr<VrelSprite> target2;
};

class BehaviorToken : public InteractionToken {
public:
    BehaviorToken() = default;
    BehaviorToken(int kind, XTSmartPtr<VrelSprite> target1, XTSmartPtr<VrelSprite> target2, int parameter1,
                  int parameter2, int parameter3);
    BehaviorToken(const BehaviorToken& other) = default;
    BehaviorToken& operator=(const BehaviorToken& other) = default;
    void Initialize() override;

    int32_t parameters[3] = {-1, -1, -1};
};

// The running state of one plan: kind is its plan number.
class PlanToken : public BehaviorToken {
public:
    static constexpr int kVariableCount = 20;

    PlanToken() { InitializePlanPart(); }
    PlanToken(int kind, XTSmartPtr<VrelSprite> target1, XTSmartPtr<VrelSprite> target2, int parameter1,
              int parameter2, int parameter3);
    // Takes every field, the ledge targets included.
    PlanToken(const PlanToken& other) = default;
    // Takes every field but the two ledge targets, which keep what they held.
    PlanToken& operator=(const PlanToken& other);
    void Initialize() override;

    PlanStatus status = ePlanStart;
    PlanStepIndex stepIndex = -1;
    int32_t planSeconds = 0;
    int32_t stepSeconds = 0;
    int32_t planUpdates = 0;
    int32_t stepUpdates = 0;
    // The frames in which the plan and its step were updated: the seconds count these, since a command that ends
    // and is given again updates the plan more than once in a frame.
    int32_t planFrames = 0;
    int32_t stepFrames = 0;
    long lastUpdateFrame = -1;
    // Where an interrupted plan resumes; -1 none.
    PlanStepIndex goToStep = -1;
    int32_t values[3] = {};
    int32_t moreValues[4] = {};
    bool flags[3] = {};
    int32_t variables[kVariableCount] = {};
    XTSmartPtr<Ledge> ledges[2];
    int32_t planValue = -1;
    XTSmartPtr<VrelSprite> target3;

private:
    void InitializePlanPart();
    void CopyPlanPart(const PlanToken& other);
};

class GoalRequestToken;

// One slot of a pet's goal stack: kind is the goal number, the parameters the goal's.
class GoalToken : public BehaviorToken {
public:
    GoalToken() = default;
    GoalToken(int goal, int priority, XTSmartPtr<VrelSprite> target1, XTSmartPtr<VrelSprite> target2,
              int parameter1, int parameter2, int parameter3);
    explicit GoalToken(const GoalRequestToken& request);
    // Everything but the second flag byte, which a new token starts cleared.
    GoalToken(const GoalToken& other);
    // Everything but the second flag byte; the plan token by its own assignment, so the ledge targets stay.
    GoalToken& operator=(const GoalToken& other);
    void Initialize() override;

    GoalStatus status = eGoalNew;
    // Above 0 in a used slot, 0 in an empty one.
    int32_t priority = 0;
    int32_t goalValue1 = 0;
    PlanToken plan;
    int32_t goalValue2 = 0;
    // Set by a goal's Execute: a new top goal overwrites this one instead of pushing it down.
    bool replace = false;
    // Left to the goal classes that use it: copies and Initialize do not carry it.
    uint8_t secondFlag = 0;
    int32_t goalValue3 = 0;
};

// A candidate of the goal search.
class GoalRequestToken : public BehaviorToken {
public:
    GoalRequestToken() = default;
    GoalRequestToken(int weight, int goal, int priority, XTSmartPtr<VrelSprite> target1,
                     XTSmartPtr<VrelSprite> target2, int parameter1, int parameter2, int parameter3);
    GoalRequestToken(const GoalRequestToken& other) = default;
    GoalRequestToken& operator=(const GoalRequestToken& other) = default;
    // Resets the weight and priority only.
    void Initialize() override;

    int32_t weight = -1;
    int32_t priority = 0;
};

// When a goal last began, in whole seconds.
class GoalHistoryToken {
public:
    GoalHistoryToken();
    GoalHistoryToken(int goal, XTimestamp time) : goal(goal), time(time) {}
    virtual ~GoalHistoryToken() = default;

    int32_t goal = -1;
    XTimestamp time;
};
