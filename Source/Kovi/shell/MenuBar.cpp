/*
 * Draws the menu bar into a port of its own and lays it over the stage as a presenter overlay,
 * while g_WinMenu runs the popups themselves. FilterMessage sees the window's keys and presses
 * first and turns them into Open, Close or SetKeyboard; Sync runs after each frame and decides
 * whether the bar is laid over or taken away. Three fields carry the state between them: mOpen is
 * the title whose popup is up, mHot the lit title, and mKeyboard says that the bar has the keys.
 * Popups can close without telling the bar, so both entry points first call NotePopupGone to bring
 * mOpen up to date.
 */
#include "Kovi/shell/MenuBar.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/KoviMenus.h"
#include "Kovi/shell/winmenu.h"
#include "Platform/FontRenderer.h"
#include "Platform/WindowPresenter.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <cctype>

KoviMenuBar* g_MenuBar = nullptr;

namespace {

// Off until RunProgram turns it on for a run with a real window; while it is off, Sync keeps the
// overlay away but the titles and keys still work.
bool g_shownOverFrames = false;

int Sys(ESysColor c) { return XDrawPort::GetSysColorIndex(c); }

platform::FontSpec BarFont() { return XDrawPort::GetHFont(0, 0); }

int TextWidth(const std::string& text)
{
    return platform::FontRenderer::Instance().Measure(BarFont(), text.data(), text.size()).width;
}

// "Ag" has a tall letter and a descender, so captions share one height whatever their letters. The
// floor of 1 keeps the text's box from being empty.
int TextHeight() { return std::max(1, platform::FontRenderer::Instance().Measure(BarFont(), "Ag", 2).height); }

using platform::StagePresenter;

// The overlay's key: one bar per process.
uintptr_t OverlayKey() { return reinterpret_cast<uintptr_t>(&g_shownOverFrames); }

} // namespace

// The first '&' before an ordinary character sets the place; later ones are dropped without a
// mark, and an '&' at the very end is shown as it is. "About A&rea..." gives "About Area..." with
// place 7.
std::string StripMnemonic(const std::string& caption, int* at)
{
    std::string shown;
    int place = -1;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && place < 0) place = static_cast<int>(shown.size());
        }
        shown += caption[i];
    }
    if (at) *at = place;
    return shown;
}

// The place is recorded just before its character is added, so it is a valid index into the shown
// text. The unsigned char matters: isalnum and toupper are undefined for negative values.
platform::Key MnemonicKey(const std::string& caption)
{
    int at = -1;
    const std::string shown = StripMnemonic(caption, &at);
    if (at < 0) return platform::kKeyNone;
    const unsigned char c = static_cast<unsigned char>(shown[static_cast<size_t>(at)]);
    return std::isalnum(c) ? platform::Key(std::toupper(c)) : platform::kKeyNone;
}

void DrawMenuCaption(XDrawPort& port, const std::string& caption, int x, const XRect& box, int colour)
{
    int at = -1;
    const std::string shown = StripMnemonic(caption, &at);
    if (shown.empty()) return;
    // With a box from 0 to 19 and text 13 high, y is 3, the text fills rows 3 to 15 and the
    // underline falls on row 15.
    const int y = box.top + (box.Height() - TextHeight()) / 2;
    XRect r(x, y, box.right, std::min(box.bottom, y + TextHeight()));
    if (r.right <= r.left) return;
    port.XDrawText(shown.c_str(), &r, colour, -1, 0, 0, 0);
    if (at < 0) return;
    // The mnemonic's letter is underlined.
    const int left = x + TextWidth(shown.substr(0, static_cast<size_t>(at)));
    // The underline runs between the widths of the text before the letter and through it, so it
    // fits the letter in a proportional font.
    const int right = x + TextWidth(shown.substr(0, static_cast<size_t>(at) + 1));
    const int line = std::min(box.bottom - 1, y + TextHeight() - 1);
    XRect under(left, line, std::min(right, box.right), line + 1);
    under.Intersect(under, port.GetBounds());
    if (!under.IsEmpty()) port.XFillRect(under, colour);
}

void KoviMenuBar::SetShownOverFrames(bool shown) { g_shownOverFrames = shown; }
bool KoviMenuBar::IsShownOverFrames() { return g_shownOverFrames; }

