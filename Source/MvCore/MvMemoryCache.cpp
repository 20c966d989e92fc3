#include "MvCore/MvMemoryCache.h"

#include <atomic>
#include <cstdlib>
#include <new>

MvMemoryCacheBase::MvMemoryCacheBase(int slotCount) { SetSlotCount(slotCount); }

MvMemoryCacheBase::~MvMemoryCacheBase() { SetSlotCount(0); }

// One atomic exchange to enter and a plain release store to leave: every string made or
// freed passes here twice, so the lock costs what one counter update does.
bool MvMemoryCacheBase::TryLock() { return std::atomic_ref<int32_t>(mBusy).exchange(1, std::memory_order_acquire) == 0; }

void MvMemoryCacheBase::Unlock() { std::atomic_ref<int32_t>(mBusy).store(0, std::memory_order_release); }

void MvMemoryCacheBase::Put(void* block, uint64_t size)
{
    if (!block)
        return;
    if (size == 0 || mSlotCount <= 0) {
        std::free(block);
        return;
    }
    if (!TryLock()) {
        std::free(block);
        return;
    }
    if (mSlotCount > 0) {
        const uint32_t slot = ((mZ << 16) + mW) % uint32_t(mSlotCount);
        if (mBlocks[slot])
            std::free(mBlocks[slot]);
        else
            AddKept(1);
        mBlocks[slot] = block;
        mSizes[slot] = size;
        block = nullptr;
        mZ = 36969u * (mZ & 65535u) + (mZ >> 16);
        mW = 18000u * (mW & 65535u) + (mW >> 16);
    }
    Unlock();
    std::free(block);
}

void* MvMemoryCacheBase::Take(uint64_t wanted, uint64_t upper, uint64_t* size)
{
    // An empty pool (strings made in bulk soon empty it) answers without the lock.
    if (GetKeptHint() == 0 || !TryLock())
        return nullptr;
    void* block = nullptr;
    for (int i = 0; i < mSlotCount; ++i) {
        if (mBlocks[i] && mSizes[i] >= wanted && mSizes[i] <= upper) {
            block = mBlocks[i];
            if (size)
                *size = mSizes[i];
            mBlocks[i] = nullptr;
            mSizes[i] = 0;
            AddKept(-1);
            break;
        }
    }
    Unlock();
    return block;
}

int MvMemoryCacheBase::GetKeptCount() const
{
    int kept = 0;
    for (int i = 0; i < mSlotCount; ++i)
        kept += mBlocks[i] != nullptr;
    return kept;
}

void MvMemoryCacheBase::FreeAll()
{
    for (int i = 0; i < mSlotCount; ++i) {
        std::free(mBlocks[i]);
        mBlocks[i] = nullptr;
        mSizes[i] = 0;
    }
    AddKept(-GetKeptHint());
}

int32_t MvMemoryCacheBase::GetKeptHint() const
{
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(mKept)).load(std::memory_order_relaxed);
}

// Only lock holders write the count, so a load and a store make the update.
void MvMemoryCacheBase::AddKept(int32_t delta) { std::atomic_ref<int32_t>(mKept).store(GetKeptHint() + delta, std::memory_order_relaxed); }

void MvMemoryCacheBase::SetSlotCount(int n)
{
    if (n < 0)
        n = 0;
    if (n == mSlotCount)
        return;
    if (TryLock()) {
        FreeAll();
        Unlock();
    }
    if (TryLock()) {
        std::free(mBlocks);
        std::free(mSizes);
        mBlocks = nullptr;
        mSizes = nullptr;
        mSlotCount = 0;
        if (n > 0) {
            mBlocks = static_cast<void**>(std::calloc(size_t(n), sizeof(void*)));
            mSizes = static_cast<uint64_t*>(std::calloc(size_t(n), sizeof(uint64_t)));
            if (!mBlocks || !mSizes) {
                std::free(mBlocks);
                std::free(mSizes);
                mBlocks = nullptr;
                mSizes = nullptr;
                throw std::bad_alloc();
            }
            mSlotCount = n;
        }
        Unlock();
    }
}

namespace {

// Empties both pools at exit (or plug-in unload); the pools themselves stay usable.
struct PoolCleaner {
    ~PoolCleaner()
    {
        MvMemoryCache<char>::Instance().SetSlotCount(0);
        MvMemoryCache<long>::Instance().SetSlotCount(0);
    }
} gPoolCleaner;

}  // namespace

template <>
MvMemoryCache<char>& MvMemoryCache<char>::Instance()
{
    alignas(MvMemoryCache<char>) static unsigned char storage[sizeof(MvMemoryCache<char>)];
    static MvMemoryCache<char>* cache = ::new (storage) MvMemoryCache<char>();
    return *cache;
}

template <>
MvMemoryCache<long>& MvMemoryCache<long>::Instance()
{
    alignas(MvMemoryCache<long>) static unsigned char storage[sizeof(MvMemoryCache<long>)];
    static MvMemoryCache<long>* cache = ::new (storage) MvMemoryCache<long>();
    return *cache;
}
