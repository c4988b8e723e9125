// The base of every character that behaves on its own (pets, and the mice and cockroaches): what the behaviour
// engine calls on a character. The bodies here do nothing; the pet runs its goals and plans through the registry.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <cstdint>

class Goal;
class GoalToken;
class Personality;
class PlanToken;
class WatchWindow;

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

    // What the goal manager asks of its owner; only pets have one, so the bodies here answer for no goals.
    // Called while the goal stack is empty: adds a goal or runs a goal search.
    virtual void GenerateNewGoal();
    // May change the priority of a goal about to be added, and the priorities already on the stack.
    virtual void FilterGoal(int goal, int* priority, VrelSprite* target1, VrelSprite* target2);
    // A sleeping character takes only goals of priority 100.
    virtual bool AreWeAsleep() const;
    // The running goal's prototype; null when none runs.
    virtual Goal* GetActiveGoal() const;
    // Null for a character without one: it knows no sprite and feels neutral about every goal.
    virtual Personality* GetPersonality() const;
    virtual bool IsSpriteInContainer1(VrelSprite* sprite) const;
    // The developer window that shows the goal stack; null unless one is open.
    virtual WatchWindow* GetGoalWatchWindow() const;

    int GetDownloadedScriptCount() const { return GetTables().GetDownloadedCount(); }
    // The downloaded actions may not be played any more and go once nothing on show comes from them.
    void RequestRemoveDownloadedScripts();

    // The state the behaviour trace last saw this character enter; every character starts in state 0.
    int32_t mTracedState = 0;
    // The goal the downloaded actions were loaded for; -1 none.
    int32_t mDownloadedScriptsGoal = -1;
    // Cleared when the downloaded actions may no longer be played.
    bool mDownloadAction = true;
};
