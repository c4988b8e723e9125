// The pixel buffer of a draw port: zeroed memory from calloc, whose new elements are left as they come. A large
// port costs nothing until it is drawn into: its pages are mapped, already zero, on first touch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

template <class T>
struct XZeroedAllocator {
    using value_type = T;

    XZeroedAllocator() = default;
    template <class U>
    XZeroedAllocator(const XZeroedAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    // Value-initialised elements are the zeros calloc gave. Only a buffer grown from empty or by reallocation
    // may rely on it: one grown again within what it already held must be filled by its owner.
    template <class U>
    void construct(U*) noexcept
    {
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const XZeroedAllocator<U>&) const noexcept
    {
        return true;
    }
};

using XPixelStore = std::vector<uint8_t, XZeroedAllocator<uint8_t>>;
