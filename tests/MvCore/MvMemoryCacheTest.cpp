#include "MvCore/MvMemoryCache.h"

#include <cstdlib>
#include <string>

#include "MvCore/MvString.h"

#include "MvTestSupport.h"

TEST(MvMemoryCache, KeepsAtMostItsSlotsAndTakesByWindow)
{
    MvMemoryCacheBase pool(10);
    for (int i = 0; i < 25; ++i)
        pool.Put(std::malloc(16 + i), 16 + i);
    EXPECT_LE(pool.GetKeptCount(), 10);
    EXPECT_GT(pool.GetKeptCount(), 0);

    uint64_t size = 0;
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
    MvMemoryCacheBase empty(0);
    empty.Put(std::malloc(8), 8);
    EXPECT_EQ(empty.GetKeptCount(), 0);
}

TEST(MvMemoryCache, BusyPoolIsBypassed)
{
    MvMemoryCacheBase pool(10);
    pool.Put(std::malloc(32), 32);
    ASSERT_TRUE(pool.TryLock());
    EXPECT_FALSE(pool.TryLock());
    pool.Put(std::malloc(32), 32);  // freed at once, never blocks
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
    EXPECT_EQ(MvMemoryCache<char>::Instance().GetKeptCount() > 0, slots > 0);
    EXPECT_EQ(MvMemoryCache<long>::Instance().GetKeptCount() > 0, slots > 0);
}
