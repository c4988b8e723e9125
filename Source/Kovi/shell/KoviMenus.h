// The program's menus, built from their descriptions here.
#pragma once
#include <cstdint>

// The menu of scenes: its first popup is what the Goto menu is built from.
inline constexpr int kGotoMenuResource = 122;

// Builds menu `resource` and answers its handle (0 for an unknown number). 120 is the main menu: "&File",
// "&Options", "&Web" and "&Help"; 122 the scenes.
uint32_t LoadKoviMenu(int resource);
