/*
 * Drives dialogs and message boxes against a headless window system. A modal box is answered in
 * one of two ways: an installed XDialogScript presses controls by id and records what was shown,
 * or an idle handler feeds in mouse and key input whenever the box's nested pump has to wait. The
 * first fixture sets up a stage window, a presenter and the globals; the second adds a modeless
 * box with a scroll bar, whose messages the test pumps itself. The last tests only measure and
 * wrap text.
 */
#include "Engine/core/mystring.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XDialog.h"
#include "Engine/ui/XMessageBox.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/WindowPresenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A headless screen with a stage window that the presenter shows frames in.
class DialogTest : public ::testing::Test {
protected:
    // The presenter needs its window before PaintFrame can show anything, and NewGlobals must run
    // before Get_ShlGlobals is written through. The message boxes are opened with kNoWindow, so no
    // call names the stage to them; it is set in the globals instead.
    void SetUp() override
    {
        m_presenter.SetWindow(m_stage);
        SetCurrentPresenter(&m_presenter);
        m_windows.ShowWindow(m_stage, ShowCommand::kShow);
        NewGlobals();
        Get_ShlGlobals()->mHwndCurrent = m_stage;
        PaintFrame(0x102030);
    }
    void TearDown() override
    {
        // Tests install the address of a script on their own stack, which is gone by now, so the
        // pointer is cleared before another test can open a box.
        XDialogScript::Install(nullptr);
        SetCurrentPresenter(nullptr);
        DeleteGlobals();
    }

    WindowHandle MakeStage()
    {
        WindowDesc desc;
        desc.title = "stage";
        desc.rect = {0, 0, 800, 600};
        desc.procedure = [this](WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
            m_stageMessages.push_back(id);
            return m_windows.DefaultProcedure(w, id, first, second);
        };
        return m_windows.CreateWindow(desc);
    }

    // A whole frame of one colour, as the stage would present it.
    void PaintFrame(uint32_t rgb)
    {
        const int w = 800, h = 600, rowBytes = w * 3;
        std::vector<uint8_t> bits(size_t(rowBytes) * h);
        for (size_t i = 0; i < bits.size(); i += 3) {
            // The lowest byte goes first: 0x102030 is stored as 30, 20, 10 in hex.
            bits[i] = uint8_t(rgb), bits[i + 1] = uint8_t(rgb >> 8), bits[i + 2] = uint8_t(rgb >> 16);
        }
        const Rect all{0, 0, w, h};
        m_presenter.Present({bits.data(), w, h, rowBytes, 24, nullptr}, &all, 1);
    }

    // Runs `whenIdle` each time the pump waits; the first call sees the box already showing.
    void OnIdle(std::function<void()> whenIdle) { m_windows.SetIdleHandler(std::move(whenIdle)); }

    // The screen point at the middle of a control of the running box (its window is the stage here).
    XPoint Middle(int id)
    {
        // Usable only while a modal box runs, as it needs Current(). ItemRect counts from below
        // the title bar, so the box's corner and the title height are added before the point is
        // turned into screen coordinates.
        XDialog* d = XDialog::Current();
        XRect r = d->ItemRect(id);
        XRect box = d->WindowRect();
        XPoint client(box.left + (r.left + r.right) / 2, box.top + XDialog::kTitleHeight + (r.top + r.bottom) / 2);
        return m_windows.ClientToScreen(d->HostWindow(), client);
    }

    // Members are built in this order. m_stage comes last because MakeStage creates the window in
    // m_windows, with a procedure that appends to m_stageMessages.
    HeadlessWindowSystem m_windows;
    WindowPresenter m_presenter{m_windows};
    std::vector<uint32_t> m_stageMessages;
    WindowHandle m_stage = MakeStage();
};

