/*
 * Runs the started program through its dialog and menu rules: one modal box at a time, scroll
 * codes, pending notices, drawing into a dialog item, modeless boxes, scripted input lines and
 * chained intro screens. A modal call returns only when its box has ended, so answers are queued
 * in m_script or parsed from input lines before the call, and m_script.Shown() is read afterwards.
 * The modal count, the popup flag and the intro module are global state, so tests that touch them
 * check that they return to their old value or put them back.
 */
#include "ShellFixture.h"

#include "Engine/core/XStrings.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/ui/XMenu.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/shell/HeadlessInput.h"
#include "Kovi/shell/ShellRequest.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/shell/winmenu.h"
#include "Support/GoldenPicture.h"

namespace shelltest {
namespace {

// The ids are a contract with the rest of the tests: NameProcedure looks for items 10, 1 and 20,
// and the scripted lines name box 300 with the same item numbers. Changing one here means changing
// it there too.
XDialogTemplate NameBox()
{
    XDialogTemplate t;
    t.id = 300;
    t.title = "Name Your Pet";
    t.width = 200;
    t.height = 80;
    XControlTemplate edit;
    edit.id = 10, edit.kind = XControlKind::kEdit, edit.rect = {10, 10, 190, 30};
    XControlTemplate ok;
    ok.id = 1, ok.kind = XControlKind::kButton, ok.rect = {60, 45, 140, 68}, ok.caption = "OK", ok.isDefault = true;
    XControlTemplate check;
    check.id = 20, check.kind = XControlKind::kCheckBox, check.rect = {10, 45, 55, 60}, check.caption = "Go";
    t.controls = {edit, ok, check};
    return t;
}

// The name box's procedure: the edit refuses "/", OK ends the box with 1.
XDialogProc NameProcedure(std::string* name = nullptr)
{
    // The pointer is captured by value, so the string it points to has to outlive the box. Null
    // means the caller does not want the name.
    return [name](XDialog& d, XDialogEvent e, int id) {
        // The filter goes in at kInit, before any typing reaches the edit. It judges one character
        // at a time, so "Rex/Jr" becomes "RexJr" and the rest of the text survives.
        if (e == XDialogEvent::kInit) d.SetEditFilter(10, [](char c) { return c != '/'; });
        if (e == XDialogEvent::kCommand && id == 1) {
            // The checkbox state is folded into the same string as a trailing "+", so one
            // comparison covers both items.
            if (name) *name = d.ItemText(10) + (d.IsItemChecked(20) ? "+" : "");
            CleanEndDialog(d, 1);
        }
        return e == XDialogEvent::kCommand;
    };
}

class DialogProtocolTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because starting the program relies on what it prepares.
        // Each test body then begins with the program already started.
        ShellTest::SetUp();
        StartAndRunClock();
    }
};

