/*
 * Hands out memory blocks whose bytes can be dropped while the handle stays valid. A handle points
 * to a small header, and the bytes are a separate allocation, so MemoryPressure can free them and
 * leave the header with a null pointer as the mark of a purged block. One mutex guards the ring of
 * headers and their changing fields.
 */
#include "Platform/MovableMemory.h"

#include <cstdlib>
#include <mutex>

namespace platform {

struct MovableBlock {
    void* bytes = nullptr;
    // Keeps its value after a purge.
    size_t size = 0;
    bool locked = false;
    bool purgeable = false;
    // Every live block is on one ring, so memory pressure can find the purgeable ones.
    MovableBlock* next = nullptr;
    MovableBlock* previous = nullptr;
};

namespace {

// Memory pressure may come from any thread.
std::mutex& Guard()
{
    static std::mutex guard;
    return guard;
}

// The head links to itself when the ring is empty, so linking and unlinking need no null checks.
struct RingHead {
    RingHead() { head.next = head.previous = &head; }
    MovableBlock head;
};

MovableBlock& Ring()
{
    static RingHead ring;
    return ring.head;
}

} // namespace

MemoryHandle MemoryAlloc(size_t size, bool purgeable)
{
    // Not through operator new: a refusal is an answer here, not an error.
    auto* block = static_cast<MovableBlock*>(std::calloc(1, sizeof(MovableBlock)));
    if (!block) return nullptr;
    block->bytes = std::calloc(1, size ? size : 1);
    if (!block->bytes) {
        std::free(block);
        return nullptr;
    }
    block->size = size ? size : 1;
    block->purgeable = purgeable;
    std::lock_guard<std::mutex> lock(Guard());
    MovableBlock& ring = Ring();
    block->next = ring.next;
    block->previous = &ring;
    ring.next->previous = block;
    ring.next = block;
    return block;
}

void MemoryFree(MemoryHandle block)
{
    if (!block) return;
    {
        // Unlinked under the guard before anything is freed, so MemoryPressure cannot walk into a
        // dying block.
        std::lock_guard<std::mutex> lock(Guard());
        block->previous->next = block->next;
        block->next->previous = block->previous;
    }
    // Null after a purge, which free accepts.
    std::free(block->bytes);
    std::free(block);
}

void* MemoryLock(MemoryHandle block)
{
    if (!block) return nullptr;
    std::lock_guard<std::mutex> lock(Guard());
    if (!block->bytes) return nullptr;
    // A flag, not a count: one unlock undoes any number of locks.
    block->locked = true;
    return block->bytes;
}

void MemoryUnlock(MemoryHandle block)
{
    if (!block) return;
    std::lock_guard<std::mutex> lock(Guard());
    block->locked = false;
}

void MemorySetPurgeable(MemoryHandle block, bool purgeable)
{
    if (!block) return;
    std::lock_guard<std::mutex> lock(Guard());
    block->purgeable = purgeable;
}

bool MemoryIsPurgeable(MemoryHandle block)
{
    if (!block) return false;
    std::lock_guard<std::mutex> lock(Guard());
    return block->purgeable;
}

bool MemoryIsPurged(MemoryHandle block)
{
    if (!block) return false;
    std::lock_guard<std::mutex> lock(Guard());
    return block->bytes == nullptr;
}

size_t MemoryPressure()
{
    std::lock_guard<std::mutex> lock(Guard());
    MovableBlock& ring = Ring();
    size_t released = 0;
    for (MovableBlock* b = ring.next; b != &ring; b = b->next) {
        // Blocks already purged are passed over, so their size is not counted twice.
        if (!b->purgeable || b->locked || !b->bytes) continue;
        std::free(b->bytes);
        b->bytes = nullptr;
        released += b->size;
    }
    return released;
}

} // namespace platform
