/*
 * Takes the program from its command line to its exit. WinMain first tries to hand the work to an
 * earlier program or a running copy, then calls Startup, Run and Cleanup in turn. Startup creates
 * the global settings objects, windows, menus and pet module, and records in mInitStage how far it
 * came; the saving code uses that to decide what may be written. Errors thrown on the way end in
 * mExitError, which Cleanup shows once saving and most of the teardown are done. Cleanup also runs
 * when Startup fails, so it copes with parts that were never made.
 */
#include "Engine/core/XStrings.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/sound/MMouseDevice.h"
#include "Engine/stage/XCursor.h"
#include "Engine/stage/XStage.h"
#include "Engine/ui/XMenu.h"
#include "Engine/ui/XMessageBox.h"
#include "Engine/ui/XDialog.h"
#include "Kovi/dialogs/PhotoDialog.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/AdoptedPetFiles.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/DirSpyTask.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/KoviMenus.h"
#include "Kovi/shell/MenuBar.h"
#include "Kovi/shell/ProgramName.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Area_ScreenSaver.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/GlobalKoviData.h"
#include "Kovi/world/KoviIconsAndText.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Kovi/world/PetModule.h"
#include "Platform/Launch.h"
#include "Platform/PathResolver.h"
#include "Platform/ProfileFile.h"
#include "Platform/Trace.h"
#include "Platform/WindowPresenter.h"
#include "Platform/WindowSystem.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

// The innermost living KoviApp. Each one keeps the app before it in mOuter, so they form a chain
// and must be destroyed in reverse order.
KoviApp* g_currentApp = nullptr;
char g_programPath[CShlGlobals::kPathSize] = {};

// How long shutdown waits for a frame in progress.
constexpr auto kFrameWaitBudget = std::chrono::milliseconds(250);

constexpr const char* kTitles[3] = {"Mauk 5", "Ruvo 5", "Kovi 5"};

// Other show commands, a maximised start among them, become a plain show.
platform::ShowCommand ToShowCommand(int showCommand)
{
    switch (showCommand) {
    case SW_HIDE: return platform::ShowCommand::kHide;
    case SW_SHOWMINIMIZED: return platform::ShowCommand::kMinimise;
    default: return platform::ShowCommand::kShow;
    }
}

using platform::StagePresenter;

// Icon resource 100 of the program's module, in the cursors' art format; none when it is missing or bad.
platform::IconHandle LoadProgramIcon(platform::WindowSystem& windows, HINSTANCE module)
{
    // Without a module nothing is looked up, and the test below stops before it decodes a missing
    // resource. The icon returned goes into mClassIcon, and Cleanup destroys it.
    const auto bytes = module ? module->FindResource(uint32_t(kIconResource), "ICON") : std::nullopt;
    platform::CursorPicture picture;
    if (!bytes || !XCursor::DecodeArt(bytes->data(), bytes->size(), picture)) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: the program's icon is missing");
        return platform::kNoIcon;
    }
    return windows.CreateIcon(picture.bgra.data(), picture.width, picture.height);
}

// Ends the objects that outlive the pump: the drawn menus and the three settings objects.
void ReleaseProcessObjects()
{
    // Runs at the end of WinMain and again in ~KoviApp, so a second call must do no harm. The null
    // also matters to the dialog menu filter, which tests g_WinMenu on each message.
    delete g_WinMenu;
    g_WinMenu = nullptr;
    WarnErr::ForgetPending();
    DeleteGlobals();
}

} // namespace

KoviApp g_KoviApp;

// g_KoviApp is the answer when no app is registered, for instance after the last one has been
// destroyed.
KoviApp& GetKoviApp() { return g_currentApp ? *g_currentApp : g_KoviApp; }

const char* GetProgramPath() { return g_programPath; }

// A null path becomes an empty one, which WinMain takes as not set; a path too long for the buffer
// is cut.
void SetProgramPath(const char* path) { SafeStringCopy(g_programPath, path ? path : "", sizeof g_programPath); }

// One slot is the usual need, as only box requests can pile up.
KoviApp::CommandList::CommandList() { mRequests.SetCapacity(1); }

