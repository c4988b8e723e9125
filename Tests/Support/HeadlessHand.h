// The hand of an in-process headless run: the mouse moved and pressed through the headless window system, at
// stage points taken to the screen as the headless input takes them.
#pragma once
#include "Engine/files/XPlatGlobals.h"
#include "Platform/HeadlessWindows.h"

namespace headlesshand {

inline platform::HeadlessWindowSystem& Windows()
{
    return *static_cast<platform::HeadlessWindowSystem*>(platform::Windows());
}

inline XPoint Screen(XPoint stage)
{
    const CShlGlobals* shl = Get_ShlGlobals();
    XPoint origin;
    if (shl) {
        const XPoint client = Windows().ClientToScreen(shl->mHwndCurrent, {0, 0});
        origin = XPoint(client.x + shl->mStageOrigin.x, client.y + shl->mStageOrigin.y);
    }
    return XPoint(origin.x + stage.x, origin.y + stage.y);
}

} // namespace headlesshand
