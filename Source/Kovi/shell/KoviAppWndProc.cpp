/*
 * Turns window messages into shell state and drives the frame clock that draws the world. The pump
 * tries the accelerator table first and dispatches the rest through WndProcEntry to DoWndProc,
 * which lets the menu bar, an open menu and the world claim a message before its own switch does.
 * Mouse button messages mostly just set flags, which each drawn frame samples into short
 * histories. A timer tick draws the frame, then runs the callbacks and the queued requests. After
 * enough still frames the timer slows down, and activity brings back the normal rate.
 */
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/sound/DxSound.h"
#include "Engine/sound/MMouseDevice.h"
#include "Engine/sound/SoundMessage.h"
#include "Engine/stage/XCursor.h"
#include "Engine/stage/XStage.h"
#include "Engine/ui/XDialog.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/Import.h"
#include "Kovi/shell/DirSpyTask.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/KoviMenus.h"
#include "Kovi/shell/MenuBar.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_CClo.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Area_ScreenSaver.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/PetModule.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <cstring>

namespace {

// Window messages our window layer does not send on its own; the shell still answers them.
enum : uint32_t {
    // The values are the numbers Windows itself gives these messages, so they must not be
    // renumbered.
    kMsgEraseBackground = 20,
    kMsgSystemColorChange = 21,
    kMsgSettingChange = 26,
    kMsgDrawItem = 43,
    kMsgMeasureItem = 44,
    kMsgInitMenuPopup = 279,
    kMsgMenuSelect = 287,
    kMsgQueryNewPalette = 783,
    kMsgPaletteChanged = 785,
};
// Comes in the first parameter of kMsgSettingChange and is the one setting for which the cached
// work area is read again.
constexpr uintptr_t kSettingWorkArea = 47;

// Ties a menu command id to the scene name that is handed to SetNextArea.
struct GotoScene {
    int id;
    const char* name;
};
// The ids have gaps (11001 and 11018 are not here), so OnMenuCommand searches the table instead of
// indexing it. The first name is also the text AtTheAdoptionCounter compares with.
constexpr GotoScene kGotoScenes[] = {
    {11000, "Adoption Center"}, {11003, "Editor"},   {11009, "Beach"},       {11010, "Back Yard"},
    {11011, "Kitchen"},         {11012, "Family Room"}, {11013, "Wild West"}, {11014, "Arabia"},
    {11015, "South Seas"},      {11016, "Snow Scene"}, {11017, "Circus"},    {11019, "Fullscreen"},
};

// A SoundMessage is traced and dropped here, because WndProcEntry catches only ErrorType and
// trouble with sound should not end the program.
void PauseAllSounds(bool pause)
{
    try {
        CDxSound::PauseAll(pause);
    } catch (const SoundMessage& m) {
        platform::Trace(platform::kTraceSound, "%s", m.text.c_str());
    }
}

// Handles a SoundMessage like PauseAllSounds does, but serves the change of the active program,
// while pausing follows the minimised state.
void MuteAllSounds(bool mute)
{
    try {
        CDxSound::MuteAll(mute);
    } catch (const SoundMessage& m) {
        platform::Trace(platform::kTraceSound, "%s", m.text.c_str());
    }
}

// Tells the program's own notices from other messages with the same number; one that lacks the
// marker goes on to the default procedure.
bool Marked(uintptr_t first) { return first == platform::kPrivateMarker; }

// The scene is the adoption centre and its counter stands there.
bool AtTheAdoptionCounter()
{
    const Area* area = g_Oberon.GetCurrentArea();
    return area && platform::SameNameIgnoringCase(area->GetName(), "Adoption Center") && Get_g_Adpt();
}

} // namespace

// An ErrorType that escapes any handler ends up here: it is kept as the exit error, a quit is
// requested and the message counts as answered with 0. Exceptions of other types pass through.
intptr_t KoviApp::WndProcEntry(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second)
{
    KoviApp& app = GetKoviApp();
    try {
        return app.DoWndProc(window, message, first, second);
    } catch (ErrorType error) {
        app.mExitError = error;
        app.SetWantToQuit();
        platform::Trace(platform::kTraceError, "#### CAUGHT error %d in WndProc, attempting quit", static_cast<int>(error));
        return 0;
    }
}

intptr_t KoviApp::TheDefWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second)
{
    platform::WindowSystem* windows = platform::Windows();
    return windows ? windows->DefaultProcedure(window, message, first, second) : 0;
}