TEST_F(DialogTest, ScriptAnswersByControlIdAndRecordsWhatWasShown)
{
    XDialogScript script;
    XDialogScript::Install(&script);
    script.Answer(kIdNo);
    EXPECT_EQ(XMessageBox(kNoWindow, "Really?", "Question", kMbYesNo | kMbIconQuestion), kIdNo);
    ASSERT_EQ(script.Shown().size(), 1u);
    const XDialogRecord& r = script.Shown()[0];
    EXPECT_EQ(r.title, "Question");
    EXPECT_EQ(r.text, "Really?");
    EXPECT_EQ(r.buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(r.pressed, (std::vector<int>{kIdNo}));
    EXPECT_TRUE(r.answered);
    EXPECT_FALSE(m_presenter.HasOverlay(0)) << "nothing is left on the stage";
}

TEST_F(DialogTest, ButtonSetsAndWhatClosingAnswers)
{
    struct Case {
        uint32_t style;
        std::vector<std::string> buttons;
        int closed;
    };
    // In each row closing gives the id of the last button: Cancel where there is one, No for
    // Yes/No, OK where it stands alone. Style 0xE expects the same single OK button as kMbOk.
    const Case cases[] = {
        {kMbOk, {"OK"}, kIdOk},
        {kMbOkCancel | kMbIconStop, {"OK", "Cancel"}, kIdCancel},
        {kMbYesNo, {"Yes", "No"}, kIdNo},
        {kMbYesNoCancel | kMbIconExclamation, {"Yes", "No", "Cancel"}, kIdCancel},
        {kMbRetryCancel, {"Retry", "Cancel"}, kIdCancel},
        {0xE, {"OK"}, kIdOk},
    };
    for (const Case& c : cases) {
        XDialogScript script;
        XDialogScript::Install(&script);
        // A press of a button the box does not have, or of its text, changes nothing.
        script.Answer({kIdRetry + 100, kMessageBoxTextId});
        // Neither press ends the box, so the script runs out and the box answers as if it had been
        // closed; answered then stays false.
        EXPECT_EQ(XMessageBox(kNoWindow, "text", "title", c.style), c.closed) << c.style;
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].buttons, c.buttons) << c.style;
        EXPECT_FALSE(script.Shown()[0].answered);
    }
}

TEST_F(DialogTest, ModalBoxBlocksInANestedPumpUntilClicked)
{
    m_windows.SetTimer(m_stage, 7, 50);
    int idleCalls = 0;
    bool sawBox = false;
    OnIdle([&] {
        ++idleCalls;
        if (idleCalls < 4) {
            // The stage keeps ticking (and drawing) behind the box; the box stays on top.
            if (XDialog* d = XDialog::Current()) {
                // The frame changes around an open box: 4 px inside its lower left corner the
                // box's own colour shows, 4 px to its left the new frame.
                PaintFrame(0x405060);
                XRect box = d->WindowRect();
                EXPECT_EQ(m_presenter.ShownPixel(box.left + 4, box.bottom - 4), 0xD4D0C8u);
                EXPECT_EQ(m_presenter.ShownPixel(box.left - 4, box.top), 0x405060u);
                sawBox = d->HostWindow() == m_stage;
            }
            // Each of the first three idle calls lets one timer fire and the fourth clicks Cancel,
            // hence the three timer messages counted below.
            m_windows.AdvanceToNextTimer();
            return;
        }
        m_windows.Click(MouseButton::kLeft, Middle(kIdCancel));
    });
    EXPECT_EQ(XMessageBox(kNoWindow, "Go on?", "Title", kMbOkCancel), kIdCancel);
    EXPECT_TRUE(sawBox);
    EXPECT_EQ(std::count(m_stageMessages.begin(), m_stageMessages.end(), uint32_t(kMsgTimer)), 3);
    EXPECT_EQ(std::count(m_stageMessages.begin(), m_stageMessages.end(), uint32_t(kMsgLeftDown)), 0)
        << "the box takes the clicks meant for it";
    EXPECT_EQ(m_presenter.ShownPixel(400, 300), 0x405060u) << "the frame shows again where the box was";
}

TEST_F(DialogTest, KeysPressTheDefaultButtonOrClose)
{
    // kMbDefaultButton2 moves the default from Yes to No, so Return answers kIdNo. Escape answers
    // as closing does, here Cancel.
    OnIdle([&] { m_windows.PressKey(kKeyReturn); });
    EXPECT_EQ(XMessageBox(kNoWindow, "a", "b", kMbYesNo | kMbDefaultButton2), kIdNo);
    OnIdle([&] { m_windows.PressKey(kKeyEscape); });
    EXPECT_EQ(XMessageBox(kNoWindow, "a", "b", kMbYesNoCancel), kIdCancel);
}

TEST_F(DialogTest, PressOutsideTheButtonAndReleaseDoesNothing)
{
    int step = 0;
    OnIdle([&] {
        switch (step++) {
        case 0:
            // The press starts on OK but the release is far off it, so the box must stay open. The
            // pump then waits a second time and a full click ends it; had the stray release
            // counted, step would stop at 1.
            m_windows.PressButton(MouseButton::kLeft, Middle(kIdOk));
            m_windows.ReleaseButton(MouseButton::kLeft, {2, 2});
            break;
        default:
            m_windows.Click(MouseButton::kLeft, Middle(kIdOk));
            break;
        }
    });
    EXPECT_EQ(XMessageBox(kNoWindow, "a", "b", kMbOk), kIdOk);
    EXPECT_EQ(step, 2);
}

