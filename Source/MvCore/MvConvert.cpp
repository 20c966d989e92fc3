#include "MvCore/MvConvert.h"

#include <cmath>

namespace {

// floor(x * scale + 0.5) clamped to [lo, hi]; NaN gives 0.
int RoundClamped(double x, double scale, double lo, double hi)
{
    if (std::isnan(x))
        return 0;
    const double r = std::floor(x * scale + 0.5);
    if (r <= lo)
        return int(lo);
    if (r >= hi)
        return int(hi);
    return int(r);
}

// The code of x on a scale of steps (255 or 65535); 0 for a degenerate range or a
// non-finite value.
unsigned RangeCode(double x, double min, double max, double steps)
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

}  // namespace

int DoubleToS15Fixed16(double x) { return RoundClamped(x, 65536.0, -2147483648.0, 2147483647.0); }

double S15Fixed16ToDouble(int v) { return v / 65536.0; }

int DoubleToFixed8(double x) { return RoundClamped(x, 256.0, -32768.0, 32767.0); }

double Fixed8ToDouble(short v) { return v / 256.0; }

uint8_t DoubleToUInt8Range(double x, double min, double max)
{
    return uint8_t(RangeCode(x, min, max, 255.0));
}

uint16_t DoubleToUInt16Range(double x, double min, double max)
{
    return uint16_t(RangeCode(x, min, max, 65535.0));
}

double UInt8ToDoubleRange(unsigned v, double min, double max)
{
    return (max - min) * ((v & 255u) / 255.0) + min;
}

double UInt16ToDoubleRange(unsigned v, double min, double max)
{
    return (max - min) * ((v & 65535u) / 65535.0) + min;
}

double InterpolateLinear(double x0, double y0, double x1, double y1, double x)
{
    if (std::fabs(x1 - x0) <= 1e-8)
        return (y0 + y1) / 2.0;
    return (x - x0) / (x1 - x0) * (y1 - y0) + y0;
}

double SignedPow(double a, double b) { return a < 0.0 ? -std::pow(-a, b) : std::pow(a, b); }

bool TestBit(unsigned value, unsigned n) { return (value >> (n & 31u)) & 1u; }
