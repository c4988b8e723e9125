/*
 * Shows the help text for the current run mode in one modeless viewer and can scroll it to a
 * section. DoHelpThing picks the file, reads it with its line ends made uniform, and has the text
 * broken to the edit's width when the dialog starts. ShowHelpTopic and HelpViewerTopLine then work
 * on the text as the edit holds it, not on the file, so that their line numbers agree with the
 * edit's scroll position.
 */
#include "Kovi/dialogs/HelpViewer.h"

#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XDialog.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/PetBoxSupport.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

using namespace petbox;

namespace {

constexpr int kHelpTemplate = 962;
constexpr int kHelpText = 10;
constexpr size_t kMostText = 32767;
constexpr char kHelpFile[] = "\\Help\\Kovi 5 Help.txt";

std::unique_ptr<XDialog>& Viewer()
{
    static std::unique_ptr<XDialog> viewer;
    return viewer;
}

} // namespace

std::string HelpFileName(int runMode)
{
    const int id = runMode == CShlGlobals::kRunModeMauk ? 7857 : runMode == CShlGlobals::kRunModeRuvo ? 7856 : 7858;
    return Text(id, kHelpFile).substr(0, 260);
}

// Drops each '\r' and writes each '\n' as "\r\n", so "a\nb" and "a\r\nb" both come out as
// "a\r\nb". A file that can't be resolved or opened gives an empty string.
std::string ReadHelpText(const std::string& fileName)
{
    const platform::ResolvedPath where = platform::ThePathResolver().ResolveForReading(fileName);
    if (!where.Ok()) return {};
    std::ifstream in(where.path, std::ios::binary);
    std::string text;
    char c;
    while (text.size() < kMostText && in.get(c)) {
        if (c == '\r') continue;
        if (c == '\n') {
            // Stops here rather than keep half a line end: at 32766 characters the pair would pass
            // the limit of 32767.
            if (text.size() + 2 > kMostText) break;
            text += "\r\n";
        } else {
            text += c;
        }
    }
    return text;
}

bool HelpViewerIsOpen() { return Viewer() && !Viewer()->HasEnded(); }

// Any nonzero value closes. An ended viewer is dropped first, so the next opening builds a new one
// and reads the file again.
void DoHelpThing(int close)
{
    std::unique_ptr<XDialog>& viewer = Viewer();
    if (viewer && viewer->HasEnded()) viewer.reset();
    if (close) {
        viewer.reset();
        return;
    }
    if (viewer) {
        viewer->Show(false, true);
        return;
    }
    XDialogTemplate layout;
    if (!FindDialogTemplate(kHelpTemplate, layout)) return;
    const CShlGlobals* shl = Get_ShlGlobals();
    const std::string file = HelpFileName(shl ? shl->mRunMode : CShlGlobals::kRunModeKovi);
    const std::string text = ReadHelpText(file);
    platform::Trace(platform::kTraceShell, "Help (%d) opens %s", close, file.c_str());
    // The text is captured by value because the modeless dialog outlives this call.
    viewer = XDialog::CreateModeless(layout, [text](XDialog& d, XDialogEvent e, int id) {
        if (e == XDialogEvent::kInit) {
            d.SetEditLimit(kHelpText, XDialog::kEditMaxLimit);
            // The edit does not wrap: the paragraphs are broken to its width here, inside its frame and margin.
            d.SetItemText(kHelpText, XDialog::WrapLines(text, d.ItemRect(kHelpText).Width() - 6, "\r\n"));
            return true;
        }
        if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && (id == 1 || id == 2))) {
            d.End(0);
            return true;
        }
        return false;
    });
    // The user asked for it: it shows at once and takes the keys.
    if (viewer) viewer->Show(false, true);
}

namespace {

// The lines of the viewer's text as it holds them, line ends taken off.
std::vector<std::string> ShownLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        lines.push_back(std::move(line));
        // The last piece has no '\n' after it, so even an empty text yields one line.
        if (end == std::string::npos) return lines;
        at = end + 1;
    }
}

} // namespace

void ShowHelpTopic(const std::string& topic)
{
    DoHelpThing(0);
    XDialog* viewer = Viewer().get();
    if (!viewer || topic.empty()) return;
    const std::vector<std::string> lines = ShownLines(viewer->ItemText(kHelpText));
    for (size_t line = 0; line < lines.size(); ++line)
        if (platform::SameNameIgnoringCase(lines[line], topic)) {
            viewer->ScrollEdit(kHelpText, int(line) - viewer->EditScroll(kHelpText));
            return;
        }
    platform::Trace(platform::kTraceWarning, "Help: no section \"%s\"", topic.c_str());
}

std::string HelpViewerTopLine()
{
    if (!HelpViewerIsOpen()) return {};
    const std::vector<std::string> lines = ShownLines(Viewer()->ItemText(kHelpText));
    const size_t top = size_t(std::max(0, Viewer()->EditScroll(kHelpText)));
    return top < lines.size() ? lines[top] : std::string();
}
