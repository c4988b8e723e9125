/*
 * Tests the world manager g_Oberon: switching areas, deleting marked sprites, freeing modules,
 * passing on window messages, saving and restoring the area, and area icons. The helper areas and
 * sprites append what happens to them to g_log, so one string comparison checks both which steps
 * ran and their order. Areas made through MakeLoggingArea belong to the fixture and are taken off
 * the manager's list before they die. Tests that call KillOberon make their areas with new
 * instead, because that call deletes every area still listed.
 */
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/ResourcePack.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area_ScreenSaver.h"
#include "Kovi/world/PetModule.h"
#include "Platform/Trace.h"
#include "WorldFixture.h"

#include <string>
#include "Support/BmpMaker.h"
#include "Support/RenderTestSupport.h"
#include "Support/TestBreed.h"

namespace worldtest {
namespace {

// Shared by all the helpers below. Entering an area logs too, so a test clears this after its
// set-up and just before the step it checks.
std::string g_log;

// An area that logs being entered, left and updated.
class LoggingArea : public TestArea {
public:
    using TestArea::TestArea;
    // The entry is logged before the base class does its work, and the sprite is marked after it.
    // The mark therefore appears in the middle of a switch, where only a deletion pass that
    // follows the entry can act on it.
    void RealGoToArea() override
    {
        g_log += std::string("enter ") + GetName() + "; ";
        Area::RealGoToArea();
        if (markOnEntry) markOnEntry->SetShouldIBeDeleted(true);
    }
    void RealExitArea() override
    {
        g_log += std::string("exit ") + GetName() + "; ";
        Area::RealExitArea();
    }
    void RunUpdate() override
    {
        g_log += std::string("update ") + GetName() + "; ";
        Area::RunUpdate();
    }
    // Not owned. The deletion pass after the entry destroys the sprite, so an area must not be
    // entered a second time with this still set.
    VrelSprite* markOnEntry = nullptr;
};

// A sprite that logs its deletion and counts it.
class Mortal : public VrelSprite {
public:
    // The name can still be read here because the base part, which holds the load info, is
    // destroyed only after this body has run.
    ~Mortal() override
    {
        g_log += std::string("delete ") + GetLoadInfo().name + "; ";
        ++deaths;
    }
    // Static, so it outlives a test; SetUp puts it back to zero.
    static inline int deaths = 0;
};

// A pet that logs its deletion.
class MortalPet : public TestBreed<> {
public:
    // Logs without adding to Mortal::deaths, so a test that mixes both kinds can count the linked
    // sprites alone.
    ~MortalPet() override { g_log += std::string("delete ") + GetLoadInfo().name + "; "; }
};

// Makes a sprite on the heap and registers it without placing it in the current area. The manager
// deletes it once it is marked, so the returned pointer is good only until the deletion pass that
// follows the mark.
template <class T>
T* Registered(const char* name, int16_t id)
{
    auto* sprite = new T;
    sprite->SetLoadInfo(LoadInfo(id, name));
    g_Oberon.AddVrel(*sprite);
    return sprite;
}

// A module over an empty pack: enough to be listed, queued and freed.
alignas(8) const uint8_t kEmptyPack[ResourcePackLayout::kHeaderSize] = {
    'K', 'O', 'V', 'I', 'P', 'A', 'C', 'K', 1, 0, 0, 0, ResourcePackLayout::kHeaderSize, 0, 0, 0,
};

class OberonTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_log.clear();
        Mortal::deaths = 0;
    }
    // The areas leave the manager's list before the vector destroys them, otherwise the list would
    // point at dead objects. Modules still queued are freed next, and the base fixture goes last
    // because the earlier steps need its world.
    void TearDown() override
    {
        for (auto& area : m_logging) g_Oberon.RemoveArea(*area);
        m_logging.clear();
        XLibraryList::s_FreeDLLs();
        WorldTest::TearDown();
    }
    // The vector holds pointers, so the returned reference stays good when later calls make it
    // grow. A test using these areas must not call KillOberon, which would delete what the vector
    // also owns.
    LoggingArea& MakeLoggingArea(const char* name)
    {
        m_logging.push_back(std::make_unique<LoggingArea>(name));
        LoggingArea& area = *m_logging.back();
        g_Oberon.AddArea(area);
        area.InitHost(eOpenAll, false, 0);
        return area;
    }
    // SetNextArea only records the choice, found by name, so the area must have been added first.
    // RunTransitions then makes the switch at once, without a frame.
    void Enter(Area& area)
    {
        g_Oberon.SetNextArea(area.GetName());
        g_Oberon.RunTransitions();
    }
    std::vector<std::unique_ptr<LoggingArea>> m_logging;
};

