/*
 * Holds one block of bytes behind a platform handle, fills it from a pack resource, a loose file
 * or a stream, and lets callers read it like a file. Loads go through XAllocate, which drops the
 * old block and rewinds the position, and then write under a lock. The bytes have an address only
 * while the lock count is above zero, so the readers take a lock of their own when the caller
 * holds none. The two load helpers catch raised errors and return them as codes, which lets
 * XLoadFromFile try the other source.
 */
#include "Engine/files/XMemory.h"

#include "Engine/core/XStrings.h"
#include "Engine/files/Kovifopen.h"
#include "Engine/files/ResourcePack.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A null mode counts as text, just like "r" or "rt"; only a 'b' anywhere in it keeps carriage
// returns.
bool IsBinaryMode(const char* mode) { return mode && std::strchr(mode, 'b'); }

// The files-only and resources-only choices are values of one masked field, so they are compared
// for equality after masking, not tested as single bits.
unsigned Where(unsigned flags) { return flags & kXMemWhereMask; }

// Writes the low byte first on any machine, so saved blocks can be exchanged; GetU32 is its exact
// reverse.
void PutU32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The most a block can hold: its size is a signed 32-bit count.
constexpr long kMaxBlockSize = INT32_MAX;

// Reads the rest of a stream that cannot seek, a piece at a time, so a false length cannot make us allocate.
bool ReadUpTo(std::istream& in, size_t wanted, std::vector<char>& out)
{
    // Memory grows only as data arrives: 150000 bytes come as pieces of 65536, 65536 and 18928.
    constexpr size_t kPiece = 64 * 1024;
    while (out.size() < wanted) {
        size_t piece = std::min(kPiece, wanted - out.size());
        size_t had = out.size();
        out.resize(had + piece);
        in.read(out.data() + had, std::streamsize(piece));
        // Cuts the buffer back to what really came, so its size stays true after a short read.
        out.resize(had + size_t(in.gcount()));
        if (size_t(in.gcount()) < piece) return false;
    }
    return true;
}

} // namespace

XMemory::XMemory(XLibraryList const* list)
{
    // Start-up loads many blocks; each one moves the progress gauge on.
    if (CShlGlobals* shell = Get_ShlGlobals()) shell->UpdateInitGasGuage();
    // The object owns its clone, so the caller may delete its own list at once.
    mLibraryList = list ? list->Clone() : nullptr;
}

XMemory::~XMemory()
{
    XMemory::FreeMyMemory();
    // This may be the last copy of the list, in which case its modules are queued to be freed.
    delete mLibraryList;
}

// The old block is gone even when the new size is refused or the memory cannot be had.
void XMemory::XAllocate(long bytes, unsigned int flags)
{
    FreeMyMemory();
    if (bytes < 0 || bytes > kMaxBlockSize) KoviRaiseNumber(kErrOutOfMemory, bytes);
    // A block of zero bytes still asks for one, so an empty resource has a handle and can be
    // locked, while `size` stays 0.
    mHandle = platform::MemoryAlloc(size_t(std::max(bytes, 1L)), (flags & kXMemPurgeable) != 0);
    if (!mHandle) KoviRaiseNumber(kErrOutOfMemory, bytes);
    size = int32_t(bytes);
    mPosition = 0;
}

// One platform unlock is enough however deep the count is, because XLock locks the handle only on
// the step from 0 to 1.
void XMemory::UnlockCompletely()
{
    if (mLockCount > 0) platform::MemoryUnlock(mHandle);
    mLockCount = 0;
    mAddress = nullptr;
}

void XMemory::FreeMyMemory()
{
    // The lock is given up before the handle it belongs to is freed.
    UnlockCompletely();
    platform::MemoryFree(mHandle);
    mHandle = nullptr;
    size = 0;
    mPosition = 0;
}