void KoviApp::CommandList::Push(const ShellRequest& request)
{
    // At most one request that is not a box waits at a time, and the newest wins. With an error
    // box and request A waiting, pushing B gives the error box and B, in A's place; pushing
    // another box appends it. Replacing a box request would leave its WarnErr entry without a
    // request to show it.
    const bool keepsAll = request.kind == eShlReqErrorBox || request.kind == eShlReqWarningBox;
    if (!keepsAll)
        for (ShellRequest& waiting : mRequests)
            if (waiting.kind != eShlReqErrorBox && waiting.kind != eShlReqWarningBox) {
                waiting = request;
                return;
            }
    mRequests.Append(request);
}

KoviApp::KoviApp() : mOuter(g_currentApp) { g_currentApp = this; }

KoviApp::~KoviApp()
{
    // The process objects go while this app is still the one GetKoviApp returns; the outer app
    // takes over last.
    ReleaseProcessObjects();
    mCommandList.Clear();
    mCallbacks.Free();
    if (g_currentApp == this) g_currentApp = mOuter;
}

bool KoviApp::CheckPrevVersionsOfKovi(const char* commandLine) const
{
    const size_t length = commandLine ? std::strlen(commandLine) : 0;
    // The whole command line must be one path in quotes, as in "/pets/tom.cat", whose last four
    // characters including the dot are compared without regard to case. True is returned only when
    // the other program has been started, and WinMain then ends; in all other cases this program
    // starts normally.
    if (length < 2 || commandLine[0] != '"' || commandLine[length - 1] != '"') return false;
    const std::string path(commandLine + 1, length - 2);
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.size() - dot != 4 || !platform::SameNameIgnoringCase(path.substr(dot), ".CAT"))
        return false;
    std::string entry;
    if (!platform::ReadProfileString(path, "Mauk", "Cat1", entry) || entry.empty()) return false;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return false;
    // The earlier cat program beside the file, given the file as its one argument; no shell is involved.
    platform::LaunchRequest launch{path.substr(0, slash) + "/mauk", {path}, false};
    if (!platform::LaunchProgram(launch)) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: %s cannot be started; starting normally",
                        launch.program.c_str());
        return false;
    }
    return true;
}

// True means that this copy must end. An empty mHandOffError then says that the running copy took
// over, and a text says why it did not; WinMain turns these into exit codes 0 and 1. False lets
// the program start, also when the check itself is unavailable.
bool KoviApp::CheckSingleInstance()
{
    platform::WindowSystem* windows = platform::Windows();
    mHandOffError.clear();
    if (!windows || !mSingleInstance) return false;
    // Kept when this copy is the first: CreateMainWindow later gives it the main window, and
    // Cleanup releases it at the very end.
    mInstance = std::make_unique<platform::SingleInstance>();
    platform::SingleInstance::Options options;
    options.folder = mInstanceFolder;
    if (mScreenSaverLaunch) {
        options.screenSaverMessage = platform::kMsgSsvActivate;
        options.screenSaverFirst = platform::kPrivateMarker;  // no password: the screen saver is never a lock
    }
    switch (mInstance->Start(windows->PrivateQueue(), options)) {
    case platform::SingleInstance::Outcome::kFirst:
        return false;
    case platform::SingleInstance::Outcome::kSignalled:
        mInstance.reset();
        return true;
    case platform::SingleInstance::Outcome::kNoAnswer:
        mHandOffError = "a copy of the program is running but did not answer";
        mInstance.reset();
        return true;
    case platform::SingleInstance::Outcome::kRefused:
        mHandOffError = "the running copy cannot start its screen saver now";
        mInstance.reset();
        return true;
    case platform::SingleInstance::Outcome::kUnavailable:
        platform::Trace(platform::kTraceWarning, "#### WARNING: single instance unavailable (%s); running anyway",
                        mInstance->Error().c_str());
        return false;
    }
    return false;
}

