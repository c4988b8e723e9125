/*
 * Drives an in-memory window system and checks its timers, input routing, painting, window order
 * and pixels. Windows made by the fixture record each call of their procedure in one shared list,
 * while Drain takes waiting messages off the queue without dispatching them, so a test can tell
 * what was sent at once from what was queued. Apart from one test that posts from a second thread,
 * everything runs on the test's thread, and the clock moves only when told to, which makes each
 * expected order exact.
 */
#include "Platform/HeadlessWindows.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace platform;

namespace {

// One call of a window procedure, kept by value so that it can still be read after the window is
// destroyed.
struct Sent {
    WindowHandle window;
    uint32_t id;
    uintptr_t first;
    intptr_t second;
};

// The windows of a test share one list of calls, which also holds the messages of their creation.
// Tests clear it just before the step they check.
class HeadlessWindows : public ::testing::Test {
protected:
    HeadlessWindowSystem sys;
    std::vector<Sent> sent;

    WindowHandle MakeWindow(XRect rect, const char* title = "Kovi 5")
    {
        WindowDesc desc;
        desc.title = title;
        desc.rect = rect;
        // The call is recorded first and then passed to the default procedure, whose answer is
        // returned, so recording does not change how the window behaves.
        desc.procedure = [this](WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
            sent.push_back({w, id, first, second});
            // Destroying a window made here asks the pump to quit with code 0, which is what ends
            // a GetMessage loop.
            if (id == kMsgDestroy) sys.PostQuitMessage(0);
            return sys.DefaultProcedure(w, id, first, second);
        };
        return sys.CreateWindow(desc);
    }

    // Every message waiting now, painting as it goes (paint repeats until the window is painted).
    std::vector<Message> Drain(const MessageFilter& filter = {})
    {
        std::vector<Message> out;
        Message m;
        while (sys.PeekMessage(m, filter, true)) {
            out.push_back(m);
            if (m.id == kMsgPaint) sys.TakePaintRect(m.window);
        }
        return out;
    }

    std::vector<uint32_t> SentIds() const
    {
        std::vector<uint32_t> ids;
        for (auto& s : sent) ids.push_back(s.id);
        return ids;
    }
};

TEST_F(HeadlessWindows, TicksOfOneTimerAreCoalescedAndMissedPeriodsAreNotMadeUp)
{
    WindowHandle w = MakeWindow({0, 0, 100, 100});
    ASSERT_TRUE(sys.SetTimer(w, kFrameTimerId, kFrameTimerPeriodMs));
    Message m;
    // The frame period is 50 ms: nothing is due at 49 and one tick is due at 50.
    sys.AdvanceClock(49);
    EXPECT_FALSE(sys.PeekMessage(m));
    sys.AdvanceClock(1);
    ASSERT_TRUE(sys.PeekMessage(m));
    EXPECT_EQ(m.id, kMsgTimer);
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.first, kFrameTimerId);

    // A long stall: twenty periods pass, one tick waits.
    sys.AdvanceClock(1000);
    auto ticks = Drain();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].id, kMsgTimer);

    // The next tick is one period after the stall, not a burst of the missed ones.
    sys.AdvanceClock(49);
    EXPECT_TRUE(Drain().empty());
    sys.AdvanceClock(1);
    EXPECT_EQ(Drain().size(), 1u);

    // Two timers keep one tick each.
    ASSERT_TRUE(sys.SetTimer(w, 7, 20));
    sys.AdvanceClock(500);
    auto both = Drain();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NE(both[0].first, both[1].first);

    EXPECT_TRUE(sys.KillTimer(w, kFrameTimerId));
    // A timer already removed is reported as unknown.
    EXPECT_FALSE(sys.KillTimer(w, kFrameTimerId));
    sys.AdvanceClock(500);
    auto left = Drain();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].first, 7u);
}

