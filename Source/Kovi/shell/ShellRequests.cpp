#include "Engine/core/XStrings.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XMenu.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/HelpViewer.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Launch.h"
#include "Platform/PathResolver.h"
#include "Platform/ProfileFile.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <string>

namespace {

constexpr uint32_t kMsgUserQuery = 1024;
// High word of the photo dialog's answer to the user query: its low word is its snap button.
constexpr uint32_t kPhotoAnswerTag = 0x534B;

} // namespace

void KoviApp::QueueOrRun(const ShellRequest& request)
{
    if (mInFrame) {
        mCommandList.Push(request);
        return;
    }
    RunShellRequest(request);
}

void KoviApp::HandleShlRequests()
{
    // Requests queued by the actions below wait in the emptied list for the next frame.
    CommandList pending = mCommandList;
    mCommandList.Clear();
    for (int i = 0; i < pending.GetCount(); ++i) RunShellRequest(pending[i]);
}

void KoviApp::RunShellRequest(const ShellRequest& request)
{
    switch (request.kind) {
    case eShlReqHelp: DoHelpThing(0); break;
    case eShlReqWebNews: GoToWeb(7852); break;
    case eShlReqWebAdopt: GoToWeb(7853); break;
    case eShlReqWebToys: GoToWeb(7854); break;
    case eShlReqAdoptCertificate:
        if (Sprite_Adpt* chooser = Get_g_Adpt()) chooser->RunAdoptCertificate();
        break;
    case eShlReqPhoto: HandleShlRequest_Photo(); break;
    case eShlReqErrorBox: WarnErr::EngineErrorMessage(); break;
    case eShlReqWarningBox: WarnErr::EngineWarningWithShutoff(0); break;
    case eShlReqPopupMenu:
    case eShlReqOwnerDrawnPopupMenu: HandleTrackPopupMenu(request); break;
    case eShlReqBirth: DoBirthDialog(request.index); break;
    case eShlReqGrowingUp: DoGrowingUpDialog(request.index); break;
    case eShlReqPerfectHappiness: DoPerfectHappinessDialog(request.index); break;
    case eShlReqLoadPicture: DoLoadPictureDialog(request.sprite); break;
    case eShlReqPetProfile:
        DoPetProfileDialog(request.index);
        if (Sprite_Case* carryingCase = Get_g_Case()) carryingCase->UpdateKoviNames();
        break;
    case eShlReqNotice: ShowPendingNotice(); break;
    case eShlReqNoticeWithTitle: ShowPendingNoticeWithTitle(); break;
    case eShlReqReAdopt: DoReAdoptPet(request.record); break;
    case eShlReqClose: HandleCloseRequest(static_cast<platform::WindowHandle>(request.index)); break;
    case eShlReqSavePets: KoviInfo::SavePendingPets(); break;
    default: break;
    }
}

void KoviApp::HandleTrackPopupMenu(const ShellRequest& request)
{
    CShlGlobals* shl = Get_ShlGlobals();
    if (!shl) return;
    shl->mPopupMenuUp = true;
    // A stage point: through the stage's place in its window to the screen, wherever the window stands.
    XPoint where(shl->mPopupPosition.x + shl->mStageOrigin.x, shl->mPopupPosition.y + shl->mStageOrigin.y);
    if (const platform::WindowSystem* windows = platform::Windows(); windows && shl->mHwndCurrent)
        where = windows->ClientToScreen(shl->mHwndCurrent, where);
    // There are no platform menus: every popup is one of our drawn menus, a plain one showing its first submenu.
    uint32_t menu = request.menu;
    if (request.kind == eShlReqPopupMenu)
        if (const XMenu* bar = XMenu::Find(request.menu)) menu = bar->GetSubMenu(0);
    if (g_WinMenu) g_WinMenu->TLTrackPopupMenu(menu, where, shl->mHwndCurrent);
    shl->mPopupPosition = XPoint();
    shl->mOwnerDrawnPopup = false;
    // The menu clears the flag when it closes; a menu that did not open leaves the buttons free.
    shl->mPopupMenuUp = g_WinMenu && g_WinMenu->IsMenuUp();
}

