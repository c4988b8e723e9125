// The drawn popup menus on the headless program: keys, clicks, scrolling and the flash, the Goto menu built
// from the scene catalogue, and a picture of an open Goto menu.
#include "ShellFixture.h"

#include "Engine/ui/XMenu.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Beep.h"
#include "Support/GoldenPicture.h"

#include <cstring>

namespace shelltest {
namespace {

// Bits for LoadInfo::flags as these tests use them: 0x40 lists a scene among the travel scenes,
// 0x20 keeps it out of the Goto menu.
constexpr uintptr_t kTravel = 0x40;
constexpr uintptr_t kNotInMenu = 0x20;

// A scene that keeps what the main window is sent, so the menu's answers can be read.
class RecordingArea : public Area {
public:
    // The list is borrowed and must outlive the area; null means the area records nothing.
    RecordingArea(std::string name, bool needed, std::vector<platform::Message>* seen)
        : Area(name.c_str()), mNeeded(needed), mSeen(seen)
    {
    }
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    bool GetIsNeeded() const override { return mNeeded; }
    int HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second,
                            intptr_t&) override
    {
        // Only chosen commands and menu closings are kept, so the counts in the tests are not
        // disturbed by mouse, key or drawing messages.
        if (mSeen && (message == platform::kMsgCommand || message == platform::kMsgMenuClosed))
            mSeen->push_back({window, message, first, second});
        // False leaves the message to the program, which still has to act on it after it was
        // recorded.
        return false;
    }

private:
    bool mNeeded;
    std::vector<platform::Message>* mSeen;
};

// A small picture of our own for a scene: a square of one palette ramp with a lighter band across it.
std::unique_ptr<XDrawPort> MakeIcon(int ramp)
{
    auto icon = std::make_unique<XDrawPort>();
    const XRect size(0, 0, 24, 24);
    icon->XInitPort(&size, 24, false, true, false);
    // A ramp is ten palette entries starting at 10 * ramp + 10, and the three fills take its
    // fifth, seventh and tenth. Ramp 4 gives 54 for the border, 56 inside it and 59 for the band.
    icon->XFillRect(size, 10 * ramp + 14);
    icon->XFillRect(XRect(2, 2, 22, 22), 10 * ramp + 16);
    icon->XFillRect(XRect(2, 9, 22, 15), 10 * ramp + 19);
    return icon;
}

// Starts the whole program for each test and puts a recording scene on the stage, so that what a
// menu answers ends up in m_seen. Tests build menus or offer scenes, open them through the shell,
// feed mouse and key input, and read back the messages and the menu's state.
class WinMenuTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The recorder captures this fixture, so TearDown has to take it out again before the
        // fixture is gone.
        platform::SetBeepRecorder([this] { ++m_beeps; });
        ASSERT_TRUE(Start());
        ASSERT_NE(g_WinMenu, nullptr);
        // The menu lists only the scenes each test offers, not those of the content root.
        DownloadInfo::s_DownloadedArea.Clear();
        // The stage area receives what the menu answers.
        m_stage = AddScene("Stage", true, false);
        g_Oberon.SetNextArea("Stage");
        g_Oberon.RunTransitions();
    }

    void TearDown() override
    {
        // A test may end with its menu still open. It is closed first, while the areas and menu
        // handles it works with still exist.
        if (g_WinMenu) g_WinMenu->KillMenuIfNeeded();
        // What travels with the user (the case and its door) goes back to a scene of the world before the
        // test's scenes go, so the world's end deletes it.
        if (g_Oberon.GetArea("Family Room")) {
            g_Oberon.SetNextArea("Family Room");
            g_Oberon.RunTransitions();
        }
        // The fixture owns these areas and g_Oberon only knows them by reference, so their icons
        // and entries are removed before m_areas is emptied.
        for (auto& area : m_areas) {
            g_Oberon.SetAreaIcon(area->GetName(), nullptr);
            g_Oberon.RemoveArea(*area);
        }
        m_areas.clear();
        DownloadInfo::s_DownloadedArea.Clear();
        // The two group icons belong to no area in m_areas, so the loop above does not reach them.
        for (const char* group : {"Home Scenes", "Travel Scenes"}) g_Oberon.SetAreaIcon(group, nullptr);
        platform::SetBeepRecorder({});
        ShellTest::TearDown();
        // Menu handles are destroyed last, after the program that may have used them was taken
        // down.
        for (uint32_t menu : m_menus) XMenu::Destroy(menu);
    }

    // A loaded scene, optionally offered in the catalogue with its flags.
    RecordingArea* AddScene(const std::string& name, bool needed, bool catalogued, uint32_t flags = 0)
    {
        // The area is kept in m_areas until TearDown, so the returned pointer stays good for the
        // whole test. A scene that is not catalogued can be visited but is not offered in the Goto
        // menu.
        m_areas.push_back(std::make_unique<RecordingArea>(name, needed, &m_seen));
        g_Oberon.AddArea(*m_areas.back());
        if (catalogued) {
            LoadInfo info;
            std::snprintf(info.name, sizeof info.name, "%s", name.c_str());
            info.flags = flags;
            DownloadInfo::s_DownloadedArea.Append(info);
        }
        return m_areas.back().get();
    }

    // Offers the first names of each list with an icon for each. There are seven home names and
    // ten travel names, so the counts must not go past those.
    void AddScenes(int home, int travel)
    {
        static const char* kHome[] = {"Attic", "Den", "Garden", "Porch", "Pantry", "Loft", "Cellar"};
        static const char* kAway[] = {"Beach", "Canyon", "Desert", "Forest", "Glacier",
                                      "Harbor", "Island", "Jungle", "Meadow", "Prairie"};
        for (int i = 0; i < home; ++i) {
            AddScene(kHome[i], false, true);
            g_Oberon.SetAreaIcon(kHome[i], MakeIcon(1 + i));
        }
        for (int i = 0; i < travel; ++i) {
            AddScene(kAway[i], false, true, kTravel);
            // Travel icons use ramps 7 to 13 and then start over: the eighth scene, i = 7, gets
            // ramp 7 again.
            g_Oberon.SetAreaIcon(kAway[i], MakeIcon(7 + i % 7));
        }
        g_Oberon.SetAreaIcon("Home Scenes", MakeIcon(13));
        g_Oberon.SetAreaIcon("Travel Scenes", MakeIcon(0));
    }

    void SetWorkAreaHeight(int height)
    {
        // The Goto menu is fitted to the height when it is built, so it is rebuilt after the
        // change. Call this after adding scenes too, since the rebuild is also what puts them in
        // the menu.
        Get_ShlGlobals()->mWorkArea = XRect(0, 0, 1024, height);
        g_WinMenu->BuildGotoMenu();
    }

    // Three items, the middle one greyed.
    uint32_t PlainMenu()
    {
        // The handle is noted in m_menus so that TearDown destroys it. Positions 0, 1 and 2 carry
        // the ids 4001, 4002 and 4003.
        const uint32_t handle = XMenu::Create();
        m_menus.push_back(handle);
        XMenu& menu = *XMenu::Find(handle);
        menu.AppendItem(4001, "Fetch");
        menu.AppendItem(4002, "Sit");
        menu.AppendItem(4003, "Roll Over");
        menu.EnableItem(4002, false);
        return handle;
    }

    // Opens through the shell as a sprite asks for it, at a point of the stage.
    void OpenThroughShell(uint32_t menu, XPoint at)
    {
        CShlGlobals* shl = Get_ShlGlobals();
        // The shell takes the place from mPopupPosition in stage coordinates, not from the
        // request, so both globals are set before the request is run. The checks at the end mean
        // this helper suits only menus that do open.
        shl->mPopupPosition = at;
        shl->mOwnerDrawnPopup = true;
        ShellRequest request;
        request.kind = eShlReqOwnerDrawnPopupMenu;
        request.menu = menu;
        m_app.RunShellRequest(request);
        ASSERT_TRUE(g_WinMenu->IsMenuUp());
        ASSERT_TRUE(shl->mPopupMenuUp);
    }

    std::vector<int> Commands() const
    {
        std::vector<int> ids;
        // m_seen is not emptied between menus, so the list covers every menu since the test last
        // cleared it.
        for (const platform::Message& m : m_seen)
            if (m.id == platform::kMsgCommand) ids.push_back(static_cast<int>(m.first));
        return ids;
    }
    int ClosedWithoutChoice() const
    {
        int n = 0;
        // Leaving without a choice is told by a closing message that carries kPrivateMarker; other
        // closing messages are not counted. The count adds up over several menus in one test.
        for (const platform::Message& m : m_seen)
            if (m.id == platform::kMsgMenuClosed && m.first == platform::kPrivateMarker) ++n;
        return n;
    }

    // A point of an item of the open menu, in screen coordinates.
    XPoint ItemPoint(int index) const
    {
        const XRect r = g_WinMenu->GetMenuRect();
        const int top = WinMenu::kFrame;
        // Walks down from the first visible item, adding heights, and returns the middle of the
        // wanted one. For item 2 of the plain menu that is the frame, two item heights and half of
        // a third. The item must be on show, and the menu must have a single column.
        int y = top;
        for (int i = g_WinMenu->GetFirstVisible(); i < index; ++i) y += ItemHeight(i);
        return {r.left + 20, r.top + y + ItemHeight(index) / 2};
    }
    int ItemHeight(int index) const
    {
        WinMenu::MeasureItemRecord record;
        record.menu = g_WinMenu->GetOpenMenu();
        record.position = index;
        // The height depends on this: a chosen item with a picture is taller, so the points of the
        // items below it move when the choice changes.
        record.chosen = index == g_WinMenu->GetChosenItem();
        g_WinMenu->DoWMMeasureItem(record);
        return record.height;
    }

    // The Goto items between two positions, as (id, text).
    std::vector<std::pair<int, std::string>> GotoItems() const
    {
        std::vector<std::pair<int, std::string>> items;
        const XMenu* menu = XMenu::Find(g_WinMenu->GetGotoMenu());
        for (const XMenuItem& item : menu->Items()) {
            // Owner-drawn items keep their text behind itemData, where GetGotoText finds it.
            // Separators and ordinary items fall back to the caption.
            const char* text = item.ownerDrawn && item.id != WinMenu::kGotoSeparator ? g_WinMenu->GetGotoText(item.itemData)
                                                                                     : nullptr;
            items.emplace_back(item.id, text ? text : item.caption);
        }
        return items;
    }

    // Owns every scene a test adds, the stage included; g_Oberon and m_stage only point into it.
    std::vector<std::unique_ptr<RecordingArea>> m_areas;
    std::vector<platform::Message> m_seen;
    std::vector<uint32_t> m_menus;
    RecordingArea* m_stage = nullptr;
    int m_beeps = 0;
};