TEST_F(DialogTest, WithoutAWindowToHoldItTheBoxGetsItsOwn)
{
    // A minimised stage cannot show the box, so the box has to open a window for itself and
    // destroy it when it ends.
    m_windows.ShowWindow(m_stage, ShowCommand::kMinimise);
    WindowHandle host = kNoWindow;
    OnIdle([&] {
        XDialog* d = XDialog::Current();
        host = d->HostWindow();
        EXPECT_NE(host, m_stage);
        EXPECT_TRUE(m_windows.IsVisible(host));
        m_windows.Click(MouseButton::kLeft, Middle(kIdOk));
    });
    EXPECT_EQ(XMessageBox(kNoWindow, "a", "b", kMbOk), kIdOk);
    EXPECT_FALSE(m_windows.IsWindow(host));
}

TEST_F(DialogTest, QuitEndsTheBoxAndReachesTheOuterPump)
{
    // The quit arrives inside the box's pump. The box ends with its closing answer, No, and has to
    // pass the quit on with its code 3, or an outer message loop would never learn of it.
    OnIdle([&] { m_windows.PostQuitMessage(3); });
    EXPECT_EQ(XMessageBox(kNoWindow, "a", "b", kMbYesNo), kIdNo);
    Message m;
    // Clearing the handler keeps a second quit from being posted, so the 3 read below is the one
    // the box passed on.
    OnIdle({});
    EXPECT_FALSE(m_windows.GetMessage(m));
    EXPECT_EQ(m.first, 3u);
}

TEST_F(DialogTest, ProcedureShapesTheBoxAndCheckBoxesToggle)
{
    XDialogTemplate t;
    t.id = 9;
    t.title = "T";
    t.width = 200;
    t.height = 100;
    t.controls = {{1, XControlKind::kButton, {10, 60, 80, 80}, "OK", true},
                  {5, XControlKind::kCheckBox, {10, 30, 190, 45}, "Again"},
                  {6, XControlKind::kStatic, {10, 5, 190, 20}, "text"}};
    XDialogScript script;
    XDialogScript::Install(&script);
    // Presses of 5 turn the check box on, off and on again; the press of 1 then reaches the
    // procedure, which ends the box.
    script.Answer({5, 5, 5, 1});
    bool checked = false;
    int result = XDialog::RunModal(t, [&](XDialog& d, XDialogEvent e, int id) {
        // kInit comes before the script records the box, so the record holds the changed text and
        // not the template's.
        if (e == XDialogEvent::kInit) {
            d.SetItemText(6, "changed");
            d.Resize(220, 120);
            return true;
        }
        if (e == XDialogEvent::kCommand && id == 1) {
            checked = d.IsItemChecked(5);
            d.End(42);
            return true;
        }
        // The procedure does nothing for control 5, so the toggling is the box's own work.
        return false;
    });
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(checked) << "three presses leave it checked";
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].templateId, 9);
    EXPECT_EQ(script.Shown()[0].text, "changed");
    EXPECT_EQ(script.Shown()[0].checkBoxes, (std::vector<std::string>{"Again"}));
}

TEST_F(DialogTest, StringsTakeTheTextOfAControlOnlyWhenItExists)
{
    XDialogTemplate t;
    t.width = 200;
    t.height = 100;
    t.controls = {{1, XControlKind::kButton, {10, 60, 80, 80}, "OK", true},
                  {6, XControlKind::kStatic, {10, 5, 190, 20}, "Biscuit"}};
    XDialogScript script;
    XDialogScript::Install(&script);
    script.Answer(1);
    mystring name("before"), missing("kept");
    XDialog::RunModal(t, [&](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            // Control 6 exists and its text replaces "before"; there is no control 99, so the
            // second string keeps what it had. The null dialog further down must leave it alone
            // too.
            name.GetDlgItemText(&d, 6);
            missing.GetDlgItemText(&d, 99);
            return true;
        }
        if (e == XDialogEvent::kCommand && id == 1) d.End(1);
        return e == XDialogEvent::kCommand;
    });
    XDialogScript::Install(nullptr);
    EXPECT_STREQ(name, "Biscuit");
    EXPECT_STREQ(missing, "kept");
    missing.GetDlgItemText(nullptr, 6);
    EXPECT_STREQ(missing, "kept");
}

