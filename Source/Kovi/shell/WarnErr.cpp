#include "Kovi/shell/WarnErr.h"

#include "Engine/KoviStrings.h"
#include "Platform/Trace.h"

// Until the warning dialog exists the warning goes to the trace; the error is handled either way.
int WarnErr::WarningMessageWithShutoff(ErrorType error, int titleId, int textId, bool* show, unsigned style,
                                       const char* text1, const char* text2, int number)
{
    (void)style;
    XApex::theirError = error;
    if (!show || *show) {
        const char* title = KoviStringTableLookup(titleId);
        const char* text = KoviStringTableLookup(textId);
        const char* message = KoviStringTableLookup(kErrorStringBase + error);
        platform::Trace(platform::kTraceWarning, "Warning %d: %s: %s%s [%s %s %d]", int(error), title ? title : "",
                        text ? text : "", message ? message : "", text1 ? text1 : "", text2 ? text2 : "", number);
    }
    XApex::ClearError();
    return -1;
}