TEST_F(HeadlessWindows, TimerRunsAcrossTheClockWrap)
{
    WindowHandle w = MakeWindow({0, 0, 10, 10});
    // Fifty milliseconds after this start the 32-bit clock reads 29. Comparing the due time with
    // the clock as plain numbers would make the timer fire at once.
    sys.SetClock(UINT32_MAX - 20);
    ASSERT_TRUE(sys.SetTimer(w, kFrameTimerId, 50));
    sys.AdvanceClock(49);
    EXPECT_TRUE(Drain().empty());
    sys.AdvanceClock(1);
    EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(HeadlessWindows, TimerTicksWaitBehindPostedInputAndPaint)
{
    WindowHandle w = MakeWindow({0, 0, 100, 100});
    sys.ShowWindow(w, ShowCommand::kShow);  // also due for painting
    sys.SetTimer(w, kFrameTimerId, 50);
    sys.AdvanceClock(60);
    sys.Click(MouseButton::kLeft, {10, 10});
    sys.PostMessage(w, kMsgCommand, 20010, 0);
    std::vector<uint32_t> ids;
    for (auto& m : Drain()) ids.push_back(m.id);
    // The command comes before the click although it was posted after it, and the timer comes last
    // although it was due before either.
    EXPECT_EQ(ids, (std::vector<uint32_t>{kMsgCommand, kMsgLeftDown, kMsgLeftUp, kMsgPaint, kMsgTimer}));
}

TEST_F(HeadlessWindows, DirectTickPostIsImmediateAndNotCoalesced)
{
    WindowHandle w = MakeWindow({0, 0, 100, 100});
    sys.SetTimer(w, kFrameTimerId, 50);
    Message m;
    EXPECT_FALSE(sys.PeekMessage(m, {}, false));
    // The clock does not move in this test, so both ticks come from the direct posts alone, and
    // two posts give two ticks.
    ASSERT_TRUE(sys.PostTimerTick(w, kFrameTimerId));
    // Seen without removal, still there afterwards.
    ASSERT_TRUE(sys.PeekMessage(m, {}, false));
    EXPECT_EQ(m.id, kMsgTimer);
    ASSERT_TRUE(sys.PostTimerTick(w, kFrameTimerId));
    auto ticks = Drain();
    ASSERT_EQ(ticks.size(), 2u);
    for (auto& t : ticks) EXPECT_EQ(t.first, kFrameTimerId);
}

// One row: a full click at (100, 100), then a press of secondButton gapMs later at secondAt, and
// the message that press should turn into.
struct SecondPress {
    const char* name;
    MouseButton firstButton;
    MouseButton secondButton;
    uint32_t gapMs;
    XPoint secondAt;
    uint32_t expected;
};

TEST_F(HeadlessWindows, SecondPressBecomesDoubleClickOnlyWithinTimeAndDistance)
{
    const SecondPress cases[] = {
        {"quick and close", MouseButton::kLeft, MouseButton::kLeft, 200, {103, 96}, kMsgLeftDoubleClick},
        {"at the time limit", MouseButton::kLeft, MouseButton::kLeft, 500, {100, 100}, kMsgLeftDoubleClick},
        {"too late", MouseButton::kLeft, MouseButton::kLeft, 501, {100, 100}, kMsgLeftDown},
        {"at the distance limit", MouseButton::kLeft, MouseButton::kLeft, 10, {104, 104}, kMsgLeftDoubleClick},
        {"too far", MouseButton::kLeft, MouseButton::kLeft, 10, {105, 100}, kMsgLeftDown},
        {"other button", MouseButton::kLeft, MouseButton::kRight, 10, {100, 100}, kMsgRightDown},
        {"right pair", MouseButton::kRight, MouseButton::kRight, 10, {100, 100}, kMsgRightDoubleClick},
    };
    // The window's corner is at (50, 40), so screen and client positions differ: a press at (103,
    // 96) arrives as (53, 56).
    WindowHandle w = MakeWindow({50, 40, 350, 340});
    sys.ShowWindow(w, ShowCommand::kShow);
    for (const auto& c : cases) {
        // Ten seconds is far past the 500 ms limit. The drain after it takes away the release left
        // by the previous case, so that exactly three messages remain to be counted.
        sys.AdvanceClock(10000);  // forget the previous case
        Drain();
        sys.Click(c.firstButton, {100, 100});
        sys.AdvanceClock(c.gapMs);
        sys.PressButton(c.secondButton, c.secondAt);
        auto messages = Drain();
        ASSERT_EQ(messages.size(), 3u) << c.name;
        // The first two messages are the press and release of the first click, so the press in
        // question is the third.
        EXPECT_EQ(messages[2].id, c.expected) << c.name;
        EXPECT_EQ(UnpackPoint(messages[2].second), XPoint(c.secondAt.x - 50, c.secondAt.y - 40)) << c.name;
        sys.ReleaseButton(c.secondButton, c.secondAt);
    }
}

TEST_F(HeadlessWindows, ClicksArriveWithClientPositionsButtonStateAndNoTripleClick)
{
    WindowHandle w = MakeWindow({50, 40, 350, 340});
    sys.ShowWindow(w, ShowCommand::kShow);
    Drain();
    sys.Click(MouseButton::kLeft, {60, 45});
    sys.AdvanceClock(100);
    sys.Click(MouseButton::kLeft, {60, 45});
    sys.AdvanceClock(100);
    sys.Click(MouseButton::kLeft, {60, 45});
    auto m = Drain();
    std::vector<uint32_t> ids;
    for (auto& x : m) ids.push_back(x.id);
    // A double click uses up both of its presses, so the third press in the row starts afresh as a
    // plain one.
    EXPECT_EQ(ids, (std::vector<uint32_t>{kMsgLeftDown, kMsgLeftUp, kMsgLeftDoubleClick, kMsgLeftUp, kMsgLeftDown,
                                          kMsgLeftUp}));
    EXPECT_EQ(UnpackPoint(m[0].second), XPoint(10, 5));
    EXPECT_EQ(m[0].window, w);
    EXPECT_EQ(m[0].first & kMouseKeyLeft, kMouseKeyLeft);
    // The flags show the buttons held after the event, so a release no longer carries its own
    // button.
    EXPECT_EQ(m[1].first & kMouseKeyLeft, 0u);
    EXPECT_EQ(sys.CursorPosition(), XPoint(60, 45));

    // Outside every window: nothing, and no double click with the press before.
    sys.Click(MouseButton::kLeft, {500, 500});
    EXPECT_TRUE(Drain().empty());

    // Moves in a row keep only the latest; modifier keys show in the flags.
    sys.SetActive(true);
    sys.BringToFront(w);
    sys.PressKey(kKeyControl);
    Drain();
    sys.MoveMouse({70, 50});
    sys.MoveMouse({71, 52});
    auto moves = Drain();
    // Only the second move is left, and (71, 52) on the screen is (21, 12) in the window.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].id, kMsgMouseMove);
    EXPECT_EQ(UnpackPoint(moves[0].second), XPoint(21, 12));
    EXPECT_EQ(moves[0].first & kMouseKeyControl, kMouseKeyControl);
}

TEST_F(HeadlessWindows, CaptureSendsMouseToTheCapturingWindowWherever)
{
    WindowHandle back = MakeWindow({0, 0, 200, 200}, "back");
    WindowHandle front = MakeWindow({100, 100, 300, 300}, "front");
    sys.ShowWindow(back, ShowCommand::kShow);
    sys.ShowWindow(front, ShowCommand::kShow);
    Drain();

    // Without capture the top window under the point gets it.
    sys.PressButton(MouseButton::kLeft, {150, 150});
    auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].window, front);

    ASSERT_TRUE(sys.SetCapture(back));
    EXPECT_EQ(sys.Capture(), back);
    // The point lies over the front window, yet the release goes to the one that holds the
    // capture. The move after it is outside both windows and still arrives.
    sys.ReleaseButton(MouseButton::kLeft, {150, 150});
    sys.MoveMouse({900, 700});
    m = Drain();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].window, back);
    EXPECT_EQ(m[0].id, kMsgLeftUp);
    EXPECT_EQ(m[1].window, back);
    EXPECT_EQ(UnpackPoint(m[1].second), XPoint(900, 700));

    // Positions left of or above the window come out negative.
    sys.ShowWindow(back, ShowCommand::kHide);
    sys.SetCapture(front);
    sys.PressButton(MouseButton::kRight, {20, 30});
    m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(UnpackPoint(m[0].second), XPoint(-80, -70));

    sys.ReleaseCapture();
    EXPECT_EQ(sys.Capture(), kNoWindow);
    // The same point with no capture reaches nobody.
    sys.ReleaseButton(MouseButton::kRight, {20, 30});
    EXPECT_TRUE(Drain().empty());

    // A destroyed window loses its capture.
    sys.SetCapture(front);
    sys.DestroyWindow(front);
    EXPECT_EQ(sys.Capture(), kNoWindow);
}

