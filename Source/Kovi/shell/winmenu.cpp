#include "Kovi/shell/winmenu.h"

#include "Platform/Trace.h"

WinMenu* g_WinMenu = nullptr;

WinMenu::WinMenu() = default;

WinMenu::~WinMenu() = default;

// The drawn menus come with their own toolkit part; until then no item is drawn by the program.
intptr_t WinMenu::DoHandleEvents(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

void WinMenu::BuildGotoMenu() {}

void WinMenu::SetAreaByMenuText(int commandId)
{
    platform::Trace(platform::kTraceShell, "### No scene for menu item %d yet", commandId);
}

bool WinMenu::TLTrackPopupMenu(uint32_t, XPoint, platform::WindowHandle) { return false; }
