#include "Engine/core/XStrings.h"

#include "Platform/PathResolver.h"
#include "Platform/WindowSystem.h"

#include <string>
#include <sys/stat.h>

bool XSystem::Stat(const char* path, struct stat& info)
{
    if (!path) return false;
    std::string name(path);
    while (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    platform::ResolvedPath where = platform::ThePathResolver().ResolveForReading(name);
    return where.Ok() && ::stat(where.path.c_str(), &info) == 0;
}

bool XSystem::DoesDirectoryExist(const char* path)
{
    struct stat info {};
    return Stat(path, info) && S_ISDIR(info.st_mode);
}

bool XSystem::DoesFileExist(const char* path)
{
    struct stat info {};
    return Stat(path, info) && !S_ISDIR(info.st_mode);
}

bool XSystem::NonTestingKeyIsPressed(int key)
{
    // Every window of the program belongs to the main thread, so one of them in front while the program is the
    // active one means the keyboard is ours.
    const platform::WindowSystem* windows = platform::Windows();
    if (!windows || key <= 0 || !windows->IsActive() || windows->ForegroundWindow() == platform::kNoWindow)
        return false;
    return windows->IsKeyDown(static_cast<platform::Key>(key));
}

bool XSystem::CheckACMAvail() { return true; }