// A modeless box with one scroll bar (0 to 100, 200 px wide) whose procedure keeps what each scroll asked.
class ModelessDialogTest : public DialogTest {
protected:
    static constexpr int kBar = 100;

    std::unique_ptr<XDialog> MakeBox()
    {
        XDialogTemplate t;
        t.id = 111;
        t.title = "Sliders";
        t.width = 240;
        t.height = 60;
        t.origin = XPoint(500, 40);
        t.controls = {{kBar, XControlKind::kScrollBar, {20, 20, 220, 36}, ""}};
        // The procedure writes to seen through the fixture, so a box must not outlive the test
        // object. It handles scrolls alone: a close request comes back false and leaves the box
        // open.
        return XDialog::CreateModeless(t, [this](XDialog& d, XDialogEvent e, int id) {
            if (e == XDialogEvent::kInit) d.SetScrollRange(kBar, 0, 100);
            if (e != XDialogEvent::kScroll) return false;
            seen.push_back({id, d.ScrollRequest().code, d.ScrollRequest().thumb});
            return true;
        });
    }
    // A screen point of the bar, x counted from its left end.
    XPoint OnBar(const XDialog& d, int x) const
    {
        return m_windows.ClientToScreen(d.HostWindow(), {20 + x, XDialog::kTitleHeight + 28});
    }
    // A modeless box runs no pump, so its input waits until the test dispatches it. PeekMessage
    // returns false once the queue is empty, so this does not block.
    void Pump()
    {
        Message m;
        while (m_windows.PeekMessage(m)) m_windows.DispatchMessage(m);
    }

    struct Seen {
        int id;
        XScrollCode code;
        int thumb;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
};

TEST_F(ModelessDialogTest, OpensHiddenWhereTheTemplateSaysAndShowsWithoutTakingTheForeground)
{
    m_windows.BringToFront(m_stage);
    auto box = MakeBox();
    const WindowHandle host = box->HostWindow();
    ASSERT_NE(host, kNoWindow);
    EXPECT_NE(host, m_stage);
    EXPECT_FALSE(m_windows.IsVisible(host));
    EXPECT_EQ(box->ScreenRect().left, 500);
    EXPECT_EQ(box->ScreenRect().top, 40);
    EXPECT_EQ(XDialog::Current(), nullptr) << "a modeless box is not a modal run";

    box->Show(false);
    EXPECT_TRUE(m_windows.IsVisible(host));
    EXPECT_EQ(m_windows.ForegroundWindow(), m_stage);
    box->MoveTo({30, 300});
    // Left 30 plus the template's width of 240 gives 270; the title bar adds its height to the 60
    // of the contents.
    EXPECT_EQ(box->ScreenRect(), XRect(30, 300, 270, 300 + 60 + XDialog::kTitleHeight));
    box->Show(true);
    EXPECT_TRUE(box->IsMinimised());
    EXPECT_EQ(box->ScreenRect().top, 300) << "the restored place is kept while minimised";

    // Its close button leaves it to the procedure, which here does nothing: the box stays.
    m_windows.ClickCloseButton(host);
    Pump();
    EXPECT_TRUE(m_windows.IsWindow(host));
    EXPECT_FALSE(box->HasEnded());
    box.reset();
    EXPECT_FALSE(m_windows.IsWindow(host));
}

// A viewer that ends itself on its Close button or its window's close, as the help and family tree boxes do.
TEST_F(ModelessDialogTest, ABoxThatEndsItselfLeavesTheScreenThoughItsOwnerStillHoldsIt)
{
    XDialogTemplate t;
    t.id = 962;
    t.title = "Viewer";
    t.width = 200;
    t.height = 80;
    t.origin = XPoint(100, 100);
    t.controls = {{1, XControlKind::kButton, {120, 50, 190, 74}, "Close"}};
    const auto endsItself = [](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && id == 1)) {
            d.End(0);
            return true;
        }
        return false;
    };
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "Close button" : "window close");
        auto box = XDialog::CreateModeless(t, endsItself);
        const WindowHandle host = box->HostWindow();
        box->Show(false);
        ASSERT_TRUE(m_windows.IsVisible(host));
        // The button spans 120 to 190 by 50 to 74, so (155, 62) below the title is its middle.
        if (byButton)
            m_windows.Click(MouseButton::kLeft, m_windows.ClientToScreen(host, {155, XDialog::kTitleHeight + 62}));
        else
            m_windows.ClickCloseButton(host);
        Pump();
        // End takes the window off the screen, but the object lives on with its owner, so HasEnded
        // can still be asked. After the reset the window must be gone altogether.
        EXPECT_TRUE(box->HasEnded());
        EXPECT_FALSE(m_windows.IsVisible(host)) << "gone from the screen at once";
        box.reset();
        EXPECT_FALSE(m_windows.IsWindow(host));
    }
}