// The second box is opened from inside the first one's kInit, when the first is already counted as
// modal. The refusal must come before any bookkeeping: an opener that raised the count and then
// gave up would leave it unbalanced.
TEST_F(DialogProtocolTest, ASecondOpenerShowsNothingAndChangesNoCount)
{
    CShlGlobals* shl = Get_ShlGlobals();
    CDlgGlobals* dlg = Get_DlgGlobals();
    const int skipBefore = dlg->m_SkipTimerMsg;
    // Both buttons are set down beforehand, otherwise finding them up inside the box would prove
    // nothing.
    m_app.mLeftButton = m_app.mRightButton = true;
    int inner = 0, countInside = 0, skipInside = 0;
    bool buttonsCleared = false;
    // One answer is queued for two openers. It ends the outer box, and the refused inner one must
    // neither take it nor leave a record in Shown().
    m_script.Answer(1);
    const int outer = RunKoviDialog(NameBox(), [&](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            countInside = shl->mModalBoxCount;
            skipInside = dlg->m_SkipTimerMsg;
            buttonsCleared = !m_app.mLeftButton && !m_app.mRightButton;
            inner = RunKoviDialog(NameBox(), NameProcedure());
            // Compared with the values read just before the inner call, while the outer box is
            // still up, so a raise without its matching drop shows here.
            EXPECT_EQ(shl->mModalBoxCount, countInside);
            EXPECT_EQ(dlg->m_SkipTimerMsg, skipInside);
        }
        if (e == XDialogEvent::kCommand && id == 1) CleanEndDialog(d, 1);
        return true;
    });
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, XDialog::kNoResult);
    EXPECT_EQ(countInside, 1);
    EXPECT_EQ(skipInside, skipBefore + 1) << "the next frame tick draws nothing";
    EXPECT_TRUE(buttonsCleared) << "the click that opened the box is not seen again";
    EXPECT_EQ(m_script.Shown().size(), 1u);
    EXPECT_EQ(shl->mModalBoxCount, 0);

    // A popup menu up refuses the opener too.
    shl->mPopupMenuUp = true;
    // No modal box is up any more, so the refusal can come only from the popup flag. The flag was
    // set by hand and no menu will clear it, hence the reset that follows.
    EXPECT_EQ(RunKoviDialog(NameBox(), NameProcedure()), XDialog::kNoResult);
    shl->mPopupMenuUp = false;
    EXPECT_EQ(m_script.Shown().size(), 1u);
}

TEST_F(DialogProtocolTest, ScrollBarCodesMoveThePositionAndClampOnlyWhereTheyShould)
{
    XDialogTemplate t;
    t.id = 301;
    t.width = 220;
    t.height = 40;
    XControlTemplate bar;
    bar.id = 5, bar.kind = XControlKind::kScrollBar, bar.rect = {10, 10, 210, 26};
    t.controls = {bar};
    auto box = XDialog::CreateModeless(t, [](XDialog& d, XDialogEvent e, int) {
        // The bar's own range is wider than the 0 to 100 given to the handler, so a thumb position
        // of 150 still fits the bar and ScrollPos shows what the handler set.
        if (e == XDialogEvent::kInit) d.SetScrollRange(5, 0, 1000);
        return false;
    });
    struct Case {
        uint32_t code;
        int from, to;
    };
    // The low 16 bits hold the code and the high 16 bits a thumb position. Codes 0 and 1 step by
    // one; 2 and 3 step by the page size plus one, so with a page of 10, 50 goes to 39 or 61.
    // Steps stop at the limits (5 goes to 0, 95 to 100), but a thumb position is taken as it is,
    // even 150. Codes 4, 6 and 8 move nothing.
    const Case cases[] = {
        {0, 50, 49},  {0, 0, 0},    {1, 50, 51},   {1, 100, 100},  {2, 50, 39}, {2, 5, 0},
        {3, 50, 61},  {3, 95, 100}, {5 | (150u << 16), 50, 150},    {5 | (7u << 16), 50, 7},
        {4, 50, 50},  {6, 50, 50},  {8, 50, 50},
    };
    for (const Case& c : cases) {
        int position = c.from;
        // The handler returns 1 for the codes that move nothing as well, so the result does not
        // tell whether the position changed.
        EXPECT_EQ(HandleScrollBarCode(*box, c.code, 5, 0, 100, 10, &position), 1);
        EXPECT_EQ(position, c.to) << "code " << (c.code & 0xFFFF) << " from " << c.from;
        EXPECT_EQ(box->ScrollPos(5), c.to) << "the bar shows it";
    }
    // The reverse packing: code 5 with position 9 gives 5 + 9 * 65536 = 589829.
    EXPECT_EQ(ScrollBarCodeOf({XScrollCode::kThumbTrack, 9}), 5u | (9u << 16));
    EXPECT_EQ(ScrollBarCodeOf({XScrollCode::kPageRight, 0}), 3u);
}