// Returning from the switch means the message is answered; breaking out of it passes the message
// to the default procedure at the end. Keep that difference in mind when adding a case.
intptr_t KoviApp::DoWndProc(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second)
{
    CShlGlobals* shl = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    // Everything below reads both pointers, so while either is absent the message gets only the
    // default treatment.
    if (!shl || !windows) return TheDefWindowProc(window, message, first, second);
    // Also what a box's own pump hands the window; what a frame sends itself does not count.
    if (!mInFrame && message != platform::kMsgTimer) WakeFromRest();
    // The menu bar and then an open menu take the keys and clicks meant for them before anyone else sees them.
    if (g_MenuBar && g_MenuBar->FilterMessage(window, message, first, second)) return 0;
    if (g_WinMenu && g_WinMenu->FilterOwnerMessage(window, message, first, second)) return 0;
    // Once a quit is requested the world is no longer offered messages. The result is used only
    // when the handler returns true.
    if (!mWantToQuit) {
        intptr_t result = 0;
        if (g_Oberon.HandleWindozMessage(window, message, first, second, result)) return result;
    }
    CDlgGlobals* dlg = Get_DlgGlobals();
    // These are the same two conditions under which PrepareDrawFrame records the buttons as up, so
    // presses meant for a box or popup menu never reach the sprites.
    const bool buttonsIgnored = shl->mModalBoxCount > 0 || shl->mPopupMenuUp;

    switch (message) {
    case platform::kMsgCreate:
        // Zero lets OnFrameTimer run; any other value holds frames back.
        if (dlg) dlg->m_SkipTimerMsg = 0;
        break;
    case platform::kMsgDestroy:
        // Only the main window's end ends the program: the screen saver's window goes when it ends.
        if (window == shl->mMainWindow) {
            // The handles are set to 0 as their objects go, since code such as WakeFromRest may
            // still look at the main window afterwards.
            windows->DestroyIcon(shl->mClassIcon);
            shl->mClassIcon = 0;
            XMenu::Destroy(shl->mMainMenu);
            shl->mMainMenu = 0;
            shl->mMainWindow = 0;
            // Makes GetMessage in RunPump report the end, which stops the loop.
            windows->PostQuitMessage(0);
        }
        return 0;
    case platform::kMsgSize:
        // Only the window now in use sets the shell's size, and not while the shell is shutting
        // down.
        if (shl->mShuttingDown || window != shl->mHwndCurrent) break;
        {
            const XPoint size = platform::UnpackPoint(second);
            // A size below 1 in either direction, such as 0 by 0, keeps the last usable rectangle.
            if (size.x >= 1 && size.y >= 1) shl->SetShlRect(XRect(0, 0, size.x, size.y));
            shl->mMinimised = first == platform::kSizeMinimised;
            // Runs for every size change, so the same call pauses the sound on minimising and
            // resumes it on restoring.
            PauseAllSounds(shl->mMinimised);
            if (!shl->mMinimised && mInitStage == 2) g_Oberon.FixSpritesOffscreen();
        }
        break;
    case platform::kMsgKillFocus:
        // The first parameter names the window that gains the focus. When that is the open menu's
        // own window, the owner is brought back to the front.
        if (g_WinMenu && g_WinMenu->GetMenuWindow() != platform::kNoWindow && first == g_WinMenu->GetMenuWindow())
            windows->BringToFront(window);
        break;
    case platform::kMsgPaint:
        if (g_Stage && !mWantToQuit) {
            XRect r = windows->TakePaintRect(window);
            // Turns window coordinates into stage coordinates: with a stage origin of (10, 20), a
            // corner at (50, 60) becomes (40, 40). The area is only marked dirty here, and a later
            // frame draws it.
            r.Offset(-shl->mStageOrigin.x, -shl->mStageOrigin.y);
            g_Stage->SetDirty(r, false);
            return 0;
        }
        break;
    case platform::kMsgClose: {
        // Closing is queued, not done on the spot: OnFrameTimer works through the list after a
        // frame, so nothing is torn down in the middle of drawing.
        ShellRequest request;
        request.kind = eShlReqClose;
        request.index = static_cast<int32_t>(window);
        mCommandList.Push(request);
        return 0;
    }
    case kMsgEraseBackground:
        // Answering here keeps the default procedure from filling the window with its background
        // between frames.
        if (window == mAuxWindow || mInitStage == 2) return 0;
        break;
    case kMsgSystemColorChange:
    case kMsgDrawItem:
    case kMsgMeasureItem:
    case kMsgMenuSelect:
        return g_WinMenu ? g_WinMenu->DoHandleEvents(window, message, first, second) : 0;
    case kMsgSettingChange:
        if (first == kSettingWorkArea) shl->mWorkArea = windows->WorkArea();
        break;
    case platform::kMsgActivateApp:
        OnActivateApp(first != 0);
        break;
    case platform::kMsgDisplayChange: {
        const XPoint size = platform::UnpackPoint(second);
        // The top left corner stays and the other edges follow from the new size: left 0 and width
        // 1024 give right 1024. The rectangles are stored before the stage, the menu and the area
        // are redone, so those calls meet the new size.
        shl->mScreenRect.right = shl->mScreenRect.left + size.x;
        shl->mScreenRect.bottom = shl->mScreenRect.top + size.y;
        shl->mWorkArea = windows->WorkArea();
        if (g_Stage) g_Stage->RedoStage();
        if (g_WinMenu) g_WinMenu->BuildGotoMenu();
        if (mInitStage == 2)
            if (Area* area = g_Oberon.GetCurrentArea()) area->AdjustNormalOrigin();
        break;
    }
    case platform::kMsgKeyDown:
        if (first == platform::kKeySpace && shl->mShlMode != eShlBackground) {
            // Only the first press starts a new photo. The repeats of a held key must leave the
            // flags alone, or the release could no longer tell that a frame had already taken the
            // photo.
            if (!(second & platform::kKeyRepeatBit)) mSpacePhotoTaken = mSpaceUpBeforePhoto = false;
            HandleShlRequest_Photo();
        }
        return 0;
    case platform::kMsgKeyUp:
        if (first != platform::kKeySpace || !dlg) return 0;
        // Let go before any frame took the photo: the next frame takes it, and only it.
        if (dlg->mPhotoRequest && !mSpacePhotoTaken)
            mSpaceUpBeforePhoto = true;
        else
            dlg->mPhotoRequest = false;
        return 0;
    case platform::kMsgCommand:
        // A box drawn over the stage takes the choice of the menu it showed.
        if (XDialog::TakeMenuCommand(static_cast<int>(first & 0xFFFF))) return 0;
        if (OnMenuCommand(window, static_cast<int>(first & 0xFFFF), second)) return 0;
        break;
    case platform::kMsgTimer:
        // Ticks count only for the main window, and only while the window in use is visible;
        // others go to the default procedure.
        if (window == shl->mMainWindow && windows->IsVisible(shl->mHwndCurrent) && first == platform::kFrameTimerId) {
            OnFrameTimer();
            return 0;
        }
        break;
    case kMsgInitMenuPopup:
        if (OnInitMenuPopup(static_cast<uint32_t>(first), static_cast<int>(second))) return 0;
        break;
    case platform::kMsgLeftDown:
    case platform::kMsgRightDown: {
        if (buttonsIgnored) break;
        bool& flag = message == platform::kMsgLeftDown ? mLeftButton : mRightButton;
        if (flag) {
            // The release was missed: one frame now lets the sprites see the button up.
            flag = false;
            DoDrawFrame();
        }
        flag = true;
        (message == platform::kMsgLeftDown ? mLeftPressUnseen : mRightPressUnseen) = true;
        // With the mouse captured, the release arrives here even when it happens outside the
        // window.
        windows->SetCapture(window);
        return 0;
    }
    case platform::kMsgLeftUp:
    case platform::kMsgRightUp: {
        if (buttonsIgnored) break;
        const bool left = message == platform::kMsgLeftUp;
        // A tap pressed and let go between two frames: one frame now lets the sprites see it down.
        if ((left ? mLeftButton : mRightButton) && (left ? mLeftPressUnseen : mRightPressUnseen)) DoDrawFrame();
        (left ? mLeftButton : mRightButton) = false;
        // The capture is kept while the other button is still down, so that its release is not
        // lost either.
        if (!(left ? mRightButton : mLeftButton)) windows->ReleaseCapture();
        return 0;
    }
    case platform::kMsgLeftDoubleClick:
        if (buttonsIgnored) break;
        // Windows sends this message in place of the second press. The button flag stays false, so
        // the release that follows draws no extra frame.
        mLeftDoubleClick = true;
        mLeftButton = false;
        return 0;
    case platform::kMsgRightDoubleClick:
        if (buttonsIgnored) break;
        mRightDoubleClick = true;
        mRightButton = false;
        return 0;
    case kMsgQueryNewPalette:
        // Every pixel is written in its own colour: there is no system palette to realise.
        return 1;
    case kMsgPaletteChanged:
        shl->mPaletteIsOurs = true;
        if (g_Stage) g_Stage->SetFullRedraw();
        break;
    case platform::kMsgWatcherDied:
        platform::Trace(platform::kTraceShell, "Got WM_USER_DEADTHREAD");
        return 0;
    case platform::kMsgFolderChanged:
        if (!Marked(first)) break;
        DirSpyTask::Handle_WM_USER_DIRCHANGE(second);
        return 0;
    case platform::kMsgComeForward:
        if (!Marked(first)) break;
        if (windows->IsMinimised(shl->mHwndCurrent))
            windows->ShowWindow(shl->mHwndCurrent, platform::ShowCommand::kRestore);
        else
            windows->BringToFront(shl->mHwndCurrent);
        return 0;
    case platform::kMsgMenuClosed:
        if (!Marked(first)) break;
        DirSpyTask::Release(DirSpyTask::eDogBreeds);
        DirSpyTask::Release(DirSpyTask::eCatBreeds);
        return 0;
    case platform::kMsgDeferredWarning:
        if (!Marked(first)) break;
        HandleDeferredWarning(second);
        return 0;
    case platform::kMsgBirthDialog:
        if (!Marked(first)) break;
        DoBirthDialog(static_cast<int>(second));
        return 0;
    case platform::kMsgGrowingUpDialog:
        if (!Marked(first)) break;
        DoGrowingUpDialog(static_cast<int>(second));
        return 0;
    case platform::kMsgPerfectHappinessDialog:
        if (!Marked(first)) break;
        DoPerfectHappinessDialog(static_cast<int>(second));
        return 0;
    case platform::kMsgPendingNotice:
        ShowPendingNotice();
        return 0;
    case platform::kMsgPendingNoticeWithTitle:
        ShowPendingNoticeWithTitle();
        return 0;
    default:
        break;
    }
    return TheDefWindowProc(window, message, first, second);
}