KoviApp::ECMDLine KoviApp::ParseCommandLine(const char* commandLine) const
{
    if (!commandLine || (commandLine[0] != '/' && commandLine[0] != '-')) return eCmdNormal;
    // The cast is needed because tolower is undefined for negative char values. For a lone "/" the
    // letter is the terminator, which falls through to a normal start.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(commandLine[1])));
    if (letter == 's') {
        // "/s123" starts the screen saver and "/sp123" its preview, while "/s", "/sp" and anything
        // with a space start normally.
        if (std::strlen(commandLine) <= 3 || std::strchr(commandLine, ' ')) return eCmdNormal;
        // Besides giving an answer this sets flags in the screen saver globals, so Startup calls
        // it only after NewGlobals.
        if (CSSvGlobals* ssv = Get_SSvGlobals()) {
            ssv->mRunning = true;
            // A preview names a window of another program: the flag is kept, the window never touched.
            if (std::strncmp(commandLine, "/sp", 3) == 0) ssv->mPreview = true;
        }
        return eCmdScreenSaver;
    }
    if (letter == 'f' || letter == 'a') return eCmdFullScreen;
    return eCmdNormal;
}

void KoviApp::CheckAppFileName() const
{
    const CShlGlobals* shl = Get_ShlGlobals();
    const char* full = shl ? shl->mFullProgramName : "";
    const char* slash = std::strrchr(full, '/');
    // Only the part after the last slash is compared, without regard to case, but the error names
    // the full path.
    const char* name = slash ? slash + 1 : full;
    if (!platform::SameNameIgnoringCase(name, ProgramFileName())) KoviRaiseText(kErrRenamedExecutable, full);
}

bool KoviApp::ZapRegistry() const
{
    platform::WindowSystem* windows = platform::Windows();
    // Both keys must be held while the program starts. Cancel is the default button, so pressing
    // Enter changes nothing. Startup calls this before it loads the settings.
    if (!windows || !windows->IsKeyDown(platform::kKeyControl) || !windows->IsKeyDown(platform::kKeyShift)) return false;
    char title[256], text[1024];
    GetKoviString(5521, title, sizeof title);
    GetKoviString(5522, text, sizeof text);
    const uint32_t style = kMbOkCancel | kMbDefaultButton2 | kMbIconQuestion | kMbTaskModal;
    if (XMessageBox(platform::kNoWindow, text, title, style) != kIdOk) return false;
    return g_DataFile.ZapKeys();
}

void KoviApp::RegisterWindowClass()
{
    mClassRegistered = true;
    platform::WindowSystem* windows = platform::Windows();
    CShlGlobals* shl = Get_ShlGlobals();
    // Loaded before any window is made, since the auxiliary and the main window both use it.
    // Without a window system only the null icon is stored.
    if (shl) shl->mClassIcon = windows ? LoadProgramIcon(*windows, shl->mInstance) : platform::kNoIcon;
    if (!windows) return;
    platform::WindowDesc aux;
    aux.icon = shl ? shl->mClassIcon : platform::kNoIcon;
    aux.title = " FOO";
    // An 80 by 80 popup that lies wholly above and to the left of the screen's origin.
    aux.rect = XRect(-100, -100, -20, -20);
    aux.style = platform::WindowStyle::kPopup;
    aux.procedure = &KoviApp::WndProcEntry;
    mAuxWindow = windows->CreateWindow(aux);
}

void KoviApp::CreateMainWindow()
{
    // NewGlobals must have run, as the pointer is used without a test.
    CShlGlobals& shl = *Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!windows) KoviRaiseText(kErrGdi, "CreateWindow");
    // A run mode outside 0 to 2 takes the third title.
    const char* title = kTitles[shl.mRunMode >= 0 && shl.mRunMode <= 2 ? shl.mRunMode : 2];
    platform::WindowDesc desc;
    desc.title = title;
    desc.rect = XRect(0, 0, 375, 300);
    desc.procedure = &KoviApp::WndProcEntry;
    desc.icon = shl.mClassIcon;
    const platform::WindowHandle main = windows->CreateWindow(desc);
    if (main == platform::kNoWindow) KoviRaiseText(kErrGdi, "CreateWindow");
    windows->SetUserData(main, kKoviWindowTag);
    shl.mMainWindow = shl.mHwndCurrent = main;
    // The 375 by 300 rectangle above serves only for creation; the shell rectangle comes from the
    // work area.
    shl.SetShlRect(shl.mWorkArea);
    // The leading space keeps this title different from the main window's: " Kovi 5" against "Kovi
    // 5".
    windows->SetTitle(mAuxWindow, std::string(" ") + title);
    // The presenter and the single instance can be given the window only now that it exists.
    if (platform::WindowPresenter* presenter = StagePresenter()) presenter->SetWindow(main);
    if (mInstance) mInstance->SetWindow(main);
}

