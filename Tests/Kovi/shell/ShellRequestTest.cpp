/*
 * Checks what the program does with work that waits in a command list until a frame is over, such
 * as error boxes, web links, the popup menu and photos, and with the question it asks before
 * quitting. Most tests share a fixture that starts the program, queues a request or sends a menu
 * command, and lets HandleShlRequests or a tick carry it out. Boxes are answered and recorded by
 * m_script, and program launches go to a recorder, so both can be compared with what was expected.
 * An answer must be given before the step that brings up its box, and box records pile up until a
 * test clears them.
 */
#include "ShellFixture.h"

#include "Engine/core/KoviStrings.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/HelpViewer.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/world/Area_Crib.h"
#include "Kovi/world/Oberon.h"

#include <functional>

namespace shelltest {
namespace {

// Reduces a list to its kinds in waiting order, so that one comparison checks content, order and
// length together.
std::vector<int32_t> Kinds(const KoviApp::CommandList& list)
{
    std::vector<int32_t> kinds;
    for (int i = 0; i < list.GetCount(); ++i) kinds.push_back(list[i].kind);
    return kinds;
}

TEST(CommandList, ErrorsAndWarningsWaitInOrderOtherKindsKeepOneSlot)
{
    struct Case {
        std::vector<int32_t> pushed;
        std::vector<int32_t> waiting;
    };
    // Kinds 6 and 7 are added one by one, repeats included, while the other kinds share a single
    // slot that the latest one takes over. In the third row 15 opens that slot at position 1, and
    // 16 later replaces it there instead of going to the end, which gives 6, 16, 6, 7. In the
    // fourth row 1 becomes 2 and then 3, still ahead of the 7.
    const Case cases[] = {
        {{15, 16}, {16}},
        {{6, 6, 7}, {6, 6, 7}},
        {{6, 15, 6, 7, 16}, {6, 16, 6, 7}},
        {{1, 7, 2, 3}, {3, 7}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        KoviApp::CommandList list;
        for (int32_t kind : c.pushed) {
            ShellRequest r;
            r.kind = kind;
            // The index is ten times the kind, so a replaced slot that kept its old index would
            // show: after 15 and 16 the one entry must hold 160.
            r.index = kind * 10;
            list.Push(r);
        }
        EXPECT_EQ(Kinds(list), c.waiting) << testing::PrintToString(c.pushed);
        for (int i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list[i].index, list[i].kind * 10) << "copied whole";
    }
}

// Starts the program before each test and catches its launches, so no browser is started and the
// test can decide whether a launch succeeds.
class ShellRequestTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        StartAndRunClock();
        // The recorder's return value is what the program takes as the result of the launch. It
        // reads m_launchWorks at each call, so a test can make launches fail after SetUp has run.
        platform::SetLaunchRecorder([this](const platform::LaunchRequest& r) {
            m_launched.push_back(r);
            return m_launchWorks;
        });
    }
    // Goes straight into the command list; nothing happens until HandleShlRequests or a frame
    // takes the request up.
    void Queue(int32_t kind, int32_t index = 0)
    {
        ShellRequest r;
        r.kind = kind;
        r.index = index;
        m_app.mCommandList.Push(r);
    }
    // Takes the way of a menu choice. The command has been carried out when this returns, so tests
    // look at the boxes and launches right away without pumping messages.
    void Send(int commandId) { m_windows.SendMessage(MainWindow(), platform::kMsgCommand, commandId, 0); }
    // Puts the text in the folder the program reads its link files from, in place of a link of the
    // same name.
    void WriteLink(const char* name, const std::string& text)
    {
        testfiles::WriteFile(m_content / "Resource" / "Online" / name, text);
    }

