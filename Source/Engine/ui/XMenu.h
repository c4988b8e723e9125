// Menus as data: items with command ids, captions, an enabled state and submenus, named by handles as the
// shell keeps them. Destroying a menu destroys its submenus.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class XDrawPort;

// The interface's menu check-mark size: the pictures of menu items are made this size.
inline constexpr int kMenuCheckWidth = 13;
inline constexpr int kMenuCheckHeight = 13;

struct XMenuItem {
    int id = 0;           // the command it sends; 0 for a separator or a submenu
    std::string caption;  // empty for a separator
    uint32_t submenu = 0; // a popup's menu handle
    bool enabled = true;  // false: greyed, and choosing it does nothing
    // Drawn by the program's own menus rather than shown as plain text.
    bool ownerDrawn = false;
    // Starts a new column beside the items before it: a long menu is laid out in columns instead of scrolling.
    bool newColumn = false;
    uintptr_t itemData = 0;
    // Pictures the item shows; owned by whoever made the menu, they must outlive it.
    XDrawPort* checkedBitmap = nullptr;
    XDrawPort* uncheckedBitmap = nullptr;
};

class XMenu {
public:
    static uint32_t Create();
    // Null for an unknown or destroyed handle.
    static XMenu* Find(uint32_t handle);
    static bool Destroy(uint32_t handle);
    // The program's menus by resource number, built by the loader the game installs; 0 for an unknown number
    // or before a loader is installed.
    using Loader = uint32_t (*)(int resource);
    static void InstallLoader(Loader loader);
    static uint32_t Load(int resource);

    uint32_t Handle() const { return mHandle; }
    void AppendItem(int id, const std::string& caption);
    void AppendSeparator();
    // Appends a popup and answers its menu.
    uint32_t AppendPopup(const std::string& caption);
    // The popup at a position, 0 when there is none.
    uint32_t GetSubMenu(int position) const;
    int GetItemCount() const { return static_cast<int>(mItems.size()); }
    const std::vector<XMenuItem>& Items() const { return mItems; }
    // By position; null outside the menu.
    XMenuItem* ItemAt(int position);
    const XMenuItem* ItemAt(int position) const;
    // Inserts before `position`; a position past the end appends.
    void InsertItem(int position, const XMenuItem& item);
    // False when there is no item there. A submenu it holds is not destroyed.
    bool RemoveItem(int position);

    // By command id, in this menu or its submenus. False when there is no such item.
    bool EnableItem(int id, bool enabled);
    bool IsItemEnabled(int id) const;
    bool SetItemCaption(int id, const std::string& caption);
    const XMenuItem* FindItem(int id) const;

private:
    explicit XMenu(uint32_t handle) : mHandle(handle) {}
    XMenuItem* FindItemHere(int id);

    uint32_t mHandle;
    std::vector<XMenuItem> mItems;
};
