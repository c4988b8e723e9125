/*
 * Runs the scenes that take over the screen: one lets the pets play over the desktop in the main
 * window, the other is a screen saver with a popup window of its own. Their shared base remembers
 * the scene left and switches the main window between popup and overlapped style. A screen saver
 * request only names the next area; entering it then saves the play rectangle, builds the window
 * and turns the running flag on. Input ends it by choosing the scene to go back to, or by
 * quitting, and leaving the area puts the main window and play rectangle back.
 */
#include "Kovi/world/Area_ScreenSaver.h"

#include "Engine/core/XApex.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XStage.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ProgramName.h"
#include "Kovi/world/DownloadArea.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Launch.h"
#include "Platform/Trace.h"
#include "Platform/WindowPresenter.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kEditionTitles[3] = {"Mauk 5", "Ruvo 5", "Kovi 5"};
// A load record with this flag is never saved: such a sprite lives only in the screen saver.
constexpr uint32_t kNotSavedFlag = 0x200;

// The stage is shown in `window` from now on.
void PresentIn(platform::WindowHandle window)
{
    // A presenter of another kind, or none, is left alone.
    if (auto* presenter = dynamic_cast<platform::WindowPresenter*>(platform::CurrentPresenter()))
        presenter->SetWindow(window);
}

} // namespace

// Lets AskStable answer 1 although no frame has been drawn since the end. Leaving sets it when it
// minimises the main window again, and the next entry clears it.
bool Area_ScreenSaver::s_Suppressed = false;

void Area_Transitory::GetMaxWindowSize(int32_t& width, int32_t& height) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    width = g ? g->mWorkArea.Width() : 0;
    height = g ? g->mWorkArea.Height() : 0;
}

// Refreshes the stored work area and makes it the play rectangle. The play rectangle is set even
// when there is no window system or main window, in which case the stored work area is used as it
// stands.
void Area_Transitory::SetUpMyWindow()
{
    CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    if (platform::WindowSystem* windows = platform::Windows()) {
        g->mWorkArea = windows->WorkArea();
        if (windows->IsWindow(g->mMainWindow)) {
            // The old value is put back afterwards instead of plain false, so a caller that
            // already holds the guard keeps it.
            const bool keep = s_WMWinPosNoUpdate;
            s_WMWinPosNoUpdate = true;
            windows->SetStyle(g->mMainWindow, platform::WindowStyle::kPopup);
            windows->MoveWindow(g->mMainWindow, g->mWorkArea);
            s_WMWinPosNoUpdate = keep;
        }
    }
    g->SetShlRect(g->mWorkArea);
}

void Area_Transitory::RealGoToArea()
{
    // The world manager has just made the area left the previous one.
    Area* previous = g_Oberon.GetPreviousArea();
    // Coming from itself counts as coming from nowhere, so the way back cannot lead into this same
    // area.
    mCameFrom = previous != this ? previous : nullptr;
    Area::RealGoToArea();
}

void Area_Transitory::RealExitArea()
{
    // Takes back the see-through and popup settings before the base class runs its own exit.
    const CShlGlobals* g = Get_ShlGlobals();
    if (platform::WindowSystem* windows = platform::Windows(); windows && g && windows->IsWindow(g->mMainWindow)) {
        windows->SetSeeThrough(g->mMainWindow, false);
        windows->SetStyle(g->mMainWindow, platform::WindowStyle::kOverlapped);
        windows->RepaintAll();
    }
    Area::RealExitArea();
}

void Area_Transitory::RedrawAllWindowsNow(platform::WindowHandle except)
{
    platform::WindowSystem* windows = platform::Windows();
    const CShlGlobals* g = Get_ShlGlobals();
    if (!windows || !g) return;
    // Hidden and minimised windows are skipped, as is the one passed in. The desktop scene passes
    // the main window, so there only a different current window is invalidated.
    for (platform::WindowHandle window : {g->mMainWindow, g->mHwndCurrent})
        if (window != except && windows->IsVisible(window) && !windows->IsMinimised(window))
            windows->InvalidateRect(window);
}

