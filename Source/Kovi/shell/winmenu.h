// The program's own popup menus: every item measured and drawn by our 2-D layer over the stage window,
// scrolled when taller than the work area, driven by mouse and keys, and answered to the owner as a command
// message (or message 2145 when closed without a choice). Also builds and serves the Goto menu of scenes.
// Main thread only.
#pragma once
#include "Engine/ui/XMenu.h"
#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XDrawPort;
struct XMenuItem;

class WinMenu {
public:
    // Window messages of drawn menu items, as the owner's procedure receives them.
    static constexpr uint32_t kMsgSystemColorChange = 21;
    static constexpr uint32_t kMsgDrawItem = 43;
    static constexpr uint32_t kMsgMeasureItem = 44;
    static constexpr uint32_t kMsgMenuSelect = 287;

    static constexpr uintptr_t kScrollTimerId = 4222;
    static constexpr uint32_t kScrollPeriodMs = 300;
    // Resting the cursor this close to the work area's top or bottom scrolls a tall menu.
    static constexpr int kEdgeStrip = 12;
    // Our frame around the items, on every side.
    static constexpr int kFrame = 2;
    static constexpr uint32_t kFlashMs = 140;
    // The interface's menu line and check-mark sizes.
    static constexpr int kMenuHeight = 18;
    static constexpr int kCheckWidth = kMenuCheckWidth;
    static constexpr int kCheckHeight = kMenuCheckHeight;

    // Goto menu ids.
    static constexpr int kGotoSeparator = 11004;
    static constexpr int kHomeSceneFirst = 11100;
    static constexpr int kHomeGroup = 11498;
    static constexpr int kTravelSceneFirst = 11500;
    static constexpr int kTravelGroup = 11998;
    static constexpr int kCustomSceneFirst = 12000;
    static constexpr int kCustomGroup = 13998;
    static constexpr int kNoCustomScenes = 20116;

    // Bits of a sprite popup item's data.
    static constexpr uintptr_t kItemStamp = 0x1;
    static constexpr uintptr_t kItemPinkBox = 0x2;
    static constexpr uintptr_t kItemBoxShown = 0x4;

    // Second parameter of kMsgMeasureItem: the owner fills in width and height.
    struct MeasureItemRecord {
        uint32_t menu = 0;
        int position = 0;
        int id = 0;
        bool chosen = false;
        int width = 0;
        int height = 0;
    };
    // Second parameter of kMsgDrawItem: draw the item into the port's rectangle.
    struct DrawItemRecord {
        XDrawPort* port = nullptr;
        XRect rect;
        uint32_t menu = 0;
        int position = 0;
        int id = 0;
        bool selected = false;
        bool greyed = false;
    };

    WinMenu();
    ~WinMenu();
    WinMenu(const WinMenu&) = delete;
    WinMenu& operator=(const WinMenu&) = delete;

    // Shows a menu with its top-left corner at a screen point and returns at once; the choice arrives later as
    // a command message to `owner`. Refused silently while a menu is up or for a menu without items.
    bool TLTrackPopupMenu(uint32_t menu, XPoint screen, platform::WindowHandle owner);
    // Closes the open menu with its chosen item (flashing it) or without a choice.
    void EndMenu();
    // Closes an open menu without a choice and without flashing.
    void KillMenuIfNeeded();

    // The messages of drawn menu items (colour changes, item drawing and measuring, selection).
    intptr_t DoHandleEvents(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
    // The owner window's messages while a menu is up: key-downs go to the menu and a button pressed anywhere
    // but in the menu closes it. True when the message was taken.
    bool FilterOwnerMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);

    void DoWMMeasureItem(MeasureItemRecord& record) const;
    void DoWMDrawItem(const DrawItemRecord& record);
    void DoWMDrawItemGotoMenu(const DrawItemRecord& record);
    bool DoWMMenuSelect(uintptr_t first, intptr_t second);
    // Draws a bitmap at a point; with a width, centred across it (never left of x). Greyed: the disabled look.
    enum class RasterOp { kCopy, kAnd };
    static void BitmapBlt(XDrawPort& port, int x, int y, XDrawPort* bitmap, RasterOp op, int width, bool greyed);
    // The 256 x 256 pattern laid over greyed chosen items: 1 where black goes.
    static const std::vector<uint8_t>& CreateMonoDitheredMask();

    intptr_t DoMenuWndProc(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);

    void BuildGotoMenu();
    // Goes to the scene of a Goto menu item; the group items open the scene list.
    void SetAreaByMenuText(int commandId);
    // Greys the item naming the current scene and enables the others.
    void SetGotoMenuEnableState();

