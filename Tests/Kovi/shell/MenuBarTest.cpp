// The main window's menu bar on the headless program: its titles, the menus they open under them, the mouse,
// F10, Alt and mnemonics, the way to the scenes, and timed input that drives it.
#include "ShellFixture.h"

#include "Engine/ui/XMenu.h"
#include "Kovi/shell/HeadlessRun.h"
#include "Kovi/shell/MenuBar.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <cstdlib>
#include <cstring>

namespace shelltest {
namespace {

// A scene of the world that is never shown: it keeps the commands the main window is sent.
class CommandRecorder : public Area {
public:
    explicit CommandRecorder(std::vector<int>* seen) : Area("Command Recorder"), mSeen(seen) {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    int HandleWindozMessage(platform::WindowHandle, uint32_t message, uintptr_t first, intptr_t, intptr_t&) override
    {
        if (message == platform::kMsgCommand) mSeen->push_back(static_cast<int>(first & 0xFFFF));
        return false;
    }

private:
    std::vector<int>* mSeen;
};

class MenuBarTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_NE(g_MenuBar, nullptr);
        ASSERT_NE(g_WinMenu, nullptr);
        g_Oberon.AddArea(m_recorder);
        // A fresh user starts in the Adoption Center.
        g_Oberon.RunTransitions();
        ASSERT_NE(g_Oberon.GetCurrentArea(), nullptr);
        ASSERT_STREQ(g_Oberon.GetCurrentArea()->GetName(), "Adoption Center");
        // A work area of the smallest screen the program runs on: the Go To menu has room for our scenes.
        Get_ShlGlobals()->mWorkArea = XRect(0, 0, 1024, 768);
        g_WinMenu->BuildGotoMenu();
        // Nothing is started from a test.
        platform::SetLaunchRecorder([](const platform::LaunchRequest&) { return true; });
    }

    void TearDown() override
    {
        if (g_WinMenu) g_WinMenu->KillMenuIfNeeded();
        g_Oberon.RemoveArea(m_recorder);
        KoviMenuBar::SetShownOverFrames(false);
        ShellTest::TearDown();
    }

    int Title(const char* shown) const
    {
        const int title = g_MenuBar->FindTitle(shown);
        EXPECT_GE(title, 0) << shown;
        return title;
    }

    XPoint ScreenPoint(XPoint client) const { return m_windows.ClientToScreen(MainWindow(), client); }