// Takes 1 for a changed adopted folder, 2 for a damaged import and 3 for a missing breed, from a
// posted message or from OnActivateApp. Each pending flag is cleared before its warning is raised,
// so if the program is activated again meanwhile, the same warning is not raised twice.
void KoviApp::HandleDeferredWarning(intptr_t which)
{
    CDlgGlobals* dlg = Get_DlgGlobals();
    if (!dlg) return;
    switch (which) {
    case 1:
        dlg->mAdoptedFolderWarningPending = false;
        // The program's own copy into the folder raises no warning.
        if (XApex::lastClearedError == kErrConfirmCopy) {
            // The mark is used up here, so it silences one warning and the next change to the
            // folder is reported again.
            XApex::lastClearedError = kErrNone;
            break;
        }
        WarnErr::WarningMessageWithShutoff(kErrAdoptedFolderChanged, 5532, 5533, &dlg->mWarnAboutMonitor);
        break;
    case 2:
        dlg->mImportDamagedWarningPending = false;
        WarnErr::WarningMessageWithShutoff(kErrImportDamaged, 5512, 5554, &dlg->mWarnAboutNoBreed2);
        break;
    case 3:
        dlg->mImportMissingBreedWarningPending = false;
        WarnErr::WarningMessageWithShutoff(kErrImportMissingBreed, 5512, 5554, &dlg->mWarnAboutNoBreed);
        break;
    default:
        break;
    }
}

