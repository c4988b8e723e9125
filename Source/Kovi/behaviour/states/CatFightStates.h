// The three states of a cat fight, a tumbling bout between two pets: the master, the slave that spins with it
// and grabs toys, and the end both pets play.
#pragma once
#include "Kovi/behaviour/states/PairedActions.h"

KOVI_DECLARE_BOUT_STATE(StateCatFighter, 82)
KOVI_DECLARE_BOUT_STATE(StateCatFightee, 83)
KOVI_DECLARE_BOUT_STATE(StateCatFightEnd, 84)