void Area_Fullscreen::RealGoToArea()
{
    mMinimised = false;
    SetUpMyWindow();
    const CShlGlobals* g = Get_ShlGlobals();
    // The pets play on what is behind the program: the window shows only what is drawn over the key colour.
    platform::WindowSystem* windows = platform::Windows();
    mSeeThrough = windows && g && windows->SetSeeThrough(g->mMainWindow, true, XStage::kSeeThroughKey);
    platform::Trace(platform::kTraceShell, "Desktop mode: %s", mSeeThrough ? "the window is see-through"
                                                                          : "the display cannot show through");
    RedrawAllWindowsNow(g ? g->mMainWindow : platform::kNoWindow);
    // The stage is filled after SetUpMyWindow, which has by then stored the work area as the play
    // rectangle.
    if (g_Stage) g_Stage->FillStage(eShlFullscreen);
    Area_Transitory::RealGoToArea();
    PushEventToAllKovi(50, nullptr, nullptr, nullptr);
}

// Watches the main window without consuming its messages: it returns 0 on every path, so the
// caller sees each one as not taken. It reacts only while this is the current area.
int Area_Fullscreen::HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first,
                                         intptr_t, intptr_t& result)
{
    const CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!g || !windows || g_Oberon.GetCurrentArea() != this || window != g->mMainWindow) return 0;
    if (message == platform::kMsgActivateApp && first == 0 && !mMinimised && !mSeeThrough) {
        // Another program came forward: get out of its way rather than cover it (a see-through window covers
        // nothing but the pets, and minimised it would leave no way back without a task bar).
        const bool keep = s_WMWinPosNoUpdate;
        s_WMWinPosNoUpdate = true;
        windows->ShowWindow(window, platform::ShowCommand::kMinimise);
        s_WMWinPosNoUpdate = keep;
        // Set after the window call, so a moved message arriving during that call still finds the
        // flag false and cannot be mistaken for the user restoring the window.
        mMinimised = true;
    } else if (message == platform::kMsgWindowMoved && mMinimised && !windows->IsMinimised(window)) {
        mMinimised = false;
        platform::Trace(platform::kTraceShell, "WM_WINDOWPOSCHANGING in FullScreen. Taking Screenshot.");
        if (g_Stage) g_Stage->FillStage(eShlFullscreen);
    }
    result = 0;
    return 0;
}

// The desktop scene has no normal origin to adjust, so a call raises the resolution change error
// instead.
void Area_Fullscreen::AdjustNormalOrigin() const { KoviRaise(kErrResolutionChange); }

void Area_Fullscreen::DoPhysics(VrelSprite* sprite) const
{
    if (sprite) sprite->Do2DPhysics();
}

Area_ScreenSaver::~Area_ScreenSaver() { DestroyMyWindow(); }

// Goes straight to the host's update and so skips the per-frame work that Area adds.
void Area_ScreenSaver::RunUpdate() { Host::RunUpdate(); }

// Uses the picture of the scene left as a cover for the whole play rectangle, or that of the
// fallback area when there is no such scene. Only a DownloadArea can supply one. On every early
// return mShown stays null, which makes GetHorizonAt answer 0.
void Area_ScreenSaver::LoadBackground()
{
    Area_Transitory::LoadBackground();
    mShown = nullptr;
    Area* scene = GetCameFrom();
    if (!scene || scene == this) scene = g_Oberon.GetArea(kFallbackArea);
    auto* pictured = dynamic_cast<DownloadArea*>(scene);
    const CShlGlobals* g = Get_ShlGlobals();
    if (!pictured || !g || !g_Stage) return;
    // The scene may not have its picture loaded yet, so it is asked to load it before the second
    // look.
    if (!pictured->GetBackground(0)) pictured->LoadBackground();
    Kovi5Filmstrip* picture = pictured->GetBackground(0);
    if (!picture) {
        g_Stage->KillTilePort();
        return;
    }
    const XRect size = picture->GetBounds();
    g_Stage->LoadCoverPort(*picture, g->mShlRect.Width(), g->mShlRect.Height());
    g_Stage->SetFullRedraw();
    mShown = pictured;
    // Worked out from the same picture size and play rectangle as the cover port, so that horizon
    // positions match what is drawn.
    mShownFit = XStage::FitCover(XPoint(size.right - size.left, size.bottom - size.top), g->mShlRect.Width(),
                                 g->mShlRect.Height());
}