// Timer ticks must not wake the clock, or each slow tick would end the rest it belongs to. Without
// a window system there is nothing to pump and the result is 0.
int KoviApp::RunPump()
{
    platform::WindowSystem* windows = platform::Windows();
    if (!windows) return 0;
    platform::Message m;
    // The photo dialog joins the pump when it exists.
    while (windows->GetMessage(m)) {
        // Whatever comes in (input, a repaint, another thread's news) may set the world moving.
        if (m.id != platform::kMsgTimer) WakeFromRest();
        // A key press used as an accelerator is not dispatched as well, so DoWndProc does not see
        // it a second time as a plain key.
        if (!TranslateAccelerator(m)) windows->DispatchMessage(m);
    }
    return static_cast<int>(static_cast<intptr_t>(m.first));
}

// Sends the command of the first matching entry and returns true once it has been handled.
// DoWndProc keeps only the low 16 bits as the id: command 5 is sent as 0x10005 and read back as 5.
bool KoviApp::TranslateAccelerator(const platform::Message& message)
{
    platform::WindowSystem* windows = platform::Windows();
    const CShlGlobals* shl = Get_ShlGlobals();
    if (!mAccelerators || !windows || !shl || message.id != platform::kMsgKeyDown) return false;
    for (const KoviAccelerator& key : LoadKoviAccelerators(static_cast<int>(mAccelerators))) {
        // The modifiers must match exactly: an entry with Control alone does not fire while Shift
        // is held too.
        if (key.key != message.first || key.control != windows->IsKeyDown(platform::kKeyControl) ||
            key.shift != windows->IsKeyDown(platform::kKeyShift) || key.alt != windows->IsKeyDown(platform::kKeyAlt))
            continue;
        // The high word marks a command that came from an accelerator.
        windows->SendMessage(shl->mMainWindow, platform::kMsgCommand, uintptr_t(key.command) | 0x10000u, 0);
        return true;
    }
    return false;
}