void KoviApp::InitMenus()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    const XMenu* bar = shl ? XMenu::Find(shl->mMainMenu) : nullptr;
    for (int i = 0; i < 3; ++i) mSubMenus[i] = bar ? bar->GetSubMenu(i) : 0;
    // The second edition's import names the edition's own species.
    if (bar && (shl->mRunMode == CShlGlobals::kRunModeRuvo || shl->mRunMode == CShlGlobals::kRunModeMauk)) {
        char format[64], caption[80];
        GetKoviString(7169, format, sizeof format);
        const char* word = shl->mRunMode == CShlGlobals::kRunModeRuvo ? "Ruvo" : "Mauk";
        // If the format is refused, the item keeps the caption from the menu resource.
        if (FormatTableText(format, {word}, caption, sizeof caption))
            XMenu::Find(shl->mMainMenu)->SetItemCaption(IDM_IMPORT_KOVI2, caption);
    }
}

void KoviApp::SetInitArea(ECMDLine mode) const
{
    switch (mode) {
    case eCmdNormal:
        // When pets are adopted no scene is set here, so the world's own choice stands.
        if (KoviInfo::s_AdoptedPetKoviInfo.GetCount() == 0) {
            platform::Trace(platform::kTraceShell, "Start scene: \"Adoption Center\": no pet is adopted");
            g_Oberon.SetNextArea("Adoption Center");
        }
        break;
    case eCmdScreenSaver:
        // Takes back the count Startup has just added: 5 becomes 6 and then 5 again. Screen saver
        // runs therefore do not count, and this must stay after that increment.
        if (CShlGlobals* shl = Get_ShlGlobals()) --shl->mNumberTimesRun;
        g_Oberon.SetNextArea("Screen Saver");
        break;
    case eCmdFullScreen:
        g_Oberon.SetNextArea("Fullscreen");
        break;
    }
}

