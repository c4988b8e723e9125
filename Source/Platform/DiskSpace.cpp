/*
 * Asks the installed source for the free space, else statvfs, whose failure gives no value rather
 * than zero.
 */
#include "Platform/DiskSpace.h"

#include <sys/statvfs.h>

#include <utility>

namespace platform {
namespace {

FreeSpaceSource& Source()
{
    static FreeSpaceSource source;
    return source;
}

} // namespace

std::optional<uint64_t> FreeDiskBytes(const std::filesystem::path& folder)
{
    if (Source()) return Source()(folder);
    struct statvfs info {};
    if (statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    // f_bavail counts units of f_frsize: 1000 of 4096 bytes make 4096000.
    return uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
}

void SetFreeSpaceSource(FreeSpaceSource source) { Source() = std::move(source); }

} // namespace platform
