/*
 * Builds the text of error and warning boxes from the string table and shows them, or queues them
 * while a frame is drawn. Errors go through RaiseBox and warnings through
 * WarningMessageWithShutoff; both leave the error and its two details in XApex, from where the
 * code that shows the box reads them. A queued box keeps its own copy of that state and pushes one
 * shell request. EngineErrorMessage and EngineWarningWithShutoff later take the oldest entry, put
 * its state back into XApex and show it.
 */
#include "Kovi/shell/WarnErr.h"

#include "Platform/PathResolver.h"

#include "Engine/core/XStrings.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XDialog.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/shell/KoviApp.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

namespace {

// One box that waits for the end of the frame, with everything it shows.
struct DeferredBox {
    int titleId = 0;
    int textId = 0;
    uint32_t style = 0;
    ErrorType error = kErrNone;
    // For an error these are the two raw details; for a warning detail1 is the finished text and
    // detail2 the title.
    std::string detail1;
    std::string detail2;
    // The caller's setting, written when the dialog ends, so it must outlive the queue entry.
    // Errors leave it null.
    bool* show = nullptr;
};

// Each waits for its own shell request; a later box never takes an earlier one's place.
std::deque<DeferredBox> g_errors;
std::deque<DeferredBox> g_warnings;

// Either flag is enough. Globals that do not exist count as not running.
bool ScreenSaverRuns()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    const CSSvGlobals* ssv = Get_SSvGlobals();
    return (shl && shl->mScreenSaverRunning) || (ssv && ssv->mRunning);
}

