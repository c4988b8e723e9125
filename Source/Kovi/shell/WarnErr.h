// The one door through which numbered errors and warnings reach the user. Only the call the engine
// makes so far is here; the boxes themselves come with the shell's dialogs.
#pragma once
#include "Engine/XApex.h"

class WarnErr {
public:
    // Error box with detail 1 = text: answers the box's result, -1 when no box was shown.
    static int ErrorMessageStr(ErrorType error, const char* text, int titleId, int textId, unsigned long style,
                               bool clear);
};
