#include "Platform/Autostart.h"

#include "Platform/AtomicFile.h"
#include "Platform/Trace.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr char kEntryName[] = "kovi5.desktop";
// Marks the entry as the program's own: a file of that name without it is the user's.
constexpr char kOwnMark[] = "X-Kovi5-Autostart=true";

std::string ReadSmall(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char buffer[4096];
    while (in && text.size() < 65536) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, size_t(in.gcount()));
    }
    return text;
}

} // namespace

fs::path AutostartEntryPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The base directory specification ignores relative paths.
    if (config && *config == '/') return fs::path(config) / "autostart" / kEntryName;
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return fs::path(home) / ".config" / "autostart" / kEntryName;
    return {};
}

bool AutostartEntryExists()
{
    const fs::path entry = AutostartEntryPath();
    std::error_code ec;
    if (entry.empty() || !fs::is_regular_file(entry, ec)) return false;
    return ReadSmall(entry).find(kOwnMark) != std::string::npos;
}

std::string AutostartExecArgument(const std::string& program)
{
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The desktop entry format reads "\\" in a value as one backslash: escape once more.
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    // A percent sign starts a field code.
    std::string out;
    for (char c : value) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

bool WriteAutostartEntry(const fs::path& program)
{
    const fs::path entry = AutostartEntryPath();
    if (entry.empty() || program.empty()) return false;
    std::error_code ec;
    // A file of that name that is not ours stays as it is.
    if (fs::exists(entry, ec) && !AutostartEntryExists()) {
        Trace(kTraceWarning, "Autostart: %s is not ours; left alone", entry.c_str());
        return false;
    }
    const std::string path = program.string();
    if (path.find('\n') != std::string::npos || path.find('\r') != std::string::npos) return false;
    fs::create_directories(entry.parent_path(), ec);
    std::ostringstream text;
    text << "[Desktop Entry]\nType=Application\nName=Kovi 5\nComment=Starts Kovi 5 when you log in\nExec="
         << AutostartExecArgument(path) << "\nTerminal=false\n" << kOwnMark << "\n";
    const std::string bytes = text.str();
    const std::error_code error = ReplaceFileContents(entry, bytes.data(), bytes.size());
    if (error) Trace(kTraceWarning, "Autostart: %s not written: %s", entry.c_str(), error.message().c_str());
    return !error;
}

bool RemoveAutostartEntry()
{
    if (!AutostartEntryExists()) return !fs::exists(AutostartEntryPath());
    std::error_code ec;
    fs::remove(AutostartEntryPath(), ec);
    if (ec) Trace(kTraceWarning, "Autostart: not removed: %s", ec.message().c_str());
    return !ec;
}

} // namespace platform
