#pragma once

#include <cstdint>

// A small pool of freed blocks (malloc'ed) with pseudo-random replacement. Its busy
// counter is a try-lock that never waits: a thread that finds the pool in use bypasses it.
class MvMemoryCacheBase {
public:
    static constexpr int kDefaultSlots = 10;

    explicit MvMemoryCacheBase(int slotCount);
    ~MvMemoryCacheBase();
    MvMemoryCacheBase(const MvMemoryCacheBase&) = delete;
    MvMemoryCacheBase& operator=(const MvMemoryCacheBase&) = delete;

    // Keeps the block (evicting a random slot) or frees it; null is ignored.
    void Put(void* block, uint64_t size);
    // The first kept block whose size lies in [wanted, upper]; null when none fits or the
    // pool is busy. The caller owns the block; its recorded size goes to *size.
    void* Take(uint64_t wanted, uint64_t upper, uint64_t* size);
    // Frees every kept block and gives the pool n empty slots.
    void SetSlotCount(int n);
    int GetSlotCount() const { return mSlotCount; }
    int GetKeptCount() const;

    // The try-lock itself: true when this caller is the only one inside.
    bool TryLock();
    void Unlock();

private:
    void FreeAll();

    int32_t mSlotCount = 0;
    void** mBlocks = nullptr;
    uint64_t* mSizes = nullptr;
    int32_t mBusy = 0;
    uint32_t mZ = 521288629u;
    uint32_t mW = 362436069u;
};

// One process-wide pool per element kind: MvMemoryCache<char> keeps string text blocks,
// MvMemoryCache<long> string share counters (recorded size 1). The pools are never
// destroyed; they are emptied at exit, after which returned blocks are freed at once.
template <class T>
class MvMemoryCache : public MvMemoryCacheBase {
public:
    static MvMemoryCache& Instance();

private:
    MvMemoryCache() : MvMemoryCacheBase(kDefaultSlots) {}
};

template <>
MvMemoryCache<char>& MvMemoryCache<char>::Instance();
template <>
MvMemoryCache<long>& MvMemoryCache<long>::Instance();
