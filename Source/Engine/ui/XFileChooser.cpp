/*
 * Runs a modal box in which the user walks the folders under a root and picks or types a file
 * name. XChooseFile holds the state (current folder, listed entries, chosen path) in locals that
 * its lambdas share by reference and that live until RunModal returns. The event handler calls
 * enter to change folder and accept to try the name; enter calls fill, which reads the disk again
 * and rebuilds the list. Rows of the list box are looked up in the entries by index, so the two
 * must change together.
 */
#include "Engine/ui/XFileChooser.h"

#include "Engine/ui/XDialog.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s)
{
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Compares the paths as text, without asking the disk, so both should be normalized first. With
// root /a/b, /a/b/c gives "c" and is inside, while /a/x gives "../x" and is not. The root itself
// gives "." and counts as inside; an empty result means no relation could be made.
bool Inside(const fs::path& root, const fs::path& path)
{
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

struct Entry {
    std::string name;
    bool folder = false;
};

// Folders first, then the files that match; each sorted by name so every listing comes out the same.
std::vector<Entry> List(const fs::path& folder, const std::vector<std::string>& extensions)
{
    std::vector<Entry> folders, files;
    std::error_code error;
    // The error_code forms keep a folder that cannot be read from throwing; the listing is then
    // empty or stops where the error came.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Names with a leading dot are left out, folders and files alike.
        if (name.empty() || name[0] == '.') continue;
        std::error_code kindError;
        if (it->is_directory(kindError)) {
            folders.push_back({name, true});
            continue;
        }
        if (!it->is_regular_file(kindError)) continue;
        const std::string extension = Lower(it->path().extension().string());
        if (extensions.empty() || std::any_of(extensions.begin(), extensions.end(),
                                              [&](const std::string& e) { return Lower(e) == extension; }))
            files.push_back({name, false});
    }
    // Plain byte order, so "Z" sorts before "a".
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

// Ids 1 and 2 are the ones the event handler in XChooseFile tests for OK and Cancel. Rectangles
// are left, top, right, bottom: Cancel ends at 350, which leaves 10 of the width of 360.
XDialogTemplate ChooserTemplate(const std::string& title)
{
    XDialogTemplate t;
    t.id = kFileChooserTemplate;
    t.title = title;
    t.width = 360;
    t.height = 250;
    auto add = [&](int id, XControlKind kind, XRect r, const char* caption, uint32_t style = 0, bool isDefault = false) {
        XControlTemplate c;
        c.id = id, c.kind = kind, c.rect = r, c.caption = caption, c.style = style, c.isDefault = isDefault;
        t.controls.push_back(c);
    };
    add(11, XControlKind::kStatic, {10, 12, 70, 28}, "Look in:");
    add(kFileChooserFolder, XControlKind::kEdit, {70, 8, 290, 28}, "", kStyleReadOnly);
    add(kFileChooserUp, XControlKind::kButton, {296, 7, 350, 29}, "Up");
    add(kFileChooserList, XControlKind::kList, {10, 36, 350, 180}, "");
    add(31, XControlKind::kStatic, {10, 194, 75, 210}, "File name:");
    add(kFileChooserName, XControlKind::kEdit, {80, 190, 350, 210}, "");
    add(1, XControlKind::kButton, {190, 218, 265, 241}, "OK", 0, true);
    add(2, XControlKind::kButton, {275, 218, 350, 241}, "Cancel");
    return t;
}

} // namespace

std::optional<fs::path> XChooseFile(const XFileChooserOptions& options)
{
    const fs::path root = options.root.lexically_normal();
    fs::path folder = options.folder.empty() ? root : options.folder.lexically_normal();
    // A starting folder elsewhere is replaced, because the walk upward stops only on reaching the
    // root.
    if (folder != root && !Inside(root, folder)) folder = root;
    std::vector<Entry> entries;
    std::optional<fs::path> chosen;

    auto fill = [&](XDialog& d) {
        entries = List(folder, options.extensions);
        d.ClearList(kFileChooserList);
        // The brackets are for show only; the entry keeps the bare name, which is what gets joined
        // to the folder.
        for (const Entry& e : entries) d.AddListItem(kFileChooserList, e.folder ? "[" + e.name + "]" : e.name);
        // Taken relative to the root's parent so that the root's own name shows: with root
        // /data/maps, the folder /data/maps/old reads "maps/old".
        const fs::path shown = folder.lexically_relative(root.parent_path());
        d.SetItemText(kFileChooserFolder, shown.string());
        d.EnableItem(kFileChooserUp, folder != root);
    };
    auto enter = [&](XDialog& d, const std::string& name) {
        // An empty name means one folder up. Nothing here checks for the root, so the caller must.
        folder = name.empty() ? folder.parent_path() : folder / name;
        // A leftover name would make OK act on it instead of opening a folder selected in the new
        // list.
        d.SetItemText(kFileChooserName, "");
        fill(d);
    };
    // OK: a folder chosen goes into it; a file name ends the box when it may be taken.
    auto accept = [&](XDialog& d) {
        const std::string name = d.ItemText(kFileChooserName);
        const int at = d.ListSelection(kFileChooserList);
        // A selected folder counts only while the name edit is empty; a typed name takes
        // precedence.
        if (at >= 0 && at < int(entries.size()) && entries[size_t(at)].folder && name.empty())
            return enter(d, entries[size_t(at)].name);
        if (name.empty() || name == "." || name == "..") return;
        const fs::path path = folder / name;
        std::error_code error;
        // A typed folder name opens that folder, in save mode too.
        if (fs::is_directory(path, error)) return enter(d, name);
        // Opening needs an existing regular file. Returning without ending the box lets the user
        // try again.
        if (!options.save && !fs::is_regular_file(path, error)) return;
        chosen = path;
        CleanEndDialog(d, 1);
    };

    const int result = XDialog::RunModal(ChooserTemplate(options.title), [&](XDialog& d, XDialogEvent event, int id) {
        switch (event) {
        case XDialogEvent::kInit:
            d.SetEditFilter(kFileChooserName, [](char c) { return c != '/' && c != '\0'; });
            d.SetEditLimit(kFileChooserName, 255);
            d.SetItemText(kFileChooserName, options.name);
            fill(d);
            d.SetFocus(kFileChooserName);
            return true;
        case XDialogEvent::kSelect: {
            const int at = d.ListSelection(kFileChooserList);
            // Picking a file copies its name to the edit; picking a folder clears the edit, which
            // is what lets accept open it.
            if (at >= 0 && at < int(entries.size()) && !entries[size_t(at)].folder)
                d.SetItemText(kFileChooserName, entries[size_t(at)].name);
            else if (at >= 0)
                d.SetItemText(kFileChooserName, "");
            return true;
        }
        case XDialogEvent::kDoubleClick: {
            // A folder opens whatever the edit holds. Otherwise accept decides, and it reads the
            // name from the edit rather than from the row.
            const int at = d.ListSelection(kFileChooserList);
            if (at >= 0 && at < int(entries.size()) && entries[size_t(at)].folder)
                enter(d, entries[size_t(at)].name);
            else
                accept(d);
            return true;
        }
        case XDialogEvent::kCommand:
            if (id == 1) accept(d);
            if (id == 2) CleanEndDialog(d, 2);
            if (id == kFileChooserUp && folder != root) enter(d, "");
            return true;
        default:
            return false;
        }
    });
    // Results other than 1, such as the 2 of Cancel, give nothing.
    return result == 1 ? chosen : std::nullopt;
}