// Locks nest, and each success needs its own XUnlock. Null means no block or a purged one; the
// count is not raised then, so no XUnlock is due. Both parameters are ignored.
void* XMemory::XLock(bool, bool)
{
    if (!mHandle) return nullptr;
    if (mLockCount == 0) {
        mAddress = platform::MemoryLock(mHandle);
        if (!mAddress) {
            platform::Trace(platform::kTraceNote, "###NOTE:  Block purged, size = %ld", long(size));
            return nullptr;
        }
    }
    ++mLockCount;
    return mAddress;
}

void XMemory::XUnlock()
{
    // Surplus unlocks are ignored, so the count never goes below zero.
    if (mLockCount <= 0) return;
    if (--mLockCount == 0) {
        platform::MemoryUnlock(mHandle);
        mAddress = nullptr;
    }
}

// Turns a failed lock into a raised error, so that the code filling a new block can write without
// testing the pointer.
void* XMemory::LockFresh()
{
    // Memory pressure from another thread may take a purgeable block before its first lock.
    void* bytes = XLock();
    if (!bytes) KoviRaiseNumber(kErrOutOfMemory, size);
    return bytes;
}

void* XMemory::XLockClear()
{
    void* bytes = XLock();
    if (bytes) std::memset(bytes, 0, size_t(size));
    return bytes;
}

// Returns the earlier setting, so a caller can pin the block for a while and then restore it.
bool XMemory::MarkPurgable(bool purgeable)
{
    bool was = platform::MemoryIsPurgeable(mHandle);
    platform::MemorySetPurgeable(mHandle, purgeable);
    return was;
}

void XMemory::SetLibraryList(XLibraryList const* list)
{
    FreeMyMemory();
    // The clone is made before the old list is deleted: `list` may be that very list, and its
    // modules must not lose their last holder in between.
    XLibraryList* clone = list ? list->Clone() : nullptr;
    delete mLibraryList;
    mLibraryList = clone;
}

void XMemory::FreeLibraryList()
{
    // Without the list a reload could no longer search these modules, so the block is first made
    // to stay in memory.
    MarkPurgable(false);
    delete mLibraryList;
    mLibraryList = nullptr;
}

// Splits the name into base and extension and uses the extension as the resource type. The first
// hit wins, in this order: the given list, the shell's own module, its sound modules for type WAV,
// its resource modules. Both outputs are optional and are set to null and empty when nothing is
// found.
void XMemory::XFindNamedResource(const char* name, HINSTANCE* module, HRSRC* resource, HINSTANCE const* list)
{
    HINSTANCE foundIn = nullptr;
    HRSRC found;
    if (name && *name) {
        std::string base(std::strlen(name) + 1, '\0'), type(std::strlen(name) + 1, '\0');
        GetFilenameWOExtension(base.data(), name);
        GetExtension(type.data(), name);
        // The strings are cut at their terminators, since leftover zero bytes would count in the
        // key's length and no entry would match.
        base.resize(std::strlen(base.c_str()));
        type.resize(std::strlen(type.c_str()));

        auto look = [&](HINSTANCE candidate) {
            // After a hit this does nothing, so the later loops may run on without replacing the
            // result.
            if (!candidate || found) return;
            found = candidate->FindResource(base, type);
            if (found) foundIn = candidate;
        };
        for (HINSTANCE const* m = list; m && *m && !found; ++m) look(*m);
        if (CShlGlobals* shell = Get_ShlGlobals()) {
            look(shell->mInstance);
            if (ResourcePack::CompareText(type, "WAV") == 0)
                for (HINSTANCE m : shell->mSoundModules) look(m);
            for (HINSTANCE m : shell->mResourceModules) look(m);
        }
    }
    if (module) *module = foundIn;
    if (resource) *resource = found;
}

