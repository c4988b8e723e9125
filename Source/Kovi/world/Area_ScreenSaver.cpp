#include "Kovi/world/Area_ScreenSaver.h"

#include "Engine/files/XPlatGlobals.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

// The screen-saver area comes with the world; until then its commands only say so.
void Area_ScreenSaver::DoIDM_FILE_ACTIVATESSV()
{
    platform::Trace(platform::kTraceShell, "### The screen saver is not available yet");
}

void Area_ScreenSaver::DoIDM_OPTIONS_SCREENSAVER()
{
    platform::Trace(platform::kTraceShell, "### The screen-saver options are not available yet");
}

void Area_Transitory::RedrawAllWindowsNow()
{
    platform::WindowSystem* windows = platform::Windows();
    const CShlGlobals* g = Get_ShlGlobals();
    if (!windows || !g) return;
    windows->InvalidateRect(g->mMainWindow);
    if (g->mHwndCurrent != g->mMainWindow) windows->InvalidateRect(g->mHwndCurrent);
}