TEST_F(ModelessDialogTest, EachPartOfTheScrollBarAsksForItsOwnMove)
{
    auto box = MakeBox();
    box->Show(false);
    // The bar is 16 px tall: arrows of 16 px at the ends, a 16 px thumb travelling 152 px between them.
    box->SetScrollPos(kBar, 50);
    // Position 50 of 100 is 76 of the 152 px travel, so the thumb covers x 92 to 108 and its
    // middle is 100. The clicks below at 3 and 196 hit the arrows, those at 30 and 170 the
    // stretches between arrow and thumb. Dragging 38 px on puts the thumb at 114 of 152, which is
    // 75.
    const int thumbMiddle = 16 + 76 + 8;
    // Moves waiting together are merged, so each input is handled before the next.
    const std::function<void()> inputs[] = {
        [&] { m_windows.Click(MouseButton::kLeft, OnBar(*box, 3)); },
        [&] { m_windows.Click(MouseButton::kLeft, OnBar(*box, 196)); },
        [&] { m_windows.Click(MouseButton::kLeft, OnBar(*box, 30)); },
        [&] { m_windows.Click(MouseButton::kLeft, OnBar(*box, 170)); },
        [&] { m_windows.PressButton(MouseButton::kLeft, OnBar(*box, thumbMiddle)); },
        [&] { m_windows.MoveMouse(OnBar(*box, thumbMiddle + 38)); },
        [&] { m_windows.MoveMouse(OnBar(*box, 400)); },
        [&] { m_windows.ReleaseButton(MouseButton::kLeft, OnBar(*box, 400)); },
        [&] { m_windows.MoveMouse(OnBar(*box, 20)); },
    };
    for (const auto& input : inputs) {
        input();
        Pump();
    }
    // Nine inputs give six requests: pressing the thumb, letting it go and moving the mouse
    // afterwards ask for nothing. thumb is 0 in the requests that are not drags.
    const std::vector<Seen> expected = {
        {kBar, XScrollCode::kLineLeft, 0},    {kBar, XScrollCode::kLineRight, 0},
        {kBar, XScrollCode::kPageLeft, 0},    {kBar, XScrollCode::kPageRight, 0},
        {kBar, XScrollCode::kThumbTrack, 75}, {kBar, XScrollCode::kThumbTrack, 100},
    };
    EXPECT_EQ(seen, expected) << "a quarter of the travel is 25; a drag past the end stays at the end";
    EXPECT_EQ(box->ScrollPos(kBar), 50) << "the bar moves only when the procedure moves it";

    // The thumb keeps inside the range, and tests may drive the bar by id.
    box->SetScrollPos(kBar, 140);
    EXPECT_EQ(box->ScrollPos(kBar), 100);
    // Scroll goes through the procedure, which records it; for an id that has no bar it gives
    // false.
    EXPECT_TRUE(box->Scroll(kBar, XScrollCode::kThumbTrack, 7));
    EXPECT_EQ(seen.back(), (Seen{kBar, XScrollCode::kThumbTrack, 7}));
    EXPECT_FALSE(box->Scroll(kBar + 1, XScrollCode::kLineLeft));
}

