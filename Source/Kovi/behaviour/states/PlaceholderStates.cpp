/*
 * Gets a pet out of a state that has no behaviour of its own: it traces the state's name, returns
 * the pet to state 0 and restores goal processing.
 */
#include "Kovi/behaviour/states/PlaceholderStates.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Trace.h"

void PlaceholderState::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    // Entering and leaving calls do nothing; the first ordinary call does the work.
    if (entering || leaving) return;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return;
    const char* name = SBehaviorRegistry::GetStateClassName(mRegistryIndex);
    platform::Trace(platform::kTraceBehaviour, "%s (%d) is not built yet: back to state 0", name ? name : "?",
                    int(mRegistryIndex));
    pet->NewState(eState);
    // Whatever turned goals off for this state, the pet must not be left without them.
    if (GoalManager* goals = pet->GetGoalManager()) {
        goals->SetGoalProcessing(true);
        // Reported as failed because the action the plan asked for was never played.
        goals->SetPlanStepStatus(ePlanStepFailed);
    }
}
