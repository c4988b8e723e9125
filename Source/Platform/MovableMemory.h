// Movable memory blocks with the states the engine's memory blocks rely on: locked, unlocked and, for a
// purgeable block, purged (its bytes given back to the system while nobody held it locked).
#pragma once
#include <cstddef>

namespace platform {

struct MovableBlock;
using MemoryHandle = MovableBlock*;

// Zero-filled storage of max(size, 1) bytes; null when the system has none.
MemoryHandle MemoryAlloc(size_t size, bool purgeable);
// Null is ignored.
void MemoryFree(MemoryHandle block);

// The bytes of the block, or null when it was purged. Locks do not nest: the caller counts.
void* MemoryLock(MemoryHandle block);
void MemoryUnlock(MemoryHandle block);

void MemorySetPurgeable(MemoryHandle block, bool purgeable);
bool MemoryIsPurgeable(MemoryHandle block);
bool MemoryIsPurged(MemoryHandle block);

// The system is short of memory: every purgeable block that is not locked loses its bytes.
// Answers how many bytes were given back.
size_t MemoryPressure();

} // namespace platform
