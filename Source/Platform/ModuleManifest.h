// The list of code modules the content build made, with the size and SHA-256 sum of each, kept beside them in the
// module folder. A listed module is opened only while it still holds exactly those bytes: a damaged module would
// crash the program inside the system's loader, before any check of ours could run.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kModuleManifestName = "Modules.manifest";

// The SHA-256 sum of the bytes, as 64 lowercase hex digits.
std::string Sha256Hex(std::span<const uint8_t> bytes);
// The sum of a file's bytes and its size; false when it cannot be read.
bool FileSha256(const std::filesystem::path& path, std::string& sum, uint64_t& size);

class ModuleManifest {
public:
    struct Entry {
        uint64_t size = 0;
        std::string sum;
    };

    // Reads the manifest text; false with "line N: reason" on damage.
    bool Parse(std::string_view text, std::string& error);
    // One line per module; paths are relative to the module folder, with '/' between their parts.
    std::string Format() const;
    void Add(const std::string& relativePath, Entry entry) { m_entries[relativePath] = std::move(entry); }
    // Letter case counts: the build writes the names as they are on disk.
    const Entry* Find(const std::string& relativePath) const;
    bool Empty() const { return m_entries.empty(); }

private:
    std::map<std::string, Entry> m_entries;
};

} // namespace platform
