/*
 * Runs a popup menu, drawn by its owner or by itself, as a chain of WinMenu objects: each open
 * submenu is owned by the menu it was opened from. TLTrackPopupMenu creates the window and returns
 * without waiting. Mouse and key messages then reach DoMenuWndProc, which moves mChosen;
 * MeasureMenu lays out the items and Redraw paints them into mPort. EndMenu closes the chain and
 * sends the owner either the chosen command or a closed message. BuildGotoMenu,
 * SetGotoMenuEnableState and SetAreaByMenuText fill, grey and answer the scene menu, whose items
 * point into mGotoTexts by index.
 */
#include "Kovi/shell/winmenu.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/KoviMenus.h"
#include "Kovi/shell/MenuBar.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Beep.h"
#include "Platform/FontRenderer.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Platform/WindowPresenter.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

WinMenu* g_WinMenu = nullptr;

namespace {

constexpr const char* kMenuTitle = "Tolvaneal Expandable Menu";
constexpr int kStampWidth = 115;
constexpr int kStampHeight = 100;
constexpr int kMaskSide = 256;

// Goto item layout: the icon cell, the icon's place in it and where the text starts.
constexpr int kIconCell = 30;
constexpr int kIconFrame = 28;
constexpr int kGotoTextLeft = 33;
constexpr int kGotoItemHeight = 29;
constexpr int kGotoSeparatorSide = 11;
constexpr int kSubmenuArrowRoom = 14;

const CXRGBColor kPink(240, 158, 183);
const CXRGBColor kLightBlue(130, 202, 255);
const CXRGBColor kStampRed(255, 0, 0);

// Gives a palette index, not a colour: code that writes 24-bit pixels itself has to look it up
// first, as PutColour does.
int Sys(ESysColor c) { return XDrawPort::GetSysColorIndex(c); }

platform::FontSpec MenuFont() { return XDrawPort::GetHFont(0, 0); }

int TextWidth(const std::string& text)
{
    return platform::FontRenderer::Instance().Measure(MenuFont(), text.data(), text.size()).width;
}

// The sample has a capital and a descender, so the height covers both. The floor of 1 keeps text
// rectangles from collapsing if the font measures nothing.
int TextHeight() { return std::max(1, platform::FontRenderer::Instance().Measure(MenuFont(), "Ag", 2).height); }

// BuildGotoMenu gives its separators the id kGotoSeparator, so measuring and drawing of Goto items
// test that id as well.
bool IsSeparator(const XMenuItem& item) { return item.id == 0 && item.caption.empty() && item.submenu == 0; }

uint8_t* PixelAt(XDrawPort& port, int x, int y)
{
    // Rows are stored bottom up with three bytes to a pixel: in a port 100 high, y = 0 is stored
    // row 99. Nothing is checked here, so callers clip to the port's bounds first.
    return port.GetBits() + static_cast<size_t>(port.GetSize().y - 1 - y) * port.GetRowBytes() + static_cast<size_t>(3 * x);
}

// A bitmap pixel as blue, green, red; false for a depth we do not read.
bool ReadPixel(XDrawPort& bitmap, int x, int y, uint8_t bgr[3])
{
    const uint8_t* row = bitmap.GetBits() + static_cast<size_t>(bitmap.GetSize().y - 1 - y) * bitmap.GetRowBytes();
    if (bitmap.GetDepth() == 24) {
        std::memcpy(bgr, row + 3 * x, 3);
        return true;
    }
    if (bitmap.GetDepth() == 8) {
        // An 8-bit pixel is an index into the shared ideal palette; no colour table of the bitmap
        // itself is consulted.
        const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[row[x]];
        bgr[0] = q.blue, bgr[1] = q.green, bgr[2] = q.red;
        return true;
    }
    return false;
}

void PutColour(XDrawPort& port, int x, int y, int paletteIndex)
{
    // The cast keeps the index within 0 to 255. The position is not checked, and the port must be
    // 24 bits deep.
    const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[static_cast<uint8_t>(paletteIndex)];
    uint8_t* p = PixelAt(port, x, y);
    p[0] = q.blue, p[1] = q.green, p[2] = q.red;
}

// One line of text starting at x, centred in the rectangle's height and clipped to it.
void DrawTextLine(XDrawPort& port, const std::string& text, int x, const XRect& box, int colour)
{
    if (text.empty()) return;
    // Centres the line: in a box 18 high with text 12 high, y lies 3 below the box's top.
    const int y = box.top + (box.Height() - TextHeight()) / 2;
    XRect r(x, y, box.right, std::min(box.bottom, y + TextHeight()));
    if (r.right <= r.left) return;
    port.XDrawText(text.c_str(), &r, colour, -1, 0, 0, 0);
}

// The disabled look: the text etched into the menu.
void DrawDisabledLine(XDrawPort& port, const std::string& text, int x, const XRect& box)
{
    // The highlight copy goes one pixel down and right and is drawn first, so that the shadow copy
    // covers it where they overlap. The other order would leave the text light with a dark edge.
    XRect lit = box;
    lit.Offset(1, 1);
    DrawMenuCaption(port, text, x + 1, lit, Sys(eSysButtonHighlight));
    DrawMenuCaption(port, text, x, box, Sys(eSysButtonShadow));
}

// The etched line across a separator item.
void DrawSeparator(XDrawPort& port, const XRect& r)
{
    port.XFillRect(r, Sys(eSysMenu));
    port.XFillRect(XRect(r.left + 1, r.top + 3, r.right - 1, r.top + 4), Sys(eSysButtonShadow));
    port.XFillRect(XRect(r.left + 1, r.top + 4, r.right - 1, r.top + 5), Sys(eSysHighlightText));
}

// Black through the dithered mask over [left, right) of the rectangle, in slices as wide as the mask.
void DitherOver(XDrawPort& port, const XRect& r, int left)
{
    const std::vector<uint8_t>& mask = WinMenu::CreateMonoDitheredMask();
    XRect clip;
    // Clipping to the port comes before the loops because PixelAt checks nothing. The pattern
    // still counts from r.top and left, not from the clipped corner, so it keeps its place on an
    // item that is partly cut off.
    clip.Intersect(XRect(left, r.top, r.right, r.bottom), port.GetBounds());
    // Stepping by the mask's width keeps x - slice within 0 to 255, while rows wrap by the modulo.
    // A rectangle 300 wide takes two slices, the second 44 wide.
    for (int slice = left; slice < r.right; slice += kMaskSide)
        for (int y = clip.top; y < clip.bottom; ++y)
            for (int x = std::max(slice, clip.left); x < std::min(slice + kMaskSide, clip.right); ++x)
                if (mask[static_cast<size_t>((y - r.top) % kMaskSide) * kMaskSide + (x - slice)])
                    std::memset(PixelAt(port, x, y), 0, 3);
}

// The banner stamped over chosen items that carry the stamp bit: a slanted ribbon with a line along it.
std::vector<uint8_t> MakeStamp()
{
    // One byte per pixel, row by row from the top, 1 where the stamp is painted. DoWMDrawItem
    // indexes it with the same kStampWidth stride.
    std::vector<uint8_t> stamp(static_cast<size_t>(kStampWidth) * kStampHeight);
    // The ribbon runs from the lower left to the upper right.
    const double ax = 0, ay = 84, bx = kStampWidth, by = 16;
    const double length = std::hypot(bx - ax, by - ay);
    for (int y = 0; y < kStampHeight; ++y)
        for (int x = 0; x < kStampWidth; ++x) {
            // The cross product divided by the line's length is the distance of the pixel's centre
            // from the ribbon's middle line, the same on both sides because of abs.
            const double d = std::abs((by - ay) * (x + 0.5 - ax) - (bx - ax) * (y + 0.5 - ay)) / length;
            // The ribbon reaches 13 pixels out on each side, with a gap from 8 to 9.5 that leaves
            // the line along it. In column 0, row 84 is 0.7 away and set, row 73 is 8.8 away and
            // left open, row 69 is 12.2 away and set, row 68 is 13.1 away and outside.
            stamp[static_cast<size_t>(y) * kStampWidth + x] = d < 13 && !(d >= 8 && d < 9.5);
        }
    return stamp;
}

using platform::StagePresenter;

} // namespace

