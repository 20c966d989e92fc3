#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "MvCore/MvDefs.h"

// A 64-bit count as a 32-bit int; MvErr::OutOfRange when it does not fit.
int32_t NarrowToInt(int64_t count);

namespace MvArrayDetail {

// The block of an array: this header, then the element slots. The header records how
// many slots hold constructed elements, so the last owner destroys exactly those.
struct Header {
    int32_t share;
    int32_t slots;
};
constexpr size_t kHeaderBytes = 16;

[[noreturn]] void RaiseIndex();
[[noreturn]] void RaiseArg();
// A block for slots elements of elementSize bytes, zero-filled, share count 1.
void* Allocate(int32_t slots, size_t elementSize);
void Free(void* elements);
// Resizes an unshared block to slots elements, keeping the first keep; the rest is zero.
void* Resize(void* elements, int32_t slots, size_t elementSize, int32_t keep);
inline Header* HeaderOf(void* elements)
{
    return reinterpret_cast<Header*>(static_cast<char*>(elements) - kHeaderBytes);
}
int32_t AddShare(int32_t* share);
int32_t DropShare(int32_t* share);

}  // namespace MvArrayDetail

// The copy-on-write array of the library: copies share one element block until one of
// them writes. Plain element types are copied bitwise; class types are constructed in
// every slot of a block. New storage is always zero (plain) or default-constructed.
template <class T>
class MvArray {
    static constexpr bool kPlain = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;
    static_assert(alignof(T) <= MvArrayDetail::kHeaderBytes, "over-aligned array element");

public:
    MvArray() = default;
    explicit MvArray(int n)
    {
        if (n < 0)
            MvArrayDetail::RaiseArg();
        if (n > 0) {
            Reallocate(n, n);
            mCount = n;
        }
    }
    MvArray(int n, const T& value) : MvArray(n)
    {
        for (int i = 0; i < n; ++i)
            mData[i] = value;
    }
    MvArray(std::initializer_list<T> values) : MvArray(int(values.size()))
    {
        int i = 0;
        for (const T& v : values)
            mData[i++] = v;
    }
    MvArray(const MvArray& other)
        : mCount(other.mCount), mCapacity(other.mCount), mGrowBy(other.mGrowBy),
          mGrowLimit(other.mGrowLimit), mData(other.mData), mShare(other.mShare)
    {
        if (mShare)
            MvArrayDetail::AddShare(mShare);
    }
    MvArray(MvArray&& other) noexcept
        : mCount(other.mCount), mCapacity(other.mCapacity), mGrowBy(other.mGrowBy),
          mGrowLimit(other.mGrowLimit), mData(other.mData), mShare(other.mShare)
    {
        other.mData = nullptr;
        other.mShare = nullptr;
        other.mCount = other.mCapacity = 0;
    }
    ~MvArray() { DropBlock(); }

    MvArray& operator=(const MvArray& other)
    {
        if (this == &other)
            return *this;
        if (other.mShare)
            MvArrayDetail::AddShare(other.mShare);
        DropBlock();
        mCount = other.mCount;
        mCapacity = other.mCapacity;
        mGrowBy = other.mGrowBy;
        mGrowLimit = other.mGrowLimit;
        mData = other.mData;
        mShare = other.mShare;
        return *this;
    }
    MvArray& operator=(MvArray&& other) noexcept
    {
        if (this != &other) {
            DropBlock();
            mCount = other.mCount;
            mCapacity = other.mCapacity;
            mGrowBy = other.mGrowBy;
            mGrowLimit = other.mGrowLimit;
            mData = other.mData;
            mShare = other.mShare;
            other.mData = nullptr;
            other.mShare = nullptr;
            other.mCount = other.mCapacity = 0;
        }
        return *this;
    }

    // Gives up the buffer; the array is then empty.
    void ReleaseData()
    {
        DropBlock();
        mCount = 0;
        mCapacity = 0;
    }
    void RemoveAll() { ReleaseData(); }