bool KoviApp::Startup(HINSTANCE instance, const char* commandLine, int showCommand)
{
    if (!instance) return false;
    mMainThreadID = static_cast<uint32_t>(::syscall(SYS_gettid));
    platform::WindowSystem* windows = platform::Windows();

    // Creates the three settings objects that nearly all later steps reach through the Get
    // functions, so nothing that needs them may move above this line.
    NewGlobals(instance);
    CShlGlobals& shl = *Get_ShlGlobals();
    CSSvGlobals& ssv = *Get_SSvGlobals();
    CDlgGlobals& dlg = *Get_DlgGlobals();
    if (windows) {
        shl.mBitsPerPixel = windows->BitsPerPixel();
        shl.mScreenRect = windows->ScreenRect();
        shl.mWorkArea = windows->WorkArea();
    }
    if (shl.mBitsPerPixel < 8) KoviRaise(kErrNot256Colors);

    shl.LoadTranslationKit(true);
    mStartMode = ParseCommandLine(commandLine);
    // A launch as screen saver overrides whatever the command line says.
    if (mScreenSaverLaunch) {
        ssv.mRunning = true;
        mStartMode = eCmdScreenSaver;
    }
    RegisterWindowClass();
    CheckAppFileName();

    XDrawPort::CreatePalette();
    if (mStartMode == eCmdScreenSaver) shl.mPaletteIsOurs = true;
    CreateSplashScreen();
    ZapRegistry();
    shl.BeginInitGasGuage();

    shl.mMainMenu = LoadKoviMenu(kMainMenuResource);
    delete g_WinMenu;
    g_WinMenu = new WinMenu();
    // The filter captures nothing and looks g_WinMenu up on each call, so it keeps working when
    // the menu is deleted or replaced.
    XDialog::SetMenuFilter([](platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
        return g_WinMenu && g_WinMenu->FilterOwnerMessage(window, message, first, second);
    });

    shl.LoadGlobals();
    ssv.LoadGlobals();
    dlg.LoadGlobals();
    // From here SaveOnTheWayOut may write the dialog settings. Earlier they have not been loaded,
    // and saving them would replace the stored values.
    mInitStage = 1;

    if (!XSystem::CheckACMAvail()) return false;
    // This setting is known only after LoadGlobals. It changes only a normal start, never the
    // screen saver.
    if (shl.mStartInFullscreen && mStartMode == eCmdNormal) mStartMode = eCmdFullScreen;
    mAccelerators = LoadKoviAccelerators(kAcceleratorResource).empty() ? 0 : kAcceleratorResource;
    CreateMainWindow();
    InitMenus();
    delete g_MenuBar;
    // Built from the window and menu handles, so both must exist. The screen saver has no menu
    // bar.
    g_MenuBar = mStartMode == eCmdScreenSaver ? nullptr : new KoviMenuBar(shl.mMainWindow, shl.mMainMenu);

    // OpenScreenDrawPort answers nonzero when it fails. The port stays open while the world data
    // and the pet module are set up, and is closed straight after.
    if (XDrawPort::OpenScreenDrawPort()) {
        shl.DoMessageBox2(shl.mMainWindow, 8376, nullptr, kMbIconExclamation);
        return false;
    }
    InitGlobalKoviData();
    delete mPetModule;
    mPetModule = new PetModule();
    mPetModule->InitPetModule();
    XDrawPort::CloseScreenDrawPort();
    // The scenes the world now knows.
    DownloadInfo::s_DownloadedUserArea.Find();
    if (g_WinMenu) g_WinMenu->BuildGotoMenu();

    DirSpyTask::CreateAllThreads();
    // Without a driver the device stays closed and says so once.
    if (shl.mTactileMouse) shl.mTactileMouse->Open(nullptr);
    shl.EndInitGasGuage();
    if (mStartMode != eCmdScreenSaver) DestroySplashScreen();

    if (shl.mShlMode == eShlFullscreen) {
        Area_Transitory::RedrawAllWindowsNow();
        // Here zero means that the port opened, and only then is there something to close.
        if (!XDrawPort::OpenScreenDrawPort()) {
            if (g_Stage) g_Stage->FillStage(eShlFullscreen);
            XDrawPort::CloseScreenDrawPort();
        }
    }

    // The introduction shows on the first run, and again when the run mode differs from that of
    // the last run.
    if (mStartMode != eCmdScreenSaver && (shl.mFirstTimeRun || shl.mRunMode != shl.mLastRunMode)) {
        if (windows) windows->ShowWindow(shl.mMainWindow, platform::ShowCommand::kMinimise);
        mInIntro = true;
        DoIntroExitDialogs(1, false, false);
        mInIntro = false;
    }
    ++shl.mNumberTimesRun;
    SetInitArea(mStartMode);

    // Skipped if mHwndCurrent has moved on to another window during startup; the restore further
    // down then applies to that window.
    if (windows && shl.mHwndCurrent == shl.mMainWindow) {
        windows->ShowWindow(shl.mMainWindow, ToShowCommand(showCommand));
        windows->BringToFront(shl.mMainWindow);
    }
    // Boxes shown during startup leave m_SkipTimerMsg raised, because EndModalBox does not lower
    // it, so both counts start again from zero.
    shl.mModalBoxCount = 0;
    dlg.m_SkipTimerMsg = 0;
    if (windows) windows->ShowWindow(shl.mHwndCurrent, platform::ShowCommand::kRestore);
    if (Area* area = g_Oberon.GetCurrentArea()) area->ShowMyWindow();

    // Allows the full save at exit. If startup stops before this line, pets and shell settings are
    // not written over with half-loaded ones.
    mInitStage = 2;
    shl.mStartupComplete = true;
    KoviInfo::FixUpVersionIIKovi(false);
    return true;
}