TEST_F(WinMenuTest, KeysMoveTheChoiceWrapAndCloseTheMenu)
{
    using platform::Key;
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::vector<int> commands;
        int closedWithoutChoice;
        int beeps;
        bool stillUp;
    };
    // The arrows stop on a greyed item as on any other. Four downs in a menu of three visit 0, 1,
    // 2 and then 0, so Return sends 4001; two downs rest on the greyed item 1, where Return only
    // beeps.
    const Case cases[] = {
        {"down chooses the first", {platform::kKeyDown, platform::kKeyReturn}, {4001}, 0, 0, false},
        {"down on the last wraps to the first",
         {platform::kKeyDown, platform::kKeyDown, platform::kKeyDown, platform::kKeyDown, platform::kKeyReturn},
         {4001}, 0, 0, false},
        {"up with no choice takes the last", {platform::kKeyUp, platform::kKeyReturn}, {4003}, 0, 0, false},
        {"up on the first wraps to the last", {platform::kKeyDown, platform::kKeyUp, platform::kKeyReturn}, {4003}, 0, 0, false},
        {"escape closes without a choice", {platform::kKeyDown, platform::kKeyEscape}, {}, 1, 0, false},
        {"alt closes without a choice", {platform::kKeyAlt}, {}, 1, 0, false},
        {"return with no choice closes", {platform::kKeyReturn}, {}, 1, 0, false},
        {"a greyed item beeps and stays up", {platform::kKeyDown, platform::kKeyDown, platform::kKeyReturn}, {}, 0, 1, true},
        {"other keys are swallowed", {platform::kKeySpace, static_cast<Key>('A')}, {}, 0, 0, true},
    };
    const uint32_t menu = PlainMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_seen.clear();
        m_beeps = 0;
        // The cursor is parked away from where the menu opens, and the move is handled before
        // that, so only the keys can make a choice.
        Windows().MoveMouse({500, 500});
        PumpPending();
        OpenThroughShell(menu, {40, 40});
        for (Key key : c.keys) {
            Windows().PressKey(key);
            Windows().ReleaseKey(key);
            PumpPending();
        }
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(ClosedWithoutChoice(), c.closedWithoutChoice);
        EXPECT_EQ(m_beeps, c.beeps);
        EXPECT_EQ(g_WinMenu->IsMenuUp(), c.stillUp);
        EXPECT_EQ(Get_ShlGlobals()->mPopupMenuUp, c.stillUp) << "mouse buttons are ignored only while a menu is up";
        EXPECT_FALSE(Get_DlgGlobals()->mPhotoRequest) << "the space key went to the menu, not to the camera";
        // Two of the cases leave the menu up; it has to go before the next one can open.
        g_WinMenu->KillMenuIfNeeded();
    }
}

