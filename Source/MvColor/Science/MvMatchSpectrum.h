#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvVector.h"

// A spectrum bent to the colour of target: the spectrum is taken as the light it sends
// under the shared converter's light source, corrected by the shared XYZ-to-emission
// solver until its XYZ is target's, and returned in the spectrum's own colour type. The
// target itself comes back when it is empty or already spectral, or when spectrum is not
// a spectrum. Stateless; callable from any thread.
// The solver is created once, also under concurrent first calls.
MV_EXPORT MvVector ColorToSpectrum(const MvVector& spectrum, const MvVector& target);
inline MvVector MatchSpectrumToColor(const MvVector& spectrum, const MvVector& target)
{
    return ColorToSpectrum(spectrum, target);
}
