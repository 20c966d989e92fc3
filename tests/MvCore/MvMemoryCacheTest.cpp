/*
 * Exercises two stores that keep freed memory blocks for reuse. The pool has a fixed number of
 * slots picked by a pseudo-random generator, hands out a block whose size lies in a requested
 * window, and is bypassed while locked. The stash groups small blocks into size classes and
 * returns the last kept block of a class first. Put and Free take over the block they are given,
 * whether they keep it or release it; Take and Allocate hand it back to the caller.
 */
#include "MvCore/MvMemoryCache.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "MvCore/MvString.h"

#include "MvTestSupport.h"

TEST(MvMemoryCache, KeepsAtMostItsSlotsAndTakesByWindow)
{
    MvMemoryCacheBase pool(10);
    for (int i = 0; i < 25; ++i)
        pool.Put(std::malloc(16 + i), 16 + i);
    // The slots are picked pseudo-randomly and a block landing on a used slot replaces the one
    // there, so only bounds are checked here.
    EXPECT_LE(pool.GetKeptCount(), 10);
    EXPECT_GT(pool.GetKeptCount(), 0);

    uint64_t size = 0;
    // The arguments are the smallest and largest acceptable size; the kept blocks have 16 to 40
    // bytes, so none fits 1000 to 2000.
    EXPECT_EQ(pool.Take(1000, 2000, &size), nullptr);
    void* block = pool.Take(16, 1000, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(size, 16u);
    std::free(block);
}

TEST(MvMemoryCache, IgnoresNullAndFreesZeroSizes)
{
    MvMemoryCacheBase pool(10);
    pool.Put(nullptr, 8);
    pool.Put(std::malloc(8), 0);
    EXPECT_EQ(pool.GetKeptCount(), 0);
    // With no slots a block is still taken over, and released at once.
    MvMemoryCacheBase empty(0);
    empty.Put(std::malloc(8), 8);
    EXPECT_EQ(empty.GetKeptCount(), 0);
}

TEST(MvMemoryCache, BusyPoolIsBypassed)
{
    MvMemoryCacheBase pool(10);
    pool.Put(std::malloc(32), 32);
    ASSERT_TRUE(pool.TryLock());
    // The lock is not recursive: a second attempt fails even on the thread that holds it.
    EXPECT_FALSE(pool.TryLock());
    pool.Put(std::malloc(32), 32);  // freed at once, never blocks
    // The 32-byte block is there, but a locked pool answers as if it were empty. The size output
    // may be null.
    EXPECT_EQ(pool.Take(32, 32, nullptr), nullptr);
    pool.Unlock();
    EXPECT_EQ(pool.GetKeptCount(), 1);
    std::free(pool.Take(32, 32, nullptr));
}

TEST(MvMemoryCache, SetSlotCountEmptiesThePool)
{
    MvMemoryCacheBase pool(10);
    for (int i = 0; i < 5; ++i)
        pool.Put(std::malloc(8), 8);
    // The kept blocks are released even though 4 of them would fit the new slots.
    pool.SetSlotCount(4);
    EXPECT_EQ(pool.GetSlotCount(), 4);
    EXPECT_EQ(pool.GetKeptCount(), 0);
    pool.SetSlotCount(0);
    pool.Put(std::malloc(8), 8);
    EXPECT_EQ(pool.GetKeptCount(), 0);
}

TEST(MvMemoryCache, ProcessPoolsKeepNoBlocksInSanitizerBuilds)
{
    // The tests build with g++, which names its free-tracking sanitizers so.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int slots = 0;  // the sanitizers must see every free
#else
    const int slots = 10;
#endif
    EXPECT_EQ(MvMemoryCache<char>::Instance().GetSlotCount(), slots);
    EXPECT_EQ(MvMemoryCache<long>::Instance().GetSlotCount(), slots);
    EXPECT_EQ(&MvMemoryCache<char>::Instance(), &MvMemoryCache<char>::Instance());
    // Strings made and freed leave their blocks in the pools only where pools are kept.
    for (int i = 1; i < 40; ++i)
        MvString text(std::string(size_t(i), 'x').c_str());
    // Comparing two truth values lets one line serve both kinds of build.
    EXPECT_EQ(MvMemoryCache<char>::Instance().GetKeptCount() > 0, slots > 0);
    EXPECT_EQ(MvMemoryCache<long>::Instance().GetKeptCount() > 0, slots > 0);
}

TEST(MvMemoryCache, PutReplacesTheSlotsOfTheGenerator)
{
    // The slot sequence of Marsaglia's pair from its start values, computed with the
    // plain remainder, for slot counts that do and do not divide 2^32.
    for (int slots : {1, 3, 10, 16}) {
        SCOPED_TRACE(slots);
        MvMemoryCacheBase pool(slots);
        // Remembers the size last put into each slot; a later block for the same slot overwrites
        // it, just as it evicts the earlier block.
        std::vector<uint64_t> expected(size_t(slots), 0);
        uint32_t z = 521288629u;
        uint32_t w = 362436069u;
        // Each size occurs once, so a size identifies its block.
        for (uint64_t size = 100; size < 160; ++size) {
            pool.Put(std::malloc(size_t(size)), size);
            // The slot is computed before the generator advances, in wrapping 32-bit arithmetic.
            // The start values give 1364153829, so size 100 goes to slot 9 of 10 or slot 5 of 16.
            expected[((z << 16) + w) % uint32_t(slots)] = size;
            z = 36969u * (z & 65535u) + (z >> 16);
            w = 18000u * (w & 65535u) + (w >> 16);
        }
        for (uint64_t size : expected) {
            uint64_t got = 0;
            // Equal bounds ask for exactly this size; a null result means the pool chose another
            // slot than the sequence above.
            void* block = pool.Take(size, size, &got);
            EXPECT_NE(block, nullptr) << size;
            std::free(block);
        }
        EXPECT_EQ(pool.GetKeptCount(), 0);
    }
}

TEST(MvMemoryCache, PoolReleasesThroughItsFunction)
{
    // The lambda captures nothing and can reach the record only because it is static. It is
    // cleared for the case that the test is repeated in one process.
    static std::vector<uint64_t> released;
    released.clear();
    {
        MvMemoryCacheBase pool(1, [](void* block, uint64_t size) {
            released.push_back(size);
            std::free(block);
        });
        pool.Put(std::malloc(8), 8);
        pool.Put(std::malloc(9), 9);  // evicts 8
        pool.Put(std::malloc(4), 0);  // kept nowhere
    }  // releases 9
    // The order matters: 8 on eviction, 0 straight from Put, and 9 last, when the pool is
    // destroyed.
    EXPECT_EQ(released, (std::vector<uint64_t>{8, 0, 9}));
}

TEST(MvBlockStash, ClassBlocksServeEverySizeOfTheirClass)
{
    MvBlockStash stash;
    auto* small = static_cast<char*>(stash.Allocate(5));
    ASSERT_NE(small, nullptr);
    stash.Free(small, 5);
    EXPECT_EQ(stash.GetKeptCount(), 1);
    // Taken back for the largest size of the class, and writable to its end.
    auto* full = static_cast<char*>(stash.Allocate(MvBlockStash::kClassBytes));
    // The same pointer shows that a request for 5 bytes already got a block of the full class
    // size; the write below would overrun a smaller one.
    EXPECT_EQ(full, small);
    std::memset(full, 'x', MvBlockStash::kClassBytes);
    EXPECT_EQ(stash.GetKeptCount(), 0);
    // Another class is not served from it; the last kept block comes first.
    stash.Free(full, 1);
    auto* wider = static_cast<char*>(stash.Allocate(MvBlockStash::kClassBytes + 1));
    EXPECT_NE(wider, full);
    // Blocks of the second class must be usable up to twice the class size, although only one byte
    // over the first class was asked for.
    std::memset(wider, 'y', 2 * MvBlockStash::kClassBytes);
    void* other = stash.Allocate(3);
    stash.Free(other, 3);
    EXPECT_EQ(stash.Allocate(16), other);
    // This is also the block called full: it was kept under size 1 and handed out again for size
    // 3. Freeing full as well would be a double free.
    std::free(other);
    std::free(wider);
    EXPECT_EQ(stash.GetKeptCount(), 0);
}

TEST(MvBlockStash, KeepsNoLargeOrEmptyBlocksAndAtMostItsBound)
{
    MvBlockStash stash;
    stash.Free(nullptr, 8);
    stash.Free(stash.Allocate(MvBlockStash::kMaxBytes + 1), MvBlockStash::kMaxBytes + 1);
    stash.Free(std::malloc(1), 0);
    EXPECT_EQ(stash.GetKeptCount(), 0);
    // AllocateNew does not draw on the kept blocks. With Allocate, each round would get back the
    // block just freed and the bound would not be reached.
    for (int i = 0; i < MvBlockStash::kMaxKept + 10; ++i)
        stash.Free(stash.AllocateNew(MvBlockStash::kMaxBytes), MvBlockStash::kMaxBytes);
    EXPECT_EQ(stash.GetKeptCount(), MvBlockStash::kMaxKept);
}  // the kept blocks are freed here (the leak check of the sanitizer build sees them)

TEST(MvBlockStash, ThreadsKeepTheirOwnBlocksOnlyWhereKept)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const bool kept = false;
#else
    const bool kept = true;
#endif
    // Each thread has its own stash, so the worker's strings must leave this thread's count as it
    // was.
    const int before = MvBlockStash::GetKeptHere();
    int inThread = -1;
    std::thread worker([&inThread] {
        for (int i = 1; i < 40; ++i)
            MvString text(std::string(size_t(i % 20 + 1), 'x').c_str());
        // Has to be read inside the worker, as the call reports the stash of the calling thread.
        inThread = MvBlockStash::GetKeptHere();
    });
    worker.join();
    EXPECT_EQ(inThread > 0, kept);
    EXPECT_EQ(MvBlockStash::GetKeptHere(), before);
}
