// The one door through which numbered errors and warnings reach the user.
#pragma once
#include "Engine/XApex.h"

class WarnErr {
public:
    // Error box with detail 1 = text. Answers the box's result, -1 when nothing was shown.
    static int ErrorMessageStr(ErrorType error, const char* text, int titleId, int textId, unsigned long style,
                               bool clear);
    // A warning the user can switch off for good: `show` is the caller's setting. Answers the box's result,
    // -1 when nothing was shown.
    static int WarningMessageWithShutoff(ErrorType error, int titleId, int textId, bool* show, unsigned style,
                                         const char* text1, const char* text2, int number);
};