TEST_F(WinMenuTest, ASpritesMenuOpensAtItsStagePointWhereverTheWindowStands)
{
    const uint32_t menu = PlainMenu();
    // Moving the window off the screen's corner makes stage, window and screen coordinates differ,
    // so a conversion left out would show.
    Windows().MoveWindow(MainWindow(), XRect(200, 150, 1224, 918));
    PumpPending();
    const XPoint stagePoint(125, 469);
    OpenThroughShell(menu, stagePoint);
    const XPoint origin = Get_ShlGlobals()->mStageOrigin;
    // A stage point becomes a window point by adding the stage's origin, and only then a screen
    // point.
    const XPoint screen =
        Windows().ClientToScreen(MainWindow(), XPoint(stagePoint.x + origin.x, stagePoint.y + origin.y));
    EXPECT_EQ(g_WinMenu->GetMenuRect().left, screen.x);
    EXPECT_EQ(g_WinMenu->GetMenuRect().top, screen.y);
    g_WinMenu->KillMenuIfNeeded();
}

TEST_F(WinMenuTest, ClicksChooseOrCloseAndTheOpeningReleaseIsIgnored)
{
    const uint32_t menu = PlainMenu();

    // The release of the button that opened the menu, where it was pressed, chooses nothing.
    const XPoint at(40, 40);
    // The cursor rests on the opening point beforehand, so the release that follows comes with no
    // movement and cannot be taken for a click on an item.
    Windows().MoveMouse(at);
    PumpPending();
    OpenThroughShell(menu, at);
    Windows().ReleaseButton(platform::MouseButton::kRight, at);
    PumpPending();
    EXPECT_TRUE(g_WinMenu->IsMenuUp());
    EXPECT_TRUE(Commands().empty());

    // Moving onto an item chooses it; a click takes it.
    Windows().MoveMouse(ItemPoint(2));
    PumpPending();
    EXPECT_EQ(g_WinMenu->GetChosenItem(), 2);
    Windows().Click(platform::MouseButton::kLeft, ItemPoint(2));
    PumpPending();
    EXPECT_EQ(Commands(), std::vector<int>{4003});
    EXPECT_FALSE(g_WinMenu->IsMenuUp());
    EXPECT_FALSE(m_app.mLeftButton) << "the click on the menu is not a click on the stage";

    // A click on the greyed item beeps and keeps the menu.
    OpenThroughShell(menu, at);
    Windows().Click(platform::MouseButton::kLeft, ItemPoint(1));
    PumpPending();
    EXPECT_EQ(m_beeps, 1);
    EXPECT_TRUE(g_WinMenu->IsMenuUp());

    // A click outside it closes it with 2145, whether the menu holds the mouse or not.
    const XRect stage = Windows().ClientRect(MainWindow());
    // Ten pixels in from the far corner of the window: still on the stage, but clear of the small
    // menu near the other corner.
    const XPoint elsewhere(stage.right - 10, stage.bottom - 10);
    Windows().Click(platform::MouseButton::kLeft, elsewhere);
    PumpPending();
    EXPECT_FALSE(g_WinMenu->IsMenuUp());
    EXPECT_EQ(ClosedWithoutChoice(), 1);
    EXPECT_FALSE(Get_ShlGlobals()->mPopupMenuUp);

    OpenThroughShell(menu, at);
    // With the capture given up, the click is no longer routed to the menu by holding the mouse,
    // and the menu must still close.
    Windows().ReleaseCapture();
    Windows().Click(platform::MouseButton::kRight, elsewhere);
    PumpPending();
    EXPECT_FALSE(g_WinMenu->IsMenuUp());
    EXPECT_EQ(ClosedWithoutChoice(), 2);
    EXPECT_FALSE(m_app.mRightButton) << "the closing click does not reach the stage";

    // So does the program losing the user.
    Windows().SetActive(true);
    PumpPending();
    OpenThroughShell(menu, at);
    Windows().SetActive(false);
    PumpPending();
    EXPECT_FALSE(g_WinMenu->IsMenuUp());
    EXPECT_EQ(ClosedWithoutChoice(), 3);
    // Still the one command from the first click: none of the three closings sent another.
    EXPECT_EQ(Commands(), std::vector<int>{4003});
}

