// The program's dialog boxes and message boxes.
#pragma once
#include <cstdint>

// A message box over `owner` showing string `stringId` of the string table with `text`; answers the button
// chosen.
int DoStringMessageBox(uint32_t owner, int stringId, const char* text, unsigned style);