WinMenu::WinMenu() : mStamp(MakeStamp()) {}

// Drawn and measured by the owner through the first menu: a submenu needs none of its pictures.
WinMenu::WinMenu(WinMenu* parent) : mParent(parent) {}

WinMenu::~WinMenu()
{
    // A submenu just takes its window away. The first menu also clears the popup flag and tells
    // its owner that the menu closed without a choice.
    if (mParent)
        CloseWindow();
    else
        KillMenuIfNeeded();
    // The bar goes after the window is closed, so an open menu does not lose its items while it is
    // still up.
    if (mGotoBar) XMenu::Destroy(mGotoBar);
}

// Follows the owned submenus to the deepest one; with none open the result is this menu itself.
// The reference lasts only until that submenu is closed.
WinMenu& WinMenu::Innermost()
{
    WinMenu* m = this;
    while (m->mSubmenu) m = m->mSubmenu.get();
    return *m;
}

const WinMenu& WinMenu::Innermost() const
{
    const WinMenu* m = this;
    while (m->mSubmenu) m = m->mSubmenu.get();
    return *m;
}

// Climbs the parent links to the first menu, which holds the mouse capture and whose owner gets
// the result.
WinMenu& WinMenu::Outermost()
{
    WinMenu* m = this;
    while (m->mParent) m = m->mParent;
    return *m;
}

// Counts from this menu inwards and stops at the first one that is not up: a closed menu gives 0,
// a menu with one submenu gives 2.
int WinMenu::GetOpenDepth() const
{
    int depth = 0;
    for (const WinMenu* m = this; m && m->IsMenuUp(); m = m->mSubmenu.get()) ++depth;
    return depth;
}

void WinMenu::OpenSubmenu(int index)
{
    // One submenu at a time: the old one goes even if the checks below then refuse the new one.
    CloseSubmenu();
    const XMenuItem* item = Item(index);
    if (!item || !item->submenu || !item->enabled || !XMenu::Find(item->submenu)) return;
    const XRect at = ItemScreenRect(index);
    mSubmenu.reset(new WinMenu(this));
    // The submenu starts one frame width inside this menu's right edge and one above the item, so
    // its first item lines up with the item that opened it. MeasureMenu may still move it to fit
    // the area.
    mSubmenu->TLTrackPopupMenu(item->submenu, XPoint(mWhere.right - kFrame, at.top - kFrame), mOwner);
    // TLTrackPopupMenu returns true on failure too, so whether the menu is up is the test that
    // counts. A failed one is dropped at once, leaving mSubmenuItem at -1.
    if (!mSubmenu->IsMenuUp()) {
        mSubmenu.reset();
        return;
    }
    mSubmenuItem = index;
}

void WinMenu::CloseSubmenu()
{
    // CloseWindow first closes what is open beneath the submenu, so a whole branch goes from the
    // inside out before the objects are destroyed.
    if (mSubmenu) mSubmenu->CloseWindow();
    mSubmenu.reset();
    mSubmenuItem = -1;
}

void WinMenu::RouteMouse(uint32_t message, XPoint screen)
{
    // The search runs from the innermost menu outwards because a submenu overlaps its parent and
    // must win there. A point in no menu stays with the innermost one, where it hits no item, so a
    // press outside closes everything.
    WinMenu* level = &Innermost();
    for (WinMenu* m = level; m; m = m->mParent)
        if (m->mWhere.Contains(screen)) {
            level = m;
            break;
        }
    const XPoint client(screen.x - level->mWhere.left, screen.y - level->mWhere.top);
    // A choice may close the menu that gets it: nothing here touches it afterwards.
    switch (message) {
    case platform::kMsgMouseMove: level->TrackMouse(client); break;
    case platform::kMsgLeftUp:
    case platform::kMsgRightUp: level->Choose(true, client, false); break;
    default: level->Choose(false, client, false); break;
    }
}

// Returns true when the key has been dealt with. On false the caller goes on to its ordinary keys,
// so Escape in the first menu closes it while Escape in a submenu steps back one level.
bool WinMenu::StepThroughSubmenus(uint32_t key)
{
    if (!IsMenuUp()) return false;
    WinMenu& m = Innermost();
    if (key == platform::kKeyRight) {
        const XMenuItem* item = m.mChosen >= 0 ? m.Item(m.mChosen) : nullptr;
        if (!item || !item->submenu) return false;
        // A greyed item that holds a menu swallows the key, so it is not tried as a mnemonic.
        if (!item->enabled) return true;
        m.OpenSubmenu(m.mChosen);
        // The new submenu has no choice yet, so a step of 1 picks its first item.
        if (m.mSubmenu) m.mSubmenu->MoveChoice(1);
        return true;
    }
    if ((key == platform::kKeyLeft || key == platform::kKeyEscape) && m.mParent) {
        // This destroys the menu that m refers to, so nothing of it may be used afterwards.
        m.mParent->CloseSubmenu();
        return true;
    }
    return false;
}

const std::vector<uint8_t>& WinMenu::CreateMonoDitheredMask()
{
    // Built on first use and kept for the run, so callers may hold the reference. The pattern is a
    // checkerboard: (0,0) and (1,1) are set, (1,0) and (0,1) are not.
    static const std::vector<uint8_t> mask = [] {
        std::vector<uint8_t> m(static_cast<size_t>(kMaskSide) * kMaskSide);
        for (int y = 0; y < kMaskSide; ++y)
            for (int x = 0; x < kMaskSide; ++x) m[static_cast<size_t>(y) * kMaskSide + x] = ((x + y) & 1) == 0;
        return m;
    }();
    return mask;
}

const XMenuItem* WinMenu::Item(int index) const
{
    // Looks the menu up by handle each time instead of keeping a pointer, so a menu destroyed
    // meanwhile yields null, which callers must test for.
    const XMenu* menu = XMenu::Find(mMenu);
    return menu ? menu->ItemAt(index) : nullptr;
}

const char* WinMenu::GetGotoText(uintptr_t itemData) const
{
    // For Goto items itemData is an index into mGotoTexts. Anything out of range gives null and
    // the caller falls back on the caption. The pointer dies when BuildGotoMenu clears the list.
    return itemData < mGotoTexts.size() ? mGotoTexts[itemData].c_str() : nullptr;
}

// With submenus open this is the rectangle of the innermost one, not of the first menu or of them
// all together.
XRect WinMenu::GetMenuRect() const { return IsMenuUp() ? Innermost().mWhere : XRect(); }