TEST_F(WinMenuTest, AMenuOpensOnceAndAnEmptyOneNotAtAll)
{
    const uint32_t menu = PlainMenu();
    const uint32_t empty = XMenu::Create();
    m_menus.push_back(empty);
    OpenThroughShell(menu, {40, 40});
    const platform::WindowHandle window = g_WinMenu->GetMenuWindow();
    // A second request while a menu is up reports success but changes nothing: the same window
    // stays and still shows the first menu.
    EXPECT_TRUE(g_WinMenu->TLTrackPopupMenu(empty, {10, 10}, MainWindow()));
    EXPECT_EQ(g_WinMenu->GetMenuWindow(), window);
    EXPECT_EQ(g_WinMenu->GetOpenMenu(), menu);
    g_WinMenu->KillMenuIfNeeded();

    CShlGlobals* shl = Get_ShlGlobals();
    // The steps of OpenThroughShell are written out here because that helper insists on the menu
    // being up afterwards.
    shl->mOwnerDrawnPopup = true;
    ShellRequest request;
    request.kind = eShlReqOwnerDrawnPopupMenu;
    request.menu = empty;
    m_app.RunShellRequest(request);
    EXPECT_FALSE(g_WinMenu->IsMenuUp());
    EXPECT_FALSE(shl->mPopupMenuUp) << "a menu that never opened must not leave the mouse ignored";
}

TEST_F(WinMenuTest, ATallMenuShowsWhatFitsAndScrollsFromTheEdgeStrip)
{
    Get_ShlGlobals()->mWorkArea = XRect(0, 0, 1024, 300);
    const uint32_t handle = XMenu::Create();
    m_menus.push_back(handle);
    XMenu& menu = *XMenu::Find(handle);
    for (int i = 0; i < 40; ++i) menu.AppendItem(4100 + i, "Item " + std::to_string(i));
    OpenThroughShell(handle, {40, 10});

    const XRect shown = g_WinMenu->GetMenuRect();
    EXPECT_LE(shown.bottom, 300);
    EXPECT_EQ(g_WinMenu->GetFirstVisible(), 0);
    const int visible = g_WinMenu->GetLastVisible() + 1;
    // Only whole items count, so the division drops the remainder. With 40 items in a height of
    // 300 the rest has to be scrolled to.
    EXPECT_EQ(visible, (300 - 2 * WinMenu::kFrame) / WinMenu::kMenuHeight);

    // Resting in the bottom strip scrolls one item per tick of the scroll timer.
    Windows().MoveMouse({shown.left + 20, 300 - 3});
    PumpPending();
    // Entering the strip scrolls once at once, before any timer tick. The three ticks below then
    // take the first visible item from 1 to 4.
    EXPECT_EQ(g_WinMenu->GetFirstVisible(), 1);
    for (int tick = 0; tick < 3; ++tick) {
        Windows().AdvanceClock(WinMenu::kScrollPeriodMs);
        PumpPending();
    }
    EXPECT_EQ(g_WinMenu->GetFirstVisible(), 4);
    // Scrolling moves the range of shown items but keeps its length.
    EXPECT_EQ(g_WinMenu->GetLastVisible() - g_WinMenu->GetFirstVisible() + 1, visible);

    // The keys scroll the choice into view: up from no choice takes the last, down from there the first.
    Windows().MoveMouse({900, 150});
    PumpPending();
    // Leaving the menu drops the choice the mouse had made, and the keys below start from none.
    EXPECT_EQ(g_WinMenu->GetChosenItem(), -1);
    Windows().PressKey(platform::kKeyUp);
    PumpPending();
    EXPECT_EQ(g_WinMenu->GetLastVisible(), 39);
    // Item 39 is last, so the shown range starts at 39 - visible + 1, which is 40 - visible.
    EXPECT_EQ(g_WinMenu->GetFirstVisible(), 40 - visible);
    Windows().PressKey(platform::kKeyDown);
    PumpPending();
    EXPECT_EQ(g_WinMenu->GetFirstVisible(), 0);
    // The scroll timer leaves a choice made with the keys alone while the cursor rests away from the edges.
    Windows().AdvanceClock(2 * WinMenu::kScrollPeriodMs);
    PumpPending();
    EXPECT_EQ(g_WinMenu->GetChosenItem(), 0);
    Windows().PressKey(platform::kKeyReturn);
    PumpPending();
    EXPECT_EQ(Commands(), std::vector<int>{4100});
}

// A pet menu longer than the work area is tall breaks into columns side by side instead of scrolling: the items
// go down a column as far as the area takes them, then on from the top of the next column, and every pet shows.
TEST_F(WinMenuTest, ALongPetMenuBreaksIntoColumnsAndShowsEveryPet)
{
    Get_ShlGlobals()->mWorkArea = XRect(0, 0, 1024, 300);
    constexpr int kPets = 45;
    // The pets below are copies of the first breed's record, so there has to be one.
    ASSERT_GT(DownloadInfo::s_DownloadedKovi.GetCount(), 0);
    for (int i = 0; i < kPets; ++i) {
        // Pets of our first breed, whose icon their items show.
        LoadInfo info = DownloadInfo::s_DownloadedKovi[0];
        std::snprintf(info.name, sizeof info.name, "Pet %d", i);
        info.id = int16_t(3001 + i);
        // The two arrays run side by side: a pet's load record and its KoviInfo share one index,
        // so each pet is added to both.
        KoviInfo::s_AdoptedPetLoadInfo.Append(info);
        KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(new KoviInfo));
    }
    const uint32_t handle = XMenu::Create();
    m_menus.push_back(handle);
    ASSERT_EQ(PreparePopupMenu(handle, 3000, true), kPets);
    OpenThroughShell(handle, {40, 10});
    const XRect shown = g_WinMenu->GetMenuRect();
    EXPECT_GE(shown.top, 0);
    EXPECT_LE(shown.bottom, 300);
    EXPECT_EQ(g_WinMenu->GetFirstVisible(), 0);
    EXPECT_EQ(g_WinMenu->GetLastVisible(), kPets - 1) << "every pet shows";
    const XRect first = g_WinMenu->GetItemRect(0);
    int columns = 1;
    // Compares each item with the one before. Either it lies directly below in the same column, or
    // its top jumps back up, which marks a new column that must begin level with item 0 and to the
    // right of the last one.
    for (int i = 1; i < kPets; ++i) {
        const XRect r = g_WinMenu->GetItemRect(i), before = g_WinMenu->GetItemRect(i - 1);
        ASSERT_FALSE(r.IsEmpty()) << i;
        EXPECT_LE(r.bottom, shown.bottom) << i;
        if (r.top < before.top) {
            ++columns;
            EXPECT_EQ(r.top, first.top) << "a column starts at the top: " << i;
            EXPECT_GE(r.left, before.right) << "beside the one before: " << i;
        } else {
            EXPECT_EQ(r.left, before.left) << i;
            EXPECT_EQ(r.top, before.bottom) << i;
        }
    }
    EXPECT_GT(columns, 1);
    g_WinMenu->KillMenuIfNeeded();
    // The pets sit in static arrays that outlive the fixture, so they are released here or the
    // next test would see them.
    KoviInfo::DeallocateKoviInfoArray();
}

