// Safe replacement of the user's files: a new version is written beside the old one and renamed over it only
// once it is complete on disk, and moves into an archive folder that never overwrite a file already there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace platform {

// One replacement of `target`: Open, Write as often as needed, Commit. Any failure, or destruction without
// Commit, removes the temporary file and leaves the old file as it was.
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open();
    // A failed write is remembered: Commit then fails too.
    bool Write(const void* data, size_t size);
    // Flushes the data to disk and renames the temporary file over the target.
    bool Commit();
    // Commit keeps the old version (when there is one) as `backup`, replacing an older backup.
    void KeepBackup(std::filesystem::path backup) { m_backup = std::move(backup); }
    void Abandon();

    // The first failure (empty while all went well).
    const std::error_code& Error() const { return m_error; }
    const std::filesystem::path& Target() const { return m_target; }
    const std::filesystem::path& TemporaryPath() const { return m_temporary; }

private:
    bool Fail(int error, const char* what);

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::filesystem::path m_backup;
    std::error_code m_error;
    int m_fd = -1;
};

// The points of a replacement where a kill leaves something behind, in order; tests stop a save at each one.
enum class ReplaceStep { kTemporaryWritten, kBackupLinked, kBackupRenamed, kRenamed };
// Called at each step of every replacement (none by default): a test's stand-in for a kill at that moment.
void SetReplaceStepHook(void (*hook)(ReplaceStep step, const std::filesystem::path& target));

// Removes the temporaries that interrupted replacements left in `folder` (a kill or a power cut during a save):
// the files whose names `isTemporary` recognises, last written before this process started, so that a save in
// progress in another running copy is never touched. Answers how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder, bool (*isTemporary)(std::string_view name));
// True when `file` was last written before this process started: not a save that another running copy has in
// progress.
bool WrittenBeforeThisProcess(const std::filesystem::path& file);
// True for the name an AtomicFile gives its temporary when it replaces a file ending in `extension` (".pet").
bool IsReplacementTemporary(std::string_view name, std::string_view extension);
// Settles the backups that saves cut short left half made in `folder`: a kill between a backup's new name and its
// rename leaves an older version of a file ending in `extension` under a temporary's name. Of those and the
// backup itself the newest stays, as NAME.bak; the others go, as do those whose file is no longer there. Only
// temporaries last changed before `changedBefore` (nanoseconds since the epoch; by default this process's start)
// are touched. Answers how many went.
int SettleInterruptedBackups(const std::filesystem::path& folder, std::string_view extension);
int SettleInterruptedBackups(const std::filesystem::path& folder, std::string_view extension, int64_t changedBefore);

// Replaces `target` with exactly these bytes; the error of the first failure, or none.
std::error_code ReplaceFileContents(const std::filesystem::path& target, const void* data, size_t size);

struct MoveResult {
    std::filesystem::path destination; // where the file went
    std::error_code error;
    explicit operator bool() const { return !error; }
};

// Moves `source` into `folder` (made when missing) as stem + extension or, when that name is taken in any
// letter case, as stem + n + extension with the first free n from 2 up. An existing file is never replaced.
MoveResult MoveIntoFolder(const std::filesystem::path& source, const std::filesystem::path& folder,
                          std::string_view stem, std::string_view extension);
// The same with the stem and extension of the source's own name.
MoveResult MoveIntoFolder(const std::filesystem::path& source, const std::filesystem::path& folder);

// Moves or copies one file to `destination`, never over an existing one (the error is then EEXIST); a copy is
// complete on disk before it takes the name.
std::error_code MoveFileWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& destination);
std::error_code CopyFileWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& destination);
// Makes `target` with exactly these bytes, never over an existing file (the error is then EEXIST): the bytes are
// complete on disk before the name appears, so an interrupted write leaves no part of them under it.
std::error_code CreateFileWithContents(const std::filesystem::path& target, const void* data, size_t size);

// The later of a file's modification and change times, in seconds as the file system keeps them; none when the
// file cannot be read.
std::optional<int64_t> LastChangeTime(const std::filesystem::path& path);

} // namespace platform
