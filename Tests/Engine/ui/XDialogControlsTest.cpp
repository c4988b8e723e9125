/*
 * Drives dialog boxes without a real screen and checks their texts, selections, notices and
 * pixels. The fixture opens one box holding many controls, and the box's procedure records each
 * notice in vectors that the tests read back. Input comes either as mouse and key events, which
 * take effect once the message queue is pumped, or as direct calls on a control's id. The later
 * tests open boxes of their own between NewGlobals and DeleteGlobals, to compare pictures or to
 * run the file chooser from a scripted list of steps. The last one checks the text form of a
 * layout.
 */
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XDialog.h"
#include "Engine/ui/XDialogLayout.h"
#include "Engine/ui/XFileChooser.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/Utf8.h"
#include "Platform/WindowPresenter.h"
#include "Support/GoldenPicture.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

enum : int {
    kName = 10,     // single line, refuses "/"
    kNotes = 11,    // multi-line
    kFixed = 12,    // read-only
    kIcons = 20,    // owner-drawn icon list, 3 x 2 cells of 40 px
    // The ids of a group follow each other because CheckRadioButton is given a group's first and
    // last id.
    kRadioA1 = 30, kRadioA2 = 31, kRadioA3 = 32, kRadioB1 = 33, kRadioB2 = 34,
    kOwnerButton = 40,
    kGreyButton = 41,
    kBar = 50,      // vertical
    kPhoto = 60,
    kFrame = 70,
};

XDialogTemplate AllControls()
{
    XDialogTemplate t;
    t.id = 300;
    t.title = "Controls";
    t.width = 320;
    t.height = 250;
    t.origin = XPoint(100, 100);
    auto add = [&](int id, XControlKind kind, XRect r, const char* caption, uint32_t style = 0, XPoint cell = {}) {
        XControlTemplate c;
        c.id = id, c.kind = kind, c.rect = r, c.caption = caption, c.style = style, c.cell = cell;
        t.controls.push_back(c);
    };
    add(kName, XControlKind::kEdit, {10, 10, 150, 30}, "");
    add(kNotes, XControlKind::kEdit, {10, 40, 150, 88}, "", kStyleMultiLine);
    add(kFixed, XControlKind::kEdit, {160, 10, 270, 30}, "fixed", kStyleReadOnly);
    // The control is 126 x 90; a border of 2 pixels on each side leaves 122 x 86, room for three
    // cells of 40 across and two down.
    add(kIcons, XControlKind::kList, {10, 100, 136, 190}, "", kStyleOwnerDrawn, {40, 40});
    // The group style marks the first radio of a group. Those added after it belong to the same
    // group until the next radio with the style, so the order of these calls matters.
    add(kRadioA1, XControlKind::kRadio, {160, 40, 260, 56}, "Small", kStyleGroup);
    add(kRadioA2, XControlKind::kRadio, {160, 58, 260, 74}, "Medium");
    add(kRadioA3, XControlKind::kRadio, {160, 76, 260, 92}, "Large");
    add(kRadioB1, XControlKind::kRadio, {160, 94, 260, 110}, "Day", kStyleGroup);
    add(kRadioB2, XControlKind::kRadio, {160, 112, 260, 128}, "Night");
    add(kOwnerButton, XControlKind::kButton, {10, 200, 80, 223}, "Paint", kStyleOwnerDrawn);
    add(kGreyButton, XControlKind::kButton, {90, 200, 160, 223}, "Grey", kStyleDisabled);
    add(kBar, XControlKind::kScrollBar, {290, 40, 306, 200}, "", kStyleVertical);
    add(kPhoto, XControlKind::kPicture, {160, 140, 270, 190}, "");
    add(kFrame, XControlKind::kGroupBox, {155, 32, 280, 134}, "Size");
    return t;
}

// A modeless box of every new control on a headless screen; the procedure keeps what it was told.
class DialogControlsTest : public ::testing::Test {
protected:
    // The defaulted comparison is what lets Count() look for an event and id as one value.
    struct Seen {
        XDialogEvent event;
        int id;
        bool operator==(const Seen&) const = default;
    };

