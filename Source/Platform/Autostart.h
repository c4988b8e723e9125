// The program's own entry in the desktop's autostart folder ($XDG_CONFIG_HOME/autostart, else
// ~/.config/autostart): made only when the user asks for it, and the only file there the program touches.
#pragma once
#include <filesystem>
#include <string>

namespace platform {

// Where our entry lives; empty when neither XDG_CONFIG_HOME nor HOME names a folder.
std::filesystem::path AutostartEntryPath();
// Whether our entry is there (a file of that name that we did not write does not count).
bool AutostartEntryExists();
// Writes our entry, starting `program`; false when it cannot be written.
bool WriteAutostartEntry(const std::filesystem::path& program);
// Removes our entry, and nothing else; false when it stays.
bool RemoveAutostartEntry();
// `program` quoted for an Exec line.
std::string AutostartExecArgument(const std::string& program);

} // namespace platform
