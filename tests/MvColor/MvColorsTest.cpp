/*
 * Checks GetHostByteOrder against std::endian, first from four threads at once and then from the
 * test thread.
 */
#include "MvColor/MvColors.h"

#include <bit>
#include <thread>
#include <vector>

#include "MvTestSupport.h"

TEST(MvColors, HostByteOrderMatchesTheMachine)
{
    const int32_t expected = std::endian::native == std::endian::little ? kMvLittleEndian : kMvBigEndian;
    // Each thread writes only its own element, so no lock is needed.
    std::vector<int32_t> seen(4, -1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = GetHostByteOrder(); });
    for (std::thread& t : threads)
        t.join();
    for (int32_t order : seen)
        EXPECT_EQ(order, expected);
    EXPECT_EQ(GetHostByteOrder(), expected);
}
