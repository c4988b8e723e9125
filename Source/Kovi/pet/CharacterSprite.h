// The base of every character that behaves on its own (pets, and the mice and cockroaches): what the behaviour
// engine calls on a character. The bodies here do nothing; the pet runs its goals and plans through the registry.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <cstdint>

class GoalToken;
class PlanToken;

class CharacterSprite : public VrelSprite {
public:
    bool GetIsChrz() const override { return true; }

    // Runs the goal's Execute for this character.
    virtual void DispatchGoals(int goal, GoalToken& token);
    // Runs the Execute of the token's plan for this character.
    virtual void DispatchPlans(PlanToken& token);
    // The number written with "%d" into a buffer that the next call overwrites.
    virtual const char* GetGoalStringName(int goal) const;
    virtual const char* GetPlanStringName(int plan) const;
    // After a goal ends or is replaced: true when a pause goal was added and the caller skips its own update.
    virtual bool MaybeAddPauseGoal(int goal);
    // Undoes what the previous goal left behind when another takes the top of the stack.
    virtual void CleanUpAfterPreviousGoal();

    // The state the behaviour trace last saw this character enter; every character starts in state 0.
    int32_t mTracedState = 0;
};
