// The compositor of the stage, g_Stage: so far only what the shell asks of it.
#pragma once
#include "Engine/XGeometry.h"
#include "Engine/XPlatGlobals.h"

class XStage {
public:
    // Adds a rectangle to redraw: to the background when `background` is set, else to the screen changes.
    void SetDirty(const XRect& r, bool background);
    // Makes the stage's ports again for the play rectangle after a change of display.
    void RedoStage();
    // Takes on a display mode; in mode 3 the desktop becomes the background.
    void FillStage(EShlMode mode);
    // The next pass redraws everything.
    void SetFullRedraw() { mFullRedraw = true; }

private:
    bool mFullRedraw = true;
};

// Null until the game's global data makes it.
extern XStage* g_Stage;