    // The box is created last, when the presenter, the globals and the current window are in
    // place. NewGlobals() has to come before Get_ShlGlobals() is used. Bringing the box to the
    // front lets typed keys reach it.
    void SetUp() override
    {
        m_presenter.SetWindow(m_stage);
        SetCurrentPresenter(&m_presenter);
        m_windows.ShowWindow(m_stage, ShowCommand::kShow);
        NewGlobals();
        Get_ShlGlobals()->mHwndCurrent = m_stage;
        m_box = XDialog::CreateModeless(AllControls(), [this](XDialog& d, XDialogEvent e, int id) {
            if (e == XDialogEvent::kInit) {
                d.SetEditFilter(kName, [](char c) { return c != '/'; });
                d.SetEditLimit(kName, 8);
                // Nine items make three rows of which two show, so the list can scroll. Item i
                // carries 100 + i, which tells its data from its index.
                for (int i = 0; i < 9; ++i) d.AddListItem(kIcons, "pet " + std::to_string(i), 100 + i);
                d.SetScrollRange(kBar, 0, 10);
            }
            if (e == XDialogEvent::kDrawItem) drawn.push_back(d.DrawItem());
            // Painting, drawing and init are left out, so the recorded notices do not depend on
            // how often the box is redrawn.
            if (e != XDialogEvent::kPaint && e != XDialogEvent::kDrawItem && e != XDialogEvent::kInit) seen.push_back({e, id});
            if (e == XDialogEvent::kScroll) codes.push_back(d.ScrollRequest().code);
            return e == XDialogEvent::kCommand || e == XDialogEvent::kMessage;
        });
        m_box->Show(false);
        m_windows.BringToFront(m_box->HostWindow());
        Pump();
    }
    // The box goes first, while the presenter and the globals still exist. Its procedure writes
    // into the fixture's vectors, so it must not outlive them.
    void TearDown() override
    {
        m_box.reset();
        SetCurrentPresenter(nullptr);
        DeleteGlobals();
    }

