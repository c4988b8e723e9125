// The per-user settings store that stands in for the system registry: a hierarchy of keys holding typed values,
// kept in one text file that is replaced atomically on every change (or, with writes deferred, once per flush).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Value types; any other number is kept as it stands.
enum SettingType : uint32_t {
    kSettingString = 1, // the characters and a terminating zero
    kSettingBinary = 3,
    kSettingNumber = 4, // 32-bit, little-endian
};

enum class SettingsStatus {
    kOk,
    kNotFound,
    kBadName,     // an empty key path, an empty or unprintable key name, or a backslash inside one
    kUnreadable,  // the file exists but cannot be read: it is never written over
    kWriteFailed, // nothing changed; LastError says why
};

struct SettingValue {
    uint32_t type = kSettingBinary;
    std::vector<uint8_t> bytes;
    bool operator==(const SettingValue&) const = default;
};

// Names compare without regard to ASCII letter case.
struct SettingNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
// Key paths compare like names, with the separator lowest, so that a key's subkeys follow it directly.
struct SettingKeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// The largest value the store keeps; a larger one is refused with a trace (in a file it is left out).
inline constexpr size_t kMostSettingBytes = 1u << 20;

using SettingValues = std::map<std::string, SettingValue, SettingNameLess>;

// Every key by its full path ("A\B\C"); the parents of a key are always present as well.
struct SettingsTree {
    std::map<std::string, SettingValues, SettingKeyLess> keys;
    bool operator==(const SettingsTree&) const = default;
};

// The text form of the store, closed by an end line so that a file cut short is seen as damaged. Parsing treats
// the text as untrusted: on failure it answers false and puts "line N: reason" into error.
bool ParseSettingsText(std::string_view text, SettingsTree& out, std::string& error);
std::string FormatSettingsText(const SettingsTree& tree);

// True when path is a key path the store accepts.
bool IsValidSettingsKey(std::string_view path);

// Replaces a file of the user's settings atomically (a temporary file beside it, flushed to disk, renamed over
// it); on failure the old file is untouched and error says why. Missing folders are created.
bool ReplaceSettingsFile(const std::filesystem::path& path, std::string_view bytes, std::string* error);

class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path file);
    // Writes what is still unwritten.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $XDG_CONFIG_HOME/kovi5/settings, else ~/.config/kovi5/settings.
    static std::filesystem::path DefaultPath();
    const std::filesystem::path& Path() const { return m_path; }

    // Creates the key and every missing parent.
    SettingsStatus CreateKey(std::string_view key);
    // kOk when the key exists.
    SettingsStatus OpenKey(std::string_view key) const;
    SettingsStatus QueryValue(std::string_view key, std::string_view name, SettingValue& out) const;
    // The key is created when missing.
    SettingsStatus SetValue(std::string_view key, std::string_view name, uint32_t type, const void* data,
                            size_t size);
    SettingsStatus DeleteValue(std::string_view key, std::string_view name);
    // Removes the key with all its subkeys and values.
    SettingsStatus DeleteKey(std::string_view key);

    // Deferred, a change is kept in memory (and read back from there) until Flush writes every change at once;
    // the program flushes once a frame. Not deferred (the default), each change is written as it is made.
    void SetDeferredWrites(bool deferred);
    // Writes the changes made since the last write, over what the file holds now; kOk when there were none.
    SettingsStatus Flush();
    bool HasUnwrittenChanges() const;

    // Why the last failure happened, or why the file was found damaged when it was last read.
    std::string LastError() const;
    // True when the file on disk failed to parse; it is copied aside before the next write replaces it.
    bool IsDamaged() const;
    // How many times the file was looked for on disk: reads while nothing happened there look at nothing.
    int FileLooks() const { return m_looks; }
    // How many times the store was asked to be up to date with the file (each read of a value does so): every
    // one checks the file's watch, a system call.
    int Refreshes() const { return m_refreshes; }

private:
    struct FileStamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0, changedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

    using Change = SettingsStatus (*)(SettingsTree&, const std::string&, const std::string&, const SettingValue&);
    struct PendingChange {
        Change apply;
        std::string key, name;
        SettingValue value;
    };

    SettingsStatus Refresh() const;
    // True when the folder watch saw nothing happen to the file since the last look.
    bool UnchangedSinceLastLook() const;
    void WatchFolder() const;
    void DropWatch() const;
    SettingsStatus Commit(SettingsTree next);
    // Applies a change: written at once, or kept with the others until the next flush.
    SettingsStatus ApplyChange(PendingChange change);
    bool KeepDamagedCopy();

    std::filesystem::path m_path;
    mutable std::mutex m_lock;
    mutable SettingsTree m_tree;
    mutable FileStamp m_stamp;
    mutable bool m_loaded = false;
    mutable bool m_damaged = false;
    mutable bool m_unreadable = false;
    mutable std::string m_error;
    bool m_keptAside = false;
    FileStamp m_keptStamp;
    bool m_deferred = false;
    // The changes not yet written, in order; they are applied again over a file that changed meanwhile.
    mutable std::vector<PendingChange> m_pending;
    // The folder watch (inotify) that lets a read skip looking at the file while nothing happened to it.
    mutable int m_watch = -1;
    mutable bool m_watchTrusted = false;
    // The name in the watched folder that leads to the file: its own, or the first folder not made yet.
    mutable std::string m_watchedName;
    mutable int m_looks = 0;
    mutable int m_refreshes = 0;
    // The watch saw the file change since the last look.
    mutable bool m_sawChange = false;
};

// The store at DefaultPath(), made on first use.
SettingsStore& UserSettings();

} // namespace platform