// Copies a resource into a new block. Text loses its carriage returns and always gains a zero,
// which counts in `size`: "a\r\nb" has 4 bytes and one return, so 4 - 1 + 1 = 4 are allocated for
// a, \n, b and the zero.
void XMemory::CopyIn(ResourcePack::Bytes bytes, bool text, unsigned int flags)
{
    const unsigned keep = flags & kXMemPurgeable;
    if (!text) {
        // The extra zero byte is kept here too: a caller that asks for it reads the data as a string.
        XAllocate(long(bytes.size()) + ((flags & kXMemTrailingZero) ? 1 : 0), keep);
        auto* to = static_cast<uint8_t*>(LockFresh());
        if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    } else {
        size_t returns = size_t(std::count(bytes.begin(), bytes.end(), uint8_t('\r')));
        XAllocate(long(bytes.size() - returns + 1), keep);
        auto* to = static_cast<uint8_t*>(LockFresh());
        for (uint8_t c : bytes)
            if (c != '\r') *to++ = c;
        *to = 0;
    }
    XUnlock();
}

ErrorType XMemory::LoadFromNamedResource(const char* name, const char* mode, unsigned int flags)
{
    if (Where(flags) == kXMemFilesOnly || !name || !*name) return kErrAssetNotFound;
    try {
        HRSRC resource;
        XFindNamedResource(name, nullptr, &resource, mLibraryList ? mLibraryList->GetInstanceList() : nullptr);
        // Most files are loose: not finding one among the resources is the usual answer, not a failure.
        if (!resource) {
            FreeMyMemory();
            return kErrResourceNotFound;
        }
        // The limit is one below the largest block, which leaves room for the extra zero byte.
        if (resource->size() > size_t(kMaxBlockSize - 1)) KoviRaiseText(kErrResourceDidntLoad, "-1");
        CopyIn(*resource, !IsBinaryMode(mode), flags);
        return kErrNone;
    } catch (ErrorType e) {
        // The error is cleared because it need not be final: the caller may still find the asset
        // as a loose file.
        XApex::ClearError();
        FreeMyMemory();
        return e;
    }
}

// Unlike CopyIn, text mode does not shrink the block: it keeps the file's length and the freed
// tail is zeroed. A text without carriage returns therefore ends in a zero only if
// kXMemTrailingZero is set.
ErrorType XMemory::LoadFromLooseFile(const char* name, const char* mode, unsigned int flags)
{
    if (Where(flags) == kXMemResourcesOnly) return kErrFileNotFound;
    // Whatever the mode asks, a load only ever reads.
    std::unique_ptr<FILE, int (*)(FILE*)> file(Kovifopen(name, "rb", false), std::fclose);
    if (!file) return kErrFileNotFound;
    try {
        struct stat info {};
        if (fstat(fileno(file.get()), &info) != 0) KoviRaiseText(kErrReadingFile, name);
        const long extra = (flags & kXMemTrailingZero) ? 1 : 0;
        // Tested before the cast and the addition, so neither can overflow.
        if (info.st_size > kMaxBlockSize - extra) KoviRaiseNumber(kErrOutOfMemory, long(info.st_size));
        const size_t length = size_t(info.st_size);
        XAllocate(long(length) + extra, flags & kXMemPurgeable);
        auto* bytes = static_cast<uint8_t*>(LockFresh());
        size_t got = std::fread(bytes, 1, length, file.get());
        if (got < length && std::ferror(file.get())) KoviRaiseText(kErrReadingFile, name);
        // Text mode drops the carriage returns; what the block has beyond the data read stays zero.
        if (!IsBinaryMode(mode)) got = size_t(std::remove(bytes, bytes + got, uint8_t('\r')) - bytes);
        // Also writes the requested trailing zero: 5 bytes read into a block of 6 leave one to
        // clear. If the file turned out shorter than fstat said, the rest is zeroed too.
        std::memset(bytes + got, 0, size_t(size) - got);
        XUnlock();
        return kErrNone;
    } catch (ErrorType e) {
        XApex::ClearError();
        FreeMyMemory();
        return e;
    }
}

