#include "MvCore/MvMemoryCache.h"

#include <atomic>
#include <cstdlib>
#include <new>

MvMemoryCacheBase::MvMemoryCacheBase(int slotCount, ReleaseFunction release) : mRelease(release)
{
    SetSlotCount(slotCount);
}

void MvMemoryCacheBase::Release(void* block, uint64_t size) const
{
    if (mRelease)
        mRelease(block, size);
    else
        std::free(block);
}

MvMemoryCacheBase::~MvMemoryCacheBase() { SetSlotCount(0); }

// One atomic exchange to enter and a plain release store to leave: every string made or
// freed passes here twice, so the lock costs what one counter update does.
bool MvMemoryCacheBase::TryLock() { return std::atomic_ref<int32_t>(mBusy).exchange(1, std::memory_order_acquire) == 0; }

void MvMemoryCacheBase::Unlock() { std::atomic_ref<int32_t>(mBusy).store(0, std::memory_order_release); }

void MvMemoryCacheBase::Put(void* block, uint64_t size)
{
    if (!block)
        return;
    if (size == 0 || mSlotCount <= 0 || !TryLock()) {
        Release(block, size);
        return;
    }
    void* evicted = nullptr;
    uint64_t evictedSize = 0;
    if (mSlotCount > 0) {
        // ((z << 16) + w) mod the slot count, by a multiplication with the count's inverse
        // (exact for every 32-bit value): a division would cost more than the rest of Put.
        const uint32_t random = (mZ << 16) + mW;
        const uint32_t slot = uint32_t((unsigned __int128)(mSlotInverse * random) * uint32_t(mSlotCount) >> 64);
        evicted = mBlocks[slot];
        evictedSize = mSizes[slot];
        if (!evicted)
            AddKept(1);
        mBlocks[slot] = block;
        mSizes[slot] = size;
        block = nullptr;
        mZ = 36969u * (mZ & 65535u) + (mZ >> 16);
        mW = 18000u * (mW & 65535u) + (mW >> 16);
    }
    Unlock();
    if (evicted)
        Release(evicted, evictedSize);
    if (block)
        Release(block, size);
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
        if (mBlocks[i])
            Release(mBlocks[i], mSizes[i]);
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
            mSlotInverse = ~uint64_t(0) / uint64_t(n) + 1;
        }
        Unlock();
    }
}

namespace {

#ifndef MV_SANITIZED_BUILD
// The calling thread's stash: made at its first free, handed back when the thread ends
// (StashOwner), after which the thread's blocks go straight to the allocator.
thread_local MvBlockStash* tStash = nullptr;
thread_local bool tStashEnded = false;

struct StashOwner {
    StashOwner() = default;
    StashOwner(const StashOwner&) = delete;
    StashOwner& operator=(const StashOwner&) = delete;
    ~StashOwner()
    {
        MvBlockStash* stash = tStash;
        tStash = nullptr;
        tStashEnded = true;
        delete stash;
    }
};
thread_local StashOwner tStashOwner;

MvBlockStash* MakeStash()
{
    if (tStashEnded)
        return nullptr;
    auto* stash = new (std::nothrow) MvBlockStash;
    if (!stash)
        return nullptr;
    // The owner's first use registers its destructor for this thread.
    StashOwner* owner = &tStashOwner;
    (void)owner;
    tStash = stash;
    return stash;
}
#endif

}  // namespace

MvBlockStash::~MvBlockStash()
{
    for (int c = 0; c < kClasses; ++c) {
        for (int32_t i = 0; i < mCounts[c]; ++i)
            std::free(mBlocks[c][i]);
        std::free(mBlocks[c]);
    }
}

bool MvBlockStash::Grow(int c)
{
    if (mRoom[c] >= kMaxKept)
        return false;
    const int32_t room = mRoom[c] == 0 ? 64 : 2 * mRoom[c];
    void* grown = std::realloc(mBlocks[c], size_t(room) * sizeof(void*));
    if (!grown)
        return false;
    mBlocks[c] = static_cast<void**>(grown);
    mRoom[c] = room;
    return true;
}

void* MvBlockStash::AllocateNew(size_t size)
{
    const int c = ClassOf(size);
    return std::malloc(c < 0 ? (size == 0 ? 1 : size) : size_t(c + 1) * kClassBytes);
}

void* MvBlockStash::Allocate(size_t size)
{
    const int c = ClassOf(size);
    if (c >= 0 && mCounts[c] > 0)
        return mBlocks[c][--mCounts[c]];
    return AllocateNew(size);
}

void MvBlockStash::Free(void* block, uint64_t size)
{
    if (!block)
        return;
    const int c = ClassOf(size);
    if (c >= 0 && (mCounts[c] < mRoom[c] || Grow(c))) {
        mBlocks[c][mCounts[c]++] = block;
        return;
    }
    std::free(block);
}

int MvBlockStash::GetKeptCount() const
{
    int kept = 0;
    for (int c = 0; c < kClasses; ++c)
        kept += mCounts[c];
    return kept;
}

void* MvBlockStash::AllocateHere(size_t size)
{
#ifdef MV_SANITIZED_BUILD
    return std::malloc(size == 0 ? 1 : size);
#else
    // A thread without stash takes class-wide blocks too: its blocks may end in another's.
    return tStash ? tStash->Allocate(size) : AllocateNew(size);
#endif
}

void MvBlockStash::FreeHere(void* block, uint64_t size)
{
#ifdef MV_SANITIZED_BUILD
    (void)size;
    std::free(block);
#else
    if (!block)
        return;
    if (MvBlockStash* stash = tStash ? tStash : MakeStash())
        stash->Free(block, size);
    else
        std::free(block);
#endif
}

int MvBlockStash::GetKeptHere()
{
#ifdef MV_SANITIZED_BUILD
    return 0;
#else
    return tStash ? tStash->GetKeptCount() : 0;
#endif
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