// Maps the point into the pictured scene, asks that scene for its horizon and maps the answer
// back. With scale 2, cutX 0 and cutY 100, the point (300, 200) becomes (150, 150); a horizon of
// 120 there comes back as 120 * 2 - 100 = 140.
int Area_ScreenSaver::GetHorizonAt(const XPoint& p) const
{
    // The cover picture is laid from the stage's corner (LoadCoverPort).
    const Area* scene = mShown.get();
    if (!scene || mShownFit.scale <= 0) return 0;
    const XStage::CoverFit& fit = mShownFit;
    const XPoint inScene(int(std::floor((p.x + fit.cutX) / fit.scale)), int(std::floor((p.y + fit.cutY) / fit.scale)));
    const int horizon = scene->GetHorizonAt(inScene);
    // Zero means no horizon and must stay zero; mapped back with a cutY of 100 it would turn into
    // -100.
    if (horizon <= 0) return 0;
    return int(std::ceil(horizon * fit.scale - fit.cutY));
}

// Lowest means lowest on the screen, so the largest y wins. The range is sampled every 8 pixels
// and its right end is added separately: 0 to 20 looks at 0, 8, 16 and 20. A reversed range gives
// -1.
int Area_ScreenSaver::GetLowestHorizonAt(int x1, int x2) const
{
    if (x1 > x2) return -1;
    int lowest = -1;
    for (int x = x1; x < x2; x += 8) lowest = std::max(lowest, GetHorizonAt(XPoint(x, 0)));
    return std::max(lowest, GetHorizonAt(XPoint(x2, 0)));
}

void Area_ScreenSaver::DoPhysics(VrelSprite* sprite) const
{
    if (sprite) sprite->Do2DPhysics();
}

void Area_ScreenSaver::DoWM_USER_SSVACTIVATE(uintptr_t first)
{
    const CShlGlobals* g = Get_ShlGlobals();
    // A refused activation leaves the running screen saver as it was, down to where it goes back to.
    if (!g || g->mScreenSaverRunning || !g->mStartupComplete) {
        platform::Trace(platform::kTraceShell, "KSSV: cannot start the screen saver now");
        return;
    }
    platform::Trace(platform::kTraceShell, "KSSV: WM_USER_SSVACTIVATE, wParam = %lx", (unsigned long)first);
    // The password-required flag in the low half is not used: the screen saver is never a lock.
    const Area* current = g_Oberon.GetCurrentArea();
    // Noted now, while the old scene is still current. Window set-up and exit both depend on it
    // later.
    mStartedOverDesktop = current && std::strcmp(current->GetName(), "Fullscreen") == 0;
    // Only requests the change of scene; the window is made when RealGoToArea runs. A request
    // already pending for this area is not repeated.
    if (g_Oberon.GetNextArea() != this) g_Oberon.SetNextArea(GetName());
}

void Area_ScreenSaver::SetUpMyWindow()
{
    CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!g) return;
    const bool keep = s_WMWinPosNoUpdate;
    s_WMWinPosNoUpdate = true;
    XRect screen = g->mScreenRect;
    if (windows) {
        screen = windows->ScreenRect();
        // Must be read before the main window is hidden below, since leaving uses it to decide
        // between minimising and showing. A start over the desktop does not record it.
        if (CSSvGlobals* ssv = Get_SSvGlobals(); ssv && !mStartedOverDesktop)
            ssv->mWasMinimised = windows->IsMinimised(g->mMainWindow);
        platform::WindowDesc desc;
        // A run mode outside 0 to 2 takes the last title, which keeps the index inside the table.
        desc.title = std::string(" ") + kEditionTitles[g->mRunMode >= 0 && g->mRunMode <= 2 ? g->mRunMode : 2];
        desc.rect = screen;
        desc.style = platform::WindowStyle::kPopup;
        desc.procedure = &KoviApp::WndProcEntry;
        desc.icon = g->mClassIcon;
        // Drops a window left from an earlier entry before its handle is overwritten.
        DestroyMyWindow();
        mWindow = windows->CreateWindow(desc);
        // If no window could be made, the main window stays visible and the presenter keeps its
        // present target.
        if (mWindow != platform::kNoWindow) {
            g->mHwndCurrent = mWindow;
            PresentIn(mWindow);
            // A developer watching the screen saver needs the debugger above it.
            windows->SetTopMost(mWindow, !g->mDebugScreenSaver);
            windows->ShowWindow(g->mMainWindow, platform::ShowCommand::kHide);
        }
    }
    g->SetShlRect(screen);
    if (g_Stage) g_Stage->FillStage(eShlScreenSaver);
    s_WMWinPosNoUpdate = keep;
}