void KoviApp::SetWantToQuit()
{
    mWantToQuit = true;
    if (platform::WindowSystem* windows = platform::Windows()) windows->PostQuitMessage(0);
}

void KoviApp::DontSavePetsInPetSpriteDestructor() const
{
    tlvector<VrelSprite*> pets;
    KoviMatch().ScreenList(g_Oberon.GetAllSprites(), pets, false);
    // Marks each pet so that its destructor does not save it again after the exit save. The list
    // may hold other sprites, which the cast passes over.
    for (VrelSprite* sprite : pets)
        if (auto* pet = dynamic_cast<PetSprite*>(sprite)) pet->mPetFlags |= PetSprite::kDontSaveInDestructor;
}

XRect KoviApp::GetClientRectGlobal(platform::WindowHandle window, bool restored) const
{
    const platform::WindowSystem* windows = platform::Windows();
    if (!windows) return {};
    // The layer keeps the restored client area of a minimised window, so no frame sizes are needed.
    return restored ? windows->RestoredRect(window) : windows->ClientRect(window);
}

void KoviApp::SaveOnTheWayOut()
{
    const CSSvGlobals* ssv = Get_SSvGlobals();
    // Saves once only, since SaveBeforeTheDisplayEnds and Cleanup both come here. A screen saver
    // run writes nothing, and then the flag stays clear.
    if (mSavedOnTheWayOut || !ssv || ssv->mRunning) return;
    mSavedOnTheWayOut = true;
    // Stage 2 saves everything, stage 1 only the dialog settings further down, and stage 0
    // nothing.
    if (mInitStage == 2) {
        Get_ShlGlobals()->SaveGlobals();
        // One write per pet: the backup each save keeps is then the file as it was before this run's exit.
        AdoptedPetFiles::SetExitPass(true);
        g_Oberon.PersistPets();
        AdoptedPetFiles::SetExitPass(false);
        KoviInfo::SaveAdoptedPets();
        DontSavePetsInPetSpriteDestructor();
        Get_SSvGlobals()->SaveGlobals();
    }
    if (Get_DlgGlobals() && mInitStage >= 1) Get_DlgGlobals()->SaveGlobals();
}

void KoviApp::SaveBeforeTheDisplayEnds()
{
    SaveOnTheWayOut();
    const CSSvGlobals* ssv = Get_SSvGlobals();
    // Hosts have no once-only guard, so Cleanup writes them again if it runs later.
    if (mInitStage == 2 && !(ssv && ssv->mRunning)) g_Oberon.PersistHosts();
    CDataFile::FlushSettings();
}

