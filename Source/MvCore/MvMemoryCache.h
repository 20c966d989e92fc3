#pragma once

#include <cstddef>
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
    // Where the blocks the pool lets go of end: (block, recorded size).
    using ReleaseFunction = void (*)(void* block, uint64_t size);

    static constexpr int kDefaultSlots = 10;
    // The slots of the process-wide pools; in sanitizer builds every freed block reaches
    // the allocator at once.
#ifdef MV_SANITIZED_BUILD
    static constexpr int kProcessSlots = 0;
#else
    static constexpr int kProcessSlots = kDefaultSlots;
#endif

    // release null: the blocks are freed.
    explicit MvMemoryCacheBase(int slotCount, ReleaseFunction release = nullptr);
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
    void Release(void* block, uint64_t size) const;
    void FreeAll();
    // The count of kept blocks, changed with the lock held and read without it.
    int32_t GetKeptHint() const;
    void AddKept(int32_t delta);

    ReleaseFunction mRelease;
    int32_t mSlotCount = 0;
    uint64_t mSlotInverse = 0;  // 2^64 / mSlotCount rounded up: the slot by multiplication
    void** mBlocks = nullptr;
    uint64_t* mSizes = nullptr;
    int32_t mBusy = 0;
    int32_t mKept = 0;  // slots that hold a block
    uint32_t mZ = 521288629u;
    uint32_t mW = 362436069u;
};

// What the two string pools allocate from and release to: freed small blocks (text blocks
// of up to kMaxBytes bytes and share counters) are kept per thread for that thread's
// next blocks of their size class, kClassBytes wide. Strings made and freed in bulk (a
// chart of thousands of field names) otherwise leave thousands of small free chunks to
// the system allocator, which merges them all again at its next larger request: that
// doubled what each string of such a chart costs. The blocks are the allocator's own
// (any thread may free a block another one took); a stash keeps at most kMaxKept blocks
// per class and frees the rest, and a thread's stash frees its blocks when the thread
// ends. Sanitizer builds keep none in the threads' stashes, so that every free of a
// string reaches the sanitizer.
class MvBlockStash {
public:
    static constexpr size_t kClassBytes = 16;
    static constexpr int kClasses = 4;
    static constexpr size_t kMaxBytes = kClassBytes * kClasses;
    static constexpr int kMaxKept = 4096;

    MvBlockStash() = default;
    ~MvBlockStash();
    MvBlockStash(const MvBlockStash&) = delete;
    MvBlockStash& operator=(const MvBlockStash&) = delete;

    // A block of at least size bytes (a kept class's full width), null when memory is out.
    void* Allocate(size_t size);
    // Takes back a block Allocate gave for this size or another size of its class.
    void Free(void* block, uint64_t size);
    int GetKeptCount() const;
    // A new block for size bytes, as Allocate makes one when it keeps none of the class.
    static void* AllocateNew(size_t size);

    // Allocate and Free through the calling thread's stash (plain allocation where none is
    // kept): what the process-wide pools use.
    static void* AllocateHere(size_t size);
    static void FreeHere(void* block, uint64_t size);
    // The blocks the calling thread's stash keeps.
    static int GetKeptHere();

private:
    // The class of a block of size bytes, -1 for one that is not kept.
    static int ClassOf(uint64_t size)
    {
        return size == 0 || size > kMaxBytes ? -1 : int((size - 1) / kClassBytes);
    }
    bool Grow(int c);

    void** mBlocks[kClasses] = {};  // class c: blocks of (c + 1) * kClassBytes bytes
    int32_t mCounts[kClasses] = {};
    int32_t mRoom[kClasses] = {};
};

// One process-wide pool per element kind: MvMemoryCache<char> keeps string text blocks,
// MvMemoryCache<long> string share counters (recorded size 1); both release to the
// calling thread's MvBlockStash. The pools are never destroyed; they are emptied at exit, after which
// returned blocks are released at once.
template <class T>
class MvMemoryCache : public MvMemoryCacheBase {
public:
    static MvMemoryCache& Instance();

private:
    MvMemoryCache() : MvMemoryCacheBase(kProcessSlots, &MvBlockStash::FreeHere) {}
};

template <>
MvMemoryCache<char>& MvMemoryCache<char>::Instance();
template <>
MvMemoryCache<long>& MvMemoryCache<long>::Instance();
