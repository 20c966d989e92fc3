#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvVector.h"

// CIELAB companding and the conversions between XYZ and CIELAB relative to a white, on
// the XYZ scale Y = 100 for the white. Stateless; callable from any thread.

// t^(1/3) above (6/29)^3, the linear segment down to -(6/29)^3 and its point-symmetric
// continuation about (0, 16/116) below, so slightly negative XYZ stay finite and monotone.
MV_EXPORT double LabF(double t);
MV_EXPORT double LabFInverse(double f);

// xyz and white: three channels; a white channel of 0 gives infinite or NaN values, a
// vector of another dimension is error 23 or 7 from the vector access.
MV_EXPORT MvVector XYZToLab(const MvVector& xyz, const MvVector& white);  // "Lab "
// The same on plain values: white and lab hold three values.
MV_EXPORT void XYZToLabValues(double x, double y, double z, const double* white, double* lab);
MV_EXPORT MvVector LabToXYZ(const MvVector& lab, const MvVector& white);  // "XYZ "

// Relative luminance Y (0..100) of a CIE 1976 lightness L* (0..100) and back.
MV_EXPORT double LightnessToY(double lightness);
MV_EXPORT double LightnessFromY(double y);
// The names the numerics use for the same two conversions.
inline double LightnessToLuminance(double lightness) { return LightnessToY(lightness); }
inline double LuminanceToLightness(double y) { return LightnessFromY(y); }
