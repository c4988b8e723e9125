// The game's global data: the cursor, the screen port and the stage drawn into it.
#pragma once
#include "Engine/core/XApex.h"

// Creates the cursor, the angle tables (seeding the generator from the clock unless the run keeps its seed),
// the screen draw port for the play rectangle of the shell settings and the stage with its ports. Answers 0.
ErrorType InitGlobalKoviData();
// Frees what InitGlobalKoviData made, the stage first; what does not exist is skipped.
void DeleteGlobalKoviData();
// A run given a seed keeps it: the same seed must give the same run, so start-up does not reseed.
void KeepRandomSeed(bool keep);
