// How the engine puts an error or a warning in front of the user. The shell installs its message boxes at
// start-up; until then nothing is shown and the caller goes on as after a dismissed box.
#pragma once
#include "Engine/core/XApex.h"

#include <cstdint>

class XUserMessages {
public:
    virtual ~XUserMessages() = default;
    virtual int ErrorMessageStr(ErrorType error, const char* text, int titleId, int textId, uint32_t style,
                                bool clear) = 0;
    virtual int WarningMessageWithShutoff(ErrorType error, int titleId, int textId, bool* show, uint32_t style) = 0;
    // A box whose text is string `stringId` under the given title.
    virtual int StringMessageBox(uint32_t owner, int stringId, const char* title, unsigned style) = 0;

    static XUserMessages* Get() { return theirMessages; }
    static void Install(XUserMessages* messages) { theirMessages = messages; }

private:
    static inline XUserMessages* theirMessages = nullptr;
};