// The scene menu is built here only to copy its caption and is destroyed at once; the title keeps
// menu 0, and MenuOf finds the live menu when asked. With the main menu from LoadKoviMenu the
// titles are File, Options, Web, Goto and Help, 0 to 4.
KoviMenuBar::KoviMenuBar(platform::WindowHandle window, uint32_t mainMenu) : mWindow(window)
{
    std::string gotoCaption = "&Goto";
    if (const uint32_t scenes = LoadKoviMenu(kGotoMenuResource)) {
        if (const XMenu* bar = XMenu::Find(scenes); bar && bar->ItemAt(0)) gotoCaption = bar->ItemAt(0)->caption;
        XMenu::Destroy(scenes);
    }
    if (const XMenu* main = XMenu::Find(mainMenu))
        for (const XMenuItem& item : main->Items()) {
            // Menu 0 stands for Goto, so an item without a popup must not become a title.
            if (!item.submenu) continue;
            // Until the carrying case stands on the stage, the bar is the way to the scenes.
            if (StripMnemonic(item.caption) == "Help") mTitles.push_back({gotoCaption, 0, {}});
            mTitles.push_back({item.caption, item.submenu, {}});
        }
    // A main menu without a Help popup still gets its Goto title, at the end.
    if (std::none_of(mTitles.begin(), mTitles.end(), [](const Title& t) { return t.menu == 0; }))
        mTitles.push_back({gotoCaption, 0, {}});
    Layout();
}

KoviMenuBar::~KoviMenuBar()
{
    // PopupUp alone would not do here: the menu on screen may be a sprite's, and only mOpen says
    // it is the bar's.
    if (mOpen >= 0 && g_WinMenu) g_WinMenu->KillMenuIfNeeded();
    Hide();
    if (g_MenuBar == this) g_MenuBar = nullptr;
}

// Titles touch, leaving no dead gap between them: a text 24 wide takes 24 + 16 = 40, so the first
// title spans 2 to 42 and the next starts at 42.
void KoviMenuBar::Layout()
{
    int x = 2;
    for (Title& t : mTitles) {
        const int width = TextWidth(StripMnemonic(t.caption)) + 2 * kTitlePad;
        t.rect = XRect(x, 0, x + width, kHeight);
        x += width;
    }
}

int KoviMenuBar::FindTitle(const std::string& shown) const
{
    for (int i = 0; i < TitleCount(); ++i)
        if (StripMnemonic(mTitles[static_cast<size_t>(i)].caption) == shown) return i;
    return -1;
}

// Zero means a bad index, or Goto with no menu to give; Open refuses on it.
uint32_t KoviMenuBar::MenuOf(int title) const
{
    if (title < 0 || title >= TitleCount()) return 0;
    const uint32_t menu = mTitles[static_cast<size_t>(title)].menu;
    if (menu) return menu;
    return g_WinMenu ? g_WinMenu->GetGotoMenu() : 0;
}

int KoviMenuBar::TitleUnder(XPoint client) const
{
    for (int i = 0; i < TitleCount(); ++i)
        if (mTitles[static_cast<size_t>(i)].rect.Contains(client)) return i;
    return -1;
}

int KoviMenuBar::TitleWithMnemonic(uint32_t key) const
{
    for (int i = 0; i < TitleCount(); ++i)
        if (MnemonicKey(mTitles[static_cast<size_t>(i)].caption) == key) return i;
    return -1;
}

// True for whatever menu g_WinMenu has up, a sprite's too; callers add mOpen to know whose it is.
bool KoviMenuBar::PopupUp() const { return g_WinMenu && g_WinMenu->IsMenuUp(); }

void KoviMenuBar::NotePopupGone()
{
    if (mOpen < 0 || PopupUp()) return;
    mOpen = -1;
    if (!mKeyboard) mHot = -1;
    Redraw();
}

// Does not touch mOpen, so a caller that is done with a popup clears mOpen first, or the redraw
// here would still light its title.
void KoviMenuBar::SetKeyboard(bool on, int title)
{
    mKeyboard = on && TitleCount() > 0;
    mHot = mKeyboard ? std::clamp(title, 0, TitleCount() - 1) : -1;
    Redraw();
}

