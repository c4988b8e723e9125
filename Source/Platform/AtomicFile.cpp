#include "Platform/AtomicFile.h"

#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

// When this copy of the program started: older temporaries belong to no save in progress.
const fs::file_time_type g_processStart = fs::file_time_type::clock::now();

void (*g_replaceStepHook)(ReplaceStep, const fs::path&) = nullptr;

void Step(ReplaceStep step, const fs::path& target)
{
    if (g_replaceStepHook) g_replaceStepHook(step, target);
}

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

int64_t RealTimeNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// The same start on the clock the file system's change times are kept on.
const int64_t g_processStartNs = RealTimeNow();

std::error_code Errno(int error) { return std::error_code(error, std::generic_category()); }

fs::path FolderOf(const fs::path& file)
{
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Unique within the process and unlikely across processes; O_EXCL settles any clash.
std::string UniqueSuffix()
{
    static std::atomic<unsigned> counter{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char text[64];
    std::snprintf(text, sizeof text, "%x%x%lx", static_cast<unsigned>(getpid()), counter.fetch_add(1),
                  static_cast<unsigned long>(now.tv_nsec));
    return text;
}

// The longest extension a temporary's name repeats: enough for ".pet", ".bak" and ".bmp".
constexpr size_t kLongestKeptExtension = 8;

// Stands for a target's name in its temporaries' names: a hash of the name, then the name's extension when it
// is short, so that the start-up clean-up still tells whose temporary it is.
std::string TemporaryTag(const std::string& name)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    std::string tag = text;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return tag;
    const std::string_view extension = std::string_view(name).substr(dot);
    if (extension.size() > 1 && extension.size() <= kLongestKeptExtension &&
        std::all_of(extension.begin() + 1, extension.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        tag += extension;
    return tag;
}

// A new hidden file beside `target`; its name does not end in the target's extension, so folder scans skip it.
// The name is short whatever the target's length, so a target near the file system's limit is still replaced.
int CreateTemporary(const fs::path& target, fs::path& temporary, int& error)
{
    const fs::path folder = FolderOf(target);
    const std::string tag = TemporaryTag(target.filename().string());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / ("." + tag + "." + UniqueSuffix() + ".tmp");
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    error = errno;
    temporary.clear();
    return -1;
}

bool WriteAll(int fd, const void* data, size_t size, int& error)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes a rename or a new name in the folder durable; a failure here changes nothing already done.
void SyncFolder(const fs::path& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Copies `source` to a new file `destination` without replacing one that exists.
int CopyWithoutReplacing(const fs::path& source, const fs::path& destination)
{
    int error = 0;
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    fs::path temporary;
    int out = CreateTemporary(destination, temporary, error);
    if (out < 0) {
        close(in);
        return error;
    }
    struct stat info{};
    if (fstat(in, &info) == 0) fchmod(out, info.st_mode & 07777);
    char buffer[65536];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        if (!WriteAll(out, buffer, static_cast<size_t>(n), error)) break;
    }
    close(in);
    if (!error && fsync(out) != 0) error = errno;
    if (close(out) != 0 && !error) error = errno;
    // link() refuses an existing name, which is the whole point.
    if (!error && link(temporary.c_str(), destination.c_str()) != 0) error = errno;
    unlink(temporary.c_str());
    return error;
}

// Ends a move done by link or copy; when the source cannot go, the new name goes again, so the file stays
// in one place.
int DropSource(const fs::path& source, const fs::path& destination)
{
    if (unlink(source.c_str()) == 0) return 0;
    int error = errno;
    unlink(destination.c_str());
    return error;
}

// 0, EEXIST when the destination exists, or another errno.
int MoveWithoutReplacing(const fs::path& source, const fs::path& destination)
{
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int error = errno;
    bool linkRefused = false;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: a hard link fails on an existing name just the same.
        if (link(source.c_str(), destination.c_str()) == 0) return DropSource(source, destination);
        error = errno;
        linkRefused = error == EPERM;
    }
    if (error != EXDEV && !linkRefused) return error;
    if (int copyError = CopyWithoutReplacing(source, destination)) return copyError;
    return DropSource(source, destination);
}

// A second name for the old version, put over the older backup in one step; the target itself never goes
// missing. True when there is no old version.
bool LinkAsBackup(const fs::path& target, const fs::path& backup)
{
    struct stat info{};
    if (lstat(target.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISREG(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    fs::path linked;
    int error = 0;
    int fd = CreateTemporary(backup, linked, error);
    if (fd < 0) {
        errno = error;
        return false;
    }
    close(fd);
    unlink(linked.c_str());
    if (link(target.c_str(), linked.c_str()) != 0) {
        // A file system without hard links: a copy serves.
        std::error_code ec;
        if (!fs::copy_file(target, linked, fs::copy_options::overwrite_existing, ec)) {
            unlink(linked.c_str());
            errno = ec.value() ? ec.value() : EIO;
            return false;
        }
    }
    Step(ReplaceStep::kBackupLinked, target);
    if (rename(linked.c_str(), backup.c_str()) != 0) {
        int e = errno;
        unlink(linked.c_str());
        errno = e;
        return false;
    }
    Step(ReplaceStep::kBackupRenamed, target);
    return true;
}

bool NameTaken(const std::vector<std::string>& names, const std::string& candidate)
{
    for (const std::string& name : names)
        if (SameNameIgnoringCase(name, candidate)) return true;
    return false;
}

std::vector<std::string> ListNames(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) names.push_back(it->path().filename().string());
    return names;
}

} // namespace

void SetReplaceStepHook(void (*hook)(ReplaceStep, const fs::path&)) { g_replaceStepHook = hook; }

AtomicFile::AtomicFile(fs::path target) : m_target(std::move(target)) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Fail(int error, const char* what)
{
    if (!m_error) m_error = Errno(error);
    Trace(kTraceFile, "AtomicFile: %s failed for %s: %s", what, m_target.c_str(), m_error.message().c_str());
    Abandon();
    return false;
}

bool AtomicFile::Open()
{
    Abandon();
    m_error.clear();
    if (!m_target.has_filename()) return Fail(EISDIR, "open");
    int error = 0;
    m_fd = CreateTemporary(m_target, m_temporary, error);
    if (m_fd < 0) return Fail(error, "create");
    // The new version keeps the permissions the user gave the old one.
    struct stat old{};
    if (stat(m_target.c_str(), &old) == 0) fchmod(m_fd, old.st_mode & 07777);
    return true;
}

bool AtomicFile::Write(const void* data, size_t size)
{
    if (m_error) return false;
    if (m_fd < 0) return Fail(EBADF, "write");
    int error = 0;
    if (!WriteAll(m_fd, data, size, error)) return Fail(error, "write");
    return true;
}

bool AtomicFile::Commit()
{
    if (m_error) {
        Abandon();
        return false;
    }
    if (m_fd < 0) return Fail(EBADF, "commit");
    if (fsync(m_fd) != 0) return Fail(errno, "fsync");
    int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0) return Fail(errno, "close");
    Step(ReplaceStep::kTemporaryWritten, m_target);
    if (!m_backup.empty() && !LinkAsBackup(m_target, m_backup)) {
        // A target whose name is at the file system's limit has no room for a backup's longer name: it is still
        // saved, without one.
        if (errno != ENAMETOOLONG) return Fail(errno, "backup");
        Trace(kTraceFile, "AtomicFile: no backup of %s: its name is too long", m_target.c_str());
    }
    if (rename(m_temporary.c_str(), m_target.c_str()) != 0) return Fail(errno, "rename");
    m_temporary.clear();
    SyncFolder(FolderOf(m_target));
    Step(ReplaceStep::kRenamed, m_target);
    return true;
}

void AtomicFile::Abandon()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

std::error_code ReplaceFileContents(const fs::path& target, const void* data, size_t size)
{
    AtomicFile file(target);
    if (file.Open() && file.Write(data, size) && file.Commit()) return {};
    return file.Error();
}

MoveResult MoveIntoFolder(const fs::path& source, const fs::path& folder, std::string_view stem,
                          std::string_view extension)
{
    MoveResult result;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        result.error = ec ? ec : Errno(ENOENT);
        return result;
    }
    fs::create_directories(folder, ec);
    if (ec) {
        result.error = ec;
        return result;
    }
    // Bounded so a folder that cannot take the file (or is flooded) ends in an error, not a hang.
    constexpr int kLastNumber = 100000;
    std::vector<std::string> names = ListNames(folder);
    for (int n = 1; n <= kLastNumber; ++n) {
        std::string candidate(stem);
        if (n > 1) candidate += std::to_string(n);
        candidate += extension;
        if (NameTaken(names, candidate)) continue;
        result.destination = folder / candidate;
        int error = MoveWithoutReplacing(source, result.destination);
        if (error == 0) {
            SyncFolder(folder);
            return result;
        }
        if (error != EEXIST) {
            Trace(kTraceFile, "MoveIntoFolder: %s to %s failed: %s", source.c_str(), result.destination.c_str(),
                  Errno(error).message().c_str());
            result.error = Errno(error);
            return result;
        }
        // Someone took the name meanwhile: look again.
        names = ListNames(folder);
    }
    result.error = Errno(EEXIST);
    return result;
}

MoveResult MoveIntoFolder(const fs::path& source, const fs::path& folder)
{
    return MoveIntoFolder(source, folder, source.stem().string(), source.extension().string());
}

std::error_code MoveFileWithoutReplacing(const fs::path& source, const fs::path& destination)
{
    const int error = MoveWithoutReplacing(source, destination);
    if (error == 0) Step(ReplaceStep::kRenamed, destination);
    return error ? Errno(error) : std::error_code();
}

std::error_code CopyFileWithoutReplacing(const fs::path& source, const fs::path& destination)
{
    const int error = CopyWithoutReplacing(source, destination);
    if (error == 0) SyncFolder(destination.parent_path());
    return error ? Errno(error) : std::error_code();
}

std::error_code CreateFileWithContents(const fs::path& target, const void* data, size_t size)
{
    int error = 0;
    fs::path temporary;
    const int fd = CreateTemporary(target, temporary, error);
    if (fd < 0) return Errno(error);
    bool ok = WriteAll(fd, data, size, error);
    if (ok && fsync(fd) != 0) ok = false, error = errno;
    if (close(fd) != 0 && ok) ok = false, error = errno;
    if (ok) Step(ReplaceStep::kTemporaryWritten, target);
    // link() refuses an existing name, so a file someone made meanwhile is never replaced.
    if (ok && link(temporary.c_str(), target.c_str()) != 0) ok = false, error = errno;
    unlink(temporary.c_str());
    if (!ok) return Errno(error);
    SyncFolder(FolderOf(target));
    Step(ReplaceStep::kRenamed, target);
    return {};
}

std::optional<int64_t> LastChangeTime(const std::filesystem::path& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return std::max<int64_t>(int64_t(info.st_mtime), int64_t(info.st_ctime));
}

bool WrittenBeforeThisProcess(const fs::path& file)
{
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(file, ec);
    return !ec && written < g_processStart;
}

int RemoveStaleTemporaries(const fs::path& folder, bool (*isTemporary)(std::string_view name))
{
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fileEc;
        if (!isTemporary || !isTemporary(name) || !it->is_regular_file(fileEc)) continue;
        const fs::file_time_type written = it->last_write_time(fileEc);
        if (fileEc || written >= g_processStart) continue;
        if (fs::remove(it->path(), fileEc)) {
            ++removed;
            Trace(kTraceFile, "removed %s, left by an interrupted save", it->path().c_str());
        }
    }
    return removed;
}

