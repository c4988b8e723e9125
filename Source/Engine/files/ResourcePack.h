// A resource pack: the resources of one module (named or numbered, each with a type) and its string table.
// Edition modules are pack files; code modules embed one. The layout below is shared with the content tool.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// All fields are little-endian uint32. Offsets count from the start of the pack.
//   header (24 bytes): signature "KOVIPACK", version, total size of the pack, resource count, string count
//   resource entries (28 bytes each): number (kNamedResource for a named one), name offset, name length,
//     type offset, type length, data offset, data length; sorted by ResourcePack::Compare, no two equal
//   string entries (12 bytes each): number, text offset, text length; sorted by number, no two equal
// The rest (texts and data) is reached only through the entries.
struct ResourcePackLayout {
    static constexpr char kSignature[8] = {'K', 'O', 'V', 'I', 'P', 'A', 'C', 'K'};
    static constexpr uint32_t kVersion = 1;

    static constexpr size_t kHeaderSize = 24;
    static constexpr size_t kVersionAt = 8;
    static constexpr size_t kTotalSizeAt = 12;
    static constexpr size_t kResourceCountAt = 16;
    static constexpr size_t kStringCountAt = 20;

    static constexpr size_t kResourceEntrySize = 28;
    static constexpr size_t kNumberAt = 0;
    static constexpr size_t kNameOffsetAt = 4;
    static constexpr size_t kNameLengthAt = 8;
    static constexpr size_t kTypeOffsetAt = 12;
    static constexpr size_t kTypeLengthAt = 16;
    static constexpr size_t kDataOffsetAt = 20;
    static constexpr size_t kDataLengthAt = 24;
    // The number field of a named resource; a numbered one has no name (offset and length 0).
    static constexpr uint32_t kNamedResource = 0xFFFFFFFFu;

    static constexpr size_t kStringEntrySize = 12;
    static constexpr size_t kStringNumberAt = 0;
    static constexpr size_t kStringOffsetAt = 4;
    static constexpr size_t kStringLengthAt = 8;

    // Names and types: 1 to 255 bytes, no zero byte.
    static constexpr uint32_t kMaxNameLength = 255;
};

// Types the engine asks for by number: raw data (type 10) and bitmaps (type 2).
inline constexpr const char* kResourceTypeRcData = "RCDATA";
inline constexpr const char* kResourceTypeBitmap = "BITMAP";

// The key of one resource. Names and types compare with ASCII letter case ignored.
struct ResourceKey {
    std::string_view type;
    bool numbered = false;
    uint32_t number = 0;
    std::string_view name;
};

class ResourcePack {
public:
    using Bytes = std::span<const uint8_t>;

    // An empty pack: finds nothing.
    ResourcePack() = default;
    // A moved-from pack is empty (it must not keep a view of the bytes it handed over).
    ResourcePack(ResourcePack&& other) noexcept;
    ResourcePack& operator=(ResourcePack&& other) noexcept;
    ResourcePack(const ResourcePack&) = delete;
    ResourcePack& operator=(const ResourcePack&) = delete;

    // Each checks the whole directory first; a bad pack raises error 9 with `what` (or the path) as detail.
    // OpenView keeps no copy: the bytes must outlive the pack (an embedded pack lives as long as its module).
    static ResourcePack OpenView(Bytes bytes, const char* what);
    static ResourcePack OpenBytes(std::vector<uint8_t> bytes, const char* what);
    // A missing file raises error 6, a read failure 8.
    static ResourcePack OpenFile(const std::filesystem::path& path);

    std::optional<Bytes> Find(std::string_view name, std::string_view type) const;
    std::optional<Bytes> Find(uint32_t number, std::string_view type) const;

    std::optional<std::string_view> FindString(uint32_t number) const;
    // Copies the entry cut to fit and terminated; a missing entry empties the buffer and answers false.
    bool LoadString(uint32_t number, char* buffer, size_t size) const;

    size_t ResourceCount() const { return m_resourceCount; }
    size_t StringCount() const { return m_stringCount; }
    Bytes Data() const { return m_bytes; }

    // The order of the resource entries: type, then numbered before named, then number or name.
    static int Compare(const ResourceKey& a, const ResourceKey& b);
    static int CompareText(std::string_view a, std::string_view b);

private:
    void Check(const char* what);
    ResourceKey KeyAt(size_t index) const;
    Bytes DataAt(size_t index) const;
    std::optional<Bytes> Find(const ResourceKey& key) const;

    std::vector<uint8_t> m_owned;
    Bytes m_bytes;
    size_t m_resourceCount = 0;
    size_t m_stringCount = 0;
};
