// The growable array (tlvector) and the fixed array (tlarray) that the whole program shares.
#pragma once
#include "Engine/core/XApex.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// Data, count, capacity. Storage comes from the global operator new, so fresh slots are zeroed; elements are
// copied one by one with their own copy constructor, so intrusive smart pointers relink when the array grows.
template <class T, class Tag = const char*>
class tlvector {
public:
    tlvector() = default;
    explicit tlvector(int n) { SetCapacity(n); }
    tlvector(const tlvector& o) { CopyFrom(o); }
    tlvector(tlvector&& o) noexcept : mData(o.mData), mCount(o.mCount), mCapacity(o.mCapacity)
    {
        o.mData = nullptr, o.mCount = 0, o.mCapacity = 0;
    }
    ~tlvector() { Free(); }

    tlvector& operator=(const tlvector& o)
    {
        if (this != &o) {
            tlvector copy(o);
            Swap(copy);
        }
        return *this;
    }
    tlvector& operator=(tlvector&& o) noexcept
    {
        if (this != &o) {
            Free();
            Swap(o);
        }
        return *this;
    }

    int GetCount() const { return mCount; }
    int GetCapacity() const { return mCapacity; }
    T* GetData() { return mData; }
    const T* GetData() const { return mData; }

    T& operator[](int i)
    {
        assert(i >= 0 && i < mCount);
        return mData[i];
    }
    const T& operator[](int i) const
    {
        assert(i >= 0 && i < mCount);
        return mData[i];
    }
    T* begin() { return mData; }
    T* end() { return mData + mCount; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mCount; }

    // Grows to the largest of n, twice the capacity and 1 when n does not fit; new elements are zeroed
    // (value-initialised), removed ones destroyed.
    void SetSize(int n)
    {
        if (n < 0) n = 0;
        if (n > mCapacity) {
            int64_t grown = std::max<int64_t>({n, int64_t(mCapacity) * 2, 1});
            Reallocate(grown > INT32_MAX ? n : static_cast<int>(grown));
        }
        // GCC 12 loses track of the grown block here and warns of a write into "a region of size 0".
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
        if constexpr (std::is_trivial_v<T>) {
            // Value-initialising a trivial type is zero-filling: one clear instead of a loop per element.
            if (mCount < n) std::memset(static_cast<void*>(mData + mCount), 0, size_t(n - mCount) * sizeof(T));
            mCount = n;
        } else {
            while (mCount < n) {
                new (mData + mCount) T();
                ++mCount;
            }
            while (mCount > n) mData[--mCount].~T();
        }
#pragma GCC diagnostic pop
    }

    // Exactly n slots; elements beyond n are destroyed.
    void SetCapacity(int n)
    {
        if (n < 0) n = 0;
        if (n != mCapacity) Reallocate(n);
    }

    // The new, zeroed last element.
    T& Append()
    {
        SetSize(mCount + 1);
        return mData[mCount - 1];
    }
    T& Append(const T& value)
    {
        T copy(value); // value may live in this array and move when it grows
        T& slot = Append();
        slot = copy;
        return slot;
    }

    // Later elements move down by one.
    void RemoveAt(int i)
    {
        assert(i >= 0 && i < mCount);
        for (int k = i; k + 1 < mCount; ++k) mData[k] = mData[k + 1];
        mData[--mCount].~T();
    }

    // Count 0, storage kept.
    void Clear() { SetSize(0); }

    // Storage released.
    void Free()
    {
        Clear();
        ::operator delete(mData);
        mData = nullptr;
        mCapacity = 0;
    }

private:
    void Swap(tlvector& o) noexcept
    {
        std::swap(mData, o.mData);
        std::swap(mCount, o.mCount);
        std::swap(mCapacity, o.mCapacity);
    }

    static T* Allocate(int n)
    {
        if (n == 0) return nullptr;
        if (static_cast<size_t>(n) > SIZE_MAX / sizeof(T)) KoviRaiseNumber(kErrOutOfMemory, n);
        return static_cast<T*>(::operator new(static_cast<size_t>(n) * sizeof(T)));
    }

    // Copies the first min(count, n) elements into a block of exactly n slots.
    void Reallocate(int n)
    {
        T* block = Allocate(n);
        int keep = mCount < n ? mCount : n;
        int built = 0;
        try {
            for (; built < keep; ++built) new (block + built) T(mData[built]);
        } catch (...) {
            while (built > 0) block[--built].~T();
            ::operator delete(block);
            throw;
        }
        for (int i = 0; i < mCount; ++i) mData[i].~T();
        ::operator delete(mData);
        mData = block;
        mCount = keep;
        mCapacity = n;
    }

    void CopyFrom(const tlvector& o)
    {
        mData = Allocate(o.mCount);
        mCapacity = o.mCount;
        try {
            for (; mCount < o.mCount; ++mCount) new (mData + mCount) T(o.mData[mCount]);
        } catch (...) {
            Free();
            throw;
        }
    }

    T* mData = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
};

// The same array under the name that scene code returns.
template <class T>
using tlvector_safe = tlvector<T>;

// Exactly N elements, all zero (or Fill, for numbers) until the first write. The storage is made on the first
// non-const access: a body description holds twenty of these, and most records that carry one (pet files read,
// checked or refused) never touch them. Reads before that see a shared block of such elements.
template <class T, int N, int Fill = 0>
class tlarray {
public:
    static constexpr int kCount = N;

    tlarray() = default;
    tlarray(const tlarray& o) : mData(o.mData ? Copy(o.mData.get()) : nullptr) {}
    tlarray(tlarray&&) noexcept = default;
    tlarray& operator=(const tlarray& o)
    {
        if (this != &o) {
            if (!o.mData) mData.reset();
            else if (mData) std::copy(o.mData.get(), o.mData.get() + N, mData.get());
            else mData.reset(Copy(o.mData.get()));
        }
        return *this;
    }
    tlarray& operator=(tlarray&&) noexcept = default;

    int GetCount() const { return N; }
    T& operator[](int i)
    {
        assert(i >= 0 && i < N);
        return Storage()[i];
    }
    const T& operator[](int i) const
    {
        assert(i >= 0 && i < N);
        return Read()[i];
    }
    T* GetData() { return Storage(); }
    const T* GetData() const { return Read(); }
    T* begin() { return Storage(); }
    T* end() { return Storage() + N; }
    const T* begin() const { return Read(); }
    const T* end() const { return Read() + N; }

private:
    static T* Copy(const T* from)
    {
        std::unique_ptr<T[]> block(new T[N]());
        std::copy(from, from + N, block.get());
        return block.release();
    }
    static T* Fresh()
    {
        std::unique_ptr<T[]> block(new T[N]());
        if constexpr (Fill != 0) std::fill(block.get(), block.get() + N, T(Fill));
        return block.release();
    }
    T* Storage()
    {
        if (!mData) mData.reset(Fresh());
        return mData.get();
    }
    const T* Read() const
    {
        if (mData) return mData.get();
        static const T* const fresh = Fresh();
        return fresh;
    }

    std::unique_ptr<T[]> mData;
};
