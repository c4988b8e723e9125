#include "Engine/core/XStrings.h"

#include "Platform/PathResolver.h"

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

bool XSystem::NonTestingKeyIsPressed(int) { return false; }

bool XSystem::CheckACMAvail() { return true; }