    void ClickTitle(const char* shown)
    {
        const XRect r = g_MenuBar->TitleAt(Title(shown)).rect;
        m_windows.MoveMouse(ScreenPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
        m_windows.Click(platform::MouseButton::kLeft, ScreenPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
        PumpPending();
    }

    void ClickItem(int index)
    {
        const XRect r = g_WinMenu->GetItemRect(index);
        ASSERT_FALSE(r.IsEmpty()) << index;
        const XPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        m_windows.MoveMouse(at);
        m_windows.Click(platform::MouseButton::kLeft, at);
        PumpPending();
    }

    void Key(platform::Key key)
    {
        m_windows.PressKey(key);
        m_windows.ReleaseKey(key);
        PumpPending();
    }

    // The position of an item of a menu by its shown text (the Go To menu's texts included), or -1.
    static int ItemNamed(uint32_t menu, const char* shown)
    {
        const XMenu* m = XMenu::Find(menu);
        for (int i = 0; m && i < m->GetItemCount(); ++i) {
            const XMenuItem& item = *m->ItemAt(i);
            const char* text = item.ownerDrawn ? g_WinMenu->GetGotoText(item.itemData) : nullptr;
            if (StripMnemonic(text ? text : item.caption) == shown) return i;
        }
        return -1;
    }

    std::vector<int> m_commands;
    CommandRecorder m_recorder{&m_commands};
};

TEST(MenuCaption, MnemonicsAreTheLetterAfterTheAmpersand)
{
    struct Case {
        const char* caption;
        const char* shown;
        int at;
        platform::Key key;
    };
    const Case cases[] = {
        {"&File", "File", 0, platform::Key('F')},
        {"E&xit", "Exit", 1, platform::Key('X')},
        {"About A&rea...", "About Area...", 7, platform::Key('R')},
        {"Import From", "Import From", -1, platform::kKeyNone},
        {"Salt && &Pepper", "Salt & Pepper", 7, platform::Key('P')},
        {"Trailing &", "Trailing &", -1, platform::kKeyNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        int at = -2;
        EXPECT_EQ(StripMnemonic(c.caption, &at), c.shown);
        EXPECT_EQ(at, c.at);
        EXPECT_EQ(MnemonicKey(c.caption), c.key);
    }
}

TEST_F(MenuBarTest, TheBarShowsTheMainMenusTitlesAndTheGoToMenuBeforeHelp)
{
    const char* expected[] = {"File", "Options", "Web", "Goto", "Help"};
    ASSERT_EQ(g_MenuBar->TitleCount(), 5);
    int right = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i]);
        const KoviMenuBar::Title& t = g_MenuBar->TitleAt(i);
        EXPECT_EQ(StripMnemonic(t.caption), expected[i]);
        // Side by side from the left, inside the bar.
        EXPECT_GE(t.rect.left, right);
        EXPECT_EQ(t.rect.top, 0);
        EXPECT_EQ(t.rect.bottom, KoviMenuBar::kHeight);
        right = t.rect.right;
    }
    // Each title opens its own menu: the main menu's popups in order, and the scenes.
    const XMenu* main = XMenu::Find(Get_ShlGlobals()->mMainMenu);
    EXPECT_EQ(g_MenuBar->MenuOf(Title("File")), main->GetSubMenu(0));
    EXPECT_EQ(g_MenuBar->MenuOf(Title("Options")), main->GetSubMenu(1));
    EXPECT_EQ(g_MenuBar->MenuOf(Title("Web")), main->GetSubMenu(2));
    EXPECT_EQ(g_MenuBar->MenuOf(Title("Help")), main->GetSubMenu(3));
    EXPECT_EQ(g_MenuBar->MenuOf(Title("Goto")), g_WinMenu->GetGotoMenu());
}

TEST_F(MenuBarTest, AClickOnATitleOpensItsMenuUnderItAndAClickOnAnItemSendsItsCommand)
{
    struct Case {
        const char* title;
        const char* item;
        int command;
    };
    const Case cases[] = {
        {"File", "Select Skinz...", IDM_FILE_SKINS},
        {"Options", "General Options...", IDM_OPTIONS_GENERAL},
        {"Web", "Go To The Kovi Web Site", IDM_WEB_SITE},
        {"Help", "About...", IDM_HELP_ABOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        m_commands.clear();
        ClickTitle(c.title);
        ASSERT_TRUE(g_WinMenu->IsMenuUp());
        const int title = Title(c.title);
        EXPECT_EQ(g_WinMenu->GetOpenMenu(), g_MenuBar->MenuOf(title));
        EXPECT_EQ(g_MenuBar->OpenTitle(), title);
        // The menu hangs from the title's bottom left corner.
        const XRect r = g_MenuBar->TitleAt(title).rect;
        EXPECT_EQ(g_WinMenu->GetMenuRect().left, ScreenPoint({r.left, r.bottom}).x);
        EXPECT_EQ(g_WinMenu->GetMenuRect().top, ScreenPoint({r.left, r.bottom}).y);
        // The press on the bar is not a press on the stage.
        EXPECT_FALSE(m_app.mLeftButton);
        const int item = ItemNamed(g_WinMenu->GetOpenMenu(), c.item);
        ASSERT_GE(item, 0);
        ClickItem(item);
        EXPECT_FALSE(g_WinMenu->IsMenuUp());
        EXPECT_EQ(g_MenuBar->OpenTitle(), -1);
        ASSERT_FALSE(m_commands.empty());
        EXPECT_EQ(m_commands.front(), c.command);
    }
}

TEST_F(MenuBarTest, TheGoToTitleReachesTheFamilyRoom)
{
    ClickTitle("Goto");
    ASSERT_TRUE(g_WinMenu->IsMenuUp());
    const int family = ItemNamed(g_WinMenu->GetGotoMenu(), "Family Room");
    ASSERT_GE(family, 0);
    ClickItem(family);
    ASSERT_NE(g_Oberon.GetNextArea(), nullptr);
    EXPECT_EQ(std::strncmp(g_Oberon.GetNextArea()->GetName(), "Family Room", 11), 0) << g_Oberon.GetNextArea()->GetName();
}

// Our home scenes stand between the Go To menu's first two separators, the Back Garden among them; the Nursery,
// where the young are born, is not offered.
TEST_F(MenuBarTest, OurHomeScenesStandAfterTheFirstSeparatorOfTheGoToMenu)
{
    const uint32_t go = g_WinMenu->GetGotoMenu();
    const XMenu* menu = XMenu::Find(go);
    ASSERT_NE(menu, nullptr);
    std::vector<int> separators;
    for (int i = 0; i < menu->GetItemCount(); ++i)
        if (menu->ItemAt(i)->id == WinMenu::kGotoSeparator) separators.push_back(i);
    ASSERT_GE(separators.size(), 2u);
    for (const char* scene : {"Family Room", "Back Garden", "Kitchen", "Salon"}) {
        SCOPED_TRACE(scene);
        const int at = ItemNamed(go, scene);
        EXPECT_GT(at, separators[0]);
        EXPECT_LT(at, separators[1]);
    }
    EXPECT_EQ(ItemNamed(go, "Nursery"), -1);

    ClickTitle("Goto");
    ClickItem(ItemNamed(go, "Back Garden"));
    ASSERT_NE(g_Oberon.GetNextArea(), nullptr);
    EXPECT_STREQ(g_Oberon.GetNextArea()->GetName(), "Back Garden");
}

TEST_F(MenuBarTest, APressBelowTheBarStillReachesTheStage)
{
    const XPoint below = ScreenPoint({200, KoviMenuBar::kHeight + 5});
    m_windows.MoveMouse(below);
    m_windows.PressButton(platform::MouseButton::kLeft, below);
    PumpPending();
    EXPECT_TRUE(m_app.mLeftButton);
    EXPECT_FALSE(g_WinMenu->IsMenuUp());
    m_windows.ReleaseButton(platform::MouseButton::kLeft, below);
    PumpPending();
}

TEST_F(MenuBarTest, F10AndAltGiveTheBarTheKeysAndArrowsWalkItsMenus)
{
    for (platform::Key start : {platform::kKeyF10, platform::kKeyAlt}) {
        SCOPED_TRACE(start == platform::kKeyF10 ? "F10" : "Alt");
        Key(start);
        EXPECT_EQ(g_MenuBar->KeyboardTitle(), Title("File"));
        EXPECT_FALSE(g_WinMenu->IsMenuUp());
        Key(platform::kKeyRight);
        EXPECT_EQ(g_MenuBar->KeyboardTitle(), Title("Options"));
        Key(platform::kKeyLeft);
        Key(platform::kKeyLeft);
        // Left of the first title is the last.
        EXPECT_EQ(g_MenuBar->KeyboardTitle(), Title("Help"));
        Key(platform::kKeyDown);
        ASSERT_TRUE(g_WinMenu->IsMenuUp());
        EXPECT_EQ(g_WinMenu->GetOpenMenu(), g_MenuBar->MenuOf(Title("Help")));
        // With a menu open, left and right open the neighbours' menus.
        Key(platform::kKeyRight);
        EXPECT_EQ(g_WinMenu->GetOpenMenu(), g_MenuBar->MenuOf(Title("File")));
        // Escape closes the menu and leaves the keys on its title; a second one leaves the bar.
        Key(platform::kKeyEscape);
        EXPECT_FALSE(g_WinMenu->IsMenuUp());
        EXPECT_EQ(g_MenuBar->KeyboardTitle(), Title("File"));
        Key(platform::kKeyEscape);
        EXPECT_EQ(g_MenuBar->KeyboardTitle(), -1);
    }
}

TEST_F(MenuBarTest, MnemonicsOpenATitleAndChooseAnItem)
{
    // Alt held with a title's letter opens its menu at once.
    m_windows.PressKey(platform::kKeyAlt);
    PumpPending();
    m_windows.PressKey(platform::Key('O'));
    PumpPending();
    m_windows.ReleaseKey(platform::Key('O'));
    m_windows.ReleaseKey(platform::kKeyAlt);
    PumpPending();
    ASSERT_TRUE(g_WinMenu->IsMenuUp());
    EXPECT_EQ(g_WinMenu->GetOpenMenu(), g_MenuBar->MenuOf(Title("Options")));
    // Letting go of Alt after the letter does not take the keys back to the bar.
    EXPECT_EQ(g_MenuBar->KeyboardTitle(), -1);
    // An item's underlined letter chooses it.
    Key(platform::Key('G'));
    EXPECT_FALSE(g_WinMenu->IsMenuUp());
    ASSERT_EQ(m_commands.size(), 1u);
    EXPECT_EQ(m_commands[0], IDM_OPTIONS_GENERAL);
    // From the bar's keyboard mode a title's letter opens it too; "Help" then "About A&rea...".
    m_commands.clear();
    Key(platform::kKeyF10);
    Key(platform::Key('H'));
    ASSERT_TRUE(g_WinMenu->IsMenuUp());
    Key(platform::Key('R'));
    ASSERT_EQ(m_commands.size(), 1u);
    EXPECT_EQ(m_commands[0], IDM_HELP_ABOUTAREA);
}

TEST_F(MenuBarTest, TheBarIsLaidOverTheWindowAndLightsTheOpenTitle)
{
    auto* presenter = dynamic_cast<platform::WindowPresenter*>(platform::CurrentPresenter());
    ASSERT_NE(presenter, nullptr);
    KoviMenuBar::SetShownOverFrames(true);
    m_windows.SetTimer(MainWindow(), platform::kFrameTimerId, platform::kFrameTimerPeriodMs);
    Tick();
    ASSERT_TRUE(g_MenuBar->IsLaidOver());
    auto rgb = [](ESysColor c) {
        const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[XDrawPort::GetSysColorIndex(c)];
        return uint32_t(q.red << 16 | q.green << 8 | q.blue);
    };
    const XRect file = g_MenuBar->TitleAt(Title("File")).rect;
    // Across the whole top of the window: the menu colour at both ends, a shadow line along its bottom.
    const int width = m_windows.ClientRect(MainWindow()).Width();
    EXPECT_EQ(presenter->ShownPixel(file.left + 1, 2), rgb(eSysMenu));
    EXPECT_EQ(presenter->ShownPixel(width - 2, 2), rgb(eSysMenu));
    EXPECT_EQ(presenter->ShownPixel(width - 2, KoviMenuBar::kHeight - 1), rgb(eSysButtonShadow));
    ClickTitle("File");
    EXPECT_EQ(presenter->ShownPixel(file.left + 1, 2), rgb(eSysHighlight));
    g_WinMenu->KillMenuIfNeeded();
    Tick();
    EXPECT_EQ(presenter->ShownPixel(file.left + 1, 2), rgb(eSysMenu));
}

TEST_F(MenuBarTest, InDesktopModeTheBarComesOnlyWhileInUseAndLeadsBackToAScene)
{
    KoviMenuBar::SetShownOverFrames(true);
    m_windows.SetTimer(MainWindow(), platform::kFrameTimerId, platform::kFrameTimerPeriodMs);
    g_Oberon.SetNextArea("Fullscreen");
    Tick();
    Tick();
    ASSERT_STREQ(g_Oberon.GetCurrentArea()->GetName(), "Fullscreen");
    EXPECT_FALSE(g_MenuBar->IsLaidOver()) << "the pets have the whole screen";
    // Away, the bar takes no press: its strip is the stage's.
    const XRect file = g_MenuBar->TitleAt(Title("File")).rect;
    const XPoint onFile = ScreenPoint({(file.left + file.right) / 2, (file.top + file.bottom) / 2});
    m_windows.MoveMouse(onFile);
    m_windows.PressButton(platform::MouseButton::kLeft, onFile);
    PumpPending();
    EXPECT_FALSE(g_WinMenu->IsMenuUp());
    EXPECT_TRUE(m_app.mLeftButton);
    m_windows.ReleaseButton(platform::MouseButton::kLeft, onFile);
    PumpPending();

    // F10 brings it and takes it away again.
    Key(platform::kKeyF10);
    Tick();
    EXPECT_TRUE(g_MenuBar->IsLaidOver());
    EXPECT_EQ(g_MenuBar->KeyboardTitle(), Title("File"));
    Key(platform::kKeyF10);
    Tick();
    EXPECT_FALSE(g_MenuBar->IsLaidOver());

    // Alt and G open the Go To menu, which leads back to the Family Room.
    m_windows.PressKey(platform::kKeyAlt);
    PumpPending();
    Key(platform::Key('G'));
    m_windows.ReleaseKey(platform::kKeyAlt);
    PumpPending();
    ASSERT_TRUE(g_WinMenu->IsMenuUp());
    Tick();
    EXPECT_TRUE(g_MenuBar->IsLaidOver());
    const int family = ItemNamed(g_WinMenu->GetGotoMenu(), "Family Room");
    ASSERT_GE(family, 0);
    ClickItem(family);
    ASSERT_NE(g_Oberon.GetNextArea(), nullptr);
    EXPECT_STREQ(g_Oberon.GetNextArea()->GetName(), "Family Room");
    Tick();
    Tick();
    EXPECT_TRUE(g_MenuBar->IsLaidOver()) << "a scene's window shows its bar";
}

TEST_F(MenuBarTest, TimedInputDrivesTheBarToAScene)
{
    const int family = ItemNamed(g_WinMenu->GetGotoMenu(), "Family Room");
    ASSERT_GE(family, 0);
    std::string text = "1 key alt\n2 key g\n";
    for (int i = 0; i <= family; ++i) text += "3 key down\n";
    text += "4 key return\n";
    HeadlessInput input;
    std::string error;
    ASSERT_TRUE(input.Parse(text, &error)) << error;
    HeadlessRun run(m_windows, m_app, 8);
    run.SetInput(std::move(input));
    run.Install();
    m_app.mCallbacks.Append(&run);
    m_app.Run();
    m_app.mCallbacks.Clear();
    EXPECT_TRUE(run.InputFailure().empty());
    const Area* area = g_Oberon.GetCurrentArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(std::strncmp(area->GetName(), "Family Room", 11), 0) << area->GetName();
}

TEST_F(MenuBarTest, GoingToANameTheGoToMenuLacksEndsTheRunAndNamesTheScenes)
{
    for (const char* missing : {"Nursery", "Atlantis"}) {
        SCOPED_TRACE(missing);
        HeadlessInput input;
        std::string error;
        ASSERT_TRUE(input.Parse(std::string("2 goto ") + missing + "\n", &error)) << error;
        HeadlessRun run(m_windows, m_app, 20);
        run.SetInput(std::move(input));
        run.Install();
        m_app.mCallbacks.Append(&run);
        m_app.Run();
        m_app.mCallbacks.Clear();
        m_app.mWantToQuit = false;
        const std::string& failure = run.InputFailure();
        EXPECT_NE(failure.find(std::string("\"") + missing + "\""), std::string::npos) << failure;
        EXPECT_EQ(failure.rfind("line 1: ", 0), 0u) << failure;
        for (const char* scene : {"Adoption Center", "Family Room"})
            EXPECT_NE(failure.find(scene), std::string::npos) << failure;
        // It ends at once, without playing out its frames in a scene nobody asked for.
        EXPECT_LT(run.FramesSeen(), 20);
        ASSERT_NE(g_Oberon.GetCurrentArea(), nullptr);
        EXPECT_STRNE(g_Oberon.GetCurrentArea()->GetName(), "Family Room");
    }
}

// An item that holds a menu opens it beside its own when the pointer rests on it; its own menu stays up.
TEST_F(MenuBarTest, ImportFromAndCustomScenesOpenBesideTheirMenuOnHover)
{
    struct Case {
        const char* title;
        const char* holder;
    };
    for (const Case& c : {Case{"File", "Import From"}, Case{"Goto", "Custom Scenes"}}) {
        SCOPED_TRACE(c.holder);
        ClickTitle(c.title);
        ASSERT_TRUE(g_WinMenu->IsMenuUp());
        const uint32_t outer = g_WinMenu->GetOpenMenu();
        const XRect outerRect = g_WinMenu->GetMenuRect();
        const int holder = ItemNamed(outer, c.holder);
        ASSERT_GE(holder, 0);
        const XRect item = g_WinMenu->GetItemRect(holder);
        const XRect firstItem = g_WinMenu->GetItemRect(0);
        m_windows.MoveMouse({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
        PumpPending();
        EXPECT_EQ(g_WinMenu->GetOpenDepth(), 2) << "the menu opens on hover, its own menu still up";
        const XMenuItem* held = XMenu::Find(outer)->ItemAt(holder);
        EXPECT_EQ(g_WinMenu->GetOpenMenu(), held->submenu);
        const XRect inner = g_WinMenu->GetMenuRect();
        EXPECT_GE(inner.left, outerRect.right - WinMenu::kFrame) << "beside, not over, its menu";
        EXPECT_LE(std::abs(inner.top - item.top), WinMenu::kFrame) << "level with the item that holds it";
        // Back on another item of the first menu, the second one goes.
        m_windows.MoveMouse({(firstItem.left + firstItem.right) / 2, (firstItem.top + firstItem.bottom) / 2});
        PumpPending();
        EXPECT_EQ(g_WinMenu->GetOpenDepth(), 1);
        EXPECT_EQ(g_WinMenu->GetOpenMenu(), outer);
        g_WinMenu->KillMenuIfNeeded();
        PumpPending();
    }

    // A click in the second menu chooses its item and closes both; the keys walk in and out.
    m_commands.clear();
    ClickTitle("File");
    const uint32_t file = g_WinMenu->GetOpenMenu();
    const XRect importItem = g_WinMenu->GetItemRect(ItemNamed(file, "Import From"));
    m_windows.MoveMouse({(importItem.left + importItem.right) / 2, (importItem.top + importItem.bottom) / 2});
    PumpPending();
    ASSERT_EQ(g_WinMenu->GetOpenDepth(), 2);
    ClickItem(ItemNamed(g_WinMenu->GetOpenMenu(), "Kovi 3..."));
    EXPECT_FALSE(g_WinMenu->IsMenuUp());
    EXPECT_EQ(m_commands, std::vector<int>{IDM_IMPORT_KOVI3});

    Key(platform::kKeyF10);
    Key(platform::kKeyDown);
    ASSERT_EQ(g_WinMenu->GetOpenMenu(), file);
    Key(platform::kKeyDown);
    Key(platform::kKeyDown);
    ASSERT_EQ(g_WinMenu->GetChosenItem(), ItemNamed(file, "Import From"));
    Key(platform::kKeyRight);
    EXPECT_EQ(g_WinMenu->GetOpenDepth(), 2) << "Right opens the chosen item's menu";
    EXPECT_EQ(g_WinMenu->GetChosenItem(), 0);
    Key(platform::kKeyLeft);
    EXPECT_EQ(g_WinMenu->GetOpenDepth(), 1) << "Left closes it, the title's menu stays";
    EXPECT_EQ(g_MenuBar->OpenTitle(), Title("File"));
    Key(platform::kKeyRight);
    Key(platform::kKeyEscape);
    EXPECT_EQ(g_WinMenu->GetOpenDepth(), 1) << "Escape closes only the inner menu";
    Key(platform::kKeyEscape);
    EXPECT_FALSE(g_WinMenu->IsMenuUp());
}

} // namespace
} // namespace shelltest