// Opens the menu and returns; the choice reaches the owner later as a message from EndMenu. The
// result is true on every path, also when nothing opened, so callers check IsMenuUp.
bool WinMenu::TLTrackPopupMenu(uint32_t menu, XPoint screen, platform::WindowHandle owner)
{
    platform::WindowSystem* windows = platform::Windows();
    const XMenu* items = XMenu::Find(menu);
    if (IsMenuUp() || !items || items->GetItemCount() == 0 || !windows) return true;

    // Cleared for each new run, since EndMenu does nothing once mEnded is set.
    mEnded = false;
    mChosen = -1;
    mPosition = screen;
    mOwner = owner;
    // The first menu holds the mouse for every menu opened beside it.
    if (!mParent) windows->ReleaseCapture();
    mMenu = menu;
    mItemCount = items->GetItemCount();
    mItemRects.assign(static_cast<size_t>(mItemCount), XRect());

    // Drawn over the owner's frames when the presenter shows the owner; else in a window of its own.
    const CShlGlobals* shl = Get_ShlGlobals();
    mArea = shl ? shl->mWorkArea : windows->WorkArea();
    const platform::WindowPresenter* presenter = StagePresenter();
    mOverlay = presenter && presenter->Window() == owner && windows->IsVisible(owner) && !windows->IsMinimised(owner);
    if (mOverlay) {
        // An overlay is part of the owner's picture, so the menu must fit where the owner's client
        // area meets the work area. With no such overlap it falls back to a window of its own.
        XRect inside;
        inside.Intersect(mArea, windows->ClientRect(owner));
        if (inside.IsEmpty())
            mOverlay = false;
        else
            mArea = inside;
    }

    platform::WindowDesc desc;
    desc.title = kMenuTitle;
    // The 200 by 200 size is only a start: MeasureMenu works out the real rectangle and moves the
    // window.
    desc.rect = XRect(screen.x, screen.y, screen.x + 200, screen.y + 200);
    desc.style = platform::WindowStyle::kPopup;
    desc.owner = owner;
    // The procedure holds a bare pointer to this object, so the window must not outlive it; the
    // destructor closes it for that reason.
    desc.procedure = [this](platform::WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) {
        return DoMenuWndProc(w, id, first, second);
    };
    mWhere = desc.rect;
    mMenuWindow = windows->CreateWindow(desc);
    if (mMenuWindow == platform::kNoWindow) {
        mEnded = true;
        mMenu = 0;
        return true;
    }
    windows->SetTimer(mMenuWindow, kScrollTimerId, kScrollPeriodMs);
    if (!mParent) windows->SetCapture(mMenuWindow);
    // The cursor's place at opening is kept so that Choose can ignore the release of the press
    // that opened the menu, as long as the mouse has not moved from there.
    mFirstMove = true;
    mPressSeen = false;
    mFirstPosition = windows->CursorPosition();
    mWidest = 0;
    mFirstVisible = 0;
    // Measuring comes before showing, so the window appears in its final place and already drawn.
    MeasureMenu();
    if (!mOverlay) windows->ShowWindow(mMenuWindow, platform::ShowCommand::kShow);
    // Drawn over the stage, a menu is no window of the display: the trace tells a watcher that one is up.
    platform::Trace(platform::kTraceShell, "Menu up: %d items at %d,%d", mItemCount, mWhere.left, mWhere.top);
    return true;
}

int WinMenu::ComputeLastVisible(int first) const
{
    // A menu laid out in columns shows them all: its columns were made to fit.
    const XMenu* menu = XMenu::Find(mMenu);
    if (menu && std::any_of(menu->Items().begin(), menu->Items().end(), [](const XMenuItem& i) { return i.newColumn; }))
        return mItemCount - 1;
    // Adds up from the top of the first item, so mItemRects must be measured beforehand. With room
    // for 90 and items 20 high, first = 0 gives 3, because item 4 would end at 100. An item taller
    // than the room still counts as visible, so the result is at least first.
    const int room = mArea.Height() - 2 * kFrame;
    int last = first;
    for (int i = first; i < mItemCount; ++i) {
        if (mItemRects[i].bottom - mItemRects[first].top > room) break;
        last = i;
    }
    return last;
}

// Lays out the items, picks the visible range, places the window and redraws. It runs again on a
// scroll or a change of choice, since a chosen item may change its size.
void WinMenu::MeasureMenu()
{
    platform::WindowSystem* windows = platform::Windows();
    if (!windows || mItemCount == 0) return;
    // Items stand one under the other; an item that starts a new column goes to the top again beside them.
    int columnLeft = 0, y = 0, columnStart = 0, columnWidest = 0;
    auto endColumn = [&](int end) {
        // Items are stretched to their column's widest, so the highlight and the mouse cover the
        // full width of the column.
        for (int j = columnStart; j < end; ++j) mItemRects[j].left = columnLeft, mItemRects[j].right = columnLeft + columnWidest;
        columnLeft += columnWidest;
        columnWidest = 0;
        columnStart = end;
        y = 0;
    };
    for (int i = 0; i < mItemCount; ++i) {
        const XMenuItem* item = Item(i);
        // A new-column mark on the item that already begins a column is ignored; otherwise an
        // empty column would be closed.
        if (item && item->newColumn && i > columnStart) endColumn(i);
        MeasureItemRecord record;
        record.menu = mMenu;
        record.position = i;
        record.id = item ? item->id : 0;
        record.chosen = i == mChosen;
        // The owner is asked first and a nonzero answer means it has filled in the record. Without
        // an owner window, or on 0, this object measures the item itself.
        const bool asked = windows->IsWindow(mOwner) &&
                           windows->SendMessage(mOwner, kMsgMeasureItem, 0, reinterpret_cast<intptr_t>(&record)) != 0;
        if (!asked) DoWMMeasureItem(record);
        mItemRects[i] = XRect(0, y, record.width, y + record.height);
        y += record.height;
        columnWidest = std::max(columnWidest, record.width);
    }
    endColumn(mItemCount);
    // By now columnLeft is the sum of the column widths: columns of 75 and 90 give 165.
    mWidest = columnLeft;
    mFirstVisible = std::clamp(mFirstVisible, 0, mItemCount - 1);
    mLastVisible = ComputeLastVisible(mFirstVisible);

    const int width = mWidest + 2 * kFrame;
    int bottom = 0;
    // With several columns the last item need not be the lowest, so the height comes from the
    // lowest bottom among the visible items.
    for (int i = mFirstVisible; i <= mLastVisible; ++i) bottom = std::max(bottom, mItemRects[i].bottom);
    const int height = bottom - mItemRects[mFirstVisible].top + 2 * kFrame;
    int x = std::min(mPosition.x, mArea.right - width);
    // A submenu with no room right of its menu opens left of it.
    if (mParent && mPosition.x + width > mArea.right) x = mParent->mWhere.left + kFrame - width;
    int top = std::min(mPosition.y, mArea.bottom - height);
    // The left and top limits are applied last, so a menu larger than the area keeps its top left
    // corner in view and runs over on the other side.
    x = std::max(x, mArea.left);
    top = std::max(top, mArea.top);
    mWhere = XRect(x, top, x + width, top + height);
    windows->MoveWindow(mMenuWindow, mWhere);
    Redraw();
}

void WinMenu::DrawItem(XDrawPort& port, int index, bool selected, bool greyed)
{
    DrawItemRecord record;
    record.port = &port;
    record.rect = mItemRects[index];
    // Item rectangles count from the top of the whole list. With items 20 high and item 2 the
    // first visible, item 3 moves from 60 to 20 plus the frame. GetMenuMouseLoc and ItemScreenRect
    // must use the same shift.
    record.rect.Offset(kFrame, kFrame - mItemRects[mFirstVisible].top);
    record.menu = mMenu;
    record.position = index;
    const XMenuItem* item = Item(index);
    record.id = item ? item->id : 0;
    record.selected = selected;
    record.greyed = greyed;
    platform::WindowSystem* windows = platform::Windows();
    const bool drawn = windows && windows->IsWindow(mOwner) &&
                       windows->SendMessage(mOwner, kMsgDrawItem, 0, reinterpret_cast<intptr_t>(&record)) != 0;
    // When the owner does not draw the item, the same message goes to this object's own handler,
    // so both ways end in the same record.
    if (!drawn) DoHandleEvents(platform::kNoWindow, kMsgDrawItem, 0, reinterpret_cast<intptr_t>(&record));
}