TEST_F(DialogProtocolTest, PendingNoticesShowTheWaitingStringWithTheCountRaised)
{
    CShlGlobals* shl = Get_ShlGlobals();
    shl->mPendingMessage = 8375;
    // Starts at a value no count can have, so an observer that was never called is told apart from
    // a count of 0.
    int countSeen = -1;
    m_script.SetObserver([&](const XDialogRecord&) { countSeen = shl->mModalBoxCount; });
    ShowPendingNotice();
    ShowPendingNoticeWithTitle();
    // The observer holds references to locals of this test, so it is taken out before they go.
    m_script.SetObserver({});
    ASSERT_EQ(m_script.Shown().size(), 2u);
    char text[1024];
    GetKoviString(8375, text, sizeof text);
    EXPECT_EQ(m_script.Shown()[0].text, text);
    EXPECT_EQ(m_script.Shown()[0].title, "");
    EXPECT_EQ(m_script.Shown()[1].title, " ");
    EXPECT_EQ(countSeen, 1);
    EXPECT_EQ(shl->mModalBoxCount, 0);
}

TEST_F(DialogProtocolTest, AdoptFontsStandOurFacesForTheNamedOnes)
{
    AdoptFonts fonts;
    fonts.Init();
    // Fatal, because the lines below dereference both fonts.
    ASSERT_TRUE(fonts.mTitleFont && fonts.mBodyFont);
    EXPECT_EQ(fonts.mTitleFont->pixelHeight, 20);
    EXPECT_TRUE(fonts.mTitleFont->bold);
    EXPECT_FALSE(fonts.mLargeSystemFont) << "the dialog font is 12 px";
    EXPECT_EQ(fonts.mBodyFont->pixelHeight, XDialog::Font().pixelHeight);
    // The result reads like a comparison: 0 means the names are the same, 1 that they differ, and
    // a difference in case is enough.
    EXPECT_EQ(AdoptFonts::CheckIfFontInSystem("Arial", "Arial"), 0);
    EXPECT_EQ(AdoptFonts::CheckIfFontInSystem("arial", "Arial"), 1) << "byte for byte";
    fonts.ClearFonts();
    EXPECT_FALSE(fonts.mTitleFont || fonts.mBodyFont);
}

