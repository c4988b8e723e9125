// The application-wide settings objects (shell, screen saver, dialogs), reached through Get_ShlGlobals and kin.
#pragma once
#include "Engine/XGeometry.h"

class CShlGlobals {
public:
    CShlGlobals();

    // The whole screen; dirty-region merging and the stage's ports are sized by it.
    XRect mScreenRect{0, 0, 1024, 768};
};

// Null before NewGlobals and after DeleteGlobals.
CShlGlobals* Get_ShlGlobals();
void NewGlobals();
void DeleteGlobals();