void Area_ScreenSaver::RealGoToArea()
{
    CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    // The flag is set only when the cursor was really hidden here, so EndScreenSaver shows it
    // again once and only if needed. In debug mode the cursor stays visible.
    if (windows && g && !g->mDebugScreenSaver && windows->IsCursorVisible()) {
        platform::Trace(platform::kTraceShell, "KSSV: HideCursor");
        windows->ShowCursor(false);
        mCursorHidden = true;
    }
    // Mouse moves are measured from this screen position, not from the previous move.
    mStartMouse = windows ? windows->CursorPosition() : XPoint();
    // It speaks of the end of this screen saver only.
    s_Suppressed = false;
    // Has to come before SetUpMyWindow, which replaces the play rectangle with the full screen.
    if (g) mSavedPlayRect = g->mShlRect;
    SetUpMyWindow();
    Area_Transitory::RealGoToArea();
    // Turned on only after the base entry is done. Until then HandleWindozMessage ignores keys,
    // clicks and moves, so input during set-up does not end the screen saver.
    if (g) g->mScreenSaverRunning = true;
    if (windows && windows->IsWindow(mWindow)) {
        windows->ShowWindow(mWindow, platform::ShowCommand::kShow);
        windows->PostMessage(mWindow, platform::kMsgSsvCreate, platform::kPrivateMarker, 0);
    }
}

// Answers 1 once the program has drawn a frame since the last screen saver ended. If it ended at
// frame 500, a count of 500 gives 0 and 501 gives 1. Before the first end the answer is 0.
intptr_t Area_ScreenSaver::AskStable() const
{
    const CShlGlobals* g = Get_ShlGlobals();
    const bool drawnSinceEnd = mLastEndValid && g && g->mFrameCount != mLastEndFrame;
    return drawnSinceEnd || s_Suppressed ? 1 : 0;
}

// Requests, the stability question and the loss of the window are handled whether or not this area
// is current, because a start request arrives while another scene is shown. Input goes to
// HandleScreenSaverMessage only while the screen saver is running and current.
int Area_ScreenSaver::HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first,
                                          intptr_t second, intptr_t& result)
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (message == platform::kMsgScreenSaverRequest) {
        // Only the single-instance listener posts this, and only for this user's processes; the marker is
        // checked again so that nothing else can pass for the launcher.
        if (!platform::HasScreenSaverMarker(first)) {
            platform::Trace(platform::kTraceWarning, "KSSV: refused a request without the marker");
            result = 0;
            return 1;
        }
        if (second == platform::kMsgSsvActivate) DoWM_USER_SSVACTIVATE(first);
        if (second == platform::kMsgSsvReload)
            if (CSSvGlobals* ssv = Get_SSvGlobals()) ssv->ReadStoredSettings();
        result = 0;
        return 1;
    }
    if (message == platform::kMsgSsvAskStable && platform::HasScreenSaverMarker(first)) {
        platform::Trace(platform::kTraceShell, "KSSV: Got WM_USER_SSVASKSTABLE. m_Valid, m_Last, FrameCount = %s, %u, %u.",
                        mLastEndValid ? "true" : "false", mLastEndFrame, g ? g->mFrameCount : 0);
        result = AskStable();
        return 1;
    }
    // The window was destroyed by something other than DestroyMyWindow, which clears the handle
    // first. Forgetting the handle here keeps later calls from using a dead window.
    if (message == platform::kMsgDestroy && window != platform::kNoWindow && window == mWindow) {
        mWindow = platform::kNoWindow;
        return 0;
    }
    if (!g || !g->mScreenSaverRunning || g_Oberon.GetCurrentArea() != this) return 0;
    if (!HandleScreenSaverMessage(window, message, first, second)) return 0;
    result = 1;
    return 1;
}

