// The application object: the program's entry, start-up and shutdown, the main window and its procedure, the
// message pump with the 50 ms frame clock, and the shell requests run after each frame. One lives for the
// whole process (g_KoviApp); the window procedure reaches the current one through GetKoviApp().
#pragma once
#include "Engine/core/XApex.h"
#include "Engine/core/XStruct.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/shell/ShellRequest.h"
#include "Platform/SingleInstance.h"
#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

#include <cstdint>
#include <memory>
#include <string>

class PetModule;

// Objects told once after every drawn frame.
class ShellCallback {
public:
    virtual ~ShellCallback() = default;
    virtual void OnFrameDrawn() = 0;
};

// Menu command ids the shell handles.
enum EKoviMenuCommand : int {
    IDM_POPUP_FIRST = 100,
    IDM_POPUP_LAST = 113,
    IDM_GOTO_FIRST = 11000,
    IDM_GOTO_EDITOR = 11003,
    IDM_GOTO_SEPARATOR = 11004,
    IDM_GOTO_CUSTOM = 11008,
    IDM_GOTO_LAST = 11019,
    IDM_POPUP_WEBSITE = 11020,
    IDM_POPUP_EXIT = 11021,
    IDM_POPUP_PUBLISHER = 11022,
    IDM_GOTO_MENU_FIRST = 11100,
    IDM_GOTO_MENU_LAST = 13999,
    IDM_FILE_ACTIVATESSV = 20001,
    IDM_FILE_EXIT = 20003,
    IDM_OPTIONS_GENERAL = 20010,
    IDM_OPTIONS_SCREENSAVER = 20012,
    IDM_OPTIONS_CLEANUP = 20014,
    IDM_OPTIONS_ADOPTNOW = 20015,
    IDM_HELP_HELP = 20020,
    IDM_HELP_STARTUP = 20022,
    IDM_HELP_ABOUT = 20024,
    IDM_HELP_ABOUTAREA = 20025,
    IDM_IMPORT_RUVO1 = 20036,
    IDM_IMPORT_MAUK1 = 20037,
    IDM_IMPORT_KOVI2 = 20038,
    IDM_IMPORT_KOVI3 = 20039,
    IDM_WEB_PUBLISHER = 20044,
    IDM_WEB_FUNPACK = 20047,
    IDM_WEB_SITE = 20048,
    IDM_FILE_SKINS = 20114,
    IDM_PET_PROFILE_FIRST = 28000,
    IDM_PET_PROFILE_END = 29000,
};

// The window class of the main and auxiliary windows; a later start finds the first by it.
inline constexpr const char* kKoviWindowClass = "Kovi 5 Shell Window Class by Tolvane";
// The main window's user-data word.
inline constexpr uint32_t kKoviWindowTag = 0x3ACBBCA3;
inline constexpr int kIconResource = 100;
inline constexpr int kMainMenuResource = 120;
inline constexpr int kAcceleratorResource = 125;

class KoviApp {
public:
    // The start mode read from the command line.
    enum ECMDLine { eCmdNormal = 0, eCmdScreenSaver = 1, eCmdFullScreen = 2 };

    // The requests waiting for the end of the frame. Errors and warnings wait in order; of the other kinds
    // only the newest waits (it replaces an older one).
    class CommandList {
    public:
        CommandList();
        void Push(const ShellRequest& request);
        int GetCount() const { return mRequests.GetCount(); }
        const ShellRequest& operator[](int i) const { return mRequests[i]; }
        // Count 0, storage kept.
        void Clear() { mRequests.Clear(); }

    private:
        tlvector<ShellRequest> mRequests;
    };

    KoviApp();
    ~KoviApp();
    KoviApp(const KoviApp&) = delete;
    KoviApp& operator=(const KoviApp&) = delete;

    // Entry and start-up.
    bool CheckPrevVersionsOfKovi(const char* commandLine) const;
    bool CheckSingleInstance();
    bool Startup(HINSTANCE instance, const char* commandLine, int showCommand);
    ECMDLine ParseCommandLine(const char* commandLine) const;
    void CheckAppFileName() const;
    bool ZapRegistry() const;
    void RegisterWindowClass();
    void CreateMainWindow();
    void InitMenus();
    void SetInitArea(ECMDLine mode) const;
    // Runs once, after the pump ends or after start-up failed or threw.
    void Cleanup();
    // What an exit keeps (the settings, each pet once), written once a run: by Cleanup, or first when the
    // display goes away and the process ends without coming back to it.
    void SaveOnTheWayOut();
    // The display went away: the process ends from inside the pump, so the exit's saves are done here first.
    void SaveBeforeTheDisplayEnds();
    void SetWantToQuit();
    void DontSavePetsInPetSpriteDestructor() const;
    XRect GetClientRectGlobal(platform::WindowHandle window, bool restored) const;