    int GetSize() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }
    int GetCapacity() const { return mCapacity; }
    int GetGrowBy() const { return mGrowBy; }
    void SetGrowBy(int n) { mGrowBy = n; }
    int GetGrowLimit() const { return mGrowLimit; }
    void SetGrowLimit(int n) { mGrowLimit = n; }
    bool IsShared() const { return mShare && *mShare > 1; }

    // Resizes to n elements; capacity -1 lets the growth policy choose.
    void SetSize(int n, int capacity = -1);
    // Replaces the contents by count copies of value; a negative count is MvErr::ArgErr.
    void Fill(int count, const T& value)
    {
        SetSize(count);
        MakeUnique();
        for (int i = 0; i < count; ++i)
            mData[i] = value;
    }
    // For grid-point arrays (points per input of a lookup grid): sets the count to n;
    // new entries repeat the entry before them and a missing entry 0 becomes 2, so (17)
    // extended to 3 is (17, 17, 17). Shrinking drops entries; a negative n is MvErr::ArgErr.
    void ExtendGrid(int n)
        requires std::is_same_v<T, int>
    {
        const int old = mCount;
        SetSize(n);
        MakeUnique();
        for (int i = old; i < n; ++i)
            mData[i] = i == 0 ? 2 : mData[i - 1];
    }

    void MakeUnique()
    {
        if (mShare && *mShare > 1)
            Detach();
    }
    T* GetData()
    {
        MakeUnique();
        return mData;
    }
    const T* GetData() const { return mData; }

    T& At(int i)
    {
        if (i < 0 || i >= mCount || !mData)
            MvArrayDetail::RaiseIndex();
        MakeUnique();
        return mData[i];
    }
    const T& At(int i) const
    {
        if (i < 0 || i >= mCount || !mData)
            MvArrayDetail::RaiseIndex();
        return mData[i];
    }
    T& operator[](int i) { return At(i); }
    const T& operator[](int i) const { return At(i); }

    T GetAt(int i, const T& defaultValue) const
    {
        if (i < 0)
            MvArrayDetail::RaiseIndex();
        return i < mCount ? mData[i] : defaultValue;
    }
    T& AtGrow(int i)
    {
        if (i < 0)
            MvArrayDetail::RaiseIndex();
        if (i >= mCount)
            SetSize(i + 1);
        return At(i);
    }
    void SetAtGrow(int i, const T& value)
    {
        T copy(value);
        AtGrow(i) = std::move(copy);
    }
    const T& First() const { return At(0); }
    T& Last() { return At(mCount - 1); }
    const T& Last() const { return At(mCount - 1); }

    // Appends one element (SetSize(count + 1), then the new last element).
    void Append(const T& value)
    {
        T copy(value);
        SetSize(mCount + 1);
        mData[mCount - 1] = std::move(copy);
    }
    void InsertAt(int i, const T& value);
    void RemoveAt(int i);
    T Pop()
    {
        if (mCount <= 0)
            MvArrayDetail::RaiseIndex();
        T last(mData[mCount - 1]);
        SetSize(mCount - 1);
        return last;
    }
    int Find(const T& value) const
    {
        for (int i = 0; i < mCount; ++i)
            if (mData[i] == value)
                return i;
        return -1;
    }

    // Read-only iteration (no detach).
    const T* begin() const { return mData; }
    const T* end() const { return mData ? mData + mCount : nullptr; }