void WinMenu::Redraw()
{
    platform::WindowSystem* windows = platform::Windows();
    if (!windows || !IsMenuUp()) return;
    const int width = mWhere.Width(), height = mWhere.Height();
    // The picture is kept between redraws and made anew only when the menu changes size.
    if (!mPort || mPort->GetSize() != XPoint(width, height)) {
        mPort = std::make_unique<XDrawPort>();
        const XRect size(0, 0, width, height);
        // The depth must be 24: PixelAt counts three bytes a pixel and BitmapBlt draws nothing
        // into another depth.
        mPort->XInitPort(&size, 24, false, true, false);
    }
    XDrawPort& port = *mPort;
    port.XFillRect(XRect(0, 0, width, height), Sys(eSysMenu));
    port.XFrameRect(XRect(0, 0, width, height), Sys(eSysButtonShadow));
    port.XFillRect(XRect(1, 1, width - 1, 2), Sys(eSysButtonHighlight));
    port.XFillRect(XRect(1, 1, 2, height - 1), Sys(eSysButtonHighlight));
    for (int i = mFirstVisible; i <= mLastVisible; ++i) {
        const XMenuItem* item = Item(i);
        DrawItem(port, i, i == mChosen, item && !item->enabled);
    }
    ShowPort();
}

void WinMenu::ShowPort()
{
    platform::WindowSystem* windows = platform::Windows();
    if (!windows || !mPort) return;
    const int width = mWhere.Width(), height = mWhere.Height();
    platform::WindowPresenter* presenter = StagePresenter();
    if (mOverlay && presenter) {
        const XPoint at = windows->ScreenToClient(mOwner, {mWhere.left, mWhere.top});
        // The overlay is keyed by this object's address, so each open menu has its own and
        // CloseWindow can remove exactly that one.
        presenter->SetOverlay(reinterpret_cast<uintptr_t>(this), XRect(at.x, at.y, at.x + width, at.y + height),
                              mPort->GetBits(), mPort->GetRowBytes());
        return;
    }
    const XRect all[] = {XRect(0, 0, width, height)};
    windows->Present(mMenuWindow, mPort->GetBits(), width, height, mPort->GetRowBytes(), all);
}

int WinMenu::GetMenuMouseLoc(XPoint client) const
{
    if (!IsMenuUp()) return -1;
    // Undoes the shift that DrawItem applies. The frame, points outside and items scrolled out of
    // view all give -1.
    const XPoint p(client.x - kFrame, client.y - kFrame + mItemRects[mFirstVisible].top);
    for (int i = mFirstVisible; i <= mLastVisible; ++i)
        if (mItemRects[i].Contains(p)) return i;
    return -1;
}

void WinMenu::TrackMouse(XPoint client)
{
    // Kept in screen coordinates because MeasureMenu below may move the window, which would make
    // client coordinates stale.
    const XPoint screen(client.x + mWhere.left, client.y + mWhere.top);
    if (mFirstMove && screen != mFirstPosition) mFirstMove = false;
    bool changed = false;
    // One call scrolls by one item. A cursor resting in the strip keeps scrolling because the
    // timer message calls this method again.
    if (mFirstVisible > 0 && screen.y < mArea.top + kEdgeStrip) {
        --mFirstVisible;
        changed = true;
    } else if (mLastVisible < mItemCount - 1 && screen.y >= mArea.bottom - kEdgeStrip) {
        ++mFirstVisible;
        changed = true;
    }
    if (changed) MeasureMenu();
    const int under = GetMenuMouseLoc(XPoint(screen.x - mWhere.left, screen.y - mWhere.top));
    // Leaving the items gives -1, which drops the choice and closes the submenu. Moving into the
    // submenu does not, because RouteMouse then sends the moves there and this menu keeps its
    // choice.
    if (under != mChosen) {
        mChosen = under;
        // The chosen item may grow.
        MeasureMenu();
        // Resting on an item that holds a menu opens it beside this one; moving to another item closes it.
        if (mSubmenu && mChosen != mSubmenuItem) CloseSubmenu();
        const XMenuItem* item = mChosen >= 0 ? Item(mChosen) : nullptr;
        if (!mSubmenu && item && item->submenu && item->enabled) OpenSubmenu(mChosen);
    }
}

// A press chooses at once; a release chooses after a drag from the press that opened the menu.
// From the keyboard mChosen is already set and the point is ignored. The call may end the menu and
// destroy this object if it is a submenu, so callers must not touch it afterwards.
void WinMenu::Choose(bool isRelease, XPoint client, bool fromKey)
{
    if (!fromKey) {
        const XPoint screen(client.x + mWhere.left, client.y + mWhere.top);
        // The release of the press that opened the menu chooses nothing, nor does the release of a press the
        // menu has already answered (a greyed item beeps once per click).
        if (isRelease && mFirstMove && screen == mFirstPosition) return;
        if (isRelease && mPressSeen) {
            mPressSeen = false;
            return;
        }
        // Matters when the menu stays up after a press, on a greyed item or one that opens a
        // submenu: the release that follows is then skipped.
        mPressSeen = !isRelease;
        mFirstMove = false;
        // A click on no item gives -1, and EndMenu then closes the menu without a command.
        mChosen = GetMenuMouseLoc(client);
    }
    if (mChosen >= 0) {
        const XMenuItem* item = Item(mChosen);
        if (item && !item->enabled) {
            platform::Beep();
            return;
        }
    }
    EndMenu();
}

// Picks the item with this id as if by key, looking from the innermost menu outwards. False means
// no menu was up or no enabled item had the id. Id 0 is refused because separators carry it.
bool WinMenu::ChooseCommand(int command)
{
    if (!IsMenuUp() || mEnded || command == 0) return false;
    for (WinMenu* m = &Innermost(); m; m = m->mParent)
        for (int i = 0; i < m->mItemCount; ++i) {
            const XMenuItem* item = m->Item(i);
            if (!item || item->id != command || !item->enabled) continue;
            m->mChosen = i;
            m->Choose(false, {}, true);
            return true;
        }
    return false;
}

// The first enabled item with the letter wins; without a match nothing changes.
void WinMenu::ChooseByMnemonic(uint32_t key)
{
    for (int i = 0; i < mItemCount; ++i) {
        const XMenuItem* item = Item(i);
        if (!item || !item->enabled || item->caption.empty() || MnemonicKey(item->caption) != key) continue;
        mChosen = i;
        Choose(false, {}, true);
        return;
    }
}

XRect WinMenu::ItemScreenRect(int index) const
{
    // Items scrolled out of view have no place on the screen and give an empty rectangle.
    if (!IsMenuUp() || index < mFirstVisible || index > mLastVisible) return XRect();
    XRect r = mItemRects[static_cast<size_t>(index)];
    r.Offset(mWhere.left + kFrame, mWhere.top + kFrame - mItemRects[static_cast<size_t>(mFirstVisible)].top);
    return r;
}

void WinMenu::ScrollToChoice()
{
    if (mChosen < 0) return;
    // Upwards the choice becomes the first visible item. Downwards the list advances just until
    // the choice fits: with four items visible from 0 and the choice at 5, it stops at 2.
    if (mChosen < mFirstVisible) mFirstVisible = mChosen;
    while (mFirstVisible < mChosen && ComputeLastVisible(mFirstVisible) < mChosen) ++mFirstVisible;
}

void WinMenu::MoveChoice(int step)
{
    if (mItemCount == 0) return;
    // With nothing chosen, down starts at the first item and up at the last. Otherwise the choice
    // wraps: in a menu of 5, one step up from item 0 gives (0 - 1 + 5) % 5 = 4.
    if (mChosen < 0)
        mChosen = step > 0 ? 0 : mItemCount - 1;
    else
        mChosen = (mChosen + step + mItemCount) % mItemCount;
    ScrollToChoice();
    MeasureMenu();
}

