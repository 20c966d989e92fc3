#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvVector.h"

// The DIN99 and DIN99d transforms of CIELAB, the spaces of the colour-difference methods
// "DeltaE-DIN99" and "DeltaE-DIN99d". Stateless; callable from any thread.

// lab: CIELAB (three channels at least, else MvErr::IndexError). A copy of the input (its type
// kept) with L99 = 105.51 ln(1 + 0.0158 L) for L > 0 and a99, b99 from the chroma
// compressed logarithmically after a 16 degree rotation and a 0.7 stretch of b.
MV_EXPORT MvVector LabToDIN99(const MvVector& lab);
// sample and white in any type ColorConvert brings to "XYZ " (Y = 100 for the white):
// DIN99d coordinates of the sample relative to the white, typed "Lab ".
MV_EXPORT MvVector XYZToDIN99d(const MvVector& sample, const MvVector& white);
