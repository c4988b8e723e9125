/*
 * Resolves a program path for reading or writing by the first letter of the mode, opens it with
 * stdio, and either returns the open file, which the caller must close, or reports the failure.
 */
#include "Engine/files/Kovifopen.h"

#include "Engine/core/XApex.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

FILE* OpenResolved(const platform::ResolvedPath& where, const char* mode)
{
    if (!where.Ok()) return nullptr;
    // "e": the file is not handed on to programs the program starts.
    std::string flags(mode);
    flags += 'e';
    FILE* file = std::fopen(where.path.c_str(), flags.c_str());
    if (!file) return nullptr;
    // A folder opens for reading here but not on the original platform.
    struct stat info{};
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

} // namespace

FILE* Kovifopen(const char* name, const char* mode, bool mustExist)
{
    if (!name) name = "";
    // A null or unknown mode skips both the path lookup and the open and goes on to the failure
    // steps below.
    const bool validMode = mode && (mode[0] == 'r' || mode[0] == 'w' || mode[0] == 'a');
    platform::ResolvedPath where;
    if (validMode) {
        const platform::PathResolver& resolver = platform::ThePathResolver();
        where = mode[0] == 'r' ? resolver.ResolveForReading(name) : resolver.ResolveForWriting(name, false);
    }
    if (FILE* file = validMode ? OpenResolved(where, mode) : nullptr) return file;

    if (where.Refused()) platform::Trace(platform::kTraceFile, "Kovifopen: refused the name \"%s\"", name);
    // The detail is the resolved path when there is one, otherwise the name as given.
    if (mustExist) KoviRaiseText(kErrFileNotFound, where.path.empty() ? name : where.path.c_str());
    return nullptr;
}