// The colour of a pixel of a 24-bit port, 0xRRGGBB.
uint32_t DialogProtocolPixelAt(XDrawPort& port, int x, int y)
{
    // Rows are stored bottom up and each pixel as blue, green, red. In a port 60 pixels high, y =
    // 12 reads stored row 60 - 1 - 12 = 47. Nothing is clamped, so x and y must lie inside the
    // port.
    const uint8_t* p = port.GetBits() + size_t(port.GetSize().y - 1 - y) * port.GetRowBytes() + size_t(x) * 3;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST_F(DialogProtocolTest, PicturesAndTextGoIntoTheirItemsRectangle)
{
    XDialogTemplate t;
    t.id = 302;
    t.width = 200;
    t.height = 60;
    XControlTemplate item;
    item.id = 7, item.kind = XControlKind::kStatic, item.rect = {10, 10, 60, 40};
    t.controls = {item};
    auto box = XDialog::CreateModeless(t, {});
    std::unique_ptr<XDrawPort> port = box->Picture();
    XDrawPort red;
    XRect size(0, 0, 4, 4);
    // 24 bits deep, like the ports that DialogProtocolPixelAt reads at three bytes a pixel.
    red.XInitPort(&size, 24, false, true, false);
    red.XFillRect(size, CXRGBColor(255, 0, 0));
    const XRect r = box->ItemPortRect(7); // 50 x 30; shrunk by 2: 46 x 26
    PaintBitmapToDlgItem(&red, *box, port.get(), 7, true, eStretchNone);
    EXPECT_EQ(DialogProtocolPixelAt(*port, r.left + 2, r.top + 2), 0xFFFFFFu) << "erased inside the shrunk rectangle";
    EXPECT_NE(DialogProtocolPixelAt(*port, r.left + 1, r.top + 1), 0xFFFFFFu) << "the 2-pixel rim is left";
    // The 4 x 4 picture in the 46 x 26 area starts at (46 - 4) / 2 = 21 across and (26 - 4) / 2 =
    // 11 down. The next check looks one pixel further left, which must still be erased white.
    EXPECT_EQ(DialogProtocolPixelAt(*port, r.left + 2 + 21, r.top + 2 + 11), 0xFF0000u) << "centred at its size";
    EXPECT_EQ(DialogProtocolPixelAt(*port, r.left + 2 + 20, r.top + 2 + 11), 0xFFFFFFu);
    // Keeping its shape, the square grows to 26 x 26 and starts (46 - 26) / 2 = 10 across. This
    // call does not erase, so the white found at offset 2 is left from the call before.
    PaintBitmapToDlgItem(&red, *box, port.get(), 7, false, eStretchKeepShape);
    EXPECT_EQ(DialogProtocolPixelAt(*port, r.left + 2 + 10, r.top + 2), 0xFF0000u) << "grown to the height";
    EXPECT_EQ(DialogProtocolPixelAt(*port, r.left + 2 + 2, r.top + 2), 0xFFFFFFu) << "and centred across";
    // With no picture the call merely has to return; what it leaves in the port is not checked.
    PaintBitmapToDlgItem(nullptr, *box, port.get(), 7, true, eStretchFill);

    // Opaque text on white, centred; no font, no text.
    std::unique_ptr<XDrawPort> clean = box->Picture();
    DrawTextInDlgItem(nullptr, "Rex", *box, clean.get(), 7, 1, 2);
    // The reference pixel lies outside the item, where neither picture call painted, so it still
    // has the plain dialog face.
    EXPECT_EQ(DialogProtocolPixelAt(*clean, r.left + 25, r.top + 15), DialogProtocolPixelAt(*port, r.left - 5, r.top)) << "nothing drawn";
    const platform::FontSpec font = XDialog::Font();
    DrawTextInDlgItem(&font, "Rex", *box, clean.get(), 7, 1, 2);
    const XPoint extent = XDialog::TextExtent(font, "Rex");
    const int x = r.left + (r.Width() - extent.x) / 2, y = r.top + (r.Height() - extent.y) / 2;
    EXPECT_EQ(DialogProtocolPixelAt(*clean, x, y), 0xFFFFFFu) << "the text's box is opaque";
    EXPECT_NE(DialogProtocolPixelAt(*clean, x - 1, y), 0xFFFFFFu) << "and no wider than the text";
}

TEST_F(DialogProtocolTest, MissingBitmapResourcesRaiseOnlyWhenTheyMustExist)
{
    HINSTANCE module = Get_ShlGlobals()->mResourceModules[0];
    EXPECT_TRUE(LoadDIBResource(module, 64999, false).empty());
    try {
        LoadDIBResource(module, 64999, true);
        // Reached only if the load returns instead of throwing.
        ADD_FAILURE() << "no error";
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrResourceNotFound);
        EXPECT_STREQ(XApex::theirErrorParamString1, "64999");
        // The error and its parameter string are global, so they are reset before another test can
        // see them.
        XApex::ClearError();
    }
}

TEST_F(DialogProtocolTest, ANumberedWarningLooksAsItsGoldenPicture)
{
    // Pictures have to be switched on before the box shows, since the record is made then and its
    // picture is needed below.
    m_script.KeepPictures(true);
    bool show = true;
    m_script.Answer(WarnErr::kWarningOk);
    WarnErr::WarningMessageWithShutoff(kErrLowDiskSpace, 5532, 5533, &show, 0, "12");
    m_script.KeepPictures(false);
    ASSERT_FALSE(m_script.Shown().empty());
    ASSERT_TRUE(m_script.Shown().back().picture);
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/warning_numbered.png",
                             palettepng::Capture(*m_script.Shown().back().picture));
}