intptr_t WinMenu::DoMenuWndProc(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second)
{
    platform::WindowSystem* windows = platform::Windows();
    switch (message) {
    case platform::kMsgCreate:
        mChosen = -1;
        return 0;
    case platform::kMsgMouseMove:
    case platform::kMsgLeftDown:
    case platform::kMsgRightDown:
    case platform::kMsgLeftDoubleClick:
    case platform::kMsgRightDoubleClick:
    case platform::kMsgLeftUp:
    case platform::kMsgRightUp:
        if (IsMenuUp()) {
            // The point is relative to the window that got the message, so it is turned into
            // screen coordinates before RouteMouse looks for the menu under it.
            const XPoint client = platform::UnpackPoint(second);
            Outermost().RouteMouse(message, XPoint(client.x + mWhere.left, client.y + mWhere.top));
        }
        return 0;
    case platform::kMsgTimer:
        // Only a cursor resting in an edge strip matters here: anywhere else the tick would take back a choice
        // made with the keys.
        if (first == kScrollTimerId && IsMenuUp() && windows) {
            const XPoint cursor = windows->CursorPosition();
            if (cursor.y < mArea.top + kEdgeStrip || cursor.y >= mArea.bottom - kEdgeStrip)
                TrackMouse(windows->ScreenToClient(window, cursor));
        }
        return 0;
    case platform::kMsgKeyDown: {
        if (!IsMenuUp()) return 0;
        // The keys work in the innermost open menu.
        if (StepThroughSubmenus(static_cast<uint32_t>(first))) return 0;
        WinMenu& menu = Innermost();
        switch (first) {
        case platform::kKeyUp: menu.MoveChoice(-1); break;
        case platform::kKeyDown: menu.MoveChoice(1); break;
        case platform::kKeyReturn:
            menu.Choose(false, {}, true);
            // If Return opened a submenu, its first item is chosen at once. IsMenuUp comes first
            // because the choice may have closed the menus and destroyed the one that menu refers
            // to.
            if (IsMenuUp() && menu.mSubmenu) menu.mSubmenu->MoveChoice(1);
            break;
        case platform::kKeyEscape:
        case platform::kKeyAlt: {
            WinMenu& outer = Outermost();
            // Dropping the choice first makes EndMenu report a closed menu instead of sending a
            // command.
            outer.mChosen = -1;
            outer.EndMenu();
            break;
        }
        default:
            menu.ChooseByMnemonic(static_cast<uint32_t>(first));
            break;
        }
        return 0;
    }
    case platform::kMsgPaint:
        // The paint rectangle is taken but its value is not used: the whole menu is redrawn.
        if (windows) windows->TakePaintRect(window);
        Redraw();
        return 0;
    case platform::kMsgActivateApp:
        // When the program loses activation the menu closes without a choice.
        if (first == 0 && IsMenuUp()) {
            mChosen = -1;
            EndMenu();
        }
        return 0;
    default:
        return windows ? windows->DefaultProcedure(window, message, first, second) : 0;
    }
}

// Lets the owner's windows feed an open menu; true means the message is used up. Keys are passed
// to the menu's window, since the owner may be the one that receives them. A press on the owner
// closes the menu and does nothing else there.
bool WinMenu::FilterOwnerMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second)
{
    if (!IsMenuUp() || window == mMenuWindow) return false;
    platform::WindowSystem* windows = platform::Windows();
    switch (message) {
    case platform::kMsgKeyDown:
        if (windows) windows->SendMessage(mMenuWindow, platform::kMsgKeyDown, first, second);
        return true;
    case platform::kMsgLeftDown:
    case platform::kMsgRightDown:
    case platform::kMsgLeftDoubleClick:
    case platform::kMsgRightDoubleClick:
        if (window != mOwner) return false;
        mChosen = -1;
        EndMenu();
        return true;
    default:
        return false;
    }
}

void WinMenu::FlashMenu()
{
    platform::WindowSystem* windows = platform::Windows();
    if (mChosen < 0 || !mPort || !windows) return;
    // Selected and greyed together gives the dithered look, so the item blinks once and is then
    // drawn normally again. The thread sleeps meanwhile and handles no messages.
    DrawItem(*mPort, mChosen, true, true);
    ShowPort();
    // Whichever comes first: the program's clock or the wall clock (a test's clock stands still).
    const uint32_t start = windows->TickCount();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFlashMs);
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32.
    while (windows->TickCount() - start < kFlashMs && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    DrawItem(*mPort, mChosen, true, false);
    ShowPort();
}

// Takes the menu down without telling the owner; EndMenu and KillMenuIfNeeded do that. mOwner and
// mChosen are left as they are.
void WinMenu::CloseWindow()
{
    CloseSubmenu();
    platform::WindowSystem* windows = platform::Windows();
    // The overlay was given mPort's pixels, so it is removed before mPort is freed below.
    if (platform::WindowPresenter* presenter = StagePresenter(); presenter && mOverlay)
        presenter->RemoveOverlay(reinterpret_cast<uintptr_t>(this));
    // The member is cleared before the window is destroyed, so messages that arrive during the
    // destruction no longer find a menu window here.
    const platform::WindowHandle window = mMenuWindow;
    mMenuWindow = platform::kNoWindow;
    if (windows && windows->IsWindow(window)) {
        windows->KillTimer(window, kScrollTimerId);
        // Released only if this window holds the capture, so closing a submenu leaves the mouse
        // with the first menu.
        if (windows->Capture() == window) windows->ReleaseCapture();
        windows->ShowWindow(window, platform::ShowCommand::kHide);
        windows->DestroyWindow(window);
    }
    mPort.reset();
    mMenu = 0;
    mItemRects.clear();
    mItemCount = 0;
    mFirstVisible = mLastVisible = 0;
    mOverlay = false;
}

void WinMenu::EndMenu()
{
    // Guards against a second ending, for instance when activation is lost while the first one is
    // still at work.
    if (mEnded || !IsMenuUp()) return;
    const XMenuItem* item = mChosen >= 0 ? Item(mChosen) : nullptr;
    const uint32_t submenu = item ? item->submenu : 0;
    // An item that holds a menu opens it beside this one, and the menus stay up.
    if (submenu && XMenu::Find(submenu)) {
        if (!mSubmenu || mSubmenuItem != mChosen) OpenSubmenu(mChosen);
        // If the submenu could not be opened, the menus close as if nothing had been chosen,
        // because such an item sends no command.
        if (mSubmenu) return;
    }
    const bool chosen = item != nullptr && !submenu;
    // The id is copied now because closing the menus forgets the item list, and the item must not
    // be read after that.
    const int id = chosen ? item->id : 0;

    // A choice in any of the open menus closes them all.
    WinMenu& first = Outermost();
    first.mEnded = mEnded = true;
    if (CShlGlobals* shl = Get_ShlGlobals()) shl->mPopupMenuUp = false;
    KoviApp& app = GetKoviApp();
    app.mLeftButton = app.mRightButton = false;
    platform::WindowSystem* windows = platform::Windows();
    if (windows) {
        // Capture and timer go before the flash, which holds the thread for a moment.
        if (windows->Capture() == first.mMenuWindow) windows->ReleaseCapture();
        windows->KillTimer(first.mMenuWindow, kScrollTimerId);
    }
    if (chosen) FlashMenu();
    const platform::WindowHandle owner = first.mOwner;
    // This menu may be one that an item opened: it goes with the first one.
    first.CloseWindow();
    first.mChosen = -1;
    // The owner is told last, with the menu already closed, so its handler may open another one.
    // It gets one message: the command with its id, or the closed notice.
    if (!windows || !windows->IsWindow(owner)) return;
    if (chosen)
        windows->SendMessage(owner, platform::kMsgCommand, static_cast<uintptr_t>(id), 0);
    else
        windows->SendMessage(owner, platform::kMsgMenuClosed, platform::kPrivateMarker, 0);
}

// Closes an open menu from outside, with no flash and no command. Without an open menu it does
// nothing, so the owner gets no stray notice.
void WinMenu::KillMenuIfNeeded()
{
    if (!IsMenuUp()) return;
    mEnded = true;
    mChosen = -1;
    if (CShlGlobals* shl = Get_ShlGlobals()) shl->mPopupMenuUp = false;
    const platform::WindowHandle owner = mOwner;
    CloseWindow();
    // A breed menu holds the breed watchers locked while it is up: closing it without a choice lets them go.
    platform::WindowSystem* windows = platform::Windows();
    if (windows && windows->IsWindow(owner))
        windows->SendMessage(owner, platform::kMsgMenuClosed, platform::kPrivateMarker, 0);
}

