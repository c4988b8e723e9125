// The built edition pack "Kovi 5 Rez" for tests that need its layouts: it joins the shell's resource modules,
// which free it with the globals. The shell globals must exist.
#pragma once
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XPlatGlobals.h"

#include <filesystem>

inline bool GiveBuiltEditionModule()
{
    const std::filesystem::path folder = std::filesystem::path(KOVI_BUILD_ROOT) / "Resource";
    HINSTANCE module = LoadedModule::LoadData(platform::ModuleFolders({folder}), folder / "Kovi 5 Rez.pack");
    if (!module) return false;
    Get_ShlGlobals()->mResourceModules.Append(module);
    return true;
}