// The timer has to be set before the pump starts, because its ticks are what draw the frames.
int KoviApp::Run()
{
    platform::WindowSystem* windows = platform::Windows();
    const CShlGlobals* shl = Get_ShlGlobals();
    if (windows && shl) windows->SetTimer(shl->mMainWindow, platform::kFrameTimerId, platform::kFrameTimerPeriodMs);
    return RunPump();
}

void KoviApp::OnFrameTimer()
{
    CShlGlobals* shl = Get_ShlGlobals();
    CDlgGlobals* dlg = Get_DlgGlobals();
    if (!shl || !dlg) return;
    // A minimised window draws nothing, but transitions between scenes still advance.
    if (shl->mMinimised) {
        g_Oberon.RunTransitions();
        return;
    }
    if (mWantToQuit) return;
    if (dlg->m_SkipTimerMsg != 0) {
        // A positive count is used up one tick at a time, so 3 skips three ticks. A negative value
        // stops the frames until something sets it back.
        if (dlg->m_SkipTimerMsg > 0) {
            platform::Trace(platform::kTraceShell, "Skipping WM_TIMER: m_SkipTimerMsg = %d", dlg->m_SkipTimerMsg);
            --dlg->m_SkipTimerMsg;
        }
        return;
    }
    if (dlg->mPhotoRequest) {
        if (!dlg->mPhotoDialogUp) DoPhotoDialog(dlg->mPhotoType);
        mSpacePhotoTaken = true;
        // Outside movie mode one photo ends the request. In movie mode it stays, so each tick
        // takes another while the key is held, unless the key was let go before the first.
        if (!shl->mCameraMovieMode || mSpaceUpBeforePhoto) dlg->mPhotoRequest = false;
        mSpaceUpBeforePhoto = false;
    }
    // Resting, one tick runs the frames the clock owes since the last one, so that everything the world counts in
    // frames keeps its pace; the first frame that is not still wakes the clock and ends the run.
    int frames = 1;
    if (mResting) {
        if (const platform::WindowSystem* windows = platform::Windows()) {
            // If the period were 50 ms, 430 ms since the last run would owe 8 frames. The unsigned
            // subtraction stays right when the tick counter wraps round.
            const uint32_t owed = (windows->TickCount() - mRestFrameTime) / platform::kFrameTimerPeriodMs;
            // The lower bound lets an early tick still draw one frame; the upper one keeps a long
            // pause from causing an endless catch-up.
            frames = int(std::clamp<uint32_t>(owed, 1, kMostFramesOwed));
            mRestFrameTime = windows->TickCount();
        }
    }
    for (int frame = 0; frame < frames; ++frame) {
        // The first frame is always drawn. Before each further one the state is checked again,
        // because the frame, a callback or a request may have woken the clock, asked to quit or
        // told the timer to skip.
        if (frame > 0 && (!mResting || mWantToQuit || dlg->m_SkipTimerMsg != 0)) break;
        DoDrawFrame();
        if (g_MenuBar) g_MenuBar->Sync();
        for (ShellCallback* callback : mCallbacks)
            if (callback) callback->OnFrameDrawn();
        // Requests run here, between frames, when the screen port is closed.
        if (mCommandList.GetCount() > 0) HandleShlRequests();
        CDataFile::FlushSettings();
        UpdateRest();
    }
    // Set anew after every run, because the time until a pet may come out keeps shrinking.
    if (mResting) SetRestTimer();
    // The queue is looked at without taking anything from it. If nothing waits, the next tick is
    // posted at once, so frames follow each other without the timer while input still gets its
    // turn.
    if (shl->mHyperMode) {
        platform::WindowSystem* windows = platform::Windows();
        platform::Message waiting;
        if (windows && !windows->PeekMessage(waiting, {}, false))
            windows->PostTimerTick(shl->mMainWindow, platform::kFrameTimerId);
    }
}

