#pragma once

#include <cstdint>

// Builds whose sanitizers track frees (the fuzz build defines it too). A pool keeps freed
// blocks, which hides a pooled block's use after free from AddressSanitizer and shows
// libFuzzer's per-input leak check unpaired allocations, so these builds keep none.
#ifndef MV_SANITIZED_BUILD
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MV_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MV_SANITIZED_BUILD 1
#endif
#endif
#endif

// A small pool of freed blocks (malloc'ed) with pseudo-random replacement. Its busy
// flag is a try-lock that never waits: a thread that finds the pool in use bypasses it.
class MvMemoryCacheBase {
public:
    static constexpr int kDefaultSlots = 10;
    // The slots of the process-wide pools; in sanitizer builds every freed block reaches
    // the allocator at once.
#ifdef MV_SANITIZED_BUILD
    static constexpr int kProcessSlots = 0;
#else
    static constexpr int kProcessSlots = kDefaultSlots;
#endif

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
    // The count of kept blocks, changed with the lock held and read without it.
    int32_t GetKeptHint() const;
    void AddKept(int32_t delta);

    int32_t mSlotCount = 0;
    void** mBlocks = nullptr;
    uint64_t* mSizes = nullptr;
    int32_t mBusy = 0;
    int32_t mKept = 0;  // slots that hold a block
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
    MvMemoryCache() : MvMemoryCacheBase(kProcessSlots) {}
};

template <>
MvMemoryCache<char>& MvMemoryCache<char>::Instance();
template <>
MvMemoryCache<long>& MvMemoryCache<long>::Instance();
