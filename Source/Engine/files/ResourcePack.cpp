/*
 * Opens a resource pack from borrowed bytes, owned bytes or a file, and answers lookups by binary
 * search straight in those bytes, without building an index. Each way of opening ends in Check,
 * which proves the offsets, lengths and sort order once. KeyAt, DataAt and the searches then read
 * with no bounds checks of their own, so new bytes must pass Check before anything looks into
 * them. Results are views into the pack's bytes and last no longer than those bytes do.
 */
#include "Engine/files/ResourcePack.h"

#include "Engine/core/XApex.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

using L = ResourcePackLayout;

// Assembling the value from single bytes makes the machine's byte order and the entry's alignment
// irrelevant: 18 00 00 00 reads as 24. The caller must already know that four bytes are there.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at)
{
    const uint8_t* p = bytes.data() + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint8_t Fold(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

// Subtracting only after the first test avoids wraparound. With size 100, offset 90 and length 10
// pass and length 11 fails, while offset 101 is refused before the subtraction.
bool InBounds(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

} // namespace

ResourcePack::ResourcePack(ResourcePack&& other) noexcept { *this = std::move(other); }

// Moving the vector keeps its buffer where it is, so the copied m_bytes stays right for owned and
// borrowed bytes alike. Self-assignment is skipped because the clearing would wipe the pack.
ResourcePack& ResourcePack::operator=(ResourcePack&& other) noexcept
{
    if (this != &other) {
        m_owned = std::move(other.m_owned);
        m_bytes = other.m_bytes;
        m_resourceCount = other.m_resourceCount;
        m_stringCount = other.m_stringCount;
        other.m_owned.clear();
        other.m_bytes = {};
        other.m_resourceCount = other.m_stringCount = 0;
    }
    return *this;
}

// The first differing folded byte decides, compared as unsigned; if the shorter text is a prefix
// of the other, it comes first. "ab" against "ABC" gives -1, "wav" against "WAV" gives 0.
int ResourcePack::CompareText(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        uint8_t x = Fold(uint8_t(a[i])), y = Fold(uint8_t(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Check demands this order and Find searches by it, so a change here would make packs sorted the
// present way fail to open.
int ResourcePack::Compare(const ResourceKey& a, const ResourceKey& b)
{
    if (int c = CompareText(a.type, b.type)) return c;
    if (a.numbered != b.numbered) return a.numbered ? -1 : 1;
    if (a.numbered) return a.number == b.number ? 0 : (a.number < b.number ? -1 : 1);
    return CompareText(a.name, b.name);
}

ResourcePack ResourcePack::OpenView(Bytes bytes, const char* what)
{
    ResourcePack pack;
    pack.m_bytes = bytes;
    pack.Check(what);
    return pack;
}

ResourcePack ResourcePack::OpenBytes(std::vector<uint8_t> bytes, const char* what)
{
    ResourcePack pack;
    pack.m_owned = std::move(bytes);
    // The view must be taken after the move, from the buffer the pack will keep.
    pack.m_bytes = pack.m_owned;
    pack.Check(what);
    return pack;
}

ResourcePack ResourcePack::OpenFile(const std::filesystem::path& path)
{
    std::string name = path.string();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name.c_str(), "rb"), std::fclose);
    if (!file) KoviRaiseText(errno == ENOENT || errno == ENOTDIR ? kErrFileNotFound : kErrReadingFile, name.c_str());
    std::vector<uint8_t> bytes;
    // Room for the whole file at once: every program start opens its packs, and a buffer grown block by block is
    // copied over and over.
    std::error_code sizeError;
    // The size is only a hint for reserve; if it cannot be had, the loop below still reads the
    // whole file.
    const uintmax_t expected = std::filesystem::file_size(path, sizeError);
    if (!sizeError && expected <= UINT32_MAX) bytes.reserve(static_cast<size_t>(expected));
    uint8_t block[65536];
    for (;;) {
        size_t got = std::fread(block, 1, sizeof block, file.get());
        bytes.insert(bytes.end(), block, block + got);
        // A short block means the end or an error, which ferror tells apart after the loop. A file
        // of exactly 65536 bytes takes a second read that returns 0.
        if (got < sizeof block) break;
        // No valid pack is this large; stop before holding all of a huge file.
        if (bytes.size() > UINT32_MAX) KoviRaiseText(kErrDataCorruption, name.c_str());
    }
    if (std::ferror(file.get())) KoviRaiseText(kErrReadingFile, name.c_str());
    return OpenBytes(std::move(bytes), name.c_str());
}

// The steps build on each other: the header before the counts, the directory's extent before its
// entries, and an entry's texts before KeyAt turns them into a key to compare.
void ResourcePack::Check(const char* what)
{
    const uint64_t size = m_bytes.size();
    // Empties the pack before raising. The raise leaves Check by an exception, so the code after a
    // call to bad() can rely on the tested condition.
    auto bad = [&]() {
        m_bytes = {};
        m_owned.clear();
        m_resourceCount = m_stringCount = 0;
        KoviRaiseText(kErrDataCorruption, what);
    };
    if (size < L::kHeaderSize || std::memcmp(m_bytes.data(), L::kSignature, sizeof L::kSignature) != 0) bad();
    if (ReadU32(m_bytes, L::kVersionAt) != L::kVersion || ReadU32(m_bytes, L::kTotalSizeAt) != size) bad();

    const uint64_t resources = ReadU32(m_bytes, L::kResourceCountAt);
    const uint64_t strings = ReadU32(m_bytes, L::kStringCountAt);
    // The sum is made in 64 bits, so huge counts cannot wrap to a small end. Two resources and
    // three strings end at 24 + 56 + 36 = 116.
    const uint64_t directoryEnd = L::kHeaderSize + resources * L::kResourceEntrySize + strings * L::kStringEntrySize;
    if (directoryEnd > size) bad();

    auto goodName = [&](uint32_t offset, uint32_t length) {
        // The range is tested before memchr reads it.
        return length >= 1 && length <= L::kMaxNameLength && InBounds(offset, length, size) &&
               std::memchr(m_bytes.data() + offset, 0, length) == nullptr;
    };
    for (size_t i = 0; i < resources; ++i) {
        size_t at = L::kHeaderSize + i * L::kResourceEntrySize;
        uint32_t number = ReadU32(m_bytes, at + L::kNumberAt);
        uint32_t nameOffset = ReadU32(m_bytes, at + L::kNameOffsetAt);
        uint32_t nameLength = ReadU32(m_bytes, at + L::kNameLengthAt);
        // A numbered entry with a name offset or length is refused, so an entry has one kind of
        // key and never both.
        if (number == L::kNamedResource ? !goodName(nameOffset, nameLength) : (nameOffset != 0 || nameLength != 0))
            bad();
        if (!goodName(ReadU32(m_bytes, at + L::kTypeOffsetAt), ReadU32(m_bytes, at + L::kTypeLengthAt))) bad();
        if (!InBounds(ReadU32(m_bytes, at + L::kDataOffsetAt), ReadU32(m_bytes, at + L::kDataLengthAt), size)) bad();
        // Strict order makes lookups a binary search and rules out two entries with one key.
        if (i > 0 && Compare(KeyAt(i - 1), KeyAt(i)) >= 0) bad();
    }
    // The counts are set only once their entries have passed, since the searches use them as
    // limits.
    m_resourceCount = resources;

    const size_t stringsAt = L::kHeaderSize + resources * L::kResourceEntrySize;
    for (size_t i = 0; i < strings; ++i) {
        size_t at = stringsAt + i * L::kStringEntrySize;
        if (!InBounds(ReadU32(m_bytes, at + L::kStringOffsetAt), ReadU32(m_bytes, at + L::kStringLengthAt), size))
            bad();
        // The previous entry's number must be smaller, so equal numbers are refused as well as
        // falling ones.
        if (i > 0 && ReadU32(m_bytes, at - L::kStringEntrySize + L::kStringNumberAt) >=
                         ReadU32(m_bytes, at + L::kStringNumberAt))
            bad();
    }
    m_stringCount = strings;
}

// Builds the key as views into the pack, copying no text. An entry marked kNamedResource gets a
// name, any other its number, which leaves the unused field at its default.
ResourceKey ResourcePack::KeyAt(size_t index) const
{
    size_t at = L::kHeaderSize + index * L::kResourceEntrySize;
    auto text = [&](size_t offsetAt, size_t lengthAt) {
        return std::string_view(reinterpret_cast<const char*>(m_bytes.data()) + ReadU32(m_bytes, at + offsetAt),
                                ReadU32(m_bytes, at + lengthAt));
    };
    ResourceKey key;
    key.type = text(L::kTypeOffsetAt, L::kTypeLengthAt);
    uint32_t number = ReadU32(m_bytes, at + L::kNumberAt);
    key.numbered = number != L::kNamedResource;
    if (key.numbered)
        key.number = number;
    else
        key.name = text(L::kNameOffsetAt, L::kNameLengthAt);
    return key;
}

ResourcePack::Bytes ResourcePack::DataAt(size_t index) const
{
    size_t at = L::kHeaderSize + index * L::kResourceEntrySize;
    return m_bytes.subspan(ReadU32(m_bytes, at + L::kDataOffsetAt), ReadU32(m_bytes, at + L::kDataLengthAt));
}

// Halves the range [low, high) until the key is met or the range is empty; an empty pack starts
// with an empty range and finds nothing.
std::optional<ResourcePack::Bytes> ResourcePack::Find(const ResourceKey& key) const
{
    size_t low = 0, high = m_resourceCount;
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        int c = Compare(KeyAt(mid), key);
        if (c == 0) return DataAt(mid);
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return std::nullopt;
}

std::optional<ResourcePack::Bytes> ResourcePack::Find(std::string_view name, std::string_view type) const
{
    ResourceKey key;
    key.type = type;
    key.name = name;
    return Find(key);
}

// Asking for number 0xFFFFFFFF finds nothing, because KeyAt reports entries with that value as
// named.
std::optional<ResourcePack::Bytes> ResourcePack::Find(uint32_t number, std::string_view type) const
{
    ResourceKey key;
    key.type = type;
    key.numbered = true;
    key.number = number;
    return Find(key);
}

// The string entries follow directly after the resource entries, so their start depends on
// m_resourceCount. The returned text has no terminating zero of its own.
std::optional<std::string_view> ResourcePack::FindString(uint32_t number) const
{
    const size_t stringsAt = L::kHeaderSize + m_resourceCount * L::kResourceEntrySize;
    size_t low = 0, high = m_stringCount;
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        size_t at = stringsAt + mid * L::kStringEntrySize;
        uint32_t n = ReadU32(m_bytes, at + L::kStringNumberAt);
        if (n == number)
            return std::string_view(reinterpret_cast<const char*>(m_bytes.data()) +
                                        ReadU32(m_bytes, at + L::kStringOffsetAt),
                                    ReadU32(m_bytes, at + L::kStringLengthAt));
        if (n < number)
            low = mid + 1;
        else
            high = mid;
    }
    return std::nullopt;
}

bool ResourcePack::LoadString(uint32_t number, char* buffer, size_t size) const
{
    std::optional<std::string_view> text = FindString(number);
    // With no room even for the terminator the buffer is left alone, and the answer only tells
    // whether the string exists. With size 4, "Hello" becomes "Hel" and a zero.
    if (size == 0) return text.has_value();
    size_t n = text ? std::min(text->size(), size - 1) : 0;
    if (n) std::memcpy(buffer, text->data(), n);
    buffer[n] = 0;
    return text.has_value();
}