// A sprite that counts as a mouse, so that the stage menu gets its mice item.
class WinMenuTestMouse : public VrelSprite {
public:
    bool GetIsMice() const override { return true; }
};

// The stage menu's mice item ("Mouse" or "Both Mice") shows our mouse picture (bitmap 508 of the content) as
// both its pictures.
TEST_F(WinMenuTest, TheStageMenusMouseItemShowsOurMousePicture)
{
    WinMenuTestMouse mouse;
    std::strncpy(mouse.GetLoadInfo().name, "mouse", sizeof mouse.GetLoadInfo().name - 1);
    mouse.SetSessionID(160);
    mouse.SetDrawRect(XRect(0, 0, 10, 10));
    // The mouse is a local object. It has to be among the sprites while the menu is prepared and
    // is taken out right after, before any check can leave the test early.
    g_Oberon.AddVrel(mouse);
    const uint32_t handle = XMenu::Create();
    m_menus.push_back(handle);
    const int count = PreparePopupMenuOnStage(handle, 3000);
    g_Oberon.RemVrel(mouse);
    ASSERT_GE(count, 1);
    // The mice item is the last of the count lines that were added.
    const XMenuItem* item = XMenu::Find(handle)->ItemAt(count - 1);
    ASSERT_NE(item, nullptr);
    // The program's own mouse may be out beside ours.
    EXPECT_TRUE(item->caption == "Mouse" || item->caption == "Both Mice") << item->caption;
    ASSERT_NE(item->checkedBitmap, nullptr) << "the mouse item has a picture";
    EXPECT_EQ(item->uncheckedBitmap, item->checkedBitmap);
    const XPoint size = item->checkedBitmap->GetSize();
    EXPECT_EQ(size, XPoint(kMenuCheckWidth, kMenuCheckHeight));
    // A picture, not a plain square: it holds more than one colour.
    const uint8_t* bits = item->checkedBitmap->GetBits();
    const int bytes = item->checkedBitmap->GetDepth() / 8;
    bool varied = false;
    // Looks for a pixel that differs from the first one and stops when it finds one. Rows are
    // stepped by GetRowBytes, since a row can be longer than its pixels.
    for (int y = 0; y < size.y && !varied; ++y)
        for (int x = 0; x < size.x && !varied; ++x)
            varied = std::memcmp(bits + size_t(y) * item->checkedBitmap->GetRowBytes() + size_t(x * bytes), bits, size_t(bytes)) != 0;
    EXPECT_TRUE(varied);
}

TEST_F(WinMenuTest, TheChosenItemFlashesGreyedThenChosenBeforeTheMenuGoes)
{
    const uint32_t menu = PlainMenu();
    OpenThroughShell(menu, {40, 40});
    Windows().PressKey(platform::kKeyDown);
    PumpPending();
    // Draw requests reach the main window; the stage area sees them before the menu draws them.
    struct Watch : RecordingArea {
        using RecordingArea::RecordingArea;
        // One (selected, greyed) pair for each time item 0 is drawn, in order.
        std::vector<std::pair<bool, bool>> looks;
        int HandleWindozMessage(platform::WindowHandle w, uint32_t message, uintptr_t first, intptr_t second,
                                intptr_t& result) override
        {
            if (message == WinMenu::kMsgDrawItem) {
                const auto* record = reinterpret_cast<const WinMenu::DrawItemRecord*>(second);
                if (record->position == 0) looks.emplace_back(record->selected, record->greyed);
            }
            // Passing the message on returns false, so the menu still draws the item.
            return RecordingArea::HandleWindozMessage(w, message, first, second, result);
        }
    };
    // With a null list this area records no commands, so the 4001 checked at the end comes from
    // the stage area. Watch is added after the key press that made the choice, so that redraw is
    // not among the looks.
    m_areas.push_back(std::make_unique<Watch>("Watch", true, nullptr));
    Watch& watch = static_cast<Watch&>(*m_areas.back());
    g_Oberon.AddArea(watch);
    g_Oberon.SetNextArea("Watch");
    g_Oberon.RunTransitions();

    Windows().PressKey(platform::kKeyReturn);
    PumpPending();
    // Chosen and greyed first, then chosen as normal: two draws make up the flash.
    const std::vector<std::pair<bool, bool>> expected = {{true, true}, {true, false}};
    EXPECT_EQ(watch.looks, expected);
    EXPECT_EQ(Commands(), std::vector<int>{4001});
}