// One tick with a switch pending must run two deletion passes: Old is marked before the tick and
// goes between exit and entry, while Fresh is marked by the entry itself and goes after it. No
// update may appear in the log, since the new area first runs in the next tick.
TEST_F(OberonTest, ASwitchTickDrawsNothingAndRunsExitDeletionEnterDeletion)
{
    // The module's end deletes every area, so these belong to the world.
    auto* yardArea = new LoggingArea("Yard");
    auto* porchArea = new LoggingArea("Porch");
    for (LoggingArea* area : {yardArea, porchArea}) {
        g_Oberon.AddArea(*area);
        area->InitHost(eOpenAll, false, 0);
    }
    LoggingArea& yard = *yardArea;
    LoggingArea& porch = *porchArea;
    Enter(yard);
    Mortal* old = Registered<Mortal>("Old", 200);
    Mortal* fresh = Registered<Mortal>("Fresh", 201);
    // Porch marks Fresh while it is being entered, which is what makes the second deletion pass
    // visible in the log.
    porch.markOnEntry = fresh;
    old->SetShouldIBeDeleted(true);
    g_log.clear();

    PetModule module;
    g_Oberon.SetNextArea("Porch");
    module.DoDrawFrame();
    EXPECT_EQ(g_log, "exit Yard; delete Old; enter Porch; delete Fresh; ");
    EXPECT_EQ(g_Oberon.GetCurrentArea(), &porch);
    EXPECT_EQ(g_Oberon.GetPreviousArea(), &yard);

    g_log.clear();
    module.DoDrawFrame();
    EXPECT_EQ(g_log, "update Porch; ") << "the next tick runs the new area";
    g_log.clear();
    // Shutdown leaves the current area before deleting the list, so Porch logs one exit. Yard was
    // left earlier and logs nothing more.
    g_Oberon.KillOberon();
    EXPECT_EQ(g_log, "exit Porch; ");
    EXPECT_EQ(g_Oberon.GetAreas().GetCount(), 0);
}

// SetNextArea returns the area it found even when that is the current one. RunTransitions compares
// the choice with the current area and reports false when they are equal or when there is no
// choice, so no exit or entry is logged.
TEST_F(OberonTest, ChoosingTheCurrentAreaChangesNothing)
{
    LoggingArea& yard = MakeLoggingArea("Yard");
    Enter(yard);
    g_log.clear();
    EXPECT_EQ(g_Oberon.SetNextArea("Yard"), &yard);
    EXPECT_FALSE(g_Oberon.RunTransitions());
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(g_Oberon.GetCurrentArea(), &yard);

    // An unknown name clears the choice; a name in another letter case is another name.
    EXPECT_EQ(g_Oberon.SetNextArea("yard"), nullptr);
    EXPECT_EQ(g_Oberon.GetNextArea(), nullptr);
    EXPECT_FALSE(g_Oberon.RunTransitions());
    EXPECT_EQ(g_Oberon.GetCurrentArea(), &yard);
}

TEST_F(OberonTest, ATransitionReachesItsTargetAndTheNextTickStaysThere)
{
    LoggingArea& yard = MakeLoggingArea("Yard");
    LoggingArea& beach = MakeLoggingArea("Beach");
    Enter(yard);
    g_log.clear();
    ASSERT_EQ(g_Oberon.SetNextArea("Beach"), &beach);
    EXPECT_TRUE(g_Oberon.RunTransitions());
    EXPECT_EQ(g_Oberon.GetCurrentArea(), &beach);
    EXPECT_EQ(g_Oberon.GetNextArea(), &beach) << "the target stays set and equals the current area";
    // The choice is not cleared by the switch. It now equals the current area, and that equality
    // keeps the second call from entering Beach again.
    EXPECT_FALSE(g_Oberon.RunTransitions());
    EXPECT_EQ(g_log, "exit Yard; enter Beach; ");
}

