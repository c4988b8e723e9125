// The game's global data: the screen port and what is drawn with it (the stage and the cursor join it).
#pragma once

// Creates the screen draw port for the play rectangle of the shell settings.
void InitGlobalKoviData();
// Frees what InitGlobalKoviData made; what does not exist is skipped.
void DeleteGlobalKoviData();
