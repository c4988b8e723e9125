#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/pet/PetSprite.h"

// A pet back on its feet after being held: goals come back on, or, when they were on all along, the plan step
// that ended in the drop counts as done.
void PetSprite::ResumeAfterHeld(bool resume)
{
    GoalManager* goals = GetGoalManager();
    if (!goals) return;
    if (resume && !goals->GetGoalProcessing())
        goals->SetGoalProcessing(true);
    else
        goals->SetPlanStepStatus(ePlanStepSucceeded);
}
