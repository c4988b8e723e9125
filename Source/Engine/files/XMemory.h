// A lockable, purgeable memory block filled from a loose file under the program's roots or from a named
// resource of a loaded module, and read afterwards with stdio-style calls. Nearly every loader stands on it.
#pragma once
#include "Engine/core/XApex.h"
#include "Engine/files/LoadedModule.h"
#include "Platform/MovableMemory.h"

#include <cstdint>
#include <iosfwd>
#include <optional>

class XLibraryList;

// A resource found in a module: its bytes, or nothing.
using HRSRC = std::optional<ResourcePack::Bytes>;

// Load flags, one set for every loader.
enum : unsigned int {
    kXMemZeroFill = 1,      // XAllocate only; the loaders fill every byte themselves
    kXMemPurgeable = 2,     // the system may discard the bytes while the block is unlocked
    kXMemTrailingZero = 4,  // one extra zero byte after the data, so text reads as a terminated string
    kXMemFilesOnly = 8,     // where to look: 8 loose files only, 16 resources only, 0 or 24 both
    kXMemResourcesOnly = 16,
    kXMemWhereMask = 24,
};

// The first word of a block's stream form; the size and the bytes follow.
inline constexpr uint32_t kXMemoryStreamMagic = 0x00015AA7;

class XMemory {
public:
    // The block keeps a clone of the list (null stays null).
    explicit XMemory(XLibraryList const* list = nullptr);
    XMemory(const XMemory&) = delete;
    XMemory& operator=(const XMemory&) = delete;
    virtual ~XMemory();

    // Replaces the storage with max(size, 1) zeroed bytes; `size` becomes the size asked for. No memory (or a
    // size a block cannot have) raises error 1 with the size as detail.
    virtual void XAllocate(long size, unsigned int flags);
    virtual void FreeMyMemory();

    // The first lock fixes the bytes in place; later ones only count. Null without storage, and null (with a
    // trace note) when the system purged the bytes: the owner must load again.
    void* XLock(bool = false, bool = false);
    void XUnlock();
    void* XLockClear();
    // Answers whether the block was purgeable before.
    bool MarkPurgable(bool purgeable);

    // Frees the storage, then keeps a clone of the list.
    void SetLibraryList(XLibraryList const* list);
    // The block becomes fixed and forgets its list.
    void FreeLibraryList();
    XLibraryList const* GetLibraryList() const { return mLibraryList; }

    // Loose file and named resource in the order of the search setting (or as the flags restrict it).
    // kErrNone, or 14 (raised with the name as detail when mustExist).
    ErrorType XLoadFromFile(const char* name, const char* mode, unsigned int flags, bool mustExist);
    // 0 when the data could be loaded, 6 otherwise; loads nothing.
    ErrorType TestLoadFromFile(const char* name, const char* mode, unsigned int flags);
    // Resource number id of the type from the first module of the list, or from the program's own module
    // when the block has no list. 4 not found, 5 did not load, 1 no memory; the error is cleared.
    ErrorType XLoadResource(const char* type, int id, unsigned int flags, bool = false);
    // The resource for a file name: its base name of the type of its extension, searched in the list (up to its
    // null entry), then the program's own module, then the sound modules for "WAV", then the resource modules.
    static void XFindNamedResource(const char* name, HINSTANCE* module, HRSRC* resource, HINSTANCE const* list);

    // Reads at the read position. fread locks for itself; fgets too, where an unlocked block once crashed.
    // fread answers whole items read; size 0 reads nothing.
    unsigned fread(void* buffer, unsigned size, unsigned count);
    // Origin 0 from the start, 1 from here, 2 to the end (the offset is not used). The position stays within the
    // block; a move before the start is refused with -1 and the position kept. 0 otherwise.
    int fseek(int offset, int origin);
    // As the C library's: at most n - 1 characters up to and including the next line feed, then a terminator.
    // Carriage returns are skipped. Null, with the buffer emptied, at the end of the data or at a zero byte.
    char* fgets(char* buffer, unsigned n);
    void rewind() { mPosition = 0; }

    // Magic, size, bytes (little-endian). StreamIn leaves the block locked once. A wrong magic, a size the
    // stream cannot supply or a short read raises error 9; until the bytes are there the old block stays.
    void StreamOut(std::ostream& out);
    void StreamIn(std::istream& in);

    int32_t GetLockCount() const { return mLockCount; }
    int32_t GetPosition() const { return mPosition; }
    bool HasStorage() const { return mHandle != nullptr; }
    void* GetAddress() const { return mAddress; }

    // The number of bytes the block holds for its user.
    int32_t size = 0;

private:
    void UnlockCompletely();
    // The first lock of a block just allocated; error 1 when its bytes are already gone.
    void* LockFresh();
    ErrorType LoadFromLooseFile(const char* name, const char* mode, unsigned int flags);
    ErrorType LoadFromNamedResource(const char* name, const char* mode, unsigned int flags);
    // Copies resource bytes in: binary as they are, text without carriage returns and with a terminator.
    void CopyIn(ResourcePack::Bytes bytes, bool text, unsigned int flags);

    void* mAddress = nullptr;
    int32_t mLockCount = 0;
    int32_t mPosition = 0;
    platform::MemoryHandle mHandle = nullptr;
    XLibraryList* mLibraryList = nullptr;
};
