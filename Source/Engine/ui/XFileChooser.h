// A file chooser built of the toolkit's own controls: the folder shown, a list of its folders and files (the
// files filtered by extension, each sorted by name), a name edit and OK, Cancel and Up. Double-clicking a folder
// (or OK with a folder chosen) goes into it; it never goes above its root. A typed name is a plain file name:
// "/" is refused as it is typed, and "." and ".." are not names.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct XFileChooserOptions {
    std::string title = "Open";
    std::filesystem::path root;   // the chooser stays inside it
    std::filesystem::path folder; // where it opens; outside the root: the root
    std::vector<std::string> extensions; // ".bmp", ...; letter case ignored; none: every file
    bool save = false;            // a name that does not exist yet may be given
    std::string name;             // the name first shown in the edit
};

// Control ids and the template number, for headless input ("box 900 select 20 2", "box 900 press 1").
inline constexpr int kFileChooserTemplate = 900;
inline constexpr int kFileChooserFolder = 10;
inline constexpr int kFileChooserList = 20;
inline constexpr int kFileChooserName = 30;
inline constexpr int kFileChooserUp = 3;

// Answers the file chosen, or nothing when the user cancels (or no box can be shown).
std::optional<std::filesystem::path> XChooseFile(const XFileChooserOptions& options);
