/*
 * Checks the two ways a screen-saver launch can go, on the headless application of ShellTest. In
 * the first test a real launcher process finds this copy running and leaves it to show the screen
 * saver; in the second no other copy runs, so the application itself becomes the screen saver.
 * Both call CheckSingleInstance before start-up, then tick the virtual clock and follow the world
 * by the current area's name.
 */
#include "Kovi/world/Area_ScreenSaver.h"
#include "Kovi/world/Oberon.h"
#include "ShellFixture.h"

#include <cstring>

namespace shelltest {
namespace {

// No current area gives an empty name, so callers can compare without a null check.
const char* LaunchAreaName()
{
    const Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetName() : "";
}

// Runs frames until the area changes or enough frames have gone by.
void TickUntilArea(ShellTest& test, const char* name)
{
    // Gives up silently after 20 ticks, so callers check the area's name afterwards.
    for (int i = 0; i < 20 && std::strcmp(LaunchAreaName(), name) != 0; ++i) test.Tick();
}

TEST_F(ShellTest, ScreenSaverLaunchStartsTheRunningCopysScreenSaverAndAnyKeyEndsIt)
{
    // False means no other copy was found in the fixture's run folder, the one the launcher is
    // pointed to below.
    ASSERT_FALSE(m_app.CheckSingleInstance());
    StartAndRunClock();
    Tick();
    const std::string before = LaunchAreaName();
    ASSERT_FALSE(before.empty());

    // The launcher is the program itself, reaching this copy through the same folder: a windowed start (a
    // headless run never hands its work over), on the window library's display of no screen.
    std::vector<std::pair<std::string, std::string>> saved;
    // An unset variable is kept as an empty string, which the restoring loop takes as the sign to
    // unset it.
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "ASAN_OPTIONS"}) {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old ? old : "");
    }
    setenv("XDG_RUNTIME_DIR", (m_temp / "run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_temp / "config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The window library keeps a little memory to the end, as in the window tests.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const int status = testfiles::RunProgram({(fs::path(KOVI_BUILD_ROOT).parent_path() / "kovi5").string(),
                                              "--screen-saver", "--root", m_content.string(), "--user",
                                              (m_temp / "user2").string()});
    // The environment belongs to the whole process, so it is put back before an assertion can
    // leave the test.
    for (auto& [name, value] : saved) value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(m_temp / "config")) << "the launcher saves no settings";
    EXPECT_FALSE(fs::exists(m_temp / "user2")) << "nor anything of the user's";

    PumpPending();
    TickUntilArea(*this, "Screen Saver");
    ASSERT_STREQ(LaunchAreaName(), "Screen Saver");
    auto* saver = dynamic_cast<Area_ScreenSaver*>(g_Oberon.GetCurrentArea());
    ASSERT_NE(saver, nullptr);
    EXPECT_TRUE(Windows().IsTopMost(saver->GetWindow()));
    EXPECT_EQ(Windows().ForegroundWindow(), saver->GetWindow());

    Windows().PressKey(platform::Key('A'));
    PumpPending();
    TickUntilArea(*this, before.c_str());
    EXPECT_STREQ(LaunchAreaName(), before.c_str());
    EXPECT_TRUE(Windows().IsVisible(MainWindow()));
    EXPECT_FALSE(Windows().IsWindow(saver->GetWindow()));
    EXPECT_FALSE(m_quitSeen) << "the program goes on in the scene";
    Tick();
    EXPECT_FALSE(m_quitSeen);
}

TEST_F(ShellTest, WithoutARunningCopyTheLauncherIsTheScreenSaverAndQuitsOnTheFirstClick)
{
    m_app.SetScreenSaverLaunch(true);
    ASSERT_FALSE(m_app.CheckSingleInstance());
    StartAndRunClock();
    TickUntilArea(*this, "Screen Saver");
    ASSERT_STREQ(LaunchAreaName(), "Screen Saver");
    EXPECT_TRUE(Get_SSvGlobals()->mRunning);

    const XRect screen = Windows().ScreenRect();
    Windows().PressButton(platform::MouseButton::kLeft, XPoint(screen.left + 10, screen.top + 10));
    PumpPending();
    EXPECT_TRUE(m_quitSeen) << "the screen saver run ends";
    // Called here, ahead of TearDown, so that whatever clean-up would store can be looked for
    // while the store is attached.
    m_app.Cleanup();
    EXPECT_FALSE(IsStored("Oberon's Area")) << "a screen-saver run saves nothing";
}

} // namespace
} // namespace shelltest
