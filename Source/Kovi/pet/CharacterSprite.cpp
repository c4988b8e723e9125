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

void CharacterSprite::GenerateNewGoal() {}

void CharacterSprite::FilterGoal(int, int*, VrelSprite*, VrelSprite*) {}

bool CharacterSprite::AreWeAsleep() const { return false; }

Goal* CharacterSprite::GetActiveGoal() const { return nullptr; }

Personality* CharacterSprite::GetPersonality() const { return nullptr; }

bool CharacterSprite::IsSpriteInContainer1(VrelSprite*) const { return false; }

WatchWindow* CharacterSprite::GetGoalWatchWindow() const { return nullptr; }

void CharacterSprite::RequestRemoveDownloadedScripts()
{
    mDownloadAction = false;
    mRemoveDownloadRequest = true;
    mDownloadedScriptsGoal = -1;
}