TEST_F(HeadlessWindows, KeysGoToTheForegroundWindowAndDeactivationForgetsHeldKeys)
{
    WindowHandle a = MakeWindow({0, 0, 100, 100}, "a");
    WindowHandle b = MakeWindow({0, 0, 100, 100}, "b");
    sys.ShowWindow(a, ShowCommand::kShow);
    EXPECT_TRUE(sys.IsActive());
    EXPECT_EQ(sys.ForegroundWindow(), a);
    Drain();
    sys.PressKey(kKeySpace);
    sys.PressKey(kKeySpace, true);
    sys.PressKey(kKeyShift);
    auto m = Drain();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].window, a);
    EXPECT_EQ(m[0].id, kMsgKeyDown);
    EXPECT_EQ(m[0].first, kKeySpace);
    // The repeat bit is clear on the first press and set only on the one passed as a repeat.
    EXPECT_EQ(m[0].second & kKeyRepeatBit, 0);
    EXPECT_NE(m[1].second & kKeyRepeatBit, 0);
    EXPECT_TRUE(sys.IsKeyDown(kKeyShift));

    sent.clear();
    sys.BringToFront(b);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].window, a);
    EXPECT_EQ(sent[0].id, kMsgKillFocus);
    // The window losing the keyboard is told which window gets it.
    EXPECT_EQ(sent[0].first, b);
    // The key went down while the first window was in front. Its release goes to whichever window
    // is in front now, so a window may see a release without a press.
    sys.ReleaseKey(kKeySpace);
    m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].window, b);
    EXPECT_EQ(m[0].id, kMsgKeyUp);

    sent.clear();
    // The shift key is still held at this point. Deactivation has to forget it, since a release
    // made in another program would not be seen here.
    sys.SetActive(false);
    EXPECT_FALSE(sys.IsKeyDown(kKeyShift));
    int activations = 0;
    for (auto& s : sent)
        if (s.id == kMsgActivateApp) {
            ++activations;
            EXPECT_EQ(s.first, 0u);
        }
    EXPECT_EQ(activations, 2);  // every window of the program hears it
}

