// The application-wide settings objects (shell, screen saver, dialogs), reached through Get_ShlGlobals and kin.
#pragma once
#include "Engine/LoadedModule.h"
#include "Engine/ProgramModule.h"
#include "Engine/XGeometry.h"
#include "Engine/XStruct.h"

class CShlGlobals {
public:
    CShlGlobals();

    // The whole screen; dirty-region merging and the stage's ports are sized by it.
    XRect mScreenRect{0, 0, 1024, 768};

    // The effective search order: loose files before module resources ("Search Files First").
    bool mFilesFirst = false;
    // The program's own module (string tables, menus, icons).
    HINSTANCE mInstance = GetProgramModule();
    // The edition's art and text modules, and its sound modules, in search order.
    tlvector<HINSTANCE> mResourceModules;
    tlvector<HINSTANCE> mSoundModules;
};

// Null before NewGlobals and after DeleteGlobals.
CShlGlobals* Get_ShlGlobals();
void NewGlobals();
void DeleteGlobals();
