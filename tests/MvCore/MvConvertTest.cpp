/*
 * Pins down the numeric conversions: doubles to signed fixed point and to unsigned range codes,
 * and back. Tables cover rounding, clamping, NaN and infinities, and loops check that a code
 * survives the trip to double and back. The last test covers linear interpolation, powers of
 * negative numbers and bit tests.
 */
#include "MvCore/MvConvert.h"

#include <cmath>
#include <limits>
#include <random>

#include "MvTestSupport.h"

namespace {

// NaN compares false with any number, so clamping by comparison alone would let it through; the
// tables expect code 0 for it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(MvConvert, S15Fixed16RoundsToNearest)
{
    struct Case {
        double x;
        int code;
    };
    // Values are scaled by 65536 and halves round upwards: 0.5 gives 1, -0.5 gives 0 and -1.5
    // gives -1. The lowest int is written as a difference because 2147483648 does not fit an int.
    const Case cases[] = {
        {1.0, 65536},
        {-1.0, -65536},
        {1.5, 98304},
        {0.5 / 65536, 1},
        {-0.5 / 65536, 0},
        {-1.5 / 65536, -1},
        {40000, 2147483647},
        {-40000, -2147483647 - 1},
        {-32768, -2147483647 - 1},
        {32767.5, 2147450880},
        {kInf, 2147483647},
        {-kInf, -2147483647 - 1},
        {kNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(DoubleToS15Fixed16(c.x), c.code);
    }
    // The fixed seed repeats the same codes in each run, and the cast to int brings in negative
    // ones.
    std::mt19937 random(5);
    for (int i = 0; i < 10000; ++i) {
        const int v = int(random());
        ASSERT_EQ(DoubleToS15Fixed16(S15Fixed16ToDouble(v)), v);
    }
    EXPECT_EQ(S15Fixed16ToDouble(-65536), -1.0);
}

TEST(MvConvert, Fixed8IsClampedToItsSignedRange)
{
    struct Case {
        double x;
        int code;
    };
    // 127.99609375 is 32767 / 256, the largest value that fits; 128 would need 32768 and is
    // clamped.
    const Case cases[] = {
        {1.0, 256},      {-1.0, -256},  {127.99609375, 32767}, {128.0, 32767}, {200, 32767}, {300, 32767},
        {-128.0, -32768}, {-300, -32768}, {-0.5 / 256, 0},     {0.5 / 256, 1}, {kNaN, 0},    {-kInf, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(DoubleToFixed8(c.x), c.code);
    }
    for (int v = -32768; v <= 32767; v += 97)
        ASSERT_EQ(DoubleToFixed8(Fixed8ToDouble(short(v))), v);
    EXPECT_EQ(Fixed8ToDouble(short(-32768)), -128.0);
}

TEST(MvConvert, RangeCodes)
{
    struct Case {
        double x, min, max;
        unsigned code8, code16;
    };
    // The position in the range is scaled by 255 or 65535 and rounded: 0.999 gives 254.745, so
    // 255, and 65469.465, so 65469. In the range 1..0 the value 0.25 sits at 0.75, which gives 191
    // and 49151.
    const Case cases[] = {
        {0.999, 0, 1, 255, 65469},
        {0.5, 0, 1, 128, 32768},
        {0.0, 0, 1, 0, 0},
        {1.0, 0, 1, 255, 65535},
        {-0.1, 0, 1, 0, 0},
        {1.5, 0, 1, 255, 65535},
        {0.25, 1, 0, 191, 49151},  // a reversed range maps backwards
        {50, 0, 100, 128, 32768},
        {0.5, 1, 1, 0, 0},         // degenerate range
        {kNaN, 0, 1, 0, 0},
        {kInf, 0, 1, 255, 65535},  // infinities clamp like any value outside the range
        {-kInf, 0, 1, 0, 0},
        {0.5, 0, kInf, 0, 0},
        {0.5, kNaN, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " in " << c.min << ".." << c.max);
        EXPECT_EQ(DoubleToUInt8Range(c.x, c.min, c.max), c.code8);
        EXPECT_EQ(DoubleToUInt16Range(c.x, c.min, c.max), c.code16);
    }
    EXPECT_EQ(UInt8ToDoubleRange(255, 0, 1), 1.0);
    EXPECT_EQ(UInt8ToDoubleRange(256 + 255, 0, 1), 1.0);  // only the low 8 bits count
    EXPECT_EQ(UInt16ToDoubleRange(65535, -128, 127), 127.0);
    // The low 16 bits of 0x10000 are zero, so the result is the minimum.
    EXPECT_EQ(UInt16ToDoubleRange(0x10000, 2, 3), 2.0);
    for (unsigned v = 0; v < 256; ++v)
        ASSERT_EQ(DoubleToUInt8Range(UInt8ToDoubleRange(v, -128, 128), -128, 128), v);
}

TEST(MvConvert, InterpolationPowAndBits)
{
    // The arguments are x0, y0, x1, y1, x. When x0 and x1 coincide or nearly do, the mean of both
    // y values is returned, here (2 + 4) / 2, instead of dividing by almost nothing. Outside the
    // interval the line is extended.
    EXPECT_EQ(InterpolateLinear(1, 2, 1, 4, 7), 3.0);
    EXPECT_EQ(InterpolateLinear(0, 0, 10, 100, 5), 50.0);
    EXPECT_EQ(InterpolateLinear(0, 0, 1, 1, 2), 2.0);
    EXPECT_EQ(InterpolateLinear(0, 1, 1e-9, 3, 5), 2.0);
    // std::pow gives NaN for a negative base with a fractional exponent; here the power is taken
    // of the magnitude and the sign put back.
    EXPECT_NEAR(SignedPow(-8, 1.0 / 3), -2.0, 1e-12);
    EXPECT_NEAR(SignedPow(8, 1.0 / 3), 2.0, 1e-12);
    EXPECT_EQ(SignedPow(0, 2), 0.0);
    EXPECT_TRUE(TestBit(0x80000000u, 31));
    // The bit number counts modulo 32, so 32 means bit 0 and 33 means bit 1.
    EXPECT_TRUE(TestBit(1, 32));
    EXPECT_FALSE(TestBit(2, 0));
    EXPECT_TRUE(TestBit(2, 33));
}