TEST_F(HeadlessWindows, MinimiseAndRestoreSendSizesAndRepaint)
{
    WindowHandle w = MakeWindow({0, 0, 375, 300});
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{kMsgCreate});
    EXPECT_FALSE(sys.IsVisible(w));
    EXPECT_TRUE(Drain().empty());  // hidden windows are not painted

    sys.ShowWindow(w, ShowCommand::kShow);
    auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].id, kMsgPaint);

    sent.clear();
    sys.ShowWindow(w, ShowCommand::kMinimise);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kMsgSize);
    EXPECT_EQ(sent[0].first, kSizeMinimised);
    EXPECT_TRUE(sys.IsMinimised(w));
    EXPECT_TRUE(sys.IsVisible(w));
    // A minimised window still counts as visible but has no client area, while its restored
    // rectangle keeps the old place for the way back.
    EXPECT_TRUE(sys.ClientRect(w).IsNull());
    EXPECT_EQ(sys.RestoredRect(w), XRect(0, 0, 375, 300));
    sys.Expose(w);
    EXPECT_TRUE(Drain().empty());  // nothing to paint while minimised

    sent.clear();
    sys.ShowWindow(w, ShowCommand::kRestore);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].id, kMsgSize);
    EXPECT_EQ(sent[0].first, kSizeRestored);
    // The new size is packed like a point, width in x and height in y.
    EXPECT_EQ(UnpackPoint(sent[0].second), XPoint(375, 300));
    m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].id, kMsgPaint);

    // The user does the same from outside; a repeat changes nothing.
    sent.clear();
    sys.UserMinimise(w, true);
    sys.UserMinimise(w, true);
    EXPECT_EQ(SentIds(), std::vector<uint32_t>{kMsgSize});

    // Paint areas gather until taken.
    sys.UserMinimise(w, false);
    Drain();
    XRect a(10, 10, 20, 20), b(50, 5, 60, 15);
    sys.Expose(w, &a);
    sys.Expose(w, &b);
    // The areas are joined into the one rectangle around both, (10, 5) to (60, 20), which also
    // covers the gap between them. Taking it leaves the window with nothing to paint.
    EXPECT_EQ(sys.TakePaintRect(w), XRect(10, 5, 60, 20));
    EXPECT_TRUE(sys.TakePaintRect(w).IsEmpty());
}

TEST_F(HeadlessWindows, RepaintAllPaintsEveryShownWindowAtOnce)
{
    WindowHandle shown = MakeWindow({0, 0, 100, 80});
    WindowHandle hidden = MakeWindow({200, 0, 300, 80});
    WindowHandle minimised = MakeWindow({400, 0, 500, 80});
    sys.ShowWindow(shown, ShowCommand::kShow);
    sys.ShowWindow(minimised, ShowCommand::kMinimise);
    Drain();
    sent.clear();
    // The paint goes straight to the procedure and does not wait in the queue, so it shows up in
    // the list of calls without any pump running.
    sys.RepaintAll();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].window, shown);
    EXPECT_EQ(sent[0].id, kMsgPaint);
    EXPECT_TRUE(Drain().empty()) << "painted, nothing left waiting";
    (void)hidden;
}

TEST_F(HeadlessWindows, WindowsKeepAWordAndAnIcon)
{
    const std::vector<uint8_t> picture(16 * 16 * 4, 0xFF);
    const IconHandle icon = sys.CreateIcon(picture.data(), 16, 16);
    ASSERT_NE(icon, kNoIcon);
    // A picture with no width or no pixels gives no icon.
    EXPECT_EQ(sys.CreateIcon(picture.data(), 0, 16), kNoIcon);
    EXPECT_EQ(sys.CreateIcon(nullptr, 16, 16), kNoIcon);

    WindowDesc desc;
    desc.rect = {0, 0, 50, 50};
    desc.icon = icon;
    const WindowHandle with = sys.CreateWindow(desc);
    const WindowHandle without = MakeWindow({0, 0, 50, 50});
    EXPECT_EQ(sys.Icon(with), icon);
    EXPECT_EQ(sys.Icon(without), kNoIcon);
    EXPECT_TRUE(sys.SetIcon(without, icon));
    // The refused handle must not disturb the icon the window already has, but the next step
    // clears it anyway when the icon is destroyed.
    EXPECT_FALSE(sys.SetIcon(without, icon + 1)) << "no such icon";
    ASSERT_NE(sys.FindIcon(icon), nullptr);
    EXPECT_EQ(sys.FindIcon(icon)->width, 16);
    // An icon destroyed leaves its windows without one.
    sys.DestroyIcon(icon);
    EXPECT_EQ(sys.FindIcon(icon), nullptr);
    EXPECT_EQ(sys.Icon(with), kNoIcon);
    EXPECT_EQ(sys.Icon(without), kNoIcon);

    EXPECT_EQ(sys.UserData(with), 0u);
    EXPECT_TRUE(sys.SetUserData(with, 0x3ACBBCA3));
    EXPECT_EQ(sys.UserData(with), 0x3ACBBCA3u);
    sys.DestroyWindow(with);
    // Writing to a destroyed window is refused, and reading from it gives zero.
    EXPECT_FALSE(sys.SetUserData(with, 1));
    EXPECT_EQ(sys.UserData(with), 0u);
}

