// The program's menus, built from their descriptions here.
#pragma once
#include <cstdint>

// Builds menu `resource` and answers its handle (0 for an unknown number). 120 is the main menu: "&File",
// "&Options", "&Web" and "&Help".
uint32_t LoadKoviMenu(int resource);
