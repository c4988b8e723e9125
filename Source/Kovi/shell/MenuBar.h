// The main window's menu bar: the titles of the main menu's popups, and of the Go To menu of scenes, across the
// top of the window, drawn by us and laid over the frames. A title opens its menu as one of our drawn popups;
// the mouse, F10, Alt and the titles' mnemonics work as a desktop user expects. Main thread only.
#pragma once
#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XDrawPort;

// "&File" -> "File", the mnemonic's place in the shown text in `at` (-1 for none). "&&" shows one '&'.
std::string StripMnemonic(const std::string& caption, int* at = nullptr);
// The key of a caption's mnemonic (its letter or digit in upper case), or kKeyNone.
platform::Key MnemonicKey(const std::string& caption);
// One line of a caption from x, centred in the box's height, its mnemonic underlined.
void DrawMenuCaption(XDrawPort& port, const std::string& caption, int x, const XRect& box, int colour);

class KoviMenuBar {
public:
    static constexpr int kHeight = 20;
    // Room left and right of a title's text.
    static constexpr int kTitlePad = 8;

    struct Title {
        std::string caption; // with its '&'
        uint32_t menu = 0;   // 0 for the Go To menu, which is built again from time to time
        XRect rect;          // window client coordinates
    };

    // The bar of `window` for the main menu `mainMenu`: its popups, with the Go To menu before "&Help".
    KoviMenuBar(platform::WindowHandle window, uint32_t mainMenu);
    ~KoviMenuBar();
    KoviMenuBar(const KoviMenuBar&) = delete;
    KoviMenuBar& operator=(const KoviMenuBar&) = delete;

    // Laid over the window's frames only where someone sees them: a headless run's pictures show the stage.
    static void SetShownOverFrames(bool shown);
    static bool IsShownOverFrames();

    // The window's messages before anyone else sees them; true when the bar took the message.
    bool FilterMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
    // After each frame: lays the bar over the window, again when its width changed, or takes it away while the
    // window shows no scene of its own (the screen saver). In desktop mode the bar shows only while in use
    // (F10, Alt or a mnemonic).
    void Sync();

    // Opens a title's menu under it; false when it has none or it cannot open.
    bool Open(int title);
    // Closes the open menu and leaves the keyboard mode.
    void Close();

    platform::WindowHandle Window() const { return mWindow; }
    int TitleCount() const { return static_cast<int>(mTitles.size()); }
    const Title& TitleAt(int index) const { return mTitles[static_cast<size_t>(index)]; }
    // The title of a caption as shown ("File"), or -1.
    int FindTitle(const std::string& shown) const;
    // The menu a title opens now.
    uint32_t MenuOf(int title) const;
    int OpenTitle() const { return mOpen; }
    // The title the keys are on while the bar has the keyboard (F10 or Alt), else -1.
    int KeyboardTitle() const { return mKeyboard ? mHot : -1; }
    // The bar's picture as last drawn.
    const XDrawPort* Port() const { return mPort.get(); }
    bool IsLaidOver() const { return mLaidOver; }

private:
    int TitleUnder(XPoint client) const;
    int TitleWithMnemonic(uint32_t key) const;
    bool OnKeyDown(uint32_t key, bool repeat);
    void Layout();
    void Redraw();
    void Show();
    void Hide();
    void SetKeyboard(bool on, int title);
    bool PopupUp() const;
    // Desktop mode: the bar is away until a key calls it.
    static bool OnDemand();
    bool InUse() const { return mOpen >= 0 || mKeyboard; }
    // A popup of ours that closed since we last looked.
    void NotePopupGone();

    platform::WindowHandle mWindow;
    std::vector<Title> mTitles;
    int mOpen = -1;
    int mHot = -1;
    bool mKeyboard = false;
    bool mAltAlone = false;
    bool mLaidOver = false;
    int mWidth = 0;
    std::unique_ptr<XDrawPort> mPort;
};

// Made by start-up for the main window, deleted by shutdown.
extern KoviMenuBar* g_MenuBar;
