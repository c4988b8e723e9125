/*
 * Builds, resets, compares and copies the records that carry a pet's goals and plans. From
 * BehaviorToken down to PlanToken and GoalToken, each Initialize calls its base first and then
 * resets its own fields. A GoalToken holds its PlanToken by value, so resetting or assigning a
 * goal does the same to the plan inside it. Assignment of plans and goals is written out field by
 * field because some fields stay behind.
 */
#include "Kovi/behaviour/engine/InteractionToken.h"

#include "Platform/Clock.h"

#include <algorithm>
#include <iterator>

InteractionToken::InteractionToken(int kind, XTSmartPtr<VrelSprite> target1, XTSmartPtr<VrelSprite> target2)
    : kind(kind), target1(target1), target2(target2)
{
}

void InteractionToken::Initialize()
{
    kind = -1;
    target1 = nullptr;
    target2 = nullptr;
}

bool InteractionToken::operator==(const InteractionToken& other) const
{
    // Parameters are not compared, so two goals that differ only there count as equal. Two targets
    // that both read null also match, even if they once pointed at different sprites.
    return kind == other.kind && target1.get() == other.target1.get() && target2.get() == other.target2.get();
}

BehaviorToken::BehaviorToken(int kind, XTSmartPtr<VrelSprite> target1, XTSmartPtr<VrelSprite> target2,
                             int parameter1, int parameter2, int parameter3)
    : InteractionToken(kind, target1, target2), parameters{parameter1, parameter2, parameter3}
{
}

void BehaviorToken::Initialize()
{
    InteractionToken::Initialize();
    std::fill(std::begin(parameters), std::end(parameters), -1);
}

PlanToken::PlanToken(int kind, XTSmartPtr<VrelSprite> target1, XTSmartPtr<VrelSprite> target2, int parameter1,
                     int parameter2, int parameter3)
    : BehaviorToken(kind, target1, target2, parameter1, parameter2, parameter3)
{
    // Calling Initialize here instead would wipe the kind, targets and parameters the base
    // constructor has just stored.
    InitializePlanPart();
}

PlanToken& PlanToken::operator=(const PlanToken& other)
{
    // Besides saving work, this keeps std::copy from being given its own source as destination,
    // which it does not allow.
    if (this == &other) return *this;
    BehaviorToken::operator=(other);
    CopyPlanPart(other);
    return *this;
}

void PlanToken::Initialize()
{
    BehaviorToken::Initialize();
    InitializePlanPart();
}

void PlanToken::InitializePlanPart()
{
    status = ePlanStart;
    stepIndex = -1;
    planSeconds = stepSeconds = planUpdates = stepUpdates = planFrames = stepFrames = 0;
    lastUpdateFrame = -1;
    goToStep = -1;
    std::fill(std::begin(values), std::end(values), 0);
    std::fill(std::begin(moreValues), std::end(moreValues), 0);
    std::fill(std::begin(flags), std::end(flags), false);
    std::fill(std::begin(variables), std::end(variables), 0);
    // Only a reset drops the ledges. Assigning a fresh PlanToken over a used one leaves the old
    // ledges in place.
    ledges[0] = nullptr;
    ledges[1] = nullptr;
    planValue = -1;
    target3 = nullptr;
}

// A field added to PlanToken needs a line here and in InitializePlanPart; the defaulted copy
// constructor picks it up by itself.
void PlanToken::CopyPlanPart(const PlanToken& other)
{
    status = other.status;
    stepIndex = other.stepIndex;
    planSeconds = other.planSeconds;
    stepSeconds = other.stepSeconds;
    planUpdates = other.planUpdates;
    stepUpdates = other.stepUpdates;
    planFrames = other.planFrames;
    stepFrames = other.stepFrames;
    lastUpdateFrame = other.lastUpdateFrame;
    goToStep = other.goToStep;
    std::copy(std::begin(other.values), std::end(other.values), values);
    std::copy(std::begin(other.moreValues), std::end(other.moreValues), moreValues);
    std::copy(std::begin(other.flags), std::end(other.flags), flags);
    std::copy(std::begin(other.variables), std::end(other.variables), variables);
    planValue = other.planValue;
    target3 = other.target3;
}

GoalToken::GoalToken(int goal, int priority, XTSmartPtr<VrelSprite> target1, XTSmartPtr<VrelSprite> target2,
                     int parameter1, int parameter2, int parameter3)
    : BehaviorToken(goal, target1, target2, parameter1, parameter2, parameter3), priority(priority)
{
}

// Takes the request's kind, targets, parameters and priority. The weight is dropped, and the
// status and plan start at their defaults.
GoalToken::GoalToken(const GoalRequestToken& request) : BehaviorToken(request), priority(request.priority) {}

// The plan is copy-constructed here, so its ledge targets come along, unlike in the assignment
// below.
GoalToken::GoalToken(const GoalToken& other)
    : BehaviorToken(other), status(other.status), priority(other.priority), goalValue1(other.goalValue1),
      plan(other.plan), goalValue2(other.goalValue2), replace(other.replace), goalValue3(other.goalValue3)
{
}

GoalToken& GoalToken::operator=(const GoalToken& other)
{
    if (this == &other) return *this;
    BehaviorToken::operator=(other);
    status = other.status;
    priority = other.priority;
    goalValue1 = other.goalValue1;
    plan = other.plan;
    goalValue2 = other.goalValue2;
    replace = other.replace;
    goalValue3 = other.goalValue3;
    return *this;
}

void GoalToken::Initialize()
{
    BehaviorToken::Initialize();
    status = eGoalNew;
    priority = 0;
    goalValue1 = goalValue2 = goalValue3 = 0;
    replace = false;
    plan.Initialize();
}

GoalRequestToken::GoalRequestToken(int weight, int goal, int priority, XTSmartPtr<VrelSprite> target1,
                                   XTSmartPtr<VrelSprite> target2, int parameter1, int parameter2, int parameter3)
    : BehaviorToken(goal, target1, target2, parameter1, parameter2, parameter3), weight(weight), priority(priority)
{
}

void GoalRequestToken::Initialize()
{
    // The base is not called, so a reused request still holds its former goal, targets and
    // parameters until they are overwritten.
    weight = -1;
    priority = 0;
}

// Now by the program's clock, so headless runs on the virtual clock keep the same history.
GoalHistoryToken::GoalHistoryToken() : time(time_t(platform::LocalTime().seconds)) {}
