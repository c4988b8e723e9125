// The window-mode areas: the desktop mode ("Fullscreen") and the screen saver ("Screen Saver"). They come with
// their own work; until then they are areas with their names and display modes, and the screen-saver commands
// only say so.
#pragma once
#include "Kovi/world/Area.h"

class Area_Transitory : public Area {
public:
    using Area::Area;
    void RealInitArea() override { Area::RealInitArea(); }
    void AdjustNormalOrigin() const override {}
    // Has every window of the program repaint at once.
    static void RedrawAllWindowsNow();
};

class Area_Fullscreen : public Area_Transitory {
public:
    Area_Fullscreen() : Area_Transitory("Fullscreen") {}
    EShlMode GetShlMode() const override { return eShlFullscreen; }
};

class Area_ScreenSaver : public Area_Transitory {
public:
    Area_ScreenSaver() : Area_Transitory("Screen Saver") {}
    EShlMode GetShlMode() const override { return eShlScreenSaver; }
    // Starts the screen saver now.
    static void DoIDM_FILE_ACTIVATESSV();
    // Opens the screen-saver options.
    static void DoIDM_OPTIONS_SCREENSAVER();
};
