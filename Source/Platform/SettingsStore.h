// The per-user settings store that stands in for the system registry: a hierarchy of keys holding typed values,
// kept in one text file that is replaced atomically on every change.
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

using SettingValues = std::map<std::string, SettingValue, SettingNameLess>;

// Every key by its full path ("A\B\C"); the parents of a key are always present as well.
struct SettingsTree {
    std::map<std::string, SettingValues, SettingKeyLess> keys;
    bool operator==(const SettingsTree&) const = default;
};

// The text form of the store. Parsing treats the text as untrusted: on failure it answers false and puts
// "line N: reason" into error.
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

    // Why the last failure happened, or why the file was found damaged when it was last read.
    std::string LastError() const;
    // True when the file on disk failed to parse; it is copied aside before the next write replaces it.
    bool IsDamaged() const;

private:
    struct FileStamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

    SettingsStatus Refresh() const;
    SettingsStatus Commit(SettingsTree next);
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
};

// The store at DefaultPath(), made on first use.
SettingsStore& UserSettings();

} // namespace platform
