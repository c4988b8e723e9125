/*
 * Owns the prototypes of goals, plans and states and runs them by number. The three families share
 * the templates Register, Replace and DeleteAll, and each pairs a vector of prototypes with a list
 * of class names kept under the same index. Registration appends, so the order of registration
 * fixes the numbers, and an entry keeps its number until Finalize. Dispatch checks the number,
 * then hands the caller's pet, and for goals and plans its token, to the prototype in that slot.
 */
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"

#include "Kovi/behaviour/engine/BehaviorChecker.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/State.h"
#include "Kovi/pet/CharacterSprite.h"
#include "Platform/Trace.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

tlvector<Goal*, char const*> SBehaviorRegistry::s_registeredGoals;
tlvector<Plan*, char const*> SBehaviorRegistry::s_registeredPlans;
tlvector<State*, char const*> SBehaviorRegistry::s_registeredStates;
std::vector<std::string> SBehaviorRegistry::s_goalClassNames;
std::vector<std::string> SBehaviorRegistry::s_planClassNames;
std::vector<std::string> SBehaviorRegistry::s_stateClassNames;

namespace {

constexpr int kInitialSlots = 100;

// The name of the object's own class as written in the source, for the trace.
template <class T>
std::string ClassNameOf(const T& object)
{
    // On a polymorphic object typeid gives the class it was created as, not T. The demangled text
    // is allocated with malloc, hence std::free as the deleter; if demangling fails, the mangled
    // name is used.
    const char* mangled = typeid(object).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? plain.get() : mangled;
}

template <class T>
bool Inside(const tlvector<T*, char const*>& vector, int n)
{
    return n >= 0 && n < vector.GetCount();
}

template <class T>
void DeleteAll(tlvector<T*, char const*>& vector, std::vector<std::string>& names)
{
    // The loop takes each slot by reference so that the slot itself becomes null and no deleted
    // pointer stays behind in it.
    for (T*& prototype : vector) {
        delete prototype;
        prototype = nullptr;
    }
    // Count 0, storage kept.
    vector.Clear();
    names.clear();
}

template <class T>
int Register(tlvector<T*, char const*>& vector, std::vector<std::string>& names, const T& prototype,
             const XLibraryList* list)
{
    // A match returns before anything is cloned, and the list passed in is then ignored. Empty
    // slots are skipped but not refilled: with 3 slots, a new prototype gets number 3 even if slot
    // 1 is empty.
    for (int i = 0; i < vector.GetCount(); ++i)
        if (vector[i] && *vector[i] == prototype) return i;
    T* clone = prototype.Clone();
    const int slot = vector.GetCount();
    vector.Append(clone);
    clone->SetRegistryIndex(slot);
    clone->SetLibraryList(list);
    // Brings the names to exactly slot entries so that push_back lands at the matching index. With
    // slot 5 and only 3 names, two empty ones are added first, and NameAt reports those as null.
    names.resize(size_t(slot));
    names.push_back(ClassNameOf(*clone));
    return slot;
}

// Unlike Register, this neither looks for an equal prototype nor sets a library list. A null
// result can mean a slot outside the vector or one that was empty; only the first is traced.
// Putting the old prototype back through here stores another clone, so the caller still has to
// delete the old one.
template <class T>
T* Replace(tlvector<T*, char const*>& vector, std::vector<std::string>& names, const T& prototype, int slot,
           const char* family)
{
    if (!Inside(vector, slot)) {
        platform::Trace(platform::kTraceWarning | platform::kTraceBehaviour,
                        "## WARNING: no %s %d to replace (%d registered)", family, slot, vector.GetCount());
        return nullptr;
    }
    T* old = vector[slot];
    T* clone = prototype.Clone();
    clone->SetRegistryIndex(slot);
    vector[slot] = clone;
    if (names.size() <= size_t(slot)) names.resize(size_t(slot) + 1);
    names[size_t(slot)] = ClassNameOf(*clone);
    return old;
}

void OutsideTrace(const char* what, int n, int count)
{
    platform::Trace(platform::kTraceWarning | platform::kTraceBehaviour, "## WARNING: %s %d is not registered (%d are)",
                    what, n, count);
}

const char* NameAt(const std::vector<std::string>& names, int n)
{
    // The result points into the stored string, so it must not be kept across a registration, a
    // replacement or Finalize, which can move or destroy that string.
    return n >= 0 && size_t(n) < names.size() && !names[size_t(n)].empty() ? names[size_t(n)].c_str() : nullptr;
}

} // namespace

// Add-on behaviours have to be registered after this call, since it discards whatever was there
// before.
void SBehaviorRegistry::Initialize()
{
    // A second start must not strand what the first one made.
    Finalize();
    s_registeredGoals.SetCapacity(kInitialSlots);
    s_registeredPlans.SetCapacity(kInitialSlots);
    s_registeredStates.SetCapacity(kInitialSlots);
    RegisterDefaultGoals();
    RegisterDefaultPlans();
    RegisterDefaultStates();
}

void SBehaviorRegistry::Finalize()
{
    DeleteAll(s_registeredGoals, s_goalClassNames);
    DeleteAll(s_registeredPlans, s_planClassNames);
    DeleteAll(s_registeredStates, s_stateClassNames);
}

