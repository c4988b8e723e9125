// The one registry of behaviour prototypes: a prototype's place in its vector is its number (PetState,
// PetGoalName, PetPlanName). Filled when the pet module starts, emptied when it is torn down. Add-on modules
// register their own behaviours after the built-in ones through the same operations.
#pragma once
#include "Engine/core/XStruct.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/behaviour/engine/BehaviorChecker.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/behaviour/engine/State.h"

#include <string>
#include <vector>

class CharacterSprite;
class Goal;
class GoalToken;
class Plan;
class PlanToken;

class SBehaviorRegistry {
public:
    SBehaviorRegistry() = delete;

    // Empties the registry (deleting what it held) and registers the built-in goals, plans and states.
    static void Initialize();
    // Deletes every prototype; the counts become 0 and the storage stays.
    static void Finalize();

    // Each registers a clone of the prototype with a clone of the list and answers its number; a prototype
    // equal to one registered already answers that one's number and changes nothing.
    static int RegisterGoal(const Goal& goal, const XLibraryList* list);
    static int RegisterPlan(const Plan& plan, const XLibraryList* list);
    static int RegisterState(const State& state, const XLibraryList* list);

    // Run the prototype's Execute; a number outside the registry or an empty slot does nothing. States are
    // dispatched for every pet every frame, so that one is inline and leaves the rare cases out of line.
    static void DispatchState(CharacterSprite& pet, bool entering, bool leaving, int state)
    {
        if (BehaviorChecker::IsOn() || entering || unsigned(state) >= unsigned(s_registeredStates.GetCount())) {
            DispatchStateNoted(pet, entering, leaving, state);
            return;
        }
        if (State* prototype = s_registeredStates.GetData()[state]) prototype->Execute(pet, false, leaving);
    }
    static void DispatchGoal(CharacterSprite& pet, GoalToken& token, int goal);
    static void DispatchPlan(CharacterSprite& pet, PlanToken& token, int plan);

    // "null" for -1; null outside the registry or for an empty slot.
    static const char* GetGoalStringName(int goal);
    static const char* GetPlanStringName(int plan);
    // The class a registered prototype was made from ("StateLocomote"); null outside the registry.
    static const char* GetStateClassName(int state);
    static const char* GetGoalClassName(int goal);
    static const char* GetPlanClassName(int plan);

    // The registered prototype of the number; null outside the registry or for an empty slot. Every lookup by a
    // number that came from a token goes through these.
    static Goal* GetGoal(int goal)
    {
        return unsigned(goal) < unsigned(s_registeredGoals.GetCount()) ? s_registeredGoals.GetData()[goal] : nullptr;
    }
    static Plan* GetPlan(int plan)
    {
        return unsigned(plan) < unsigned(s_registeredPlans.GetCount()) ? s_registeredPlans.GetData()[plan] : nullptr;
    }

    static Goal* GetGoalByClassID(short classID);
    static State* GetStateByClassID(short classID);
    // The first plan whose plan-name field equals the argument (every built-in plan holds -1 there).
    static Plan* GetPlanByPlanName(PetPlanName planName);

    // Puts a clone into a slot inside the vector and hands back the prototype that was there (the caller owns
    // it); null, changing nothing, for a slot outside. The clone takes the slot's number.
    static Goal* ReplaceGoal(const Goal& goal, int slot);
    static Plan* ReplacePlan(const Plan& plan, int slot);
    static State* ReplaceState(const State& state, int slot);

    static int GetStateCount() { return s_registeredStates.GetCount(); }
    static int GetGoalCount() { return s_registeredGoals.GetCount(); }
    static int GetPlanCount() { return s_registeredPlans.GetCount(); }

    // Each slot owns its prototype.
    static tlvector<Goal*, char const*> s_registeredGoals;
    static tlvector<Plan*, char const*> s_registeredPlans;
    static tlvector<State*, char const*> s_registeredStates;

private:
    // DispatchState with the checker, the trace of a state entered and the numbers outside the registry.
    static void DispatchStateNoted(CharacterSprite& pet, bool entering, bool leaving, int state);
    // The built-in behaviours in their numbered order; each lives beside its family's classes.
    static void RegisterDefaultGoals();
    static void RegisterDefaultPlans();
    static void RegisterDefaultStates();

    static std::vector<std::string> s_goalClassNames;
    static std::vector<std::string> s_planClassNames;
    static std::vector<std::string> s_stateClassNames;
};
