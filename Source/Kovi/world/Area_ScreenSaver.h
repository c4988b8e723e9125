// The screen-saver area's menu commands.
#pragma once

class Area_ScreenSaver {
public:
    // Starts the screen saver now.
    static void DoIDM_FILE_ACTIVATESSV();
    // Opens the screen-saver options.
    static void DoIDM_OPTIONS_SCREENSAVER();
};

class Area_Transitory {
public:
    // Has every window of the program repaint at once.
    static void RedrawAllWindowsNow();
};
