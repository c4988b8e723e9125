#include "Kovi/shell/WarnErr.h"

#include "Engine/KoviStrings.h"
#include "Platform/Trace.h"

// Until the boxes exist, errors and warnings go to the trace.
int WarnErr::ErrorMessageStr(ErrorType error, const char* text, int titleId, int textId, unsigned long style, bool clear)
{
    (void)style;
    const char* title = KoviStringTableLookup(titleId);
    const char* intro = KoviStringTableLookup(textId);
    const char* message = KoviStringTableLookup(kErrorStringBase + error);
    platform::Trace(platform::kTraceWarning, "Error %d: %s: %s%s [%s]", int(error), title ? title : "", intro ? intro : "",
                    message ? message : "", text ? text : "");
    if (clear) XApex::ClearError();
    return -1;
}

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