// Runs after each frame of a tick and decides whether the clock may rest. Movement, a queued
// request, a held button, hyper mode or a wish to quit counts as activity and restarts the count
// of still frames.
void KoviApp::UpdateRest()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    if (!mRestWhenStill || !shl) return;
    const bool still = mPetModule && mPetModule->IsStill() && !shl->mHyperMode && mCommandList.GetCount() == 0 &&
                       !mLeftButton && !mRightButton && !mWantToQuit;
    if (!still) {
        mStillFrames = 0;
        WakeFromRest();
        return;
    }
    // The still frames must come in a row: with a limit of 3, the first two return here and the
    // third starts the rest.
    if (mResting || ++mStillFrames < kStillFramesToRest) return;
    if (platform::WindowSystem* windows = platform::Windows()) {
        mResting = true;
        mRestFrameTime = windows->TickCount();
        // Zero stands for no rest period set yet, so SetRestTimer sees any nonzero period as a
        // change and sets the timer.
        mRestTimerMs = 0;
        platform::Trace(platform::kTraceShell, "Nothing moves: the frame clock rests");
        SetRestTimer();
    }
}

// If the rest period were 1000 ms and a pet could come out in 4 frames of 50 ms, the timer would
// be set to 200 ms.
void KoviApp::SetRestTimer()
{
    // The rest period, or less when a pet or candidate may come out sooner: the tick then runs that frame on time.
    uint32_t period = kRestPeriodMs;
    if (mPetModule)
        period = std::min(period, uint32_t(mPetModule->FramesToComeOut()) * platform::kFrameTimerPeriodMs);
    const CShlGlobals* shl = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    // An unchanged period leaves the running timer alone.
    if (period == mRestTimerMs || !shl || !windows) return;
    mRestTimerMs = period;
    windows->SetTimer(shl->mMainWindow, platform::kFrameTimerId, period);
}

// May be called at any time. While the clock is awake it only restarts the count of still frames,
// so each message also puts off the next rest.
void KoviApp::WakeFromRest()
{
    mStillFrames = 0;
    if (!mResting) return;
    mResting = false;
    platform::Trace(platform::kTraceShell, "The frame clock wakes");
    const CShlGlobals* shl = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    // The main window may already be gone, since messages are still pumped after its destruction.
    if (shl && windows && windows->IsWindow(shl->mMainWindow))
        windows->SetTimer(shl->mMainWindow, platform::kFrameTimerId, platform::kFrameTimerPeriodMs);
}

// Draws one frame, from a timer tick or early from a button message. A call made while a frame is
// being drawn returns at once, so drawing never nests.
void KoviApp::DoDrawFrame()
{
    if (mInFrame) return;
    PrepareDrawFrame(true);
    mInFrame = true;
    bool opened = false;
    try {
        // OpenScreenDrawPort returns a zero value on success, hence the negation. If it fails, the
        // pets are not drawn and there is no port to close.
        opened = !XDrawPort::OpenScreenDrawPort();
        if (opened && mPetModule) mPetModule->DoDrawFrame();
        if (opened) XDrawPort::CloseScreenDrawPort();
        opened = false;
    } catch (...) {
        // The port and mInFrame are put back before the exception goes on; with mInFrame left set,
        // every later call would return without drawing.
        if (opened) XDrawPort::CloseScreenDrawPort();
        mInFrame = false;
        throw;
    }
    mInFrame = false;
    ++mFramesDrawn;
}

