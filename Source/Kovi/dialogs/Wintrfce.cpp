#include "Kovi/dialogs/Wintrfce.h"

#include "Engine/XStrings.h"
#include "Platform/Trace.h"

// Until the dialog toolkit exists the box is only traced, and answers OK.
int DoStringMessageBox(uint32_t, int stringId, const char* text, unsigned)
{
    char message[512];
    GetKoviString(stringId, message, sizeof message);
    platform::Trace(platform::kTraceShell, "#### Message box \"%s\": %s", message, text ? text : "");
    return 1;
}