TEST_F(HeadlessWindows, ResizeAndDisplayChangeReachTheProcedure)
{
    WindowHandle w = MakeWindow({0, 0, 375, 300});
    sys.ShowWindow(w, ShowCommand::kShow);
    sent.clear();
    EXPECT_TRUE(sys.MoveWindow(w, {10, 10, 385, 310}));  // moved only: no size
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kMsgWindowMoved);
    sent.clear();
    // This changes both the size and the place: the size message is sent first and the move after
    // it.
    sys.MoveWindow(w, sys.WorkArea());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].id, kMsgWindowMoved);
    EXPECT_EQ(UnpackPoint(sent[0].second), XPoint(1024, 768));
    EXPECT_EQ(sys.ClientRect(w), XRect(0, 0, 1024, 768));

    sent.clear();
    // Only the display change is sent. The window keeps its size, so no size message comes with
    // it.
    sys.ChangeDisplay(1280, 1024);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kMsgDisplayChange);
    EXPECT_EQ(UnpackPoint(sent[0].second), XPoint(1280, 1024));
    EXPECT_EQ(sys.ScreenRect(), XRect(0, 0, 1280, 1024));
}

// The watcher posts in turn to the private queue and to the ordinary one while this thread blocks
// in GetMessage. The numbers in the messages show whether either queue loses or reorders
// something.
TEST_F(HeadlessWindows, PostsFromOtherThreadsWakeTheBlockedPumpInOrder)
{
    WindowHandle w = MakeWindow({0, 0, 100, 100});
    constexpr int kEach = 200;
    std::thread watcher([&] {
        for (int i = 0; i < kEach; ++i) {
            sys.PrivateQueue().Post(w, kMsgFolderChanged, kPrivateMarker, i);
            sys.PostMessage(w, kMsgCommand, 20000, i);
        }
        sys.PostQuitMessage(5);
    });
    int nextPrivate = 0, nextCommand = 0;
    Message m;
    // GetMessage returns false for the quit message but still fills it in, which is how the exit
    // code can be read after the loop.
    while (sys.GetMessage(m)) {
        if (m.id == kMsgFolderChanged) {
            EXPECT_EQ(m.second, nextPrivate++);
            EXPECT_EQ(m.first, kPrivateMarker);
        } else if (m.id == kMsgCommand) {
            // Merged in posting order: each command follows the private message posted just before it.
            EXPECT_EQ(m.second, nextCommand++);
            // The private message with the same number has already been counted, so both counters
            // are equal after each command.
            EXPECT_EQ(nextPrivate, nextCommand);
        }
    }
    watcher.join();
    EXPECT_EQ(m.id, kMsgQuit);
    EXPECT_EQ(m.first, 5u);
    EXPECT_EQ(nextPrivate, kEach);
    EXPECT_EQ(nextCommand, kEach);
}

TEST_F(HeadlessWindows, PeekByRangeAndRemoveById)
{
    WindowHandle w = MakeWindow({0, 0, 100, 100});
    WindowHandle other = MakeWindow({0, 0, 100, 100});
    for (int i = 0; i < 3; ++i) sys.PostMessage(w, kMsgDeferredWarning, kPrivateMarker, i + 1);
    sys.PostMessage(other, kMsgDeferredWarning, kPrivateMarker, 9);
    sys.PostMessage(w, kMsgBirthDialog, kPrivateMarker, 2);
    sys.PostMessage(w, kMsgCommand, 20003, 0);

    Message m;
    // Peek without removal, only private ids of one window.
    MessageFilter privateOnly{w, kMsgPrivateFirst, kMsgPrivateLast};
    ASSERT_TRUE(sys.PeekMessage(m, privateOnly, false));
    EXPECT_EQ(m.id, kMsgDeferredWarning);
    EXPECT_EQ(m.second, 1);

    // Only messages that match both window and id go: three are removed, while the birth dialog
    // and the other window's warning stay queued.
    EXPECT_EQ(sys.RemoveMessages(w, kMsgDeferredWarning), 3u);
    ASSERT_TRUE(sys.PeekMessage(m, privateOnly, true));
    EXPECT_EQ(m.id, kMsgBirthDialog);
    EXPECT_FALSE(sys.PeekMessage(m, privateOnly, true));

    auto rest = Drain();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].window, other);
    EXPECT_EQ(rest[0].id, kMsgDeferredWarning);
    EXPECT_EQ(rest[1].id, kMsgCommand);
}