namespace {

bool EndsWithIgnoringCase(std::string_view name, std::string_view end)
{
    return name.size() > end.size() && SameNameIgnoringCase(name.substr(name.size() - end.size()), end);
}

// What a temporary's name says of its target: "." + the target's name or tag + "." + hexadecimal digits + ".tmp"
// (the target's own name in temporaries made before tags); empty when it is no temporary of ours.
std::string_view TemporaryTarget(std::string_view name)
{
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() < 1 + 1 + 1 + 1 + kEnd.size() || name.front() != '.' || !name.ends_with(kEnd)) return {};
    const std::string_view inner = name.substr(1, name.size() - 1 - kEnd.size());
    const size_t dot = inner.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == inner.size()) return {};
    for (const char c : inner.substr(dot + 1))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    return inner.substr(0, dot);
}

} // namespace

bool IsReplacementTemporary(std::string_view name, std::string_view extension)
{
    return EndsWithIgnoringCase(TemporaryTarget(name), extension);
}

int SettleInterruptedBackups(const fs::path& folder, std::string_view extension)
{
    return SettleInterruptedBackups(folder, extension, g_processStartNs);
}

int SettleInterruptedBackups(const fs::path& folder, std::string_view extension, int64_t changedBefore)
{
    const std::string backupEnd = std::string(extension) + ".bak";
    const std::vector<std::string> names = ListNames(folder);
    // The backups there and those the files there would have, each under its own name and its tag.
    std::vector<std::pair<std::string, std::string>> backups;
    for (const std::string& name : names) {
        std::string backup;
        if (EndsWithIgnoringCase(name, extension)) backup = name + ".bak";
        else if (EndsWithIgnoringCase(name, backupEnd)) backup = name;
        if (!backup.empty()) backups.emplace_back(backup, TemporaryTag(backup));
    }
    const auto backupOf = [&](std::string_view target) -> std::string {
        for (const auto& [backup, tag] : backups)
            if (target == tag || SameNameIgnoringCase(target, backup)) return backup;
        return {};
    };
    struct Version {
        fs::path path;
        int64_t written = 0;
    };
    std::vector<std::pair<std::string, std::vector<Version>>> left; // by backup
    int gone = 0;
    for (const std::string& name : names) {
        if (!IsReplacementTemporary(name, ".bak")) continue;
        const fs::path path = folder / name;
        struct stat info{};
        // A link's change time is when it was made: a newer one may be another copy's save in progress.
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || Nanoseconds(info.st_ctim) >= changedBefore)
            continue;
        const std::string backup = backupOf(TemporaryTarget(name));
        if (backup.empty()) {
            if (unlink(path.c_str()) == 0) ++gone;
            continue;
        }
        auto it = std::find_if(left.begin(), left.end(), [&](const auto& b) { return b.first == backup; });
        if (it == left.end()) it = left.insert(left.end(), {backup, {}});
        it->second.push_back({path, Nanoseconds(info.st_mtim)});
    }
    for (auto& [backup, versions] : left) {
        const fs::path kept = folder / backup;
        struct stat info{};
        // The backup wins a tie: it is the same version, or as new.
        const int64_t backupWritten = lstat(kept.c_str(), &info) == 0 ? Nanoseconds(info.st_mtim) : INT64_MIN;
        auto newest = std::max_element(versions.begin(), versions.end(),
                                       [](const Version& a, const Version& b) { return a.written < b.written; });
        if (newest->written > backupWritten && rename(newest->path.c_str(), kept.c_str()) == 0) {
            Trace(kTraceFile, "%s is the backup again, left by an interrupted save", kept.c_str());
            newest->path.clear();
        }
        for (const Version& v : versions)
            if (!v.path.empty() && unlink(v.path.c_str()) == 0) ++gone;
    }
    if (gone) SyncFolder(folder);
    return gone;
}

} // namespace platform
