// The program with its world: it starts into our Family Room, shows each of our scenes when it is chosen by name
// (the nursery when the world goes there), and after a shutdown returns to the scene it was in.
#include "ShellFixture.h"

#include "Engine/ui/XMenu.h"
#include "Kovi/shell/winmenu.h"
#include "Engine/stage/XStage.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/PetModule.h"
#include "Platform/Framebuffer.h"
#include "Support/GoldenPicture.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace shelltest {
namespace {

// The Go To menu's command for the scene of that name, 0 when the menu has none.
int GoToCommand(const char* scene)
{
    const XMenu* menu = g_WinMenu ? XMenu::Find(g_WinMenu->GetGotoMenu()) : nullptr;
    if (!menu) return 0;
    for (const XMenuItem& item : menu->Items()) {
        const char* text = item.ownerDrawn ? g_WinMenu->GetGotoText(item.itemData) : item.caption.c_str();
        if (item.id != 0 && text && std::strcmp(text, scene) == 0) return item.id;
    }
    return 0;
}

const char* CurrentName()
{
    const Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetName() : "(none)";
}

TEST_F(ShellTest, TheWorldStartsInTheFamilyRoomAndReopensTheEditorAfterAShutdownThere)
{
    StartAndRunClock();
    EXPECT_STREQ(CurrentName(), "Family Room");
    ASSERT_NE(g_Oberon.GetArea("Crib"), nullptr);
    ASSERT_NE(g_Oberon.GetArea("Adoption Center"), nullptr);

    const int editor = GoToCommand("Editor");
    ASSERT_NE(editor, 0);
    m_windows.SendMessage(MainWindow(), platform::kMsgCommand, uintptr_t(editor), 0);
    Tick();
    Tick();
    ASSERT_STREQ(CurrentName(), "Editor");

    // The world shuts down with the pet module and starts again with a new one.
    delete m_app.mPetModule;
    m_app.mPetModule = nullptr;
    EXPECT_EQ(g_Oberon.GetCurrentArea(), nullptr);
    char saved[256] = {};
    ASSERT_TRUE(g_DataFile.GetInstCString(Oberon::kAreaKey, saved, sizeof saved));
    EXPECT_STREQ(saved, "Editor");
    m_app.mPetModule = new PetModule();
    m_app.mPetModule->InitPetModule();
    EXPECT_STREQ(CurrentName(), "Editor");
    Tick();
    EXPECT_STREQ(CurrentName(), "Editor");
}

// The captions that cycle in the banner strip belong to one world: a world started again holds each once.
TEST_F(ShellTest, AWorldStartedAgainCyclesEachCaptionOnce)
{
    StartAndRunClock();
    const int first = BannerSprite::s_BCycle.GetCount();
    ASSERT_GT(first, 0);
    for (int restart = 0; restart < 2; ++restart) {
        delete m_app.mPetModule;
        m_app.mPetModule = nullptr;
        EXPECT_EQ(BannerSprite::s_BCycle.GetCount(), 0);
        m_app.mPetModule = new PetModule();
        m_app.mPetModule->InitPetModule();
        Tick();
        EXPECT_EQ(BannerSprite::s_BCycle.GetCount(), first);
    }
}

// A window rests only while its world is still: the last frame showed nothing new and nothing acts on its own.
TEST_F(ShellTest, TheWorldIsStillOnlyWhileNothingShowsOrActsOnItsOwn)
{
    StartAndRunClock();
    // Without adopted pets the program goes on to the adoption centre; the user goes home.
    ASSERT_NE(g_Oberon.SetNextArea("Family Room"), nullptr);
    PetModule& world = *m_app.mPetModule;
    Tick();
    Tick();
    ASSERT_STREQ(CurrentName(), "Family Room");
    EXPECT_FALSE(world.IsStill()) << "the scene was just drawn";
    for (int frame = 0; frame < 40; ++frame) Tick();
    ASSERT_TRUE(world.IsStill()) << "an empty family room with no pet to come out";

    ASSERT_NE(g_Stage, nullptr);
    g_Stage->SetDirty(XRect(10, 10, 20, 20), false);
    Tick();
    EXPECT_FALSE(world.IsStill()) << "a frame that showed something";
    Tick();
    EXPECT_TRUE(world.IsStill());

    // Things that act on their own, each alone.
    MouseSprite* mouse = nullptr;
    for (const XTSmartPtr<MouseSprite>& m : g_MouseSprite)
        if (m && m->GetGlobalStateMachine()) mouse = m.get();
    ASSERT_NE(mouse, nullptr) << "the family room has its mice, all in their hole";
    mouse->GetGlobalStateMachine()->NewState(eMouseGSExplore);
    EXPECT_FALSE(world.IsStill()) << "a mouse out of its hole";
    mouse->GetGlobalStateMachine()->NewState(eMouseGSInHole);
    ASSERT_TRUE(world.IsStill());
    // An adopted pet that may come out through the open case does so at the countdown's frame, which a
    // resting window wakes for.
    KoviInfo::s_AdoptedPetLoadInfo.Append(LoadInfo{});
    Sprite_Case* carryingCase = Get_g_Case();
    ASSERT_NE(carryingCase, nullptr);
    ASSERT_NE(carryingCase->GetCaseSize(), 2);
    EXPECT_TRUE(world.IsStill());
    const int countdown = Get_ShlGlobals()->mInterval;
    EXPECT_EQ(world.FramesToComeOut(), std::max(1, countdown));
    Get_ShlGlobals()->mInterval = 5;
    EXPECT_EQ(world.FramesToComeOut(), 5);
    Get_ShlGlobals()->mInterval = countdown;
    KoviInfo::s_AdoptedPetLoadInfo.RemoveAt(KoviInfo::s_AdoptedPetLoadInfo.GetCount() - 1);
    ASSERT_TRUE(world.IsStill());
    ASSERT_NE(g_Oberon.SetNextArea("Adoption Center"), nullptr);
    EXPECT_FALSE(world.IsStill()) << "a change of scene waits";
    for (int frame = 0; frame < 40; ++frame) Tick();
    ASSERT_STREQ(CurrentName(), "Adoption Center");
    bool everStill = false;
    for (int frame = 0; frame < 40; ++frame) {
        Tick();
        everStill = everStill || world.IsStill();
    }
    EXPECT_TRUE(everStill) << "with no candidate out the adoption centre rests between its countdown's frames";
}

// A resting window reads no settings: each wake-up runs the frames owed, and in a scene where nothing moves (the
// Family Room's toys lying on the floor) none of them asks the settings store anything.
TEST_F(ShellTest, ARestingWindowReadsNoSettings)
{
    StartAndRunClock();
    ASSERT_NE(g_Oberon.SetNextArea("Family Room"), nullptr);
    m_app.SetRestWhenStill(true);
    for (int frame = 0; frame < 80 && !m_app.IsResting(); ++frame) Tick();
    ASSERT_STREQ(CurrentName(), "Family Room");
    ASSERT_TRUE(m_app.IsResting());
    const long frames = m_app.GetFramesDrawn();
    const int refreshes = m_store->Refreshes();
    for (int wake = 0; wake < 3; ++wake) Tick();
    ASSERT_TRUE(m_app.IsResting());
    EXPECT_GE(m_app.GetFramesDrawn(), frames + 3 * 2) << "each wake-up runs the frames owed";
    EXPECT_EQ(m_store->Refreshes(), refreshes);
}

// The nursery is no scene of the Go To menu: the world sends pets there for births and growing up, and it looks
// like a nursery when it is shown.
TEST_F(ShellTest, TheNurseryIsOffTheMenuButTheWorldGoesThereAndShowsIt)
{
    StartAndRunClock();
    ASSERT_NE(g_Oberon.GetArea("Nursery"), nullptr);
    EXPECT_EQ(GoToCommand("Nursery"), 0);
    ASSERT_NE(g_Oberon.SetNextArea("Nursery"), nullptr);
    for (int frame = 0; frame < 40; ++frame) Tick();
    ASSERT_STREQ(CurrentName(), "Nursery");
    platform::Framebuffer shown;
    ASSERT_TRUE(Windows().ReadPixels(MainWindow(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/scene_nursery.png",
                             palettepng::Image{shown.width, shown.height, shown.rgb});
}

// Each of our scenes as a headless run shows it after 40 frames, chosen by name from the Go To menu.
TEST(WorldPictures, OurScenesMatchTheirCommittedPictures)
{
    testfiles::TempFolder temp;
    // The runs keep their lock and settings in the test's folder; our own environment comes back afterwards.
    struct Restore {
        std::string runtime, config;
        bool hadRuntime = false, hadConfig = false;
        Restore()
        {
            if (const char* v = std::getenv("XDG_RUNTIME_DIR")) runtime = v, hadRuntime = true;
            if (const char* v = std::getenv("XDG_CONFIG_HOME")) config = v, hadConfig = true;
        }
        ~Restore()
        {
            hadRuntime ? setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
            hadConfig ? setenv("XDG_CONFIG_HOME", config.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
        }
    } restore;
    for (const char* scene : {"Family Room", "Adoption Center", "Editor", "Salon"}) {
        SCOPED_TRACE(scene);
        std::string key = scene;
        for (char& c : key) c = c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
        const fs::path input = temp / (key + ".txt");
        std::ofstream(input) << "0 goto " << scene << "\n";
        const fs::path picture = temp / (key + ".png");
        fs::create_directories(temp / "run");
        ::chmod((temp / "run").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", (temp / "run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp / ("config-" + key)).c_str(), 1);
        const int status =
            testfiles::RunProgram({KOVI_PROGRAM, "--headless", "--seed", "1", "--frames", "40", "--root",
                                   KOVI_BUILD_ROOT, "--user", (temp / ("user-" + key)).string(), "--input",
                                   input.string(), "--dump", picture.string()});
        ASSERT_EQ(status, 0);
        palettepng::Image shown;
        ASSERT_TRUE(palettepng::Read(picture.string(), shown));
        palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/scene_" + key + ".png", shown);
    }
}

} // namespace
} // namespace shelltest