int Area_ScreenSaver::HandleScreenSaverMessage(platform::WindowHandle window, uint32_t message, uintptr_t first,
                                               intptr_t second)
{
    switch (message) {
    case platform::kMsgMouseMove: {
        platform::WindowSystem* windows = platform::Windows();
        XPoint at = platform::UnpackPoint(second);
        // The message carries client coordinates while the start position is in screen
        // coordinates, so they are converted before being compared.
        if (windows) at = windows->ClientToScreen(window, at);
        // Each axis is tested on its own and must exceed the slack, so a small jitter of the mouse
        // does not end the screen saver.
        if (std::abs(at.x - mStartMouse.x) > kMouseSlack || std::abs(at.y - mStartMouse.y) > kMouseSlack)
            EndScreenSaver();
        return 1;
    }
    case platform::kMsgKeyDown:
        platform::Trace(platform::kTraceShell, "KSSV: Got %s", "KEYDOWN");
        EndScreenSaver();
        return 1;
    case platform::kMsgLeftDown:
    case platform::kMsgRightDown:
    case platform::kMsgLeftDoubleClick:
    case platform::kMsgRightDoubleClick:
        platform::Trace(platform::kTraceShell, "KSSV: Got %s", "BUTTONDOWN");
        EndScreenSaver();
        return 1;
    case platform::kMsgSsvCreate:
        if (!platform::HasScreenSaverMarker(first)) return 0;
        platform::Trace(platform::kTraceShell, "KSSV: Got Screen Saver WM_USER_SSVCREATE");
        // BringToFront waits for this posted message, which RealGoToArea sends after showing the
        // window.
        if (platform::WindowSystem* windows = platform::Windows(); windows && windows->IsWindow(mWindow))
            windows->BringToFront(mWindow);
        return 1;
    default:
        return 0;
    }
}

void Area_ScreenSaver::EndScreenSaver()
{
    platform::Trace(platform::kTraceShell, "KSSV: Arrived at EndScreenSaver");
    CShlGlobals* g = Get_ShlGlobals();
    if (!g || !g->mScreenSaverRunning) {
        platform::Trace(platform::kTraceShell, "KSSV: Trying to End Screen saver, but it's already off");
        return;
    }
    // Cleared first, so keys or clicks still queued are no longer treated as screen saver input
    // and cannot end it a second time.
    g->mScreenSaverRunning = false;
    if (platform::WindowSystem* windows = platform::Windows(); windows && mCursorHidden) {
        platform::Trace(platform::kTraceShell, "KSSV: ShowCursor");
        windows->ShowCursor(true);
    }
    mCursorHidden = false;
    const CSSvGlobals* ssv = Get_SSvGlobals();
    // A program started just to be the screen saver has no scene to go back to, so it asks to quit
    // and sets no next area.
    if (ssv && ssv->mRunning) {
        platform::Trace(platform::kTraceShell, "KSSV: Launched as SSv, now going away");
        GetKoviApp().SetWantToQuit();
        return;
    }
    Area* back = GetCameFrom();
    // The scene is looked up by name; if there is none to return to, or the request is refused,
    // the fallback area is used.
    if (!back || back == this || !g_Oberon.SetNextArea(back->GetName())) g_Oberon.SetNextArea(kFallbackArea);
}

void Area_ScreenSaver::DestroyMyWindow()
{
    if (mWindow == platform::kNoWindow) return;
    const platform::WindowHandle window = mWindow;
    // Cleared before the window is destroyed, so a destroy message arriving during the call no
    // longer matches mWindow.
    mWindow = platform::kNoWindow;
    if (platform::WindowSystem* windows = platform::Windows(); windows && windows->IsWindow(window))
        windows->DestroyWindow(window);
}