bool KoviMenuBar::Open(int title)
{
    platform::WindowSystem* windows = platform::Windows();
    CShlGlobals* shl = Get_ShlGlobals();
    const uint32_t menu = MenuOf(title);
    // A nonzero menu also proves that the title is in range, which the indexing below relies on.
    if (!windows || !shl || !g_WinMenu || !menu || !windows->IsWindow(mWindow)) return false;
    if (PopupUp()) g_WinMenu->KillMenuIfNeeded();
    // The items' states are brought up to date before the popup appears, by g_WinMenu for Goto and
    // by the application for the main menu's popups.
    if (mTitles[static_cast<size_t>(title)].menu == 0)
        g_WinMenu->SetGotoMenuEnableState();
    else
        GetKoviApp().OnInitMenuPopup(menu, title);
    const XRect& r = mTitles[static_cast<size_t>(title)].rect;
    // Set before the popup is tracked and taken back if none came up, so the shell's flag does not
    // stay on without a menu.
    shl->mPopupMenuUp = true;
    g_WinMenu->TLTrackPopupMenu(menu, windows->ClientToScreen(mWindow, {r.left, r.bottom}), mWindow);
    if (!PopupUp()) {
        shl->mPopupMenuUp = false;
        return false;
    }
    mOpen = mHot = title;
    mKeyboard = false;
    Redraw();
    return true;
}

void KoviMenuBar::Close()
{
    if (PopupUp() && mOpen >= 0) g_WinMenu->KillMenuIfNeeded();
    mOpen = -1;
    SetKeyboard(false, -1);
}

// The order of the tests matters: Alt first, then the keys of an open popup, then F10 and
// mnemonics, and last the arrows of keyboard mode. True keeps the key from everyone else.
bool KoviMenuBar::OnKeyDown(uint32_t key, bool repeat)
{
    platform::WindowSystem* windows = platform::Windows();
    const bool popup = PopupUp();
    if (key == platform::kKeyAlt) {
        if (popup && mOpen < 0) return false;
        if (popup || mKeyboard) {
            // Alt leaves the menus, as on a desktop.
            Close();
            mAltAlone = false;
            return true;
        }
        // Auto-repeat must not arm this again, or holding Alt after Alt+F would count as Alt
        // pressed alone.
        if (!repeat) mAltAlone = true;
        return true;
    }
    mAltAlone = false;
    if (popup) {
        // Another menu (a sprite's) is none of the bar's business.
        if (mOpen < 0) return false;
        // A menu opened beside the title's own takes the side keys first.
        if (g_WinMenu->StepThroughSubmenus(key)) return true;
        const int n = TitleCount();
        switch (key) {
        case platform::kKeyLeft:
        case platform::kKeyRight: {
            // Adding n - 1 steps left without going negative: with five titles, left from 0 gives
            // 4 and right from 4 gives 0.
            const int next = (mOpen + (key == platform::kKeyRight ? 1 : n - 1)) % n;
            Open(next);
            return true;
        }
        case platform::kKeyF10: Close(); return true;
        case platform::kKeyEscape: {
            // Back to the title, the keys still on the bar.
            const int was = mOpen;
            g_WinMenu->KillMenuIfNeeded();
            mOpen = -1;
            SetKeyboard(true, was);
            return true;
        }
        default: return false; // the open menu's own keys
        }
    }
    if (key == platform::kKeyF10) {
        SetKeyboard(!mKeyboard, 0);
        return true;
    }
    // Alt with a letter opens a title at once; in keyboard mode the letter alone is enough.
    const bool altHeld = windows && windows->IsKeyDown(platform::kKeyAlt);
    if (altHeld || mKeyboard) {
        const int title = TitleWithMnemonic(key);
        if (title >= 0) {
            Open(title);
            return true;
        }
    }
    if (!mKeyboard) return false;
    const int n = TitleCount();
    switch (key) {
    case platform::kKeyLeft: SetKeyboard(true, (mHot + n - 1) % n); break;
    case platform::kKeyRight: SetKeyboard(true, (mHot + 1) % n); break;
    case platform::kKeyDown:
    case platform::kKeyUp:
    case platform::kKeyReturn: Open(mHot); break;
    case platform::kKeyEscape: SetKeyboard(false, -1); break;
    default: break; // while the bar has the keys, nothing else sees them
    }
    return true;
}

