/*
 * Posts a private message to the photo dialog's window if that window still exists; returns false,
 * with nothing posted, when any step towards it fails.
 */
#include "Kovi/dialogs/PhotoDialogNotice.h"

#include "Engine/files/XPlatGlobals.h"
#include "Platform/WindowMessages.h"
#include "Platform/WindowSystem.h"

bool NotifyPhotoDialogHostLeft()
{
    const CDlgGlobals* dlg = Get_DlgGlobals();
    platform::WindowSystem* windows = platform::Windows();
    if (!dlg || !dlg->mPhotoDialog || !windows || !windows->IsWindow(dlg->mPhotoDialog)) return false;
    windows->PostMessage(dlg->mPhotoDialog, platform::kMsgPrivateFirst, platform::kPrivateMarker, 0);
    return true;
}