TEST_F(WinMenuTest, GotoMenuFitsHomeAndTravelScenesIntoTheRoom)
{
    struct Case {
        int home, travel;
        std::vector<std::pair<int, std::string>> scenes; // between the first and the third separator
    };
    // An id is its group's base plus the item's position in the menu. With 6 home scenes Beach is
    // item 8 and gets 11508; with 3 it is item 6 and gets 11506. Both crowded cases fill eleven
    // lines between the outer separators: the first shows 4 scenes of each group, the second 3 and
    // 6. The last case has room for all and needs no "More" line.
    const Case cases[] = {
        {6, 9,
         {{11102, "Attic"}, {11103, "Den"}, {11104, "Garden"}, {11105, "Porch"}, {11498, "More Home Scenes..."},
          {11004, ""}, {11508, "Beach"}, {11509, "Canyon"}, {11510, "Desert"}, {11511, "Forest"},
          {11998, "More Travel Scenes..."}}},
        {3, 9,
         {{11102, "Attic"}, {11103, "Den"}, {11104, "Garden"}, {11004, ""}, {11506, "Beach"}, {11507, "Canyon"},
          {11508, "Desert"}, {11509, "Forest"}, {11510, "Glacier"}, {11511, "Harbor"}, {11998, "More Travel Scenes..."}}},
        {2, 3, {{11102, "Attic"}, {11103, "Den"}, {11004, ""}, {11505, "Beach"}, {11506, "Canyon"}, {11507, "Desert"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.home << " home, " << c.travel << " travel");
        // The scenes of the case before leave the world, because the next case adds the same names
        // again. The stage stays, as it is the scene being shown.
        for (auto& area : m_areas)
            if (area.get() != m_stage) g_Oberon.RemoveArea(*area);
        DownloadInfo::s_DownloadedArea.Clear();
        AddScenes(c.home, c.travel);
        SetWorkAreaHeight(650);
        const auto items = GotoItems();
        ASSERT_GE(items.size(), c.scenes.size() + 2);
        EXPECT_EQ(items[0], std::make_pair(11000, std::string("Adoption Center")));
        EXPECT_EQ(items[1].first, WinMenu::kGotoSeparator);
        const std::vector<std::pair<int, std::string>> scenes(items.begin() + 2, items.begin() + 2 + c.scenes.size());
        EXPECT_EQ(scenes, c.scenes);
        EXPECT_EQ(items[2 + c.scenes.size()].first, WinMenu::kGotoSeparator);
        EXPECT_EQ(items[3 + c.scenes.size()], std::make_pair(11003, std::string("Editor")));
        EXPECT_EQ(items.back(), std::make_pair(11021, std::string("Exit")));
    }
}

TEST_F(WinMenuTest, GotoMenuLeavesOutScenesThatAreNotOffered)
{
    // The second argument makes the scene report itself as needed. Such scenes are left out of the
    // menu, with "Family Room" as the exception.
    AddScene("Workshop", true, true);               // a built-in scene
    AddScene("Family Room", true, true);            // built in, but always offered
    AddScene("Nursery", false, true);               // never offered
    AddScene("Secret", false, true, kNotInMenu);    // kept out by its flag
    AddScene("Lagoon", false, true, kTravel);
    LoadInfo unloaded;
    std::snprintf(unloaded.name, sizeof unloaded.name, "Nowhere");
    DownloadInfo::s_DownloadedArea.Append(unloaded); // no area of that name
    SetWorkAreaHeight(768);
    std::vector<std::string> texts;
    // The range covers the lines of home and travel scenes and leaves out fixed ones such as 11000
    // and 11021.
    for (const auto& [id, text] : GotoItems())
        if (id >= WinMenu::kHomeSceneFirst && id < 12000) texts.push_back(text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Family Room", "Lagoon"}));
}

TEST_F(WinMenuTest, ASceneNameFillingItsWholeFieldStillFindsItsIcon)
{
    const std::string name(sizeof LoadInfo{}.name, 'W');
    // Not catalogued through AddScene, because its snprintf would cut the last character to make
    // room for a terminator. The entry is filled by hand below instead.
    AddScene(name, false, false);
    g_Oberon.SetAreaIcon(name.c_str(), MakeIcon(3));
    LoadInfo info;
    std::memset(info.name, 'W', sizeof info.name); // no terminator: the next field follows at once
    // A read of the name that did not stop at the field's size would run on into these bytes and
    // ask for an icon under a name nobody registered.
    std::snprintf(info.BName, sizeof info.BName, "Wide");
    DownloadInfo::s_DownloadedArea.Append(info);
    SetWorkAreaHeight(768);
    const XMenuItem* scene = nullptr;
    for (const XMenuItem& item : XMenu::Find(g_WinMenu->GetGotoMenu())->Items())
        if (item.id >= WinMenu::kHomeSceneFirst && item.id < WinMenu::kHomeGroup) scene = &item;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->checkedBitmap, g_Oberon.LoadAreaIcon(name.c_str()));
    // Two null pointers would pass the comparison above, so the picture is also checked to exist.
    EXPECT_NE(scene->checkedBitmap, nullptr);
}

TEST_F(WinMenuTest, CustomScenesMenuWithoutScenesHoldsOneGreyedLine)
{
    SetWorkAreaHeight(768);
    const XMenu* custom = XMenu::Find(g_WinMenu->GetCustomSceneMenu());
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->GetItemCount(), 1);
    EXPECT_EQ(custom->Items()[0].id, WinMenu::kNoCustomScenes);
    EXPECT_EQ(custom->Items()[0].caption, "There are no Custom Scenes");
    // The same menu hangs under the Goto menu's custom item, so changes to it show there as well.
    EXPECT_EQ(XMenu::Find(g_WinMenu->GetGotoMenu())->FindItem(IDM_GOTO_CUSTOM)->submenu, custom->Handle());
    // The line's greying is checked after this call, which is what sets the enabled states.
    g_WinMenu->SetGotoMenuEnableState();
    EXPECT_FALSE(custom->Items()[0].enabled);
}

TEST_F(WinMenuTest, TheCurrentSceneIsGreyedAndTheOthersEnabled)
{
    AddScenes(2, 2);
    AddScene("Fullscreen", true, false);
    SetWorkAreaHeight(768);
    // Collects the texts of the disabled items. Separators are skipped because they are disabled
    // at all times, which is checked further down.
    auto greyed = [] {
        std::vector<std::string> names;
        for (const XMenuItem& item : XMenu::Find(g_WinMenu->GetGotoMenu())->Items())
            if (!item.enabled && item.id != WinMenu::kGotoSeparator) names.push_back(g_WinMenu->GetGotoText(item.itemData));
        return names;
    };
    g_Oberon.SetNextArea("Fullscreen");
    g_Oberon.RunTransitions();
    g_WinMenu->SetGotoMenuEnableState();
    // The Goto menu has no line called "Fullscreen": that scene goes by the text "Desktop".
    EXPECT_EQ(greyed(), std::vector<std::string>{"Desktop"});
    g_Oberon.SetNextArea("Canyon");
    g_Oberon.RunTransitions();
    // The states are worked out only when asked for, so the call is repeated after the scene
    // changes. It also has to enable "Desktop" again, or two names would come back.
    g_WinMenu->SetGotoMenuEnableState();
    EXPECT_EQ(greyed(), std::vector<std::string>{"Canyon"});
    for (const XMenuItem& item : XMenu::Find(g_WinMenu->GetGotoMenu())->Items()) {
        if (item.id != WinMenu::kGotoSeparator) continue;
        EXPECT_FALSE(item.enabled) << "separators are never choices";
    }
}

TEST_F(WinMenuTest, ChoosingASceneGoesThroughItsWayInWhenThereIsOne)
{
    AddScenes(1, 2);
    // A scene called like another with "Trn" at the end is its way in. Beach gets one here and
    // Canyon does not, so the second choice leads straight to the scene.
    AddScene("BeachTrn", true, false);
    SetWorkAreaHeight(768);
    int beach = 0, canyon = 0;
    // The ids shift with the number of lines above them, so they are looked up by text.
    for (const auto& [id, text] : GotoItems()) {
        if (text == "Beach") beach = id;
        if (text == "Canyon") canyon = id;
    }
    ASSERT_NE(beach, 0);
    ASSERT_NE(canyon, 0);
    // Through the shell's command handling, as the menu sends it.
    Windows().SendMessage(MainWindow(), platform::kMsgCommand, static_cast<uintptr_t>(beach), 0);
    // The command only sets where to go next; the transition itself is not run, so the way in can
    // be read here.
    ASSERT_NE(g_Oberon.GetNextArea(), nullptr);
    EXPECT_STREQ(g_Oberon.GetNextArea()->GetName(), "BeachTrn");
    Windows().SendMessage(MainWindow(), platform::kMsgCommand, static_cast<uintptr_t>(canyon), 0);
    EXPECT_STREQ(g_Oberon.GetNextArea()->GetName(), "Canyon");
}

TEST_F(WinMenuTest, ChoosingAnItemWithAMenuOpensThatMenu)
{
    SetWorkAreaHeight(768);
    OpenThroughShell(g_WinMenu->GetGotoMenu(), {40, 40});
    const auto items = GotoItems();
    // ItemPoint wants a position in the menu, not an id, so the item's index is searched for.
    int custom = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].first == IDM_GOTO_CUSTOM) custom = static_cast<int>(i);
    ASSERT_GE(custom, 0);
    Windows().Click(platform::MouseButton::kLeft, ItemPoint(custom));
    PumpPending();
    EXPECT_TRUE(g_WinMenu->IsMenuUp());
    EXPECT_EQ(g_WinMenu->GetOpenMenu(), g_WinMenu->GetCustomSceneMenu());
    // The click is answered by the second menu itself, so the stage is sent nothing and the mouse
    // stays with the menus.
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(Get_ShlGlobals()->mPopupMenuUp);
}

