/*
 * Points the path resolver and the settings store at the program's folders, and prints a report of
 * the settings found there. The report takes its folders from the shared resolver, so
 * UseProgramRoots has to run first for it to show the program's roots. A failure to find the run
 * mode is printed as part of the report and does not cut it short.
 */
#include "Kovi/shell/ProgramSettings.h"

#include "Engine/core/KoviStrings.h"
#include "Engine/core/XApex.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/PathResolver.h"

#include <string>
#include <vector>

namespace {

void PrintGroup(FILE* out, const char* title, const std::vector<SettingDescription>& settings)
{
    std::fprintf(out, "\n[%s]\n", title);
    for (const SettingDescription& s : settings) std::fprintf(out, "  \"%s\" = %s\n", s.name.c_str(), s.value.c_str());
}

// The first line of the error's message.
std::string ErrorTitle(ErrorType error)
{
    // A code without a text in the string table still gets a usable title.
    const char* text = KoviStringTableLookup(kErrorStringBase + error);
    std::string title = text ? text : "error";
    return title.substr(0, title.find('\n'));
}

} // namespace

void UseProgramRoots(const std::filesystem::path& contentRoot, const std::filesystem::path& userRoot)
{
    platform::PathResolver& resolver = platform::ThePathResolver();
    // The roots must be set before the next line, which resolves the keys folder against them.
    resolver.SetRoots(contentRoot, userRoot);
    CDataFile::SetKeysFolder(resolver.ResolveForWriting("\\Resource\\Keys", false).path);
}

bool PrintSettings(FILE* out, const std::filesystem::path& settingsFile)
{
    const platform::PathResolver& resolver = platform::ThePathResolver();
    std::fprintf(out, "settings file:  %s\n", settingsFile.c_str());
    std::fprintf(out, "settings key:   %s\n", g_DataFile.GetFullKey());
    // The name "x" is a dummy: the store gives a path for a value's name, and its parent is the
    // folder wanted.
    std::fprintf(out, "large values:   %s\n", CDataFile::LargeValuePath("x").parent_path().c_str());
    std::fprintf(out, "content folder: %s\n", resolver.ContentRoot().c_str());
    std::fprintf(out, "user folder:    %s\n", resolver.UserRoot().c_str());

    // Globals made here are read from the store; ones that exist already are shown as they stand.
    const bool made = !Get_ShlGlobals();
    // Runs in both cases, so whether the objects are new has to be noted before it.
    NewGlobals();
    CShlGlobals& shl = *Get_ShlGlobals();
    bool found = true;
    try {
        if (made) {
            shl.ReadStoredSettings();
            Get_SSvGlobals()->ReadStoredSettings();
            Get_DlgGlobals()->ReadStoredSettings();
            // Comes after the stored settings are read, so when it throws, the groups below still
            // show them.
            shl.LoadResourcesAndInitMode();
        }
        static const char* const kEditions[] = {"Mauk 5: cats", "Ruvo 5: dogs", "Kovi 5: dogs and cats"};
        int mode = shl.mRunMode;
        std::fprintf(out, "run mode:       %d (%s)\n", mode, mode >= 0 && mode <= 2 ? kEditions[mode] : "?");
    } catch (ErrorType e) {
        // Printed before the error is cleared, while its parameter text still stands.
        std::fprintf(out, "run mode:       none: error %d, %s (%s)\n", int(e), ErrorTitle(e).c_str(),
                     XApex::theirErrorParamString1);
        XApex::ClearError();
        found = false;
    }

    PrintGroup(out, "shell", shl.DescribeSettings());
    PrintGroup(out, "screen saver", Get_SSvGlobals()->DescribeSettings());
    PrintGroup(out, "dialogs", Get_DlgGlobals()->DescribeSettings());
    // Objects that existed before the call belong to the running program and stay.
    if (made) DeleteGlobals();
    return found;
}
