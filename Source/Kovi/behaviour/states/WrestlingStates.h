// The six states of a wrestling or nipping bout between two pets: the wrestling master and slave and their role
// swap, the nipping master and slave, and the change from nipping to wrestling.
#pragma once
#include "Kovi/behaviour/states/PairedActions.h"

KOVI_DECLARE_BOUT_STATE(StateWrestler, 73)
KOVI_DECLARE_BOUT_STATE(StateWrestlee, 74)
KOVI_DECLARE_BOUT_STATE(StateWrestleSwitch, 75)
KOVI_DECLARE_BOUT_STATE(StateNipper, 76)
KOVI_DECLARE_BOUT_STATE(StateNippee, 77)
KOVI_DECLARE_BOUT_STATE(StateNipToWrestle, 78)
