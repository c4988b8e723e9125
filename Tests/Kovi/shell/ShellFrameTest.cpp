/*
 * Checks how the main window's messages turn into frames: ticks, modal boxes, mouse buttons,
 * minimising, errors inside a frame, resting while the world is still, deferred warnings and menu
 * commands. ShellFrameTest starts the application, puts a counting TestPetModule in place of its
 * pet module, then sends messages straight to the main window or moves the virtual clock with
 * Tick. Outcomes are read from the frame count, the shell's and dialogs' globals, the script's
 * record of boxes and the trace. A test that replaces mPetModule deletes the old module first and
 * clears m_module, which points to the same object.
 */
#include "ShellFixture.h"

#include "Engine/ui/XMenu.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/PetModule.h"
#include "Kovi/world/VrelSprite.h"

#include <functional>
#include <tuple>

namespace shelltest {
namespace {

// The game module of these tests: it counts its frames and can do anything inside one.
class TestPetModule : public PetModule {
public:
    // The count goes up before the callback runs, so a frame whose callback throws is counted too.
    void DoDrawFrame() override
    {
        ++frames;
        if (inside) inside();
    }
    bool IsStill() const override { return still; }
    int FramesToComeOut() const override { return comeOut; }
    int frames = 0;
    bool still = false;
    // Far enough off that the rest period, and not a pet coming out, decides when a resting clock
    // wakes. It does not count down by itself; a test changes it by hand.
    int comeOut = 1000;
    std::function<void()> inside;
};

// An area that can be gone to; it records being entered.
class TestArea : public Area {
public:
    // Joins the world's areas for exactly its own lifetime, so an area local to a test leaves the
    // list before TearDown deletes the globals.
    explicit TestArea(const char* name, bool petsMayComeOut = true) : Area(name), mPets(petsMayComeOut)
    {
        g_Oberon.AddArea(*this);
    }
    ~TestArea() override { g_Oberon.RemoveArea(*this); }
    bool GetKoviMenuEnabled() const override { return mPets; }
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    void RealGoToArea() override { ++entered; }
    int entered = 0;

private:
    bool mPets;
};

class ShellFrameTest : public ShellTest {
protected:
    // The module is swapped after start-up has run its waiting messages, so its count starts at
    // zero and the first frame it sees is one the test caused. The window system is made active
    // last, because button presses reach the frames only while the program is active.
    void SetUp() override
    {
        ShellTest::SetUp();
        StartAndRunClock();
        delete m_app.mPetModule;
        m_module = new TestPetModule();
        m_app.mPetModule = m_module;
        m_windows.SetActive(true);
    }
    // The handler has run by the time this returns, so its effects can be checked at once. A
    // message given to PostMessage waits for PumpPending or Tick instead.
    intptr_t Send(uint32_t message, uintptr_t first = 0, intptr_t second = 0)
    {
        return m_windows.SendMessage(MainWindow(), message, first, second);
    }
    CShlGlobals& Shl() { return *Get_ShlGlobals(); }
    CDlgGlobals& Dlg() { return *Get_DlgGlobals(); }

