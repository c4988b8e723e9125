/*
 * Offers the scenes the user can go to, tells about the current one, and loads a skin for the case
 * from a bitmap. SceneListEntries filters the areas by group into entries that pair a shown name
 * with the area's own; list rows, drawing and choice all use a position in that one vector. A
 * choice does not travel by itself but sets g_Oberon's next area, by way of the scene's transition
 * where one exists. The about box collects its name, text and icon before it opens and wraps the
 * text to its edit.
 */
#include "Kovi/dialogs/SceneListDialog.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XFileChooser.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/PetBoxSupport.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Platform/PathResolver.h"
#include "Platform/SystemColors.h"

#include <algorithm>
#include <cstring>

using namespace petbox;

namespace {

constexpr int kSceneListTemplate = 215;
constexpr int kSceneList = 1256;
constexpr int kIconCell = 30, kTextInset = 33;

constexpr int kAboutAreaTemplate = 190;
constexpr int kAboutAreaText = 1212, kAboutAreaName = 1213, kAboutAreaIcon = 1214;
constexpr int kAboutTextSize = 32767;
// The same bit as kHiddenFlag: this name is used for the flags of an Area, the other for those of
// a download record.
constexpr uint32_t kTransitionFlag = 32;
constexpr uint32_t kTravelFlag = 64, kHiddenFlag = 32;

CXRGBColor Sys(int n)
{
    const platform::Rgb c = platform::SystemColor(n);
    return CXRGBColor(c.red, c.green, c.blue);
}
constexpr int kSysWindow = 5, kSysWindowText = 8, kSysHighlightText = 14, kSysGrayText = 17;

// Case is ignored, so "BeachTRN" counts. The length is tested first because size() - 3 would wrap
// round for a shorter name.
bool EndsWithTrn(const std::string& name)
{
    return name.size() >= 3 && platform::SameNameIgnoringCase(std::string_view(name).substr(name.size() - 3), "Trn");
}

// Empty when there is no current area or it has no name; as empty names are never offered, that
// excludes no scene.
std::string CurrentSceneName()
{
    const Area* area = g_Oberon.GetCurrentArea();
    return area && area->GetName() ? area->GetName() : "";
}

// The translation works in place in a fixed buffer, so a name is cut at 255 bytes. Without the
// shell globals it comes back as it was.
std::string Translated(const std::string& name)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s", name.c_str());
    if (const CShlGlobals* shl = Get_ShlGlobals()) shl->TranslateANSIString(text, sizeof text);
    return text;
}

// The name is tried both translated back and as given, so it is recognised in either form.
bool IsNursery(const std::string& name)
{
    char own[256];
    std::snprintf(own, sizeof own, "%s", name.c_str());
    if (const CShlGlobals* shl = Get_ShlGlobals()) shl->InverseTranslateANSIString(own, sizeof own);
    return platform::SameNameIgnoringCase(own, "Nursery") || platform::SameNameIgnoringCase(name, "Nursery");
}

void DrawSceneItem(XDialog& d, const std::vector<SceneListEntry>& entries)
{
    const XDialog::DrawItemInfo& item = d.DrawItem();
    // The row number is checked here because it indexes `entries` directly.
    if (!item.port || item.item < 0 || item.item >= int(entries.size())) return;
    XDrawPort& port = *item.port;
    const XRect r = item.rect;
    const SceneListEntry& entry = entries[size_t(item.item)];
    port.XFillRect(XRect(r.left, r.top, r.left + kIconCell, r.bottom), Sys(kSysWindow));
    if (const XDrawPort* icon = g_Oberon.LoadAreaIcon(entry.name.c_str())) {
        const XPoint size = icon->GetSize();
        // A 24 by 24 icon covers columns 3 to 26 and rows 2 to 25, which leaves one clear pixel on
        // each side inside the selection frame drawn below.
        const XRect at(r.left + 3, r.top + 2, r.left + 3 + size.x, r.top + 2 + size.y);
        DrawPicture(port, XRect(r.left, r.top, r.left + kIconCell, r.bottom), *icon, PlacePicture(at, size.x, size.y, 0));
    }
    const XRect textPart(r.left + kIconCell, r.top, r.right, r.bottom);
    CXRGBColor ink = Sys(kSysWindowText);
    if (item.selected) {
        port.XFillRect(textPart, Sys(platform::kSysColorHighlight));
        ink = Sys(kSysHighlightText);
        // The icon's frame: light above and left, the highlight below and right.
        const XRect frame(r.left + 1, r.top, r.left + 29, r.top + 28);
        port.XFillRect(XRect(frame.left, frame.top, frame.right, frame.top + 1), Sys(kSysHighlightText));
        // In a row lower than 28 pixels the sides stop at its bottom and the lower edge is left
        // out, so the frame doesn't run into the next row.
        port.XFillRect(XRect(frame.left, frame.top, frame.left + 1, std::min(frame.bottom, r.bottom)), Sys(kSysHighlightText));
        port.XFillRect(XRect(frame.right - 1, frame.top, frame.right, std::min(frame.bottom, r.bottom)),
                       Sys(platform::kSysColorHighlight));
        if (frame.bottom <= r.bottom)
            port.XFillRect(XRect(frame.left, frame.bottom - 1, frame.right, frame.bottom), Sys(platform::kSysColorHighlight));
    } else {
        port.XFillRect(textPart, Sys(kSysWindow));
        if (item.disabled) ink = Sys(kSysGrayText);
    }
    const platform::FontSpec font = XDialog::Font();
    const XPoint size = XDialog::TextExtent(font, entry.shown);
    // Centred in height: 16-pixel text in a 30-pixel row starts 7 down. Text taller than the row
    // starts at its top instead of above it.
    XDialog::DrawTextLine(port, textPart, r.left + kTextInset, r.top + std::max(0, (r.Height() - size.y) / 2),
                          entry.shown, font, ink);
}

} // namespace