    WindowHandle MakeStage()
    {
        WindowDesc desc;
        desc.title = "stage";
        desc.rect = {0, 0, 800, 600};
        desc.procedure = [this](WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
            return m_windows.DefaultProcedure(w, id, first, second);
        };
        return m_windows.CreateWindow(desc);
    }
    // Runs until the queue is empty, so messages posted while others are handled are dealt with
    // too. Checks made before this would see the state from before the input.
    void Pump()
    {
        Message m;
        while (m_windows.PeekMessage(m)) m_windows.DispatchMessage(m);
    }
    // A screen point of the box, in its client coordinates below the title bar.
    XPoint At(int x, int y) const
    {
        return m_windows.ClientToScreen(m_box->HostWindow(), {x, XDialog::kTitleHeight + y});
    }
    // In box coordinates, {160, 58, 260, 74} gives (210, 66), which At() then turns into a screen
    // point.
    XPoint Middle(int id) const
    {
        const XRect r = m_box->ItemRect(id);
        return At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Click(XPoint p)
    {
        m_windows.Click(MouseButton::kLeft, p);
        Pump();
    }
    void Type(platform::Key key, bool control = false)
    {
        // Control is released only after the key has been pumped, so it is still down when the box
        // handles the key; otherwise Ctrl+V could arrive as a plain V.
        if (control) m_windows.PressKey(kKeyControl);
        m_windows.PressKey(key);
        m_windows.ReleaseKey(key);
        Pump();
        if (control) m_windows.ReleaseKey(kKeyControl);
        Pump();
    }
    // The record is never cleared during a test, so counts add up from the start of the test.
    int Count(XDialogEvent event, int id) const
    {
        return int(std::count(seen.begin(), seen.end(), Seen{event, id}));
    }
    static int LineHeight() { return XDialog::TextExtent(XDialog::Font(), "Ag").y; }

    // Members are initialised in the order they are declared. The presenter takes m_windows, and
    // MakeStage() creates its window through it, so m_windows must stay above both.
    HeadlessWindowSystem m_windows;
    WindowPresenter m_presenter{m_windows};
    WindowHandle m_stage = MakeStage();
    std::unique_ptr<XDialog> m_box;
    std::vector<Seen> seen;
    std::vector<XScrollCode> codes;
    std::vector<XDialog::DrawItemInfo> drawn;
};

TEST_F(DialogControlsTest, FilteredEditRefusesTypedAndPastedSlashesAndKeepsItsLimit)
{
    ASSERT_EQ(m_box->Focus(), kName) << "the first edit takes the keys";
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* text;
    };
    // Each step starts from the text and caret the one before it left, so the order is part of the
    // test. Typing keeps what it can: "x/y" gives "xy", and "fghij" after "abcde" stops at
    // "abcdefgh". A paste with a refused character adds nothing at all and leaves even a selected
    // text in place. Both by-id calls return false when something was refused.
    const Step steps[] = {
        {"typed on the keyboard", [&] { m_windows.TypeText("ab/c"); Pump(); }, "abc"},
        {"pasted with a slash", [&] { m_windows.SetClipboardText("d/e"); Type(platform::Key('V'), true); }, "abc"},
        {"pasted without", [&] { m_windows.SetClipboardText("de"); Type(platform::Key('V'), true); }, "abcde"},
        {"typed past the limit", [&] { EXPECT_FALSE(m_box->TypeText(kName, "fghij")); }, "abcdefgh"},
        {"pasted when full", [&] { EXPECT_FALSE(m_box->Paste(kName, "x")); }, "abcdefgh"},
        {"pasted by id with a slash", [&] { m_box->SelectAll(kName); EXPECT_FALSE(m_box->Paste(kName, "/")); }, "abcdefgh"},
        {"select-all, then typed", [&] { Type(platform::Key('A'), true); m_windows.TypeText("z"); Pump(); }, "z"},
        {"backspace", [&] { Type(kKeyBackspace); }, ""},
        {"typed by id", [&] { EXPECT_FALSE(m_box->TypeText(kName, "x/y")); }, "xy"},
        {"left, then typed", [&] { Type(kKeyLeft); m_windows.TypeText("1"); Pump(); }, "x1y"},
        {"a newline in one line", [&] { EXPECT_FALSE(m_box->Paste(kName, "a\nb")); }, "x1y"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(m_box->ItemText(kName), step.text) << step.what;
    }
    // One notice per change: a, b, c, de, f, g, h, z, backspace, x, y, 1.
    EXPECT_EQ(Count(XDialogEvent::kChange, kName), 12);
}

TEST_F(DialogControlsTest, AnEditsLimitAndKeysNeverSplitACharacterOfSeveralBytes)
{
    std::string thirty;
    for (int i = 0; i < 30; ++i) thirty += "\xC3\xA9"; // é
    const std::string a3 = "a\xC3\xA9\xC3\xA9\xC3\xA9"; // 7 bytes: a fourth é would pass the limit of 8
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string text;
    };
    // These steps also build on each other. The limit of 8 counts bytes, so one byte stays unused
    // rather than half a character going in. After the backspace, left and delete remove the last
    // é; left again goes back over two bytes, from offset 3 to 1, and "b" lands after "a". A
    // continuation byte with no lead byte before it is dropped, and the "x" after it is kept.
    const Step steps[] = {
        {"typed on the keyboard, a byte a message", [&] { m_windows.TypeText("a" + thirty); Pump(); }, a3},
        {"backspace takes a whole character", [&] { Type(kKeyBackspace); }, "a\xC3\xA9\xC3\xA9"},
        {"left, then delete", [&] { Type(kKeyLeft); Type(kKeyDelete); }, "a\xC3\xA9"},
        {"left steps over it whole", [&] { Type(kKeyLeft); m_windows.TypeText("b"); Pump(); }, "ab\xC3\xA9"},
        {"set", [&] { m_box->SetItemText(kName, "a" + thirty); }, a3},
        {"typed by id", [&] { m_box->SetItemText(kName, ""); m_box->TypeText(kName, "a" + thirty); }, a3},
        {"a stray continuation byte", [&] { m_box->SetItemText(kName, ""); m_windows.TypeText("\xA9x"); Pump(); }, "x"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(m_box->ItemText(kName), step.text) << step.what;
    }
}

// A click anywhere along a name puts the caret between two characters, so what is typed next never splits one.
TEST_F(DialogControlsTest, AClickAlongAnEditPutsTheCaretBetweenCharacters)
{
    // Seven bytes leave room for exactly one more under the limit of 8, so the typed "b" always
    // fits.
    const std::string a3 = "a\xC3\xA9\xC3\xA9\xC3\xA9";
    const XRect r = m_box->ItemRect(kName);
    for (int x = r.left; x < r.left + 60; ++x) {
        // Sets the text anew for each click position, since the round before added a "b".
        m_box->SetItemText(kName, a3);
        // A click elsewhere between, so that no two clicks make a double click.
        Click(Middle(kNotes));
        Click(At(x, (r.top + r.bottom) / 2));
        m_windows.TypeText("b");
        Pump();
        const std::string text = m_box->ItemText(kName);
        EXPECT_EQ(text.size(), a3.size() + 1) << "clicked at " << x;
        // The length alone would not show a split: a "b" between the two bytes of é also adds one
        // byte, but leaves invalid UTF-8.
        EXPECT_TRUE(IsValidUtf8(text)) << "clicked at " << x;
    }
}

TEST_F(DialogControlsTest, ReadOnlyEditsSelectButNeverChangeAndEveryEditStopsAtTheCap)
{
    EXPECT_FALSE(m_box->TypeText(kFixed, "x"));
    EXPECT_FALSE(m_box->Paste(kFixed, "x"));
    m_box->SelectAll(kFixed);
    EXPECT_EQ(m_box->EditSelection(kFixed), std::make_pair(0, 5));
    EXPECT_EQ(m_box->ItemText(kFixed), "fixed");

    // Asks for far more than the cap allows: 1 << 20 is over a million, yet the text of 40000 is
    // cut at kEditMaxLimit.
    m_box->SetEditLimit(kNotes, 1 << 20);
    m_box->SetItemText(kNotes, std::string(40000, 'q'));
    EXPECT_EQ(m_box->ItemText(kNotes).size(), size_t(XDialog::kEditMaxLimit));
    // An empty selection at the end means typing has nothing to replace, so only the cap can
    // refuse the "r".
    m_box->SetEditSelection(kNotes, XDialog::kEditMaxLimit, XDialog::kEditMaxLimit);
    EXPECT_FALSE(m_box->TypeText(kNotes, "r")) << "32767 characters at most";
    EXPECT_EQ(Count(XDialogEvent::kChange, kFixed), 0);
}

TEST_F(DialogControlsTest, MultiLineEditScrollsToKeepTheCaretInView)
{
    // The control is 48 pixels high and loses 3 at the top and 3 at the bottom. With lines of 14
    // pixels that would show 42 / 14 = 3 of them, and the scroll for five lines would end at 2.
    const int shown = (48 - 6) / LineHeight();
    ASSERT_GE(shown, 1);
    // The focus starts in the name edit, so it has to be moved before keys are typed.
    m_box->SetFocus(kNotes);
    m_windows.TypeText("one");
    Pump();
    for (const char* line : {"two", "three", "four", "five"}) {
        Type(kKeyReturn);
        m_windows.TypeText(line);
        Pump();
    }
    EXPECT_EQ(m_box->ItemText(kNotes), "one\ntwo\nthree\nfour\nfive") << "Return starts a line here";
    EXPECT_EQ(m_box->EditScroll(kNotes), 5 - shown) << "the last line is in view";
    // The caret starts at column 4, after "five". "four" and "three" have room for that column,
    // but "two" and "one" end at 3, which gives the selection (3, 3).
    for (int i = 0; i < 4; ++i) Type(kKeyUp);
    EXPECT_EQ(m_box->EditScroll(kNotes), 0) << "the caret went up to the first line";
    EXPECT_EQ(m_box->EditSelection(kNotes), std::make_pair(3, 3)) << "the column is kept where the line allows";
    // Scrolling by far too much in either direction must stop at the first line or at the last
    // full view.
    m_box->ScrollEdit(kNotes, 100);
    EXPECT_EQ(m_box->EditScroll(kNotes), 5 - shown);
    m_box->ScrollEdit(kNotes, -100);
    EXPECT_EQ(m_box->EditScroll(kNotes), 0);
}

TEST_F(DialogControlsTest, IconListSelectsByClickAndKeysAndAnswersDoubleClicks)
{
    // From the control's corner: 2 for the border, 40 for one cell passed and 20 to the middle of
    // the next. Row 1 and column 1 in rows of three make item 1 * 3 + 1 = 4.
    const XRect list = m_box->ItemRect(kIcons);
    // Item 4: the middle cell of the second row.
    const XPoint cell4 = At(list.left + 2 + 40 + 20, list.top + 2 + 40 + 20);
    Click(cell4);
    EXPECT_EQ(m_box->ListSelection(kIcons), 4);
    EXPECT_EQ(Count(XDialogEvent::kSelect, kIcons), 1);
    // Forgets the earlier drawing, in which item 4 was not yet selected and would fail the check
    // of every recorded item below.
    drawn.clear();
    Click(cell4);
    EXPECT_EQ(Count(XDialogEvent::kDoubleClick, kIcons), 1) << "a second click soon after is a double click";
    EXPECT_EQ(m_box->ListData(kIcons, m_box->ListSelection(kIcons)), 104);

    // The procedure drew the six cells in view, the chosen one selected, each in its own cell.
    std::vector<int> items;
    for (const auto& d : drawn)
        if (d.controlId == kIcons) items.push_back(d.item);
    ASSERT_GE(items.size(), 6u);
    // The list may have been drawn more than once, so only the last six entries are compared, as
    // one full pass in item order.
    const std::vector<int> lastSix(items.end() - 6, items.end());
    EXPECT_EQ(lastSix, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (const auto& d : drawn)
        if (d.controlId == kIcons) {
            EXPECT_EQ(d.selected, d.item == 4);
            EXPECT_EQ(d.rect.Width(), 40);
        }

    // The clicks gave the list the focus, so the key reaches it. Item 7 is in row 2; with two rows
    // in view, the top row has to become 1.
    Type(kKeyDown);
    EXPECT_EQ(m_box->ListSelection(kIcons), 7) << "down goes a row of three";
    EXPECT_EQ(m_box->ListTop(kIcons), 1) << "the list scrolled to show it";
    // The nine items are numbered 0 to 8, so 9 is refused.
    EXPECT_FALSE(m_box->SelectListItem(kIcons, 9));
    EXPECT_TRUE(m_box->DoubleClickListItem(kIcons, 8));
    EXPECT_EQ(Count(XDialogEvent::kDoubleClick, kIcons), 2);
}

TEST_F(DialogControlsTest, RadiosCheckOneInTheirGroupAndGreyButtonsDoNothing)
{
    // Gives both groups a known start; the cases below then change one group at a time and expect
    // the other to keep its choice.
    m_box->CheckRadioButton(kRadioA1, kRadioA3, kRadioA1);
    m_box->CheckRadioButton(kRadioB1, kRadioB2, kRadioB1);
    struct Case {
        std::function<void()> act;
        std::vector<int> checked;
    };
    // The cases run in order on the same box, so each expected list includes what the earlier ones
    // left checked.
    const Case cases[] = {
        {[&] { EXPECT_TRUE(m_box->Press(kRadioA3)); }, {kRadioA3, kRadioB1}},
        {[&] { Click(Middle(kRadioB2)); }, {kRadioA3, kRadioB2}},
        {[&] { Click(Middle(kRadioA2)); }, {kRadioA2, kRadioB2}},
    };
    for (const Case& c : cases) {
        c.act();
        std::vector<int> checked;
        for (int id : {kRadioA1, kRadioA2, kRadioA3, kRadioB1, kRadioB2})
            if (m_box->IsItemChecked(id)) checked.push_back(id);
        EXPECT_EQ(checked, c.checked);
    }

    EXPECT_FALSE(m_box->Press(kGreyButton));
    Click(Middle(kGreyButton));
    EXPECT_EQ(Count(XDialogEvent::kCommand, kGreyButton), 0);
    // The same click on the enabled button must now count once, which shows that the earlier click
    // was in the right place and was refused for being grey.
    m_box->EnableItem(kGreyButton, true);
    Click(Middle(kGreyButton));
    EXPECT_EQ(Count(XDialogEvent::kCommand, kGreyButton), 1);

    // The owner-drawn button is the procedure's to draw, pushed while the mouse holds it.
    drawn.clear();
    // Pressing and releasing are sent apart, with a pump between them, so that the button can be
    // seen drawn while it is held down.
    m_windows.PressButton(MouseButton::kLeft, Middle(kOwnerButton));
    Pump();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().controlId, kOwnerButton);
    EXPECT_TRUE(drawn.back().selected);
    EXPECT_EQ(drawn.back().rect, m_box->ItemPortRect(kOwnerButton));
    m_windows.ReleaseButton(MouseButton::kLeft, Middle(kOwnerButton));
    Pump();
    EXPECT_EQ(Count(XDialogEvent::kCommand, kOwnerButton), 1);
}

TEST_F(DialogControlsTest, EachPartOfAVerticalBarAsksForItsMove)
{
    // 16 px wide: arrows of 16 px at the ends, the thumb at the top for position 0.
    const XRect bar = m_box->ItemRect(kBar);
    const int x = (bar.left + bar.right) / 2;
    Click(At(x, bar.top + 3));
    Click(At(x, bar.bottom - 3));
    // The bar runs from 40 to 200 with arrows down to 56 and up from 184. Position 5 of 0 to 10
    // puts the thumb near the middle, so clicks at 60 and 180 land on the track on either side of
    // it. At position 0 the thumb would be under the first click.
    m_box->SetScrollPos(kBar, 5);
    Click(At(x, bar.top + 20));
    Click(At(x, bar.bottom - 20));
    // A vertical bar uses the same codes as a horizontal one: left stands for up and right for
    // down.
    EXPECT_EQ(codes, (std::vector<XScrollCode>{XScrollCode::kLineLeft, XScrollCode::kLineRight, XScrollCode::kPageLeft,
                                               XScrollCode::kPageRight}));
}

TEST_F(DialogControlsTest, ModelessBoxTakesKeysCommandsAndTheProgramsMessages)
{
    m_windows.TypeText("hi");
    Pump();
    EXPECT_EQ(m_box->ItemText(kName), "hi");
    // These go straight to the box's window through the queue, with no mouse involved. For a
    // private message, the procedure gets the message number as its id.
    m_windows.PostMessage(m_box->HostWindow(), platform::kMsgCommand, kOwnerButton, 0);
    m_windows.PostMessage(m_box->HostWindow(), platform::kMsgPrivateFirst, kPrivateMarker, 7);
    Pump();
    EXPECT_EQ(Count(XDialogEvent::kCommand, kOwnerButton), 1);
    EXPECT_EQ(Count(XDialogEvent::kMessage, int(platform::kMsgPrivateFirst)), 1);
    // The parameters can still be read after the procedure has returned.
    EXPECT_EQ(m_box->MessageParams().second, 7);
}

TEST(PicturePlacement, EachStretchTypeFillsTheItemItsWay)
{
    struct Case {
        int w, h, stretch;
        XRect destination, source;
    };
    const XRect item(10, 20, 110, 70); // 100 x 50
    // With type 0 the margins are halved: (100 - 40) / 2 = 30 puts the left edge at 40, and a
    // picture 200 wide is shown from (200 - 100) / 2 = 50. Type 2 makes the computed side a pixel
    // longer at both ends: 20 x 20 scaled to a height of 50 would span 35 to 85, and 34 to 86 is
    // expected.
    const Case cases[] = {
        {40, 20, 0, {40, 35, 80, 55}, {0, 0, 40, 20}},      // smaller: centred at its size
        {200, 80, 0, {10, 20, 110, 70}, {50, 15, 150, 65}}, // larger: its middle shown
        {40, 20, 1, {10, 20, 110, 70}, {0, 0, 40, 20}},     // stretched over the item
        {20, 20, 2, {34, 20, 86, 70}, {0, 0, 20, 20}},      // fitted to the height, centred across
        {100, 10, 2, {10, 39, 110, 51}, {0, 0, 100, 10}},   // fitted to the width, centred down (a pixel over)
    };
    for (const Case& c : cases) {
        const XPicturePlacement p = PlacePicture(item, c.w, c.h, c.stretch);
        EXPECT_EQ(p.destination, c.destination) << c.w << "x" << c.h << " type " << c.stretch;
        EXPECT_EQ(p.source, c.source) << c.w << "x" << c.h << " type " << c.stretch;
    }
}

// A box of one control, as the toolkit draws it.
TEST(DialogPictures, EachNewControlLooksAsItsGoldenPicture)
{
    NewGlobals();
    auto picture = std::make_unique<XDrawPort>();
    XRect pr(0, 0, 48, 32);
    picture->XInitPort(&pr, 24, false, true, false);
    // Each pixel gets a colour of its own, so a shifted, flipped or wrongly scaled picture cannot
    // match. The largest values, 47 * 5 = 235 and 31 * 8 = 248, still fit in a byte.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            picture->XFillRect(XRect(x, y, x + 1, y + 1), CXRGBColor(uint8_t(x * 5), uint8_t(y * 8), 160));
    struct Case {
        const char* name;
        XControlTemplate control;
        std::function<void(XDialog&)> fill;
    };
    // Each control gets id 5, the id the fill functions below use.
    auto control = [](XControlKind kind, XRect r, const char* caption, uint32_t style = 0, XPoint cell = {}) {
        XControlTemplate c;
        c.id = 5, c.kind = kind, c.rect = r, c.caption = caption, c.style = style, c.cell = cell;
        return c;
    };
    const Case cases[] = {
        {"edit", control(XControlKind::kEdit, {10, 10, 150, 30}, "Biscuit"), [](XDialog& d) { d.SetEditSelection(5, 0, 3); }},
        {"edit_multiline", control(XControlKind::kEdit, {10, 10, 150, 60}, "first line\nsecond line\nthird", kStyleMultiLine), {}},
        {"list", control(XControlKind::kList, {10, 10, 150, 60}, ""),
         [](XDialog& d) {
             for (const char* s : {"Daisy", "Tulip", "Rose", "Fern"}) d.AddListItem(5, s);
             d.SelectListItem(5, 1);
         }},
        {"icon_list", control(XControlKind::kList, {10, 5, 150, 65}, "", 0, {46, 28}),
         [](XDialog& d) {
             for (const char* s : {"Rex", "Tansy", "Fido", "Puss"}) d.AddListItem(5, s);
             d.SelectListItem(5, 2);
         }},
        {"radio", control(XControlKind::kRadio, {10, 10, 150, 30}, "Night", kStyleGroup), [](XDialog& d) { d.Press(5); }},
        {"scrollbar_vertical", control(XControlKind::kScrollBar, {10, 5, 26, 65}, "", kStyleVertical),
         [](XDialog& d) { d.SetScrollPos(5, 50); }},
        {"picture", control(XControlKind::kPicture, {10, 5, 150, 65}, ""),
         [&](XDialog& d) { d.SetItemPicture(5, picture.get(), 2); }},
        {"group_box", control(XControlKind::kGroupBox, {10, 5, 150, 65}, "Sounds"), {}},
        {"button_disabled", control(XControlKind::kButton, {10, 10, 90, 33}, "Adopt", kStyleDisabled), {}},
    };
    for (const Case& c : cases) {
        XDialogTemplate t;
        t.id = 1;
        t.title = c.name;
        t.width = 160;
        t.height = 70;
        t.controls = {c.control};
        auto box = XDialog::CreateModeless(t, {});
        // Some cases have no fill, and calling an empty std::function would throw.
        if (c.fill) c.fill(*box);
        const std::unique_ptr<XDrawPort> shown = box->Picture();
        // The case's name is part of the picture's file name, so renaming a case means renaming
        // its picture too.
        palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Engine/ui/golden/dialog_" + c.name + ".png",
                                 palettepng::Capture(*shown));
    }
    DeleteGlobals();
}

} // namespace