TEST_F(HeadlessWindows, PumpRunsFramesUntilQuitAndDeliversWhatWasPostedBeforeIt)
{
    WindowHandle w = MakeWindow({0, 0, 100, 100});
    sys.SetTimer(w, kFrameTimerId, kFrameTimerPeriodMs);
    // The idle handler runs when the pump finds nothing to deliver. Moving the clock to the next
    // timer there keeps GetMessage from blocking for ever.
    sys.SetIdleHandler([&] { ASSERT_TRUE(sys.AdvanceToNextTimer()); });
    int frames = 0;
    bool gotLast = false;
    Message m;
    while (sys.GetMessage(m)) {
        if (m.id == kMsgTimer && ++frames == 5) {
            // The quit is posted before the command, yet the command must still be delivered,
            // because a quit waits until the posted messages are gone.
            sys.PostQuitMessage(3);
            sys.PostMessage(w, kMsgCommand, 1, 0);
        }
        if (m.id == kMsgCommand) gotLast = true;
        sys.DispatchMessage(m);
    }
    EXPECT_EQ(frames, 5);
    EXPECT_TRUE(gotLast);
    EXPECT_EQ(m.first, 3u);
    // Five frames of 50 ms, with no time passing in between.
    EXPECT_EQ(sys.TickCount(), 250u);
}

TEST_F(HeadlessWindows, CloseButtonDestroysTheWindowByDefaultAndEndsThePump)
{
    WindowHandle w = MakeWindow({0, 0, 100, 100});
    sys.SetTimer(w, kFrameTimerId, 50);
    sys.ShowWindow(w, ShowCommand::kShow);
    // The close message reaches the default procedure, which destroys the window. The fixture's
    // procedure then posts the quit that ends the loop below.
    sys.ClickCloseButton(w);
    Message m;
    while (sys.GetMessage(m)) sys.DispatchMessage(m);
    EXPECT_FALSE(sys.IsWindow(w));
    auto ids = SentIds();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[ids.size() - 2], kMsgClose);
    EXPECT_EQ(ids.back(), kMsgDestroy);
    // Its timer went with it, and its handle is never handed out again.
    sys.AdvanceClock(1000);
    EXPECT_TRUE(Drain().empty());
    // A handle used again would let code that still holds the old one act on a stranger's window.
    EXPECT_NE(MakeWindow({0, 0, 1, 1}), w);
    EXPECT_FALSE(sys.SetTimer(w, 1, 50));
}

// A bottom-up BGR buffer whose pixel (x, y) (y counted from the top) is 0x10*x, 0x10*y, 0x80.
std::vector<uint8_t> MakeBuffer(int width, int height, int rowBytes)
{
    // The filler 0xEE marks the row padding, so a copy that steps rows wrongly brings in a value
    // that no pixel has.
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The top row is stored last. With six rows of 16 bytes, pixel (2, 0) starts at 5 * 16
            // + 2 * 3 = 86. Blue comes first, then green, then red.
            uint8_t* p = &bits[static_cast<size_t>(height - 1 - y) * rowBytes + x * 3];
            p[0] = 0x80;
            p[1] = static_cast<uint8_t>(0x10 * y);
            p[2] = static_cast<uint8_t>(0x10 * x);
        }
    return bits;
}

// The same pixel as the framebuffer keeps it, with red in the high byte: (2, 1) is 0x201080.
uint32_t Expected(int x, int y) { return (uint32_t(0x10 * x) << 16) | (uint32_t(0x10 * y) << 8) | 0x80; }

