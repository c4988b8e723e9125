/*
 * Lists registered goals by name and deletes a goal from the attached character's goal manager.
 * Both lists go through one helper that walks the registry and lets a predicate choose; they
 * append to the caller's array without clearing it, so the returned count includes names already
 * there.
 */
#include "Kovi/pet/CharacterDebugManager.h"

#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"

namespace {

template <class Keep>
int AppendGoalNames(tlvector<const char*>& names, Keep keep)
{
    for (int i = 0; i < SBehaviorRegistry::GetGoalCount(); ++i) {
        const Goal* goal = SBehaviorRegistry::s_registeredGoals[i];
        const char* name = SBehaviorRegistry::GetGoalStringName(i);
        // Registry slots without a goal or a name are skipped, so positions in the list need not
        // match registry indices.
        if (goal && name && keep(*goal)) names.Append(name);
    }
    return names.GetCount();
}

} // namespace

int CharacterDebugManager::GetAllGoalStrings(tlvector<const char*>& names)
{
    return AppendGoalNames(names, [](const Goal&) { return true; });
}

int CharacterDebugManager::GetMyGoalStrings(tlvector<const char*>& names)
{
    // Only pets carry an owner tag of their own; other characters have the built-in one.
    auto* pet = dynamic_cast<PetSprite*>(mCharacter);
    const uint32_t mine = pet ? pet->GetInternals().ownerTags[0] : kDefaultOwnerTag;
    return AppendGoalNames(names, [mine](const Goal& goal) {
        return goal.GetOwnerTag() == mine || goal.GetOwnerTag() == kDefaultOwnerTag;
    });
}

void CharacterDebugManager::DeleteGoal(int slot)
{
    auto* pet = dynamic_cast<PetSprite*>(mCharacter);
    // For a character that is not a pet, or has no goal manager, nothing happens.
    if (GoalManager* goals = pet ? pet->GetGoalManager() : nullptr) goals->DeleteGoal(slot, false);
}
