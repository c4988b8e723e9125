/*
 * Drives the screen saver and the borderless desktop mode over a headless window layer, checking
 * how each takes over the display and how it gives it back. The fixture puts two ordinary scenes,
 * the saver and the desktop scene around one main window. Tests send messages through g_Oberon, or
 * straight to a scene, and read the windows and the shell globals afterwards. Starting or ending a
 * scene first changes only the next area; RunTransitions has to follow before the current area
 * changes. The globals and g_Oberon are shared by the tests, so the fixture fills them in anew and
 * takes its scenes out again.
 */
#include "Kovi/world/Area_ScreenSaver.h"

#include "Engine/core/XApex.h"
#include "Engine/ui/XDialog.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/Launch.h"
#include "WorldFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace worldtest {
namespace {

using platform::WindowHandle;

// The headless window layer, on a display that can shape windows or not.
class ShapingWindows : public platform::HeadlessWindowSystem {
public:
    // A test that wants a display without see-through windows clears this before it enters desktop
    // mode, because the answer is read when the window layer asks for it.
    bool canSeeThrough = true;

protected:
    bool OnSeeThrough(WindowState&) override { return canSeeThrough; }
};

// Holds the starting state of every test here: the den is current, the saver and the desktop scene
// are set up but not running, and the main window is shown at its normal size.
class WindowModeTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        CShlGlobals& g = *Get_ShlGlobals();
        g.mScreenRect = m_windows.ScreenRect();
        g.mWorkArea = m_windows.WorkArea();
        platform::WindowDesc desc;
        desc.title = "Kovi 5";
        // From 100 to 475 across and 100 to 400 down is 375 x 300, the same size as the play area
        // set below with its origin at 0,0.
        desc.rect = XRect(100, 100, 475, 400);
        m_main = m_windows.CreateWindow(desc);
        m_windows.ShowWindow(m_main, platform::ShowCommand::kShow);
        g.mMainWindow = g.mHwndCurrent = m_main;
        g.SetShlRect(XRect(0, 0, 375, 300));
        m_family = &MakeArea("Family Room");
        // The flag makes the den the current scene, which is why the tests expect to come back to
        // it unless they change scene first.
        m_den = &MakeArea("Den", true);
        m_saver = std::make_unique<Area_ScreenSaver>();
        m_saver->InitArea();
        m_desktop = std::make_unique<Area_Fullscreen>();
        m_desktop->InitArea();
        // The pointer has to rest here before a saver starts, since the mouse test measures its
        // offsets from this point.
        m_windows.MoveMouse(kRest);
    }
    // The two scenes leave g_Oberon before they are destroyed, or it would be left with references
    // to dead objects. The base tear-down comes last.
    void TearDown() override
    {
        g_Oberon.RemoveArea(*m_saver);
        g_Oberon.RemoveArea(*m_desktop);
        m_saver.reset();
        m_desktop.reset();
        // A static flag would otherwise carry its value from one test into the next.
        Area_ScreenSaver::s_Suppressed = false;
        WorldTest::TearDown();
    }

    // What the launcher's activation looks like when it reaches the window procedure.
    void Activate(uintptr_t first = platform::kPrivateMarker)
    {
        intptr_t result = -1;
        g_Oberon.HandleWindozMessage(m_main, platform::kMsgScreenSaverRequest, first, platform::kMsgSsvActivate,
                                     result);
    }
    // A failed ASSERT returns from this helper only; the calling test goes on, so the first
    // failure reported is the one to look at.
    void StartSaver()
    {
        Activate();
        ASSERT_EQ(g_Oberon.GetNextArea(), m_saver.get());
        g_Oberon.RunTransitions();
        ASSERT_EQ(g_Oberon.GetCurrentArea(), m_saver.get());
    }
    // Delivers a message to the screen-saver window as the window layer would.
    intptr_t ToSaver(uint32_t id, uintptr_t first = 0, intptr_t second = 0)
    {
        // Starts at 0 so that a message the saver leaves alone reads as 0, while one it takes
        // reads as 1.
        intptr_t result = 0;
        g_Oberon.HandleWindozMessage(m_saver->GetWindow(), id, first, second, result);
        return result;
    }
    intptr_t MouseAt(XPoint screen)
    {
        // Mouse messages carry the position relative to the window, packed into the second
        // parameter, so the screen point is converted first.
        const XPoint client = m_windows.ScreenToClient(m_saver->GetWindow(), screen);
        return ToSaver(platform::kMsgMouseMove, 0, platform::PackPoint(client.x, client.y));
    }
    // Looks at the next area and not the current one, so it is true as soon as the end is asked
    // for, before the transition has run. It is also true when no saver was started.
    bool Ended() const { return g_Oberon.GetNextArea() != m_saver.get(); }

    static constexpr XPoint kRest{300, 200};
    ShapingWindows m_windows;
    WindowHandle m_main = platform::kNoWindow;
    TestArea* m_family = nullptr;
    TestArea* m_den = nullptr;
    std::unique_ptr<Area_ScreenSaver> m_saver;
    std::unique_ptr<Area_Fullscreen> m_desktop;
};