std::string LoadString(int id, size_t size)
{
    // The buffer is cut back to its first zero. A string that fills it completely still ends at
    // the terminator std::string keeps behind its data.
    std::string text(size, '\0');
    GetKoviString(id, text.data(), size);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The error's own line: its format filled with the two details.
std::string ErrorLine(ErrorType error, const char* detail1, const char* detail2, size_t formatSize)
{
    // Both details are passed each time; a format with fewer "%s" leaves the rest unused, and a
    // null detail fills in as nothing.
    const std::string format = LoadString(kErrorStringBase + error, formatSize);
    char line[1024];
    FormatTableText(format.c_str(), {detail1, detail2}, line, sizeof line);
    return line;
}

void BeginModalBox()
{
    // Must be paired with EndModalBox, which takes back only the box count. Both mouse buttons are
    // marked as up, and m_SkipTimerMsg stays raised after the box has closed.
    if (CShlGlobals* shl = Get_ShlGlobals()) ++shl->mModalBoxCount;
    KoviApp& app = GetKoviApp();
    app.mLeftButton = app.mRightButton = false;
    if (CDlgGlobals* dlg = Get_DlgGlobals()) ++dlg->m_SkipTimerMsg;
}

void EndModalBox()
{
    if (CShlGlobals* shl = Get_ShlGlobals()) --shl->mModalBoxCount;
}

// Stores the error and its details, then shows it now or after the frame.
int RaiseBox(ErrorType error, const char* detail1, const char* detail2, int titleId, int textId, uint32_t style,
             bool clear)
{
    // The state is set before the choice, since ShowErrorBox takes the error and details from
    // XApex and not as arguments. `clear` matters only for a box shown at once: a queued one is
    // cleared when EngineErrorMessage shows it, and until then the error stays current.
    XApex::theirError = error;
    XApex::SetParamString1(detail1 ? detail1 : "");
    XApex::SetParamString2(detail2 ? detail2 : "");
    if (!GetKoviApp().mInFrame)
        return WarnErr::ShowErrorBox(titleId, textId, style == WarnErr::kDefaultStyle ? kMbIconStop : style, clear);
    // The details are copied into the entry because the next error raised in the same frame
    // overwrites the ones in XApex.
    g_errors.push_back({titleId, textId, style == WarnErr::kDefaultStyle ? 0u : style, error,
                        XApex::theirErrorParamString1, XApex::theirErrorParamString2, nullptr});
    // One request for each entry. CommandList::Push never merges box requests, so the queue and
    // the requests stay in step.
    ShellRequest request;
    request.kind = eShlReqErrorBox;
    GetKoviApp().mCommandList.Push(request);
    return WarnErr::kDeferred;
}

struct WarningFlags {
    bool twoButtons = false;
    bool okCancel = false;
    bool retryCancel = false;
    bool topmost = false;
};

// Style 4 asks for YES and NO, style 1 for OK and Cancel, and with neither bit the dialog has a
// single OK. Bit 0x40000 puts it above other windows.
WarningFlags FlagsOf(uint32_t style)
{
    WarningFlags f;
    f.twoButtons = (style & 4) != 0;
    f.okCancel = (style & 1) != 0;
    f.retryCancel = (style & 5) == 5;
    f.topmost = (style & 0x40000) != 0;
    return f;
}

// The OK button overlaps YES and NO (122 to 198 against 80 to 155 and 165 to 240), so the kInit
// step has to hide one set. The height is only a start; kInit fits it to the text.
XDialogTemplate WarningTemplate()
{
    XDialogTemplate t;
    t.id = WarnErr::kWarningTemplate;
    t.title = "Warning";
    t.width = 320;
    t.height = 163;
    t.controls = {
        {WarnErr::kWarningText, XControlKind::kStatic, {12, 12, 308, 92}, ""},
        {WarnErr::kWarningSwitch, XControlKind::kCheckBox, {12, 100, 308, 116}, "Don't Show this Message Again"},
        {WarnErr::kWarningYes, XControlKind::kButton, {80, 128, 155, 151}, "YES"},
        {WarnErr::kWarningOk, XControlKind::kButton, {122, 128, 198, 151}, "OK", true},
        {WarnErr::kWarningNo, XControlKind::kButton, {165, 128, 240, 151}, "NO"},
    };
    return t;
}

// The warning dialog: its text is detail 1 and its title detail 2; the switch follows the check box.
int RunWarningDialog(uint32_t style, bool* show)
{
    const WarningFlags flags = FlagsOf(style);
    // Copied before the dialog runs, so an error raised while it is open cannot change what it
    // shows.
    const std::string text = XApex::theirErrorParamString1, title = XApex::theirErrorParamString2;
    // Each way of ending the dialog goes through here. The check box is read before the dialog is
    // ended, and ticking it sets *show to false.
    auto finish = [show](XDialog& d, int result) {
        if (show) *show = !d.IsItemChecked(WarnErr::kWarningSwitch);
        CleanEndDialog(d, result);
    };
    const CShlGlobals* shl = Get_ShlGlobals();
    const platform::WindowHandle owner = shl ? shl->mHwndCurrent : platform::kNoWindow;
    return XDialog::RunModal(WarningTemplate(), [&](XDialog& d, XDialogEvent event, int id) {
        switch (event) {
        case XDialogEvent::kInit: {
            d.CheckItem(WarnErr::kWarningSwitch, false);
            d.SetItemText(WarnErr::kWarningText, text);
            d.SetTitle(title);
            d.SetTopmost(flags.topmost);
            if (!flags.twoButtons && !flags.okCancel) {
                d.ShowItem(WarnErr::kWarningYes, false);
                d.ShowItem(WarnErr::kWarningNo, false);
            } else {
                d.ShowItem(WarnErr::kWarningOk, false);
            }
            if (flags.okCancel) {
                d.SetItemText(WarnErr::kWarningYes, "OK");
                d.SetItemText(WarnErr::kWarningNo, "Cancel");
            } else if (flags.retryCancel) {
                d.SetItemText(WarnErr::kWarningYes, "Retry");
                d.SetItemText(WarnErr::kWarningNo, "Cancel");
            }
            // The text control takes the text's height; the dialog and the controls below follow.
            XRect r = d.ItemRect(WarnErr::kWarningText);
            // With the text control 80 high and a text of 30, wanted is 34 and saved 46: the
            // buttons and the switch move up by 46 and the dialog loses 46. A text of 100 gives
            // -24, and everything moves down and grows instead.
            const int wanted = XDialog::MeasureText(text, r.Width()) + 4;
            const int saved = r.Height() - wanted;
            d.MoveItem(WarnErr::kWarningText, XRect(r.left, r.top, r.right, r.top + wanted));
            for (int item : {WarnErr::kWarningYes, WarnErr::kWarningOk, WarnErr::kWarningNo, WarnErr::kWarningSwitch}) {
                XRect m = d.ItemRect(item);
                m.Offset(0, -saved);
                d.MoveItem(item, m);
            }
            d.Resize(d.Width(), d.Height() - saved);
            return true;
        }
        case XDialogEvent::kCommand: {
            // The answers use the usual message box numbers: 1 for OK, 2 for Cancel, 6 for Yes and
            // 7 for No. An id that is not one of the three buttons, such as the switch, is left
            // unhandled.
            int result;
            if (id == WarnErr::kWarningOk)
                result = 1;
            else if (id == WarnErr::kWarningYes)
                result = flags.okCancel ? 1 : flags.retryCancel ? 4 : 6;
            else if (id == WarnErr::kWarningNo)
                result = flags.okCancel || flags.retryCancel ? 2 : 7;
            else
                return false;
            finish(d, result);
            return true;
        }
        case XDialogEvent::kClose:
            // Closing the window counts as No for a YES and NO box, and otherwise as 2, also when
            // OK is the only button.
            finish(d, flags.twoButtons ? 7 : 2);
            return true;
        default:
            return false;
        }
    }, owner, static_cast<intptr_t>(style));
}

} // namespace