bool KoviMenuBar::FilterMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second)
{
    if (window != mWindow) return false;
    // Must come before the switch, since the cases below decide by mOpen and PopupUp together.
    NotePopupGone();
    switch (message) {
    case platform::kMsgKeyDown: return OnKeyDown(static_cast<uint32_t>(first), (second & platform::kKeyRepeatBit) != 0);
    case platform::kMsgKeyUp:
        if (first == platform::kKeyAlt && mAltAlone) {
            // Alt pressed and let go alone gives the bar the keys, or takes them back.
            mAltAlone = false;
            if (!PopupUp()) SetKeyboard(!mKeyboard, 0);
            return true;
        }
        return false;
    case platform::kMsgLeftDown:
    case platform::kMsgRightDown:
    case platform::kMsgLeftDoubleClick:
    case platform::kMsgRightDoubleClick: {
        mAltAlone = false;
        if (PopupUp()) return false;
        const XPoint p = platform::UnpackPoint(second);
        // A bar shown only while in use takes no press while it is away: the pets have the whole screen.
        const int title = OnDemand() && !InUse() ? -1 : TitleUnder(p);
        // A title takes its press; where the bar is shown, so does the rest of its strip.
        if (title >= 0 || (mLaidOver && p.y >= 0 && p.y < kHeight && p.x >= 0)) {
            if (title >= 0)
                Open(title);
            else if (mKeyboard)
                SetKeyboard(false, -1);
            return true;
        }
        // A press elsewhere ends keyboard mode but is passed on, so the window still gets its
        // click.
        if (mKeyboard) SetKeyboard(false, -1);
        return false;
    }
    default: return false;
    }
}

void KoviMenuBar::Redraw()
{
    // Before the first Sync mWidth is 0, so the titles set the width; the picture can also be
    // wider than a narrow window.
    const int width = std::max(mWidth, mTitles.empty() ? 1 : mTitles.back().rect.right + 2);
    if (!mPort || mPort->GetSize() != XPoint(width, kHeight)) {
        mPort = std::make_unique<XDrawPort>();
        const XRect size(0, 0, width, kHeight);
        mPort->XInitPort(&size, 24, false, true, false);
    }
    XDrawPort& port = *mPort;
    port.XFillRect(XRect(0, 0, width, kHeight), Sys(eSysMenu));
    port.XFillRect(XRect(0, kHeight - 1, width, kHeight), Sys(eSysButtonShadow));
    for (int i = 0; i < TitleCount(); ++i) {
        const Title& t = mTitles[static_cast<size_t>(i)];
        const bool lit = i == mOpen || i == mHot;
        // One row short, so the highlight leaves the shadow line at the bottom whole.
        const XRect box(t.rect.left, t.rect.top, t.rect.right, t.rect.bottom - 1);
        if (lit) port.XFillRect(box, Sys(eSysHighlight));
        DrawMenuCaption(port, t.caption, box.left + kTitlePad, box, lit ? Sys(eSysHighlightText) : Sys(eSysMenuText));
    }
    if (mLaidOver) Show();
}

void KoviMenuBar::Show()
{
    platform::WindowPresenter* presenter = StagePresenter();
    if (!presenter || !mPort) return;
    // Only the part that fits the window is laid over, while the row length stays that of the full
    // port.
    const int width = std::min(mWidth, mPort->GetSize().x);
    if (width <= 0) return;
    presenter->SetOverlay(OverlayKey(), XRect(0, 0, width, kHeight), mPort->GetBits(), mPort->GetRowBytes());
    mLaidOver = true;
}

void KoviMenuBar::Hide()
{
    if (!mLaidOver) return;
    if (platform::WindowPresenter* presenter = StagePresenter()) presenter->RemoveOverlay(OverlayKey());
    mLaidOver = false;
}

bool KoviMenuBar::OnDemand()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    return shl && shl->mShlMode == eShlFullscreen;
}

void KoviMenuBar::Sync()
{
    NotePopupGone();
    platform::WindowSystem* windows = platform::Windows();
    const CShlGlobals* shl = Get_ShlGlobals();
    const platform::WindowPresenter* presenter = StagePresenter();
    const bool usable = windows && shl && presenter && presenter->Window() == mWindow &&
                        shl->mHwndCurrent == mWindow && shl->mShlMode <= eShlFullscreen &&
                        windows->IsVisible(mWindow) && !windows->IsMinimised(mWindow);
    // Closing comes before the test below, so a bar that is about to vanish does not keep the keys
    // or its popup.
    if (!usable && (mOpen >= 0 || mKeyboard)) Close();
    if (!usable || !g_shownOverFrames || (OnDemand() && !InUse())) {
        Hide();
        return;
    }
    const int width = windows->ClientRect(mWindow).Width();
    // Nothing is repainted on an ordinary frame; changes of the lit title redraw the bar
    // themselves.
    if (mLaidOver && width == mWidth) return;
    mWidth = width;
    // Set before Redraw, which hands the picture to the presenter only when this is true.
    mLaidOver = true;
    Redraw();
}