// Deleting a pet also deletes the sprite whose identifier stands in mLinkedSpriteID, and does so
// before the pet itself. Rex and Tip both name 300: Toy goes with Rex, and Tip's link then finds
// nothing, which must do no harm.
TEST_F(OberonTest, ALinkedSpriteIsDeletedOnceWhateverLinksToIt)
{
    LoggingArea& yard = MakeLoggingArea("Yard");
    Enter(yard);
    Registered<Mortal>("Toy", 300);
    MortalPet* rex = Registered<MortalPet>("Rex", 301);
    MortalPet* tip = Registered<MortalPet>("Tip", 302);
    Mortal* kept = Registered<Mortal>("Kept", 303);
    rex->mLinkedSpriteID = 300;
    tip->mLinkedSpriteID = 300;
    rex->SetShouldIBeDeleted(true);
    tip->SetShouldIBeDeleted(true);
    g_log.clear();
    g_Oberon.FixShouldIBeDeleted();
    // Toy is the only Mortal that may have died here; the two pets log their end but are not
    // counted.
    EXPECT_EQ(Mortal::deaths, 1) << g_log;
    EXPECT_EQ(g_log, "delete Toy; delete Rex; delete Tip; ");

    // A linked sprite already marked dies once, in its own place.
    MortalPet* max = Registered<MortalPet>("Max", 304);
    max->mLinkedSpriteID = 303;
    // Kept was registered before Max, so the pass reaches it first by its own mark. Max's link to
    // 303 must then not delete it again, and the count of 2, Toy and Kept, shows that it did not.
    kept->SetShouldIBeDeleted(true);
    max->SetShouldIBeDeleted(true);
    g_log.clear();
    g_Oberon.FixShouldIBeDeleted();
    EXPECT_EQ(g_log, "delete Kept; delete Max; ");
    EXPECT_EQ(Mortal::deaths, 2);
}

// Footprints are made and deleted every few frames for as long as the program runs: each passes through the crib
// on its way in and on its way out, and the crib must not keep a slot for each.
TEST_F(OberonTest, SpritesThatComeAndGoLeaveNoSlotsBehindInTheCrib)
{
    TestArea& crib = MakeArea("Crib");
    LoggingArea& yard = MakeLoggingArea("Yard");
    Enter(yard);
    Mortal* stays = Registered<Mortal>("Stays", 399);
    // Taken after Stays was registered, so the figure already includes it and the loop must come
    // back to exactly this number.
    const int before = crib.GetHostSprites().GetCount();
    for (int i = 0; i < 50; ++i) {
        // The identifiers run from 400 to 449, clear of the 399 that Stays has.
        Mortal* print = Registered<Mortal>("Print", int16_t(400 + i));
        g_Oberon.MoveVrelToHost(*print, yard, -1);
        g_Oberon.Run();
        print->SetShouldIBeDeleted(true);
        // Marking a sprite takes it out of its scene and puts it in the crib at once; the next Run
        // is what deletes it there.
        EXPECT_EQ(print->GetInHost(), &crib);
        g_Oberon.Run();
    }
    EXPECT_EQ(Mortal::deaths, 50);
    EXPECT_EQ(crib.GetHostSprites().GetCount(), before);
    // What stays in the crib is still found where the list says it is, and leaves it cleanly.
    ASSERT_EQ(stays->GetInHost(), &crib);
    // A sprite remembers its own slot in its host's list. When the crib gives up slots, the
    // remembered index of each sprite that stays must still lead back to that sprite, or a later
    // removal would hit the wrong entry.
    EXPECT_EQ(crib.GetHostSprites()[stays->GetHostIndex()], stays);
    stays->SetShouldIBeDeleted(true);
    g_Oberon.Run();
    EXPECT_EQ(Mortal::deaths, 51);
}

TEST_F(OberonTest, AModuleIsFreedInThePassDeletingItsLastSprite)
{
    // Empties the queue of anything left from before, so that the counts below speak of this
    // test's module alone.
    XLibraryList::s_FreeDLLs();
    HINSTANCE module = LoadedModule::OpenEmbedded({kEmptyPack, sizeof kEmptyPack}, "test module");
    ASSERT_NE(module, nullptr);
    auto* first = new Mortal;
    auto* second = new Mortal;
    first->DoInitDownload(LoadInfo(-1, "First"), new XLibraryListSmall(module));
    // The clone gives the second sprite a list of its own on the same module, so the module has
    // two users and must outlive the first of them.
    second->DoInitDownload(LoadInfo(-1, "Second"), first->GetLibraryList()->Clone());
    g_Oberon.AddVrel(*first);
    g_Oberon.AddVrel(*second);

    first->SetShouldIBeDeleted(true);
    g_Oberon.FixShouldIBeDeleted();
    EXPECT_EQ(XLibraryList::s_DLLsToFree.GetCount(), 0) << "a sprite still uses it";

    second->SetShouldIBeDeleted(true);
    g_Oberon.FixShouldIBeDeleted();
    // Freed in this pass: nothing is left queued (the sanitizer sees a module never freed).
    EXPECT_EQ(XLibraryList::s_DLLsToFree.GetCount(), 0);
    EXPECT_EQ(Mortal::deaths, 2);
}

