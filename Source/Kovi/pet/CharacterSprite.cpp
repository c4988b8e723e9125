#include "Kovi/pet/CharacterSprite.h"

#include <cstdio>

void CharacterSprite::DispatchGoals(int, GoalToken&) {}

void CharacterSprite::DispatchPlans(PlanToken&) {}

const char* CharacterSprite::GetGoalStringName(int goal) const
{
    static char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", goal);
    return buffer;
}

const char* CharacterSprite::GetPlanStringName(int plan) const
{
    static char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", plan);
    return buffer;
}

bool CharacterSprite::MaybeAddPauseGoal(int) { return false; }

void CharacterSprite::CleanUpAfterPreviousGoal() {}