// The old block is dropped first, so a failed load leaves the object empty. A source that the
// flags rule out answers with an error at once, and the other one is tried. The reason for a
// failure is not passed on: the result is kErrAssetNotFound, raised if mustExist is set and
// returned otherwise.
ErrorType XMemory::XLoadFromFile(const char* name, const char* mode, unsigned int flags, bool mustExist)
{
    FreeMyMemory();
    flags &= ~kXMemZeroFill;
    const CShlGlobals* shell = Get_ShlGlobals();
    bool loaded;
    if (shell && shell->mFilesFirst) {
        loaded = LoadFromLooseFile(name, mode, flags) == kErrNone ||
                 LoadFromNamedResource(name, mode, flags) == kErrNone;
    } else {
        loaded = LoadFromNamedResource(name, mode, flags) == kErrNone;
        // The loose file is tried after any failure with the resource, not only when it is
        // missing.
        if (!loaded && LoadFromLooseFile(name, mode, flags) == kErrNone) {
            loaded = true;
            platform::Trace(platform::kTraceNote, "Resource loaded from external file: %s", name ? name : "");
        }
    }
    if (loaded) return kErrNone;
    if (mustExist) KoviRaiseText(kErrAssetNotFound, name);
    return kErrAssetNotFound;
}

// Tells whether a load would find something, without loading it; the current block is freed all
// the same. Only existence counts here, so the file is looked for first whatever mFilesFirst says.
ErrorType XMemory::TestLoadFromFile(const char* name, const char* mode, unsigned int flags)
{
    (void)mode;
    FreeMyMemory();
    if (Where(flags) != kXMemResourcesOnly) {
        if (FILE* file = Kovifopen(name, "rb", false)) {
            std::fclose(file);
            return kErrNone;
        }
    }
    if (Where(flags) != kXMemFilesOnly && name && *name) {
        HRSRC resource;
        XFindNamedResource(name, nullptr, &resource, mLibraryList ? mLibraryList->GetInstanceList() : nullptr);
        if (resource) return kErrNone;
    }
    return kErrFileNotFound;
}

// Looks in one module only: the first of the library list, or the shell's own when there is no
// list. An empty list does not fall back to the shell.
ErrorType XMemory::XLoadResource(const char* type, int id, unsigned int flags, bool)
{
    try {
        FreeMyMemory();
        HINSTANCE module = nullptr;
        if (mLibraryList) {
            HINSTANCE const* list = mLibraryList->GetInstanceList();
            module = list ? list[0] : nullptr;
        } else if (CShlGlobals* shell = Get_ShlGlobals()) {
            module = shell->mInstance;
        }
        std::optional<ResourcePack::Bytes> bytes;
        // A negative id is refused before the cast would turn it into a large valid number.
        if (module && type && id >= 0) bytes = module->FindResource(uint32_t(id), type);
        if (!bytes) KoviRaiseNumber(kErrResourceNotFound, id);
        if (bytes->size() > size_t(kMaxBlockSize - 1)) KoviRaiseNumber(kErrResourceDidntLoad, id);
        CopyIn(*bytes, false, flags);
        return kErrNone;
    } catch (ErrorType e) {
        XApex::ClearError();
        FreeMyMemory();
        return e;
    }
}

// Copies what is left and counts whole items only. With size 10 and position 4, two items of 4
// bytes copy 6 bytes, move the position to 10 and return 1.
unsigned XMemory::fread(void* buffer, unsigned itemSize, unsigned count)
{
    if (itemSize == 0 || count == 0) return 0;
    const bool lockHere = mLockCount == 0;
    auto* bytes = static_cast<const uint8_t*>(lockHere ? XLock() : mAddress);
    if (!bytes) return 0;
    // The product needs 64 bits: 70000 items of 70000 bytes would overflow 32.
    uint64_t wanted = uint64_t(itemSize) * count;
    uint64_t copied = std::min<uint64_t>(wanted, uint64_t(size - mPosition));
    if (copied) std::memcpy(buffer, bytes + mPosition, size_t(copied));
    mPosition += int32_t(copied);
    if (lockHere) XUnlock();
    return unsigned(copied / itemSize);
}

