/*
 * Provides the program's global new and delete and the single route by which errors are raised.
 * KoviRaise stores the number in XApex, traces it and throws it; the text and number variants
 * first fill the first detail buffer. Failed allocations take the same route, so plain new throws
 * an ErrorType and not std::bad_alloc. The error state is static: a new raise replaces the number,
 * but a raise without detail leaves the earlier detail text standing.
 */
#include "Engine/core/XApex.h"

#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

ErrorType XApex::theirError = kErrNone;
ErrorType XApex::lastClearedError = kErrNone;
char XApex::theirErrorParamString1[1024] = "<<NULL>>";
char XApex::theirErrorParamString2[1024] = "<<NULL>>";

namespace {

// Taking the array by reference keeps its real size for sizeof, and the fixed "%s" format keeps
// percent signs in text from being interpreted. Null gives an empty string.
void CopyDetail(char (&buffer)[1024], const char* text)
{
    std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
}

} // namespace

void XApex::SetParamString1(const char* text) { CopyDetail(theirErrorParamString1, text); }
void XApex::SetParamString2(const char* text) { CopyDetail(theirErrorParamString2, text); }

void XApex::SetParamNumber1(long value)
{
    std::snprintf(theirErrorParamString1, sizeof theirErrorParamString1, "%ld", value);
}

void XApex::ClearError()
{
    lastClearedError = theirError;
    theirError = kErrNone;
}

void KoviRaise(ErrorType n, std::source_location where)
{
    XApex::theirError = n;
    platform::Trace(platform::kTraceError, "%s(%d) : Kovi Exception %d thrown", where.file_name(),
                    static_cast<int>(where.line()), static_cast<int>(n));
    // Throws a copy, so ClearError in a handler does not alter the exception being handled.
    throw XApex::theirError;
}

void KoviRaiseText(ErrorType n, const char* detail, std::source_location where)
{
    XApex::SetParamString1(detail);
    // Passing where on makes the trace name the original caller rather than this line.
    KoviRaise(n, where);
}

void KoviRaiseNumber(ErrorType n, long detail, std::source_location where)
{
    XApex::SetParamNumber1(detail);
    KoviRaise(n, where);
}

void* KoviNew(size_t size)
{
    // calloc may return null for size 0, which would be mistaken for exhausted memory.
    if (size == 0) size = 1;
    void* block = std::calloc(1, size);
    if (!block) {
        // Unsigned: a huge request must not show up as a negative size.
        std::snprintf(XApex::theirErrorParamString1, sizeof XApex::theirErrorParamString1, "%zu", size);
        KoviRaise(kErrOutOfMemory);
    }
    return block;
}

void KoviDelete(void* block) { std::free(block); }

namespace {

// Over-aligned objects take the same road: zero-filled, error 1 on failure, freed by KoviDelete.
void* KoviNewAligned(size_t size, std::align_val_t align)
{
    size_t alignment = static_cast<size_t>(align);
    // aligned_alloc is given a multiple of the alignment: size 20 with alignment 16 becomes 32,
    // and size 0 becomes 16.
    size_t rounded = (std::max<size_t>(size, 1) + alignment - 1) / alignment * alignment;
    // Near the top of size_t the rounding wraps to a small value; the comparison turns that into a
    // failure.
    void* block = rounded >= size ? std::aligned_alloc(alignment, rounded) : nullptr;
    if (!block) {
        std::snprintf(XApex::theirErrorParamString1, sizeof XApex::theirErrorParamString1, "%zu", size);
        KoviRaise(kErrOutOfMemory);
    }
    return std::memset(block, 0, rounded);
}

} // namespace

// Every `new` of the program goes through the allocator pair, so fresh objects start zero-filled.
void* operator new(size_t size) { return KoviNew(size); }
void* operator new[](size_t size) { return KoviNew(size); }
void* operator new(size_t size, std::align_val_t align) { return KoviNewAligned(size, align); }
void* operator new[](size_t size, std::align_val_t align) { return KoviNewAligned(size, align); }
// The nothrow forms report failure by returning null and leave XApex untouched, but still
// zero-fill.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return std::calloc(1, size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return std::calloc(1, size ? size : 1);
}
// All delete forms can end in free, because the blocks come from calloc or aligned_alloc.
void operator delete(void* block) noexcept { KoviDelete(block); }
void operator delete[](void* block) noexcept { KoviDelete(block); }
void operator delete(void* block, size_t) noexcept { KoviDelete(block); }
void operator delete[](void* block, size_t) noexcept { KoviDelete(block); }
void operator delete(void* block, std::align_val_t) noexcept { KoviDelete(block); }
void operator delete[](void* block, std::align_val_t) noexcept { KoviDelete(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { KoviDelete(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { KoviDelete(block); }