private:
    // Lets go of the block; count and capacity are left to the caller.
    void DropBlock()
    {
        if (mShare && MvArrayDetail::DropShare(mShare) == 0)
            FreeBlock(mData);
        mData = nullptr;
        mShare = nullptr;
    }
    static T* AllocateBlock(int32_t slots)
    {
        T* data = static_cast<T*>(MvArrayDetail::Allocate(slots, sizeof(T)));
        if constexpr (!kPlain) {
            int32_t built = 0;
            try {
                for (; built < slots; ++built)
                    ::new (static_cast<void*>(data + built)) T();
            } catch (...) {
                MvArrayDetail::HeaderOf(data)->slots = built;
                FreeBlock(data);
                throw;
            }
        }
        return data;
    }
    static void FreeBlock(T* data)
    {
        if constexpr (!kPlain) {
            const int32_t slots = MvArrayDetail::HeaderOf(data)->slots;
            for (int32_t i = 0; i < slots; ++i)
                data[i].~T();
        }
        MvArrayDetail::Free(data);
    }
    void CopyInto(T* to, const T* from, int n, bool move)
    {
        if constexpr (kPlain) {
            if (n > 0)
                std::memcpy(static_cast<void*>(to), from, size_t(n) * sizeof(T));
        } else if (move) {
            for (int i = 0; i < n; ++i)
                to[i] = std::move(const_cast<T&>(from[i]));
        } else {
            for (int i = 0; i < n; ++i)
                to[i] = from[i];
        }
    }
    void Detach()
    {
        if (mCount <= 0) {
            ReleaseData();
            return;
        }
        T* data = AllocateBlock(mCount);
        CopyInto(data, mData, mCount, false);
        DropBlock();
        mData = data;
        mShare = &MvArrayDetail::HeaderOf(data)->share;
        mCapacity = mCount;
    }
    // Moves the first keep elements into a new block of capacity slots (the array is unshared).
    void Reallocate(int capacity, int keep)
    {
        if constexpr (kPlain) {
            if (mData && *mShare == 1) {
                // Unshared plain elements: resize the block in place where the allocator can.
                mData = static_cast<T*>(MvArrayDetail::Resize(mData, capacity, sizeof(T), keep < mCount ? keep : mCount));
                mShare = &MvArrayDetail::HeaderOf(mData)->share;
                mCapacity = capacity;
                return;
            }
        }
        T* data = AllocateBlock(capacity);
        if (mData)
            CopyInto(data, mData, keep < mCount ? keep : mCount, true);
        DropBlock();
        mData = data;
        mShare = &MvArrayDetail::HeaderOf(data)->share;
        mCapacity = capacity;
    }
    void ResetRange(int from, int to)
    {
        if constexpr (kPlain) {
            if (to > from)
                std::memset(static_cast<void*>(mData + from), 0, size_t(to - from) * sizeof(T));
        } else {
            for (int i = from; i < to; ++i)
                mData[i] = T();
        }
    }

    int32_t mCount = 0;
    int32_t mCapacity = 0;
    int32_t mGrowBy = 0;
    int32_t mGrowLimit = 10000;
    T* mData = nullptr;
    int32_t* mShare = nullptr;
};

template <class T>
void MvArray<T>::SetSize(int n, int capacity)
{
    if (n < 0)
        MvArrayDetail::RaiseArg();
    int c = capacity;
    if (n == 0 && c <= 0) {
        ReleaseData();
        return;
    }
    if (n == mCount)
        return;
    MakeUnique();
    if (mCapacity > 0 && mGrowLimit > 0 && mData) {
        if (n > mCount) {
            if (n <= mCapacity && (c == -1 || c == mCapacity)) {
                mCount = n;
                return;
            }
            if (c == -1)
                c = n < mGrowLimit ? 2 * n : n + mGrowLimit;
        } else {
            if (n >= mCapacity / 3 || c == -1 || c == mCapacity) {
                ResetRange(n, mCount);
                mCount = n;
                return;
            }
        }
    } else if (c == -1) {
        c = n;
    }
    if (c > mCapacity && mGrowBy > 0 && c - mCapacity < mGrowBy)
        c = mCapacity + mGrowBy;
    if (c < n)
        MvArrayDetail::RaiseArg();
    Reallocate(c, n);
    mCount = n;
}

template <class T>
void MvArray<T>::InsertAt(int i, const T& value)
{
    if (i < 0 || i > mCount || (mCount == 0 && i != 0))
        MvArrayDetail::RaiseIndex();
    T copy(value);  // value may be an element of this array
    MakeUnique();
    if (mCount == 0) {
        SetSize(1);
        mData[0] = std::move(copy);
        return;
    }
    SetSize(mCount + 1);
    if (!mData)
        MvArrayDetail::RaiseIndex();
    if constexpr (kPlain) {
        std::memmove(static_cast<void*>(mData + i + 1), mData + i, size_t(mCount - 1 - i) * sizeof(T));
    } else {
        for (int k = mCount - 1; k > i; --k)
            mData[k] = std::move(mData[k - 1]);
    }
    mData[i] = std::move(copy);
}

template <class T>
void MvArray<T>::RemoveAt(int i)
{
    if (i < 0 || i >= mCount)
        MvArrayDetail::RaiseIndex();
    MakeUnique();
    if constexpr (kPlain) {
        std::memmove(static_cast<void*>(mData + i), mData + i + 1, size_t(mCount - 1 - i) * sizeof(T));
    } else {
        for (int k = i; k + 1 < mCount; ++k)
            mData[k] = std::move(mData[k + 1]);
    }
    SetSize(mCount - 1);
}
