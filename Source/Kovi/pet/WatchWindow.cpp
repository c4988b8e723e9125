/*
 * Keeps lines of text and mirrors them into a modeless dialog while one is open. SetLine stores
 * the text first and then updates the dialog, so InitWatchWindow can fill a newly opened box with
 * lines set earlier. The placement is loaded on opening and saved by the destructor under the same
 * two keys.
 */
#include "Kovi/pet/WatchWindow.h"

#include "Engine/ui/XDialog.h"
#include "Kovi/dialogs/DeveloperDialogs.h"

#include <cstdarg>
#include <cstdio>

WatchWindow::WatchWindow() = default;

WatchWindow::~WatchWindow()
{
    if (mDialog) SaveDeveloperWindowPlacement(*mDialog, mLocationKey.c_str(), mMinimizedKey.c_str());
}

void WatchWindow::InitWatchWindow(short id, int top)
{
    mLocationKey = "Watch Window " + std::to_string(id) + " Location";
    mMinimizedKey = "Watch Window " + std::to_string(id) + " Minimized";
    XDialogTemplate layout;
    if (mDialog || !GetDeveloperDialogTemplate(kWatchDialogTemplate, layout)) return;
    mDialog = XDialog::CreateModeless(layout, nullptr);
    // A dialog without a host window is dropped, so the rest of the class treats the window as
    // closed.
    if (mDialog->HostWindow() == platform::kNoWindow) {
        mDialog.reset();
        return;
    }
    for (int line = 0; line < GetLineCount(); ++line) mDialog->SetItemText(kWatchLineBase + line, mLines[size_t(line)]);
    XRect saved = LoadDeveloperWindowRect(mLocationKey.c_str());
    // With nothing saved the box stands where its layout puts it, and a given top still moves it.
    const bool none = saved.right == saved.left;
    if (none) saved = mDialog->ScreenRect();
    if (top != -1) {
        // Bottom moves before top is overwritten: 100 to 300 with top 50 becomes 50 to 250, still
        // 200 high.
        saved.bottom += top - saved.top;
        saved.top = top;
    }
    mRect = saved;
    if (!none || top != -1) mDialog->MoveTo({mRect.left, mRect.top});
    mDialog->Show(LoadDeveloperWindowMinimised(mMinimizedKey.c_str()));
}

void WatchWindow::SetLine(int line, const char* format, ...)
{
    if (line < 0 || line >= kMostLines || !format) return;
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (size_t(line) >= mLines.size()) mLines.resize(size_t(line) + 1);
    mLines[size_t(line)] = text;
    if (mDialog) mDialog->SetItemText(kWatchLineBase + line, text);
}

const std::string& WatchWindow::GetLine(int line) const
{
    static const std::string none;
    return line >= 0 && size_t(line) < mLines.size() ? mLines[size_t(line)] : none;
}

XRect WatchWindow::GetRect() const { return mDialog ? mDialog->ScreenRect() : XRect(); }
