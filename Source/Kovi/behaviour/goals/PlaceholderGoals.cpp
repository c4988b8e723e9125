/*
 * Ends a placeholder goal at once, whatever its status, without planning anything.
 */
#include "Kovi/behaviour/goals/PlaceholderGoals.h"

#include "Kovi/behaviour/engine/InteractionToken.h"

void PlaceholderGoal::Execute(CharacterSprite&, GoalToken& token) { token.status = eGoalFinished; }