TEST_F(DialogProtocolTest, AModelessBoxTakesKeysWhileFramesRun)
{
    XDialogTemplate t = NameBox();
    t.origin = XPoint(600, 50);
    // Declared before the box, which is therefore destroyed first: its procedure refers to both
    // variables.
    std::string typed;
    int privateMessages = 0;
    auto box = XDialog::CreateModeless(t, [&](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kChange) typed = d.ItemText(10);
        if (e == XDialogEvent::kMessage && id == int(platform::kMsgPrivateFirst)) ++privateMessages;
        return e == XDialogEvent::kMessage;
    });
    box->Show(false);
    const long framesBefore = m_app.GetFramesDrawn();
    Tick();
    // Typed text goes to the window in front, so the box is raised before the keys are sent.
    m_windows.BringToFront(box->HostWindow());
    m_windows.TypeText("Rex");
    Tick();
    m_windows.PostMessage(box->HostWindow(), platform::kMsgPrivateFirst, platform::kPrivateMarker, 0);
    Tick();
    // A second tick after the post gives a message delivered twice the chance to show, and the
    // count must still be 1.
    Tick();
    EXPECT_EQ(typed, "Rex");
    EXPECT_EQ(privateMessages, 1);
    EXPECT_GE(m_app.GetFramesDrawn(), framesBefore + 3) << "the world ran beside the box";
}

TEST_F(DialogProtocolTest, InputLinesAnswerBoxesInOrderAndABoxOfAnotherTemplateFailsTheRun)
{
    HeadlessInput input;
    std::string error;
    // The first three lines fill in and end one box. The fourth stays queued for the next box,
    // which will be of another template.
    ASSERT_TRUE(input.Parse("0 box 300 text 10 Rex/Jr\n"
                            "0 box 300 check 20 1\n"
                            "0 box 300 press 1\n"
                            "5 box 300 press 1\n",
                            &error))
        << error;
    input.GiveBoxSteps();
    std::string name;
    EXPECT_EQ(RunKoviDialog(NameBox(), NameProcedure(&name)), 1);
    EXPECT_EQ(name, "RexJr+") << "the slash was refused as typed";

    XDialogTemplate other = NameBox();
    other.id = 301;
    other.title = "Another";
    // The waiting step names box 300 and this is 301, so the box ends without a result, the
    // failure quotes the step's line, and no step is left for later boxes.
    EXPECT_EQ(RunKoviDialog(other, NameProcedure()), XDialog::kNoResult);
    EXPECT_EQ(m_script.Failure(), "line 4: a step for box 300, but box 301 (\"Another\") showed");
    EXPECT_FALSE(m_script.HasStep());
}

TEST_F(DialogProtocolTest, BadBoxAndMenuLinesNameTheirFault)
{
    // In order: a box number that is no number, an unknown action, a check value of 2, a select
    // lacking its second number, a press with one number too many, menu command 0, and a menu line
    // without a command.
    const char* bad[] = {
        "0 box x press 1", "0 box 300 jump 1", "0 box 300 check 5 2", "0 box 300 select 5",
        "0 box 300 press 1 2", "0 menu 0", "0 menu",
    };
    for (const char* line : bad) {
        HeadlessInput input;
        std::string error;
        EXPECT_FALSE(input.Parse(line, &error)) << line;
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << line << ": " << error;
    }
}