TEST_F(HeadlessWindows, PresentCopiesOnlyTheGivenRectanglesClippedToBufferAndWindow)
{
    WindowHandle w = MakeWindow({0, 0, 10, 8});
    sys.ShowWindow(w, ShowCommand::kShow);
    // Width 5 with row padding, so a wrong row step or a top-down read shows.
    const int width = 5, height = 6, rowBytes = 16;
    auto bits = MakeBuffer(width, height, rowBytes);
    // The buffer's corner lands here in the window, so buffer pixel (1, 1) shows at (7, 4).
    const XPoint origin{6, 3};
    const XRect rects[] = {
        {1, 1, 3, 3},    // inside
        {3, 4, 9, 9},    // runs off the buffer and the window: clipped
        {-5, -5, 0, 0},  // nothing
    };
    // The rectangles are in buffer positions. The second is cut to columns 3 and 4 and rows 4 and
    // 5 by the buffer, and the 10 x 8 window leaves only its pixel (3, 4), shown at (9, 7).
    ASSERT_TRUE(sys.Present(w, bits.data(), width, height, rowBytes, rects, origin));

    const Framebuffer* fb = sys.Pixels(w);
    ASSERT_NE(fb, nullptr);
    ASSERT_EQ(fb->width, 10);
    for (int y = 0; y < fb->height; ++y)
        for (int x = 0; x < fb->width; ++x) {
            int bx = x - origin.x, by = y - origin.y;
            bool inFirst = bx >= 1 && bx < 3 && by >= 1 && by < 3;
            bool inSecond = bx >= 3 && bx < width && by >= 4 && by < height;
            // Any pixel outside the two rectangles must still be zero, so a copy that spills over
            // is caught as well as one that falls short.
            uint32_t want = (inFirst || inSecond) ? Expected(bx, by) : 0;
            EXPECT_EQ(fb->Pixel(x, y), want) << "at " << x << "," << y;
        }

    Framebuffer copy;
    ASSERT_TRUE(sys.ReadPixels(w, copy));
    EXPECT_EQ(copy.rgb, fb->rgb);

    // Bad buffers are refused and change nothing.
    EXPECT_FALSE(sys.Present(w, bits.data(), width, height, 3 * width - 1, rects, origin));
    EXPECT_FALSE(sys.Present(w, nullptr, width, height, rowBytes, rects, origin));
    EXPECT_FALSE(sys.Present(w, bits.data(), 0, height, rowBytes, rects, origin));
    EXPECT_FALSE(sys.Present(kNoWindow, bits.data(), width, height, rowBytes, rects, origin));
    EXPECT_EQ(sys.Pixels(w)->rgb, copy.rgb);
}

TEST_F(HeadlessWindows, ASeeThroughWindowTakesTheMouseOnlyWhereItShowsAPixel)
{
    constexpr uint32_t kKey = 0x010001;
    // Both windows cover the same area and the see-through one is shown later, so a click reaches
    // the lower window only if the upper one lets it pass.
    WindowHandle below = MakeWindow({0, 0, 40, 30}, "below");
    WindowHandle w = MakeWindow({0, 0, 40, 30});
    sys.ShowWindow(below, ShowCommand::kShow);
    sys.ShowWindow(w, ShowCommand::kShow);
    // The key all over, and one drawn 4 x 4 piece at (10, 10).
    const int width = 40, height = 30, rowBytes = width * 3;
    std::vector<uint8_t> bits(size_t(rowBytes) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bits[size_t(height - 1 - y) * rowBytes + size_t(x) * 3];
            const bool drawn = x >= 10 && x < 14 && y >= 10 && y < 14;
            // The key is split into the buffer's byte order: 0x010001 is blue 1, green 0, red 1.
            p[0] = drawn ? 0x40 : uint8_t(kKey), p[1] = drawn ? 0x80 : uint8_t(kKey >> 8),
            p[2] = drawn ? 0xC0 : uint8_t(kKey >> 16);
        }
    const XRect all[] = {{0, 0, width, height}};
    ASSERT_TRUE(sys.SetSeeThrough(w, true, kKey));
    EXPECT_TRUE(sys.IsSeeThrough(w));
    ASSERT_TRUE(sys.Present(w, bits.data(), width, height, rowBytes, all));
    Drain();

    struct Case {
        const char* what;
        XPoint at;
        WindowHandle reached;
    };
    for (const Case& c : {Case{"on the drawn piece", {11, 12}, w}, Case{"on the key", {30, 5}, below},
                          Case{"just past the piece", {14, 12}, below}}) {
        SCOPED_TRACE(c.what);
        sys.Click(MouseButton::kLeft, c.at);
        // Only left presses are taken, so releases stay queued and do not disturb the count. The
        // clock stands still here, but the points clicked in a row are more than four pixels
        // apart, so none turns into a double click, which this filter would miss.
        const std::vector<Message> got = Drain(MessageFilter{kNoWindow, kMsgLeftDown, kMsgLeftDown});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].window, c.reached);
    }
    // Whole again: the window takes every click.
    ASSERT_TRUE(sys.SetSeeThrough(w, false));
    sys.Click(MouseButton::kLeft, {30, 5});
    const std::vector<Message> got = Drain(MessageFilter{kNoWindow, kMsgLeftDown, kMsgLeftDown});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, w);
}

