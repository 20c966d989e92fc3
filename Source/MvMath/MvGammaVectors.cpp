/*
 * Bridges the vector class and the gamma ramps: one method fills the ramps from formula vectors,
 * the other copies a ramp out as fractions.
 */
#include "MvSystem/MvGamma.h"

#include <utility>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvMath/MvVector.h"

// The vector operations of the display gamma ramps, which the system services declare
// below the vectors.

void MvGamma::SetFromFormula(const MvVector& minimum, const MvVector& maximum, const MvVector& exponent)
{
    // Components past the third are accepted here; shorter vectors must stop before their raw
    // buffers are handed on.
    if (minimum.GetDim() < 3 || maximum.GetDim() < 3 || exponent.GetDim() < 3)
        MV_RAISE(DimMismatch, "gamma formula vectors need 3 values");
    SetFromFormulaValues(minimum.GetBuffer(), maximum.GetBuffer(), exponent.GetBuffer());
}

void MvGamma::GetChannel(int channel, MvVector& out) const
{
    const int n = GetSize();
    if (channel < 0 || channel > 2)
        MV_RAISE(IndexError, MvString::Format("gamma channel %d outside 0 to 2", channel).c_str());
    // Built locally and moved at the end; a ramp value of 65535 becomes 1.0.
    MvVector values(n);
    double* v = values.GetBuffer();
    for (int k = 0; k < n; ++k)
        v[k] = GetValue(channel, k) / 65535.0;
    out = std::move(values);
}