void KoviApp::Cleanup()
{
    // Only the first call does the work; the flag is set at once, so a call from inside the
    // teardown returns here.
    if (mCleanedUp) return;
    mCleanedUp = true;
    platform::WindowSystem* windows = platform::Windows();
    CShlGlobals* shl = Get_ShlGlobals();

    mWantToQuit = true;
    // An error still current takes the place of the one stored. It is copied now because the steps
    // below may change theirError.
    if (XApex::theirError != kErrNone && XApex::theirError != mExitError) mExitError = XApex::theirError;
    // Stopped first, so that no further frame is started while the world is taken apart.
    if (windows && shl && windows->IsWindow(shl->mMainWindow)) windows->KillTimer(shl->mMainWindow, platform::kFrameTimerId);
    DirSpyTask::LockAllAndStop();
    DestroySplashScreen();
    DestroyPhotoDialogs();
    // The help viewer is kept across asks; it goes with the windows, not at the process's exit.
    DoHelpThing(1);

    // Everything runs on this thread, so a frame still in progress means shutdown was called from inside it.
    const auto waitStart = std::chrono::steady_clock::now();
    while (mInFrame && std::chrono::steady_clock::now() - waitStart < kFrameWaitBudget)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const CSSvGlobals* ssv = Get_SSvGlobals();
    // With a frame still open, neither the pets here nor the hosts below are written. The saving
    // comes before mShuttingDown is set and while the pets and their records still exist.
    if (!mInFrame) SaveOnTheWayOut();
    if (shl) shl->mShuttingDown = true;
    // Hosts keep their contents before anything is torn down; their destructors never save.
    if (mInitStage == 2 && !mInFrame && !(ssv && ssv->mRunning)) g_Oberon.PersistHosts();

    delete mPetModule;
    mPetModule = nullptr;
    // The adopted pets' records go once no pet on stage needs them.
    KoviInfo::DeallocateKoviInfoArray();
    VrelSprite::FreeSharedSounds();
    DeleteGlobalKoviData();
    // Records a folder refresh replaced hold on to their breed modules; they go before the modules are freed.
    DirSpyTask::FreeLeftRecords();
    KoviIcons::s_Self.Kill();
    if (XLibraryList::s_DLLsToFree.GetCount() > 0) XLibraryList::s_FreeDLLs();

    // Older boxes still waiting are dropped, so only the exit error is shown.
    WarnErr::ForgetPending();
    if (mExitError != kErrNone) {
        if (windows && shl) windows->ShowWindow(shl->mMainWindow, platform::ShowCommand::kHide);
        // Nothing of the hidden window may stay on the screen behind the box.
        if (windows) windows->RepaintAll();
        // Put back because the teardown above may have changed it, and CantRunMessage reads it
        // from there.
        XApex::theirError = mExitError;
        WarnErr::CantRunMessage();
    }

    if (shl) {
        if (windows) windows->ShowWindow(shl->mMainWindow, platform::ShowCommand::kHide);
        if (windows) windows->DestroyIcon(shl->mClassIcon);
        shl->mClassIcon = 0;
        // The menu bar was built from the menu and the window, so it goes first, then the menu,
        // then the window.
        delete g_MenuBar;
        g_MenuBar = nullptr;
        XMenu::Destroy(shl->mMainMenu);
        shl->mMainMenu = 0;
        if (windows && windows->IsWindow(shl->mMainWindow)) windows->DestroyWindow(shl->mMainWindow);
        // Compared before mMainWindow is zeroed. A current window other than the main one is left
        // as it is.
        if (shl->mHwndCurrent == shl->mMainWindow) shl->mHwndCurrent = 0;
        shl->mMainWindow = 0;
    }
    if (windows && windows->IsWindow(mAuxWindow)) windows->DestroyWindow(mAuxWindow);
    mAuxWindow = platform::kNoWindow;
    mClassRegistered = false;
    if (platform::WindowPresenter* presenter = StagePresenter()) presenter->SetWindow(platform::kNoWindow);
    // Released last, after the saves and the windows, so this copy remains the registered one
    // until it has finished with them.
    mInstance.reset();
}

int WinMain(HINSTANCE instance, HINSTANCE, const char* commandLine, int showCommand)
{
    KoviApp& app = GetKoviApp();
    if (!GetProgramPath()[0]) {
        // With the error code, an unreadable link gives an empty path and not an exception. A path
        // that was set beforehand is kept.
        std::error_code ec;
        SetProgramPath(std::filesystem::read_symlink("/proc/self/exe", ec).c_str());
    }
    // Both checks come before Startup, so a copy that hands its work over ends without creating
    // windows or globals.
    if (app.CheckPrevVersionsOfKovi(commandLine)) return 0;
    if (app.CheckSingleInstance()) {
        // Handed over: the running copy does the work. A hand-over that failed did nothing, and says so.
        if (app.HandOffError().empty()) return 0;
        std::fprintf(stderr, "%s: %s\n", kProgramFileName, app.HandOffError().c_str());
        return 1;
    }

    int exitCode = 0;
    try {
        if (app.Startup(instance, commandLine, showCommand)) exitCode = app.Run();
    } catch (ErrorType error) {
        app.mExitError = error;
    } catch (ESSEarlyAbortError) {
        // An early abort is no failure: with both values cleared, Cleanup finds no error and shows
        // no box.
        XApex::ClearError();
        app.mExitError = kErrNone;
    }
    // Cleanup must come first, because it still reads the globals that ReleaseProcessObjects
    // deletes.
    app.Cleanup();
    ReleaseProcessObjects();
    return exitCode;
}
