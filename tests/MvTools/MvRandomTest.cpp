/*
 * Checks the generator against a plain 64-bit formula and against std::minstd_rand. Single steps
 * from known, edge and random states come first, then a long run from seed 1. The last test checks
 * the doubles and clock seeds built on the state.
 */
#include "MvTools/MvRandom.h"

#include <climits>
#include <random>

#include "MvTestSupport.h"

namespace {

int64_t ReferenceStep(int64_t s)
{
    // The product stays below 2^47 in size, so 64 bits hold it; % keeps the sign of s, so a
    // negative remainder is lifted by the modulus.
    int64_t r = (48271 * s) % 2147483647;
    if (r < 0)
        r += 2147483647;
    return r == 0 ? 2147483647 : r;
}

}  // namespace

TEST(MvRandom, StepFromKnownStates)
{
    MvRandom r(1);
    EXPECT_EQ(RandomNextInt(r), 48271);
    EXPECT_EQ(RandomNextInt(r), 182605794);
    MvRandom zero(0);
    EXPECT_EQ(RandomNextInt(zero), 2147483647);
    EXPECT_EQ(RandomNextInt(zero), 2147483647);  // a fixed point
    MvRandom top(2147483647);
    EXPECT_EQ(RandomNextInt(top), 2147483647);
}

TEST(MvRandom, StepIsExactForEveryState)
{
    // 44488 is the largest state whose product stays below the modulus; 44489 gives 2147528519,
    // which wraps to 44872.
    for (int x : {INT_MIN, INT_MIN + 1, -2147483647 + 48271, -1, 1, 44488, 44489, 2147483646, INT_MAX})
        EXPECT_EQ(RandomStep(x), ReferenceStep(x)) << x;
    std::mt19937 source(9);
    for (int i = 0; i < 100000; ++i) {
        // The cast makes about half the states negative.
        const int x = int(source());
        ASSERT_EQ(RandomStep(x), ReferenceStep(x)) << x;
    }
}

TEST(MvRandom, SequenceIsTheMinimalStandardGenerator)
{
    std::minstd_rand reference(1);  // multiplier 48271, modulus 2^31 - 1
    MvRandom r(1);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(uint32_t(RandomNextInt(r)), reference()) << i;
    EXPECT_EQ(r.GetState(), 399268537);
}

TEST(MvRandom, DoublesAndSeeds)
{
    MvRandom r(12345);
    for (int i = 0; i < 10000; ++i) {
        const double x = RandomNext(r);
        ASSERT_GT(x, 0.0);
        ASSERT_LE(x, 1.0);
        const double u = RandomUniform(r, -3.0, 5.0);
        ASSERT_GT(u, -3.0);
        ASSERT_LE(u, 5.0);
    }
    MvRandom top(2147483646);
    EXPECT_EQ(RandomNext(top), ReferenceStep(2147483646) / 2147483647.0);
    MvRandom a(0), b(0);
    RandomSeedFromClock(a);
    RandomSeedFromClock(b);
    EXPECT_NE(a.GetState(), b.GetState());
    EXPECT_GE(a.GetState(), 0);
    EXPECT_LT(a.GetState(), 2147483647);
}
