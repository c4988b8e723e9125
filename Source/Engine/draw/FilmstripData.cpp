/*
 * Decodes sprite bytes into groups of frames and finds shared entries by name. Parse reads a table
 * of group offsets, then each group through a bounds-checked reader, and walks the runs of each
 * frame before it replaces the stored groups. Frame numbers run on from group to group, which the
 * frame count and FindGroup depend on. CodedEnd relies on the length words that Parse has checked.
 */
#include "Engine/draw/FilmstripData.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/FilmstripRuns.h"

#include <cstring>

tlvector<FilmstripData*> FilmstripData::theirCache;

namespace {

// The entries live as long as the program; they go with the cache at exit.
struct CacheRelease {
    ~CacheRelease()
    {
        // Statics of one source file are destroyed in reverse order of definition, so theirCache,
        // defined above, still exists here.
        for (FilmstripData* data : FilmstripData::theirCache) delete data;
        FilmstripData::theirCache.Free();
    }
} s_cacheRelease;

uint32_t GetU32(const uint8_t* p)
{
    // Byte-wise assembly works at unaligned addresses and on hosts of either byte order.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Reads fields in order from a window of the file; any read past its end is a damaged file.
class FieldReader {
public:
    FieldReader(const uint8_t* bytes, size_t size, size_t at, const char* detail)
        : m_bytes(bytes), m_size(size), m_pos(at), m_detail(detail)
    {
        if (at > size) Fail();
    }
    const uint8_t* Take(uint64_t n)
    {
        // m_pos never passes m_size, so the subtraction cannot wrap, whereas adding n to m_pos
        // could.
        if (n > m_size - m_pos) Fail();
        const uint8_t* p = m_bytes + m_pos;
        m_pos += size_t(n);
        return p;
    }
    uint8_t U8() { return *Take(1); }
    uint32_t U32() { return GetU32(Take(4)); }
    size_t Remaining() const { return m_size - m_pos; }
    [[noreturn]] void Fail() const { KoviRaiseText(kErrDataCorruption, m_detail); }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_pos;
    const char* m_detail;
};

constexpr size_t kFrameRecordSize = 24;

} // namespace

const uint8_t* FilmstripGroup::CodedEnd(const FilmstripFrame& f) const
{
    // With offset 100 and a length word of 10, the coded bytes are 104 to 109 and the end is 110.
    return pixels.data() + f.offset + GetU32(pixels.data() + f.offset);
}

bool FilmstripFrameRunsFit(const FilmstripFrame& frame, const uint8_t* coded, const uint8_t* end)
{
    const uint64_t limit = uint64_t(frame.width) * frame.height;
    uint64_t covered = 0;
    const bool whole = sprrun::Walk(frame.encoding, coded, end, [&](sprrun::Op, unsigned n, const uint8_t*) {
        covered += n;
        return covered <= limit;
    });
    // Walk also answers true when the callback stops it, so the limit is tested again. A 2 by 2
    // frame with runs of 3 and 2 covers 5 and fails; covering fewer than 4 is accepted.
    return whole && covered <= limit;
}

void FilmstripData::Parse(const uint8_t* bytes, size_t size, const char* detail)
{
    if (!bytes) size = 0;
    FieldReader head(bytes, size, 0, detail);
    const uint32_t groupCount = head.U32();
    // Each group needs its offset and at least its name length, depth, frame count and pixel-block size.
    if (groupCount > head.Remaining() / 4) head.Fail();
    const uint8_t* offsets = head.Take(uint64_t(groupCount) * 4);
    const size_t tableEnd = 4 + size_t(groupCount) * 4;

    // Fail can leave from many places below, so the result is collected here and moved into groups
    // only at the end.
    std::vector<FilmstripGroup> parsed;
    parsed.reserve(groupCount);
    int32_t nextFrame = 0;
    for (uint32_t g = 0; g < groupCount; ++g) {
        // Offsets count from the end of the table: with two groups the table ends at 12, so a
        // stored 0 means byte 12.
        const uint64_t at = uint64_t(tableEnd) + GetU32(offsets + 4 * g);
        if (at >= size) head.Fail();
        FieldReader in(bytes, size, size_t(at), detail);
        FilmstripGroup group;
        const uint8_t nameLength = in.U8();
        if (nameLength > 0) {
            // A non-empty name is followed by one more byte, which is consumed but not copied. At
            // most 255 characters plus the terminator fit the array.
            std::memcpy(group.name, in.Take(nameLength + 1u), nameLength);
            group.name[nameLength] = 0;
        }
        group.depth = int32_t(in.U32());
        if (group.depth != 8 && group.depth != 16 && group.depth != 24 && group.depth != 32) in.Fail();
        const uint32_t frameCount = in.U32();
        // Checked before the resize, so a damaged count cannot ask for a huge allocation.
        if (frameCount > in.Remaining() / kFrameRecordSize) in.Fail();
        if (int64_t(nextFrame) + frameCount > kMaxFrames) in.Fail();
        group.frames.resize(frameCount);
        for (FilmstripFrame& f : group.frames) {
            const uint8_t* r = in.Take(kFrameRecordSize);
            f.left = int16_t(GetU16(r));
            f.top = int16_t(GetU16(r + 2));
            f.height = GetU16(r + 8);
            f.width = GetU16(r + 10);
            f.offset = GetU32(r + 12);
            f.encoding = int32_t(GetU32(r + 20));
        }
        const uint32_t blockSize = in.U32();
        const uint8_t* block = in.Take(blockSize);
        group.pixels.assign(block, block + blockSize);

        for (const FilmstripFrame& f : group.frames) {
            // The size test comes first because blockSize - 4 would wrap for a smaller block.
            if (blockSize < 4 || f.offset > blockSize - 4) in.Fail();
            const uint32_t length = GetU32(group.pixels.data() + f.offset);
            if (length < 4 || length > blockSize - f.offset) in.Fail();
            if (!FilmstripFrameRunsFit(f, group.Coded(f), group.CodedEnd(f))) in.Fail();
        }
        group.firstFrame = nextFrame;
        nextFrame += int32_t(frameCount);
        parsed.push_back(std::move(group));
    }
    groups = std::move(parsed);
}

int FilmstripData::GetNumFrames() const
{
    if (groups.empty()) return 0;
    const FilmstripGroup& last = groups.back();
    return last.firstFrame + int(last.frames.size());
}

const FilmstripGroup* FilmstripData::FindGroup(int frame, int* index) const
{
    if (groups.empty() || frame < 0) return nullptr;
    // The last group whose first frame is not past the frame: frame numbers run on through the groups.
    const FilmstripGroup* found = &groups.front();
    // The scan goes on to the last match because an empty group shares its first frame with the
    // next one. Groups of 3, 0 and 2 frames start at 0, 3 and 3, and frame 3 belongs to the third.
    for (size_t g = 1; g < groups.size(); ++g)
        if (groups[g].firstFrame <= frame) found = &groups[g];
    const int i = frame - found->firstFrame;
    if (i >= int(found->frames.size())) return nullptr;
    if (index) *index = i;
    return found;
}

FilmstripData* FilmstripData::Find(const char* name)
{
    if (!name) return nullptr;
    // The entry found may be an emptied one, so callers must look at refCount before using its
    // groups.
    for (FilmstripData* data : theirCache)
        if (data && data->name == name) return data;
    return nullptr;
}
