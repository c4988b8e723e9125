// How much room is left on the disk a file is about to be written to: asked of the file system, or of a
// source a test installs in its place.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace platform {

// Bytes an ordinary user may still write on the file system that holds `folder`; none when it cannot be told.
std::optional<uint64_t> FreeDiskBytes(const std::filesystem::path& folder);

// Answers FreeDiskBytes in place of the file system; an empty source brings the file system back.
using FreeSpaceSource = std::function<std::optional<uint64_t>(const std::filesystem::path&)>;
void SetFreeSpaceSource(FreeSpaceSource source);

} // namespace platform