    // Shared with m_app.mPetModule and not owned here; null once a test has deleted the module.
    TestPetModule* m_module = nullptr;
};

TEST_F(ShellFrameTest, EachTickDrawsOneFramePresentedInTheWindow)
{
    Tick();
    Tick();
    EXPECT_EQ(m_module->frames, 2);
    EXPECT_EQ(m_app.GetFramesDrawn(), 2);
    EXPECT_FALSE(m_app.mInFrame);

    // With the world's own frame, the empty stage shows.
    delete m_app.mPetModule;
    m_app.mPetModule = new PetModule();
    Tick();
    const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[PetModule::kEmptyStageColour];
    // A black stage colour would match a picture nobody drew, and the comparison below would prove
    // nothing.
    EXPECT_NE(q.red | q.green | q.blue, 0);
    // The palette entry is packed as 0xRRGGBB: red 1, green 2 and blue 3 would give 0x010203.
    EXPECT_EQ(m_presenter.ShownPixel(20, 20), uint32_t(q.red) << 16 | uint32_t(q.green) << 8 | q.blue);
    platform::Framebuffer shown;
    ASSERT_TRUE(m_windows.ReadPixels(MainWindow(), shown));
    EXPECT_EQ(shown.Pixel(20, 20), m_presenter.ShownPixel(20, 20));
    m_module = nullptr;
}

TEST_F(ShellFrameTest, AnEmptyLawnIsShownOnceThenOnlyWhereTheWindowAsks)
{
    delete m_app.mPetModule;
    m_app.mPetModule = new PetModule();
    m_module = nullptr;
    Tick();
    const XRect client = m_windows.RestoredRect(MainWindow());
    // The running total of pixels presented so far. It may hold more than one showing of the
    // window, so it is only bounded from below here, and the later checks use its growth.
    const int64_t whole = m_windows.PresentedPixels();
    EXPECT_GE(whole, int64_t(client.Width()) * client.Height());
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(m_windows.PresentedPixels(), whole) << "nothing moved, nothing is drawn or shown";

    // 30 pixels wide and 10 high, so the total must grow by 300. The point 110,55 read below lies
    // inside it.
    const XRect uncovered(100, 50, 130, 60);
    m_windows.Expose(MainWindow(), &uncovered);
    Tick();
    EXPECT_EQ(m_windows.PresentedPixels() - whole, uncovered.Area()) << "just the part the window asked for";
    const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[PetModule::kEmptyStageColour];
    EXPECT_EQ(m_presenter.ShownPixel(110, 55), uint32_t(q.red) << 16 | uint32_t(q.green) << 8 | q.blue);
}

TEST_F(ShellFrameTest, EachModalBoxSkipsOneTick)
{
    WarnErr::ErrorMessage(kErrUndefined, 5500, 5501);
    WarnErr::ErrorMessage(kErrUndefined, 5500, 5501);
    ASSERT_EQ(m_script.Shown().size(), 2u);
    // Each box adds one to the count and each skipped tick takes one away: the two ticks below
    // find 2 and then 1 and draw nothing, and the third draws.
    EXPECT_EQ(Dlg().m_SkipTimerMsg, 2);
    Tick();
    Tick();
    EXPECT_EQ(m_module->frames, 0);
    EXPECT_TRUE(Traced("Skipping WM_TIMER: m_SkipTimerMsg = 2"));
    EXPECT_TRUE(Traced("Skipping WM_TIMER: m_SkipTimerMsg = 1"));
    Tick();
    EXPECT_EQ(m_module->frames, 1);
}

TEST_F(ShellFrameTest, MissedReleaseDrawsAnExtraFrameSoTheReleaseIsSeen)
{
    Send(platform::kMsgLeftDown);
    Tick();
    EXPECT_TRUE(Shl().mLeftButtonHistory[0]);
    // A second press with no release between means the release was lost. The handler draws a frame
    // with the button up before it records the new press, so the history reads down, up, down and
    // the game sees two presses, not one long one.
    Send(platform::kMsgLeftDown);
    EXPECT_EQ(m_module->frames, 2) << "drawn at once, between the two presses";
    EXPECT_FALSE(Shl().mLeftButtonHistory[0]) << "the extra frame sees the button up";
    EXPECT_TRUE(Shl().mLeftButtonHistory[1]);
    Tick();
    EXPECT_TRUE(Shl().mLeftButtonHistory[0]) << "then the new press";
    EXPECT_EQ(m_windows.Capture(), MainWindow());
    Send(platform::kMsgLeftUp);
    EXPECT_EQ(m_windows.Capture(), platform::kNoWindow);
}

TEST_F(ShellFrameTest, ATapPressedAndLetGoBetweenTwoFramesIsSeenDownOnce)
{
    // The pointer to member picks the history to read, so the same steps check the left and the
    // right button.
    for (const auto& [down, up, history] :
         {std::tuple{platform::kMsgLeftDown, platform::kMsgLeftUp, &CShlGlobals::mLeftButtonHistory},
          std::tuple{platform::kMsgRightDown, platform::kMsgRightUp, &CShlGlobals::mRightButtonHistory}}) {
        // Taken afresh in each round: the left button's round draws two frames, one at the release
        // and one in Tick, so the right button's starts from 2.
        const int before = m_module->frames;
        Send(down);
        Send(up);
        EXPECT_EQ(m_module->frames, before + 1) << "a frame is drawn at the release";
        EXPECT_TRUE((Shl().*history)[0]) << "that frame sees the button down";
        Tick();
        EXPECT_FALSE((Shl().*history)[0]) << "the next one sees it up";
        EXPECT_TRUE((Shl().*history)[1]);
    }

    // A press a frame has already seen is let go without an extra frame.
    Send(platform::kMsgLeftDown);
    Tick();
    const int before = m_module->frames;
    Send(platform::kMsgLeftUp);
    EXPECT_EQ(m_module->frames, before);
}

TEST_F(ShellFrameTest, DoubleClickIsSeenForExactlyOneFrame)
{
    Send(platform::kMsgRightDown);
    Send(platform::kMsgRightUp);
    Send(platform::kMsgRightDoubleClick);
    Tick();
    EXPECT_TRUE(Shl().mRightDoubleClickHistory[0]);
    EXPECT_FALSE(Shl().mRightButtonHistory[0]) << "the double-click clears the plain flag";
    Tick();
    EXPECT_FALSE(Shl().mRightDoubleClickHistory[0]);
    EXPECT_TRUE(Shl().mRightDoubleClickHistory[1]);
    // The double-click is at index 1 now. Eight ticks would bring it to index 9, the last place;
    // the ninth pushes it out.
    for (int i = 0; i < 9; ++i) Tick();
    EXPECT_FALSE(Shl().mRightDoubleClickHistory[9]) << "ten frames of history, then it is gone";
}

TEST_F(ShellFrameTest, ButtonsCountOnlyWhileActiveAndNoBoxIsUp)
{
    Shl().mModalBoxCount = 1;
    Send(platform::kMsgLeftDown);
    EXPECT_FALSE(m_app.mLeftButton) << "ignored while a box is up";
    Shl().mModalBoxCount = 0;
    Send(platform::kMsgLeftDown);
    // Losing activity hides the press from the frames but does not forget it: once the program is
    // active again, the next frame sees the button down with no new press.
    m_windows.SetActive(false);
    Tick();
    EXPECT_FALSE(Shl().mLeftButtonHistory[0]);
    m_windows.SetActive(true);
    Tick();
    EXPECT_TRUE(Shl().mLeftButtonHistory[0]);
}

TEST_F(ShellFrameTest, CursorHistoryIsInStageCoordinates)
{
    m_windows.MoveWindow(MainWindow(), XRect(100, 50, 900, 650));
    Shl().mStageOrigin = XPoint(10, 5);
    m_windows.MoveMouse(XPoint(300, 200));
    Tick();
    // Screen position less the window's corner less the stage origin: 300 - 100 - 10 = 190 across
    // and 200 - 50 - 5 = 145 down.
    EXPECT_EQ(Shl().mCursorHistory[0], XPoint(190, 145));
}

TEST_F(ShellFrameTest, MinimisedTicksOnlyCompleteAChangeOfArea)
{
    TestArea beach("Beach");
    ASSERT_EQ(g_Oberon.SetNextArea("Beach"), &beach);
    m_windows.UserMinimise(MainWindow(), true);
    PumpPending();
    ASSERT_TRUE(Shl().mMinimised);
    // SetNextArea only asks for the change; a tick carries it out. Two ticks are run to show that
    // the area is entered once and not again.
    Tick();
    Tick();
    EXPECT_EQ(g_Oberon.GetCurrentArea(), &beach);
    EXPECT_EQ(beach.entered, 1);
    EXPECT_EQ(m_module->frames, 0) << "the world does not advance";
    m_windows.UserMinimise(MainWindow(), false);
    PumpPending();
    Tick();
    EXPECT_EQ(m_module->frames, 1);
}

TEST_F(ShellFrameTest, ErrorBoxAskedForInsideAFrameShowsAfterIt)
{
    bool shownInFrame = false;
    // The flag is only ever switched on, so a single box shown during a frame is enough to fail
    // the check below, whatever the later ones do.
    m_script.SetObserver([&](const XDialogRecord&) { shownInFrame = shownInFrame || m_app.mInFrame; });
    m_module->inside = [&] {
        // Inside a frame the call returns at once with kDeferred instead of a user's answer, so a
        // caller there cannot learn what button was pressed.
        EXPECT_EQ(WarnErr::ErrorMessageStr(kErrDataCorruption, "dog.lnz", 5500, 5501), WarnErr::kDeferred);
        EXPECT_EQ(WarnErr::ErrorMessageStr(kErrFileNotFound, "cat.lnz", 5500, 5501), WarnErr::kDeferred);
        EXPECT_TRUE(m_script.Shown().empty());
        m_module->inside = nullptr;
    };
    Tick();
    ASSERT_EQ(m_script.Shown().size(), 2u) << "the second error does not push the first out";
    EXPECT_NE(m_script.Shown()[0].text.find("Data Corruption\n\r\n\rFile = dog.lnz"), std::string::npos);
    EXPECT_NE(m_script.Shown()[1].text.find("File Not Found\n\r\n\rFile = cat.lnz"), std::string::npos);
    EXPECT_FALSE(shownInFrame);
    EXPECT_EQ(WarnErr::PendingErrors(), 0u);
    EXPECT_EQ(XApex::theirError, kErrNone);
}

TEST_F(ShellFrameTest, ErrorThrownInAFrameEndsTheProgramAndShowsIt)
{
    m_module->inside = [] { KoviRaiseText(kErrDataCorruption, "bad.bdt"); };
    Tick();
    // The error does not escape the window's handler: it is kept in mExitError, the in-frame flag
    // is cleared and a quit is asked for. No box appears yet.
    EXPECT_TRUE(m_quitSeen);
    EXPECT_TRUE(m_app.mWantToQuit);
    EXPECT_FALSE(m_app.mInFrame);
    EXPECT_EQ(m_app.mExitError, kErrDataCorruption);
    EXPECT_TRUE(Traced("#### CAUGHT error 9 in WndProc, attempting quit"));
    m_module->inside = nullptr;
    Tick();
    EXPECT_EQ(m_module->frames, 1) << "no frame once the program wants to quit";

    // The box comes from Cleanup. It is called here and not left to TearDown, so the script's
    // record can still be checked.
    m_app.Cleanup();
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_EQ(m_script.Shown()[0].title, "Kovi 5 Error");
    EXPECT_NE(m_script.Shown()[0].text.find("File = bad.bdt"), std::string::npos);
}

TEST_F(ShellFrameTest, HyperModeChainsFramesWhileNothingElseWaits)
{
    Shl().mHyperMode = true;
    // Messages are taken one by one from here on. In this mode each frame posts the next tick when
    // nothing else waits, so PumpPending would not come to an end.
    m_windows.AdvanceToNextTimer();
    const uint32_t clock = m_windows.TickCount();
    platform::Message m;
    ASSERT_TRUE(m_windows.PeekMessage(m));
    m_windows.DispatchMessage(m);
    ASSERT_TRUE(m_windows.PeekMessage(m));
    EXPECT_EQ(m.id, uint32_t(platform::kMsgTimer));
    EXPECT_EQ(m.first, platform::kFrameTimerId);
    m_windows.DispatchMessage(m);
    EXPECT_EQ(m_module->frames, 2);
    EXPECT_EQ(m_windows.TickCount(), clock) << "no waiting for the clock";

    // Other messages come first: no tick is posted while something waits.
    m_windows.PostMessage(MainWindow(), platform::kMsgCommand, 12345, 0);
    ASSERT_TRUE(m_windows.PeekMessage(m));
    ASSERT_EQ(m.id, uint32_t(platform::kMsgTimer));
    m_windows.DispatchMessage(m);
    ASSERT_TRUE(m_windows.PeekMessage(m));
    EXPECT_EQ(m.id, uint32_t(platform::kMsgCommand));
    EXPECT_FALSE(m_windows.PeekMessage(m));
    Shl().mHyperMode = false;
}

// Ticks the clock once; answers the milliseconds it moved.
uint32_t TickAndMeasure(ShellTest& test)
{
    const uint32_t before = test.Windows().TickCount();
    test.Tick();
    // The clock jumps straight to the next timer, so the span shows the period the frame clock was
    // set to. Unsigned subtraction keeps it right even if the counter wraps.
    return test.Windows().TickCount() - before;
}

TEST_F(ShellFrameTest, AStillWorldRestsTheFrameClockUntilSomethingComesIn)
{
    m_app.SetRestWhenStill(true);
    m_module->still = true;
    // Starts at 1, so it runs one frame short of the threshold; the tick after the loop is the one
    // that brings on the rest.
    for (int i = 1; i < KoviApp::kStillFramesToRest; ++i) {
        ASSERT_EQ(TickAndMeasure(*this), platform::kFrameTimerPeriodMs) << "frame " << i;
        ASSERT_FALSE(m_app.IsResting()) << "frame " << i;
    }
    // This tick still takes the frame period, because the longer one is set only at its end.
    EXPECT_EQ(TickAndMeasure(*this), platform::kFrameTimerPeriodMs);
    EXPECT_TRUE(m_app.IsResting()) << "enough still frames in a row";
    const int frames = m_module->frames;
    EXPECT_EQ(TickAndMeasure(*this), KoviApp::kRestPeriodMs);
    EXPECT_EQ(TickAndMeasure(*this), KoviApp::kRestPeriodMs);
    // With a rest of 500 ms and a frame of 50 ms, say, 10 frames would be owed at each wake-up and
    // the two above would add 20.
    const int owed = int(KoviApp::kRestPeriodMs / platform::kFrameTimerPeriodMs);
    EXPECT_EQ(m_module->frames, frames + 2 * owed) << "each wake-up runs the frames owed, so frame counts keep pace";
    EXPECT_EQ(m_app.GetFramesDrawn(), m_module->frames);

    struct Wake {
        const char* what;
        uint32_t message;
        uintptr_t first;
    };
    const Wake wakes[] = {
        {"mouse move", platform::kMsgMouseMove, 0},
        {"button", platform::kMsgRightDown, 0},
        {"key", platform::kMsgKeyDown, uintptr_t('Q')},
        {"repaint", platform::kMsgPaint, 0},
        {"activation", platform::kMsgActivateApp, 1},
        {"folder watcher", platform::kMsgFolderChanged, 0},
    };
    for (const Wake& wake : wakes) {
        // The round before woke the clock, so the world has to be still for the full number of
        // frames again before each message is tried.
        for (int i = 0; i < KoviApp::kStillFramesToRest; ++i) Tick();
        ASSERT_TRUE(m_app.IsResting()) << wake.what;
        Send(wake.message, wake.first);
        EXPECT_FALSE(m_app.IsResting()) << wake.what;
        EXPECT_EQ(TickAndMeasure(*this), platform::kFrameTimerPeriodMs) << wake.what;
        // Let go again so the next round does not start with the button held.
        if (wake.message == platform::kMsgRightDown) Send(platform::kMsgRightUp);
    }

    // A frame in which the world moves wakes it too, and a moving world never rests.
    for (int i = 0; i < KoviApp::kStillFramesToRest; ++i) Tick();
    ASSERT_TRUE(m_app.IsResting());
    m_module->still = false;
    const int before = m_module->frames;
    // The rest period was already running when the world began to move, so this tick is still a
    // long one. It draws the first owed frame, finds it not still and drops the others, and the
    // frame period returns from the next tick.
    EXPECT_EQ(TickAndMeasure(*this), KoviApp::kRestPeriodMs);
    EXPECT_FALSE(m_app.IsResting());
    EXPECT_EQ(m_module->frames, before + 1) << "the frames owed stop at the first that is not still";
    for (int i = 0; i < 3 * KoviApp::kStillFramesToRest; ++i)
        ASSERT_EQ(TickAndMeasure(*this), platform::kFrameTimerPeriodMs) << i;
}

// A still scene where a pet or candidate may come out rests too: the clock wakes on time for that frame.
TEST_F(ShellFrameTest, ARestingClockWakesForTheFrameAPetMayComeOut)
{
    m_app.SetRestWhenStill(true);
    m_module->still = true;
    // Sooner than the rest period would end, so this number sets the wake-up: the clock moves
    // seven frame periods at once and the tick draws seven frames.
    m_module->comeOut = 7;
    for (int i = 0; i < KoviApp::kStillFramesToRest; ++i) Tick();
    ASSERT_TRUE(m_app.IsResting());
    const int frames = m_module->frames;
    EXPECT_EQ(TickAndMeasure(*this), 7 * platform::kFrameTimerPeriodMs);
    EXPECT_EQ(m_module->frames, frames + 7) << "the tick runs up to that frame";
    m_module->comeOut = 1000;
    EXPECT_EQ(TickAndMeasure(*this), 7 * platform::kFrameTimerPeriodMs) << "the period was set before this tick";
    EXPECT_EQ(TickAndMeasure(*this), KoviApp::kRestPeriodMs) << "nothing to come out: the rest period";
}

TEST_F(ShellFrameTest, WithoutRestingEveryTickDrawsAtTheFramePeriod)
{
    // A still module alone changes nothing: resting has to be switched on with SetRestWhenStill,
    // which this test leaves out.
    m_module->still = true;
    for (int i = 0; i < 3 * KoviApp::kStillFramesToRest; ++i)
        ASSERT_EQ(TickAndMeasure(*this), platform::kFrameTimerPeriodMs) << i;
    EXPECT_FALSE(m_app.IsResting());
    EXPECT_EQ(m_module->frames, 3 * KoviApp::kStillFramesToRest);
}

TEST_F(ShellFrameTest, SizeMessagesKeepThePlayRectangleAndTheMinimisedFlag)
{
    const XRect before = Shl().mShlRect;
    // A minimised window reports a size of 0 by 0. Taking that over would lose the play rectangle,
    // so only the flag changes.
    Send(platform::kMsgSize, platform::kSizeMinimised, platform::PackPoint(0, 0));
    EXPECT_EQ(Shl().mShlRect, before);
    EXPECT_TRUE(Shl().mMinimised);
    Send(platform::kMsgSize, platform::kSizeRestored, platform::PackPoint(800, 600));
    EXPECT_EQ(Shl().mShlRect, XRect(0, 0, 800, 600));
    EXPECT_FALSE(Shl().mMinimised);
    Shl().mShuttingDown = true;
    Send(platform::kMsgSize, platform::kSizeRestored, platform::PackPoint(640, 480));
    EXPECT_EQ(Shl().mShlRect, XRect(0, 0, 800, 600)) << "ignored while shutting down";
    // Set back by hand so that TearDown's Cleanup meets the flag as it was before the test.
    Shl().mShuttingDown = false;
}

TEST_F(ShellFrameTest, DeferredWarningMessagesShowTheirWarning)
{
    Dlg().mAdoptedFolderWarningPending = true;
    // The first parameter must be kPrivateMarker. Without it the message is dropped and the
    // warning stays pending, so the marked message below can still show it.
    m_windows.PostMessage(MainWindow(), platform::kMsgDeferredWarning, 0, 1);
    PumpPending();
    EXPECT_TRUE(m_script.Shown().empty()) << "not ours without the marker";
    m_windows.PostMessage(MainWindow(), platform::kMsgDeferredWarning, platform::kPrivateMarker, 1);
    PumpPending();
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_EQ(m_script.Shown()[0].templateId, WarnErr::kWarningTemplate);
    EXPECT_EQ(m_script.Shown()[0].title, "Change in Adopted Kovi Folder");
    EXPECT_FALSE(Dlg().mAdoptedFolderWarningPending);

    // The program's own copy into the folder is not warned about.
    XApex::lastClearedError = kErrConfirmCopy;
    m_windows.PostMessage(MainWindow(), platform::kMsgDeferredWarning, platform::kPrivateMarker, 1);
    PumpPending();
    EXPECT_EQ(m_script.Shown().size(), 1u);
    EXPECT_EQ(XApex::lastClearedError, kErrNone);
}

TEST_F(ShellFrameTest, BecomingActiveShowsTheWarningsThatWaited)
{
    m_windows.SetActive(false);
    // Set in the opposite order to the one the boxes appear in: the handler's own order counts,
    // not the order in which the warnings arose. They show within SetActive, with no pumping
    // needed.
    Dlg().mImportMissingBreedWarningPending = true;
    Dlg().mAdoptedFolderWarningPending = true;
    m_windows.SetActive(true);
    ASSERT_EQ(m_script.Shown().size(), 2u);
    EXPECT_EQ(m_script.Shown()[0].title, "Change in Adopted Kovi Folder");
    EXPECT_EQ(m_script.Shown()[1].title, "Error During Import");
    EXPECT_NE(m_script.Shown()[1].text.find("breed files (.CAT or .DOG) that are not installed"), std::string::npos);
    EXPECT_FALSE(Dlg().mImportMissingBreedWarningPending);
}

TEST_F(ShellFrameTest, MenuCommands)
{
    TestArea yard("Back Yard", false);
    // Menu commands come in ranges, a first id plus an offset that picks the entry. The command
    // only names the next area; the change itself waits for RunTransitions below.
    EXPECT_EQ(Send(platform::kMsgCommand, IDM_GOTO_FIRST + 10), 0);
    EXPECT_EQ(g_Oberon.GetNextArea(), &yard);

    struct Target : VrelSprite {
        void SetColor(int c) override { colour = c; }
        int colour = -1;
    } paintCan;
    // The command passes its offset, 13, to the target as a colour and then clears the pointer.
    // That matters here, as the target is a local object and goes with the test.
    Shl().mPopupTarget = &paintCan;
    Send(platform::kMsgCommand, IDM_POPUP_FIRST + 13);
    EXPECT_EQ(paintCan.colour, 13);
    EXPECT_EQ(Shl().mPopupTarget, nullptr);

    Send(platform::kMsgCommand, IDM_PET_PROFILE_FIRST + 5);
    EXPECT_TRUE(Traced("The pet profile (5)"));

    // The cleanup item follows whether pets may come out in the current area.
    g_Oberon.SetNextArea("Back Yard");
    g_Oberon.RunTransitions();
    XMenu* options = XMenu::Find(m_app.mSubMenus[1]);
    ASSERT_NE(options, nullptr);
    // The item's state is brought up to date when the window gets this message, so it is sent
    // before the item is looked at. The yard was made with pets not allowed out, hence the item is
    // disabled.
    EXPECT_EQ(Send(279, m_app.mSubMenus[1], 1), 0);
    EXPECT_FALSE(options->IsItemEnabled(IDM_OPTIONS_CLEANUP));

    // Exit asks the quit question after the next frame.
    m_script.Answer(kIdNo);
    Send(platform::kMsgCommand, IDM_FILE_EXIT);
    PumpPending();
    EXPECT_TRUE(m_script.Shown().empty());
    Tick();
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_EQ(m_script.Shown()[0].text, "Do you really want to quit the game?");
    EXPECT_FALSE(m_app.mWantToQuit);
}

} // namespace
} // namespace shelltest
