#pragma once

#include <cmath>
#include <cstdint>

#include "MvCore/MvDefs.h"

// Conversions between doubles and the integer codes of files and pixels.

// ICC s15Fixed16Number: x * 65536 rounded to nearest, clamped to the 32-bit range; NaN gives 0.
MV_EXPORT int DoubleToS15Fixed16(double x);
MV_EXPORT double S15Fixed16ToDouble(int v);
// Signed 8.8 fixed point: x * 256 rounded to nearest, clamped to -32768..32767
// (-128.0 .. 127.996); NaN gives 0.
MV_EXPORT int DoubleToFixed8(double x);
MV_EXPORT double Fixed8ToDouble(short v);

// The code of x on a scale of steps (255 or 65535); inline so that pixel kernels convert
// with the same arithmetic.
inline unsigned MvRangeCode(double x, double min, double max, double steps)
{
    const double span = max - min;
    if (span == 0.0)
        return 0;
    const double a = (x - min) * steps / span;
    if (std::isnan(a))
        return 0;  // infinities clamp below, like any value outside the range
    if (a < 0.0)
        return 0;
    if (a >= steps - 0.5)
        return unsigned(steps);
    return unsigned(a + 0.5);
}
// A code (its low bits under mask) of a scale of steps back to [min, max]; inline for the
// same reason.
inline double MvCodeValue(unsigned v, unsigned mask, double steps, double min, double max)
{
    return (max - min) * ((v & mask) / steps) + min;
}
// x in [min, max] to a code 0..255 or 0..65535, rounded; codes are clamped, infinities
// included. A degenerate range (min == max) or a NaN gives code 0.
MV_EXPORT uint8_t DoubleToUInt8Range(double x, double min, double max);
MV_EXPORT uint16_t DoubleToUInt16Range(double x, double min, double max);
// A code (only its low 8 or 16 bits) back to [min, max].
MV_EXPORT double UInt8ToDoubleRange(unsigned v, double min, double max);
MV_EXPORT double UInt16ToDoubleRange(unsigned v, double min, double max);

// The line through (x0, y0) and (x1, y1) at x; the mean of y0 and y1 when |x1 - x0| <= 1e-8.
inline double InterpolateLinear(double x0, double y0, double x1, double y1, double x)
{
    if (std::fabs(x1 - x0) <= 1e-8)
        return (y0 + y1) / 2.0;
    return (x - x0) / (x1 - x0) * (y1 - y0) + y0;
}
// pow with the sign of a kept: -pow(-a, b) for a < 0.
MV_EXPORT double SignedPow(double a, double b);
// Bit (n mod 32) of value.
MV_EXPORT bool TestBit(unsigned value, unsigned n);
