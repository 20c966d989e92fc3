/*
 * Converts doubles to fixed-point numbers or range codes and back. The fixed-point writers share
 * one rounding and clamping helper, while the range functions pass their scale to the inline
 * header routines.
 */
#include "MvCore/MvConvert.h"

#include <cmath>

namespace {

// floor(x * scale + 0.5) clamped to [lo, hi]; NaN gives 0.
int RoundClamped(double x, double scale, double lo, double hi)
{
    if (std::isnan(x))
        return 0;
    const double r = std::floor(x * scale + 0.5);
    // Limits are tested before the cast, since converting an out-of-range double to int is
    // undefined. DoubleToS15Fixed16(32768.0) reaches 2147483648 and returns 2147483647.
    if (r <= lo)
        return int(lo);
    if (r >= hi)
        return int(hi);
    return int(r);
}

}  // namespace

int DoubleToS15Fixed16(double x) { return RoundClamped(x, 65536.0, -2147483648.0, 2147483647.0); }

double S15Fixed16ToDouble(int v) { return v / 65536.0; }

int DoubleToFixed8(double x) { return RoundClamped(x, 256.0, -32768.0, 32767.0); }

double Fixed8ToDouble(short v) { return v / 256.0; }

uint8_t DoubleToUInt8Range(double x, double min, double max)
{
    return uint8_t(MvRangeCode(x, min, max, 255.0));
}

uint16_t DoubleToUInt16Range(double x, double min, double max)
{
    return uint16_t(MvRangeCode(x, min, max, 65535.0));
}

double UInt8ToDoubleRange(unsigned v, double min, double max)
{
    return MvCodeValue(v, 255u, 255.0, min, max);
}

double UInt16ToDoubleRange(unsigned v, double min, double max)
{
    return MvCodeValue(v, 65535u, 65535.0, min, max);
}

double SignedPow(double a, double b) { return a < 0.0 ? -std::pow(-a, b) : std::pow(a, b); }

// Masking n keeps the shift below the 32-bit width, where it is defined; n = 33 reads bit 1.
bool TestBit(unsigned value, unsigned n) { return (value >> (n & 31u)) & 1u; }
