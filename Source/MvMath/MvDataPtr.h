#pragma once

#include <atomic>
#include <cstdint>

// An owned array of exactly count elements (no array for count 0), freed with the holder.
// Elements of plain types are left uninitialised.
template <class T>
class MvDataPtr {
public:
    MvDataPtr() = default;
    explicit MvDataPtr(uint64_t count) : mCount(count), mData(count ? new T[count] : nullptr) {}
    ~MvDataPtr() { delete[] mData; }
    MvDataPtr(const MvDataPtr&) = delete;
    MvDataPtr& operator=(const MvDataPtr&) = delete;

    uint64_t GetCount() const { return mCount; }
    T* GetData() const { return mData; }

private:
    uint64_t mCount = 0;
    T* mData = nullptr;
};

// The shared value block of vectors and matrices: a fixed-size array with an owner count
// that starts at 1. Owners are added and dropped atomically, so blocks shared between
// threads are safe as long as nobody writes a block with more than one owner. The owner
// that drops the count to 0 deletes the block; nobody deletes it directly.
template <class T>
class MvRefDataPtr : public MvDataPtr<T> {
public:
    explicit MvRefDataPtr(uint64_t count) : MvDataPtr<T>(count) {}
    MvRefDataPtr(const MvRefDataPtr&) = delete;
    MvRefDataPtr& operator=(const MvRefDataPtr&) = delete;

    void AddOwner() { mOwners.fetch_add(1, std::memory_order_relaxed); }
    void DropOwner()
    {
        if (mOwners.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // Acquire: when the count reads 1, every earlier owner's use of the block is over and
    // the caller, the sole owner, may write it.
    bool IsShared() const { return mOwners.load(std::memory_order_acquire) != 1; }
    int32_t GetOwnerCount() const { return mOwners.load(std::memory_order_acquire); }

private:
    ~MvRefDataPtr() = default;

    std::atomic<int32_t> mOwners{1};
};
