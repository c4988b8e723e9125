#include "Kovi/behaviour/engine/GoalManager.h"

#include "Kovi/behaviour/engine/BehaviorChecker.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"

void GoalManager::SetGoalProcessing(bool on)
{
    if (mGoalProcessing == on) return;
    mGoalProcessing = on;
    if (!mOwner) return;
    if (BehaviorTrace::IsOn()) BehaviorTrace::GoalProcessingLine(*mOwner, on);
    if (BehaviorChecker::IsOn()) BehaviorChecker::NoteGoalProcessing(*mOwner, on);
}

// Without a goal stack there is no plan to move on.
void GoalManager::SetPlanStepStatus(int) {}

void GoalManager::PlanSuccess() {}

void GoalManager::PlanFailure() {}
