#include "Platform/Module.h"

#include "Platform/ModuleManifest.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

thread_local ModuleRefusal theirLastRefusal;

ModuleStatus Refuse(const fs::path& path, ModuleStatus status, const char* more = nullptr)
{
    theirLastRefusal = ModuleRefusal{path, status, more ? more : ""};
    // Code that is not what the build made is never opened, and the user is told which module stays out.
    if (status == ModuleStatus::kNotInManifest || status == ModuleStatus::kDamaged ||
        status == ModuleStatus::kStopsTheLoader)
        std::fprintf(stderr, "kovi5: module %s refused: %s%s%s\n", path.c_str(), ModuleStatusText(status),
                     more ? ": " : "", more ? more : "");
    Trace(kTraceWarning, "Module %s: %s (%s%s%s)", status == ModuleStatus::kNotFound ? "missing" : "refused",
          path.c_str(), ModuleStatusText(status), more ? ": " : "", more ? more : "");
    return status;
}

// Only the user or root may be able to change what gets loaded.
bool SafeOwner(const fs::path& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    return (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool IsUnder(const fs::path& path, const fs::path& folder)
{
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end() && p != path.end();
}

// The modules built into the program; a folder watcher may load modules on its own thread.
std::mutex theirStaticLock;
std::vector<std::shared_ptr<const StaticModule>> theirStaticModules;

std::shared_ptr<const StaticModule> FindStaticModule(std::string_view fileName)
{
    std::lock_guard lock(theirStaticLock);
    for (const auto& module : theirStaticModules)
        if (SameNameIgnoringCase(module->fileName, fileName)) return module;
    return nullptr;
}

// Sums of module files already read in this process, by the file's identity: every start opens each module more
// than once, and tests start the program many times over one content root. Any change to a file, its times
// included, moves its change time, which nobody can set; a file changed within the last seconds is summed every
// time, as a second change within one tick of the clock could keep that time.
using FileIdentity = std::tuple<dev_t, ino_t, off_t, time_t, long, time_t, long>;
std::mutex theirSumLock;
std::map<FileIdentity, std::string> theirSums;
// The sums in the order they were learnt, and the file they are kept in across starts (none: not kept). The
// oldest go first past the limit: tests start the program over many content roots made for one run.
std::deque<FileIdentity> theirSumOrder;
fs::path theirSumsFile;
constexpr size_t kMostKeptSums = 512;
constexpr off_t kMostKeptSumsBytes = 256 * 1024;

bool IsSum(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Called with the lock.
void ForgetOldestSums()
{
    while (theirSumOrder.size() > kMostKeptSums) {
        theirSums.erase(theirSumOrder.front());
        theirSumOrder.pop_front();
    }
}

// Adds what a kept-sums file holds to the sums known; a line that does not read is skipped. Called with the lock.
void ReadKeptSums(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_size <= kMostKeptSumsBytes) {
        text.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        text.resize(got);
    } else {
        Trace(kTraceWarning, "Module sums %s not taken: not a private file of ours", file.c_str());
    }
    ::close(fd);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        unsigned long long dev = 0, ino = 0;
        long long size = 0, mtime = 0, ctime = 0;
        long mns = 0, cns = 0;
        char sum[65] = {};
        int used = 0;
        if (std::sscanf(line.c_str(), "%llu %llu %lld %lld %ld %lld %ld %64s%n", &dev, &ino, &size, &mtime, &mns,
                        &ctime, &cns, sum, &used) != 8 ||
            size_t(used) != line.size() || !IsSum(sum) || size < 0)
            continue;
        const FileIdentity identity{dev_t(dev), ino_t(ino), off_t(size), time_t(mtime), mns, time_t(ctime), cns};
        if (theirSums.emplace(identity, sum).second) theirSumOrder.push_back(identity);
    }
    ForgetOldestSums();
}

// Replaces the kept-sums file with the sums known, whole, so that a start reading it never sees half of it.
// Called with the lock; a failure only costs the next start its reading of the modules.
void WriteKeptSums()
{
    if (theirSumsFile.empty()) return;
    std::string text;
    char line[192];
    for (const FileIdentity& id : theirSumOrder) {
        auto it = theirSums.find(id);
        if (it == theirSums.end()) continue;
        std::snprintf(line, sizeof line, "%llu %llu %lld %lld %ld %lld %ld %s\n",
                      static_cast<unsigned long long>(std::get<0>(id)), static_cast<unsigned long long>(std::get<1>(id)),
                      static_cast<long long>(std::get<2>(id)), static_cast<long long>(std::get<3>(id)), std::get<4>(id),
                      static_cast<long long>(std::get<5>(id)), std::get<6>(id), it->second.c_str());
        text += line;
    }
    const fs::path temporary = theirSumsFile.string() + "." + std::to_string(::getpid()) + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) written = false;
        else done += size_t(n);
    }
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (!written || ::rename(temporary.c_str(), theirSumsFile.c_str()) != 0) {
        Trace(kTraceWarning, "Module sums not kept in %s: %s", theirSumsFile.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
    }
}