int XMemory::fseek(int offset, int origin)
{
    int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = int64_t(mPosition) + offset; break;
    case 2: target = size; break;
    default: return -1;
    }
    // A target before the start is refused and the position stays; one past the end is pulled back
    // to `size`, which keeps the subtraction in fread from going negative.
    if (target < 0) return -1;
    mPosition = int32_t(std::min<int64_t>(target, size));
    return 0;
}

// Reads one line, keeping its \n and dropping carriage returns: from "ab\r\ncd" it gives "ab\n"
// and leaves the position at 4. A zero byte ends the text and is not stepped over, so later calls
// return null there.
char* XMemory::fgets(char* buffer, unsigned n)
{
    if (n == 0) return nullptr;
    buffer[0] = 0;
    if (n == 1) return nullptr;
    const bool lockHere = mLockCount == 0;
    auto* bytes = static_cast<const char*>(lockHere ? XLock() : mAddress);
    if (!bytes) return nullptr;
    char* result = nullptr;
    if (mPosition < size && bytes[mPosition] != 0) {
        unsigned copied = 0;
        // The + 1 reserves a place for the terminator.
        while (copied + 1 < n && mPosition < size) {
            char c = bytes[mPosition];
            if (c == 0) break;
            ++mPosition;
            if (c == '\r') continue;
            buffer[copied++] = c;
            if (c == '\n') break;
        }
        buffer[copied] = 0;
        result = buffer;
    }
    if (lockHere) XUnlock();
    return result;
}

// Writes the magic number, the length and the bytes; the read position and the purgeable setting
// are not saved.
void XMemory::StreamOut(std::ostream& out)
{
    const bool lockHere = mLockCount == 0;
    const void* bytes = lockHere ? XLock() : mAddress;
    // A purged block has nothing left to write.
    uint32_t length = bytes ? uint32_t(size) : 0;
    uint8_t head[8];
    PutU32(head, kXMemoryStreamMagic);
    PutU32(head + 4, length);
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    if (length) out.write(static_cast<const char*>(bytes), std::streamsize(length));
    // A failed XLock took no lock, so there is none to give back.
    if (lockHere && bytes) XUnlock();
}

void XMemory::StreamIn(std::istream& in)
{
    auto corrupt = [&]() {
        // The stream is marked as failed too, so whoever catches the error cannot read on from the
        // middle of a block.
        in.setstate(std::ios::failbit);
        KoviRaiseText(kErrDataCorruption, "");
    };
    uint8_t head[8];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (in.gcount() != std::streamsize(sizeof head) || GetU32(head) != kXMemoryStreamMagic) corrupt();
    const uint32_t length = GetU32(head + 4);
    if (length > uint32_t(kMaxBlockSize)) corrupt();

    // Where the stream can tell how much is left, nothing is allocated for a length it cannot supply.
    const std::istream::pos_type here = in.tellg();
    bool seekable = here != std::istream::pos_type(-1);
    if (seekable) {
        in.seekg(0, std::ios::end);
        const std::istream::pos_type end = in.tellg();
        // The stream goes back to the data before the result of the seek is judged.
        in.seekg(here);
        seekable = end != std::istream::pos_type(-1) && in.good();
        // A head that promises 1000 bytes with 200 left is refused here, before XAllocate.
        if (seekable && uint64_t(end - here) < length) corrupt();
    }
    if (!seekable) {
        // A failed seek sets failbit, which would make the reads below fail as well; the other
        // state bits are kept.
        in.clear(in.rdstate() & ~std::ios::failbit);
        std::vector<char> bytes;
        if (!ReadUpTo(in, length, bytes)) corrupt();
        // The block is allocated only after all the bytes have arrived, so its size is backed by
        // real data.
        XAllocate(long(length), 0);
        void* to = LockFresh();
        if (length) std::memcpy(to, bytes.data(), length);
        return;
    }
    XAllocate(long(length), 0);
    in.read(static_cast<char*>(LockFresh()), std::streamsize(length));
    if (in.gcount() != std::streamsize(length)) {
        // A half-filled block is not kept.
        FreeMyMemory();
        corrupt();
    }
}