// The item's pixel at a point of a 24-bit port, 0xRRGGBB.
uint32_t WinMenuPixelAt(XDrawPort& port, int x, int y)
{
    // The port keeps its bottom row first and stores blue, green, red. In a port 100 high, y = 5
    // is read from row 94.
    const uint8_t* p = port.GetBits() + size_t(port.GetSize().y - 1 - y) * port.GetRowBytes() + size_t(3 * x);
    return uint32_t(p[2] << 16 | p[1] << 8 | p[0]);
}

uint32_t PaletteRgb(int index)
{
    // Palette entry in the same 0xRRGGBB form as WinMenuPixelAt, so the two can be compared
    // directly.
    const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[index];
    return uint32_t(q.red << 16 | q.green << 8 | q.blue);
}

TEST_F(WinMenuTest, SpritePopupItemsShowTheirBoxesStampPictureAndGreying)
{
    auto picture = MakeIcon(4);
    const uint32_t handle = XMenu::Create();
    m_menus.push_back(handle);
    XMenu& menu = *XMenu::Find(handle);
    menu.AppendItem(4001, "Ball");
    menu.ItemAt(0)->itemData = WinMenu::kItemStamp | WinMenu::kItemPinkBox | WinMenu::kItemBoxShown;
    menu.AppendItem(4002, "Bone");
    menu.ItemAt(1)->itemData = WinMenu::kItemBoxShown;
    // The item only borrows the picture, which therefore has to live until the last drawing below.
    menu.ItemAt(1)->checkedBitmap = picture.get();
    menu.AppendItem(4003, "Sock");
    menu.ItemAt(2)->enabled = false;

    // The chosen item grows to show its picture under its text.
    WinMenu::MeasureItemRecord measure;
    measure.menu = handle;
    measure.position = 1;
    g_WinMenu->DoWMMeasureItem(measure);
    EXPECT_EQ(measure.height, WinMenu::kMenuHeight);
    measure.chosen = true;
    g_WinMenu->DoWMMeasureItem(measure);
    // The 24 added is the height of the picture from MakeIcon. Not chosen, the same item keeps the
    // plain height.
    EXPECT_EQ(measure.height, WinMenu::kMenuHeight + 24);

    XDrawPort port;
    const XRect size(0, 0, 150, 100);
    port.XInitPort(&size, 24, false, true, false);
    // Draws an item straight into the port with no menu open. Each call uses the whole port, so
    // the pixels read afterwards belong to the latest call. The look comes from the flags passed
    // in, so greyed is given separately from the item's own enabled state.
    auto draw = [&](int position, bool selected, bool greyed) {
        WinMenu::DrawItemRecord record;
        record.port = &port;
        record.rect = size;
        record.menu = handle;
        record.position = position;
        record.id = menu.ItemAt(position)->id;
        record.selected = selected;
        record.greyed = greyed;
        g_WinMenu->DoWMDrawItem(record);
    };
    const uint32_t highlight = PaletteRgb(XDrawPort::GetSysColorIndex(eSysHighlight));
    const uint32_t menuColour = PaletteRgb(XDrawPort::GetSysColorIndex(eSysMenu));

    draw(0, false, false);
    EXPECT_EQ(WinMenuPixelAt(port, 5, 5), 0xF09EB7u) << "pink box";
    EXPECT_EQ(WinMenuPixelAt(port, 57, 50), menuColour) << "no stamp unless chosen";
    draw(0, true, false);
    EXPECT_EQ(WinMenuPixelAt(port, 57, 50), 0xFF0000u) << "the stamp paints its banner red";
    EXPECT_EQ(WinMenuPixelAt(port, 140, 90), highlight);

    draw(1, false, false);
    EXPECT_EQ(WinMenuPixelAt(port, 5, 5), 0x82CAFFu) << "light-blue box";
    draw(1, true, false);
    // Centred across the item under the first line.
    EXPECT_EQ(WinMenuPixelAt(port, 75, WinMenu::kMenuHeight + 12), WinMenuPixelAt(*picture, 12, 12));

    draw(2, true, true);
    // Dithering blackens alternate pixels, so of two neighbours one is black and the other keeps
    // the highlight colour.
    EXPECT_EQ(WinMenuPixelAt(port, 140, 90), 0u) << "a greyed chosen item is dithered";
    EXPECT_EQ(WinMenuPixelAt(port, 141, 90), highlight);
}