bool FormatTableText(const char* format, std::initializer_list<const char*> args, char* out, size_t size)
{
    if (!out || size == 0) return false;
    // Emptied first, so that a null format leaves an empty text behind and not old contents.
    out[0] = 0;
    if (!format) return false;
    std::string filled;
    const char* const* next = args.begin();
    bool ok = true;
    for (const char* p = format; *p && ok; ++p) {
        if (*p != '%') {
            filled += *p;
            continue;
        }
        // With the one argument "x", "%s at 5%%" becomes "x at 5%", while "%s at %d" is refused at
        // the "%d". A lone "%" at the end is refused too, as the terminator follows it. A null
        // argument still uses up its "%s".
        if (p[1] == '%') {
            filled += '%';
            ++p;
        } else if (p[1] == 's' && next != args.end()) {
            filled += *next ? *next : "";
            ++next;
            ++p;
        } else {
            ok = false;
        }
        // Whatever follows would be cut by the copy below, so it is not looked at; a bad
        // conversion beyond this point does not refuse the format.
        if (filled.size() >= size) break;
    }
    if (!ok) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: message format refused, shown as it stands: %s", format);
        filled = format;
    }
    SafeStringCopy(out, filled.c_str(), size);
    return ok;
}

int WarnErr::ShowErrorBox(int titleId, int textId, uint32_t style, bool clear)
{
    // When no box is shown the error stays current, even if `clear` is set.
    if (!Get_ShlGlobals() || ScreenSaverRuns()) return kNotShown;
    const std::string title = LoadString(titleId, 256);
    std::string text = LoadString(textId, 1024);
    text += ErrorLine(XApex::theirError, XApex::theirErrorParamString1, XApex::theirErrorParamString2, 512);
    BeginModalBox();
    const int result = XMessageBox(platform::kNoWindow, text, title, style | kMbTaskModal);
    EndModalBox();
    if (clear) XApex::ClearError();
    return result;
}

int WarnErr::ErrorMessage(ErrorType error, int titleId, int textId, uint32_t style, bool clear)
{
    return RaiseBox(error, nullptr, nullptr, titleId, textId, style, clear);
}

int WarnErr::ErrorMessageInt(ErrorType error, int number, int titleId, int textId, uint32_t style, bool clear)
{
    // Sixteen bytes hold the longest 32-bit number, "-2147483648", and its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    return RaiseBox(error, text, nullptr, titleId, textId, style, clear);
}

int WarnErr::ErrorMessageStr(ErrorType error, const char* text, int titleId, int textId, uint32_t style, bool clear)
{
    return RaiseBox(error, text, nullptr, titleId, textId, style, clear);
}

int WarnErr::BreedModuleMissing(uint32_t loadFlags, const char* moduleName, const char* shownName,
                                 const char* breedName)
{
    constexpr uint32_t kStockBreedFlag = 0x1;
    constexpr int kBreedFileTitle = 5530;
    constexpr int kBreedFileText = 5531;
    // The file where the program looked for it, as this system writes paths.
    const platform::ResolvedPath where = platform::ThePathResolver().ResolveForReading(moduleName ? moduleName : "");
    // If the path cannot be resolved, the name is shown as it was given.
    std::string file = where.path.empty() ? std::string(moduleName ? moduleName : "") : where.path.string();
    // The message's format goes on from here with ") is needed to bring ... out to play".
    file = (breedName && *breedName ? "The breed file of " + std::string(breedName) + " (" : std::string("The breed file (")) +
           file;
    return ErrorMessageStr2(loadFlags & kStockBreedFlag ? kErrBreedFileMissingOriginal : kErrBreedFileMissingAdded,
                            file.c_str(), shownName, kBreedFileTitle, kBreedFileText);
}

