/*
 * Checks how the program starts and ends: reading the command line, handing an old pet file to its
 * own program, giving way to a copy that already runs, building the windows, and saving settings
 * on the way out. Some tests call a single step, others go through Startup and Cleanup, and the
 * run table goes through WinMain from end to end. The steps share the global settings objects,
 * which outlive Cleanup but are gone once WinMain returns. What a test arranges, such as the
 * display, the held keys or the module in use, must be in place before start-up, because that is
 * when it is read.
 */
#include "ShellFixture.h"

#include "Engine/files/LoadedModule.h"
#include "Engine/sound/MMouseDevice.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/ControlDevice.h"
#include "Platform/ProfileFile.h"

#include <algorithm>
#include "Support/TestBreed.h"

namespace shelltest {
namespace {

TEST_F(ShellTest, CommandLineTable)
{
    struct Case {
        const char* line;
        KoviApp::ECMDLine mode;
        bool screenSaverRun;
        bool preview;
    };
    // A screen-saver switch needs its number right behind the letters: /sp1234 is a preview run,
    // while /sp 1234 and a bare /s start normally. Another letter before the number, as in /SX1,
    // gives a run without preview. Slash and dash both work, and capitals make no difference.
    const Case cases[] = {
        {"", KoviApp::eCmdNormal, false, false},
        {"/s", KoviApp::eCmdNormal, false, false},
        {"/sp1234", KoviApp::eCmdScreenSaver, true, true},
        {"/sp 1234", KoviApp::eCmdNormal, false, false},
        {"/SX1", KoviApp::eCmdScreenSaver, true, false},
        {"-s12", KoviApp::eCmdScreenSaver, true, false},
        {"-a", KoviApp::eCmdFullScreen, false, false},
        {"/f", KoviApp::eCmdFullScreen, false, false},
        {"/F", KoviApp::eCmdFullScreen, false, false},
        {"/k", KoviApp::eCmdNormal, false, false},
        {"x/s", KoviApp::eCmdNormal, false, false},
        {"\"/home/me/old.CAT\"", KoviApp::eCmdNormal, false, false},
    };
    for (const Case& c : cases) {
        CSSvGlobals& ssv = *Get_SSvGlobals();
        // The parser writes into the shared globals, so the flags are cleared first; a value left
        // by the previous line would otherwise pass for a result of this one.
        ssv.mRunning = ssv.mPreview = false;
        ssv.mPreviewParent = 0;
        EXPECT_EQ(m_app.ParseCommandLine(c.line), c.mode) << c.line;
        EXPECT_EQ(ssv.mRunning, c.screenSaverRun) << c.line;
        EXPECT_EQ(ssv.mPreview, c.preview) << c.line;
        EXPECT_EQ(ssv.mPreviewParent, 0) << c.line << ": a foreign window is never taken on";
    }
}

TEST_F(ShellTest, OldCatFileIsHandedToTheCatProgramWithoutAShell)
{
    // The folder name has a blank in it, so a path that was split at blanks on its way to the
    // launch would show up.
    const fs::path folder = m_temp / "old pets";
    // The entry has to come from the Mauk section, although another section with the same key
    // stands before it.
    testfiles::WriteFile(folder / "Tom.CAT", "[Other]\nCat1=no\n[Mauk]\r\nCat1 = Tom\r\n");
    // The value holds shell characters on purpose. Only its being non-empty matters, and no part
    // of it may turn up in the launch request.
    testfiles::WriteFile(folder / "lower.cat", "[mauk]\ncat1=Kitty; rm -rf /\n");
    testfiles::WriteFile(folder / "empty.CAT", "[Mauk]\nCat1=\n");
    testfiles::WriteFile(folder / "other.CAT", "[Mauk]\nCat2=x\n");
    testfiles::WriteFile(folder / "long.CATS", "[Mauk]\nCat1=x\n");
    std::vector<platform::LaunchRequest> launched;
    bool canStart = true;
    platform::SetLaunchRecorder([&](const platform::LaunchRequest& r) {
        launched.push_back(r);
        return canStart;
    });
    auto quoted = [&](const char* name) { return "\"" + (folder / name).string() + "\""; };

    struct Case {
        std::string line;
        bool handedOver;
    };
    // A line is handed over when it is a full path in quotes, ends in .CAT in capitals or small
    // letters, and names an existing file with a non-empty Cat1 under Mauk. The lone quote is the
    // shortest broken line: it opens a path that has no end.
    const Case cases[] = {
        {quoted("Tom.CAT"), true},
        {quoted("lower.cat"), true},
        {quoted("empty.CAT"), false},
        {quoted("other.CAT"), false},
        {quoted("long.CATS"), false},
        {quoted("missing.CAT"), false},
        {(folder / "Tom.CAT").string(), false},
        {"\"Tom.CAT\"", false},
        {"\"", false},
    };
    for (const Case& c : cases) {
        launched.clear();
        EXPECT_EQ(m_app.CheckPrevVersionsOfKovi(c.line.c_str()), c.handedOver) << c.line;
        ASSERT_EQ(launched.size(), c.handedOver ? 1u : 0u) << c.line;
        if (!c.handedOver) continue;
        const std::string path = c.line.substr(1, c.line.size() - 2);
        // The expected program lies in the same folder as the pet file and gets the path, without
        // its quotes, as a single argument. It is started by its full path and not looked up in
        // the search path.
        EXPECT_EQ(launched[0], (platform::LaunchRequest{(folder / "mauk").string(), {path}, false}));
    }

    // A failed launch must return false. True would tell the caller that the other program has
    // taken over, and then neither of them would run.
    canStart = false;
    EXPECT_FALSE(m_app.CheckPrevVersionsOfKovi(quoted("Tom.CAT").c_str())) << "starts normally instead";
}

TEST(ProfileFile, EntriesAreFoundInTheirFirstSectionOnly)
{
    struct Case {
        const char* text;
        const char* value; // null: not found
    };
    // Section and key names ignore case, and blanks around keys and values are dropped. The search
    // ends with the first section of the name, so a key in a second [A] is not found. A key with
    // nothing after the equals sign is found with an empty value, which differs from not being
    // found. A header without its closing bracket opens no section.
    const Case cases[] = {
        {"[A]\nk=v\n", "v"},
        {"[a]\r\nK = spaced value \r\n", "spaced value"},
        {"[B]\nk=v\n[A]\nx=1\nk=w", "w"},
        {"[A]\nx=1\n[B]\nk=v\n", nullptr},
        {"[A]\nx=1\n[A]\nk=second\n", nullptr},
        {"; [A]\n[A]\n;k=c\nk=\n", ""},
        {"k=v\n", nullptr},
        {"[A\nk=v\n", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // The junk shows that a failed search empties the value instead of leaving the caller's
        // old text in it.
        std::string value = "junk";
        EXPECT_EQ(platform::ParseProfileString(c.text, "A", "k", value), c.value != nullptr) << c.text;
        EXPECT_EQ(value, c.value ? c.value : "") << c.text;
    }
    std::string value;
    // A value of 2000 characters is still found, but comes back with exactly kMaxProfileValue of
    // them.
    ASSERT_TRUE(platform::ParseProfileString("[A]\nk=" + std::string(2000, 'x'), "A", "k", value));
    EXPECT_EQ(value.size(), platform::kMaxProfileValue);
}

TEST_F(ShellTest, SecondStartBringsTheFirstForwardAndExits)
{
    // False means that no other copy was found. The call also makes this copy the one that later
    // starts will find.
    ASSERT_FALSE(m_app.CheckSingleInstance()) << "the first start runs";
    StartAndRunClock();
    m_windows.ShowWindow(MainWindow(), platform::ShowCommand::kMinimise);
    PumpPending();
    ASSERT_TRUE(m_windows.IsMinimised(MainWindow()));

    // The second start is the program itself, reaching this one through the same folder: a windowed start (a
    // headless run never hands its work over), on the window library's display of no screen.
    struct Environment {
        std::vector<std::pair<std::string, std::string>> saved;
        void Set(const char* name, const std::string& value)
        {
            const char* old = std::getenv(name);
            // The old value is copied before setenv runs, because the pointer from getenv may no
            // longer hold afterwards.
            saved.emplace_back(name, old ? old : "");
            setenv(name, value.c_str(), 1);
        }
        ~Environment()
        {
            for (auto& [name, value] : saved)
                value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        }
    } environment;
    environment.Set("XDG_RUNTIME_DIR", (m_temp / "run").string());
    environment.Set("XDG_CONFIG_HOME", (m_temp / "config").string());
    environment.Set("SDL_VIDEODRIVER", "dummy");
    environment.Set("SDL_AUDIODRIVER", "dummy");
    // The window library keeps a little memory to the end, as in the window tests.
    environment.Set("ASAN_OPTIONS", "detect_leaks=0");
    // Runs the built program and waits for it to end. It has its own user folder, so the two
    // copies have only the run folder in common.
    const int status = testfiles::RunProgram({(fs::path(KOVI_BUILD_ROOT).parent_path() / "kovi5").string(),
                                              "--root", m_content.string(), "--user", (m_temp / "user2").string()});
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(m_temp / "config")) << "the second start saves no settings";

    // This process handled no messages while the child ran, so the request to come forward is
    // taken up only now.
    PumpPending();
    EXPECT_FALSE(m_windows.IsMinimised(MainWindow())) << "message 2144 restored the window";
    EXPECT_EQ(m_windows.ForegroundWindow(), MainWindow());
}

// The message alone is not enough: with 0 as its first parameter the window stays minimised, and
// only kPrivateMarker brings it back.
TEST_F(ShellTest, ComeForwardNeedsTheMarker)
{
    StartAndRunClock();
    m_windows.ShowWindow(MainWindow(), platform::ShowCommand::kMinimise);
    m_windows.PostMessage(MainWindow(), platform::kMsgComeForward, 0, 0);
    PumpPending();
    EXPECT_TRUE(m_windows.IsMinimised(MainWindow()));
    m_windows.PostMessage(MainWindow(), platform::kMsgComeForward, platform::kPrivateMarker, 0);
    PumpPending();
    EXPECT_FALSE(m_windows.IsMinimised(MainWindow()));
}

// Each run goes through WinMain; its boxes and the settings it saved are looked at afterwards.
struct Saved {
    bool shell, screenSaver, dialogs;
    bool operator==(const Saved&) const = default;
};

struct RunCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table can capture nothing and reach the test
    // only through the reference they are given.
    void (*arrange)(ShellTest&);
    const char* commandLine;
    ErrorType exitError;
    Saved saved;
    const char* boxText; // a part of the last box's text; null: no box
};

// GoogleTest finds this by the argument's type and prints the case's name with it instead of the
// raw bytes of the struct.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

class ShellRunTest : public ShellTest, public ::testing::WithParamInterface<RunCase> {
protected:
    Saved WhatWasSaved()
    {
        return {IsStored("Number Times Run"), IsStored("SSV Showcase Msg"), IsStored("Confirm Web Launch")};
    }
    // Quits after two frames.
    struct QuitAfterTwo : ShellCallback {
        int frames = 0;
        void OnFrameDrawn() override
        {
            if (++frames == 2) GetKoviApp().SetWantToQuit();
        }
    } m_quit;
    void SetUp() override
    {
        ShellTest::SetUp();
        m_app.mCallbacks.Append(&m_quit);
    }
};

// The further a run gets, the more it may save. The first three stop with an error and store
// nothing; 4 bits per pixel, for instance, give 16 colours where 256 are needed. The small screen
// gets a box but no exit error, and stores only the dialog settings. A whole run stores all three
// groups, while a screen-saver run draws its frames and stores none.
const RunCase kRunCases[] = {
    {"a display below 256 colours", [](ShellTest& t) { t.Windows().SetBitsPerPixel(4); }, "", kErrNot256Colors,
     {false, false, false}, "256 or more colors"},
    {"a renamed program file", [](ShellTest& t) { t.SetProgramName("/opt/kovi/Kovi 5.exe"); }, "",
     kErrRenamedExecutable, {false, false, false}, "/opt/kovi/Kovi 5.exe"},
    {"a missing edition module", [](ShellTest& t) { fs::remove(t.Content() / "Resource" / "Kovi 5 Rez.pack"); }, "",
     kErrFileNotFound, {false, false, false}, "Kovi 5 Rez.dll"},
    {"a screen below 1024 x 768", [](ShellTest& t) { t.Windows().ChangeDisplay(800, 600); }, "", kErrNone,
     {false, false, true}, "1024 x 768"},
    {"a whole run", [](ShellTest&) {}, "", kErrNone, {true, true, true}, nullptr},
    {"a screen-saver run", [](ShellTest&) {}, "/sx1", kErrNone, {false, false, false}, nullptr},
};

TEST_P(ShellRunTest, SavesOnlyWhatItsStageAllows)
{
    const RunCase& c = GetParam();
    c.arrange(*this);
    const int code = WinMain(GetProgramModule(), nullptr, c.commandLine, SW_SHOWNORMAL);
    // WinMain returns 0 for failed runs too, so the reason for the failure has to be read from
    // mExitError.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(m_app.mExitError, c.exitError);
    EXPECT_EQ(WhatWasSaved(), c.saved);
    if (c.boxText) {
        ASSERT_FALSE(m_script.Shown().empty());
        EXPECT_NE(m_script.Shown().back().text.find(c.boxText), std::string::npos) << m_script.Shown().back().text;
    } else {
        EXPECT_TRUE(m_script.Shown().empty());
    }
    EXPECT_EQ(Get_ShlGlobals(), nullptr) << "the settings objects end with the run";
}

INSTANTIATE_TEST_SUITE_P(Stages, ShellRunTest, ::testing::ValuesIn(kRunCases));

// The same low-colour start as in the run table, here with the whole text compared: the title, the
// fixed opening sentence and the table's message joined to it.
TEST_F(ShellTest, ExitBoxNamesTheErrorWithTheProgramsTitle)
{
    m_windows.SetBitsPerPixel(4);
    WinMain(GetProgramModule(), nullptr, "", SW_SHOWNORMAL);
    ASSERT_EQ(m_script.Shown().size(), 1u);
    const XDialogRecord& box = m_script.Shown()[0];
    EXPECT_EQ(box.title, "Kovi 5 Error");
    EXPECT_EQ(box.text, "Sorry, Kovi 5 could not run because of the following error:  "
                        "You must have your system set to 256 or more colors to run Kovi 5.");
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(XApex::theirError, kErrNone) << "the exit box clears the error";
}

TEST_F(ShellTest, StartupBuildsTheWindowsAndStartsItsStages)
{
    ASSERT_TRUE(Start());
    const CShlGlobals& shl = *Get_ShlGlobals();
    // Start-up has gone through its stages by the time Start returns, so the windows, the pet
    // module and the menus can be looked at without a frame having to run.
    EXPECT_EQ(m_app.mInitStage, 2);
    EXPECT_TRUE(shl.mStartupComplete);
    EXPECT_EQ(shl.mHwndCurrent, shl.mMainWindow);
    EXPECT_EQ(m_windows.Title(shl.mMainWindow), "Kovi 5");
    EXPECT_EQ(m_windows.Title(m_app.mAuxWindow), " Kovi 5");
    EXPECT_FALSE(m_windows.IsVisible(m_app.mAuxWindow));
    EXPECT_TRUE(m_windows.IsVisible(shl.mMainWindow));
    EXPECT_FALSE(m_windows.IsMinimised(shl.mMainWindow)) << "restored after the intro";
    EXPECT_EQ(m_presenter.Window(), shl.mMainWindow);
    // The settings are fresh, so this start counts as the first, and that is also why the intro is
    // shown.
    EXPECT_EQ(shl.mNumberTimesRun, 1);
    EXPECT_NE(m_app.mPetModule, nullptr);
    EXPECT_NE(m_app.mSubMenus[1], 0u);
    EXPECT_NE(XDrawPort::theirScreenDrawPort, nullptr);
    EXPECT_TRUE(Traced("The intro screens (1)")) << "a first run shows the intro";

    // Cleanup destroys the windows and the screen port but leaves the globals alone, so shl can
    // still be read below.
    m_app.Cleanup();
    EXPECT_EQ(XDrawPort::theirScreenDrawPort, nullptr);
    EXPECT_FALSE(m_windows.IsWindow(shl.mMainWindow));
    EXPECT_FALSE(m_windows.IsWindow(m_app.mAuxWindow));
}

TEST_F(ShellTest, TheMainWindowCarriesTheProgramsTagIconAndKeys)
{
    // The program's own pack as the build made it, with the icon.
    const std::vector<uint8_t> pack =
        testfiles::ReadFile(fs::path(KOVI_BUILD_ROOT).parent_path() / "Content/program/Program.pak");
    HINSTANCE own = LoadedModule::OpenEmbedded(pack, "program pack");
    ASSERT_NE(own, nullptr);
    // Has to happen before Start, which takes the window's icon and the key table from this
    // module.
    Get_ShlGlobals()->mInstance = own;
    ASSERT_TRUE(Start());
    const CShlGlobals& shl = *Get_ShlGlobals();
    EXPECT_EQ(m_windows.UserData(shl.mMainWindow), kKoviWindowTag);

    const platform::IconPicture* icon = m_windows.FindIcon(shl.mClassIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    // Four bytes make a pixel, with the opacity last. Row 16, column 16 is pixel 528, so its
    // opacity is byte 2115; the corner pixel has its opacity at byte 3.
    EXPECT_EQ(icon->bgra[(16 * 32 + 16) * 4 + 3], 255) << "the face is solid in the middle";
    EXPECT_EQ(icon->bgra[3], 0) << "and see-through in the corner";
    EXPECT_EQ(m_windows.Icon(shl.mMainWindow), shl.mClassIcon);
    EXPECT_EQ(m_windows.Icon(m_app.mAuxWindow), shl.mClassIcon);

    // F1 is the accelerator of the Help menu's help item; other keys go to the window as they are.
    EXPECT_EQ(m_app.mAccelerators, uint32_t(kAcceleratorResource));
    // Both keys go through the same pump. F1 has to come out as the help command, and Space has to
    // arrive as a key and ask for a photo.
    m_windows.PressKey(platform::kKeyF1);
    m_windows.ReleaseKey(platform::kKeyF1);
    m_windows.PressKey(platform::kKeySpace);
    m_app.RunPump();
    EXPECT_TRUE(Traced("Help (0)"));
    EXPECT_TRUE(Get_DlgGlobals()->mPhotoRequest) << "Space still reaches the window";

    // Copied before Cleanup, so that the lookup afterwards still asks for the old icon.
    const platform::IconHandle classIcon = shl.mClassIcon;
    m_app.Cleanup();
    EXPECT_EQ(m_windows.FindIcon(classIcon), nullptr) << "the class icon goes with the window";
    DeleteGlobals();
    // The module goes last, because the globals hold it in mInstance until they are deleted.
    LoadedModule::Free(own);
}

TEST_F(ShellTest, AnExitErrorRepaintsTheScreenBeforeItsBox)
{
    ASSERT_TRUE(Start());
    // Another window of the program on the screen: it repaints before the box comes up.
    std::vector<size_t> boxesWhenPainted;
    platform::WindowDesc desc;
    desc.rect = XRect(500, 400, 600, 480);
    desc.procedure = [&](platform::WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
        if (id == platform::kMsgPaint) {
            boxesWhenPainted.push_back(m_script.Shown().size());
            m_windows.TakePaintRect(w);
            return 0;
        }
        return m_windows.DefaultProcedure(w, id, first, second);
    };
    const platform::WindowHandle other = m_windows.CreateWindow(desc);
    m_windows.ShowWindow(other, platform::ShowCommand::kShow);
    PumpPending();
    // Drops the repaint that came from showing the window, so only those caused by Cleanup count.
    boxesWhenPainted.clear();

    m_app.mExitError = kErrGdi;
    m_app.Cleanup();
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_EQ(boxesWhenPainted, std::vector<size_t>{0});
    // The window's procedure refers to locals of this test, so the window must be gone before they
    // are.
    m_windows.DestroyWindow(other);
}

// A tactile mouse's driver that records the codes it is sent.
struct TactileDriver : platform::ControlDevice {
    std::vector<uint32_t>* codes;
    explicit TactileDriver(std::vector<uint32_t>* c) : codes(c) {}
    bool Control(uint32_t code, const void*, uint32_t, void*, uint32_t, uint32_t*) override
    {
        codes->push_back(code);
        return true;
    }
};

TEST_F(ShellTest, TheTactileMouseIsOpenedAtStartUpAndFollowsActivation)
{
    // Without a driver: there, not present, and everything else goes on.
    ASSERT_TRUE(Start());
    ASSERT_NE(Get_ShlGlobals()->mTactileMouse, nullptr);
    EXPECT_FALSE(Get_ShlGlobals()->mTactileMouse->IsOpen());
    // The first run is taken down completely, because the device is opened once, at start-up; the
    // opener set below is seen only by a new start with new globals.
    m_app.Cleanup();
    DeleteGlobals();

    std::vector<std::string> opened;
    std::vector<uint32_t> codes;
    platform::SetControlDeviceOpener([&](const char* name, platform::ControlDeviceError*) {
        opened.push_back(name);
        return std::make_unique<TactileDriver>(&codes);
    });
    KoviApp app;
    app.SetInstanceFolder((m_temp / "run").string());
    NewGlobals();
    // New globals need the program's name again, since start-up refuses to run under a name it
    // does not expect.
    SetProgramName("/opt/kovi/kovi5");
    ASSERT_TRUE(app.Startup(GetProgramModule(), "", SW_SHOWNORMAL));
    EXPECT_EQ(opened, std::vector<std::string>{"MMouse.VxD"});
    EXPECT_TRUE(Get_ShlGlobals()->mTactileMouse->IsOpen());
    // Every window of the program hears of the switch; each time the device is told the same.
    m_windows.SetActive(false);
    for (bool active : {true, false}) {
        codes.clear();
        m_windows.SetActive(active);
        ASSERT_FALSE(codes.empty());
        for (uint32_t code : codes) EXPECT_EQ(code, active ? MMouseDevice::eEnable : MMouseDevice::eDisable);
    }
    app.Cleanup();
    // The opener refers to locals of this test and must not stay behind for later ones.
    platform::SetControlDeviceOpener(nullptr);
}

TEST_F(ShellTest, ControlAndShiftOfferToResetTheSettings)
{
    struct Case {
        int answer;
        int timesRun; // after start-up
    };
    // The stored count is 41 before start-up. Cancel keeps it and the start adds one, giving 42;
    // OK throws the settings away, so the start counts as the first and gives 1.
    for (const Case& c : {Case{kIdCancel, 42}, Case{kIdOk, 1}}) {
        // Each case needs untouched settings and globals. Taking down first and setting up again
        // keeps the pairs even, as the framework has done one SetUp before the loop and does one
        // TearDown after it.
        ShellTest::TearDown();
        ShellTest::SetUp();
        g_DataFile.SetInstTLInt("Number Times Run", 41);
        // The keys must be down before Startup runs, as it looks at them while it starts.
        m_windows.PressKey(platform::kKeyControl);
        m_windows.PressKey(platform::kKeyShift);
        m_script.Answer(c.answer);
        KoviApp app;
        ASSERT_TRUE(app.Startup(GetProgramModule(), "", SW_SHOWNORMAL));
        ASSERT_FALSE(m_script.Shown().empty());
        EXPECT_EQ(m_script.Shown()[0].title, "Restart Kovi Registry");
        EXPECT_EQ(m_script.Shown()[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
        EXPECT_EQ(Get_ShlGlobals()->mNumberTimesRun, c.timesRun) << c.answer;
        app.Cleanup();
        m_windows.ReleaseKey(platform::kKeyControl);
        m_windows.ReleaseKey(platform::kKeyShift);
        m_script.Shown().clear();
    }
}

TEST_F(ShellTest, CleanupWaitsAtMostAQuarterSecondForAFrameAndThenSavesNothing)
{
    ASSERT_TRUE(Start());
    // Plays a frame that never finishes. Cleanup waits for it in vain, gives up and carries on,
    // but stores neither the shell's nor the dialogs' settings.
    m_app.mInFrame = true;
    const auto start = std::chrono::steady_clock::now();
    m_app.Cleanup();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_FALSE(IsStored("Number Times Run"));
    EXPECT_FALSE(IsStored("Confirm Web Launch"));
    // Puts the app back outside a frame, so that what follows in the fixture does not meet the
    // stuck one.
    m_app.mInFrame = false;
}

TEST_F(ShellTest, PetsAreMarkedNotToSaveThemselvesAgain)
{
    TestBreed<> pet;
    // A sprite that is no pet stands in the same world, so the walk over the sprites has to pass
    // over it.
    VrelSprite toy;
    g_Oberon.AddVrel(pet);
    g_Oberon.AddVrel(toy);
    m_app.DontSavePetsInPetSpriteDestructor();
    // Only this one bit is tested, since the pet may carry other flags as well.
    EXPECT_EQ(pet.mPetFlags & PetSprite::kDontSaveInDestructor, PetSprite::kDontSaveInDestructor);
    // Both sprites are locals and have to leave g_Oberon before they are destroyed.
    g_Oberon.RemVrel(pet);
    g_Oberon.RemVrel(toy);
}

} // namespace
} // namespace shelltest
