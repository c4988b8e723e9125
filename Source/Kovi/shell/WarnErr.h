// Numbered errors and warnings shown to the user. Error n's message is string 5599 + n filled with the two
// detail texts. No box shows in a screen-saver run (answer -1); a box asked for while a frame is drawn waits as
// a shell request and shows after the frame (answer -2). Warnings have a "Don't Show this Message Again" switch
// that the caller keeps in a setting.
#pragma once
#include "Engine/core/XApex.h"
#include "Platform/WindowMessages.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

class XDialog;
enum class XDialogEvent;

class WarnErr {
public:
    // Asks for the usual style: the stop icon when shown at once, 0 when deferred.
    static constexpr uint32_t kDefaultStyle = 0x84A50000u;
    static constexpr int kNotShown = -1;
    static constexpr int kDeferred = -2;

    // The warning dialog (template 176) and its controls.
    static constexpr int kWarningTemplate = 176;
    static constexpr int kWarningText = 1106;
    static constexpr int kWarningSwitch = 1105;
    static constexpr int kWarningOk = 1;
    static constexpr int kWarningYes = 6;
    static constexpr int kWarningNo = 7;

    static int ShowErrorBox(int titleId, int textId, uint32_t style, bool clear);
    static int ErrorMessage(ErrorType error, int titleId, int textId, uint32_t style = kDefaultStyle,
                            bool clear = true);
    static int ErrorMessageInt(ErrorType error, int number, int titleId, int textId, uint32_t style = kDefaultStyle,
                               bool clear = true);
    static int ErrorMessageStr(ErrorType error, const char* text, int titleId, int textId,
                               uint32_t style = kDefaultStyle, bool clear = true);
    static int ErrorMessageStr2(ErrorType error, const char* text1, const char* text2, int titleId, int textId,
                                uint32_t style = kDefaultStyle, bool clear = true);
    // The box for a breed module that could not build its pet: its full path and the name shown, as error 45 for a
    // breed that came with the program (flag 0x1 of its load record) or 46 for one added later.
    // The module's real path is named, and the breed when it is given.
    static int BreedModuleMissing(uint32_t loadFlags, const char* moduleName, const char* shownName,
                                  const char* breedName = nullptr);
    // The box that says why the program could not run (the current error).
    static int CantRunMessage();
    // Shows the oldest error box that waited for the end of a frame.
    static int EngineErrorMessage();
    static int WarningMessageWithShutoff(ErrorType error, int titleId, int textId, bool* show,
                                         uint32_t style = kDefaultStyle, const char* text1 = nullptr,
                                         const char* text2 = nullptr, int number = 0);
    // Shows the oldest warning that waited for the end of a frame.
    static int EngineWarningWithShutoff(uint32_t style);
    // A message box whose text is string `formatId` filled with `args` (texts for its %s).
    static int SmartMessageBox(platform::WindowHandle owner, int formatId, int titleId, uint32_t style,
                               std::initializer_list<const char*> args = {});

    // Boxes waiting for the end of a frame; dropped at shutdown.
    static size_t PendingErrors();
    static size_t PendingWarnings();
    static void ForgetPending();
};

// Fills a format that comes from a replaceable string table: only "%s" (one per argument given) and "%%" are
// taken. A format with any other conversion, or more "%s" than arguments, is refused: `out` then holds the
// format's text as it stands and the answer is false. The result is always cut to fit `size`.
bool FormatTableText(const char* format, std::initializer_list<const char*> args, char* out, size_t size);
