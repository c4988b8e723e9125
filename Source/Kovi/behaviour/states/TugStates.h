// Tug of war over a toy, between two pets or between a pet and the user's cursor: snatching the toy, pulling on
// either end, the end animation, turning a tug into hanging from the toy, and the user pulling a held toy.
#pragma once
#include "Kovi/behaviour/states/PairedActions.h"

KOVI_DECLARE_BOUT_STATE(StateTuggingToSnagging, 56)
KOVI_DECLARE_BOUT_STATE(StateStealToyAttempt, 57)
KOVI_DECLARE_BOUT_STATE(StateTugger, 58)
KOVI_DECLARE_BOUT_STATE(StateTuggee, 59)
KOVI_DECLARE_BOUT_STATE(StateTugEnd, 60)
KOVI_DECLARE_BOUT_STATE(StateUserTugToyTugging, 61)
