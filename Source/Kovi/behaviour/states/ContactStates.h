// A pet touching another sprite (mounting, sniffing), the pet on the receiving end of a contact, and two pets
// tossing a toy to each other.
#pragma once
#include "Kovi/behaviour/states/PairedActions.h"

KOVI_DECLARE_BOUT_STATE(StateMounter, 69)
KOVI_DECLARE_BOUT_STATE(StateSniffer, 70)
KOVI_DECLARE_BOUT_STATE(StateContactee, 71)
KOVI_DECLARE_BOUT_STATE(StateTosser, 79)
KOVI_DECLARE_BOUT_STATE(StateTossee, 80)
KOVI_DECLARE_BOUT_STATE(StateTosseeCatch, 81)