int WarnErr::ErrorMessageStr2(ErrorType error, const char* text1, const char* text2, int titleId, int textId,
                              uint32_t style, bool clear)
{
    return RaiseBox(error, text1, text2, titleId, textId, style, clear);
}

// Reports whatever theirError holds, so Cleanup puts the exit error back there before it calls
// this.
int WarnErr::CantRunMessage() { return ShowErrorBox(5500, 5501, kMbIconStop | kMbTopmost, true); }

int WarnErr::EngineErrorMessage()
{
    if (g_errors.empty()) return kNotShown;
    // Taken off the queue before the box opens, so a call made while it is open gets the next
    // entry. An entry whose box is then refused for the screen saver is gone.
    DeferredBox box = std::move(g_errors.front());
    g_errors.pop_front();
    XApex::theirError = box.error;
    XApex::SetParamString1(box.detail1.c_str());
    XApex::SetParamString2(box.detail2.c_str());
    return ShowErrorBox(box.titleId, box.textId, box.style, true);
}

int WarnErr::WarningMessageWithShutoff(ErrorType error, int titleId, int textId, bool* show, uint32_t style,
                                       const char* text1, const char* text2, int number)
{
    if (ScreenSaverRuns()) return kNotShown;
    XApex::theirError = error;
    // A warning that is switched off still clears the error, so it does not remain the current
    // one.
    if (show && !*show) {
        XApex::ClearError();
        return kNotShown;
    }
    std::string text = LoadString(textId, 1024);
    // The number is used only when both texts are null; its default then shows as "0".
    if (!text1 && !text2) {
        char numberText[16];
        std::snprintf(numberText, sizeof numberText, "%d", number);
        text += ErrorLine(error, numberText, nullptr, 1024);
    } else {
        text += ErrorLine(error, text1, text2, 1024);
    }
    // From here the two details hold the finished text and title, which is what RunWarningDialog
    // expects. The raw details had to go into ErrorLine first.
    XApex::SetParamString1(text.c_str());
    XApex::SetParamString2(LoadString(titleId, 256).c_str());

    if (GetKoviApp().mInFrame) {
        g_warnings.push_back({titleId, textId, 0, error, XApex::theirErrorParamString1, XApex::theirErrorParamString2, show});
        ShellRequest request;
        request.kind = eShlReqWarningBox;
        GetKoviApp().mCommandList.Push(request);
        return kDeferred;
    }
    if (ScreenSaverRuns()) return kNotShown;
    BeginModalBox();
    // kDefaultStyle contains bit 0x40000, so passing it on as it stands would make the dialog
    // topmost.
    const int result = RunWarningDialog(style == kDefaultStyle ? 0 : style, show);
    EndModalBox();
    XApex::ClearError();
    return result;
}

int WarnErr::EngineWarningWithShutoff(uint32_t style)
{
    // The screen saver is checked before an entry is taken, so the warning stays queued, unlike an
    // error in EngineErrorMessage.
    if (ScreenSaverRuns() || g_warnings.empty()) return kNotShown;
    DeferredBox box = std::move(g_warnings.front());
    g_warnings.pop_front();
    XApex::theirError = box.error;
    XApex::SetParamString1(box.detail1.c_str());
    XApex::SetParamString2(box.detail2.c_str());
    BeginModalBox();
    const int result = RunWarningDialog(style, box.show);
    EndModalBox();
    XApex::ClearError();
    return result;
}

int WarnErr::SmartMessageBox(platform::WindowHandle owner, int formatId, int titleId, uint32_t style,
                             std::initializer_list<const char*> args)
{
    if (ScreenSaverRuns()) return kNotShown;
    if (GetKoviApp().mInFrame) return kDeferred;
    const std::string title = LoadString(titleId, 256);
    const std::string format = LoadString(formatId, 512);
    char text[1024];
    FormatTableText(format.c_str(), args, text, sizeof text);
    // This path does not use BeginModalBox: the box count and the mouse buttons are left alone.
    if (CDlgGlobals* dlg = Get_DlgGlobals()) ++dlg->m_SkipTimerMsg;
    return XMessageBox(owner, text, title, style);
}

size_t WarnErr::PendingErrors() { return g_errors.size(); }

size_t WarnErr::PendingWarnings() { return g_warnings.size(); }

// Also drops the entries' pointers to callers' settings, so it runs before DeleteGlobals. Requests
// already pushed do no more: the two Engine functions answer kNotShown on an empty queue.
void WarnErr::ForgetPending()
{
    g_errors.clear();
    g_warnings.clear();
}
