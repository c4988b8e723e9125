/*
 * Looks up a goal number's registered prototype for its class ID, checking the range before
 * indexing so that -1 or an empty slot yields kNoGoalClassId.
 */
#include "Kovi/heredity/GoalTokenLink.h"

#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/AssociationMatrix.h"

int16_t GetGoalClassID(int goal)
{
    if (goal < 0 || goal >= SBehaviorRegistry::GetGoalCount()) return AssociationMatrix::kNoGoalClassId;
    const Goal* prototype = SBehaviorRegistry::s_registeredGoals[goal];
    return prototype ? prototype->GetClassID() : AssociationMatrix::kNoGoalClassId;
}