// Covers what Run does in an ordinary frame: it numbers the sprites in the scene, updates the
// area, fills the draw list, and drops a grab that is held while no button is down.
TEST_F(OberonTest, AFrameRenumbersRunsTheAreaAndReleasesAStrayGrab)
{
    LoggingArea& yard = MakeLoggingArea("Yard");
    Enter(yard);
    VrelSprite& a = MakeSprite("A", 400);
    VrelSprite& b = MakeSprite("B", 401);
    g_Oberon.AddVrel(a);
    g_Oberon.AddVrel(b);
    g_Oberon.MoveVrelToHere(a, -1);
    g_Oberon.MoveVrelToHere(b, -1);
    VrelSprite::s_UserGrab = &a;
    std::vector<std::string> lines;
    // The sink refers to the local vector, so it is taken away again right after the frame, before
    // the vector can go out of scope.
    platform::SetTraceSink([&lines](unsigned, const char* text) { lines.emplace_back(text); });
    g_log.clear();
    g_Oberon.Run();
    platform::SetTraceSink(nullptr);
    EXPECT_EQ(g_log, "update Yard; ");
    EXPECT_EQ(a.GetWorldIndex() + b.GetWorldIndex(), 1) << "numbered 0 and 1";
    EXPECT_EQ(g_Oberon.GetDrawList().GetCount(), 2);
    EXPECT_EQ(VrelSprite::s_UserGrab.get(), nullptr);
    int banner = 0;
    for (const std::string& line : lines)
        if (line.find("For some reason something thought it was being held!") != std::string::npos) ++banner;
    // Dropping the grab is reported once in the trace, not once for each sprite.
    EXPECT_EQ(banner, 1);

    // While a button is down the grab stays.
    VrelSprite::s_UserGrab = &a;
    // Entry 0 is the button's present state. With it set, the same grab that was dropped a moment
    // ago must survive the frame.
    Get_ShlGlobals()->mLeftButtonHistory[0] = true;
    g_Oberon.Run();
    EXPECT_EQ(VrelSprite::s_UserGrab.get(), &a);
    // The grab is static and would otherwise still name this test's sprite after the test has
    // ended.
    VrelSprite::s_UserGrab = nullptr;
}

TEST_F(OberonTest, MovingASpriteAlreadyInTheSceneHereLiftsItOnTop)
{
    LoggingArea& yard = MakeLoggingArea("Yard");
    Enter(yard);
    VrelSprite& a = MakeSprite("A", 400);
    VrelSprite& b = MakeSprite("B", 401);
    g_Oberon.AddVrel(a);
    g_Oberon.AddVrel(b);
    g_Oberon.MoveVrelToHere(a, -1);
    g_Oberon.MoveVrelToHere(b, -1);
    // Confirms that A starts below B, so the later comparison can only hold because of the second
    // move. A higher world index means nearer the top.
    ASSERT_LT(a.GetWorldIndex(), b.GetWorldIndex());
    g_Oberon.MoveVrelToHere(a, -1);
    EXPECT_EQ(a.GetInHost(), &yard);
    EXPECT_GT(a.GetWorldIndex(), b.GetWorldIndex()) << "taken out and added again on top";
}

