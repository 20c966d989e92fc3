#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvLightness.h"
#include "MvMath/MvVector.h"

// The conversions between XYZ and CIELAB relative to a white, on the XYZ scale Y = 100
// for the white (the companding: MvMath/MvLightness.h). Stateless; callable from any thread.

// xyz and white: three channels each, else MvErr::DimMismatch; a white channel of 0 gives
// infinite or NaN values.
MV_EXPORT MvVector XYZToLab(const MvVector& xyz, const MvVector& white);  // "Lab "
// The same on plain values: white and lab hold three values. Where the processor has
// AVX2 the three channels share the lanes of one register, with the same values bit for
// bit.
MV_EXPORT void XYZToLabValues(double x, double y, double z, const double* white, double* lab);
// lab and white: three channels each, else MvErr::DimMismatch.
MV_EXPORT MvVector LabToXYZ(const MvVector& lab, const MvVector& white);  // "XYZ "
