#include "Kovi/heredity/GoalTokenLink.h"

#include "Kovi/heredity/AssociationMatrix.h"

// No goal is registered until the behaviour registry is in the tree.
int16_t GetGoalClassID(int) { return AssociationMatrix::kNoGoalClassId; }