TEST_F(DialogProtocolTest, MenuLineChoosesFromTheOpenPopup)
{
    const uint32_t handle = XMenu::Create();
    XMenu& menu = *XMenu::Find(handle);
    menu.AppendItem(4001, "Fetch");
    menu.AppendItem(4002, "Sit");
    menu.EnableItem(4002, false);
    // The assertion inside ends only this lambda, not the test that calls it.
    auto open = [&] {
        CShlGlobals* shl = Get_ShlGlobals();
        shl->mPopupPosition = XPoint(40, 40);
        shl->mOwnerDrawnPopup = true;
        ShellRequest request;
        request.kind = eShlReqOwnerDrawnPopupMenu;
        request.menu = handle;
        m_app.RunShellRequest(request);
        ASSERT_TRUE(g_WinMenu->IsMenuUp());
    };
    struct Case {
        int command;
        const char* failure;
    };
    // A disabled item (4002) and one that does not exist (4003) fail with the same wording, and
    // both leave the menu open.
    const Case cases[] = {
        {4002, "line 1: menu: the open menu has no item 4002 that can be chosen"},
        {4003, "line 1: menu: the open menu has no item 4003 that can be chosen"},
        {4001, ""},
    };
    for (const Case& c : cases) {
        open();
        HeadlessInput input;
        ASSERT_TRUE(input.Parse("0 menu " + std::to_string(c.command), nullptr));
        input.Feed(m_windows, 0);
        EXPECT_EQ(input.Failure(), c.failure);
        EXPECT_EQ(g_WinMenu->IsMenuUp(), *c.failure != 0) << "a choice closes the menu";
        // After a failed line the menu is still up, so it is closed with a valid choice. Pending
        // messages are then pumped before the next case opens it again.
        if (g_WinMenu->IsMenuUp()) g_WinMenu->ChooseCommand(4001);
        PumpPending();
    }
    HeadlessInput input;
    // The same line that worked above now fails differently, because the last case closed the
    // menu.
    ASSERT_TRUE(input.Parse("0 menu 4001", nullptr));
    input.Feed(m_windows, 0);
    EXPECT_EQ(input.Failure(), "line 1: menu: no popup menu is open");
    XMenu::Destroy(handle);
}

TEST_F(DialogProtocolTest, IntroScreensChainThroughTheirButtonsAndTheModulesStrings)
{
    const fs::path work = m_temp / "intro";
    // A button line gives the id, the rectangle and the caption. There is a #1 and a #7 but no #5,
    // so button 5 has to go through strings.txt, where string 5 reads "7".
    testfiles::WriteFile(work / "#1.DIALOG", std::string("title Welcome\nsize 220 60\ndefbutton 1 10 20 70 43 Done\n"
                                                        "button 5 80 20 140 43 More\nbutton 9 150 20 210 43 Help\n"));
    testfiles::WriteFile(work / "#7.DIALOG", std::string("title Tips\nsize 120 60\nbutton 10001 10 20 110 43 Close\n"));
    testfiles::WriteFile(work / "strings.txt", std::string("5\t7\n"));
    const fs::path pack = m_temp / "intro.pack";
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", work.string(), pack.string()}), 0);
    const std::vector<uint8_t> bytes = testfiles::ReadFile(pack);
    CDlgGlobals* dlg = Get_DlgGlobals();
    // The program's own module is kept aside and put back at the end, after the test's module is
    // freed.
    HINSTANCE ours = dlg->mIntroModule;
    dlg->mIntroModule = LoadedModule::OpenEmbedded({bytes.data(), bytes.size()}, "intro");
    ASSERT_NE(dlg->mIntroModule, nullptr);

    struct Case {
        std::vector<int> presses;
        std::vector<std::string> titles;
    };
    // Titles are compared rather than presses: 9 followed by 1 takes two answers but shows one
    // box, while 5 followed by 10001 shows two. With no answer queued, the first screen closes and
    // nothing follows.
    const Case cases[] = {
        {{5, 10001}, {"Welcome", "Tips"}},  // 5 has no screen: its string names screen 7
        {{9, 1}, {"Welcome"}},             // help leaves the screen up
        {{}, {"Welcome"}},                 // closed
    };
    for (const Case& c : cases) {
        // Records pile up across calls, so they are cleared to leave just this case's titles.
        m_script.Shown().clear();
        for (int id : c.presses) m_script.Answer(id);
        DoIntroExitDialogs(1, false, false);
        std::vector<std::string> titles;
        for (const XDialogRecord& r : m_script.Shown()) titles.push_back(r.title);
        EXPECT_EQ(titles, c.titles);
    }
    EXPECT_TRUE(Traced("Help")) << "button 9 asks for help";
    EXPECT_EQ(Get_ShlGlobals()->mModalBoxCount, 0);
    LoadedModule::Free(dlg->mIntroModule);
    dlg->mIntroModule = ours;
}

} // namespace
} // namespace shelltest