// Entries keep the order of the lists they come from. A group that is none of the three known ones
// gives an empty list.
std::vector<SceneListEntry> SceneListEntries(int groupItemId)
{
    std::vector<SceneListEntry> entries;
    const std::string current = CurrentSceneName();
    // The refusals common to all groups: unnamed areas, the current one, the nursery and
    // transitions. The area's own name is kept beside the translated one because lookups need it.
    auto offer = [&](const std::string& name) {
        if (name.empty() || name == current || IsNursery(name) || EndsWithTrn(name)) return;
        entries.push_back({Translated(name), name});
    };
    if (groupItemId == kSceneListCustom) {
        const UserAreaFindFiles& userAreas = DownloadInfo::s_DownloadedUserArea;
        for (int n = 0; n < userAreas.GetCount(); ++n) offer(userAreas.GetUserAreaName(n));
        return entries;
    }
    if (groupItemId != kSceneListHome && groupItemId != kSceneListTravel) return entries;
    for (const LoadInfo& info : DownloadInfo::s_DownloadedArea) {
        // The name sits in a fixed field, so the read is bounded by the field's size in case no
        // zero ends it.
        const std::string name(info.name, strnlen(info.name, sizeof info.name));
        if (name == current) continue;
        // A scene the world needs for itself is not a place to go, the family room apart.
        const Area* area = g_Oberon.GetArea(name.c_str());
        // A name that GetArea doesn't find is dropped here as well; "Family Room" passes even
        // then.
        if ((!area || area->GetIsNeeded()) && !platform::SameNameIgnoringCase(name, "Family Room")) continue;
        // Flags of 64 make a travel scene and 0 a home scene; 32 or 96 puts the scene in neither
        // group.
        const bool travel = (info.flags & kTravelFlag) && !(info.flags & kHiddenFlag);
        const bool home = !(info.flags & (kTravelFlag | kHiddenFlag));
        if (groupItemId == kSceneListHome ? home : travel) offer(name);
    }
    return entries;
}

std::string SceneListCaption(int groupItemId)
{
    const char* word = groupItemId == kSceneListHome     ? "Home Scenes"
                       : groupItemId == kSceneListTravel ? "Travel Scenes"
                                                         : "Custom Scenes";
    return Text(7176, "More ") + word;
}

// For "Beach" the result is "BeachTrn" if an area of that name exists, otherwise "Beach" itself.
std::string SceneListTarget(const std::string& name)
{
    const std::string transition = name + "Trn";
    return g_Oberon.GetArea(transition.c_str()) ? transition : name;
}

void DoSceneListDialog(int groupItemId)
{
    const std::vector<SceneListEntry> entries = SceneListEntries(groupItemId);
    auto go = [&](XDialog& d) {
        const int chosen = d.ListSelection(kSceneList);
        // With no row chosen the dialog simply stays open, so OK on an empty list does nothing.
        if (chosen < 0 || chosen >= int(entries.size())) return;
        g_Oberon.SetNextArea(SceneListTarget(entries[size_t(chosen)].name).c_str());
        CleanEndDialog(d, 1);
    };
    // The handler holds references to `entries` and `go`, which must outlive the dialog; that
    // relies on RunGuarded returning only once it has ended.
    RunGuarded(kSceneListTemplate, [&](XDialog& d, XDialogEvent e, int id) {
        switch (e) {
        case XDialogEvent::kInit:
            d.SetTitle(SceneListCaption(groupItemId));
            // Rows have to stay in the vector's order: drawing and choosing both take the row
            // number as an index, so a sorted list would draw and open the wrong scenes.
            for (size_t i = 0; i < entries.size(); ++i) d.AddListItem(kSceneList, entries[i].shown, intptr_t(i));
            return true;
        case XDialogEvent::kDrawItem:
            DrawSceneItem(d, entries);
            return true;
        case XDialogEvent::kDoubleClick:
            if (id == kSceneList) go(d);
            return true;
        case XDialogEvent::kCommand:
            if (id == 1) {
                go(d);
                return true;
            }
            if (id == 2) {
                CleanEndDialog(d, 0);
                return true;
            }
            return false;
        case XDialogEvent::kClose:
            CleanEndDialog(d, 0);
            return true;
        default:
            return false;
        }
    }, groupItemId);
}

