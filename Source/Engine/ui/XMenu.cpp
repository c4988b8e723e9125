/*
 * Keeps menus in one table keyed by number, so that callers and parent items refer to a menu by
 * handle rather than by pointer. Create fills the table, Find looks a handle up and Destroy
 * removes a menu along with its popups. An item opens a popup by holding its handle, and searches
 * by id follow those handles down through the tree. Positions, in contrast, count only the items
 * of the one menu.
 */
#include "Engine/ui/XMenu.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Main thread only, like the menus of a window. Never destroyed: when the display goes away the process ends
// from inside the pump, and the program's own exit handlers still free their menus after the static ones ran.
std::map<uint32_t, std::unique_ptr<XMenu>>& Menus()
{
    static auto* menus = new std::map<uint32_t, std::unique_ptr<XMenu>>;
    return *menus;
}

// Starts at 1 because 0 stands for no menu, both in an item's submenu and in what Load and
// GetSubMenu return.
uint32_t g_nextHandle = 1;
XMenu::Loader g_loader = nullptr;

} // namespace

uint32_t XMenu::Create()
{
    const uint32_t handle = g_nextHandle++;
    Menus()[handle].reset(new XMenu(handle));
    return handle;
}

XMenu* XMenu::Find(uint32_t handle)
{
    auto it = Menus().find(handle);
    return it == Menus().end() ? nullptr : it->second.get();
}

bool XMenu::Destroy(uint32_t handle)
{
    auto it = Menus().find(handle);
    if (it == Menus().end()) return false;
    // The menu is taken out of the table before its popups are destroyed. The recursion erases
    // from the same table, and a handle met again is simply not found, so it ends even if menus
    // refer to each other.
    std::unique_ptr<XMenu> menu = std::move(it->second);
    Menus().erase(it);
    for (const XMenuItem& item : menu->mItems)
        if (item.submenu) Destroy(item.submenu);
    return true;
}

void XMenu::InstallLoader(Loader loader) { g_loader = loader; }

// Gives 0 until a loader has been installed.
uint32_t XMenu::Load(int resource) { return g_loader ? g_loader(resource) : 0; }

void XMenu::AppendItem(int id, const std::string& caption) { mItems.push_back({id, caption}); }

void XMenu::AppendSeparator() { mItems.push_back({}); }

uint32_t XMenu::AppendPopup(const std::string& caption)
{
    // The popup starts empty; the caller fills it through the returned handle.
    const uint32_t popup = Create();
    mItems.push_back({0, caption, popup});
    return popup;
}

uint32_t XMenu::GetSubMenu(int position) const
{
    // The answer is 0 both for a position out of range and for an item without a popup.
    if (position < 0 || position >= GetItemCount()) return 0;
    return mItems[static_cast<size_t>(position)].submenu;
}

// Searches depth first, so a match inside a popup at position 0 wins over one at position 1 of
// this menu. Id 0 never matches, since popup items carry it. The pointer is good only until items
// are added to or removed from the menu that holds it.
XMenuItem* XMenu::FindItemHere(int id)
{
    for (XMenuItem& item : mItems) {
        if (item.id == id && id != 0) return &item;
        if (XMenu* sub = item.submenu ? Find(item.submenu) : nullptr)
            if (XMenuItem* found = sub->FindItemHere(id)) return found;
    }
    return nullptr;
}

const XMenuItem* XMenu::FindItem(int id) const { return const_cast<XMenu*>(this)->FindItemHere(id); }

bool XMenu::EnableItem(int id, bool enabled)
{
    XMenuItem* item = FindItemHere(id);
    if (item) item->enabled = enabled;
    return item != nullptr;
}

// An unknown id reads as disabled.
bool XMenu::IsItemEnabled(int id) const
{
    const XMenuItem* item = FindItem(id);
    return item && item->enabled;
}

bool XMenu::SetItemCaption(int id, const std::string& caption)
{
    XMenuItem* item = FindItemHere(id);
    if (item) item->caption = caption;
    return item != nullptr;
}

XMenuItem* XMenu::ItemAt(int position)
{
    if (position < 0 || position >= GetItemCount()) return nullptr;
    return &mItems[static_cast<size_t>(position)];
}

const XMenuItem* XMenu::ItemAt(int position) const { return const_cast<XMenu*>(this)->ItemAt(position); }

void XMenu::InsertItem(int position, const XMenuItem& item)
{
    // Out-of-range positions are clamped: with 3 items, -1 inserts at the front and 10 appends.
    const size_t at = position < 0 ? 0 : std::min(static_cast<size_t>(position), mItems.size());
    mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(at), item);
}

bool XMenu::RemoveItem(int position)
{
    if (position < 0 || position >= GetItemCount()) return false;
    // Only the item goes; a popup it refers to stays in the table under its handle.
    mItems.erase(mItems.begin() + position);
    return true;
}
