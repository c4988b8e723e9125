#include "Kovi/dialogs/Wintrfce.h"

#include "Engine/core/XStrings.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/shell/ProgramName.h"
#include "Platform/Trace.h"

#include <string>

namespace {

void NotYet(const char* what, int number = -1)
{
    platform::Trace(platform::kTraceShell, "### %s (%d) is not available yet", what, number);
}

} // namespace

int DoStringMessageBox(uint32_t owner, int stringId, const char* title, unsigned style)
{
    char message[1024];
    GetKoviString(stringId, message, sizeof message);
    return XMessageBox(owner, message, title ? title : "", style);
}

platform::WindowHandle DoImportKoviIIWaitDialog(int count)
{
    NotYet("The import wait box", count);
    return platform::kNoWindow;
}
