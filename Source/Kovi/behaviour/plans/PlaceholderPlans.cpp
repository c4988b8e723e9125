/*
 * Reports plan failure to a pet's goal manager, and does nothing for characters that are not pets.
 */
#include "Kovi/behaviour/plans/PlaceholderPlans.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/pet/PetSprite.h"

void PlaceholderPlan::Execute(CharacterSprite& character, PlanToken&)
{
    if (auto* pet = dynamic_cast<PetSprite*>(&character))
        if (GoalManager* goals = pet->GetGoalManager()) goals->PlanFailure();
}