// Lines broken at blanks to fit `width` pixels of the dialog font; a word wider than that is broken where it must be.
static std::string WrapToWidth(const std::string& text, int width)
{
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Splitting at '\n' leaves the '\r' of a "\r\n" pair behind, and it would otherwise be
        // measured as part of a word.
        std::erase(paragraph, '\r');
        std::string line;
        auto flush = [&out, &line] {
            out += line;
            out += '\n';
            line.clear();
        };
        size_t i = 0;
        while (i < paragraph.size()) {
            const size_t blank = paragraph.find(' ', i);
            std::string word = paragraph.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
            i = blank == std::string::npos ? paragraph.size() : blank + 1;
            // The line is measured as a whole with the next word added, not as a sum of word
            // widths.
            const std::string tried = line.empty() ? word : line + " " + word;
            if (XDialog::MeasureLine(tried) <= width) {
                line = tried;
                continue;
            }
            if (!line.empty()) flush();
            // With room for four equal characters, "go abcdefghij" gives "go", "abcd", "efgh" and
            // "ij": the pending line goes out first, then full pieces, and the rest starts the
            // next line. Each pass removes at least one character, so the loop ends even when
            // `width` is smaller than a single character.
            while (word.size() > 1 && XDialog::MeasureLine(word) > width) {
                size_t fits = 1;
                while (fits + 1 < word.size() && XDialog::MeasureLine(word.substr(0, fits + 1)) <= width) ++fits;
                line = word.substr(0, fits);
                flush();
                word.erase(0, fits);
            }
            line = word;
        }
        // The last line gets no break of its own; the paragraph's '\n' is put back below, so blank
        // lines in the text survive.
        out += line;
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

void DoAboutCurrentAreaDialog()
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area || !area->GetName()) return;
    std::string name = area->GetName();
    // One byte more than the loader is told of, and zeroed, so the text is ended even if it fills
    // the whole size.
    std::vector<char> about(kAboutTextSize + 1, '\0');
    const char* text = area->LoadAreaAboutText(name.c_str(), about.data(), kAboutTextSize);
    const std::string information = text ? std::string(text, strnlen(text, kAboutTextSize)) : std::string();
    // A transition is shown under its scene's name: "BeachTrn" becomes "Beach Transition" with the
    // default wording.
    if (area->GetFlags() & kTransitionFlag) {
        if (EndsWithTrn(name)) name.resize(name.size() - 3);
        name += Text(7861, " Transition");
    }
    // Looked up by the area's own name, since `name` may have been reworded for display by now.
    const XDrawPort* icon = g_Oberon.LoadAreaIcon(area->GetName());
    RunGuarded(kAboutAreaTemplate, [&](XDialog& d, XDialogEvent e, int id) {
        switch (e) {
        case XDialogEvent::kInit:
            // The edit breaks only at line ends: long lines are broken here to its width (inside its frame).
            d.SetItemText(kAboutAreaText, WrapToWidth(information, d.ItemRect(kAboutAreaText).Width() - 6));
            d.SetItemText(kAboutAreaName, Format(d.ItemText(kAboutAreaName), {name.c_str()}));
            if (icon) d.SetItemPicture(kAboutAreaIcon, icon, eStretchNone);
            return true;
        default:
            // OK, Cancel and closing the window all end alike; the box has no result to report.
            if (e == XDialogEvent::kClose || (e == XDialogEvent::kCommand && (id == 1 || id == 2))) {
                CleanEndDialog(d, 1);
                return true;
            }
            return false;
        }
    });
}

void DoLoadSkinDialog()
{
    const platform::ResolvedPath skins = platform::ThePathResolver().ResolveForReading("\\Skinz");
    XFileChooserOptions options;
    options.title = "24-bit BMP Files";
    // When the path can't be resolved, the chooser still gets a root: the Skinz folder under the
    // content root.
    options.root = skins.Ok() ? skins.path : platform::ThePathResolver().ContentRoot() / "Skinz";
    options.folder = options.root;
    options.extensions = {".bmp"};
    const std::optional<std::filesystem::path> chosen = XChooseFile(options);
    // Leaving the chooser without a file ends quietly; the message below is for a skin that was
    // not loaded.
    if (!chosen) return;
    // The case takes names under the program's roots.
    const std::filesystem::path relative = chosen->lexically_relative(options.root);
    // The generic form has '/' on every platform, so one replacement is enough: "cats/red.bmp"
    // becomes "\Skinz\cats\red.bmp".
    std::string name = "\\Skinz\\" + relative.generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    Sprite_Case* box = Get_g_Case();
    if (box && box->LoadSkin(name.c_str())) return;
    XMessageBox(platform::kNoWindow,
                Text(8356, "Could not load Skinz BMP. It needs to be a 800 by 600 pixels 24 bit image!"), "",
                kMbOk | kMbIconExclamation);
}
