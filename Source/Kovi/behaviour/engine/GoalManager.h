// A pet's goal manager: the goal stack, the goal search and the plan stepping. So far it carries the goal
// processing switch and takes the step reports of states and plans; the stack comes with its own work.
#pragma once
#include "Kovi/behaviour/engine/BehaviorTypes.h"

class CharacterSprite;

class GoalManager {
public:
    explicit GoalManager(CharacterSprite* owner) : mOwner(owner) {}
    virtual ~GoalManager() = default;
    GoalManager(const GoalManager&) = delete;
    GoalManager& operator=(const GoalManager&) = delete;

    // Nothing when the switch already stands so; each change is traced.
    virtual void SetGoalProcessing(bool on);
    bool GetGoalProcessing() const { return mGoalProcessing; }
    // A state or plan reports the running plan step: 3 succeeded, 4 failed.
    virtual void SetPlanStepStatus(int status);
    virtual void PlanSuccess();
    virtual void PlanFailure();

    CharacterSprite* GetOwner() const { return mOwner; }

private:
    CharacterSprite* mOwner;
    bool mGoalProcessing = false;
};