TEST_F(OberonTest, MessagesGoToTheAreasInOrderUntilOneTakesIt)
{
    // Logs each message it is offered but takes only 999, returning 1 and filling in the result.
    // Returning 0 passes the message on to the next area.
    struct Taker : TestArea {
        using TestArea::TestArea;
        int HandleWindozMessage(platform::WindowHandle, uint32_t message, uintptr_t, intptr_t, intptr_t& result) override
        {
            g_log += std::string(GetName()) + " ";
            if (message != 999) return 0;
            result = 7;
            return 1;
        }
    };
    // These live on the stack, so the test removes them from the manager at its end instead of
    // leaving them to be deleted.
    Taker first("First"), second("Second"), third("Third");
    for (Taker* t : {&first, &second, &third}) g_Oberon.AddArea(*t);
    intptr_t result = 0;
    EXPECT_EQ(g_Oberon.HandleWindozMessage(1, 998, 0, 0, result), 0);
    EXPECT_EQ(g_log, "First Second Third ");
    g_log.clear();
    EXPECT_EQ(g_Oberon.HandleWindozMessage(1, 999, 0, 0, result), 1);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(g_log, "First ");

    // The size-limits query is the world's: the area's limits, the maximised window centred in the work area.
    Enter(first);
    Get_ShlGlobals()->mWorkArea = XRect(0, 0, 1280, 1024);
    platform::WindowSizeLimits limits;
    limits.maxPosition = XPoint(-4, -4);
    g_log.clear();
    // The limits travel as a pointer in the last message parameter. The empty log afterwards shows
    // that the manager answered by itself and offered the message to no area.
    EXPECT_EQ(g_Oberon.HandleWindozMessage(1, platform::kMsgGetSizeLimits, 0, reinterpret_cast<intptr_t>(&limits), result), 1);
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(limits.minTrack, XPoint(560, 440));
    EXPECT_EQ(limits.maxTrack, XPoint(1024, 768));
    // The work area is 1280 x 1024 and the largest window 1024 x 768, so centring gives (1280 -
    // 1024) / 2 = 128 across and (1024 - 768) / 2 = 128 down. The -4, -4 set beforehand is
    // overwritten.
    EXPECT_EQ(limits.maxPosition, XPoint(128, 128));
    for (Taker* t : {&first, &second, &third}) g_Oberon.RemoveArea(*t);
}

// Start-up chooses the saved area unless it is gone or is the nursery; shutdown never saves the screen saver.
TEST_F(OberonTest, TheSavedAreaIsEnteredUnlessItIsGoneOrTheNursery)
{
    TestArea& family = MakeArea("Family Room");
    MakeArea("Adoption Center");
    MakeArea("Nursery");
    auto* desktop = new Area_Fullscreen;
    desktop->InitArea();
    // A null saved name stands for a settings file without the entry.
    struct Case {
        const char* saved;
        const char* entered;
    };
    // Desktop mode, saved by an older run, would start with the whole screen and no menu.
    for (const Case& c : {Case{"Adoption Center", "Adoption Center"}, Case{"Nursery", "Family Room"},
                          Case{"Moon Base", "Family Room"}, Case{nullptr, "Family Room"},
                          Case{"Fullscreen", "Family Room"}}) {
        SCOPED_TRACE(c.saved ? c.saved : "(none)");
        // The setting stays from one case to the next, so the case without a name has to delete it
        // explicitly.
        if (c.saved)
            g_DataFile.SetInstCString(Oberon::kAreaKey, c.saved);
        else
            g_DataFile.DelInstData(Oberon::kAreaKey);
        // The argument is the area to fall back on when the saved one will not do.
        g_Oberon.EnterStartArea(family);
        ASSERT_NE(g_Oberon.GetCurrentArea(), nullptr);
        EXPECT_STREQ(g_Oberon.GetCurrentArea()->GetName(), c.entered);
        // After a start there is no earlier area to return to. The second case goes from the
        // Adoption Center to the Family Room, and the previous area must then be the Family Room
        // as well.
        EXPECT_EQ(g_Oberon.GetPreviousArea(), g_Oberon.GetCurrentArea());
    }
    g_Oberon.RemoveArea(*desktop);
    delete desktop;
}

TEST_F(OberonTest, ShutdownInDesktopModeSavesTheSceneItCameFrom)
{
    auto* den = new TestArea("Den");
    g_Oberon.AddArea(*den);
    den->InitHost(eOpenAll, false, 0);
    auto* desktop = new Area_Fullscreen;
    desktop->InitArea();
    Enter(*den);
    Enter(*desktop);
    ASSERT_EQ(g_Oberon.GetCurrentArea(), desktop);
    g_Oberon.KillOberon();
    // Desktop mode was current, yet the area it was entered from is what gets stored. The stored
    // text includes its terminating zero.
    EXPECT_EQ(Stored("Oberon's Area"), std::vector<uint8_t>({'D', 'e', 'n', 0}));
}

TEST_F(OberonTest, ShutdownSavesTheCurrentAreaButNeverTheScreenSaver)
{
    auto* den = new TestArea("Den");
    g_Oberon.AddArea(*den);
    den->InitHost(eOpenAll, false, 0);
    Enter(*den);
    g_Oberon.KillOberon();
    EXPECT_EQ(Stored("Oberon's Area"), std::vector<uint8_t>({'D', 'e', 'n', 0}));
    EXPECT_EQ(g_Oberon.GetAreas().GetCount(), 0) << "every area is deleted";

    auto* saver = new Area_ScreenSaver;
    saver->InitArea();
    Enter(*saver);
    g_Oberon.KillOberon();
    // Den was stored by the first shutdown. The second one, with the screen saver current, must
    // leave that value untouched.
    EXPECT_EQ(Stored("Oberon's Area"), std::vector<uint8_t>({'D', 'e', 'n', 0}));
}