void KoviApp::HandleShlRequest_Photo()
{
    CDlgGlobals* dlg = Get_DlgGlobals();
    const CShlGlobals* shl = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!dlg || !shl || dlg->mPhotoLock) return;
    if (windows && windows->IsWindow(dlg->mPhotoDialog) && dlg->mPhotoDialogUp &&
        windows->ForegroundWindow() == shl->mHwndCurrent) {
        windows->BringToFront(dlg->mPhotoDialog);
        const auto answer = static_cast<uint32_t>(windows->SendMessage(dlg->mPhotoDialog, kMsgUserQuery, 0, 0));
        if ((answer >> 16) == kPhotoAnswerTag)
            windows->PostMessage(dlg->mPhotoDialog, platform::kMsgCommand, answer & 0xFFFF, 0);
        return;
    }
    dlg->mPhotoRequest = true;
}

bool KoviApp::HandleCloseRequest(platform::WindowHandle window)
{
    CShlGlobals* shl = Get_ShlGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!shl) return false;
    ++shl->mModalBoxCount;
    mLeftButton = mRightButton = false;
    const int answer = XMessageBox(shl->mMainWindow, KoviString(8375), "", kMbYesNo | kMbIconQuestion);
    --shl->mModalBoxCount;
    if (answer != kIdYes) return false;
    // A scene that may not be left takes the Yes and keeps the program running.
    if (const Area* area = g_Oberon.GetCurrentArea(); area && (area->GetFlags() & Area::kForbidsQuit)) return true;
    if (window != shl->mMainWindow || !windows) return false;
    windows->ShowWindow(window, platform::ShowCommand::kHide);
    SetWantToQuit();
    windows->DestroyWindow(window);
    return true;
}

void KoviApp::GoToWeb(int stringId)
{
    char full[CShlGlobals::kPathSize];
    CShlGlobals::MakeFullPath(KoviString(stringId).c_str(), full, sizeof full);
    const platform::ResolvedPath where = platform::ThePathResolver().ResolveForReading(full);
    std::string address;
    const bool read = where.Ok() && platform::ReadProfileString(where.path, "InternetShortcut", "URL", address);
    // A link to a section of the program's help opens the help: no browser starts, so there is nothing to confirm.
    const CShlGlobals* shl = Get_ShlGlobals();
    const std::string help = HelpFileName(shl ? shl->mRunMode : CShlGlobals::kRunModeKovi);
    const size_t mark = address.find('#');
    if (read && platform::SameNameIgnoringCase(address.substr(0, mark), help)) {
        ShowHelpTopic(mark == std::string::npos ? std::string() : address.substr(mark + 1));
        return;
    }
    CDlgGlobals* dlg = Get_DlgGlobals();
    if (dlg && dlg->mConfirmWebLaunch && !GetWebConfirmationDialog()) return;
    ErrorType error = kErrNone;
    std::string detail = full;
    if (!where.Ok()) {
        error = kErrUrlFileNotFound;
    } else if (read && address.size() > 1 && address[0] == '\\') {
        // Our own pages ship under the program's root and are named from it.
        const platform::ResolvedPath page = platform::ThePathResolver().ResolveForReading(address);
        if (!page.Ok()) {
            error = kErrUrlFileNotFound;
            detail = address;
        } else if (!platform::OpenLocalPage(page.path)) {
            error = kErrBrowserLaunch;
        }
    } else if (!read || !platform::IsWebAddress(address)) {
        error = kErrBrowserLaunch; // only web addresses are opened
    } else if (!platform::OpenWebAddress(address)) {
        error = kErrNoWebBrowser;
    }
    if (error != kErrNone) WarnErr::ErrorMessageStr(error, detail.c_str(), 5506, 5505);
}

// The companion program has no counterpart on this platform: it is reported as not found.
// The companion program is not made for this platform: the user is told so, not sent looking for its file.
void KoviApp::DoIDM_WEB_PUBLISHER()
{
    constexpr ErrorType kErrNotInThisVersion = static_cast<ErrorType>(83);
    WarnErr::ErrorMessageStr(kErrNotInThisVersion, "Kovi Publisher", 5545, 5546);
}

// The web play kit is not made for this platform: the user is told so, not that a file went missing for lack of
// memory or disk space.
void KoviApp::DoIDM_WEB_DORAZUV()
{
    constexpr ErrorType kErrNotInThisVersion = static_cast<ErrorType>(83);
    WarnErr::ErrorMessageStr(kErrNotInThisVersion, "The Web Play Kit", 5551, 5552);
}
