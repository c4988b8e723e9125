// The program's own popup menus (the owner-drawn ones and the Goto menu of scenes): so far only what the
// shell's window procedure and requests ask of them.
#pragma once
#include "Engine/XGeometry.h"
#include "Platform/WindowMessages.h"

#include <cstdint>

class WinMenu {
public:
    WinMenu();
    ~WinMenu();
    WinMenu(const WinMenu&) = delete;
    WinMenu& operator=(const WinMenu&) = delete;

    // The messages of drawn menu items (colour changes, item drawing and measuring, selection).
    intptr_t DoHandleEvents(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
    void BuildGotoMenu();
    // Goes to the scene of a Goto menu item.
    void SetAreaByMenuText(int commandId);
    // Shows a menu at a screen point; the choice arrives as a command message to `owner`.
    bool TLTrackPopupMenu(uint32_t menu, XPoint screen, platform::WindowHandle owner);
    // The window of the menu that is up, or kNoWindow.
    platform::WindowHandle GetMenuWindow() const { return mMenuWindow; }

private:
    platform::WindowHandle mMenuWindow = platform::kNoWindow;
};

// Made by start-up, deleted by the application's destructor.
extern WinMenu* g_WinMenu;