int SBehaviorRegistry::RegisterGoal(const Goal& goal, const XLibraryList* list)
{
    return Register(s_registeredGoals, s_goalClassNames, goal, list);
}

int SBehaviorRegistry::RegisterPlan(const Plan& plan, const XLibraryList* list)
{
    return Register(s_registeredPlans, s_planClassNames, plan, list);
}

int SBehaviorRegistry::RegisterState(const State& state, const XLibraryList* list)
{
    return Register(s_registeredStates, s_stateClassNames, state, list);
}

// DispatchState comes here when the checker is on, a state is being entered or the number is out
// of range. Leaving a state does not by itself bring it here.
void SBehaviorRegistry::DispatchStateNoted(CharacterSprite& pet, bool entering, bool leaving, int state)
{
    // Noted before the range check, so the checker also sees numbers that are not registered.
    if (BehaviorChecker::IsOn()) BehaviorChecker::NoteState(pet, state);
    if (!Inside(s_registeredStates, state)) {
        OutsideTrace("state", state, s_registeredStates.GetCount());
        return;
    }
    if (entering) {
        // The trace line needs the previous state, so it comes before the update. The update runs
        // even with the trace off, so a trace switched on later starts from the right state.
        if (BehaviorTrace::IsOn()) BehaviorTrace::StateLine(pet, pet.mTracedState, state);
        pet.mTracedState = state;
    }
    if (State* prototype = s_registeredStates[state]) prototype->Execute(pet, entering, leaving);
}

void SBehaviorRegistry::DispatchGoal(CharacterSprite& pet, GoalToken& token, int goal)
{
    if (BehaviorChecker::IsOn()) BehaviorChecker::NoteGoal(pet, goal);
    if (!Inside(s_registeredGoals, goal)) {
        OutsideTrace("goal", goal, s_registeredGoals.GetCount());
        return;
    }
    // The goal argument alone picks the prototype; token.kind is not consulted. An empty slot is
    // passed over without a trace.
    if (Goal* prototype = s_registeredGoals[goal]) prototype->Execute(pet, token);
}

void SBehaviorRegistry::DispatchPlan(CharacterSprite& pet, PlanToken& token, int plan)
{
    if (BehaviorChecker::IsOn()) BehaviorChecker::NotePlan(pet, plan);
    if (!Inside(s_registeredPlans, plan)) {
        OutsideTrace("plan", plan, s_registeredPlans.GetCount());
        return;
    }
    if (Plan* prototype = s_registeredPlans[plan]) prototype->Execute(pet, token);
}

const char* SBehaviorRegistry::GetGoalStringName(int goal)
{
    // An empty token has kind -1, so that is an ordinary case and gives no warning. Other numbers
    // outside the registry are traced and return null, which callers must check before printing.
    if (goal == -1) return "null";
    if (!Inside(s_registeredGoals, goal)) {
        OutsideTrace("goal", goal, s_registeredGoals.GetCount());
        return nullptr;
    }
    return s_registeredGoals[goal] ? s_registeredGoals[goal]->GetName() : nullptr;
}

const char* SBehaviorRegistry::GetPlanStringName(int plan)
{
    if (plan == -1) return "null";
    if (!Inside(s_registeredPlans, plan)) {
        OutsideTrace("plan", plan, s_registeredPlans.GetCount());
        return nullptr;
    }
    return s_registeredPlans[plan] ? s_registeredPlans[plan]->GetName() : nullptr;
}

// The class name lookups trace nothing, and -1 gives null here rather than "null".
const char* SBehaviorRegistry::GetStateClassName(int state) { return NameAt(s_stateClassNames, state); }

const char* SBehaviorRegistry::GetGoalClassName(int goal) { return NameAt(s_goalClassNames, goal); }

const char* SBehaviorRegistry::GetPlanClassName(int plan) { return NameAt(s_planClassNames, plan); }

Goal* SBehaviorRegistry::GetGoalByClassID(short classID)
{
    // The lowest number wins when several goals share a class id.
    for (Goal* goal : s_registeredGoals)
        if (goal && goal->GetClassID() == classID) return goal;
    return nullptr;
}

State* SBehaviorRegistry::GetStateByClassID(short classID)
{
    for (State* state : s_registeredStates)
        if (state && state->GetClassID() == classID) return state;
    return nullptr;
}

Plan* SBehaviorRegistry::GetPlanByPlanName(PetPlanName planName)
{
    for (Plan* plan : s_registeredPlans)
        if (plan && plan->GetPlanName() == planName) return plan;
    return nullptr;
}

Goal* SBehaviorRegistry::ReplaceGoal(const Goal& goal, int slot)
{
    return Replace(s_registeredGoals, s_goalClassNames, goal, slot, "goal");
}

Plan* SBehaviorRegistry::ReplacePlan(const Plan& plan, int slot)
{
    return Replace(s_registeredPlans, s_planClassNames, plan, slot, "plan");
}

// Dispatch reads the slot afresh, so the new state runs from the next dispatch on. If a state is
// replaced during its own Execute, the old prototype must outlive that call.
State* SBehaviorRegistry::ReplaceState(const State& state, int slot)
{
    return Replace(s_registeredStates, s_stateClassNames, state, slot, "state");
}
