// Starting other programs: always with an argument list and never through a shell, so nothing in a path or an
// address can change what runs. Tests set a recorder that receives every launch instead.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct LaunchRequest {
    std::string program;                // a path, or with searchPath a name looked up in PATH
    std::vector<std::string> arguments; // after the program's own name
    bool searchPath = false;
    bool operator==(const LaunchRequest&) const = default;
};

// Starts the program and does not wait for it; false when it cannot be started.
bool LaunchProgram(const LaunchRequest& request);

// Opens a web address in the user's browser with xdg-open. Only http and https addresses are opened; anything
// else is refused (false) without starting a program.
bool OpenWebAddress(const std::string& address);
// Whether OpenWebAddress would take the address: http:// or https:// (any letter case), then a host, and no
// blanks or control characters anywhere.
bool IsWebAddress(const std::string& address);

// Opens a page that ships with the program (an existing ".htm" or ".html" file, by its absolute host path) in the
// user's browser with xdg-open, as a file:// address. Anything else is refused (false) without starting a program.
bool OpenLocalPage(const std::filesystem::path& page);
// The file:// address of an absolute host path, every byte but letters, digits, "-._~" and "/" percent-encoded.
std::string FileAddress(const std::filesystem::path& page);

// Receives every launch in place of starting it, answering for it; empty restores real launches.
using LaunchRecorder = std::function<bool(const LaunchRequest&)>;
void SetLaunchRecorder(LaunchRecorder recorder);

} // namespace platform