// Copies the input flags and the cursor into slot 0 of the histories, where a higher index is an
// older frame. Without shift only slot 0 is rewritten, and the double clicks are kept for the next
// shifting call.
void KoviApp::PrepareDrawFrame(bool shift)
{
    CShlGlobals* shl = Get_ShlGlobals();
    if (!shl) return;
    if (shift) {
        // Nine entries move up one place and the oldest drops out. The ranges overlap, so this
        // needs memmove and not memcpy.
        std::memmove(shl->mLeftButtonHistory + 1, shl->mLeftButtonHistory, 9 * sizeof(bool));
        std::memmove(shl->mRightButtonHistory + 1, shl->mRightButtonHistory, 9 * sizeof(bool));
        std::memmove(shl->mLeftDoubleClickHistory + 1, shl->mLeftDoubleClickHistory, 9 * sizeof(bool));
        std::memmove(shl->mRightDoubleClickHistory + 1, shl->mRightDoubleClickHistory, 9 * sizeof(bool));
        std::memmove(shl->mCursorHistory + 1, shl->mCursorHistory, 9 * sizeof(XPoint));
    }
    // In background mode input counts even though the program is not the active one. Otherwise an
    // inactive program, an open box or a popup menu makes all buttons read as up.
    const bool take = (shl->mActive || shl->mShlMode == eShlBackground) && shl->mModalBoxCount == 0 && !shl->mPopupMenuUp;
    shl->mLeftButtonHistory[0] = take && mLeftButton;
    shl->mRightButtonHistory[0] = take && mRightButton;
    // Slot 0 now holds the press, so the release need not draw an extra frame for it.
    mLeftPressUnseen = mRightPressUnseen = false;
    shl->mLeftDoubleClickHistory[0] = take && mLeftDoubleClick;
    shl->mRightDoubleClickHistory[0] = take && mRightDoubleClick;
    // A double click lasts for one frame, unlike a held button, which is read again every time.
    if (shift) mLeftDoubleClick = mRightDoubleClick = false;

    XPoint cursor;
    if (const platform::WindowSystem* windows = platform::Windows()) {
        const XPoint screen = windows->CursorPosition();
        const XPoint client = windows->ClientToScreen(shl->mHwndCurrent, {0, 0});
        // Goes from screen to client to stage coordinates: screen x 500, client origin 100 and
        // stage origin 20 give 380.
        cursor = XPoint(screen.x - client.x - shl->mStageOrigin.x, screen.y - client.y - shl->mStageOrigin.y);
    }
    shl->mCursorHistory[0] = cursor;
}

void KoviApp::OnActivateApp(bool active)
{
    CShlGlobals* shl = Get_ShlGlobals();
    if (!shl) return;
    if (shl->mTactileMouse) {
        if (active)
            shl->mTactileMouse->Enable();
        else
            shl->mTactileMouse->Disable();
    }
    // Has to be worked out before mActive is overwritten, so that a repeated activation does not
    // go through the warnings again.
    const bool becameActive = active && !shl->mActive;
    shl->mActive = active;
    if (shl->mOnlySoundInFront) MuteAllSounds(!active);
    if (active && XCursor::theirCursor) XCursor::theirCursor->JumpCutToCursor(0);
    CDlgGlobals* dlg = Get_DlgGlobals();
    if (!becameActive || !dlg) return;
    // Warnings that came up while the program was in the background are shown now that the user
    // has returned to it.
    if (dlg->mAdoptedFolderWarningPending) HandleDeferredWarning(1);
    if (dlg->mImportDamagedWarningPending) HandleDeferredWarning(2);
    if (dlg->mImportMissingBreedWarningPending) HandleDeferredWarning(3);
}

// Sets the state of the options menu's entries just before it opens. True means the message is
// answered; other menus get the default treatment.
bool KoviApp::OnInitMenuPopup(uint32_t menu, int)
{
    try {
        const Area* area = g_Oberon.GetCurrentArea();
        const bool petsMayComeOut = area && area->GetKoviMenuEnabled();
        // The test for 0 keeps an empty menu handle from matching a submenu slot that is still 0.
        if (menu != 0 && menu == mSubMenus[1]) {
            if (XMenu* options = XMenu::Find(menu)) {
                options->EnableItem(IDM_OPTIONS_CLEANUP, petsMayComeOut);
                options->EnableItem(IDM_OPTIONS_ADOPTNOW, AtTheAdoptionCounter());
            }
            return true;
        }
    } catch (ErrorType) {
        // An error while looking up the scene is dropped here, since letting it reach WndProcEntry
        // would quit the program over a menu.
        XApex::ClearError();
    }
    return false;
}

// The carrying case and the closet may each be absent, in which case their steps are skipped.
void KoviApp::CleanUpPlaypen()
{
    Sprite_Case* carryingCase = Get_g_Case();
    if (carryingCase) carryingCase->CleanUpPlaypen(true);
    if (Sprite_CClo* closet = Get_g_Closet()) closet->NukeClot();
    if (carryingCase) carryingCase->DestroyAllToys();
}

