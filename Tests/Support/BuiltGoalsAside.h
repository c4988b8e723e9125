// For tests whose goal search must draw only among their own goals: every built-in goal the search could propose
// is replaced by a bare goal of its name, which proposes nothing. The registry is made anew by the next test.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/goals/PlaceholderGoals.h"

inline void SetBuiltGoalsAside()
{
    for (int n = 0; n < SBehaviorRegistry::GetGoalCount(); ++n) {
        const Goal* goal = SBehaviorRegistry::GetGoal(n);
        if (!goal || dynamic_cast<const PlaceholderGoal*>(goal)) continue;
        delete SBehaviorRegistry::ReplaceGoal(
            Goal(goal->GetClassID(), goal->GetName(), goal->GetKeepWhenInterrupted(), goal->GetOwnerTag()), n);
    }
}