bool Identify(const fs::path& path, FileIdentity& identity)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_ctim.tv_sec + 2 >= std::time(nullptr)) return false;
    identity = {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec,
                st.st_ctim.tv_nsec};
    return true;
}

bool ModuleSha256(const fs::path& path, std::string& sum, uint64_t& size)
{
    FileIdentity before;
    const bool known = Identify(path, before);
    if (known) {
        std::lock_guard lock(theirSumLock);
        if (auto it = theirSums.find(before); it != theirSums.end()) {
            sum = it->second;
            size = uint64_t(std::get<2>(before));
            return true;
        }
    }
    if (!FileSha256(path, sum, size)) return false;
    FileIdentity after;
    if (known && Identify(path, after) && after == before && size == uint64_t(std::get<2>(after))) {
        std::lock_guard lock(theirSumLock);
        if (theirSums.insert_or_assign(after, sum).second) theirSumOrder.push_back(after);
        ForgetOldestSums();
        WriteKeptSums();
    }
    return true;
}

// The system's loader ends the process on some damaged files ("Inconsistency detected", a bus error) before any
// check of ours could run. A child process loads the file first and dies in the program's place; a file the loader
// merely refuses is left to the real load, which says why.
ModuleStatus LoadsInAChild(const fs::path& path, const fs::path& real)
{
    constexpr int kRefusedCleanly = 3;
    const pid_t child = ::fork();
    if (child < 0) return Refuse(path, ModuleStatus::kLoadFailed, "no process could be started to check it");
    if (child == 0) {
        // The child dies of the fault as it is, with no report of a sanitizer or the like to write first.
        for (int fault : {SIGBUS, SIGSEGV, SIGILL, SIGFPE, SIGABRT}) {
            struct sigaction plain = {};
            plain.sa_handler = SIG_DFL;
            ::sigaction(fault, &plain, nullptr);
        }
        void* handle = ::dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
        ::_exit(handle ? 0 : kRefusedCleanly);
    }
    // A child that neither ends nor dies within the limit (a loader lock held by another thread when it was
    // made) is ended: the module stays out rather than the program waiting for ever.
    constexpr int kMostWaitMs = 30000;
    int status = 0;
    for (int waited = 0;; waited += 10) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return Refuse(path, ModuleStatus::kLoadFailed, "its check was lost");
        if (waited >= kMostWaitMs) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return Refuse(path, ModuleStatus::kLoadFailed, "its check did not end");
        }
        ::usleep(10000);
    }
    if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kRefusedCleanly))
        return ModuleStatus::kLoaded;
    char detail[64];
    if (WIFSIGNALED(status))
        std::snprintf(detail, sizeof detail, "signal %d", WTERMSIG(status));
    else
        std::snprintf(detail, sizeof detail, "status %d", WEXITSTATUS(status));
    return Refuse(path, ModuleStatus::kStopsTheLoader, detail);
}

} // namespace

const ModuleRefusal& LastModuleRefusal() { return theirLastRefusal; }

void KeepModuleSumsIn(const fs::path& folder)
{
    std::lock_guard lock(theirSumLock);
    theirSumsFile = folder.empty() ? fs::path() : folder / kModuleSumsName;
    if (!theirSumsFile.empty()) ReadKeptSums(theirSumsFile);
}