// Holds the lock on the adopted pets folder for the whole import. Both ways out release it, also
// when nothing was imported; a new early return must do the same.
void KoviApp::ImportPets(int source)
{
    DirSpyTask::Lock(DirSpyTask::eAdoptedPets);
    const int imported = ImportAnyKovi(source, false);
    if (imported <= 0) {
        DirSpyTask::Release(DirSpyTask::eAdoptedPets);
        return;
    }
    platform::WindowSystem* windows = platform::Windows();
    DoImportKoviIIWaitDialog(imported);
    DirSpyTask::UpdateAdoptedPets();
    // The warning can wait in this flag or as a posted message, so both are cleared.
    if (CDlgGlobals* dlg = Get_DlgGlobals()) dlg->mAdoptedFolderWarningPending = false;
    DirSpyTask::Release(DirSpyTask::eAdoptedPets, true);
    // The program's own import raises no folder warning.
    if (windows) windows->RemoveMessages(Get_ShlGlobals()->mHwndCurrent, platform::kMsgDeferredWarning);
    if (XCursor::theirCursor) XCursor::theirCursor->JumpCutToCursor(0, true);
    DoImportKoviIIWaitDialog(0);
}

// Tries the id ranges first and then the single commands. False means the id is unknown, and
// DoWndProc passes it to the default procedure.
bool KoviApp::OnMenuCommand(platform::WindowHandle, int id, intptr_t)
{
    CShlGlobals* shl = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (id >= IDM_POPUP_FIRST && id <= IDM_POPUP_LAST) {
        if (shl && shl->mPopupTarget) shl->mPopupTarget->SetColor(id - IDM_POPUP_FIRST);
        // The target is good for one choice, so a later colour command cannot reach a sprite whose
        // popup is long closed.
        if (shl) shl->mPopupTarget = nullptr;
        return true;
    }
    if (id >= IDM_GOTO_FIRST && id <= IDM_GOTO_LAST) {
        // An id inside the range but not in the table returns false.
        for (const GotoScene& scene : kGotoScenes)
            if (scene.id == id) {
                g_Oberon.SetNextArea(scene.name);
                return true;
            }
        return false;
    }
    if (id >= IDM_GOTO_MENU_FIRST && id <= IDM_GOTO_MENU_LAST) {
        // The goto menu is rebuilt while the program runs, so its ids name no fixed scene and the
        // entry's text decides.
        if (g_WinMenu) g_WinMenu->SetAreaByMenuText(id);
        return true;
    }
    // The end of this range is exclusive, unlike the ones above. The first id gives profile 0.
    if (id >= IDM_PET_PROFILE_FIRST && id < IDM_PET_PROFILE_END) {
        DoPetProfileDialog(id - IDM_PET_PROFILE_FIRST);
        return true;
    }
    switch (id) {
    case IDM_POPUP_WEBSITE:
    case IDM_WEB_SITE: GoToWeb(7855); return true;
    case IDM_POPUP_EXIT:
    case IDM_FILE_EXIT:
        // Posts the close message, so leaving by the menu takes the same queued route as closing
        // the window.
        if (windows && shl) windows->PostMessage(shl->mHwndCurrent, platform::kMsgClose, 0, 0);
        return true;
    case IDM_POPUP_PUBLISHER:
    case IDM_WEB_PUBLISHER: DoIDM_WEB_PUBLISHER(); return true;
    case IDM_FILE_ACTIVATESSV: Area_ScreenSaver::DoIDM_FILE_ACTIVATESSV(); return true;
    case IDM_OPTIONS_GENERAL: DoGeneralDialog(); return true;
    case IDM_OPTIONS_SCREENSAVER: Area_ScreenSaver::DoIDM_OPTIONS_SCREENSAVER(); return true;
    case IDM_OPTIONS_CLEANUP: CleanUpPlaypen(); return true;
    case IDM_OPTIONS_ADOPTNOW:
        // The counter takes it at its next frame as a click on its button.
        if (CDlgGlobals* dlg = Get_DlgGlobals(); dlg && AtTheAdoptionCounter()) dlg->mAdoptNowPending = true;
        return true;
    case IDM_HELP_HELP: DoHelpThing(0); return true;
    case IDM_HELP_STARTUP: DoIntroExitDialogs(2, false, false); return true;
    case IDM_HELP_ABOUT: DoAboutDialog(); return true;
    case IDM_HELP_ABOUTAREA: DoAboutCurrentAreaDialog(); return true;
    // Sources 0 and 1 are imported directly, while 2 and 3 go through ImportPets with its folder
    // lock and wait dialog.
    case IDM_IMPORT_RUVO1: ImportAnyKovi(0, false); return true;
    case IDM_IMPORT_MAUK1: ImportAnyKovi(1, false); return true;
    case IDM_IMPORT_KOVI2: ImportPets(2); return true;
    case IDM_IMPORT_KOVI3: ImportPets(3); return true;
    case IDM_WEB_FUNPACK: DoIDM_WEB_DORAZUV(); return true;
    case IDM_FILE_SKINS: DoLoadSkinDialog(); return true;
    default: return false;
    }
}