    std::vector<platform::LaunchRequest> m_launched;
    bool m_launchWorks = true;
};

TEST_F(ShellRequestTest, RequestsQueuedWhileRunningWaitForTheNextFrame)
{
    // The first error's box asks for another box: it waits for the next frame.
    bool asked = false;
    // The observer runs while a box is up. Without the asked flag the second box would ask for a
    // third, and the list would never run empty.
    m_script.SetObserver([&](const XDialogRecord&) {
        if (asked) return;
        asked = true;
        m_app.mInFrame = true;
        WarnErr::ErrorMessage(kErrUndefined, 5500, 5501);
        m_app.mInFrame = false;
    });
    // While mInFrame is set, ErrorMessage puts its box in the command list instead of showing it
    // at once.
    m_app.mInFrame = true;
    WarnErr::ErrorMessage(kErrDataCorruption, 5500, 5501);
    m_app.mInFrame = false;
    // Both kinds lie above eShlReqLast and share the single slot, so 1000 takes the place of the
    // first. Handling it shows no box and leaves nothing in the list.
    Queue(eShlReqLast + 1);
    Queue(1000);
    m_app.HandleShlRequests();
    EXPECT_EQ(m_script.Shown().size(), 1u);
    // One pass handles what was waiting when it began. The box asked for during the first box is
    // still in the list and comes up in the second pass.
    EXPECT_EQ(Kinds(m_app.mCommandList), std::vector<int32_t>{eShlReqErrorBox});
    m_app.HandleShlRequests();
    EXPECT_EQ(m_script.Shown().size(), 2u);
    EXPECT_EQ(m_app.mCommandList.GetCount(), 0);
}

TEST_F(ShellRequestTest, QuitQuestion)
{
    // The count of open modal boxes must be back at this value after each answer, whether or not
    // the program goes on to quit.
    const int modalBoxes = Get_ShlGlobals()->mModalBoxCount;
    m_script.Answer(kIdNo);
    // The return value tells whether the answer was Yes, not whether the program quits: No gives
    // false, and a Yes in a scene that forbids quitting gives true with mWantToQuit still false.
    EXPECT_FALSE(m_app.HandleCloseRequest(MainWindow()));
    EXPECT_FALSE(m_app.mWantToQuit);
    EXPECT_EQ(Get_ShlGlobals()->mModalBoxCount, modalBoxes);
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_EQ(m_script.Shown()[0].buttons, (std::vector<std::string>{"Yes", "No"}));

    // A scene that may not be left takes the Yes and does nothing more: the program and its window stay.
    ASSERT_NE(g_Oberon.GetCurrentArea(), nullptr);
    // Keeps the name as a copy, because it is needed to go back after the current area has
    // changed.
    const std::string before = g_Oberon.GetCurrentArea()->GetName();
    Area_Crib stay;
    stay.SetName("Kennel");
    stay.SetFlags(Area::kForbidsQuit);
    g_Oberon.AddArea(stay);
    g_Oberon.SetNextArea("Kennel");
    g_Oberon.RunTransitions();
    m_script.Answer(kIdYes);
    EXPECT_TRUE(m_app.HandleCloseRequest(MainWindow()));
    EXPECT_FALSE(m_app.mWantToQuit);
    EXPECT_TRUE(m_windows.IsWindow(MainWindow()));
    EXPECT_EQ(Get_ShlGlobals()->mModalBoxCount, modalBoxes);
    // What travels with the user (the case and its door) goes back before the scene goes.
    g_Oberon.SetNextArea(before.c_str());
    g_Oberon.RunTransitions();
    // The area is a local object, so it has to leave g_Oberon before this function ends.
    g_Oberon.RemoveArea(stay);

    // The handle is taken before the Yes, since the window it names is destroyed by then and the
    // check below must ask about that same window.
    const platform::WindowHandle main = MainWindow();
    m_script.Answer(kIdYes);
    EXPECT_TRUE(m_app.HandleCloseRequest(main));
    EXPECT_TRUE(m_app.mWantToQuit);
    EXPECT_FALSE(m_windows.IsWindow(main));
    EXPECT_TRUE(PumpPending()) << "the quit message follows";
}

// A click on the close button only leaves a note for later: pumping the messages shows no box, and
// the question comes with the next tick, where the waiting Yes ends the program.
TEST_F(ShellRequestTest, CloseButtonAsksAfterTheFrame)
{
    m_script.Answer(kIdYes);
    m_windows.ClickCloseButton(MainWindow());
    PumpPending();
    EXPECT_TRUE(m_script.Shown().empty());
    Tick();
    EXPECT_TRUE(m_quitSeen);
}

TEST_F(ShellRequestTest, WebLinksOpenOnlyWebAddressesOfTheProgramsOwnLinkFiles)
{
    // With the question turned off, a box that appears in this test can only be an error box.
    Get_DlgGlobals()->mConfirmWebLaunch = false;
    struct Case {
        const char* file; // null: no link file at all
        bool opened;
        ErrorType error;
    };
    // The scheme may be in capitals, but it must be http or https and be followed by a host, so
    // three slashes in a row fail. A blank inside the address fails too, and so does a value such
    // as --help, which the started program would read as an option. An address under another
    // section counts as no address. Only a file that is absent gives the separate not-found error.
    const Case cases[] = {
        {"[InternetShortcut]\r\nURL=https://kovi.example/news\r\n", true, kErrNone},
        {"[InternetShortcut]\nURL=HTTP://kovi.example/\n", true, kErrNone},
        {"[InternetShortcut]\nURL=javascript:alert(1)\n", false, kErrBrowserLaunch},
        {"[InternetShortcut]\nURL=file:///etc/passwd\n", false, kErrBrowserLaunch},
        {"[InternetShortcut]\nURL=http:///etc/passwd\n", false, kErrBrowserLaunch},
        {"[InternetShortcut]\nURL=https://kovi.example/a b\n", false, kErrBrowserLaunch},
        {"[InternetShortcut]\nURL=--help\n", false, kErrBrowserLaunch},
        {"[Other]\nURL=https://kovi.example/\n", false, kErrBrowserLaunch},
        {nullptr, false, kErrUrlFileNotFound},
    };
    for (const Case& c : cases) {
        // Removes the link left by the previous case; otherwise the null case would still find a
        // file.
        fs::remove(m_content / "Resource" / "Online" / "tlvnews.url");
        if (c.file) WriteLink("tlvnews.url", c.file);
        m_launched.clear();
        m_script.Shown().clear();
        Queue(eShlReqWebNews);
        m_app.HandleShlRequests();
        SCOPED_TRACE(c.file ? c.file : "no file");
        ASSERT_EQ(m_launched.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(m_launched[0].program, "xdg-open");
            EXPECT_TRUE(m_launched[0].searchPath);
            ASSERT_EQ(m_launched[0].arguments.size(), 1u);
            EXPECT_TRUE(m_launched[0].arguments[0].find("kovi.example") != std::string::npos);
        }
        if (c.error == kErrNone) {
            EXPECT_TRUE(m_script.Shown().empty());
            continue;
        }
        ASSERT_EQ(m_script.Shown().size(), 1u);
        EXPECT_EQ(m_script.Shown()[0].title, "Error Opening Web Page");
        char format[64];
        // Compares only the first 20 characters of the table's message, since the box may fill in
        // details further on.
        std::snprintf(format, sizeof format, "%.20s", KoviStringTableLookup(kErrorStringBase + c.error));
        EXPECT_NE(m_script.Shown()[0].text.find(format), std::string::npos) << m_script.Shown()[0].text;
        if (c.error == kErrUrlFileNotFound) {
            EXPECT_NE(m_script.Shown()[0].text.find("tlvnews.url"), std::string::npos) << "names the file";
        }
    }

    // No program to open it with.
    WriteLink("tlvnews.url", "[InternetShortcut]\nURL=https://kovi.example/\n");
    // The link itself is good here, so the box can only come from the failed launch.
    m_launchWorks = false;
    m_script.Shown().clear();
    m_app.GoToWeb(7852);
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_NE(m_script.Shown()[0].text.find("You do not appear to have a Web Browser"), std::string::npos);
}

TEST_F(ShellRequestTest, WebLinksAskFirstWhileTheConfirmationIsOn)
{
    WriteLink("tlvkovi.url", "[InternetShortcut]\nURL=https://kovi.example/\n");
    ASSERT_TRUE(Get_DlgGlobals()->mConfirmWebLaunch);
    // Answer 2 declines and 1 accepts. Neither touches the tick, so the question is still on for
    // the second command.
    m_script.Answer(2);
    Send(IDM_WEB_SITE);
    EXPECT_TRUE(m_launched.empty());
    ASSERT_EQ(m_script.Shown().size(), 1u);
    m_script.Answer(1);
    Send(IDM_WEB_SITE);
    ASSERT_EQ(m_launched.size(), 1u);
    EXPECT_EQ(m_launched[0].arguments, std::vector<std::string>{"https://kovi.example/"});
}

TEST_F(ShellRequestTest, OnlyAYesWithTheTickStopsTheWebQuestion)
{
    WriteLink("tlvkovi.url", "[InternetShortcut]\nURL=https://kovi.example/\n");
    struct Case {
        int answer;
        bool launched;
        // The No case has to come first. The Yes with the tick turns the question off, and a case
        // after it would get no box to answer.
        bool stillAsks;
    } cases[] = {{2, false, true}, {1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        m_launched.clear();
        m_script.Shown().clear();
        m_script.Answer({1117, c.answer}); // the tick, then the answer
        Send(IDM_WEB_SITE);
        ASSERT_EQ(m_script.Shown().size(), 1u);
        EXPECT_EQ(m_script.Shown()[0].templateId, 175);
        EXPECT_EQ(m_launched.size(), c.launched ? 1u : 0u);
        EXPECT_EQ(Get_DlgGlobals()->mConfirmWebLaunch, c.stillAsks);
    }
}

// Each of the program's web links, as shipped, opens a page of our own content in the user's browser, once the user
// says yes to starting it; a page that went missing is named in a box and nothing starts.
TEST_F(ShellRequestTest, OurWebLinksOpenOurOwnPagesInTheBrowserAfterTheQuestion)
{
    ASSERT_TRUE(Get_DlgGlobals()->mConfirmWebLaunch);
    struct Case {
        const char* what;
        const char* page;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"the news link", "tlvnews.htm", [this] { Queue(eShlReqWebNews); m_app.HandleShlRequests(); }},
        {"the adoption link", "tlvadopt.htm", [this] { Queue(eShlReqWebAdopt); m_app.HandleShlRequests(); }},
        {"the toys link", "tlvtoys.htm", [this] { Queue(eShlReqWebToys); m_app.HandleShlRequests(); }},
        {"Web, Go To The Kovi Web Site", "tlvkovi.htm", [this] { Send(IDM_WEB_SITE); }},
        {"Goto, Kovi On The Web", "tlvkovi.htm", [this] { Send(IDM_POPUP_WEBSITE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path page = Content() / "Resource" / "Online" / c.page;
        ASSERT_TRUE(fs::is_regular_file(page)) << "shipped with our content";
        m_script.Shown().clear();
        m_launched.clear();
        // A plain yes without the tick leaves the question on, so the next link in the table asks
        // again.
        m_script.Answer(1);
        c.open();
        ASSERT_EQ(m_script.Shown().size(), 1u);
        EXPECT_EQ(m_script.Shown()[0].templateId, 175) << "the question comes first";
        ASSERT_EQ(m_launched.size(), 1u);
        EXPECT_EQ(m_launched[0].program, "xdg-open");
        // The browser is handed the page's file address, which the program makes itself; a link
        // that spells out a file: address is refused, as the table of web addresses shows.
        EXPECT_EQ(m_launched[0].arguments, std::vector<std::string>{platform::FileAddress(page)});
        EXPECT_FALSE(HelpViewerIsOpen());
    }

    Get_DlgGlobals()->mConfirmWebLaunch = false;
    fs::remove(Content() / "Resource" / "Online" / "tlvtoys.htm");
    m_script.Shown().clear();
    m_launched.clear();
    Queue(eShlReqWebToys);
    m_app.HandleShlRequests();
    EXPECT_TRUE(m_launched.empty());
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_EQ(m_script.Shown()[0].title, "Error Opening Web Page");
    EXPECT_NE(m_script.Shown()[0].text.find("tlvtoys.htm"), std::string::npos) << m_script.Shown()[0].text;

    // A page is one of the program's own: a name that climbs out of its root, or a file that is no page, starts
    // nothing.
    for (const char* link : {"URL=\\..\\..\\etc\\passwd\n", "URL=\\Resource\\Online\\tlvkovi.url\n"}) {
        SCOPED_TRACE(link);
        WriteLink("tlvnews.url", std::string("[InternetShortcut]\n") + link);
        m_script.Shown().clear();
        m_launched.clear();
        Queue(eShlReqWebNews);
        m_app.HandleShlRequests();
        EXPECT_TRUE(m_launched.empty());
        EXPECT_EQ(m_script.Shown().size(), 1u);
    }
}

// A link may still lead to a section of the program's help: the help opens there, with no question and no browser.
TEST_F(ShellRequestTest, ALinkToTheHelpOpensTheHelpAtItsSection)
{
    // The part after the # names the section by its heading, blanks included, and the help viewer
    // must show that heading as its top line.
    WriteLink("tlvnews.url", "[InternetShortcut]\nURL=\\Help\\Kovi 5 Help.txt#Kovi on the Web\n");
    ASSERT_TRUE(Get_DlgGlobals()->mConfirmWebLaunch);
    DoHelpThing(1);
    m_script.Shown().clear();
    m_launched.clear();
    Queue(eShlReqWebNews);
    m_app.HandleShlRequests();
    // Reports each unexpected box with its title and text, which says more than a bare count when
    // the test fails.
    for (const XDialogRecord& box : m_script.Shown()) ADD_FAILURE() << box.title << ": " << box.text;
    EXPECT_TRUE(m_launched.empty());
    EXPECT_TRUE(HelpViewerIsOpen());
    EXPECT_EQ(HelpViewerTopLine(), "Kovi on the Web");
    DoHelpThing(1);
}

// What has no counterpart on this platform says so, and sends nobody looking for a file or for disk space.
TEST_F(ShellRequestTest, WebItemsWithNoCounterpartSaySo)
{
    struct Case {
        int command;
        const char* title;
        const char* says;
        const char* file;
    };
    const Case cases[] = {
        {IDM_WEB_PUBLISHER, "Error Opening Kovi Publisher", "Kovi Publisher is not part of this version of Kovi 5.",
         "publisher.exe"},
        {IDM_WEB_FUNPACK, "Error Opening Web Play Kit", "The Web Play Kit is not part of this version of Kovi 5.",
         "intro.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        m_script.Shown().clear();
        Send(c.command);
        ASSERT_EQ(m_script.Shown().size(), 1u);
        EXPECT_EQ(m_script.Shown()[0].title, c.title);
        EXPECT_NE(m_script.Shown()[0].text.find(c.says), std::string::npos) << m_script.Shown()[0].text;
        // The box must not name the file, because that would send the user off to search for
        // something that is not there.
        EXPECT_EQ(m_script.Shown()[0].text.find(c.file), std::string::npos);
        EXPECT_EQ(m_script.Shown()[0].text.find("hard disk"), std::string::npos);
        EXPECT_TRUE(m_launched.empty());
    }
}

TEST_F(ShellRequestTest, PopupAndPhotoRequests)
{
    CShlGlobals& shl = *Get_ShlGlobals();
    // Position and owner-drawn flag serve one popup only. Handling the request sets both back, so
    // the next menu does not come up at this place.
    shl.mPopupPosition = XPoint(40, 30);
    shl.mOwnerDrawnPopup = true;
    Queue(eShlReqOwnerDrawnPopupMenu);
    m_app.HandleShlRequests();
    EXPECT_FALSE(shl.mPopupMenuUp) << "buttons count again once the menu is gone";
    EXPECT_EQ(shl.mPopupPosition, XPoint());
    EXPECT_FALSE(shl.mOwnerDrawnPopup);

    CDlgGlobals& dlg = *Get_DlgGlobals();
    // A request made under the lock is dropped, not kept: the flag stays false, and a new request
    // is needed once the lock is off.
    dlg.mPhotoLock = true;
    Queue(eShlReqPhoto);
    m_app.HandleShlRequests();
    EXPECT_FALSE(dlg.mPhotoRequest) << "no photos while locked";
    dlg.mPhotoLock = false;
    dlg.mPhotoType = 3;
    Queue(eShlReqPhoto);
    m_app.HandleShlRequests();
    EXPECT_TRUE(dlg.mPhotoRequest);
    m_script.Shown().clear();
    Tick();
    // The photo is taken on the next frame; with no pet out, a box says there is nothing to photograph.
    ASSERT_FALSE(m_script.Shown().empty());
    // Only the text before the first % is compared, because the box replaces the format mark. A
    // message without one gives npos, and substr then keeps it whole.
    const std::string noPet = KoviStringTableLookup(kErrorStringBase + kErrNoPetToPhotograph);
    EXPECT_NE(m_script.Shown().back().text.find(noPet.substr(0, noPet.find('%'))), std::string::npos)
        << m_script.Shown().back().text;
    EXPECT_FALSE(dlg.mPhotoRequest);
}

} // namespace
} // namespace shelltest
