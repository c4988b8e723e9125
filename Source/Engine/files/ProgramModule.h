// The program's own module: the resource pack the build links into the program (string tables, menus, icons).
#pragma once
#include "Engine/files/LoadedModule.h"

#include <cstdint>

// The pack the build gives the program; a program built without one has an empty pack.
extern "C" const uint8_t* KoviProgramPack(uint32_t* size);

// Made on first use and kept for the life of the process: it is never freed.
HINSTANCE GetProgramModule();