// The search window or the photo window asks a question: the box must not open on the stage underneath.
TEST_F(ModelessDialogTest, ABoxAskedWhileAWindowOfItsOwnIsInFrontOpensAboveItAndTakesTheKeys)
{
    m_windows.BringToFront(m_stage);
    auto box = MakeBox();
    const WindowHandle front = box->HostWindow();
    box->Show(false);
    ASSERT_EQ(m_windows.FrontWindow(), front);
    WindowHandle host = kNoWindow;
    OnIdle([&] {
        XDialog* d = XDialog::Current();
        host = d->HostWindow();
        EXPECT_NE(host, m_stage) << "drawn inside the stage it would lie under the window in front";
        EXPECT_EQ(m_windows.Owner(host), front);
        EXPECT_EQ(m_windows.FrontWindow(), host);
        EXPECT_EQ(m_windows.ForegroundWindow(), host);
        // A typed "n" answers No wherever the keyboard was, and a click on the window under it does nothing.
        m_windows.Click(MouseButton::kLeft, OnBar(*box, 3));
        // The key must come last: it ends the box, and the click has to be tried while the box is
        // open.
        m_windows.TypeText("n");
    });
    EXPECT_EQ(XMessageBox(kNoWindow, "Nothing here. Look yourself?", "Nothing Found", kMbYesNo), kIdNo);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(m_windows.IsWindow(host));
    EXPECT_EQ(m_windows.ForegroundWindow(), front) << "the keyboard goes back to the window that asked";

    // With the stage in front again, a box is drawn inside it as before.
    box.reset();
    // The handler is replaced because the earlier one uses *box, which is now empty.
    OnIdle([&] {
        EXPECT_EQ(XDialog::Current()->HostWindow(), m_stage);
        m_windows.PressKey(kKeyEscape);
    });
    EXPECT_EQ(XMessageBox(kNoWindow, "a", "b", kMbOkCancel), kIdCancel);
}

// A viewer opened by a button of a modal box (the profile's family tree) lies above it and takes its own input.
TEST_F(ModelessDialogTest, AWindowOpenedFromAModalBoxTakesItsOwnInput)
{
    std::unique_ptr<XDialog> viewer;
    int step = 0;
    OnIdle([&] {
        switch (step++) {
        case 0:
            // The viewer is made inside the message box's pump, and that pump delivers the click
            // to it, as this test never calls Pump. On the next wait Escape still ends the message
            // box, though the viewer is open.
            viewer = MakeBox();
            viewer->Show(false);
            m_windows.Click(MouseButton::kLeft, OnBar(*viewer, 3));
            break;
        default: m_windows.PressKey(kKeyEscape); break;
        }
    });
    EXPECT_EQ(XMessageBox(kNoWindow, "a", "b", kMbOkCancel), kIdCancel);
    EXPECT_EQ(seen, (std::vector<Seen>{{kBar, XScrollCode::kLineLeft, 0}}));
}

TEST(DialogText, WrapsAtTheWidthAndBreaksOverlongWords)
{
    const int line = XDialog::MeasureText("x", 100);
    ASSERT_GT(line, 0);
    EXPECT_EQ(XDialog::MeasureText("one two three four five six", 10000), line);
    EXPECT_GT(XDialog::MeasureText("one two three four five six", 60), 2 * line);
    // A lone line feed and a CR LF pair each count as one break.
    EXPECT_EQ(XDialog::MeasureText("a\nb\r\nc", 1000), 3 * line);
    const XPoint block = XDialog::MeasureTextBlock(std::string(200, 'w'), 100);
    EXPECT_LE(block.x, 100);
    EXPECT_GT(block.y, 3 * line);
}

// What a read-only edit is given to show a long text: each paragraph broken to lines that fit, the text kept.
TEST(DialogText, WrappedLinesFitTheWidthAndKeepEveryWordAndParagraph)
{
    const std::string text = "Every pet needs food, water and play every day, and a pet left alone too long may run away."
                             "\r\n\r\nShort one.\r\n";
    // The width is measured from a phrase of the text, so the test does not lean on the pixel
    // sizes of one font.
    const int width = XDialog::MeasureLine("Every pet needs food, water");
    const std::string wrapped = XDialog::WrapLines(text, width, "\r\n");
    std::vector<std::string> lines;
    // Splits at each CR LF and keeps the piece after the last one, so a text that ends in a line
    // end gives an empty last line.
    for (size_t start = 0;;) {
        const size_t end = wrapped.find("\r\n", start);
        lines.push_back(wrapped.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    ASSERT_GT(lines.size(), 5u) << wrapped;
    std::string words;
    for (const std::string& l : lines) {
        EXPECT_LE(XDialog::MeasureLine(l), width) << l;
        // Puts the text back together with one blank after each line and a bar for each empty one.
        // The blank line and the closing line end thus give "run away. |Short one. |", and a word
        // cut in two would show up as a stray blank.
        words += l.empty() ? "|" : l + " ";
    }
    EXPECT_EQ(lines.back(), "") << "the closing line end stays";
    EXPECT_NE(words.find("every day, and"), std::string::npos) << "broken only at blanks: " << words;
    EXPECT_NE(words.find("run away. |Short one. |"), std::string::npos) << "the blank line between paragraphs stays: "
                                                                        << words;
    EXPECT_EQ(wrapped.find('\n', 0), wrapped.find("\r\n") + 1) << "no bare line feed";
}

} // namespace