// The tolerance holds for each axis by itself: (-1, 1) moves one pixel both ways and the saver
// stays, while (1, 2) ends it because of the second axis alone.
TEST_F(WindowModeTest, MouseMoveOfOnePixelKeepsTheScreenSaverAndTwoEndIt)
{
    struct Case {
        XPoint offset;
        bool ends;
    };
    const Case cases[] = {
        {{1, 0}, false},  {{0, -1}, false}, {{-1, 1}, false}, {{0, 0}, false},
        {{2, 0}, true},   {{0, -2}, true},  {{-2, 1}, true},  {{1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        StartSaver();
        // The answer is 1 for the small moves as well, so a move that does not end the saver still
        // goes no further.
        EXPECT_EQ(MouseAt(XPoint(kRest.x + c.offset.x, kRest.y + c.offset.y)), 1) << "the move is the saver's";
        EXPECT_EQ(Ended(), c.ends);
        EXPECT_EQ(Get_ShlGlobals()->mScreenSaverRunning, !c.ends);
        // A case that left the saver running is ended by hand, so that the next turn can start it
        // again from the den.
        if (!c.ends) m_saver->EndScreenSaver();
        EXPECT_EQ(g_Oberon.GetNextArea(), m_den) << "it goes back where it came from";
        g_Oberon.RunTransitions();
    }
}

// Presses and the double click end the saver and answer 1. Releases, the timer and painting answer
// 0 and leave it running.
TEST_F(WindowModeTest, KeysAndButtonsEndTheScreenSaverAndOtherMessagesPassBy)
{
    struct Case {
        uint32_t id;
        bool ends;
    };
    const Case cases[] = {
        {platform::kMsgKeyDown, true},         {platform::kMsgLeftDown, true},
        {platform::kMsgRightDown, true},       {platform::kMsgLeftDoubleClick, true},
        {platform::kMsgKeyUp, false},          {platform::kMsgLeftUp, false},
        {platform::kMsgTimer, false},          {platform::kMsgPaint, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        StartSaver();
        EXPECT_EQ(ToSaver(c.id), c.ends ? 1 : 0);
        EXPECT_EQ(Ended(), c.ends);
        // Called even when the message has already ended the saver: a second end must do no harm,
        // and the den is still reached.
        m_saver->EndScreenSaver();
        g_Oberon.RunTransitions();
        EXPECT_EQ(g_Oberon.GetCurrentArea(), m_den);
    }
    // Once it has ended, input is the scene's again.
    EXPECT_EQ(ToSaver(platform::kMsgKeyDown), 0);
}

// The saver remembers the scene it came from, and that scene may be missing when it ends. Both
// ways to get there must lead to the family room and never to a null next area.
TEST_F(WindowModeTest, EndingWithNowhereToGoBackToGoesToTheFamilyRoom)
{
    // Started as the first scene, and started from a scene that has gone since.
    for (bool fromDeletedScene : {false, true}) {
        SCOPED_TRACE(fromDeletedScene ? "scene gone" : "no scene before");
        if (fromDeletedScene) {
            // The attic lives only until the end of this block, so the key press further down
            // comes after its destruction. A saver that still held its address would then follow a
            // dangling pointer.
            auto attic = std::make_unique<TestArea>("Attic");
            g_Oberon.AddArea(*attic);
            attic->InitHost(eOpenAll, false, 0);
            g_Oberon.SetNextArea("Attic");
            g_Oberon.RunTransitions();
            StartSaver();
            // Removed while the saver is running, which is the moment the saver has to forget
            // where it came from.
            g_Oberon.RemoveArea(*attic);
        } else {
            // Taking the den out leaves the world with no current or previous scene.
            g_Oberon.RemoveArea(*m_den);
            ASSERT_EQ(g_Oberon.GetCurrentArea(), nullptr);
            // The saver is started by name here, as an activation message would add nothing to the
            // case of having no earlier scene.
            g_Oberon.SetNextArea("Screen Saver");
            g_Oberon.RunTransitions();
            ASSERT_EQ(g_Oberon.GetCurrentArea(), m_saver.get());
            EXPECT_EQ(m_saver->GetCameFrom(), nullptr);
        }
        ToSaver(platform::kMsgKeyDown);
        ASSERT_NE(g_Oberon.GetNextArea(), nullptr);
        EXPECT_STREQ(g_Oberon.GetNextArea()->GetName(), "Family Room");
        g_Oberon.RunTransitions();
        // The first round took the den out, so it is put back and made current for the second
        // round, which starts from it.
        if (!fromDeletedScene) {
            g_Oberon.AddArea(*m_den);
            g_Oberon.SetNextArea("Den");
            g_Oberon.RunTransitions();
        }
    }
}

TEST_F(WindowModeTest, ActivationNeedsTheMarkerACompletedStartAndNoScreenSaverRunning)
{
    Activate(0x00000000);
    Activate(0x84A60000);
    EXPECT_EQ(g_Oberon.GetNextArea(), m_den) << "without the marker nothing happens";

    // The marker is right in the next call, so this flag alone holds the activation back.
    Get_ShlGlobals()->mStartupComplete = false;
    Activate();
    EXPECT_EQ(g_Oberon.GetNextArea(), m_den) << "not before start-up is complete";
    Get_ShlGlobals()->mStartupComplete = true;

    // A second activation while it runs changes nothing, not even where it goes back to.
    g_Oberon.SetNextArea("Fullscreen");
    g_Oberon.RunTransitions();
    StartSaver();
    const WindowHandle window = m_saver->GetWindow();
    Activate();
    // The same handle as before shows that no second window was made.
    EXPECT_EQ(m_saver->GetWindow(), window);
    EXPECT_TRUE(m_saver->GetStartedOverDesktop());
    m_saver->EndScreenSaver();
    EXPECT_EQ(g_Oberon.GetNextArea(), m_desktop.get());
}

TEST_F(WindowModeTest, TheScreenSaverCoversTheScreenTopMostAndGivesTheStageBack)
{
    // Kept for comparison, because the saver replaces the play area with one as wide as the screen
    // and has to restore this one at the end.
    const XRect playBefore = Get_ShlGlobals()->mShlRect;
    StartSaver();
    // The handle is copied since the window is destroyed at the end, and the test then asks
    // whether this handle still names a window.
    const WindowHandle saver = m_saver->GetWindow();
    ASSERT_TRUE(m_windows.IsWindow(saver));
    EXPECT_TRUE(m_windows.IsTopMost(saver));
    EXPECT_EQ(m_windows.Style(saver), platform::WindowStyle::kPopup);
    // The saver takes the whole screen, where desktop mode keeps to the work area.
    EXPECT_EQ(m_windows.RestoredRect(saver), m_windows.ScreenRect());
    EXPECT_TRUE(m_windows.IsVisible(saver));
    EXPECT_FALSE(m_windows.IsVisible(m_main));
    EXPECT_FALSE(m_windows.IsCursorVisible());
    // The current window handle follows the saver while it runs and must point at the main window
    // again afterwards, or it would name a destroyed window.
    EXPECT_EQ(Get_ShlGlobals()->mHwndCurrent, saver);
    EXPECT_EQ(Get_ShlGlobals()->mShlRect.Width(), m_windows.ScreenRect().Width());
    EXPECT_EQ(Get_ShlGlobals()->mShlMode, eShlScreenSaver);
    EXPECT_FALSE(m_saver->GetKoviMenuEnabled());

    ToSaver(platform::kMsgLeftDown);
    g_Oberon.RunTransitions();
    EXPECT_FALSE(m_windows.IsWindow(saver));
    EXPECT_TRUE(m_windows.IsVisible(m_main));
    EXPECT_TRUE(m_windows.IsCursorVisible());
    EXPECT_EQ(Get_ShlGlobals()->mHwndCurrent, m_main);
    EXPECT_EQ(Get_ShlGlobals()->mShlRect, playBefore);
}

// Before a saver has run and right after one has ended the answer is 0. It turns to 1 only when
// the frame count has moved on since the end.
TEST_F(WindowModeTest, StabilityIsZeroAfterTheEndUntilAFrameIsDrawn)
{
    auto ask = [&] {
        // The start value of -1 tells an answer of 0 from a result that was never written.
        intptr_t result = -1;
        EXPECT_EQ(g_Oberon.HandleWindozMessage(m_main, platform::kMsgSsvAskStable, platform::kPrivateMarker, 0, result),
                  1);
        return result;
    };
    EXPECT_EQ(ask(), 0) << "never ran";
    StartSaver();
    ToSaver(platform::kMsgKeyDown);
    g_Oberon.RunTransitions();
    EXPECT_EQ(ask(), 0) << "ended, no frame drawn since";
    // Stands for one drawn frame; a single step of the counter is enough.
    ++Get_ShlGlobals()->mFrameCount;
    EXPECT_EQ(ask(), 1);
}

// The saver keeps a mark that it was started over desktop mode. It is set while the saver runs and
// cleared by the time the return to the desktop scene is complete.
TEST_F(WindowModeTest, StartedOverDesktopModeItGoesBackToDesktopModeWithTheMainWindowShown)
{
    g_Oberon.SetNextArea("Fullscreen");
    g_Oberon.RunTransitions();
    StartSaver();
    EXPECT_TRUE(m_saver->GetStartedOverDesktop());
    ToSaver(platform::kMsgKeyDown);
    EXPECT_EQ(g_Oberon.GetNextArea(), m_desktop.get());
    g_Oberon.RunTransitions();
    EXPECT_TRUE(m_windows.IsVisible(m_main));
    EXPECT_FALSE(m_windows.IsMinimised(m_main));
    EXPECT_EQ(m_windows.Style(m_main), platform::WindowStyle::kPopup) << "desktop mode is borderless again";
    EXPECT_FALSE(m_saver->GetStartedOverDesktop());
}

// Follows the main window into desktop mode and out again. The mode changes its style, its place
// and its see-through state, and leaving for the den must undo the style and the see-through
// state.
TEST_F(WindowModeTest, DesktopModeCoversTheWorkAreaBorderlessAndSeeThroughAndStaysWhenAnotherProgramComesForward)
{
    g_Oberon.SetNextArea("Fullscreen");
    g_Oberon.RunTransitions();
    EXPECT_EQ(m_windows.Style(m_main), platform::WindowStyle::kPopup);
    EXPECT_EQ(m_windows.RestoredRect(m_main), m_windows.WorkArea());
    EXPECT_FALSE(m_windows.IsTopMost(m_main)) << "other programs' windows may come in front";
    EXPECT_EQ(Get_ShlGlobals()->mShlRect.Width(), m_windows.WorkArea().Width());
    int32_t w = 0, h = 0;
    // Fills in both numbers through references; joining them in a point compares them in one step.
    m_desktop->GetMaxWindowSize(w, h);
    EXPECT_EQ(XPoint(w, h), XPoint(m_windows.WorkArea().Width(), m_windows.WorkArea().Height()));
    EXPECT_TRUE(m_windows.IsSeeThrough(m_main)) << "the desktop shows behind the pets";
    EXPECT_TRUE(m_desktop->GetSeeThrough());

    // The window hides nothing of the other program but the pets: minimised, it could not be found again
    // without a task bar.
    intptr_t result = 0;
    // A first parameter of 0 says that the program is losing the foreground. Here the scene must
    // not react by minimising.
    m_desktop->HandleWindozMessage(m_main, platform::kMsgActivateApp, 0, 0, result);
    EXPECT_FALSE(m_windows.IsMinimised(m_main));
    EXPECT_FALSE(m_desktop->GetMinimised());

    // In desktop mode this call is refused with a throw. The error is cleared right after so that
    // it does not stay recorded for the rest of the test.
    EXPECT_THROW(m_desktop->AdjustNormalOrigin(), ErrorType);
    XApex::ClearError();

    g_Oberon.SetNextArea("Den");
    g_Oberon.RunTransitions();
    EXPECT_EQ(m_windows.Style(m_main), platform::WindowStyle::kOverlapped);
    EXPECT_FALSE(m_windows.IsSeeThrough(m_main));
}

// The same loss of the foreground as in the test before, but with an opaque window, which would
// cover the other program. This time the scene minimises the window and remembers that it did.
TEST_F(WindowModeTest, DesktopModeOnADisplayThatCannotShowThroughStepsAsideWhenAnotherProgramComesForward)
{
    // Must come before the transition, since entering the mode is when the window is made
    // see-through.
    m_windows.canSeeThrough = false;
    g_Oberon.SetNextArea("Fullscreen");
    g_Oberon.RunTransitions();
    EXPECT_FALSE(m_windows.IsSeeThrough(m_main));
    EXPECT_FALSE(m_desktop->GetSeeThrough());
    intptr_t result = 0;
    m_desktop->HandleWindozMessage(m_main, platform::kMsgActivateApp, 0, 0, result);
    EXPECT_TRUE(m_windows.IsMinimised(m_main));
    EXPECT_TRUE(m_desktop->GetMinimised());
    m_windows.ShowWindow(m_main, platform::ShowCommand::kRestore);
    // The scene drops its minimised mark when it hears that the window moved, so that message is
    // sent after the restore.
    m_desktop->HandleWindozMessage(m_main, platform::kMsgWindowMoved, 0, 0, result);
    EXPECT_FALSE(m_desktop->GetMinimised());
}

TEST_F(WindowModeTest, MenuCommandsStartTheProgramItselfAndOnlyExplainTheOptions)
{
    std::vector<platform::LaunchRequest> launched;
    // The recorder takes the place of a real start and its true counts as success. It holds a
    // reference to the local vector, so it is taken off again before the test ends.
    platform::SetLaunchRecorder([&](const platform::LaunchRequest& r) {
        launched.push_back(r);
        return true;
    });
    Area_ScreenSaver::DoIDM_FILE_ACTIVATESSV();
    platform::SetLaunchRecorder({});
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].arguments, std::vector<std::string>{"--screen-saver"});

    XDialogScript boxes;
    XDialogScript::Install(&boxes);
    Area_ScreenSaver::DoIDM_OPTIONS_SCREENSAVER();
    // The script is a local object, so it must not stay installed beyond this test.
    XDialogScript::Install(nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("--screen-saver"), std::string::npos);
}


// The stored value is 2 and the one in memory 0. The two requests differ in the first parameter
// alone, and only the one with the marker brings the 2 into memory.
TEST_F(WindowModeTest, ReloadTakesTheStoredSettingsOnlyWithTheMarker)
{
    CSSvGlobals& ssv = *Get_SSvGlobals();
    ssv.mSSVMode = 0;
    ASSERT_TRUE(g_DataFile.SetInstTLInt("SSV Mode", 2));
    intptr_t result = 0;
    g_Oberon.HandleWindozMessage(m_main, platform::kMsgScreenSaverRequest, 0x12340000u, platform::kMsgSsvReload,
                                 result);
    EXPECT_EQ(ssv.mSSVMode, 0);
    g_Oberon.HandleWindozMessage(m_main, platform::kMsgScreenSaverRequest, platform::kPrivateMarker,
                                 platform::kMsgSsvReload, result);
    EXPECT_EQ(ssv.mSSVMode, 2);
    EXPECT_EQ(g_Oberon.GetNextArea(), m_den) << "a reload starts nothing";
}


// One sprite type that answers as a toy, a mouse, a pet or none of them, as each case sets it.
struct Kind : VrelSprite {
    bool toy = false, mouse = false, pet = false;
    bool GetIsToyz() const override { return toy; }
    bool GetIsMice() const override { return mouse; }
    bool GetIsKovi() const override { return pet; }
};

// Toys and mice go whatever their flags, here 0. A pet goes only with the 0x200 flag, and that
// flag does nothing to a sprite of another kind.
TEST_F(WindowModeTest, LeavingTheScreenSaverDeletesOnlyWhatLivedInItAlone)
{
    StartSaver();
    struct Case {
        const char* name;
        bool toy, mouse, pet;
        uint32_t flags;
        bool deleted;
    };
    const Case cases[] = {
        {"toy", true, false, false, 0, true},
        {"mouse", false, true, false, 0, true},
        {"pet kept out of the files", false, false, true, 0x200, true},
        {"adopted pet", false, false, true, 0, false},
        {"other sprite", false, false, false, 0x200, false},
    };
    std::vector<Kind*> made;
    for (const Case& c : cases) {
        Kind& k = MakeSprite<Kind>(c.name);
        k.toy = c.toy;
        k.mouse = c.mouse;
        k.pet = c.pet;
        k.GetLoadInfo().flags = c.flags;
        g_Oberon.AddVrel(k);
        g_Oberon.MoveVrelToHost(k, *m_saver, -1);
        made.push_back(&k);
    }
    // Called directly and not through a transition, so the sprites can be examined while they
    // merely carry the deletion mark.
    m_saver->ExitArea();
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(made[i]->GetShouldIBeDeleted(), cases[i].deleted);
        // The mark is taken off so that nothing acts on it once the sprites move to the den.
        made[i]->SetShouldIBeDeleted(false);
    }
    // TearDown destroys the saver before the base fixture cleans up, so no sprite may still be
    // hosted by it.
    for (Kind* k : made) g_Oberon.MoveVrelToHost(*k, *m_den, -1);
    g_Oberon.SetNextArea("Den");
    g_Oberon.RunTransitions();
}


