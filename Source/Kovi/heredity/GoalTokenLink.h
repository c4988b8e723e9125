// The part of the behaviour engine that heredity reads: the goal token (goal number and its two sprites) and the
// class ID of the goal registered at a number.
#pragma once
#include "Kovi/behaviour/engine/InteractionToken.h"

#include <cstdint>

// The class ID of the goal registered at that number: 20000 for -1 and for a number no goal is registered at.
int16_t GetGoalClassID(int goal);