    uint32_t GetGotoMenu() const { return mGotoMenu; }
    uint32_t GetCustomSceneMenu() const { return mCustomMenu; }
    // The text of a Goto item's data, or null.
    const char* GetGotoText(uintptr_t itemData) const;

    bool IsMenuUp() const { return mMenuWindow != platform::kNoWindow; }
    // The window of the menu that is up (the first one, which holds the mouse), or kNoWindow.
    platform::WindowHandle GetMenuWindow() const { return mMenuWindow; }
    // What follows is about the innermost open menu: a menu that an item opened beside its own.
    uint32_t GetOpenMenu() const { return Innermost().mMenu; }
    int GetChosenItem() const { return Innermost().mChosen; }
    // Chooses the item of the open menus that sends `command`, as a click on it would, the innermost first;
    // false when no open menu has such an item or it is greyed.
    bool ChooseCommand(int command);
    int GetFirstVisible() const { return Innermost().mFirstVisible; }
    int GetLastVisible() const { return Innermost().mLastVisible; }
    // Where an item of the innermost menu shows, in screen coordinates (empty when it is not shown).
    XRect GetItemRect(int index) const { return Innermost().ItemScreenRect(index); }
    // Where the innermost menu shows, in screen coordinates (empty when none is up).
    XRect GetMenuRect() const;
    // The innermost menu's picture as last drawn (null when none is up).
    XDrawPort* GetMenuPort() const { return Innermost().mPort.get(); }
    // How many menus are open, one beside the other (0 when none).
    int GetOpenDepth() const;
    // Left, Right and Escape among the open menus: Right opens the chosen item's menu beside it, Left and Escape
    // close the innermost one that an item opened. False when the key is not theirs (the menu bar's then).
    bool StepThroughSubmenus(uint32_t key);

private:
    // A menu opened beside `parent` by one of its items.
    explicit WinMenu(WinMenu* parent);
    WinMenu& Innermost();
    const WinMenu& Innermost() const;
    WinMenu& Outermost();
    XRect ItemScreenRect(int index) const;
    // Opens the menu of an item beside this one; closes the one open before.
    void OpenSubmenu(int index);
    void CloseSubmenu();
    // The mouse over the open menus (held by the first one's window): the innermost menu under the point gets
    // it, the innermost open one when none is under it.
    void RouteMouse(uint32_t message, XPoint screen);
    void MeasureMenu();
    int ComputeLastVisible(int first) const;
    void Redraw();
    // Puts the last drawn picture on the screen: over the owner's frames or in the menu's own window.
    void ShowPort();
    void DrawItem(XDrawPort& port, int index, bool selected, bool greyed);
    void FlashMenu();
    // The item under a point in menu-window coordinates, or -1.
    int GetMenuMouseLoc(XPoint client) const;
    void TrackMouse(XPoint client);
    void Choose(bool isRelease, XPoint client, bool fromKey);
    void MoveChoice(int step);
    // The first enabled item whose caption underlines this key is chosen.
    void ChooseByMnemonic(uint32_t key);
    void ScrollToChoice();
    void CloseWindow();
    const XMenuItem* Item(int index) const;

    // The open menu.
    uint32_t mMenu = 0;
    std::vector<XRect> mItemRects;
    int mItemCount = 0;
    int mFirstVisible = 0;
    int mLastVisible = 0;
    int mWidest = 0;
    platform::WindowHandle mOwner = platform::kNoWindow;
    platform::WindowHandle mMenuWindow = platform::kNoWindow;
    bool mEnded = true;
    int mChosen = -1;
    XPoint mPosition;
    XRect mWhere;        // the menu in screen coordinates
    XRect mArea;         // the area it is kept inside, screen coordinates
    bool mOverlay = false;
    bool mFirstMove = true;
    XPoint mFirstPosition; // screen
    bool mPressSeen = false;
    std::unique_ptr<XDrawPort> mPort;
    WinMenu* mParent = nullptr;
    std::unique_ptr<WinMenu> mSubmenu;
    int mSubmenuItem = -1;

    // The Goto menu.
    uint32_t mGotoBar = 0;
    uint32_t mGotoMenu = 0;
    uint32_t mCustomMenu = 0;
    std::vector<std::string> mGotoTexts;
    std::vector<uint8_t> mStamp; // 1 where the banner stamped over chosen items is
};

// Made by start-up, deleted by the application's destructor.
extern WinMenu* g_WinMenu;
