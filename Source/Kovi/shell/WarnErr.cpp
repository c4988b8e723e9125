#include "Kovi/shell/WarnErr.h"

#include "Engine/KoviStrings.h"
#include "Platform/Trace.h"

int WarnErr::ErrorMessageStr(ErrorType error, const char* text, int titleId, int, unsigned long, bool clear)
{
    const char* title = KoviStringTableLookup(titleId);
    platform::Trace(platform::kTraceWarning, "%s: error %d (%s)", title ? title : "", int(error), text ? text : "");
    if (clear) XApex::ClearError();
    return -1;
}