intptr_t WinMenu::DoHandleEvents(platform::WindowHandle, uint32_t message, uintptr_t first, intptr_t second)
{
    switch (message) {
    case kMsgSystemColorChange:
        XDrawPort::ReCreatePalette();
        // Rebuilding also closes a menu that is up, because its items are about to be destroyed.
        BuildGotoMenu();
        return 0;
    case kMsgMeasureItem:
        if (auto* record = reinterpret_cast<MeasureItemRecord*>(second)) DoWMMeasureItem(*record);
        return 1;
    case kMsgDrawItem: {
        auto* record = reinterpret_cast<DrawItemRecord*>(second);
        if (!record || !record->port) return 1;
        // Drawing is split by id here, while measuring needs no split because DoWMMeasureItem
        // tells the kinds apart itself.
        if (record->id >= IDM_GOTO_FIRST && record->id <= IDM_GOTO_MENU_LAST)
            DoWMDrawItemGotoMenu(*record);
        else
            DoWMDrawItem(*record);
        return 1;
    }
    case kMsgMenuSelect:
        DoWMMenuSelect(first, second);
        return 0;
    default:
        return 0;
    }
}

bool WinMenu::DoWMMenuSelect(uintptr_t, intptr_t second)
{
    // A menu handle of 0 means the menu closed.
    if (CShlGlobals* shl = Get_ShlGlobals()) shl->mPopupMenuUp = second != 0;
    KoviApp& app = GetKoviApp();
    app.mLeftButton = app.mRightButton = false;
    if (platform::WindowSystem* windows = platform::Windows()) windows->ReleaseCapture();
    return true;
}

// Sizes an item by kind. The drawing methods rely on the same numbers, so a change here must be
// matched there.
void WinMenu::DoWMMeasureItem(MeasureItemRecord& record) const
{
    const XMenu* menu = XMenu::Find(record.menu);
    const XMenuItem* item = menu ? menu->ItemAt(record.position) : nullptr;
    if (!item) {
        record.width = record.height = 0;
        return;
    }
    const int id = item->id;
    const char* gotoText = item->ownerDrawn ? GetGotoText(item->itemData) : nullptr;
    const std::string text = gotoText ? gotoText : item->caption;
    if (id == kGotoSeparator || IsSeparator(*item)) {
        record.width = record.height = kGotoSeparatorSide;
    } else if (id >= IDM_GOTO_FIRST && id <= IDM_GOTO_MENU_LAST) {
        // Text 60 wide gives an item 101 wide: the text starts at kGotoTextLeft, 33, and 8 are
        // left after it.
        record.width = TextWidth(text) + 41;
        record.height = kGotoItemHeight;
    } else if (id >= IDM_POPUP_FIRST && id <= IDM_POPUP_LAST) {
        record.width = 75;
        record.height = 18;
    } else {
        // Sprite popup items (3000 to 3999) and plain text items: the chosen one shows its picture under the text.
        // An item that opens a menu leaves room for its arrow.
        record.width = kCheckWidth + TextWidth(StripMnemonic(text)) + 10 + (item->submenu ? kSubmenuArrowRoom : 0);
        record.height = kMenuHeight;
        if (record.chosen && item->checkedBitmap) {
            const XPoint size = item->checkedBitmap->GetSize();
            // With text 60 wide and a picture of 90 by 40, the chosen item is 90 plus the check
            // column wide and 40 taller than usual. This growth is why a new choice means
            // measuring again.
            record.width = std::max(TextWidth(StripMnemonic(text)), size.x) + kCheckWidth;
            record.height = kMenuHeight + size.y;
        }
    }
}

void WinMenu::BitmapBlt(XDrawPort& port, int x, int y, XDrawPort* bitmap, RasterOp op, int width, bool greyed)
{
    // Callers may pass a null picture, which draws nothing. The port has to be 24 bits deep
    // because PixelAt is used on it.
    if (!bitmap || !bitmap->GetBits() || port.GetDepth() != 24) return;
    const XPoint size = bitmap->GetSize();
    if (size.x <= 0 || size.y <= 0) return;
    // A positive width centres the picture: 41 wide in 101 moves it 30 to the right. A picture
    // wider than that stays at x, and 0 turns centring off.
    if (width > 0) x += std::max(0, (width - size.x) / 2);
    const XRect bounds = port.GetBounds();
    // Visits the picture's pixels shifted by (dx, dy) and skips those outside the port or of a
    // depth ReadPixel does not know.
    auto each = [&](int dx, int dy, auto&& put) {
        for (int by = 0; by < size.y; ++by)
            for (int bx = 0; bx < size.x; ++bx) {
                const int px = x + bx + dx, py = y + by + dy;
                if (!bounds.Contains(XPoint(px, py))) continue;
                uint8_t bgr[3];
                if (ReadPixel(*bitmap, bx, by, bgr)) put(px, py, bgr);
            }
    };
    if (greyed) {
        // The disabled look: the dark parts of the picture etched into the menu.
        auto dark = [](const uint8_t bgr[3]) { return bgr[0] * 114 + bgr[1] * 587 + bgr[2] * 299 < 128000; };
        const int light = Sys(eSysButtonHighlight), shadow = Sys(eSysButtonShadow);
        each(1, 1, [&](int px, int py, const uint8_t* bgr) {
            if (dark(bgr)) PutColour(port, px, py, light);
        });
        each(0, 0, [&](int px, int py, const uint8_t* bgr) {
            if (dark(bgr)) PutColour(port, px, py, shadow);
        });
        return;
    }
    each(0, 0, [&](int px, int py, const uint8_t* bgr) {
        uint8_t* p = PixelAt(port, px, py);
        // With kAnd white leaves the ground as it was and black stays black, so the picture takes
        // on the colour beneath it. The ground must therefore be painted first.
        for (int ch = 0; ch < 3; ++ch) p[ch] = op == RasterOp::kAnd ? static_cast<uint8_t>(p[ch] & bgr[ch]) : bgr[ch];
    });
}