// Runs the saver twice, first over a minimised main window and then over a restored one. Ending it
// must neither bring back the first nor hide the second.
TEST_F(WindowModeTest, AMinimisedMainWindowStaysMinimisedAndTheLauncherIsToldItIsNotStable)
{
    m_windows.ShowWindow(m_main, platform::ShowCommand::kMinimise);
    StartSaver();
    ToSaver(platform::kMsgKeyDown);
    g_Oberon.RunTransitions();
    EXPECT_EQ(g_Oberon.GetCurrentArea(), m_den);
    EXPECT_TRUE(m_windows.IsMinimised(m_main));
    // The answer is 1 at once here, without the new frame that the restored window below has to
    // wait for.
    EXPECT_EQ(m_saver->AskStable(), 1) << "no frame will come while it is minimised";

    m_windows.ShowWindow(m_main, platform::ShowCommand::kRestore);
    StartSaver();
    ToSaver(platform::kMsgKeyDown);
    g_Oberon.RunTransitions();
    EXPECT_FALSE(m_windows.IsMinimised(m_main));
    EXPECT_EQ(m_saver->AskStable(), 0);
}

TEST_F(WindowModeTest, AFailedLaunchSaysSoInABox)
{
    // A recorder that returns false makes the launch count as failed, which must end in exactly
    // one message box.
    platform::SetLaunchRecorder([](const platform::LaunchRequest&) { return false; });
    XDialogScript boxes;
    XDialogScript::Install(&boxes);
    Area_ScreenSaver::DoIDM_FILE_ACTIVATESSV();
    XDialogScript::Install(nullptr);
    platform::SetLaunchRecorder({});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Error Starting Screen Saver");
}

} // namespace
} // namespace worldtest
