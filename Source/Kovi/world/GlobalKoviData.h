// The game's global data: the cursor, the screen port and the stage drawn into it.
#pragma once

// Creates the cursor, the screen draw port for the play rectangle of the shell settings and the stage with its
// ports.
void InitGlobalKoviData();
// Frees what InitGlobalKoviData made; what does not exist is skipped.
void DeleteGlobalKoviData();