std::string RefusalText(const ModuleRefusal& refusal, const fs::path& shown)
{
    std::string text = shown.string() + " (" + ModuleStatusText(refusal.status);
    if (!refusal.detail.empty()) text += ": " + refusal.detail;
    return text + ")";
}

void RegisterStaticModule(StaticModule module)
{
    auto shared = std::make_shared<const StaticModule>(std::move(module));
    std::lock_guard lock(theirStaticLock);
    std::erase_if(theirStaticModules, [&](const auto& m) { return SameNameIgnoringCase(m->fileName, shared->fileName); });
    theirStaticModules.push_back(std::move(shared));
}

void UnregisterStaticModule(std::string_view fileName)
{
    std::lock_guard lock(theirStaticLock);
    std::erase_if(theirStaticModules, [&](const auto& m) { return SameNameIgnoringCase(m->fileName, fileName); });
}

const char* ModuleStatusText(ModuleStatus status)
{
    switch (status) {
    case ModuleStatus::kLoaded: return "loaded";
    case ModuleStatus::kNotFound: return "not found";
    case ModuleStatus::kOutsideModuleFolders: return "not in a module folder";
    case ModuleStatus::kUnsafeOwnership: return "owned by someone else or writable by others";
    case ModuleStatus::kNotAFile: return "not a file";
    case ModuleStatus::kLoadFailed: return "does not load";
    case ModuleStatus::kMissingVersion: return "no version export";
    case ModuleStatus::kWrongVersion: return "wrong version";
    case ModuleStatus::kBadPack: return "damaged resource pack";
    case ModuleStatus::kNotInManifest: return "not among the modules the content build made";
    case ModuleStatus::kDamaged: return "damaged: not the bytes the content build made";
    case ModuleStatus::kStopsTheLoader: return "damaged: the system's loader stops on it";
    }
    return "?";
}

// A folder's manifest as read; a damaged one lists nothing, so every code module there is refused.
struct ModuleFolders::Manifest {
    ModuleManifest entries;
    std::string damage;
};