namespace {

// Builds one step for a box of the file chooser. The value is text, so a list index is passed as
// "0" or "1", and the "step" set here opens the script's failure message.
XBoxStep Step(XBoxStep::Action action, int id, std::string value = "")
{
    XBoxStep s;
    s.templateId = kFileChooserTemplate;
    s.action = action;
    s.controlId = id;
    s.value = std::move(value);
    s.where = "step";
    return s;
}

// A tab in an edit's text moves the rest of the line on to the next stop: no glyph of the font is drawn for it.
TEST(DialogEditTabs, ATabLeavesRoomUpToTheNextStopAndDrawsNothing)
{
    NewGlobals();
    // The box is a temporary that is gone when this returns; the picture is handed over as a
    // unique_ptr and outlives it.
    auto shown = [](const char* text) {
        XDialogTemplate t;
        t.id = 1;
        t.title = "tabs";
        t.width = 300;
        t.height = 70;
        XControlTemplate c;
        c.id = 5, c.kind = XControlKind::kEdit, c.rect = {10, 10, 290, 60}, c.caption = text;
        c.style = kStyleMultiLine | kStyleReadOnly;
        t.controls = {c};
        return XDialog::CreateModeless(t, {})->Picture();
    };
    const std::unique_ptr<XDrawPort> label = shown("Owner:"), tabbed = shown("Owner:\tQuill");
    // The first stop is eight widths of "n" from the start of the text.
    const int stop = 8 * XDialog::TextExtent(XDialog::Font(), "n").x;
    const int labelEnd = XDialog::TextExtent(XDialog::Font(), "Owner:").x;
    // The label has to end before the first stop; past it, the tab would move on to a later stop
    // and the columns checked below would be the wrong ones.
    ASSERT_LT(labelEnd + 4, stop);
    // Gathers one column as a string of three bytes a pixel, so that two columns compare in one
    // step. The rows are stored bottom first, hence the height - 1 - y.
    auto column = [](XDrawPort& port, int x) {
        std::string pixels;
        for (int y = 0; y < port.GetSize().y; ++y) {
            const uint8_t* p = port.GetBits() + size_t(port.GetSize().y - 1 - y) * port.GetRowBytes() + size_t(3 * x);
            pixels.append(reinterpret_cast<const char*>(p), 3);
        }
        return pixels;
    };
    // The edit's text starts 3 pixels inside the control, which is 10 pixels into the box.
    const int left = 10 + 3;
    // Up to the stop both pictures must be the same, including the gap after the label, where a
    // glyph drawn for the tab would show.
    for (int x = 0; x < left + stop - 1; ++x) ASSERT_EQ(column(*label, x), column(*tabbed, x)) << "column " << x;
    bool valueDrawn = false;
    for (int x = left + stop; x < left + stop + 30; ++x) valueDrawn = valueDrawn || column(*label, x) != column(*tabbed, x);
    EXPECT_TRUE(valueDrawn) << "the value after the tab is drawn at the stop";
    DeleteGlobals();
}

TEST(FileChooser, GoesIntoFoldersTakesPlainNamesAndStaysInsideItsRoot)
{
    NewGlobals();
    TempFolder temp;
    const std::filesystem::path root = temp.Path() / "pictures";
    for (const char* file : {"a.bmp", "b.txt", "sub/c.bmp", "sub/d.BMP"}) temp.Write(std::filesystem::path("pictures") / file, "x");
    using A = XBoxStep::Action;
    XDialogScript script;
    XDialogScript::Install(&script);

    XFileChooserOptions options;
    options.root = root;
    options.extensions = {".bmp"};
    // Item 0 is the folder, so button 1 opens it instead of ending the choice. Inside, "c.bmp" is
    // item 0 and "d.BMP" item 1, which also shows that the extension is matched whatever its case.
    for (const XBoxStep& s : {Step(A::kSelect, kFileChooserList, "0"), Step(A::kPress, 1), Step(A::kSelect, kFileChooserList, "1"),
                              Step(A::kPress, 1)})
        script.AddStep(s);
    EXPECT_EQ(XChooseFile(options), root / "sub" / "d.BMP") << "[sub] first, then a.bmp; b.txt is not listed";

    options.folder = root / "sub";
    // The slash is not taken into the name, so the first press of button 1 finds no such file and
    // the box stays open. Only after Up has led to the root does the plain name end the choice.
    for (const XBoxStep& s : {Step(A::kText, kFileChooserName, "../a.bmp"), Step(A::kPress, 1), Step(A::kPress, kFileChooserUp),
                              Step(A::kText, kFileChooserName, "a.bmp"), Step(A::kPress, 1)})
        script.AddStep(s);
    EXPECT_EQ(XChooseFile(options), root / "a.bmp") << "\"..a.bmp\" named nothing, so OK waited";

    // This folder is above the root, so the chooser opens at the root instead. The step on the
    // grey Up button then fails, and the choice ends with no file.
    options.folder = temp.Path();
    script.AddStep(Step(A::kPress, kFileChooserUp));
    EXPECT_EQ(XChooseFile(options), std::nullopt);
    EXPECT_EQ(script.Failure(), "step: box 900 control 3 cannot be pressed") << "opened at the root, Up is grey";

    // The first script now holds a failure, so a fresh one takes its place to show that button 2
    // also ends with no file.
    XDialogScript again;
    XDialogScript::Install(&again);
    again.AddStep(Step(A::kPress, 2));
    EXPECT_EQ(XChooseFile(options), std::nullopt);
    // Both scripts are locals installed by address, so the pointer is cleared before they go out
    // of scope.
    XDialogScript::Install(nullptr);
    DeleteGlobals();
}

TEST(DialogLayoutText, NewKindsAndDialogUnits)
{
    XDialogTemplate t;
    std::string error;
    // The six lines after the size make only five controls: "cell" sets the cell of the list
    // before it.
    ASSERT_TRUE(ParseDialogLayout("units\nsize 200 100\nedit 10 4 4 100 16\nownerlist 20 4 20 196 90\ncell 40 32\n"
                                  "radiogroup 30 110 4 190 14 Day\nradio 31 110 16 190 26 Night\nvscrollbar 40 190 4 198 90\n",
                                  t, error))
        << error;
    EXPECT_EQ(XRect(0, 0, t.width, t.height), DialogUnitsToPixels(XRect(0, 0, 200, 100)));
    ASSERT_EQ(t.controls.size(), 5u);
    EXPECT_EQ(t.controls[0].kind, XControlKind::kEdit);
    EXPECT_EQ(t.controls[0].rect, DialogUnitsToPixels(XRect(4, 4, 100, 16)));
    EXPECT_EQ(t.controls[1].style, uint32_t(kStyleOwnerDrawn));
    // The cell is converted from dialog units as well; a rectangle from the origin yields both its
    // width and its height in pixels.
    EXPECT_EQ(t.controls[1].cell, XPoint(DialogUnitsToPixels(XRect(0, 0, 40, 32)).right, DialogUnitsToPixels(XRect(0, 0, 40, 32)).bottom));
    EXPECT_EQ(t.controls[2].style, uint32_t(kStyleGroup));
    EXPECT_EQ(t.controls[4].style, uint32_t(kStyleVertical));
    // Dialog units: four across and eight down make the font's mean character.
    const XRect unit = DialogUnitsToPixels(XRect(0, 0, 4, 8));
    EXPECT_EQ(unit.bottom, XDialog::TextExtent(XDialog::Font(), "Ag").y);
    EXPECT_GT(unit.right, 3);
    EXPECT_FALSE(ParseDialogLayout("size 10 10\ncell 4 4\n", t, error)) << "a cell belongs to a list";
}

} // namespace