// An area whose module holds a 4 x 3 icon of one colour with two clear pixels in its middle row, for any name
// it is asked about.
class IconArea : public TestArea {
public:
    IconArea(const char* name, int colour) : TestArea(name), colour(colour) {}
    // Builds the icon as a bitmap file in memory and loads it through the film strip's own reader.
    // An 8-bit file has 54 bytes of headers, then 256 colours of 4 bytes, which makes 1024, then
    // the pixels. The file's colours are replaced by the program's palette so that a pixel's index
    // means the same in both.
    std::unique_ptr<Kovi5Filmstrip> LoadAreaIcon(const char* name) const override
    {
        asked.push_back(name);
        bmpmaker::Shape shape;
        shape.bits = 8, shape.width = 4, shape.height = 3;
        std::vector<uint8_t> file = bmpmaker::Make(shape);
        std::memcpy(file.data() + 54, XAbstractDraw::theirIdealBitmap.colors, 1024);
        uint8_t* bits = file.data() + 54 + 1024;
        std::memset(bits, colour, 3 * 4);
        // A row is 4 bytes, so the middle one begins at 4 and bytes 5 and 6 are its two inner
        // pixels. The middle row of three is the same whether rows are stored from the top or from
        // the bottom.
        bits[4 + 1] = bits[4 + 2] = 231; // the clear colour as the module gives it
        XMemory bytes;
        bytes.XAllocate(long(file.size()), 0);
        std::memcpy(bytes.XLock(), file.data(), file.size());
        bytes.XUnlock();
        auto icon = std::make_unique<Kovi5Filmstrip>(nullptr);
        if (!icon->LoadBMP(&bytes)) return nullptr;
        return icon;
    }
    int colour;
    // Mutable because the icon request is const. It records each name exactly as it was passed in,
    // which shows who was asked and how often.
    mutable std::vector<std::string> asked;
};

TEST_F(OberonTest, AreaIconsComeFromTheAreasModuleAndTheCribAnswersForNamesNoAreaHas)
{
    rendertest::LoadBuiltPalette();
    IconArea den("Icon Den", 43), crib("Crib", 77);
    for (IconArea* area : {&den, &crib}) {
        g_Oberon.AddArea(*area);
        area->InitHost(eOpenAll, false, 0);
    }
    // Icon names are matched without regard to letter case, unlike the names given to SetNextArea.
    // The area receives the name as the caller wrote it.
    XDrawPort* icon = g_Oberon.LoadAreaIcon("icon den");
    ASSERT_NE(icon, nullptr) << "the area draws its own icon";
    EXPECT_EQ(den.asked, std::vector<std::string>{"icon den"});
    ASSERT_EQ(icon->GetSize(), XPoint(4, 3));
    EXPECT_EQ(rendertest::Pixel24(*icon, 0, 0), rendertest::PaletteBGR(43));
    EXPECT_EQ(rendertest::Pixel24(*icon, 1, 1), rendertest::PaletteBGR(231));
    // The different spelling still finds the icon already kept, so the same pointer returns and
    // the area is not asked a second time.
    EXPECT_EQ(g_Oberon.LoadAreaIcon("Icon Den"), icon) << "loaded once, kept for the menu";
    EXPECT_EQ(den.asked.size(), 1u);

    // No area has this name, so the request falls to the crib, whose icon is recognised by its
    // colour 77.
    XDrawPort* group = g_Oberon.LoadAreaIcon("Icon Group Scenes");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(crib.asked, std::vector<std::string>{"Icon Group Scenes"});
    EXPECT_EQ(rendertest::Pixel24(*group, 3, 2), rendertest::PaletteBGR(77));

    for (IconArea* area : {&den, &crib}) g_Oberon.RemoveArea(*area);
    // Kept icons outlive their areas. They are cleared here so that the last request has nothing
    // to find, and so that later tests do not meet them.
    for (const char* name : {"Icon Den", "Icon Group Scenes"}) g_Oberon.SetAreaIcon(name, nullptr);
    EXPECT_EQ(g_Oberon.LoadAreaIcon("Icon Den"), nullptr) << "no area, no crib: no icon";
}

} // namespace
} // namespace worldtest