ModuleFolders::ModuleFolders(const std::vector<fs::path>& folders)
{
    for (const fs::path& folder : folders) {
        std::error_code ec;
        fs::path real = fs::canonical(folder, ec);
        if (ec || !fs::is_directory(real, ec)) continue;
        m_folders.push_back(real);
        std::shared_ptr<Manifest> manifest;
        const fs::path file = real / kModuleManifestName;
        if (fs::exists(fs::symlink_status(file, ec))) {
            manifest = std::make_shared<Manifest>();
            std::ifstream in(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string why;
            if (!in.good() && !in.eof())
                manifest->damage = "cannot be read";
            else if (!manifest->entries.Parse(text, why))
                manifest->damage = why;
            if (!manifest->damage.empty())
                Trace(kTraceError, "Module manifest %s is damaged (%s): no module of that folder is opened",
                      file.c_str(), manifest->damage.c_str());
        }
        m_manifests.push_back(std::move(manifest));
    }
}

ModuleStatus ModuleFolders::Locate(const fs::path& path, bool code, fs::path* located, bool* listed) const
{
    if (listed) *listed = false;
    for (const fs::path& part : path)
        if (part == "..") return Refuse(path, ModuleStatus::kOutsideModuleFolders);

    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (ec) return Refuse(path, ModuleStatus::kNotFound);

    auto folder = std::find_if(m_folders.begin(), m_folders.end(),
                               [&](const fs::path& f) { return IsUnder(real, f); });
    if (folder == m_folders.end()) return Refuse(path, ModuleStatus::kOutsideModuleFolders, real.c_str());
    if (!fs::is_regular_file(real, ec)) return Refuse(path, ModuleStatus::kNotAFile);

    if (code) {
        // Every folder on the way is checked too: a folder others can write lets them swap the file.
        for (fs::path p = real;; p = p.parent_path()) {
            if (!SafeOwner(p)) return Refuse(path, ModuleStatus::kUnsafeOwnership, p.c_str());
            if (p == *folder) break;
        }
        // Only the user or root can change the file from here on, so its sum stands for what gets mapped.
        const Manifest* manifest = m_manifests[size_t(folder - m_folders.begin())].get();
        if (manifest) {
            const std::string relative = real.lexically_relative(*folder).generic_string();
            if (!manifest->damage.empty()) return Refuse(path, ModuleStatus::kNotInManifest, "the manifest is damaged");
            const ModuleManifest::Entry* entry = manifest->entries.Find(relative);
            // A module the build did not make (an add-on the user dropped in) goes by the checks above alone.
            if (!entry) {
                Trace(kTraceNote, "Module %s is not one the content build made", path.c_str());
                if (located) *located = real;
                return ModuleStatus::kLoaded;
            }
            if (listed) *listed = true;
            std::string sum;
            uint64_t size = 0;
            if (!ModuleSha256(real, sum, size)) return Refuse(path, ModuleStatus::kLoadFailed, "cannot be read");
            if (size != entry->size || sum != entry->sum) {
                char detail[96];
                std::snprintf(detail, sizeof detail, "%llu bytes, %llu expected",
                              static_cast<unsigned long long>(size), static_cast<unsigned long long>(entry->size));
                return Refuse(path, ModuleStatus::kDamaged, size != entry->size ? detail : "its sum differs");
            }
        }
    }
    if (located) *located = real;
    return ModuleStatus::kLoaded;
}

Module::~Module() { Close(); }

Module::Module(Module&& other) noexcept { *this = std::move(other); }

Module& Module::operator=(Module&& other) noexcept
{
    if (this != &other) {
        Close();
        m_handle = other.m_handle;
        m_static = std::move(other.m_static);
        m_path = std::move(other.m_path);
        other.m_handle = nullptr;
        other.m_static = nullptr;
        other.m_path.clear();
    }
    return *this;
}

ModuleStatus Module::Open(const ModuleFolders& folders, const fs::path& path, Module& out)
{
    out.Close();
    if (auto builtIn = FindStaticModule(path.filename().string())) {
        out.m_static = std::move(builtIn);
        out.m_path = path;
        return ModuleStatus::kLoaded;
    }
    fs::path real;
    bool listed = false;
    ModuleStatus status = folders.Locate(path, true, &real, &listed);
    if (status != ModuleStatus::kLoaded) return status;
    if (!listed && (status = LoadsInAChild(path, real)) != ModuleStatus::kLoaded) return status;
    // The checks above leave only the user or root able to replace the file before it is mapped.
    void* handle = ::dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return Refuse(path, ModuleStatus::kLoadFailed, why);
    }
    out.m_handle = handle;
    out.m_path = real;
    return ModuleStatus::kLoaded;
}

ModuleStatus Module::RequireVersion(uint32_t expected) const
{
    auto version = reinterpret_cast<ModuleVersionFunction>(Symbol(kModuleVersionExport));
    if (!version) return Refuse(m_path, ModuleStatus::kMissingVersion);
    uint32_t answer = version();
    if (answer != expected) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "0x%08X, expected 0x%08X", answer, expected);
        return Refuse(m_path, ModuleStatus::kWrongVersion, detail);
    }
    return ModuleStatus::kLoaded;
}

void* Module::Symbol(const char* name) const
{
    if (m_static) {
        for (const StaticModule::Export& e : m_static->exports)
            if (name && e.name == name) return e.address;
        return nullptr;
    }
    if (!m_handle) return nullptr;
    ::dlerror();
    return ::dlsym(m_handle, name);
}

bool Module::Pack(std::span<const uint8_t>* bytes) const
{
    if (m_static && m_static->pack.data()) {
        *bytes = m_static->pack;
        return true;
    }
    auto accessor = reinterpret_cast<ModulePackFunction>(Symbol(kModulePackExport));
    if (!accessor) return false;
    uint32_t size = 0;
    const uint8_t* data = accessor(&size);
    *bytes = {data, data ? size : 0};
    return true;
}

void Module::Close()
{
    if (m_handle) ::dlclose(m_handle);
    m_static = nullptr;
    m_handle = nullptr;
    m_path.clear();
}

} // namespace platform
