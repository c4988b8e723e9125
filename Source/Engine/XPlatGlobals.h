// The application-wide settings objects (shell, screen saver, dialogs), reached through Get_ShlGlobals and kin.
#pragma once
#include "Engine/XGeometry.h"

class CShlGlobals {
public:
    CShlGlobals();

    // The whole screen; dirty-region merging and the stage's ports are sized by it.
    XRect mScreenRect{0, 0, 1024, 768};
    // The display's depth, recorded when the palette is made.
    int mBitsPerPixel = 32;
    // The play rectangle (left and top 0): the size of the screen draw port.
    XRect mShlRect{0, 0, 1024, 768};
    // Where the stage sits in its window; the screen draw port's origin.
    XPoint mStageOrigin{0, 0};
};

// Null before NewGlobals and after DeleteGlobals.
CShlGlobals* Get_ShlGlobals();
void NewGlobals();
void DeleteGlobals();