TEST_F(HeadlessWindows, FramebufferFollowsResizeAndWritesPng)
{
    WindowHandle w = MakeWindow({0, 0, 4, 3});
    auto bits = MakeBuffer(4, 3, 12);
    const XRect all[] = {{0, 0, 4, 3}};
    sys.Present(w, bits.data(), 4, 3, 12, all);
    // The window grows from 4 to 6 columns and shrinks from 3 to 2 rows. Pixels still inside keep
    // their place from the top left corner, and the new columns start at zero.
    sys.UserResize(w, {0, 0, 6, 2});
    const Framebuffer* fb = sys.Pixels(w);
    EXPECT_EQ(fb->width, 6);
    EXPECT_EQ(fb->height, 2);
    EXPECT_EQ(fb->Pixel(3, 1), Expected(3, 1));  // kept
    EXPECT_EQ(fb->Pixel(5, 0), 0u);              // new

    std::string path = ::testing::TempDir() + "headless_window.png";
    std::string error;
    ASSERT_TRUE(fb->WritePng(path, &error)) << error;
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char magic[8] = {};
    EXPECT_EQ(std::fread(magic, 1, 8, f), 8u);
    std::fclose(f);
    // The second to fourth bytes of a PNG file spell its name, so the P is enough to show that a
    // header was written.
    EXPECT_EQ(magic[1], 'P');
    std::remove(path.c_str());
    EXPECT_FALSE(fb->WritePng("/nonexistent-folder/x.png", &error));
}

} // namespace

TEST_F(HeadlessWindows, TopMostWindowStaysInFrontOfWindowsRaisedLater)
{
    WindowHandle saver = MakeWindow({0, 0, 300, 300}, "saver");
    WindowHandle main = MakeWindow({0, 0, 200, 200}, "main");
    sys.ShowWindow(saver, ShowCommand::kShow);
    ASSERT_TRUE(sys.SetTopMost(saver, true));
    EXPECT_TRUE(sys.IsTopMost(saver));
    sys.ShowWindow(main, ShowCommand::kShow);
    // The point pressed below lies in both windows, and this one was raised last, so only the
    // top-most mark can give the press to the other.
    sys.BringToFront(main);
    Drain();
    sys.PressButton(MouseButton::kLeft, {50, 50});
    auto m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].window, saver) << "the top-most window covers the one raised after it";

    // Given up, the window is an ordinary one again: the next window raised covers it.
    sys.SetTopMost(saver, false);
    sys.BringToFront(main);
    sys.ReleaseButton(MouseButton::kLeft, {50, 50});
    m = Drain();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].window, main);
    EXPECT_FALSE(sys.SetTopMost(9999, true));
}

// Goes through the same steps twice, once hiding the owned window and once destroying it, because
// both ways have to hand the keyboard back to the owner.
TEST_F(HeadlessWindows, AnOwnedWindowStaysAboveItsOwnerAndHandsTheKeyboardBackWhenItGoes)
{
    WindowHandle main = MakeWindow({0, 0, 400, 400}, "main");
    sys.ShowWindow(main, ShowCommand::kShow);
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "hidden");
        WindowDesc desc;
        desc.title = "box";
        desc.rect = {100, 100, 200, 200};
        desc.owner = main;
        const WindowHandle box = sys.CreateWindow(desc);
        ASSERT_EQ(sys.Owner(box), main);
        sys.ShowWindow(box, ShowCommand::kShow);
        EXPECT_EQ(sys.ForegroundWindow(), box);
        // The owner raised again does not cover its box.
        sys.BringToFront(main);
        EXPECT_EQ(sys.FrontWindow(), box);
        // Raising the owner may have moved the keyboard, so the box is shown again to have it in
        // front and in the foreground before it goes.
        sys.ShowWindow(box, ShowCommand::kShow);
        EXPECT_EQ(sys.ForegroundWindow(), box);
        if (destroyed)
            sys.DestroyWindow(box);
        else
            sys.ShowWindow(box, ShowCommand::kHide);
        EXPECT_EQ(sys.ForegroundWindow(), main);
        EXPECT_EQ(sys.FrontWindow(), main);
        // A box that was only hidden still exists, so it is destroyed here and the next round
        // starts with the owner alone.
        if (!destroyed) sys.DestroyWindow(box);
    }
    // A window whose owner is gone is nobody's.
    WindowDesc orphan;
    // An owner handle that names no window is dropped, and the window is still created as one
    // without an owner.
    orphan.owner = 9999;
    EXPECT_EQ(sys.Owner(sys.CreateWindow(orphan)), kNoWindow);
}

TEST_F(HeadlessWindows, StyleChangesKeepTheWindowAndItsPlace)
{
    WindowHandle w = MakeWindow({10, 20, 110, 120});
    EXPECT_EQ(sys.Style(w), WindowStyle::kOverlapped);
    ASSERT_TRUE(sys.SetStyle(w, WindowStyle::kPopup));
    EXPECT_EQ(sys.Style(w), WindowStyle::kPopup);
    // The style is changed on the same handle, and the rectangle must come through exactly as it
    // was given at creation.
    EXPECT_EQ(sys.RestoredRect(w), XRect(10, 20, 110, 120));
    EXPECT_FALSE(sys.SetStyle(9999, WindowStyle::kPopup));
}