    // The window procedure, the pump and the frame clock.
    static intptr_t WndProcEntry(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
    intptr_t DoWndProc(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
    intptr_t TheDefWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
    // Starts the frame timer and runs the pump; answers the quit message's code.
    int Run();
    // Runs the pump until the quit message; answers its code.
    int RunPump();
    // A key of the accelerator table pressed: its command goes to the main window. Answers whether it did.
    bool TranslateAccelerator(const platform::Message& message);
    void DoDrawFrame();
    void PrepareDrawFrame(bool shift);
    void OnFrameTimer();
    void OnActivateApp(bool active);
    bool OnInitMenuPopup(uint32_t menu, int index);
    bool OnMenuCommand(platform::WindowHandle window, int commandId, intptr_t second);

    // Shell requests.
    void HandleShlRequests();
    void HandleTrackPopupMenu(const ShellRequest& request);
    void HandleShlRequest_Photo();
    // The quit question. True when it was answered Yes: the main window is closed, or the current scene may not
    // be left and nothing more happens.
    bool HandleCloseRequest(platform::WindowHandle window);
    void GoToWeb(int stringId);
    void DoIDM_WEB_PUBLISHER();
    void DoIDM_WEB_DORAZUV();
    // Queues the request when a frame is being drawn; otherwise runs it at once.
    void QueueOrRun(const ShellRequest& request);
    void RunShellRequest(const ShellRequest& request);

    // Where the single-instance lock and socket live (empty: the platform's default folder).
    void SetInstanceFolder(const std::string& folder) { mInstanceFolder = folder; }
    // Started as the screen saver's launcher: a running copy is asked to start its screen saver, else this run
    // is the screen saver.
    void SetScreenSaverLaunch(bool launch) { mScreenSaverLaunch = launch; }
    // A run that is not the user's program (a headless one) neither takes the single-instance lock nor hands its
    // work to a running copy.
    void SetSingleInstance(bool single) { mSingleInstance = single; }
    // Why a later start could not hand its work to the running copy; empty when it did, or never tried.
    const std::string& HandOffError() const { return mHandOffError; }
    // Frames drawn since start-up (headless runs stop after a number of them).
    long GetFramesDrawn() const { return mFramesDrawn; }
    // A window run rests while the world is still: after kStillFramesToRest frames in which nothing changed, the
    // frame clock ticks once every kRestPeriodMs (sooner when a pet may come out then) and each tick runs the
    // frames owed since the last (at most kMostFramesOwed), so frame counts keep their pace at a fortieth of the
    // wake-ups. A message that comes in, or a frame that is not still, brings back the frame period. Off (the
    // default, and headless runs) every tick draws one frame at the frame period.
    void SetRestWhenStill(bool on) { mRestWhenStill = on; }
    bool IsResting() const { return mResting; }
    // Back to the frame period at once; nothing when not resting.
    void WakeFromRest();
    static constexpr int kStillFramesToRest = 4;
    static constexpr uint32_t kRestPeriodMs = 2000;
    static constexpr uint32_t kMostFramesOwed = 100;

    tlvector<ShellCallback*> mCallbacks;
    int mInitStage = 0;
    bool mInFrame = false;
    bool mWantToQuit = false;
    ErrorType mExitError = kErrNone;
    uint32_t mMainThreadID = 0;
    PetModule* mPetModule = nullptr;
    CommandList mCommandList;
    bool mLeftButton = false;
    bool mRightButton = false;
    // A press no frame has sampled yet: a quick tap must still be seen down once.
    bool mLeftPressUnseen = false;
    bool mRightPressUnseen = false;
    // Since Space went down: whether a frame has taken its photo, and whether it was let go before one did (a
    // tap shorter than a frame still takes one photo).
    bool mSpacePhotoTaken = false;
    bool mSpaceUpBeforePhoto = false;
    bool mLeftDoubleClick = false;
    bool mRightDoubleClick = false;
    uint32_t mSubMenus[3] = {};
    platform::WindowHandle mAuxWindow = platform::kNoWindow;
    uint32_t mAccelerators = 0;
    bool mInIntro = false;

private:
    void HandleDeferredWarning(intptr_t which);
    // After a drawn frame: rests or wakes as the world is still or not.
    void UpdateRest();
    // Resting: the frame clock's period, up to the next frame at which a pet may come out.
    void SetRestTimer();
    void ImportPets(int source);
    void CleanUpPlaypen();

    ECMDLine mStartMode = eCmdNormal;
    bool mClassRegistered = false;
    bool mCleanedUp = false;
    bool mSavedOnTheWayOut = false;
    long mFramesDrawn = 0;
    bool mRestWhenStill = false;
    // The period the resting frame clock was last set to (0: not set since the rest began).
    uint32_t mRestTimerMs = 0;
    bool mResting = false;
    int mStillFrames = 0;
    uint32_t mRestFrameTime = 0; // the clock when the frames owed were last run
    std::string mInstanceFolder;
    bool mScreenSaverLaunch = false;
    bool mSingleInstance = true;
    std::string mHandOffError;
    std::unique_ptr<platform::SingleInstance> mInstance;
    KoviApp* mOuter = nullptr;
};

// The application whose window procedure runs (the newest one alive).
KoviApp& GetKoviApp();
extern KoviApp g_KoviApp;

// The program's own path, kept by WinMain from its first argument.
const char* GetProgramPath();
void SetProgramPath(const char* path);

// The process entry: answers the exit code (the quit message's code; 0 when start-up did not complete).
int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);

// Show commands of WinMain.
enum EShowCommand : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOW = 5 };