TEST_F(WinMenuTest, ColourItemsShowTheirRampAndMarkTheCurrentColour)
{
    struct PaintCan : VrelSprite {
        int GetColor() const override { return 3; }
    } can;
    // The menu asks this sprite for the colour to mark. It is a local object, so the global is set
    // back to null before the test ends.
    Get_ShlGlobals()->mPopupTarget = &can;
    const uint32_t handle = XMenu::Create();
    m_menus.push_back(handle);
    XMenu& menu = *XMenu::Find(handle);
    // The ids follow each other from position 0, so an item's position is also the number of its
    // ramp.
    for (int id = IDM_POPUP_FIRST; id <= IDM_POPUP_LAST; ++id) menu.AppendItem(id, "");
    XDrawPort port;
    const XRect size(0, 0, 75, 18);
    port.XInitPort(&size, 24, false, true, false);
    // Ramp 3 is the sprite's own colour and ramp 2 is not, so one marked and one plain item are
    // drawn.
    for (int ramp : {2, 3}) {
        WinMenu::DrawItemRecord record;
        record.port = &port;
        record.rect = size;
        record.menu = handle;
        record.position = ramp;
        record.id = IDM_POPUP_FIRST + ramp;
        g_WinMenu->DoWMDrawItem(record);
        // Two pixels are left free on each side, and the remaining 71 are shared by ten bands.
        // Band 1 starts at 2 + 7 = 9 and band 9 at 2 + 63 = 65; for ramp 3 they show the entries
        // 40 to 49.
        const int inner = 75 - 4;
        for (int j = 0; j < 10; ++j)
            EXPECT_EQ(WinMenuPixelAt(port, 2 + j * inner / 10, 9), PaletteRgb(10 * ramp + 10 + j)) << ramp << " " << j;
        // The corner lies outside the bands, so it shows the background, which is what tells the
        // current colour from the others.
        const ESysColor back = ramp == 3 ? eSysHighlightText : eSysMenu;
        EXPECT_EQ(WinMenuPixelAt(port, 0, 0), PaletteRgb(XDrawPort::GetSysColorIndex(back))) << ramp;
    }
    Get_ShlGlobals()->mPopupTarget = nullptr;
}

TEST_F(WinMenuTest, OpenGotoMenuMatchesTheCommittedPicture)
{
    AddScenes(6, 9);
    // The stage window spans the screen, as a scene on the desktop has it: the work area is the limit.
    Windows().MoveWindow(MainWindow(), XRect(0, 0, 1024, 768));
    SetWorkAreaHeight(650);
    g_Oberon.SetNextArea("Desert");
    g_Oberon.RunTransitions();
    // Greys the line of the scene now shown, and so has to come after the transition and before
    // the menu opens.
    g_WinMenu->SetGotoMenuEnableState();
    Windows().MoveMouse({60, 40});
    PumpPending();
    OpenThroughShell(g_WinMenu->GetGotoMenu(), {60, 40});
    // The second home scene chosen; "Desert", the scene shown now, greyed.
    Windows().MoveMouse(ItemPoint(3));
    PumpPending();
    // Item 0 is the Adoption Center and item 1 a separator, so the home scenes start at 2 and item
    // 3 is Den.
    ASSERT_EQ(g_WinMenu->GetChosenItem(), 3);

    XDrawPort* port = g_WinMenu->GetMenuPort();
    ASSERT_NE(port, nullptr);
    const XRect where = g_WinMenu->GetMenuRect();
    EXPECT_LE(where.bottom, 650);
    // It is laid over the stage window.
    const XPoint mid = Windows().ScreenToClient(MainWindow(), {where.left + where.Width() / 2, where.top + where.Height() / 2});
    // The middle pixel of the menu's own port, counted from the bottom row up. The presenter must
    // show the same colour at that place of the window, which proves that the menu is really on
    // view and not only drawn in its port.
    const uint8_t* p = port->GetBits() + size_t(port->GetSize().y - 1 - where.Height() / 2) * port->GetRowBytes() +
                       size_t(3 * (where.Width() / 2));
    EXPECT_EQ(m_presenter.ShownPixel(mid.x, mid.y), uint32_t(p[2] << 16 | p[1] << 8 | p[0]));

    const palettepng::Image actual = palettepng::Capture(*port);
    // The whole menu is compared with the stored picture, so a change to its layout, colours or
    // icons has to come with a new picture.
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/goto_menu.png", actual);
}

} // namespace
} // namespace shelltest