// Undoes the entry in order: marks the screen saver's own sprites for deletion, gives play
// rectangle and presenter back to the main window, destroys the popup, runs the base exit and then
// shows or minimises the main window.
void Area_ScreenSaver::RealExitArea()
{
    // What the screen saver made lives only here.
    tlvector<VrelSprite*> held;
    GetHostList(held, Match(eMatchAll), kHostAll | kHostClearFirst);
    for (VrelSprite* sprite : held) {
        if (!sprite || sprite->GetShouldIBeDeleted()) continue;
        // Mice and toyz go without exception, but a pet goes only if its load record has the
        // not-saved flag. Pets that came in from the user's scene therefore survive.
        const bool mine = sprite->GetIsMice() || sprite->GetIsToyz() ||
                          (sprite->GetIsKovi() && (sprite->GetLoadInfo().flags & kNotSavedFlag));
        if (!mine) continue;
        platform::Trace(platform::kTraceShell, "SS Deleting %s", sprite->GetLoadInfo().name);
        sprite->SetShouldIBeDeleted(true);
    }
    CShlGlobals* g = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (g) {
        g->SetShlRect(mSavedPlayRect);
        g->mHwndCurrent = g->mMainWindow;
        // The presenter is moved to the main window before DestroyMyWindow, so it is not left
        // pointing at a destroyed window.
        PresentIn(g->mMainWindow);
        g->mScreenSaverRunning = false;
    }
    DestroyMyWindow();
    Area_Transitory::RealExitArea();
    const CSSvGlobals* ssv = Get_SSvGlobals();
    if (windows && g && windows->IsWindow(g->mMainWindow)) {
        // A main window that was minimised before the start goes back to that state. The flag set
        // here lets AskStable report stable without waiting for another frame.
        if (ssv && ssv->mWasMinimised && !mStartedOverDesktop) {
            s_Suppressed = true;
            windows->ShowWindow(g->mMainWindow, platform::ShowCommand::kMinimise);
        } else {
            windows->ShowWindow(g->mMainWindow, platform::ShowCommand::kShow);
        }
    }
    platform::Trace(platform::kTraceShell, "KSSV: RealExitArea - m_SSvStartedOverFullScreen = %s.",
                    mStartedOverDesktop ? "true" : "false");
    if (mStartedOverDesktop) {
        if (windows && g) windows->ShowWindow(g->mMainWindow, platform::ShowCommand::kRestore);
        mStartedOverDesktop = false;
        s_Suppressed = false;
    }
    // AskStable compares the running frame count with this one to tell whether anything has been
    // drawn since.
    if (g) mLastEndFrame = g->mFrameCount;
    mLastEndValid = true;
}

// Starts the screen saver by launching the program again with a switch, rather than changing the
// scene directly. A failed launch is traced and shown to the user.
void Area_ScreenSaver::DoIDM_FILE_ACTIVATESSV()
{
    const char* self = GetProgramPath();
    // With no known program path the plain file name is launched instead, and the last field is
    // true only in that case.
    platform::LaunchRequest launch{self && self[0] ? self : kProgramFileName, {"--screen-saver"}, !(self && self[0])};
    if (platform::LaunchProgram(launch)) return;
    platform::Trace(platform::kTraceWarning, "#### WARNING: %s cannot be started", launch.program.c_str());
    XMessageBox(platform::kNoWindow, "The screen saver could not be started:\n" + launch.program,
                "Error Starting Screen Saver", kMbOk | kMbIconExclamation);
}

// Only shows instructions containing the command to enter in the desktop's settings; it changes no
// setting itself.
void Area_ScreenSaver::DoIDM_OPTIONS_SCREENSAVER()
{
    const char* self = GetProgramPath();
    const std::string program = self && self[0] ? self : kProgramFileName;
    XMessageBox(platform::kNoWindow,
                "To use the pets as your screen saver, have your desktop's screen saver run:\n\n" + program +
                    " --screen-saver\n\nIf the program is already running, this starts its screen saver; "
                    "otherwise the program runs as the screen saver until the first key, click or mouse move.",
                "Screen Saver", kMbOk | kMbIconInformation);
}
