/*
 * Turns the text form of a dialog into an XDialogTemplate, from a string or from a module's
 * resource. LoadDialogLayout fetches the bytes and hands them to ParseDialogLayout, which walks
 * them line by line: the first word picks a directive or, through KindOf, a control, and the
 * helpers then eat the rest of the line from the front. Lines act in order, since "units" changes
 * how later ones are read and "cell" amends the last control. The result is gathered in a local
 * template, so the caller's is replaced only when the whole text is good.
 */
#include "Engine/ui/XDialogLayout.h"

#include "Engine/files/LoadedModule.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <charconv>

namespace {

// These limits are inclusive and apply to the numbers as written, before any conversion from
// dialog units.
constexpr int kMostControls = 256;
constexpr int kMostSize = 4096;
constexpr int kMostCoordinate = 32767;
constexpr size_t kMostText = 255;

// Takes the next blank-separated word off the front of `rest`.
std::string_view NextWord(std::string_view& rest)
{
    const size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const size_t end = rest.find_first_of(" \t");
    const std::string_view word = rest.substr(0, end);
    // The test for npos is needed because substr would throw when asked to start there.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    return word;
}

// Takes one word and requires it to be a whole decimal number from low to high. The word is used
// up even on failure, but `out` is written only on success.
bool NextNumber(std::string_view& rest, int low, int high, int& out)
{
    const std::string_view word = NextWord(rest);
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The comparison with the word's end refuses trailing characters: "12x" parses as 12 but stops
    // at the x. A value too big for an int is reported through ec.
    if (word.empty() || ec != std::errc() || end != word.data() + word.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// What follows the numbers, without the blanks around it.
std::string_view RestText(std::string_view rest)
{
    const size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    const size_t end = rest.find_last_not_of(" \t");
    // For "  OK now " start is 2 and end is 7, so 6 characters are kept, the inner blank among
    // them.
    return rest.substr(start, end - start + 1);
}

// Matches the whole word, letter case included. Several words share a kind and differ only in
// their flags; when no word matches, the control is left untouched.
bool KindOf(std::string_view word, XControlTemplate& control)
{
    struct Name {
        std::string_view word;
        XControlKind kind;
        bool isDefault;
        uint32_t style;
    };
    static constexpr Name kNames[] = {
        {"static", XControlKind::kStatic, false, 0},
        {"button", XControlKind::kButton, false, 0},
        {"defbutton", XControlKind::kButton, true, 0},
        {"ownerbutton", XControlKind::kButton, false, kStyleOwnerDrawn},
        {"checkbox", XControlKind::kCheckBox, false, 0},
        {"icon", XControlKind::kIcon, false, 0},
        {"scrollbar", XControlKind::kScrollBar, false, 0},
        {"vscrollbar", XControlKind::kScrollBar, false, kStyleVertical},
        {"edit", XControlKind::kEdit, false, 0},
        {"multiedit", XControlKind::kEdit, false, kStyleMultiLine},
        {"readonly", XControlKind::kEdit, false, kStyleReadOnly | kStyleMultiLine},
        {"list", XControlKind::kList, false, 0},
        {"ownerlist", XControlKind::kList, false, kStyleOwnerDrawn},
        {"radiogroup", XControlKind::kRadio, false, kStyleGroup},
        {"radio", XControlKind::kRadio, false, 0},
        {"picture", XControlKind::kPicture, false, 0},
        {"group", XControlKind::kGroupBox, false, 0},
    };
    for (const Name& name : kNames)
        if (name.word == word) {
            control.kind = name.kind;
            control.isDefault = name.isDefault;
            control.style = name.style;
            return true;
        }
    return false;
}

} // namespace

bool ParseDialogLayout(std::string_view text, XDialogTemplate& out, std::string& error)
{
    XDialogTemplate layout;
    // The text carries no template number, so the caller's id must be taken over before `out` is
    // replaced at the end.
    layout.id = out.id;
    bool sized = false;
    bool inUnits = false;
    int lineNumber = 0;
    // The number counts blank and "#" lines too, so it agrees with the line count of a text
    // editor.
    const auto fail = [&](const char* reason) {
        error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A newline at the very end leaves nothing behind it, so it does not count as one more
        // line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Without this, a file with CRLF line ends would fail on its numbers, as "200\r" is not
        // wholly a number.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view rest = line;
        const std::string_view word = NextWord(rest);
        if (word.empty() || word.front() == '#') continue;
        if (word == "title") {
            const std::string_view title = RestText(rest);
            if (title.size() > kMostText) return fail("title too long");
            layout.title.assign(title);
        } else if (word == "size") {
            if (!NextNumber(rest, 1, kMostSize, layout.width) || !NextNumber(rest, 1, kMostSize, layout.height))
                return fail("bad size");
            if (inUnits) {
                // Measured from 0, 0, the converted right and bottom are the width and height. The
                // floor of 1 keeps the lower limit checked above true after conversion.
                const XRect pixels = DialogUnitsToPixels(XRect(0, 0, layout.width, layout.height));
                layout.width = std::max(1, pixels.right), layout.height = std::max(1, pixels.bottom);
            }
            sized = true;
        } else if (word == "units") {
            // The lines after it measure in dialog units.
            inUnits = true;
        } else if (word == "cell") {
            XPoint cell;
            // The emptiness test must come first, since back() needs an element. Lines that add no
            // control may stand between the list and its cell line.
            if (layout.controls.empty() || layout.controls.back().kind != XControlKind::kList ||
                !NextNumber(rest, 1, kMostSize, cell.x) || !NextNumber(rest, 1, kMostSize, cell.y))
                return fail("cell follows a list and gives its icon cells' width and height");
            layout.controls.back().cell = inUnits ? XPoint(DialogUnitsToPixels(XRect(0, 0, cell.x, cell.y)).right, DialogUnitsToPixels(XRect(0, 0, cell.x, cell.y)).bottom) : cell;
        } else if (word == "origin") {
            XPoint at;
            if (!NextNumber(rest, -kMostCoordinate, kMostCoordinate, at.x) ||
                !NextNumber(rest, -kMostCoordinate, kMostCoordinate, at.y))
                return fail("bad origin");
            layout.origin = at;
        } else {
            XControlTemplate control;
            if (!KindOf(word, control)) return fail("unknown keyword");
            // Tested before the control is added, so 256 controls fit and the 257th is refused.
            if (int(layout.controls.size()) >= kMostControls) return fail("too many controls");
            int l = 0, t = 0, r = 0, b = 0;
            // Equal edges pass, so an empty rectangle is allowed, but a reversed one is not.
            if (!NextNumber(rest, -kMostCoordinate, kMostCoordinate, control.id) ||
                !NextNumber(rest, -kMostCoordinate, kMostCoordinate, l) ||
                !NextNumber(rest, -kMostCoordinate, kMostCoordinate, t) ||
                !NextNumber(rest, -kMostCoordinate, kMostCoordinate, r) ||
                !NextNumber(rest, -kMostCoordinate, kMostCoordinate, b) || r < l || b < t)
                return fail("bad control");
            const std::string_view caption = RestText(rest);
            if (caption.size() > kMostText) return fail("text too long");
            control.rect = inUnits ? DialogUnitsToPixels(XRect(l, t, r, b)) : XRect(l, t, r, b);
            control.caption.assign(caption);
            layout.controls.push_back(std::move(control));
        }
    }
    // This is the one line a layout must have. The number reported is that of the last line, or 0
    // for an empty text.
    if (!sized) return fail("no size");
    out = std::move(layout);
    return true;
}

bool LoadDialogLayout(const LoadedModule* module, int id, XDialogTemplate& out)
{
    // A negative id has to be stopped before the cast, which would turn -1 into 4294967295.
    if (!module || id < 0) return false;
    const auto bytes = module->FindResource(uint32_t(id), kResourceTypeDialog);
    if (!bytes) return false;
    XDialogTemplate layout;
    layout.id = id;
    std::string error;
    // The length is passed along, so the resource needs no terminating null.
    if (!ParseDialogLayout(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), layout,
                           error)) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: dialog layout %d: %s", id, error.c_str());
        return false;
    }
    out = std::move(layout);
    return true;
}
