/*
 * Shows a message box whose text comes from the string table, and a modeless wait box that stays
 * up while pets are brought in from Kovi II.
 */
#include "Kovi/dialogs/Wintrfce.h"

#include "Engine/core/XStrings.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/shell/ProgramName.h"
#include "Platform/Trace.h"

#include <memory>
#include <string>

namespace {

constexpr int kImportWaitTemplate = 169, kImportWaitText = 1137, kImportWaitFolder = 1138;

} // namespace

int DoStringMessageBox(uint32_t owner, int stringId, const char* title, unsigned style)
{
    char message[1024];
    GetKoviString(stringId, message, sizeof message);
    return XMessageBox(owner, message, title ? title : "", style);
}

platform::WindowHandle DoImportKoviIIWaitDialog(int count)
{
    // Static because a modeless box has to live on after this function returns.
    static std::unique_ptr<XDialog> box;
    // The last box goes before anything else, so a call with a count of 0 or less simply closes
    // it. There is one such box at a time.
    box.reset();
    if (count <= 0) return platform::kNoWindow;
    XDialogTemplate layout;
    if (!FindDialogTemplate(kImportWaitTemplate, layout)) return platform::kNoWindow;
    // The search's wait box, without its Cancel: bringing the pets in cannot be stopped halfway.
    layout.title = "Please Wait";
    box = XDialog::CreateModeless(layout, [count](XDialog& d, XDialogEvent e, int) {
        if (e != XDialogEvent::kInit) return e == XDialogEvent::kClose;
        d.SetItemText(kImportWaitText, "Kovi 5 is bringing in your Kovi from Kovi II (" + std::to_string(count) +
                                           "). Please wait.");
        d.ShowItem(kImportWaitFolder, false);
        // Item 2 is the Cancel button of the borrowed template.
        d.ShowItem(2, false);
        return true;
    });
    box->Show(false);
    return box->HostWindow();
}
