// The program's menus, built from their descriptions here.
#pragma once
#include "Platform/WindowMessages.h"

#include <cstdint>
#include <span>

// The menu of scenes: its first popup is what the Goto menu is built from.
inline constexpr int kGotoMenuResource = 122;

// Builds menu `resource` and answers its handle (0 for an unknown number). 120 is the main menu: "&File",
// "&Options", "&Web" and "&Help"; 122 the scenes.
uint32_t LoadKoviMenu(int resource);

// One key of an accelerator table: a key with the modifiers held, and the menu command it sends.
struct KoviAccelerator {
    platform::Key key;
    bool control;
    bool shift;
    bool alt;
    int command;
};

// Accelerator table `resource` (125: the main window's keys); empty for an unknown number.
std::span<const KoviAccelerator> LoadKoviAccelerators(int resource);
