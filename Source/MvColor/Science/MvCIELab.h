#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvLightness.h"
#include "MvMath/MvVector.h"

// The conversions between XYZ and CIELAB relative to a white, on the XYZ scale Y = 100
// for the white (the companding: MvMath/MvLightness.h). Stateless; callable from any thread.

// xyz and white: three channels; a white channel of 0 gives infinite or NaN values, a
// vector of another dimension is MvErr::DimMismatch or MvErr::IndexError from the vector access.
MV_EXPORT MvVector XYZToLab(const MvVector& xyz, const MvVector& white);  // "Lab "
// The same on plain values: white and lab hold three values.
MV_EXPORT void XYZToLabValues(double x, double y, double z, const double* white, double* lab);
MV_EXPORT MvVector LabToXYZ(const MvVector& lab, const MvVector& white);  // "XYZ "