void WinMenu::DoWMDrawItem(const DrawItemRecord& record)
{
    XDrawPort& port = *record.port;
    const XRect r = record.rect;
    const XMenu* menu = XMenu::Find(record.menu);
    const XMenuItem* item = menu ? menu->ItemAt(record.position) : nullptr;
    if (!item) return;

    if (IsSeparator(*item)) {
        DrawSeparator(port, r);
        return;
    }

    if (item->id >= IDM_POPUP_FIRST && item->id <= IDM_POPUP_LAST) {
        // A paint colour: the ten palette entries the colour paints with, 10c+10 to 10c+19.
        const int ramp = item->id - IDM_POPUP_FIRST;
        const CShlGlobals* shl = Get_ShlGlobals();
        const int current = shl && shl->mPopupTarget ? shl->mPopupTarget->GetColor() : -1;
        // Selection wins over the mark for the colour in use. With no target, current is -1 and
        // matches no item, since ramp starts at 0.
        const int back = record.selected ? Sys(eSysHighlight) : ramp == current ? Sys(eSysHighlightText) : Sys(eSysMenu);
        port.XFillRect(r, back);
        const XRect inner(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
        const int width = inner.Width();
        // Edges come from j * width / 10, so the swatches meet without gaps: at a width of 71 the
        // last runs from 63 to 71, one pixel wider than the others.
        for (int j = 0; j < 10; ++j)
            port.XFillRect(XRect(inner.left + j * width / 10, inner.top, inner.left + (j + 1) * width / 10, inner.bottom),
                           10 * ramp + 10 + j);
        return;
    }

    const bool chosen = record.selected, greyed = record.greyed;
    const int m = kMenuHeight, c = kCheckHeight, w = kCheckWidth;
    port.XFillRect(r, chosen ? Sys(eSysHighlight) : Sys(eSysMenu));
    XRect textBox = r;
    if (chosen && item->checkedBitmap) {
        // The picture goes into the extra height that DoWMMeasureItem gave the chosen item, and
        // the text keeps to the first kMenuHeight rows.
        BitmapBlt(port, r.left, r.top + m, item->checkedBitmap, RasterOp::kCopy, r.Width(), false);
        textBox.bottom = r.top + m;
    }
    // In these items itemData is read as flag bits, not as an index into mGotoTexts as in the Goto
    // menu.
    if (item->itemData & kItemBoxShown) {
        const int top = r.top + (m - c) / 2 - 1;
        port.XFillRect(XRect(r.left, top, r.left + c + 1, top + w + 2), (item->itemData & kItemPinkBox) ? kPink : kLightBlue);
    }
    // Drawn with kAnd after the box, so the box's colour shows through the light parts of the
    // check picture.
    if (item->uncheckedBitmap)
        BitmapBlt(port, r.left, r.top + (m - c) / 2, item->uncheckedBitmap, RasterOp::kAnd, 0, greyed && !chosen);
    const int textLeft = r.left + w + 3;
    // A greyed item that is also chosen gets normal text here and is dithered further down instead
    // of etched.
    if (greyed && !chosen)
        DrawDisabledLine(port, item->caption, textLeft, textBox);
    else
        DrawMenuCaption(port, item->caption, textLeft, textBox, chosen ? Sys(eSysHighlightText) : Sys(eSysMenuText));
    if (item->submenu) {
        // A small arrow at the right says the item opens a menu.
        const int colour = greyed ? Sys(eSysButtonShadow) : chosen ? Sys(eSysHighlightText) : Sys(eSysMenuText);
        const int midY = textBox.top + textBox.Height() / 2, tip = r.right - 5;
        // Four columns, each two pixels shorter than the one before: 7, 5, 3 and 1 high, pointing
        // right.
        for (int k = 0; k < 4; ++k) port.XFillRect(XRect(tip - 4 + k, midY - 3 + k, tip - 3 + k, midY + 4 - k), colour);
    }
    if (greyed && chosen) DitherOver(port, r, r.left);
    // The stamp is painted last, over text and picture. It is cut to the item, so an item less
    // than 100 high shows just its upper part.
    if (chosen && (item->itemData & kItemStamp)) {
        XRect clip;
        clip.Intersect(r, port.GetBounds());
        for (int y = clip.top; y < std::min(clip.bottom, r.top + kStampHeight); ++y)
            for (int x = clip.left; x < std::min(clip.right, r.left + kStampWidth); ++x)
                if (mStamp[static_cast<size_t>(y - r.top) * kStampWidth + (x - r.left)]) {
                    uint8_t* p = PixelAt(port, x, y);
                    p[0] = kStampRed.blue, p[1] = kStampRed.green, p[2] = kStampRed.red;
                }
    }
}

void WinMenu::DoWMDrawItemGotoMenu(const DrawItemRecord& record)
{
    XDrawPort& port = *record.port;
    const XRect r = record.rect;
    const XMenu* menu = XMenu::Find(record.menu);
    const XMenuItem* item = menu ? menu->ItemAt(record.position) : nullptr;
    if (!item) return;
    if (item->id == kGotoSeparator) {
        DrawSeparator(port, r);
        return;
    }
    const bool chosen = record.selected, greyed = record.greyed;
    // The icon's cell keeps the menu colour even when the item is chosen: a frame marks the icon,
    // and the highlight covers the text part alone.
    port.XFillRect(XRect(r.left, r.top, r.left + kIconCell, r.bottom), Sys(eSysMenu));
    BitmapBlt(port, r.left + 3, r.top + 2, item->checkedBitmap, RasterOp::kCopy, 0, false);
    if (chosen) {
        const int left = r.left + 1, top = r.top, right = left + kIconFrame, bottom = top + kIconFrame;
        port.XFillRect(XRect(left, top, right, top + 1), Sys(eSysHighlightText));
        port.XFillRect(XRect(left, top, left + 1, bottom), Sys(eSysHighlightText));
        // Light edges at the top and left with darker ones at the bottom and right make the icon
        // look raised. These two are drawn second and so take the shared corners.
        port.XFillRect(XRect(left, bottom - 1, right, bottom), Sys(eSysHighlight));
        port.XFillRect(XRect(right - 1, top, right, bottom), Sys(eSysHighlight));
    }
    const XRect textBox(r.left + kIconCell, r.top, r.right, r.bottom);
    port.XFillRect(textBox, chosen ? Sys(eSysHighlight) : Sys(eSysMenu));
    const char* gotoText = item->ownerDrawn ? GetGotoText(item->itemData) : nullptr;
    const std::string text = gotoText ? gotoText : item->caption;
    if (greyed)
        DrawDisabledLine(port, text, r.left + kGotoTextLeft, textBox);
    else
        DrawTextLine(port, text, r.left + kGotoTextLeft, textBox, chosen ? Sys(eSysHighlightText) : Sys(eSysMenuText));
    // The dither starts at 29, where the icon's frame ends (1 + 28), so the icon itself stays
    // clear.
    if (greyed && chosen) DitherOver(port, r, r.left + 29);
}

// Rebuilds the Goto menu and its custom submenu from the menu resource and the catalogues of
// scenes. Scenes are counted first, then shared out over the places that fit, then inserted.
void WinMenu::BuildGotoMenu()
{
    // An open menu goes first, because the items it shows are destroyed below.
    KillMenuIfNeeded();
    platform::WindowSystem* windows = platform::Windows();
    const CShlGlobals* shl = Get_ShlGlobals();
    const XRect work = shl ? shl->mWorkArea : windows ? windows->WorkArea() : XRect();
    // How many scenes fit the work area's height: 1050 gives (1050 - 350) / 30 = 23, split into 11
    // and 12. A low screen gives 0, not a negative number.
    const int fit = std::max(0, (work.Height() - 350) / 30);
    const int half = fit / 2;
    const int rest = fit - half;

    if (mGotoBar) XMenu::Destroy(mGotoBar);
    mGotoBar = mGotoMenu = mCustomMenu = 0;
    // The texts go together with the items, whose itemData are positions in this list.
    mGotoTexts.clear();
    const uint32_t bar = LoadKoviMenu(kGotoMenuResource);
    XMenu* gotoMenu = XMenu::Find(XMenu::Find(bar) ? XMenu::Find(bar)->GetSubMenu(0) : 0);
    const uint32_t custom = XMenu::Create();
    if (!gotoMenu || !XMenu::Find(custom)) {
        // Both menus are released before the error is raised. The members are still 0 at this
        // point, so no half-built menu is left behind.
        if (bar) XMenu::Destroy(bar);
        XMenu::Destroy(custom);
        KoviRaiseText(kErrResourceDidntLoad, "122");
    }
    mGotoBar = bar;
    mGotoMenu = gotoMenu->Handle();
    mCustomMenu = custom;
    XMenu& customMenu = *XMenu::Find(custom);

    auto addText = [this](const std::string& text) {
        mGotoTexts.push_back(text);
        return static_cast<uintptr_t>(mGotoTexts.size() - 1);
    };
    auto iconOf = [](const std::string& name) { return g_Oberon.LoadAreaIcon(name.c_str()); };

    // The fixed items; the scenes go after the first and the second separator.
    int homeAt = -1, travelAt = -1;
    for (int p = 0; p < gotoMenu->GetItemCount(); ++p) {
        XMenuItem& item = *gotoMenu->ItemAt(p);
        if (IsSeparator(item)) {
            item.id = kGotoSeparator;
            item.ownerDrawn = true;
            item.enabled = false;
            // Takes the second separator to stand right after the first. With the first at 4, home
            // scenes go in at 5, between the two, and travel scenes at 6, after both.
            if (homeAt < 0) {
                homeAt = p + 1;
                travelAt = p + 2;
            }
            continue;
        }
        item.ownerDrawn = true;
        item.itemData = addText(item.caption);
        char own[256];
        std::snprintf(own, sizeof own, "%s", item.caption.c_str());
        // The caption may be translated, while icons are found by the untranslated name, so the
        // name is turned back first.
        if (shl) shl->InverseTranslateANSIString(own, sizeof own);
        item.checkedBitmap = iconOf(own);
        if (item.id == IDM_GOTO_CUSTOM) item.submenu = custom;
    }
    // Without a separator both groups go to the end, home scenes before travel scenes.
    if (homeAt < 0) homeAt = travelAt = gotoMenu->GetItemCount();

    // A catalogue name fills its field without a terminator when it is as long as the field.
    auto nameOf = [](const LoadInfo& info) { return std::string(info.name, strnlen(info.name, sizeof info.name)); };
    // Both the counting and the inserting pass use this test; if they differed, the places shared
    // out would not match the scenes.
    auto qualifies = [&](const LoadInfo& info) {
        const std::string name = nameOf(info);
        const Area* area = g_Oberon.GetArea(name.c_str());
        const bool offered = (area && !area->GetIsNeeded()) || platform::SameNameIgnoringCase(name, "Family Room");
        return offered && !(info.flags & 0x20) && !platform::SameNameIgnoringCase(name, "Nursery");
    };
    constexpr uint32_t kTravelFlag = 0x40;
    int home = 0, travel = 0;
    for (const LoadInfo& info : DownloadInfo::s_DownloadedArea)
        if (qualifies(info)) ++((info.flags & kTravelFlag) ? travel : home);

    bool homeOverflows = false, travelOverflows = false;
    // Shares fit places between the groups, each using what the other leaves. With fit 23: 5 home
    // and 30 travel give 5 and 18; 20 and 8 give 15 and 8; 20 and 20 give 11 and 12, and both
    // overflow.
    if (home <= half && travel > fit - home) {
        travel = fit - home;
        travelOverflows = true;
    } else if (home > half && travel > rest) {
        home = half;
        travel = rest;
        homeOverflows = travelOverflows = true;
    } else if (home > half && home > fit - travel) {
        home = fit - travel;
        homeOverflows = true;
    }

    int lastHome = -1, lastTravel = -1;
    for (const LoadInfo& info : DownloadInfo::s_DownloadedArea) {
        if (!qualifies(info)) continue;
        const bool isTravel = (info.flags & kTravelFlag) != 0;
        // A reference to the group's remaining places, counted down below. A full group is skipped
        // while the other goes on filling in catalogue order.
        int& left = isTravel ? travel : home;
        if (left <= 0) continue;
        const std::string name = nameOf(info);
        char shown[256];
        std::snprintf(shown, sizeof shown, "%s", name.c_str());
        if (shl) shl->TranslateANSIString(shown, sizeof shown);
        XMenuItem item;
        item.ownerDrawn = true;
        item.itemData = addText(shown);
        item.caption = shown;
        item.checkedBitmap = iconOf(name);
        if (isTravel) {
            // The id comes from the position at the time of insertion and is not changed when
            // later items push this one down. Since travelAt only grows, ids do not repeat: a
            // travel scene at 6, a home scene, then the next travel scene at 8.
            item.id = kTravelSceneFirst + travelAt;
            gotoMenu->InsertItem(travelAt, item);
            lastTravel = travelAt++;
        } else {
            item.id = kHomeSceneFirst + homeAt;
            gotoMenu->InsertItem(homeAt, item);
            lastHome = homeAt++;
            // A home scene goes in above the travel scenes, so the travel insertion point and the
            // last travel position both move down by one.
            ++travelAt;
            if (lastTravel >= 0) ++lastTravel;
        }
        --left;
    }
    const std::string more = KoviString(7176);
    // Turns the last scene of an overflowing group into an item that opens the full list. It
    // reuses the place, so the menu does not grow, and the scene it replaces is reached through
    // the list.
    auto makeGroup = [&](XMenu& menu, int position, int id, const char* group) {
        XMenuItem* item = menu.ItemAt(position);
        if (!item) return;
        char text[512];
        std::snprintf(text, sizeof text, "%s%s", more.c_str(), (std::string(group) + "...").c_str());
        item->id = id;
        item->caption = text;
        item->itemData = addText(text);
        item->checkedBitmap = iconOf(group);
    };
    // The last position is -1 when no place was free for the group, and then there is no item to
    // turn.
    if (homeOverflows && lastHome >= 0) makeGroup(*gotoMenu, lastHome, kHomeGroup, "Home Scenes");
    if (travelOverflows && lastTravel >= 0) makeGroup(*gotoMenu, lastTravel, kTravelGroup, "Travel Scenes");

    const UserAreaFindFiles& userAreas = DownloadInfo::s_DownloadedUserArea;
    const int found = userAreas.GetCount();
    if (found == 0) {
        customMenu.AppendItem(kNoCustomScenes, KoviString(7180));
        // Disabled here, and SetGotoMenuEnableState skips it, so it cannot be chosen.
        customMenu.EnableItem(kNoCustomScenes, false);
    } else {
        // The custom scenes have a menu to themselves and may use all the places instead of
        // sharing them.
        const int shown = std::min(found, fit);
        for (int n = 0; n < shown; ++n) {
            const std::string name = userAreas.GetUserAreaName(n);
            XMenuItem item;
            item.id = kCustomSceneFirst + n;
            item.ownerDrawn = true;
            item.caption = name;
            item.itemData = addText(name);
            item.checkedBitmap = iconOf(name);
            customMenu.InsertItem(n, item);
        }
        if (found > shown && shown > 0) makeGroup(customMenu, shown - 1, kCustomGroup, "Custom Scenes");
    }
}

void WinMenu::SetAreaByMenuText(int commandId)
{
    if (commandId == kHomeGroup || commandId == kTravelGroup || commandId == kCustomGroup) {
        // The list's opener keeps the modal count raised while it is up (raising it here would refuse it).
        DoSceneListDialog(commandId);
        return;
    }
    // Custom scenes are in a menu of their own, so the id's range decides which menu is searched.
    const bool custom = commandId >= kCustomSceneFirst && commandId <= IDM_GOTO_MENU_LAST;
    const XMenu* menu = XMenu::Find(custom ? mCustomMenu : mGotoMenu);
    const XMenuItem* item = menu ? menu->FindItem(commandId) : nullptr;
    if (!item) {
        // An id that is no longer in the menu leaves the next area as it was.
        platform::Trace(platform::kTraceShell, "### No Goto item %d", commandId);
        return;
    }
    const char* text = item->ownerDrawn ? GetGotoText(item->itemData) : nullptr;
    std::string name = text ? text : item->caption;
    // A scene with a way in of its own ("...Trn") is entered through it.
    if (g_Oberon.GetArea((name + "Trn").c_str())) name += "Trn";
    g_Oberon.SetNextArea(name.c_str());
}

void WinMenu::SetGotoMenuEnableState()
{
    const Area* current = g_Oberon.GetCurrentArea();
    std::string target = current ? current->GetName() : std::string();
    // These two areas count as the Desktop, so its entry is the one greyed while either is
    // current.
    if (target == "Fullscreen" || target == "Active Background") target = "Desktop";
    for (uint32_t handle : {mGotoMenu, mCustomMenu}) {
        XMenu* menu = XMenu::Find(handle);
        if (!menu) continue;
        for (int p = 0; p < menu->GetItemCount(); ++p) {
            XMenuItem& item = *menu->ItemAt(p);
            // Separators and the "no scenes" line are never choices.
            if (item.id == kGotoSeparator || item.id == kNoCustomScenes) continue;
            const char* text = item.ownerDrawn ? GetGotoText(item.itemData) : nullptr;
            // Greys the entry for the place we are in and enables the rest; with no current area
            // everything here is enabled. The right side is a std::string, so the contents are
            // compared, not the pointers.
            item.enabled = !current || (text ? text : item.caption.c_str()) != target;
        }
    }
}
