/*
 * Starts other programs with posix_spawn and passes web addresses and local HTML pages to
 * xdg-open. OpenWebAddress and OpenLocalPage check their input first, then both go through
 * LaunchProgram, which hands the request to the recorder if one is set and otherwise spawns a
 * child. One mutex guards both the recorder and the list of running children, so launches may come
 * from several threads.
 */
#include "Platform/Launch.h"

#include "Platform/Trace.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <csignal>
#include <cstring>
#include <mutex>

extern char** environ;

namespace platform {
namespace {

std::mutex g_lock;
LaunchRecorder g_recorder;
// Children not yet seen to end; each launch reaps those that have.
std::vector<pid_t> g_children;

bool StartsWithIgnoringCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

} // namespace

void SetLaunchRecorder(LaunchRecorder recorder)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_recorder = std::move(recorder);
}

bool LaunchProgram(const LaunchRequest& request)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The recorder runs with g_lock held, so it must not call LaunchProgram or
        // SetLaunchRecorder. It also sees requests with an empty program, which are refused only
        // below.
        if (g_recorder) return g_recorder(request);
    }
    if (request.program.empty()) return false;
    std::vector<char*> argv;
    // The pointers borrow the request's strings, which stay alive and unchanged until the spawn
    // call returns.
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& a : request.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child starts with the default signal handling and mask, whatever the program changed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags the mask and the default set given above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int error = request.searchPath
                          ? posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ)
                          : posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        // The spawn functions return the error number, so errno is not consulted.
        Trace(kTraceWarning, "#### WARNING: %s cannot be started: %s", request.program.c_str(), std::strerror(error));
        return false;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    g_children.push_back(child);
    // With WNOHANG, waitpid answers 0 while a child runs, its pid once it is reaped and -1 when
    // there is nothing to wait for; both of the latter drop the entry.
    std::erase_if(g_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    return true;
}

bool IsWebAddress(const std::string& address)
{
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7F) return false;
    size_t scheme = StartsWithIgnoringCase(address, "https://") ? 8 : StartsWithIgnoringCase(address, "http://") ? 7 : 0;
    return scheme != 0 && address.size() > scheme && address[scheme] != '/';
}

bool OpenWebAddress(const std::string& address)
{
    if (!IsWebAddress(address)) {
        Trace(kTraceWarning, "#### WARNING: not a web address, not opened: %s", address.c_str());
        return false;
    }
    return LaunchProgram({"xdg-open", {address}, true});
}

std::string FileAddress(const std::filesystem::path& page)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : page.string()) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            address += char(c);
        } else {
            address += '%';
            // The high half of the byte comes first: a space, 0x20, becomes "%20".
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
}

bool OpenLocalPage(const std::filesystem::path& page)
{
    std::string extension = page.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Taking an error code makes is_regular_file answer false for a missing page instead of
    // throwing.
    std::error_code ec;
    // Only a page: a browser hands any other kind of file to whatever program the desktop binds to it.
    if (!page.is_absolute() || (extension != ".htm" && extension != ".html") ||
        !std::filesystem::is_regular_file(page, ec)) {
        Trace(kTraceWarning, "#### WARNING: not a page of ours, not opened: %s", page.c_str());
        return false;
    }
    return LaunchProgram({"xdg-open", {FileAddress(page)}, true});
}

} // namespace platform
